/*
 * Tests the ship hulls: layer positions, seating the pilot, shield rings, alarm tints, colour
 * pulses and moving parts. hull() builds a Hull on the stage, at() sets the clock, and standing
 * brings the hull to that moment, so at() has to come before standing. Hull and ShipContext share
 * the colour scheme, the colour process and the note of whether a pilot is seated. A layer's
 * colour can come from the scheme, the alarm or the pulse in standing, and several tests fix which
 * of them wins after reset, refreshColors or alarmOff.
 */
#include "actors/ships.h"
#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wobbletrek {
namespace {

using testing::FigureTest;
using testing::Screen;
using testing::shown;

constexpr ShipColors SCHEME{.primary = {100, 150, 255}, .secondary = {255, 255, 0}};

struct Ships : FigureTest {
    // Contexts are held by pointer, so one that a hull already uses does not move when the next is
    // added.
    Hull& hull(int number, ShipColors scheme = SCHEME) {
        contexts.push_back(std::make_unique<ShipContext>(ShipContext{.services = services(),
                                                                     .identifier = number,
                                                                     .processColor = {},
                                                                     .colorScheme = scheme}));
        return stage().add<Hull>(*contexts.back());
    }
    /// A stand-in for a pilot: a plain round of that size.
    static std::unique_ptr<PilotFigure> pilot(Size size, double xScale = 1) {
        // The figure is returned as a unique_ptr because setPilot takes over its ownership.
        auto figure = std::make_unique<PilotFigure>();
        figure->add<Rect>(size);
        figure->setXScale(xScale);
        return figure;
    }
    ShipContext& context() { return *contexts.back(); }
    std::vector<std::unique_ptr<ShipContext>> contexts;
};

TEST_F(Ships, PlaceEachLayerByItsOwnSizeAndKeepTheirSizeAtEveryDensity) {
    // Where a few centres lie, as multiples of the layer's own width and height.
    struct Case {
        int hull;
        std::size_t layer;
        int frame;
        Vec2 at;
    };
    const Case cases[] = {
        {1, 0, 9, {-0.55, -0.05}}, {1, 1, 8, {-0.475, -0.1}}, {1, 7, 3, {0.01, 0.7}},
        {2, 0, 6, {-0.6, 0.125}},  {2, 6, 1, {0, 0.577}},     {3, 0, 6, {0.3, 1.75}},
        {3, 6, 2, {-0.55, 2.1}},   {4, 0, 4, {0.175, -0.06}}, {4, 4, 1, {-0.5, 0.075}},
    };
    const Screen screens[] = {{1}, {2}, {4}, {.density = 4, .maxTexture = 512}};
    for (const Case& c : cases) {
        std::optional<Size> base;
        for (const Screen& screen : screens) {
            use(screen);
            SCOPED_TRACE(::testing::Message()
                         << "hull " << c.hull << " layer " << c.layer << " density "
                         << screen.density << " limit " << screen.maxTexture);
            Hull& ship = hull(c.hull);
            // Table rows name a layer by index. This stops the test if that index now means other
            // art, before its offsets are compared.
            ASSERT_EQ(ship.design().layers[c.layer].frame, c.frame);
            Image* image = ship.layer(c.layer);
            ASSERT_NE(image, nullptr);
            // The figure is in content units, whatever density its sheet came in.
            const Size size = shown(*image);
            const Size units = size;
            if (!base)
                base = units;
            EXPECT_NEAR(units.width, base->width, 1.5);
            EXPECT_NEAR(units.height, base->height, 1.5);
            // x goes by the layer's width and y by its height: hull 3's layer 0 lies at 0.3 widths
            // and 1.75 heights.
            EXPECT_DOUBLE_EQ(image->getX(), c.at.x * size.width);
            EXPECT_DOUBLE_EQ(image->getY(), c.at.y * size.height);
        }
    }
}

TEST_F(Ships, SeatThePilotOnceShrunkToTheSlotAndNeverEnlarged) {
    Hull& ship = hull(1);
    // A null pilot is accepted and leaves the context saying that no pilot is seated.
    ship.setPilot(nullptr);
    EXPECT_FALSE(context().withPilot);

    auto small = pilot({10, 10});
    // The address is taken before the move, since small is null afterwards.
    PilotFigure* seated = small.get();
    ship.setPilot(std::move(small));
    EXPECT_TRUE(context().withPilot);
    EXPECT_EQ(seated->parent(), &ship.slot());
    // A 10 by 10 pilot already fits, so it keeps scale 1 instead of being enlarged to fill the
    // slot.
    EXPECT_DOUBLE_EQ(ship.slot().getXScale(), 1);
    const double width = ship.getWidth();
    // Slot and hull are compared in content coordinates. Both offsets are fractions of the hull's
    // width, y included.
    EXPECT_NEAR(ship.slot().localToContent().x - ship.localToContent().x, 0.05 * width, 1e-9);
    EXPECT_NEAR(ship.slot().localToContent().y - ship.localToContent().y, -0.125 * width, 1e-9);

    // The second pilot takes the first one's place, so the slot still holds one child. The pointer
    // seated must not be used after this.
    ship.setPilot(pilot({10, 10}));
    EXPECT_EQ(ship.slot().numChildren(), 1);
}

TEST_F(Ships, ShrinkAWidePilotByTheSlotFactor) {
    Hull& ship = hull(2);
    ship.setPilot(pilot({400, 50}));
    // The pilot alone is wider than the hull, so it sets the width it is measured against.
    const double k = 0.375 * 400 / 400;
    // The factor comes to 0.375, so the pilot shows 150 units wide. The y scale is the same, which
    // keeps its proportions.
    EXPECT_NEAR(ship.slot().getXScale(), k, 1e-9);
    EXPECT_NEAR(ship.slot().getYScale(), k, 1e-9);
}

TEST_F(Ships, TintTheRingsOfTheShieldAndPulseThemOnlyWhileItShows) {
    Hull& ship = hull(3);
    // Transparency counts up to opaque here: 0 hides the bubble and 1 shows it in full.
    EXPECT_EQ(ship.bubble().getTransparency(), 0);
    EXPECT_EQ(ship.bubble().getAngle(), 90);
    EXPECT_NEAR(ship.ring(2).getWidth() / 2, 0.75 * shown(*ship.layer(3)).width, 1e-9);
    EXPECT_NEAR(ship.ring(1).getWidth(), 0.9 * ship.ring(2).getWidth(), 1e-9);

    // With the shield off, standing leaves the ring at angle 0 and at 0.35, even though the clock
    // has moved on.
    at(1234);
    ship.standing({});
    EXPECT_EQ(ship.ring(1).getAngle(), 0);
    EXPECT_DOUBLE_EQ(ship.ring(1).getTransparency(), 0.35);

    ship.shieldOn(std::nullopt);
    EXPECT_EQ(ship.bubble().getTransparency(), 1);
    EXPECT_EQ(ship.ring(1).getColor(), Paint(WHITE));
    ship.shieldOn(Color{100, 150, 200});
    EXPECT_EQ(ship.ring(1).getColor(), Paint(100, 150, 200));
    // The outer ring is 100 lighter on each channel, capped: blue would reach 300 and stops at
    // 255.
    EXPECT_EQ(ship.ring(2).getColor(), Paint(200, 250, 255));

    for (Millis t = 0; t < 2000; t += 33) {
        at(t + 2000);
        ship.standing({});
        for (int ring = 1; ring <= 2; ++ring) {
            // The pulse swings 0.1 either way around 0.4975, so it stays above the resting 0.35.
            EXPECT_GE(ship.ring(ring).getTransparency(), 0.3975 - 1e-9);
            EXPECT_LE(ship.ring(ring).getTransparency(), 0.5975 + 1e-9);
        }
    }
    // The angles follow the clock and are not wrapped at 360. With the last step at 3980 ms they
    // are 1990 and -1592 degrees, the rings turning opposite ways.
    EXPECT_DOUBLE_EQ(ship.ring(1).getAngle(), 0.5 * runtime.now());
    EXPECT_DOUBLE_EQ(ship.ring(2).getAngle(), -0.4 * runtime.now());
    ship.shieldOff();
    EXPECT_EQ(ship.bubble().getTransparency(), 0);
}

TEST_F(Ships, KeepAnAlarmThroughAResetUntilItIsSwitchedOff) {
    Hull& ship = hull(1);
    ship.alarmOn();
    EXPECT_EQ(ship.layer(2)->getColor(), Paint(255, 100, 100));
    EXPECT_EQ(ship.layer(5)->getColor(), Paint(255, 0, 0));
    EXPECT_EQ(ship.layer(6)->getColor(), Paint(255, 150, 150));
    ship.reset();
    // The primary layer is tinted afresh; the untinted alarm lights keep burning.
    EXPECT_EQ(ship.layer(2)->getColor(), Paint(SCHEME.primary));
    EXPECT_EQ(ship.layer(5)->getColor(), Paint(255, 0, 0));
    EXPECT_EQ(ship.layer(6)->getColor(), Paint(255, 150, 150));
    // Layers 5 and 6 take no colour from the scheme, so it falls to alarmOff to paint them white
    // again.
    ship.alarmOff();
    EXPECT_EQ(ship.layer(5)->getColor(), Paint(WHITE));
    EXPECT_EQ(ship.layer(6)->getColor(), Paint(WHITE));
}

TEST_F(Ships, ShowAHitOnHullFourUntilTheAlarmEnds) {
    Hull& ship = hull(4);
    ship.alarmOn();
    // Standing runs at 0 to 400 ms and must not paint over the red while the alarm is on.
    for (Millis t = 0; t < 500; t += 100) {
        at(t);
        ship.standing({});
        EXPECT_EQ(ship.layer(0)->getColor(), Paint(255, 0, 0));
        EXPECT_EQ(ship.layer(4)->getColor(), Paint(255, 0, 0));
    }
    ship.alarmOff();
    // The scheme's colour is back as soon as alarmOff returns, before standing runs again. The
    // next standing must not bring the red back.
    EXPECT_EQ(ship.layer(0)->getColor(), Paint(SCHEME.secondary));
    at(600);
    ship.standing({});
    EXPECT_NE(ship.layer(0)->getColor(), Paint(255, 0, 0));
    // sin(3) is about 0.14, so both layers tilt by that many degrees; the tilt cannot pass one
    // degree either way.
    EXPECT_DOUBLE_EQ(ship.layer(1)->getAngle(), std::sin(0.005 * 600));
    EXPECT_DOUBLE_EQ(ship.layer(3)->getAngle(), std::sin(0.005 * 600));
}

TEST_F(Ships, PulseTheGreyOfTheSecondaryColourInBlackAndWhite) {
    Hull& ship = hull(2, {.primary = {200, 0, 0}, .secondary = {0, 90, 0}});
    context().processColor = [](Color c) {
        const double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        return Color{grey, grey, grey};
    };
    // The process was set after the hull was built, so the layers have to be coloured again.
    ship.refreshColors();
    // The primary layer gets 0.3 × 200 = 60. The secondary's green of 90 becomes 53.1, which the
    // pulse below lifts to 203.1.
    EXPECT_EQ(ship.layer(1)->getColor(), Paint(60, 60, 60));
    // At this time the sine is at its top, so the pulse adds all of 150.
    const Millis top = 3.14159265358979323846 / 2 / 0.0075;
    at(top);
    ship.standing({});
    const Paint pulsed = ship.layer(0)->getColor();
    EXPECT_NEAR(pulsed.first.r, 0.59 * 90 + 150, 1e-6);
    EXPECT_NEAR(pulsed.first.g, 0.59 * 90 + 150, 1e-6);
    // The scheme keeps the unprocessed colour. If the grey were written back, a later refresh
    // would start from grey and the true colour would be lost.
    EXPECT_EQ(context().colorScheme.secondary, (Color{0, 90, 0}));
}

TEST_F(Ships, MoveTheLightAndTurnTheRotorOfHullOneAndPutThemBackOnReset) {
    Hull& ship = hull(1);
    Image& light = *ship.layer(7);
    Image& rotor = *ship.layer(1);
    // The rest position is read before standing moves the light, so the reset can be checked
    // against it.
    const double restY = light.getY();
    const double height = shown(light).height;
    at(3.14159265358979323846 / 2 / 0.0075);
    ship.standing({});
    EXPECT_NEAR(light.getY(), restY + 0.05 * height, 1e-9);
    const double t = runtime.now();
    // The rotor makes a steady turn every 2000 ms plus a sway of up to half a turn. At about 209
    // ms the steady part is 0.105 and half the squared swing 0.014, so the angle is about 360 ×
    // 0.119 = 43 degrees.
    const double swing = std::sin(0.0008 * t);
    EXPECT_NEAR(rotor.getAngle(), 360 * (0.0005 * t + 0.5 * swing * swing), 1e-9);
    ship.reset();
    EXPECT_DOUBLE_EQ(light.getY(), restY);
    EXPECT_EQ(rotor.getAngle(), 0);
}

TEST_F(Ships, LeaveNothingRunningAndLetGoOfTheSheet) {
    const int listeners = runtime.listenerCount();
    Hull& ship = hull(1);
    // Building a hull registers no listener, as its motion comes from calls to standing. The count
    // is checked again after the hull has gone.
    EXPECT_EQ(runtime.listenerCount(), listeners);
    ship.dispose();
    ship.removeSelf();
    runtime.settle();
    EXPECT_EQ(runtime.listenerCount(), listeners);
}

} // namespace
} // namespace wobbletrek
