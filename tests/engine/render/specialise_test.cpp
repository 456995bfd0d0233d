// Programs made for what each quad needs give the picture of the general program: the inside of a
// rectangle without the distance edge or blending, the parts of a piece where its mask covers
// whole without the mask, and as many mask reads as a piece has masks; and what opaque quads hide
// is left out.
#include "canvas_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace wobbletrek::testing {
namespace {

// The screen opened below is also 569 by 320, so one unit is one pixel in the scenes, and a
// fractional coordinate is exactly the share by which an edge pixel is left uncovered.
constexpr Size CONTENT{569, 320};
constexpr Box SCREEN{0, 0, 569, 320};

/// Clear above a height that wavers from column to column, then a few rows of part coverage,
/// then covering whole down to the bottom; one stretch of columns covers nowhere.
Pixels hills(int width, int height) {
    // All four channels carry the coverage. For x = 100 the height is (140 + 11) % 120 = 31 when
    // the image is 240 rows high: rows 31 to 35 hold 60, 90, 120, 150 and 180, and from row 36
    // down it is 255. The remainder keeps the top in the upper half, so a tall image covers whole
    // throughout its lower rows, outside the empty columns 128 to 191. A height below 2 would
    // divide by zero.
    Pixels p{.width = width, .height = height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int top = x / 64 == 2 ? height : (x * 7 / 5 + x / 64 * 11) % (height / 2);
            const std::uint8_t v = y < top       ? 0
                                   : y < top + 5 ? std::uint8_t(60 + 30 * (y - top))
                                                 : 255;
            p.rgba.insert(p.rgba.end(), {v, v, v, v});
        }
    }
    return p;
}

// A named list of canvas calls. The texture and masks come in as arguments because the list is
// built at namespace scope, while they are made inside the test; the first mask is the skyline,
// the second the disc.
struct Scene {
    const char* what;
    std::function<void(Canvas&, const Texture&, const MaskImage&, const MaskImage&)> draw;
};

