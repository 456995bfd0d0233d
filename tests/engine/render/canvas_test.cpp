/*
 * Draws small scenes with a headless renderer and compares single pixels with colours worked out
 * by hand. Most tests pass a drawing function to `frame`, which runs it between the start and end
 * of a frame and returns the pixels; captures call the renderer directly. At the default 100 by
 * 100, one unit is one pixel and a pixel's centre lies half a unit in, which the expected values
 * rely on. Tests that need another screen or a text rasteriser call `open` again before drawing.
 */
#include "canvas_fixture.h"
#include "engine/display/fonts.h"

#include <map>

namespace wobbletrek::testing {
namespace {

constexpr Box WHOLE{0, 0, 100, 100};

TEST_F(CanvasTest, FillsWithPremultipliedOpacity) {
    const Pixels p = frame([](Canvas& c) {
        c.fillRect(plain(), {0, 0, 50, 100}, 0, WHITE);
        // Half-clear red over white keeps red at 255 and halves the other channels to 128; over
        // the black background it gives (128, 0, 0).
        c.fillRect(plain(0.5), WHOLE, 0, Paint{255, 0, 0});
    });
    EXPECT_TRUE(near(pixelAt(p, 25, 50), {255, 128, 128}));
    EXPECT_TRUE(near(pixelAt(p, 75, 50), {128, 0, 0}));
}

TEST_F(CanvasTest, RoundsCornersAndSmoothsEdgesOverOnePixel) {
    const Pixels p = frame([](Canvas& c) {
        // The corner's arc is centred on (20.5, 20) with radius 10. Pixel (12, 12) has its centre
        // about 11 away and stays black; (14, 14) is about 8.1 away and is filled. The left edge
        // at 10.5 cuts pixel 10 in half.
        c.fillRect(plain(), {10.5, 10, 40, 40}, 10, WHITE);
        // Centred on (75.5, 25.5) with radius 15. The centre of pixel (61, 25) is 14 away, inside;
        // that of (75, 10) is exactly 15 away, so it is half covered.
        c.fillEllipse(plain(), {60.5, 10.5, 30, 30}, WHITE);
    });
    EXPECT_TRUE(near(pixelAt(p, 12, 12), {0, 0, 0})) << "cut off by the corner";
    EXPECT_TRUE(near(pixelAt(p, 14, 14), {255, 255, 255})) << "inside the corner's arc";
    EXPECT_TRUE(near(pixelAt(p, 10, 30), {128, 128, 128}, 8)) << "the edge halves this pixel";
    EXPECT_TRUE(near(pixelAt(p, 11, 30), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(p, 30, 11), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(p, 30, 9), {0, 0, 0}));

    EXPECT_TRUE(near(pixelAt(p, 75, 25), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(p, 61, 25), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(p, 62, 12), {0, 0, 0})) << "outside the circle, inside its box";
    EXPECT_TRUE(near(pixelAt(p, 75, 10), {128, 128, 128}, 10)) << "the circle halves this pixel";
}

TEST_F(CanvasTest, StrokesStraddleTheEdgeAndLinesHaveWidth) {
    const Pixels p = frame([](Canvas& c) {
        // Half of the width falls on either side of the edge: a stroke of 4 on the edge at 20
        // covers 18 to 22, so pixels 19 and 21 are green and 24 is clear.
        c.strokeRect(plain(), {20, 20, 60, 60}, 0, 4, Color{0, 255, 0});
        // The ring runs from radius 19 to 21. Pixel (50, 30) has its centre near 19.5, close to
        // the inner edge, hence the wide tolerance.
        c.strokeEllipse(plain(), {30, 30, 40, 40}, 2, Color{0, 0, 255});
        // Two units wide around y = 5, so it fills rows 4 and 5 and stops at x = 90.
        c.drawLine(plain(), {10, 5}, {90, 5}, 2, Color{255, 0, 0});
    });
    EXPECT_TRUE(near(pixelAt(p, 19, 50), {0, 255, 0}));
    EXPECT_TRUE(near(pixelAt(p, 21, 50), {0, 255, 0}));
    EXPECT_TRUE(near(pixelAt(p, 24, 50), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 50, 30), {0, 0, 255}, 40));
    EXPECT_TRUE(near(pixelAt(p, 50, 50), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 50, 4), {255, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 50, 5), {255, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 50, 7), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 95, 5), {0, 0, 0})) << "the line ends at its end";
}

