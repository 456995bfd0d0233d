/// Pixel images of the bake: SVG rendering, trimming, copying and PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::bake {

/// A failure that names the source it came from; the bake reports it and fails.
struct BakeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Premultiplied ARGB pixels, one 32-bit word each, rows without gaps.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const std::uint32_t* row(int x, int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width + x;
    }
    static std::uint8_t alpha(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 24); }
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

/// The size in content units that an SVG's width and height attributes give it.
struct SvgSize {
    double width = 0;
    double height = 0;
};

SvgSize svgSize(std::string_view svg, const std::string& name);

/// Renders the whole document scaled into width x height pixels. Throws naming `name` when the
/// source does not parse or cannot be drawn.
Image renderSvg(std::string_view svg, const std::string& name, int width, int height);

enum class Trim { tight, centred };

/// The smallest rectangle holding every pixel that is not fully clear; `centred` widens it so that
/// its centre is the image's centre. Empty (all zero) when the image is clear.
Rect opaqueBounds(const Image& image, Trim trim);

Image crop(const Image& image, Rect rect);
void blit(Image& target, const Image& source, int x, int y);

/// Multiplies every pixel by a colour, as the game's tint does.
Image tinted(const Image& image, std::uint8_t r, std::uint8_t g, std::uint8_t b);
void fill(Image& image, std::uint32_t argb);
/// Draws `source` over `target` at (x, y), blending by its opacity.
void composite(Image& target, const Image& source, int x, int y);
/// Nearest-neighbour scaling by a whole factor, for review sheets.
Image enlarged(const Image& image, int factor);

/// How a PNG lays out its pixels; the writer takes the smallest that holds every pixel exactly.
enum class PngLayout { grey, greyAlpha, palette, rgb, rgba };
PngLayout pngLayout(const Image& image);

/// The image as the bytes of a PNG at the best compression. The same pixels give the same bytes.
std::vector<std::uint8_t> encodePng(const Image& image);

/// Writes encodePng's bytes whole: a temporary file renamed into place.
void writePng(const Image& image, const std::filesystem::path& path);
Image readPng(const std::filesystem::path& path);

} // namespace wobbletrek::bake