const std::vector<Scene> SCENES{
    {"rectangles on whole pixels and between them, opaque and not",
     [](Canvas& c, const Texture&, const MaskImage&, const MaskImage&) {
         c.fillRect(plain(), SCREEN, 0, newGradient({60, 120, 220}, {250, 200, 160}));
         // Spans 10.3 to 310.5 across, so column 10 is covered by 0.7 and column 310 by 0.5, with
         // whole pixels between.
         c.fillRect(plain(), {10.3, 20.7, 300.2, 90.45}, 0, Paint{30, 70, 0});
         c.fillRect(plain(0.6), {100.5, 50.25, 200, 200.5}, 0, Paint{200, 20, 90});
         // Its sides fall on whole pixels, so no pixel of it is covered in part.
         c.fillRect(plain(), {40, 150, 120, 80}, 0, newGradient({255, 0, 0}, {0, 0, 255}));
         // Runs past the right and bottom of the screen, leaving only its left and top edges in
         // view.
         c.fillRect(plain(), {500.6, 250.2, 120, 120}, 0, WHITE);
         c.fillRect(plain(1, BlendMode::add), {20.5, 200.5, 90, 90}, 0, Paint{40, 40, 40});
         // Mirrored: x becomes 560 - x, so the piece lies from 456.7 to 556.7 and its left and
         // right edges trade places.
         c.fillRect({.transform = Transform{-1, 0, 0, 1, 560, 0}}, {3.3, 3.3, 100, 60}, 0,
                    newGradient({10, 200, 30}, {250, 250, 0}, GradientDirection::left));
         c.fillRect(plain(), {300.5, 10.5, 80, 80}, 6, Paint{0, 0, 0});
         // Hidden in part and whole by the opaque rectangles over them.
         c.fillEllipse(plain(0.5), {0, 280, 569, 80}, Paint{0, 250, 250});
         c.fillRect(plain(), {-20, 290.5, 600, 40}, 0, Paint{90, 60, 30});
         c.fillRect(plain(), {150, 240, 60, 20.5}, 0, Paint{255, 255, 0});
         c.fillEllipse(plain(), {380.2, 100.1, 90, 60}, Paint{250, 250, 250});
         c.strokeRect(plain(), {200.4, 260.4, 100, 40}, 0, 3, Color{90, 0, 0});
     }},
    {"images between whole pixels, shrunk and enlarged",
     [](Canvas& c, const Texture& picture, const MaskImage&, const MaskImage&) {
         c.fillRect(plain(), SCREEN, 0, Paint{20, 40, 60});
         c.drawImage(plain(), picture, {0, 0, 40, 40}, {10.4, 10.6, 150.3, 150.3}, WHITE);
         // 30 texels go into 20.5 pixels, about 1.5 texels to a pixel; the images before and after
         // it are enlarged.
         c.drawImage(plain(0.7), picture, {5, 5, 30, 30}, {200.25, 30, 20.5, 20.5},
                     Paint{255, 120, 0});
         c.drawImage(plain(), picture, {0, 0, 40, 40}, {300, 100, 200, 200}, WHITE);
     }},
    {"pieces under a skyline, enlarged, shrunk, mirrored and smaller than the piece",
     [](Canvas& c, const Texture&, const MaskImage& mask, const MaskImage&) {
         c.fillRect(plain(), SCREEN, 0, newGradient({60, 120, 220}, {250, 200, 160}));
         // Each transform takes screen units to mask texels. The last one puts the 640 by 240 mask
         // at 16 to 272 across and 150 to 270 down, so both pieces reach beyond it.
         for (const Transform& toMask :
              {Transform{1.4, 0, 0, 0.9, 0, -100}, Transform{0.7, 0, 0, 0.5, 0, -10},
               Transform{-1.2, 0, 0, 1.1, 640, -120}, Transform{2.5, 0, 0, 2, -40, -300}}) {
             const std::array masks{MaskState{&mask, toMask}};
             c.fillRect({.masks = masks}, {0.4, 60.3, 569, 260}, 0,
                        newGradient({20, 90, 10}, {60, 140, 30}));
             c.fillRect({.alpha = 0.7, .masks = masks}, {30.5, 100.5, 400, 200}, 0,
                        Paint{120, 40, 200});
         }
     }},
    {"two, three and four masks, and a turned one",
     [](Canvas& c, const Texture& picture, const MaskImage& mask, const MaskImage& round) {
         c.fillRect(plain(), SCREEN, 0, Paint{200, 200, 250});
         // The disc's centre (128, 128) lands at (552, 592), below the screen, with a radius of
         // 110 / 0.25 = 440 pixels, so only its upper left arc crosses the piece.
         const std::array two{MaskState{&mask, Transform{1, 0, 0, 0.8, 0, -60}},
                              MaskState{&round, Transform{0.25, 0, 0, 0.25, -10, -20}}};
         c.fillRect({.masks = two}, {0, 0, 569, 320}, 0, Paint{0, 90, 40});
         const std::array three{two[0], two[1], MaskState{&round, Transform{0.2, 0, 0, 0.3, 0, 0}}};
         c.drawImage({.masks = three}, picture, {0, 0, 40, 40}, {50, 50, 300, 250}, WHITE);
         // The last mask repeats the second with the same mapping, so the fourth read meets the
         // same texels again.
         const std::array four{three[0], three[1], three[2], two[1]};
         c.fillRect({.masks = four}, {20, 20, 500, 290}, 0, Paint{250, 0, 0});
         // Turned by 30 degrees, the mask's rows run aslant to the piece's, so an upright strip of
         // the piece matches no upright strip of the mask.
         const std::array turned{MaskState{&mask, Transform::of({200, 100}, {1, 1}, 30)}};
         c.fillRect({.masks = turned}, {100, 40, 300, 250}, 0, Paint{0, 0, 120});
     }},
    {"a world under folded air",
     [](Canvas& c, const Texture& picture, const MaskImage& mask, const MaskImage&) {
         const Paint air = newGradient({200, 210, 255}, {255, 230, 200});
         c.fillRect(plain(), SCREEN, 0, newGradient({60, 120, 220}, {250, 200, 160}));
         // Six layers, of opacity 0.36 down to 0.21, tint the sky alone; the six after the
         // terrain, 0.18 down to 0.03, tint everything drawn so far.
         for (int i = 12; i > 6; --i) {
             c.fillRect(plain(0.03 * i, BlendMode::multiply), SCREEN, 0, air);
         }
         const std::array masks{MaskState{&mask, Transform{1.1, 0, 0, 1, 0, -90}}};
         c.fillRect({.masks = masks}, {0.5, 90.5, 569, 230}, 0, Paint{30, 70, 10});
         c.fillRect(plain(), {0, 250.3, 569, 70}, 0, Paint{50, 90, 20});
         c.drawImage(plain(), picture, {0, 0, 40, 40}, {200.5, 120.5, 80, 80}, WHITE);
         for (int i = 6; i > 0; --i) {
             c.fillRect(plain(0.03 * i, BlendMode::multiply), SCREEN, 0, air);
         }
         // Drawn after the last air, so it must stay untinted.
         c.fillRect(plain(), {20.2, 20.2, 100, 40}, 0, Paint{255, 255, 255});
     }},
};