struct Direction {
    // For down and up this is the way the colours run. For left and right it is the side where the
    // first colour lies: left is black at x = 0 and white at x = 99.
    GradientDirection towards;
    // Where the first colour (black) and where the second (white) lie.
    int darkX, darkY, lightX, lightY;
};

class GradientTest : public CanvasTest, public ::testing::WithParamInterface<Direction> {};

TEST_P(GradientTest, RunsFromTheFirstColourAsFillAndAsTint) {
    const Direction d = GetParam();
    const Texture white(solid(4, 4, {255, 255, 255, 255}));
    const Paint paint = newGradient(BLACK, WHITE, d.towards);
    // Tinting a white texture multiplies the gradient by one, so both ways of drawing must give
    // the same pixels.
    for (bool asTint : {false, true}) {
        const Pixels p = frame([&](Canvas& c) {
            if (asTint) {
                c.drawImage(plain(), white, {0, 0, 4, 4}, WHOLE, paint);
            } else {
                c.fillRect(plain(), WHOLE, 0, paint);
            }
        });
        SCOPED_TRACE(asTint ? "tint" : "fill");
        // Colours are taken at pixel centres, so the ends are not pure: 0.5 / 100 of 255 is about
        // 1, 99.5 / 100 is about 254, and pixel 50 at 50.5 / 100 gives 129.
        EXPECT_TRUE(near(pixelAt(p, d.darkX, d.darkY), {1, 1, 1}, 3));
        EXPECT_TRUE(near(pixelAt(p, d.lightX, d.lightY), {254, 254, 254}, 3));
        EXPECT_TRUE(near(pixelAt(p, 50, 50), {129, 129, 129}, 3));
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, GradientTest,
                         ::testing::Values(Direction{GradientDirection::down, 50, 0, 50, 99},
                                           Direction{GradientDirection::up, 50, 99, 50, 0},
                                           Direction{GradientDirection::left, 0, 50, 99, 50},
                                           Direction{GradientDirection::right, 99, 50, 0, 50}));

TEST_F(CanvasTest, BlendsNormallyAdditivelyAndByMultiplying) {
    const Color under{200, 100, 50};
    const Paint over{100, 200, 255};
    const Pixels p = frame([&](Canvas& c) {
        c.fillRect(plain(), WHOLE, 0, under);
        // Normal blending takes half of each: (200 + 100) / 2 = 150 in red.
        c.fillRect(plain(0.5), {0, 0, 30, 100}, 0, over);
        // Adding keeps all that lies below and puts half of the new colour on top: 200 + 50 = 250
        // in red and 50 + 127.5, about 178, in blue.
        c.fillRect(plain(0.5, BlendMode::add), {30, 0, 30, 100}, 0, over);
        // In red the factor is 1 - 0.5 + 0.5 * 100 / 255, about 0.696, which turns 200 into 139.
        // Blue has a factor of 1 and stays at 50.
        c.fillRect(plain(0.5, BlendMode::multiply), {60, 0, 40, 100}, 0, over);
    });
    EXPECT_TRUE(near(pixelAt(p, 15, 50), {150, 150, 153}));
    EXPECT_TRUE(near(pixelAt(p, 45, 50), {250, 200, 178}));
    // dst * (1 - a + a c)
    EXPECT_TRUE(near(pixelAt(p, 80, 50), {139, 89, 50}));
}

/// A mask whose left half shows and right half hides, over 8 by 8 pixels.
Pixels leftHalf() {
    Pixels grey = solid(8, 8, {0, 0, 0, 0});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Sets all four bytes of a pixel, making it opaque white; the right half stays clear
            // black.
            std::fill_n(&grey.rgba[(y * 8 + x) * 4], 4, 255);
        }
    }
    return grey;
}

