/*
 * Draws small square pictures from a text seed and packs pixels into PNG bytes with zlib. A
 * drawing starts by hashing the seed; the hash picks palette colours and, for faces, the size and
 * spacing of the eyes, so the same seed and size give the same picture. A `Painter` then lays
 * shapes over one another from back to front and hands its raster over with `take`. `encodePng` is
 * a separate step that accepts a raster and knows nothing of how it was drawn. The beacon's GIF is
 * a fixed run of bytes and uses none of this.
 */
#include "pictures.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace wobbletrek::sandbox {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// Both drawings index this by hash, so changing the order or the length recolours existing seeds.
constexpr std::array<Rgb, 8> PALETTE{{{239, 99, 81},
                                      {250, 176, 59},
                                      {126, 196, 84},
                                      {72, 175, 214},
                                      {150, 112, 214},
                                      {236, 112, 175},
                                      {96, 200, 170},
                                      {214, 150, 96}}};

std::uint32_t hash(std::string_view text) {
    std::uint32_t h = 2166136261u; // FNV-1a: stable across runs, which a test can rely on
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes above 127 would sign-extend and hash
        // differently from one platform to another.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

class Painter {
public:
    // The bytes start at zero, which is transparent black, so whatever no shape touches stays
    // transparent.
    explicit Painter(int size) {
        raster_ = {size, size, std::vector<std::uint8_t>(size * size * 4)};
    }

    void fill(Rgb colour) {
        for (int y = 0; y < raster_.height; ++y)
            for (int x = 0; x < raster_.width; ++x)
                blend(x, y, colour, 1.0);
    }

    /// A disc with a soft one-pixel edge, so faces do not look jagged when shrunk.
    void disc(double cx, double cy, double radius, Rgb colour) {
        for (int y = 0; y < raster_.height; ++y)
            for (int x = 0; x < raster_.width; ++x) {
                // Distance is measured from the pixel's centre, hence the half added to each
                // coordinate.
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // Opacity falls from 1 to 0 across the rim: with radius 10, a distance of 9.5
                // gives 1, 10 gives 0.5 and 10.5 gives 0.
                blend(x, y, colour, std::clamp(radius - d + 0.5, 0.0, 1.0));
            }
    }

    /// A polygon given by its corners, filled by the even-odd rule.
    void polygon(const std::vector<std::pair<double, double>>& corners, Rgb colour) {
        for (int y = 0; y < raster_.height; ++y)
            for (int x = 0; x < raster_.width; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                bool inside = false;
                // `j` trails `i` and starts at the last corner, so the outline closes by itself.
                // With no corners the loop does not run.
                for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                    const auto [xi, yi] = corners[i];
                    const auto [xj, yj] = corners[j];
                    // Counts the edges that a ray to the right of the pixel would cross. Both ends
                    // of a level edge are on the same side, so it is skipped before the division
                    // by `yj - yi` could be by zero.
                    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                        inside = !inside;
                }
                if (inside)
                    blend(x, y, colour, 1.0);
            }
    }

    // Moves the pixels out, so this must be the last call on a painter.
    Raster take() { return std::move(raster_); }

private:
    // The point must lie inside the raster, as it is not checked here; the shapes above keep to
    // its bounds.
    void blend(int x, int y, Rgb colour, double alpha) {
        if (alpha <= 0)
            return;
        auto* p = &raster_.pixels[(static_cast<std::size_t>(y) * raster_.width + x) * 4];
        const auto mix = [alpha](std::uint8_t under, std::uint8_t over) {
            // The difference is taken as an int, so it may be negative: 100 under 40 at half
            // opacity gives 70.
            return static_cast<std::uint8_t>(std::lround(under + (over - under) * alpha));
        };
        p[0] = mix(p[0], colour.r);
        p[1] = mix(p[1], colour.g);
        p[2] = mix(p[2], colour.b);
        p[3] = static_cast<std::uint8_t>(std::lround(p[3] + (255 - p[3]) * alpha));
    }

    Raster raster_;
};

