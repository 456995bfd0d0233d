/*
 * Turns SVG text into premultiplied pixel images and does the copying, tinting, blending and file
 * work on them. A picture passes from renderSvg through opaqueBounds and crop, and blit then
 * places the cut-out in a larger image. The functions share no state, and failures to parse, draw,
 * read or write leave as a BakeError that begins with the given name or path.
 */
#include "image.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace wobbletrek::bake {
namespace {

// librsvg handles are GObjects, so they are released by dropping a reference, not by delete;
// HandlePtr does this on every exit, throws included.
struct GObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, GObjectDeleter>;

HandlePtr parse(std::string_view svg, const std::string& name) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        // The message is copied before g_error_free, which releases the text it points to.
        std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw BakeError(name + ": does not parse: " + why);
    }
    return HandlePtr(handle);
}

// The surface borrows the image's pixels without copying them, so the image must outlive it and
// its vector must not be resized meanwhile. Cairo's ARGB32 is a premultiplied native-endian word,
// the same form that Image holds.
cairo_surface_t* surfaceOver(Image& image) {
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, image.width,
        image.height, image.width * 4);
}

std::uint8_t channel(std::uint32_t p, int shift) {
    return static_cast<std::uint8_t>(p >> shift);
}

} // namespace

SvgSize svgSize(std::string_view svg, const std::string& name) {
    auto handle = parse(svg, name);
    gdouble width = 0, height = 0;
    // Without a size in absolute units there is nothing to compare with the sheet's source size,
    // so a missing, zero or negative one is refused.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 ||
        height <= 0)
        throw BakeError(name + ": needs a width and a height in units");
    return {.width = width, .height = height};
}

Image renderSvg(std::string_view svg, const std::string& name, int width, int height) {
    auto handle = parse(svg, name);
    Image image(width, height);
    cairo_surface_t* surface = surfaceOver(image);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{.x = 0, .y = 0, .width = double(width), .height = double(height)};
    GError* error = nullptr;
    bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
    // Everything Cairo owns is released before the result is looked at, so the throw below leaks
    // nothing and no surface still points into the image when it is returned.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!drawn) {
        std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw BakeError(name + ": cannot be drawn: " + why);
    }
    return image;
}

Rect opaqueBounds(const Image& image, Trim trim) {
    // The bounds start inside out, and right and bottom are exclusive. Any visible pixel makes
    // right at least 1, so a right of 0 afterwards means that the image is clear.
    int left = image.width, top = image.height, right = 0, bottom = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (Image::alpha(image.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    if (right == 0)
        return {};
    if (trim == Trim::centred) {
        // The smaller of the two margins is used on both sides. In an image 10 wide with pixels in
        // columns 4 to 8, left is 4 and right is 9; left becomes min(4, 1) = 1 and right stays 9,
        // centred on 5.
        left = std::min(left, image.width - right);
        right = image.width - left;
        top = std::min(top, image.height - bottom);
        bottom = image.height - top;
    }
    return {.x = left, .y = top, .width = right - left, .height = bottom - top};
}

// The rectangle must lie within the image, as nothing is clipped here. The all-zero rectangle of a
// clear image gives an empty image.
Image crop(const Image& image, Rect rect) {
    Image out(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(&out.at(0, y), image.row(rect.x, rect.y + y), rect.width * 4);
    return out;
}

// Replaces pixels, clear ones included, without blending or clipping: the source must fit wholly
// inside the target at (x, y). composite is the one that clips.
void blit(Image& target, const Image& source, int x, int y) {
    for (int row = 0; row < source.height; ++row)
        std::memcpy(&target.at(x, y + row), source.row(0, row), source.width * 4);
}

Image tinted(const Image& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image out = image;
    for (auto& p : out.pixels) {
        auto scale = [&](int shift, std::uint8_t by) {
            // Adding 127 rounds to the nearest value: 200 tinted by 128 gives (25600 + 127) / 255
            // = 100. No channel can grow, so colours stay within the untouched alpha and the pixel
            // remains premultiplied.
            return std::uint32_t((channel(p, shift) * by + 127) / 255) << shift;
        };
        p = (p & 0xff000000u) | scale(16, r) | scale(8, g) | scale(0, b);
    }
    return out;
}

// Overwrites instead of blending, so a translucent colour must be passed already premultiplied.
void fill(Image& image, std::uint32_t argb) {
    std::ranges::fill(image.pixels, argb);
}

void composite(Image& target, const Image& source, int x, int y) {
    for (int row = 0; row < source.height; ++row)
        for (int col = 0; col < source.width; ++col) {
            int tx = x + col, ty = y + row;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height)
                continue;
            std::uint32_t s = source.at(col, row), d = target.at(tx, ty);
            // The source is premultiplied, so it is added as it is and only the target is scaled.
            // A source channel of 128 with alpha 128 over 255 keeps 127 parts: 128 + 127 = 255.
            // The cap stops a channel brighter than its alpha from carrying into the next one.
            unsigned keep = 255 - Image::alpha(s);
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= std::uint32_t(std::min(255u, channel(s, shift) +
                                                        (channel(d, shift) * keep + 127) / 255))
                       << shift;
            target.at(tx, ty) = out;
        }
}

Image enlarged(const Image& image, int factor) {
    Image out(image.width * factor, image.height * factor);
    // Integer division repeats each source pixel: with a factor of 3, output columns 6 to 8 all
    // read source column 2.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.at(x, y) = image.at(x / factor, y / factor);
    return out;
}

void writePng(const Image& image, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary file sits beside its target, so the rename stays within one folder and a
    // failed write leaves an earlier PNG as it was.
    auto temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::vector<std::uint8_t> bytes = encodePng(image);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing brings out write errors that buffering would hide, before the rename can
        // replace the target. The enclosing block closes the stream first.
        if (!out.flush())
            throw BakeError(path.string() + ": cannot be written");
    }
    std::filesystem::rename(temporary, path);
}

Image readPng(const std::filesystem::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports failure through the status of a surface that is never null, and that surface
    // must be destroyed too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw BakeError(path.string() + ": cannot be read");
    }
    // A PNG may load in another Cairo format, such as one without alpha. Painting it onto a clear
    // ARGB32 surface brings all of them to the layout of Image.
    cairo_surface_t* argb =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                   cairo_image_surface_get_height(surface));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    Image image(cairo_image_surface_get_width(argb), cairo_image_surface_get_height(argb));
    const int stride = cairo_image_surface_get_stride(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    // Rows are copied one by one because Cairo chooses its own stride, while Image has no gaps
    // between rows.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.at(0, y), data + std::ptrdiff_t(y) * stride, image.width * 4);
    cairo_surface_destroy(argb);
    cairo_surface_destroy(surface);
    return image;
}

} // namespace wobbletrek::bake