TEST_F(CanvasTest, MasksNestAndHideOutsideTheirEdges) {
    const MaskImage half(leftHalf());
    // The first mask covers 20..60 across (showing 20..40), the second 30..70 (showing 30..50),
    // both from 20 to 60 down.
    const std::array masks{
        MaskState{&half, Transform{8.0 / 40, 0, 0, 8.0 / 40, -20 * 8.0 / 40, -20 * 8.0 / 40}},
        MaskState{&half, Transform{8.0 / 40, 0, 0, 8.0 / 40, -30 * 8.0 / 40, -20 * 8.0 / 40}}};
    const Pixels one = frame(
        [&](Canvas& c) { c.fillRect({.masks = std::span(masks).first(1)}, WHOLE, 0, WHITE); });
    EXPECT_TRUE(near(pixelAt(one, 30, 40), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(one, 50, 40), {0, 0, 0})) << "black in the mask";
    EXPECT_TRUE(near(pixelAt(one, 10, 40), {0, 0, 0})) << "left of the mask";
    EXPECT_TRUE(near(pixelAt(one, 30, 70), {0, 0, 0})) << "below the mask";

    // What remains is the overlap of the two showing halves, 30 to 40 across. At 25 the second
    // mask has not begun, and at 45 the first is already black.
    const Pixels both = frame([&](Canvas& c) { c.fillRect({.masks = masks}, WHOLE, 0, WHITE); });
    EXPECT_TRUE(near(pixelAt(both, 25, 40), {0, 0, 0})) << "hidden by the inner mask";
    EXPECT_TRUE(near(pixelAt(both, 35, 40), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(both, 45, 40), {0, 0, 0})) << "hidden by the outer mask";
}

TEST_F(CanvasTest, MasksAThirdTimeWithinTwoOthers) {
    const MaskImage all(solid(4, 4, {255, 255, 255, 255}));
    // Each mask is 4 units square, and they start at (10, 10), (12, 10) and (10, 12), so the
    // common part is 12 to 14 both ways. Pixel (11, 13) is cut by the second mask alone and (13,
    // 11) by the third alone, so losing either one would show.
    const std::array masks{MaskState{&all, Transform::translation({-10, -10})},
                           MaskState{&all, Transform::translation({-12, -10})},
                           MaskState{&all, Transform::translation({-10, -12})}};
    const Pixels p = frame([&](Canvas& c) { c.fillRect({.masks = masks}, WHOLE, 0, WHITE); });
    EXPECT_TRUE(near(pixelAt(p, 13, 13), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(p, 11, 13), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 13, 11), {0, 0, 0}));
}

TEST_F(CanvasTest, TintsImagesAndShowsPartOfATexture) {
    // Four pixels: red, green / blue, half-clear white.
    Pixels four{.width = 2,
                .height = 2,
                .rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 128, 128, 128, 128}};
    const Texture texture(std::move(four));
    const Pixels p = frame([&](Canvas& c) {
        // Each texture pixel covers 20 by 20 units. The samples lie near the outer corners, away
        // from the middle where neighbours could mix.
        c.drawImage(plain(), texture, {0, 0, 2, 2}, {0, 0, 40, 40}, WHITE);
        // The tint multiplies channel by channel: green 255 times 128 / 255 leaves 128, and the
        // blue factor of 0 removes any blue.
        c.drawImage(plain(), texture, {0, 0, 2, 2}, {50, 0, 40, 40}, Paint{255, 128, 0});
        // Takes the green pixel alone. Its left neighbour is red, so sampling past the chosen part
        // would show as red near the left edge.
        c.drawImage(plain(0.5), texture, {1, 0, 1, 1}, {0, 50, 40, 40}, WHITE);
    });
    EXPECT_TRUE(near(pixelAt(p, 5, 5), {255, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 35, 5), {0, 255, 0}));
    EXPECT_TRUE(near(pixelAt(p, 5, 35), {0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(p, 35, 35), {128, 128, 128}));
    EXPECT_TRUE(near(pixelAt(p, 85, 5), {0, 128, 0})) << "green under an orange tint";
    EXPECT_TRUE(near(pixelAt(p, 20, 70), {0, 128, 0})) << "one pixel of the texture, half clear";
    EXPECT_TRUE(near(pixelAt(p, 3, 52), {0, 128, 0})) << "its neighbours do not bleed in";
}