// Writes length, type, data and checksum, with numbers in big-endian order. The length counts the
// data alone, while the checksum covers type and data, which is why `start` is taken after the
// length.
void appendChunk(std::string& png, std::string_view type, std::string_view data) {
    const auto put32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((v >> shift) & 0xFF);
    };
    put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.append(type);
    png.append(data);
    put32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + start), png.size() - start)));
}

} // namespace

std::string encodePng(const Raster& raster) {
    std::string rows;
    const std::size_t stride = static_cast<std::size_t>(raster.width) * 4;
    for (int y = 0; y < raster.height; ++y) {
        // PNG wants a filter byte before each row, so a row 100 pixels wide takes 401 bytes.
        rows += '\0'; // no filter
        rows.append(reinterpret_cast<const char*>(raster.pixels.data()) + y * stride, stride);
    }
    // `packedSize` goes in as the room available and comes back as the bytes used, so the string
    // is cut to it afterwards.
    uLongf packedSize = compressBound(rows.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(rows.data()), rows.size(), Z_BEST_COMPRESSION);
    packed.resize(packedSize);

    std::string header;
    for (const int v : {raster.width, raster.height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((v >> shift) & 0xFF);
    header += std::string{8, 6, 0, 0, 0}; // 8 bits, RGBA, deflate, no filter set, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

Raster drawFace(std::string_view seed, int size) {
    const std::uint32_t h = hash(seed);
    const Rgb ground = PALETTE[h % PALETTE.size()];
    // Dividing by 8 drops the three bits that chose the ground, so the skin is picked from other
    // bits.
    const Rgb skin = PALETTE[(h / 8 + 3) % PALETTE.size()];
    const Rgb ink{40, 36, 48};
    const Rgb white{255, 255, 255};
    const double s = size;

    Painter paint(size);
    paint.fill(ground);
    paint.disc(s / 2, s * 0.55, s * 0.36, skin);
    // Four spacings: at size 100 the eyes sit 11, 12.5, 14 or 15.5 pixels from the middle.
    const double eyeGap = s * (0.11 + (h >> 8) % 4 * 0.015);
    const double eyeSize = s * (0.07 + (h >> 12) % 3 * 0.015);
    for (const double side : {-1.0, 1.0}) {
        paint.disc(s / 2 + side * eyeGap, s * 0.48, eyeSize, white);
        paint.disc(s / 2 + side * eyeGap, s * 0.49, eyeSize * 0.5, ink);
    }
    // A smile: a wide dark disc with the upper part covered by the face again.
    paint.disc(s / 2, s * 0.64, s * 0.12, ink);
    // At size 100 the dark disc reaches down to 76 and this one to 72.5, which leaves a crescent
    // 3.5 pixels thick at its lowest point.
    paint.disc(s / 2, s * 0.60, s * 0.125, skin);
    return paint.take();
}

Raster drawBadge(std::string_view seed, int size) {
    const std::uint32_t h = hash(seed);
    const Rgb medal = PALETTE[h % PALETTE.size()];
    const Rgb rim{255, 214, 80};
    const Rgb star{255, 255, 255};
    const double s = size;

    Painter paint(size);
    paint.disc(s / 2, s / 2, s * 0.48, rim);
    paint.disc(s / 2, s / 2, s * 0.40, medal);
    std::vector<std::pair<double, double>> corners;
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius to make five
    // points. The first angle is minus 90 degrees, which is straight up because y grows downwards.
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0 ? 0.30 : 0.13) * s;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        corners.emplace_back(s / 2 + radius * std::cos(angle), s / 2 + radius * std::sin(angle));
    }
    paint.polygon(corners, star);
    return paint.take();
}

std::string transparentGif() {
    static constexpr unsigned char gif[] = {
        'G', 'I',  'F',  '8',  '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0, 0,
        0,   0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
        0,   0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
    // The size is passed because the data holds zero bytes, at which a plain C string would end.
    return {reinterpret_cast<const char*>(gif), sizeof gif};
}

} // namespace wobbletrek::sandbox
