// How textures and masks are sampled: averaged where they are drawn shrunk, sharp where enlarged.
#include "canvas_fixture.h"

#include <algorithm>
#include <array>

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

} // namespace
} // namespace wobbletrek::testing