TEST_F(CanvasTest, LetterboxesTheContentBetweenBlackBars) {
    // The content keeps one pixel a unit and sits between two bars of 50 pixels.
    open({200, 100}, {100, 100});
    EXPECT_DOUBLE_EQ(renderer_->pixelsPerUnit(), 1);
    // The rectangle is wide enough to cover the entire screen, so black bars prove that drawing is
    // clipped to the content.
    const Pixels wide = frame([](Canvas& c) { c.fillRect(plain(), {-50, 0, 200, 100}, 0, WHITE); });
    EXPECT_TRUE(near(pixelAt(wide, 49, 50), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(wide, 50, 50), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(wide, 149, 50), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(wide, 150, 50), {0, 0, 0}));

    // Bars of 100 pixels above and below: screen row 101 is content row 1, and row 99 still
    // belongs to the bar.
    open({100, 300}, {100, 100});
    const Pixels tall = frame([](Canvas& c) { c.fillRect(plain(), {0, 0, 50, 50}, 0, WHITE); });
    EXPECT_TRUE(near(pixelAt(tall, 10, 99), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(tall, 10, 101), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(tall, 60, 101), {0, 0, 0}));
}

TEST_F(CanvasTest, LeavesOutWhatIsClearOrOffScreenAndBatchesTheRest) {
    const Texture image(solid(2, 2, {255, 255, 255, 255}));
    frame([&](Canvas& c) {
        c.fillRect(plain(), {10, 10, 10, 10}, 0, WHITE);
        // Ends at x = -20, left of the screen. With the fully clear rectangle and the ellipse
        // moved 500 down, it makes the three culled pieces.
        c.fillRect(plain(), {-30, 10, 10, 10}, 0, WHITE);
        c.fillRect(plain(0), {10, 10, 10, 10}, 0, WHITE);
        c.fillEllipse({.transform = Transform::translation({0, 500})}, {10, 10, 10, 10}, WHITE);
        c.fillEllipse(plain(), {30, 10, 10, 10}, WHITE);
        c.drawLine(plain(), {0, 50}, {100, 50}, 1, WHITE);
    });
    EXPECT_EQ(renderer_->stats().pieces, 6);
    EXPECT_EQ(renderer_->stats().culled, 3);
    // Three pieces are left: the rectangle takes one call, while the ellipse and the line share
    // the other.
    EXPECT_EQ(renderer_->stats().drawCalls, 2)
        << "shapes of one blend share a call, but for the opaque rectangle on whole pixels, which "
           "needs neither the distance edge nor blending";

    frame([&](Canvas& c) {
        c.fillRect(plain(), {10, 10, 10, 10}, 0, WHITE);
        c.drawImage(plain(), image, {0, 0, 2, 2}, {30, 10, 10, 10}, WHITE);
        c.drawImage(plain(), image, {0, 0, 2, 2}, {50, 10, 10, 10}, WHITE);
        c.fillRect(plain(1, BlendMode::add), {10, 10, 10, 10}, 0, WHITE);
    });
    // The counts belong to the latest frame. The two images share a texture and a call; the opaque
    // and the additive rectangle take one each.
    EXPECT_EQ(renderer_->stats().drawCalls, 3);
}

