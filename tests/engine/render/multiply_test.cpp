#include "canvas_fixture.h"
#include "engine/render/multiply.h"

#include <array>
#include <cmath>

namespace wobbletrek::testing {
namespace {

constexpr Size CONTENT{569, 320};
constexpr Box SCREEN{0, 0, 569, 320};

/// Air over a world as the game draws it: a sky, then layers of tinted air between strips of
/// terrain, light added on top and air in front of that; at most `perRun` layers in each gap.
void world(Canvas& c, const Texture& picture, const MaskImage& mask, int perRun) {
    const Paint air = newGradient({200, 210, 255}, {255, 230, 200});
    auto layers = [&](int from, int to) {
        for (int i = from; i < std::min(to, from + perRun); ++i) {
            c.fillRect(plain(0.02 * i, BlendMode::multiply), SCREEN, 0, air);
        }
    };
    c.fillRect(plain(), SCREEN, 0, newGradient({60, 120, 220}, {250, 200, 160}));
    layers(14, 20);
    c.fillEllipse(plain(), {50, 200, 300, 200}, Paint{30, 70, 0});
    c.drawImage(plain(0.8), picture, {0, 0, 2, 2}, {300, 150, 200, 120}, Paint{150, 60, 0});
    layers(6, 14);
    const std::array masked{MaskState{&mask, Transform{0.02, 0, 0, 0.02, 0, -4}}};
    c.fillRect({.masks = masked}, {0, 220, 569, 100}, 0, Paint{100, 25, 0});
    // Neither of these covers the screen: they are drawn as they stand.
    c.fillRect(plain(0.5, BlendMode::multiply), {100, 0, 200, 320}, 0, Paint{0, 100, 255});
    c.fillRect({.alpha = 0.3, .blend = BlendMode::multiply, .masks = masked}, SCREEN, 0,
               Paint{255, 0, 0});
    layers(3, 6);
    c.fillEllipse(plain(0.7, BlendMode::add), {200, 50, 150, 150}, Paint{255, 220, 120});
    c.fillRect(plain(0.4, BlendMode::multiply), {-10, -10, 600, 400}, 0,
               newGradient({255, 255, 255}, {90, 40, 255}, GradientDirection::left));
    layers(1, 3);
    c.fillRect(plain(), {20, 280, 60, 30}, 8, WHITE);
}

Pixels picture() {
    return {.width = 2,
            .height = 2,
            .rgba = {255, 255, 255, 255, 200, 100, 50, 255, 0, 0, 0, 0, 90, 90, 90, 255}};
}

TEST_F(CanvasTest, FoldedMultiplyLayersGiveThePictureOfLayersDrawnOneByOne) {
    const Texture texture(picture());
    Pixels stripes = solid(10, 10, {255, 255, 255, 255});
    for (int i = 0; i < 10; i += 2) {
        std::fill_n(&stripes.rgba[i * 40], 40, 0);
    }
    const MaskImage mask(std::move(stripes));
    const auto draw = [&](Canvas& c) { world(c, texture, mask, 1); };

    // One renderer for both, as a texture's pixels leave memory once on its GPU.
    open({320, 180}, CONTENT, {.foldMultiplyLayers = false});
    const Pixels separate = frame(draw);
    const FrameStats drawn = renderer_->stats();
    renderer_->setOptions({.foldMultiplyLayers = true});
    const Pixels folded = frame(draw);
    const FrameStats merged = renderer_->stats();

    // Each layer drawn alone rounds to whole levels, and five of them in a row may drift three.
    int worst = 0;
    double total = 0;
    for (std::size_t i = 0; i < folded.rgba.size(); ++i) {
        const int off = std::abs(int(folded.rgba[i]) - int(separate.rgba[i]));
        worst = std::max(worst, off);
        total += off;
    }
    EXPECT_LE(worst, 3);
    EXPECT_LT(total / double(folded.rgba.size()), 0.5);
    EXPECT_EQ(merged.multiplyLayers, 5);
    EXPECT_EQ(merged.multiplyDraws, 1) << "only the layers after added light need a draw";
    EXPECT_LT(merged.drawCalls, drawn.drawCalls);
    EXPECT_EQ(merged.pieces, drawn.pieces);
}

// Drawn one by one, each faint layer rounds to whole levels (200 x 0.998 stays 200), so twenty of
// them drift several levels from the true product; folded, they are multiplied exactly.
TEST_F(CanvasTest, TwentyLayersFoldIntoTheSkyAsTheirExactProduct) {
    open({320, 180}, CONTENT);
    const Color top{60, 120, 220}, bottom{250, 200, 160};
    const Color airTop{200, 210, 255}, airBottom{255, 230, 200};
    auto alpha = [](int layer) { return 0.005 * layer; };
    const Pixels p = frame([&](Canvas& c) {
        c.fillRect(plain(), SCREEN, 0, newGradient(top, bottom));
        for (int i = 20; i >= 1; --i) {
            c.fillRect(plain(alpha(i), BlendMode::multiply), SCREEN, 0,
                       newGradient(airTop, airBottom));
        }
    });
    EXPECT_EQ(renderer_->stats().drawCalls, 2) << "the sky's inside, and its last row, which it "
                                                  "covers in part";
    EXPECT_EQ(renderer_->stats().multiplyDraws, 0);
    for (int y = 0; y < 180; y += 7) {
        const double share = (y + 0.5) / 180;
        Color expected = mix(top, bottom, share);
        const Color air = mix(airTop, airBottom, share);
        for (int i = 1; i <= 20; ++i) {
            expected.r *= 1 - alpha(i) + alpha(i) * air.r / 255;
            expected.g *= 1 - alpha(i) + alpha(i) * air.g / 255;
            expected.b *= 1 - alpha(i) + alpha(i) * air.b / 255;
        }
        EXPECT_TRUE(near(pixelAt(p, 160, y),
                         {int(std::lround(expected.r)), int(std::lround(expected.g)),
                          int(std::lround(expected.b))},
                         1))
            << "row " << y;
    }
}

struct Fold {
    const char* what;
    Transform transform;
    Box box;
    double alpha;
    Color from;
    int layers;
};

// Upright pieces take a gentle fold into their colours, strip by strip; a turned piece, or a fold
// that bends too much for strips, keeps the exact fold of each pixel. All give the true product.
const std::array FOLDS{
    Fold{"gentle, upright", {}, {10, 0, 80, 180}, 0.3, {120, 180, 255}, 3},
    Fold{"gentle, upside down", {1, 0, 0, -1, 0, 180}, {10, 0, 80, 180}, 0.3, {120, 180, 255}, 3},
    Fold{"gentle, turned",
         Transform::of({50, 90}, {1, 1}, 90),
         {-90, -40, 180, 80},
         0.3,
         {120, 180, 255},
         3},
    Fold{"steep, upright", {}, {10, 0, 80, 180}, 1, {0, 0, 0}, 4},
};

TEST_F(CanvasTest, FoldsGiveTheTrueProductOnEveryRow) {
    constexpr Color BASE{200, 160, 120};
    const Box screen{0, 0, 100, 180};
    open({100, 180}, {100, 180});
    for (const Fold& fold : FOLDS) {
        const Pixels p = frame([&](Canvas& c) {
            c.fillRect({.transform = fold.transform}, fold.box, 0, BASE);
            for (int i = 0; i < fold.layers; ++i) {
                c.fillRect(plain(fold.alpha, BlendMode::multiply), screen, 0,
                           newGradient(fold.from, {255, 255, 255}));
            }
        });
        EXPECT_EQ(renderer_->stats().multiplyDraws, 0) << fold.what;
        for (int y = 0; y < 180; y += 5) {
            const Color air = mix(fold.from, {255, 255, 255}, (y + 0.5) / 180);
            Color expected = BASE;
            for (int i = 0; i < fold.layers; ++i) {
                expected.r *= 1 - fold.alpha + fold.alpha * air.r / 255;
                expected.g *= 1 - fold.alpha + fold.alpha * air.g / 255;
                expected.b *= 1 - fold.alpha + fold.alpha * air.b / 255;
            }
            EXPECT_TRUE(near(pixelAt(p, 50, y),
                             {int(std::lround(expected.r)), int(std::lround(expected.g)),
                              int(std::lround(expected.b))},
                             1))
                << fold.what << ", row " << y;
        }
    }
}

TEST(FactorRamp, MultipliesEachAxisByItsLayers) {
    const PixelMapping mapping{.scale = 0.5};
    FactorRamp ramp({4, 2});
    // Covers the screen with half its opacity: 1 - a + a c.
    ramp.multiply({.paint = Paint{0, 255, 128}, .alpha = 0.5, .box = {0, 0, 8, 4}}, mapping);
    ramp.multiply({.paint = newGradient(BLACK, WHITE, GradientDirection::right),
                   .alpha = 1,
                   .box = {0, 0, 8, 4}},
                  mapping);
    EXPECT_NEAR(ramp.rows[0][0], 0.5, 1e-6);
    EXPECT_NEAR(ramp.rows[1][1], 1.0, 1e-6);
    EXPECT_NEAR(ramp.rows[1][2], 0.5 + 0.5 * 128 / 255.0, 1e-6);
    // The first colour at the right edge; pixel centres lie at 1, 3, 5 and 7 units.
    EXPECT_NEAR(ramp.columns[0][0], 7 / 8.0, 1e-6);
    EXPECT_NEAR(ramp.columns[3][0], 1 / 8.0, 1e-6);
}

TEST(FullScreenLayer, IsOnlyAnUprightUnmaskedMultiplyOverTheWholeArea) {
    const MaskImage mask(solid(1, 1, {255, 255, 255, 255}));
    const std::array masks{MaskState{&mask, {}}};
    const Paint paint{10, 20, 30};
    struct Case {
        DrawState state;
        Box box;
        double radius;
        bool layer;
    };
    const Transform tilted{0.98, 0.17, -0.17, 0.98, 0, 0};
    const Case cases[] = {
        {plain(1, BlendMode::multiply), SCREEN, 0, true},
        {{.transform = Transform{-2, 0, 0, 1, 600, 0}, .blend = BlendMode::multiply},
         {0, -10, 300, 340},
         0,
         true},
        {plain(1, BlendMode::normal), SCREEN, 0, false},
        {plain(1, BlendMode::multiply), {0, 0, 569, 319}, 0, false},
        {plain(1, BlendMode::multiply), SCREEN, 4, false},
        {{.blend = BlendMode::multiply, .masks = masks}, SCREEN, 0, false},
        {{.transform = tilted, .blend = BlendMode::multiply}, {-1000, -1000, 2000, 2000}, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fullScreenLayer(c.state, c.box, c.radius, paint, SCREEN).has_value(), c.layer)
            << c.box.left << " " << c.box.top << " " << c.box.width << " " << c.box.height;
    }
}

} // namespace
} // namespace wobbletrek::testing
