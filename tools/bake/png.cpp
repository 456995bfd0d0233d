#include "image.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <map>
#include <optional>

namespace wobbletrek::bake {
namespace {

constexpr std::size_t PALETTE_SIZE = 256;
constexpr int BEST_COMPRESSION = 9;
constexpr int MOST_MEMORY = 9;

/// Straight (not premultiplied) RGBA bytes, as a PNG holds them.
std::vector<std::uint8_t> straightOf(const Image& image) {
    std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        const unsigned alpha = Image::alpha(p);
        if (alpha == 0)
            continue;
        // Rounds as the art has always been written, so that every pixel reads back unchanged.
        auto unmultiply = [&](int shift) {
            return static_cast<std::uint8_t>((((p >> shift) & 0xffu) * 255 + alpha / 2) / alpha);
        };
        rgba[i * 4] = unmultiply(16);
        rgba[i * 4 + 1] = unmultiply(8);
        rgba[i * 4 + 2] = unmultiply(0);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
    return rgba;
}

std::uint32_t wordAt(const std::vector<std::uint8_t>& rgba, std::size_t pixel) {
    const std::uint8_t* p = &rgba[pixel * 4];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

/// What the file will hold: its layout, and the rows in that layout.
struct Plan {
    PngLayout layout = PngLayout::rgba;
    int channels = 4;
    std::vector<std::uint8_t> bytes;
    std::vector<png_color> palette;
    std::vector<png_byte> opacities;
};

/// The colours in order of first use, those that are not opaque first so that the table of
/// opacities stays short; nothing when there are more than a palette holds.
std::optional<std::vector<std::uint32_t>> colours(const std::vector<std::uint8_t>& rgba) {
    std::map<std::uint32_t, std::size_t> seen;
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
        const std::uint32_t word = wordAt(rgba, i);
        if (seen.emplace(word, order.size()).second) {
            if (order.size() == PALETTE_SIZE)
                return std::nullopt;
            order.push_back(word);
        }
    }
    std::stable_partition(order.begin(), order.end(),
                          [](std::uint32_t word) { return (word & 0xffu) != 0xff; });
    return order;
}

Plan planFor(const Image& image) {
    Plan plan{.bytes = straightOf(image)};
    const std::size_t count = image.pixels.size();
    bool opaque = true, grey = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &plan.bytes[i * 4];
        opaque = opaque && p[3] == 0xff;
        grey = grey && p[0] == p[1] && p[1] == p[2];
    }
    auto keep = [&](std::initializer_list<int> channels) {
        std::vector<std::uint8_t> out;
        out.reserve(count * channels.size());
        for (std::size_t i = 0; i < count; ++i)
            for (const int c : channels)
                out.push_back(plan.bytes[i * 4 + c]);
        plan.channels = static_cast<int>(channels.size());
        plan.bytes = std::move(out);
    };
    if (grey && opaque) {
        plan.layout = PngLayout::grey;
        keep({0});
        return plan;
    }
    if (const auto table = colours(plan.bytes)) {
        std::map<std::uint32_t, png_byte> index;
        for (const std::uint32_t word : *table) {
            index[word] = static_cast<png_byte>(plan.palette.size());
            plan.palette.push_back({.red = png_byte(word >> 24),
                                    .green = png_byte(word >> 16),
                                    .blue = png_byte(word >> 8)});
            if ((word & 0xffu) != 0xff)
                plan.opacities.push_back(png_byte(word));
        }
        std::vector<std::uint8_t> indices(count);
        for (std::size_t i = 0; i < count; ++i)
            indices[i] = index[wordAt(plan.bytes, i)];
        plan.layout = PngLayout::palette;
        plan.channels = 1;
        plan.bytes = std::move(indices);
        return plan;
    }
    if (grey) {
        plan.layout = PngLayout::greyAlpha;
        keep({0, 3});
    } else if (opaque) {
        plan.layout = PngLayout::rgb;
        keep({0, 1, 2});
    }
    return plan;
}

/// How one encoding deflates its rows.
struct Deflate {
    int filters;
    int strategy;
};

int colourTypeOf(PngLayout layout) {
    switch (layout) {
    case PngLayout::grey:
        return PNG_COLOR_TYPE_GRAY;
    case PngLayout::greyAlpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngLayout::palette:
        return PNG_COLOR_TYPE_PALETTE;
    case PngLayout::rgb:
        return PNG_COLOR_TYPE_RGB;
    case PngLayout::rgba:
        break;
    }
    return PNG_COLOR_TYPE_RGBA;
}

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

/// Runs libpng over the rows. Kept apart because libpng reports failure by a long jump, which
/// must not cross anything with a destructor.
bool writeRows(png_structp png, png_infop info, const Plan& plan, int width, int height,
               Deflate deflate, std::vector<std::uint8_t>& out, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, append, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourTypeOf(plan.layout), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (plan.layout == PngLayout::palette) {
        png_set_PLTE(png, info, plan.palette.data(), static_cast<int>(plan.palette.size()));
        if (!plan.opacities.empty())
            png_set_tRNS(png, info, plan.opacities.data(), static_cast<int>(plan.opacities.size()),
                         nullptr);
    }
    png_set_compression_level(png, BEST_COMPRESSION);
    png_set_compression_mem_level(png, MOST_MEMORY);
    png_set_compression_strategy(png, deflate.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, deflate.filters);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

std::vector<std::uint8_t> encodeWith(const Plan& plan, int width, int height, Deflate deflate) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw BakeError("the PNG writer cannot start");
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const std::size_t stride = static_cast<std::size_t>(width) * plan.channels;
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(plan.bytes.data() + y * stride);
    std::vector<std::uint8_t> out;
    const bool written = writeRows(png, info, plan, width, height, deflate, out, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw BakeError("the PNG writer failed");
    return out;
}

} // namespace

PngLayout pngLayout(const Image& image) {
    return planFor(image).layout;
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0)
        throw BakeError("an empty image cannot be written");
    const Plan plan = planFor(image);
    // Which mix compresses best depends on the picture: row filters help where neighbouring
    // bytes are near values, and often on a palette whose colours run in order (a soft glow);
    // zlib's filtered strategy suits filtered rows. Each is tried and the smallest kept, in a
    // fixed order, so the same image always gives the same bytes.
    std::vector<std::uint8_t> best;
    for (const int filters : std::array{PNG_ALL_FILTERS, PNG_FILTER_NONE})
        for (const int strategy : std::array{Z_DEFAULT_STRATEGY, Z_FILTERED}) {
            auto bytes = encodeWith(plan, image.width, image.height,
                                    {.filters = filters, .strategy = strategy});
            if (best.empty() || bytes.size() < best.size())
                best = std::move(bytes);
        }
    return best;
}

} // namespace wobbletrek::bake
