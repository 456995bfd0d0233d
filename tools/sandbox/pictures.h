/// The pictures the sandbox serves: friends' faces and achievement badges, drawn here and encoded
/// as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::sandbox {

/// Straight RGBA, row by row from the top.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

/// A PNG file of the raster (8-bit RGBA, no interlace).
std::string encodePng(const Raster& raster);

/// A round face on a coloured ground; the colours and the mood follow from `seed`.
Raster drawFace(std::string_view seed, int size);

/// A star on a medal; the colour follows from `seed`.
Raster drawBadge(std::string_view seed, int size);

/// The smallest transparent GIF, the reply of a page-view beacon.
std::string transparentGif();

} // namespace wobbletrek::sandbox