TEST_F(CanvasTest, CapturesAnAreaOnAClearBackground) {
    renderer_->beginFrame();
    renderer_->endFrame();
    // Runs after the frame has ended. The area's corner (20, 20) becomes pixel (0, 0) of the
    // picture, so the red square fills its first 10 by 10 pixels.
    const auto shot = renderer_->capture({20, 20, 40, 20}, [](Canvas& c) {
        c.fillRect(plain(0.5), {20, 20, 10, 10}, 0, Paint{255, 0, 0});
        c.fillRect(plain(), {100, 100, 10, 10}, 0, WHITE);
    });
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 40);
    ASSERT_EQ(shot->height, 20);
    // Alpha is kept and the colour is premultiplied by it: half-clear red reads (128, 0, 0, 128),
    // and untouched pixels are wholly clear.
    EXPECT_TRUE(near(pixelAt(*shot, 5, 5), {128, 0, 0, 128}));
    EXPECT_TRUE(near(pixelAt(*shot, 15, 5), {0, 0, 0, 0}));
    // An area without width gives no picture.
    EXPECT_FALSE(renderer_->capture({0, 0, 0, 10}, [](Canvas&) {}));
}

TEST_F(CanvasTest, CaptureInTheMiddleOfAFrameKeepsTheFrame) {
    renderer_->beginFrame();
    renderer_->fillRect(plain(), {0, 0, 50, 100}, 0, WHITE);
    // The white rectangle is already drawn but the frame is still open. It must survive the
    // capture, and the red must not reach the screen, so pixel (75, 50) stays black.
    ASSERT_TRUE(renderer_->capture({0, 0, 10, 10}, [](Canvas& c) {
        c.fillRect(plain(), WHOLE, 0, Paint{255, 0, 0});
    }));
    renderer_->endFrame();
    const Pixels p = renderer_->readPixels();
    EXPECT_TRUE(near(pixelAt(p, 25, 50), {255, 255, 255}));
    EXPECT_TRUE(near(pixelAt(p, 75, 50), {0, 0, 0}));
}

TEST_F(CanvasTest, SetsTextAtTheSizeOnScreenOnceAndDrawsItOnWholePixels) {
    // Counts the calls to the rasteriser by line and size in pixels.
    std::map<std::pair<std::string, int>, int> asked;
    // Two pixels a unit, so a font size of 10 is asked for at 20.
    open({200, 200}, {100, 100}, {},
         [&](std::string_view line, std::string_view, double fontSize, double pixelsPerUnit) {
             const int size = int(std::lround(fontSize * pixelsPerUnit));
             ++asked[{std::string(line), size}];
             // Half the size in width for each character: "ab" is 20 pixels wide and "cdef" 40,
             // both 20 high.
             return solid(int(line.size()) * size / 2, size, {255, 255, 255, 255});
         });
    const TextLayout layout{
        .family = "Dosis",
        .fontSize = 10,
        .lines = {{.text = "ab", .origin = {0, 0}}, {.text = "cdef", .origin = {0, 10}}},
        .box = {-10.3, -10, 20, 20}};
    // The box's left edge lands at (50 - 10.3) * 2 = 79.4 pixels, which is put on 79, and its top
    // at (50 - 10) * 2 = 80. The second line starts 10 units lower, at 100, and fills columns 79
    // to 118.
    const DrawState at{.transform = Transform::translation({50, 50})};
    const Paint red{255, 0, 0};
    Pixels p;
    // Three frames with the same text ask for each line once, so the set lines are kept from frame
    // to frame.
    for (int i = 0; i < 3; ++i) {
        p = frame([&](Canvas& c) { c.drawText(at, layout, red); });
    }
    EXPECT_EQ(asked,
              (std::map<std::pair<std::string, int>, int>{{{"ab", 20}, 1}, {{"cdef", 20}, 1}}));
    // "ab" covers 20 by 20 pixels from (79, 80), put on whole pixels.
    EXPECT_TRUE(near(pixelAt(p, 79, 80), {255, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 98, 99), {255, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 99, 90), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(p, 118, 110), {255, 0, 0}));

    frame([&](Canvas& c) {
        // The scale of 2 counts towards the size: 10 * 2 * 2 = 40 pixels.
        c.drawText({.transform = Transform{2, 0, 0, 2, 50, 50}}, layout, red);
    });
    EXPECT_EQ((asked[{"ab", 40}]), 1) << "twice as large on screen, set again at that size";
}

} // namespace
} // namespace wobbletrek::testing
