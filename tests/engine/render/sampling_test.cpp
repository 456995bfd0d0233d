// How textures and masks are sampled: averaged where they are drawn shrunk, sharp where enlarged.
#include "canvas_fixture.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace wobbletrek::testing {
namespace {

constexpr int CHECKS = 12;

/// Black and white texels in turn, opaque; as a mask, clear and covering in turn.
Pixels checker() {
    Pixels p{.width = CHECKS, .height = CHECKS};
    for (int y = 0; y < CHECKS; ++y) {
        for (int x = 0; x < CHECKS; ++x) {
            const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            p.rgba.insert(p.rgba.end(), {v, v, v, v});
        }
    }
    return p;
}

Pixels opaqueChecker() {
    Pixels p = checker();
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) {
        p.rgba[i] = 255;
    }
    return p;
}

struct Placing {
    const char* what;
    Transform transform;
    Box box;
    /// A pixel well inside the piece, on the screen.
    int x, y;
};

// Three texels to a pixel across, down, or both, upright and turned: each pixel shows the
// average of the texels under it, as mipmaps give, and never a single texel.
const std::array SHRUNK{
    Placing{"both ways", {}, {10, 10, 4, 4}, 11, 12},
    Placing{"down only", {}, {10, 10, 12, 4}, 15, 12},
    Placing{"across only, turned", Transform::of({50, 50}, {1, 1}, 90), {-2, -6, 4, 12}, 51, 49},
};

TEST_F(CanvasTest, ShrunkTexturesShowTheAverageOfTheirTexels) {
    const Texture texture(opaqueChecker());
    for (const Placing& placing : SHRUNK) {
        const Pixels p = frame([&](Canvas& c) {
            c.drawImage({.transform = placing.transform}, texture, {0, 0, CHECKS, CHECKS},
                        placing.box, WHITE);
        });
        EXPECT_TRUE(near(pixelAt(p, placing.x, placing.y), {128, 128, 128}, 24)) << placing.what;
    }
}

TEST_F(CanvasTest, ShrunkMasksCoverByTheAverageOfTheirTexels) {
    const MaskImage mask(checker());
    for (const Placing& placing : SHRUNK) {
        // The mask lies where the image of the test above lay.
        const Box& b = placing.box;
        const Transform toMask = Transform{CHECKS / b.width, 0, 0, CHECKS / b.height, 0, 0} *
                                 Transform::translation({-b.left, -b.top}) *
                                 placing.transform.inverse();
        const std::array masks{MaskState{&mask, toMask}};
        const Pixels p = frame([&](Canvas& c) {
            c.fillRect({.masks = masks}, {0, 0, 100, 100}, 0, WHITE);
        });
        EXPECT_TRUE(near(pixelAt(p, placing.x, placing.y), {128, 128, 128}, 24)) << placing.what;
    }
}

TEST_F(CanvasTest, EnlargedTexturesAndMasksStaySharp) {
    const Texture texture(opaqueChecker());
    const MaskImage mask(checker());
    // Five pixels to a texel, so that the middle pixel of each texel shows that texel alone.
    const std::array masks{MaskState{&mask, Transform{0.2, 0, 0, 0.2, -8, 0}}};
    const Pixels p = frame([&](Canvas& c) {
        c.drawImage(plain(), texture, {0, 0, 6, 6}, {0, 0, 30, 30}, WHITE);
        c.fillRect({.masks = masks}, {40, 0, 60, 60}, 0, WHITE);
    });
    for (const int left : {0, 40}) {
        EXPECT_TRUE(near(pixelAt(p, left + 17, 17), {255, 255, 255}, 8)) << left;
        EXPECT_TRUE(near(pixelAt(p, left + 22, 17), {0, 0, 0}, 8)) << left;
        EXPECT_TRUE(near(pixelAt(p, left + 22, 22), {255, 255, 255}, 8)) << left;
    }
}

/// A skyline: covering below a height that steps from band to band of 64 columns, and that
/// wavers within a band; one band is empty and one covers from its top row.
Pixels skyline(int width, int height) {
    Pixels p{.width = width, .height = height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int band = x / 64;
            const int top = band == 3 ? height : band == 5 ? 0 : (band * 23 + x % 7) % height;
            const std::uint8_t v = y < top ? 0 : (x + y) % 3 == 0 ? 128 : 255;
            p.rgba.insert(p.rgba.end(), {v, v, v, v});
        }
    }
    return p;
}

TEST_F(CanvasTest, APieceTrimmedToItsMaskShowsWhatTheWholePieceShows) {
    const MaskImage mask(skyline(640, 64));
    struct Case {
        const char* what;
        Transform toMask;
    };
    for (const Case& c : {Case{"shrunk across", {6.4, 0, 0, 0.64, 0, 0}},
                          Case{"enlarged, in part", {2, 0, 0, 0.5, -50, 0}},
                          Case{"mirrored", {-6.4, 0, 0, 0.64, 640, 0}},
                          Case{"smaller than the piece", {9, 0, 0, 1.1, -150, -20}}}) {
        const std::array masks{MaskState{&mask, c.toMask}};
        const auto draw = [&](Canvas& canvas) {
            canvas.fillRect(plain(), {0, 0, 100, 100}, 0, Paint{20, 40, 60});
            canvas.fillRect({.alpha = 0.8, .masks = masks}, {3, 2, 94, 96}, 0,
                            newGradient({250, 120, 30}, {40, 200, 90}));
        };
        open({200, 200}, {100, 100}, {.trimToMasks = false});
        const Pixels whole = frame(draw);
        open({200, 200}, {100, 100}, {.trimToMasks = true});
        const Pixels trimmed = frame(draw);
        int worst = 0;
        for (std::size_t i = 0; i < whole.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(int(whole.rgba[i]) - int(trimmed.rgba[i])));
        }
        EXPECT_LE(worst, 1) << c.what;
    }
}

} // namespace
} // namespace wobbletrek::testing
