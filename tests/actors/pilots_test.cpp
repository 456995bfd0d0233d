/*
 * Tests the pilot figures against tables of expected numbers: where layers, eyes and mouth sit,
 * their colours, their mouths under expressions and voices, their blinking and their clean-up. A
 * test builds a Pilot through pilot(), then drives it by hand with setExpression, voice and
 * standing, passing the frame time itself. Pilot and CharacterContext share state both ways: the
 * test sets the colour process and voice ratio there, and the figure leaves its pitch, last
 * expression and voice start in it. Since context() means the newest pilot's context, a test must
 * use it before building another pilot.
 */
#include "actors/pilots.h"
#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wobbletrek {
namespace {

using testing::FigureTest;
using testing::Screen;

struct Pilots : FigureTest {
    // Each figure gets a context of its own, held by pointer so that its address stays put when
    // the vector grows; the figure goes on reading it after construction.
    Pilot& pilot(int number, std::optional<Color> custom = std::nullopt) {
        contexts.push_back(std::make_unique<CharacterContext>(
            CharacterContext{.services = services(), .identifier = number, .customColor = custom}));
        return stage().add<Pilot>(*contexts.back());
    }
    CharacterContext& context() { return *contexts.back(); }
    /// How many mouth images show, in both sets.
    static int shownImages(const Pilot& figure) {
        // A bool adds 0 or 1 here, so the sum over two sets of four rows runs from 0 to 8.
        int count = 0;
        for (bool speaking : {false, true})
            for (std::size_t row = 0; row < 4; ++row)
                count += figure.mouthImage(speaking, row)->getVisibility();
        return count;
    }
    std::vector<std::unique_ptr<CharacterContext>> contexts;
};

// Offsets are fractions of the layer's own width, for y as well as x: pilot 1's layer 4 must lie
// at x = 0.075 and y = 0.05 times its width.
TEST_F(Pilots, PlaceEachPartByItsOwnWidthAndKeepTheirSizeAtEveryDensity) {
    struct Case {
        int pilot;
        int layer;
        Vec2 at;
        double xScale;
    };
    const Case cases[] = {
        {1, 1, {-0.01, -0.185}, 1}, {1, 2, {-0.01, -0.425}, 1}, {1, 4, {0.075, 0.05}, 1},
        {2, 1, {0, 0.25}, 1},       {2, 5, {-0.015, -0.2}, 1},  {3, 2, {-0.01, -0.25}, 1.5},
        {3, 3, {0, 0}, 1.05},       {4, 2, {0.34, 0.1}, 1},     {4, 3, {-0.05, -0.25}, 1},
    };
    // The last screen repeats density 4 with a texture limit of 256, which must not change the
    // size either.
    const Screen screens[] = {{1}, {2}, {4}, {.density = 4, .maxTexture = 256}};
    for (const Case& c : cases) {
        // The base is taken anew for each layer on the first screen, and the other three are held
        // to it.
        std::optional<double> base;
        for (const Screen& screen : screens) {
            use(screen);
            SCOPED_TRACE(::testing::Message() << "pilot " << c.pilot << " layer " << c.layer
                                              << " density " << screen.density);
            Pilot& figure = pilot(c.pilot);
            Image* image = figure.bodyLayer(c.layer);
            ASSERT_NE(image, nullptr);
            // The y scale gives the unstretched width, since some layers are widened in x, such as
            // pilot 3's layer 2 by 1.5. The x scale would count that stretch in the size and the
            // offsets.
            const double width = image->getWidth() * image->getYScale();
            if (!base)
                base = width;
            // Sizes may differ by up to 1.5 units between screens. The offsets below can still be
            // exact because they are taken from this screen's own width, not from the base.
            EXPECT_NEAR(width, *base, 1.5);
            EXPECT_NEAR(image->getXScale() / image->getYScale(), c.xScale, 1e-9);
            EXPECT_DOUBLE_EQ(image->getX(), c.at.x * width);
            EXPECT_DOUBLE_EQ(image->getY(), c.at.y * width);
        }
    }
}

// The eye radius is a fraction of one body layer, chosen by sizedBy, while the eye and mouth
// groups are placed by fractions of their own widths.
TEST_F(Pilots, SizeAndSetTheEyesAndTheMouthFromTheTable) {
    struct Case {
        int pilot;
        std::size_t eyes;
        int sizedBy;
        double radius;
        Vec2 eyesAt;
        double eyesAngle;
        Vec2 mouthAt;
        double mouthXScale;
    };
    for (const Case& c : {Case{1, 2, 3, 0.15, {0.07, -0.12}, 0, {0.0875, 0.35}, 1},
                          Case{2, 2, 3, 0.15, {0.07, -0.12}, 0, {0.0875, 0.35}, 1},
                          Case{3, 1, 3, 0.235, {0.1, -0.25}, 0, {0.0875, 0.35}, 1.1},
                          Case{4, 1, 1, 0.225, {0.32, -0.4}, -3, {0.22, 0.275}, 1}}) {
        SCOPED_TRACE(c.pilot);
        Pilot& figure = pilot(c.pilot);
        ASSERT_EQ(figure.eyes().size(), c.eyes);
        const Image& sizing = *figure.bodyLayer(c.sizedBy);
        // For pilot 4, a layer 1 shown 100 units wide gives a radius of 22.5 and so an eye 45
        // units wide.
        const double radius = c.radius * sizing.getWidth() * sizing.getYScale();
        // The border takes nothing off the eye's outer size.
        EXPECT_NEAR(figure.eyes().front()->getWidth(), 2 * radius, 0.05 * radius);
        const double gw = figure.eyeGroup().getWidth();
        EXPECT_NEAR(figure.eyeGroup().getX(), c.eyesAt.x * gw, 1e-9);
        EXPECT_NEAR(figure.eyeGroup().getY(), c.eyesAt.y * gw, 1e-9);
        EXPECT_EQ(figure.eyeGroup().getAngle(), c.eyesAngle);
        const double mw = figure.mouthGroup().getWidth();
        EXPECT_NEAR(figure.mouthGroup().getX(), c.mouthAt.x * mw, 1e-9);
        EXPECT_NEAR(figure.mouthGroup().getY(), c.mouthAt.y * mw, 1e-9);
        EXPECT_EQ(figure.mouthGroup().getXScale(), c.mouthXScale);
        // One-eyed pilots have no second entry to index, so the gap is checked for pairs alone:
        // 1.475 eye widths between the x positions, or 1.47 for pilot 2.
        if (c.eyes == 2) {
            EXPECT_NEAR(figure.eyes()[1]->getX() - figure.eyes()[0]->getX(),
                        (c.pilot == 2 ? 1.47 : 1.475) * figure.eyes()[0]->getWidth(), 1e-9);
        }
    }
}

TEST_F(Pilots, NameTheirHullColoursPitchAndExhaust) {
    struct Case {
        int pilot;
        const char* propulsion;
        Color primary, secondary;
        double pitch;
    };
    for (const Case& c : {Case{1, "cloud", {100, 150, 255}, {255, 255, 0}, 1},
                          Case{2, "heart", {150, 255, 255}, {255, 0, 255}, 1.25},
                          Case{3, "cloud", {255, 150, 0}, {200, 200, 200}, 0.95},
                          Case{4, "ninja", {200, 0, 20}, {200, 200, 200}, 1}}) {
        Pilot& figure = pilot(c.pilot);
        EXPECT_EQ(figure.propulsion, c.propulsion);
        EXPECT_EQ(figure.shipId, c.pilot);
        EXPECT_EQ(figure.shipColors->primary, c.primary);
        EXPECT_EQ(figure.shipColors->secondary, c.secondary);
        // The pilot itself has put this pitch into its context; the test sets none.
        EXPECT_EQ(context().pitch, c.pitch);
    }
    // A custom colour replaces the primary colour alone; pilot 2 keeps its secondary colour from
    // the table.
    Pilot& custom = pilot(2, Color{1, 2, 3});
    EXPECT_EQ(custom.shipColors->primary, (Color{1, 2, 3}));
    EXPECT_EQ(custom.shipColors->secondary, (Color{255, 0, 255}));
}

TEST_F(Pilots, TintTheBodyThroughTheContextsProcess) {
    Pilot& figure = pilot(4);
    EXPECT_EQ(figure.bodyLayer(1)->getColor(), Paint(255, 200, 200));
    EXPECT_EQ(figure.bodyLayer(2)->getColor(), Paint(255, 220, 0));
    // The process is set after the figure was built, so refreshColors has to read it from the
    // context again. A process that ignores its input makes it plain that the layer's colour went
    // through it.
    context().processColor = [](Color) { return Color{9, 9, 9}; };
    figure.refreshColors();
    EXPECT_EQ(figure.bodyLayer(3)->getColor(), Paint(9, 9, 9));
    // A new pilot brings a new context, so the process above does not reach it. Its layer 2
    // carries no tint, which reads as white.
    Pilot& first = pilot(1);
    EXPECT_EQ(first.bodyLayer(1)->getColor(), Paint(200, 255, 50));
    EXPECT_EQ(first.bodyLayer(2)->getColor(), Paint(WHITE));
}

TEST_F(Pilots, ShowTheMouthOfTheExpressionsFamilyOnly) {
    Pilot& figure = pilot(1);
    // Until an expression is set, all four rows of both sets are visible.
    EXPECT_EQ(shownImages(figure), 8);
    EXPECT_FALSE(figure.isSpeaking());

    figure.setExpression(Expression::wow);
    EXPECT_EQ(shownImages(figure), 2);
    EXPECT_TRUE(figure.mouthImage(false, 0)->getVisibility());
    // An expression picks the same row in both sets, so an image of the speaking set is visible
    // even while the mouth is shut. Visibility therefore does not tell whether the pilot speaks;
    // isSpeaking does.
    EXPECT_TRUE(figure.mouthImage(true, 0)->getVisibility());
    EXPECT_FALSE(figure.isSpeaking());

    figure.setExpression(Expression::angry);
    EXPECT_TRUE(figure.mouthImage(false, 2)->getVisibility());
    EXPECT_EQ(shownImages(figure), 2);

    // The eyes know it, the mouth does not: every mouth image goes.
    figure.setExpression(Expression::intimidating);
    EXPECT_EQ(shownImages(figure), 0);
    // The expression is recorded although no mouth row belongs to it.
    EXPECT_EQ(context().lastExpression, Expression::intimidating);
}

// The ratio scales both the length of the voice and the speed of its phase, so a voice with a
// ratio under 1 ends before its phase reaches 1.
TEST_F(Pilots, OpenAndCloseTheMouthThroughAVoiceStretchedByTheRatio) {
    struct Sample {
        Millis after;
        bool speaking;
    };
    struct Case {
        int pilot;
        Voice voice;
        double ratio;
        std::vector<Sample> samples;
    };
    // In the first case the window is 0.75 × 550 = 412.5 ms. At 110 ms the phase is 110 / 550 ×
    // 0.75 = 0.15, where the mouth shuts, and at 275 ms it is 0.375, where it opens again. The end
    // is exclusive: 412.5 itself is already silent.
    const Case cases[] = {
        // 0.75 of 550 ms; the phase ends at 0.5625, so the mouth talks from 0.375 to the end.
        {2,
         Voice::voiceA,
         0.75,
         {{0, true},
          {109, true},
          {110, false},
          {274, false},
          {275, true},
          {412, true},
          {412.5, false},
          {900, false}}},
        {1, Voice::voiceE, 1, {{0, false}, {55, true}, {384, true}, {385, false}}},
        {1, Voice::voiceD, 1, {{0, true}, {1329, true}, {1330, false}}},
        // 1.05: the window runs 5% longer, and the phase passes every bound.
        {3, Voice::voiceB, 1.05, {{0, true}, {642, true}, {643, false}, {787, false}}},
    };
    for (const Case& c : cases) {
        Pilot& figure = pilot(c.pilot);
        figure.setExpression(Expression::calm);
        context().voiceRatio = c.ratio;
        const Millis start = 1000;
        // Samples must begin at 0 and rise, because the first call fixes the start that later
        // calls are measured from.
        for (const Sample& sample : c.samples) {
            figure.voice(c.voice, {.time = start + sample.after});
            EXPECT_EQ(figure.isSpeaking(), sample.speaking)
                << "pilot " << c.pilot << " at " << sample.after;
        }
        // The start time stays in the context after the mouth has shut.
        EXPECT_EQ(context().voiceTimestamp, start);
    }
}

// The voice swaps the visible mouth row without touching the recorded expression: row 0 is the
// shouting mouth, row 3 the happy one.
TEST_F(Pilots, ShoutTheAngryVoiceWithTheScaredMouthUntilTheNextExpression) {
    Pilot& figure = pilot(2);
    figure.setExpression(Expression::happy);
    context().voiceRatio = 0.75;
    // 1500 ms at 0.75 ends at 1125 ms, in the stretch below 0.6 that shouts scared.
    for (Millis t = 0; t <= 1200; t += 25)
        figure.voice(Voice::voiceC, {.time = t});
    // The last frame inside the voice is at 1100 ms, phase 1100 / 1500 × 0.75 = 0.55. The voice
    // then ends with the shouting row still chosen, and nothing puts the face's own mouth back.
    EXPECT_FALSE(figure.isSpeaking());
    EXPECT_TRUE(figure.mouthImage(false, 0)->getVisibility());
    EXPECT_FALSE(figure.mouthImage(false, 3)->getVisibility());
    EXPECT_EQ(context().lastExpression, Expression::happy);
    // Setting the same expression again must still do its work, or the shouting mouth would stay.
    figure.setExpression(Expression::happy);
    EXPECT_TRUE(figure.mouthImage(false, 3)->getVisibility());

    // At full length the stretch below 0.8 shows the face's own mouth again.
    Pilot& hero = pilot(1);
    hero.setExpression(Expression::happy);
    hero.voice(Voice::voiceC, {.time = 0});
    EXPECT_TRUE(hero.mouthImage(true, 0)->getVisibility());
    // 1100 / 1500 is about 0.73, between 0.6 and 0.8; 1300 / 1500 is about 0.87, where the shout
    // resumes.
    hero.voice(Voice::voiceC, {.time = 1100});
    EXPECT_TRUE(hero.mouthImage(false, 3)->getVisibility());
    EXPECT_FALSE(hero.mouthImage(false, 0)->getVisibility());
    hero.voice(Voice::voiceC, {.time = 1300});
    EXPECT_TRUE(hero.isSpeaking());
    EXPECT_TRUE(hero.mouthImage(true, 0)->getVisibility());
}

TEST_F(Pilots, BlinkForATenthOfASecondAndBobTheMouth) {
    for (int number : {1, 4}) {
        Pilot& figure = pilot(number);
        // Rest values are read before standing runs, since standing moves pilot 1's mouth.
        const double restX = figure.bodyLayer(1)->getXScale();
        const double restY = figure.mouthGroup().getY();
        Millis t = 0;
        // The test does not assume when a blink comes, so it steps until one does. The bound turns
        // a missing blink into a failed assertion instead of an endless loop.
        while (!figure.isBlinking() && t < 100000)
            figure.standing({.time = t += 33});
        ASSERT_TRUE(figure.isBlinking());
        EXPECT_NEAR(figure.bodyLayer(1)->getXScale(), number == 1 ? 0.9925 * restX : restX, 1e-12);
        // The blink is noticed in the frame that starts it, so t is its exact start. It holds at
        // 99 ms and is over at 100.
        const Millis began = t;
        figure.standing({.time = began + 99});
        EXPECT_TRUE(figure.isBlinking());
        figure.standing({.time = began + 100});
        EXPECT_FALSE(figure.isBlinking());
        EXPECT_EQ(figure.bodyLayer(1)->getXScale(), restX);
        // The bob follows the frame time, not the time since the blink: up to 0.3 units either
        // way, one full swing in about 1571 ms. It is added to the rest position, so it does not
        // drift. Pilot 4's mouth stays still.
        const double bob = number == 1 ? 0.3 * std::sin(0.004 * (began + 100)) : 0;
        EXPECT_NEAR(figure.mouthGroup().getY(), restY + bob, 1e-9);
    }
}

TEST_F(Pilots, LetGoOfBothSheetsAndLeaveNothingRunning) {
    const int listeners = runtime.listenerCount();
    Pilot& figure = pilot(2);
    figure.standing({.time = 10});
    figure.voice(Voice::voiceA, {.time = 10});
    // Standing and voice are called from outside, so a figure in use must not register listeners
    // either.
    EXPECT_EQ(runtime.listenerCount(), listeners);
    figure.dispose();
    // The sheets are checked between dispose and removeSelf, while the figure is still on the
    // stage.
    EXPECT_EQ(figure.sheet(false), nullptr);
    EXPECT_EQ(figure.sheet(true), nullptr);
    figure.removeSelf();
    runtime.settle();
    EXPECT_EQ(runtime.listenerCount(), listeners);
}

} // namespace
} // namespace wobbletrek
