// The PNG writer: the smallest layout that holds the pixels, and every pixel read back unchanged.
#include "image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace wobbletrek::bake {
namespace {
namespace fs = std::filesystem;

/// A premultiplied pixel, as cairo draws them: no channel above the opacity.
std::uint32_t pixel(unsigned r, unsigned g, unsigned b, unsigned a) {
    return a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
}

Image drawn(int width, int height, const std::function<std::uint32_t(int, int)>& at) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at(x, y) = at(x, y);
    return image;
}

struct Case {
    const char* name;
    Image image;
    PngLayout layout;
};

std::vector<Case> cases() {
    return {
        {"opaque greys", drawn(64, 8, [](int x, int) { return pixel(x * 4, x * 4, x * 4, 255); }),
         PngLayout::grey},
        // 24 x 24 pairs of grey and opacity are more than a palette holds.
        {"greys of every opacity",
         drawn(24, 24, [](int x, int y) { return pixel(x * 10, x * 10, x * 10, 15 + y * 10); }),
         PngLayout::greyAlpha},
        // A clear pixel, a translucent one and opaque ones, mixed, as in an outlined button.
        {"a few colours, some translucent",
         drawn(9, 5,
               [](int x, int y) {
                   const std::uint32_t inks[] = {pixel(255, 210, 63, 255), 0,
                                                 pixel(29, 23, 51, 128), pixel(238, 66, 102, 255)};
                   return inks[(x + 2 * y) % 4];
               }),
         PngLayout::palette},
        {"exactly a palette of colours",
         drawn(16, 16, [](int x, int y) { return pixel(x * 16, y * 16, 99, 255); }),
         PngLayout::palette},
        {"one colour too many for a palette",
         drawn(257, 1, [](int x, int) { return pixel(x % 256, x / 256, 7, 255); }), PngLayout::rgb},
        // Every colour value under every opacity: the rounding must undo itself exactly.
        {"every channel under every opacity",
         drawn(256, 256, [](int x, int y) { return pixel(x, 255 - x, x / 2, y); }),
         PngLayout::rgba},
    };
}

TEST(Png, TakesTheSmallestLayoutAndReadsBackEveryPixel) {
    const fs::path file =
        fs::temp_directory_path() / ("png-test-" + std::to_string(std::random_device{}()) + ".png");
    for (const Case& c : cases()) {
        EXPECT_EQ(pngLayout(c.image), c.layout) << c.name;
        writePng(c.image, file);
        const Image back = readPng(file);
        ASSERT_EQ(back.width, c.image.width) << c.name;
        ASSERT_EQ(back.height, c.image.height) << c.name;
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < back.pixels.size(); ++i)
            wrong += back.pixels[i] != c.image.pixels[i];
        EXPECT_EQ(wrong, 0u) << c.name;
    }
    fs::remove(file);
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

TEST(Png, ClearPixelsLoseTheirColourAndTheSameImageGivesTheSameBytes) {
    // Premultiplied, a clear pixel has no colour left to keep: both images are one picture.
    const Image clear = drawn(8, 8, [](int x, int) { return x < 4 ? 0u : pixel(255, 0, 0, 255); });
    Image stray = clear;
    stray.at(0, 0) = 0x00123456u;
    EXPECT_EQ(encodePng(stray), encodePng(clear));
    EXPECT_EQ(encodePng(clear), encodePng(clear));
}

TEST(Png, AnEmptyImageIsRefused) {
    EXPECT_THROW(encodePng(Image{}), BakeError);
}

} // namespace
} // namespace wobbletrek::bake