TEST_F(CanvasTest, SpecialisedProgramsDrawWhatTheGeneralProgramDraws) {
    Pixels squares{.width = 40, .height = 40};
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool on = (x / 5 + y / 5) % 2 == 0;
            squares.rgba.insert(squares.rgba.end(), {std::uint8_t(on ? 250 : 20),
                                                     std::uint8_t(on ? 120 : 60), 90, 255});
        }
    }
    const Texture picture(std::move(squares));
    const MaskImage mask(hills(640, 240));
    Pixels disc = solid(256, 256, {0, 0, 0, 0});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // A radius of 110 in a half width of 128 leaves at least 18 clear texels on each side,
            // so the disc never touches the image's border.
            if ((x - 128) * (x - 128) + (y - 128) * (y - 128) < 110 * 110) {
                std::fill_n(&disc.rgba[(std::size_t(y) * 256 + x) * 4], 4, 255);
            }
        }
    }
    const MaskImage round(std::move(disc));
    // One renderer for all, as a texture's pixels leave memory once on its GPU.
    open({569, 320}, CONTENT);
    for (const Scene& scene : SCENES) {
        const auto draw = [&](Canvas& c) { scene.draw(c, picture, mask, round); };
        // Options not named take their defaults in both calls, so the two frames differ in this
        // one setting.
        renderer_->setOptions({.specialise = false});
        const Pixels general = frame(draw);
        renderer_->setOptions({.specialise = true});
        const Pixels specialised = frame(draw);
        int worst = 0;
        for (std::size_t i = 0; i < general.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(int(general.rgba[i]) - int(specialised.rgba[i])));
        }
        // One level of difference leaves room for the two ways of drawing to round differently.
        EXPECT_LE(worst, 1) << scene.what;
    }
}

TEST_F(CanvasTest, TheGeneralProgramCanBeChosenBetweenFrames) {
    // Covers 10.5 to 70.5: pixels 11 to 69 whole and 10 and 70 by half, which gives the piece both
    // an inside and edges. No option is set before the first frame, so that frame relies on
    // specialising being the default.
    const auto draw = [](Canvas& c) { c.fillRect(plain(), {10.5, 10.5, 60, 60}, 0, WHITE); };
    frame(draw);
    // The count is copied here because the stats are read again after the second frame.
    const int specialised = renderer_->stats().drawCalls;
    renderer_->setOptions({.specialise = false});
    const Pixels general = frame(draw);
    EXPECT_EQ(renderer_->stats().drawCalls, 1) << "the general program draws the piece whole";
    EXPECT_GT(specialised, 1) << "its inside draws apart from its edges";
    // Half of 255 is 127.5, hence 128 within one level. Row 40 is far from the top and bottom, so
    // only the left edge counts.
    EXPECT_TRUE(near(pixelAt(general, 10, 40), {128, 128, 128}, 1));
    EXPECT_TRUE(near(pixelAt(general, 40, 40), {255, 255, 255}, 0));
}

} // namespace
} // namespace wobbletrek::testing
