/*
 * Sets values on the HUD and reads back what its counters, bars and crystal slots show, at first
 * without a game scene around them. The tests of single elements share a HUD built anew for each
 * test, and change values in a set order because some results depend on the value before. The last
 * test builds a display for each of several window shapes and checks that the elements fit on the
 * screen without covering one another.
 */
#include "engine/platform/viewport.h"
#include "scenes/game/hud.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace wobbletrek::game {
namespace {

struct HudTest : testing::ScreenTest {
    /// The highest position first; "." a placeholder.
    static std::string reading(const Counter& counter) {
        // Writes a counter as text, with 0 as a real digit and a dot where nothing is shown: five
        // places holding 56 read "...56".
        std::string shown;
        for (int place = counter.digitCount(); place >= 1; --place) {
            const auto digit = counter.shown(place);
            shown += digit ? char('0' + *digit) : '.';
        }
        return shown;
    }
    // Compares with a tolerance, because blended colours have channels such as 127.5 that come out
    // of a calculation.
    static void expectColor(Color actual, Color expected, const std::string& what) {
        EXPECT_NEAR(actual.r, expected.r, 1e-9) << what;
        EXPECT_NEAR(actual.g, expected.g, 1e-9) << what;
        EXPECT_NEAR(actual.b, expected.b, 1e-9) << what;
    }

    // The 1 is the star tier, which decides the colour of the full star meter.
    Hud hud{display, stage(), 1};
};

TEST_F(HudTest, StartsHiddenWithEmptyCountersAFullGreenBarAndNoMissingPictures) {
    EXPECT_DOUBLE_EQ(hud.group().getTransparency(), 0);
    EXPECT_EQ(reading(hud.distanceCounter()), ".....");
    EXPECT_EQ(reading(hud.coinsCounter()), ".....");
    EXPECT_DOUBLE_EQ(hud.energyBar().percentage(), 1);
    EXPECT_EQ(hud.energyBar().fillColor(), (Color{0, 255, 0}));
    EXPECT_TRUE(missing.names().empty());
    hud.setOpacity(0.4);
    EXPECT_DOUBLE_EQ(hud.group().getTransparency(), 0.4);
}

TEST_F(HudTest, CountersShowDistanceAndCoinsAndARestartClearsThem) {
    // The fraction is dropped and not rounded, so 1234.9 reads 1234.
    hud.updateDistance(1234.9);
    hud.updateCoins(56);
    EXPECT_EQ(reading(hud.distanceCounter()), ".1234");
    EXPECT_EQ(reading(hud.coinsCounter()), "...56");
    hud.reset();
    EXPECT_EQ(reading(hud.distanceCounter()), ".....");
    EXPECT_EQ(reading(hud.coinsCounter()), ".....");
}

TEST_F(HudTest, ChaseBarRunsRedYellowGreenCyanAndKeepsValuesItCannotShow) {
    // The colour stops lie a third apart, with even blending between them: 1/6 is halfway from red
    // to yellow, so green is 255 / 2 = 127.5.
    const struct {
        double p;
        Color color;
    } cases[] = {{0, {255, 0, 0}},
                 {1.0 / 6, {255, 127.5, 0}},
                 {1.0 / 3, {255, 255, 0}},
                 {2.0 / 3, {0, 255, 0}},
                 {1, {0, 255, 255}}};
    ChaseBar& bar = hud.chaseBar();
    for (const auto& one : cases) {
        hud.updateProgress(one.p);
        expectColor(bar.fillColor(), one.color, std::to_string(one.p));
        EXPECT_DOUBLE_EQ(bar.fillScale(), one.p);
        // The hero's pointer sits at the fill's end; the mothership's stays at the start.
        EXPECT_NEAR(bar.heroPointerX(), ChaseBar::LENGTH * one.p, 1e-9);
    }
    // A lead beyond the bar's end is remembered as it is, but the fill stops at full length.
    hud.updateProgress(1.4);
    EXPECT_DOUBLE_EQ(bar.progress(), 1.4);
    EXPECT_DOUBLE_EQ(bar.fillScale(), 1);
}

TEST_F(HudTest, PowerBarFillsWithItsValueButGlowsOnlyWhenTheMeterIsFull) {
    PowerBar& bar = hud.powerBar();
    const double width = PowerBar::SIZE.width;
    // The mask moves from -0.94 of the width when empty to -0.08 when full, so it travels 0.86 of
    // the width. The value is full here but the flag is not set, and the glow follows the flag.
    hud.updatePower(1, false);
    EXPECT_DOUBLE_EQ(bar.maskX(), width * -0.08);
    EXPECT_DOUBLE_EQ(bar.glowOpacity(), 0);
    EXPECT_DOUBLE_EQ(bar.starOpacity(), 0.25);
    EXPECT_FALSE(bar.breathing());

    hud.updatePower(0.5, true);
    // Half full is half of the 0.86 travelled, so -0.94 + 0.43 = -0.51 of the width.
    EXPECT_DOUBLE_EQ(bar.maskX(), width * (-0.94 + 0.43));
    EXPECT_DOUBLE_EQ(bar.glowOpacity(), 0.75);
    EXPECT_DOUBLE_EQ(bar.starOpacity(), 1);
    EXPECT_EQ(bar.glowColor().first, fullStarColour(1));
    EXPECT_TRUE(bar.breathing());

    // A value above 1 is refused together with its flag: the progress stays at 0.5 and the
    // breathing goes on, although the flag says false.
    hud.updatePower(1.2, false);
    EXPECT_DOUBLE_EQ(bar.progress(), 0.5);
    EXPECT_TRUE(bar.breathing());
    hud.reset();
    EXPECT_DOUBLE_EQ(bar.maskX(), width * -0.94);
    EXPECT_FALSE(bar.breathing());
    // Star tier 1 reads the second power colour, yellow, lifted toward white.
    EXPECT_EQ(fullStarColour(1), (Color{255, 255, 100}));
}

TEST_F(HudTest, EnergyBarColoursByWhatIsLeftAndItsGlowFlaresAndFades) {
    EnergyBar& bar = hud.energyBar();
    const struct {
        double f;
        // Red lies below 0.2, orange begins at exactly 0.2 and green at exactly 0.4. The order
        // counts: the first case is a loss from full, the next two are gains.
        Color color;
    } cases[] = {{0.19, {255, 0, 0}}, {0.2, {255, 125, 0}}, {0.4, {0, 255, 0}}};
    for (const auto& one : cases) {
        hud.updateEnergy(one.f);
        EXPECT_EQ(bar.fillColor(), one.color) << one.f;
        EXPECT_DOUBLE_EQ(bar.fillScale(), one.f);
    }
    // Gains from 0.19 brightened the green glow; a loss turns it red.
    hud.updateEnergy(0.3);
    EXPECT_EQ(bar.glowColor(), (Color{255, 0, 0}));
    EXPECT_DOUBLE_EQ(bar.glowOpacity(), 0.75);
    hud.updateEnergy(0.3);
    EXPECT_DOUBLE_EQ(bar.glowOpacity(), 0.75) << "the same value changes nothing";
    hud.updateEnergy(0.5);
    EXPECT_EQ(bar.glowColor(), (Color{0, 255, 0}));
    // This gain adds 0.075 to the glow the loss left, 0.75 + 0.075 = 0.825.
    EXPECT_DOUBLE_EQ(bar.glowOpacity(), 0.825);
    // The two frames together take 0.1 off the glow, from 0.825 to 0.725.
    runtime.runFrame(33);
    runtime.runFrame(66);
    EXPECT_NEAR(bar.glowOpacity(), 0.725, 1e-9);
    // The marker stands at the fill's level, from its top.
    const double markerAtHalf = bar.markerY();
    hud.updateEnergy(0);
    EXPECT_FALSE(bar.fillShown());
    // The display's y grows downward, so falling from one half to zero lowers the marker by half
    // the height of the fill.
    EXPECT_NEAR(bar.markerY() - markerAtHalf, EnergyBar::FILL.height * 0.5, 1e-9);
    hud.updateEnergy(-0.1);
    EXPECT_DOUBLE_EQ(bar.percentage(), 0);
}

TEST_F(HudTest, CrystalSlotsTakeTheirTypesColourAndOnlyOneBreathes) {
    CrystalIndicator& slots = hud.crystalIndicator();
    // The arguments are the crystal's type, whether it is there, and the slot. Types count from 1
    // and the colours from 0, so type 2 takes CRYSTAL_COLORS[1].
    slots.setCrystal(2, true, 3);
    EXPECT_EQ(slots.slotColor(3), parameters::CRYSTAL_COLORS[1]);
    EXPECT_TRUE(slots.active(3));
    EXPECT_FALSE(slots.active(1));
    slots.setCrystal(1, true, 7);
    EXPECT_EQ(slots.slotColor(3), parameters::CRYSTAL_COLORS[0]) << "any other slot is the third";

    slots.onCrystal(3, true);
    // Starting slot 2 must still slot 3 without a call for it.
    slots.onCrystal(2, true);
    EXPECT_FALSE(slots.breathing(3));
    EXPECT_TRUE(slots.breathing(2));
    // Here a number outside the slots is ignored, whereas setCrystal sent 7 to the third slot.
    slots.onCrystal(0, false);
    EXPECT_TRUE(slots.breathing(2)) << "slot 0 is no slot";
    slots.onCrystal(2, false);
    EXPECT_FALSE(slots.breathing(2));

    slots.setCrystal(1, false, 3);
    EXPECT_FALSE(slots.active(3));
    // Gives slot 1 a colour and a crystal, so that the reset has both to undo.
    slots.setCrystal(3, true, 1);
    hud.reset();
    EXPECT_FALSE(slots.active(1));
    EXPECT_EQ(slots.slotColor(1), WHITE);
}

/// Whether two shown boxes share any area.
bool overlap(Box a, Box b) {
    // The comparisons are strict, so boxes that merely touch do not overlap: one ending at 100 and
    // one starting at 100 are clear of each other.
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

TEST(HudLayout, EveryElementIsWholeOnScreenAndClearOfTheOthersInEachWindowShape) {
    // 4:3, 16:9, 2.2:1 and the widest shape, 320 units high.
    for (const double width :
         {1024.0 / 768 * 320, 1280.0 / 720 * 320, 1584.0 / 720 * 320, WIDEST_SHAPE * 320}) {
        // The widths follow from the shape at a height of 320: 4:3 gives about 427 units and 16:9
        // about 569.
        const Size content{width, 320};
        // The display is built with its size, so each shape gets a complete set of its own,
        // destroyed at the end of the round.
        Runtime runtime;
        Folders folders{{WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES}};
        Fonts fonts;
        Missing missing;
        Display display{runtime, folders, fonts, missing, ScreenMetrics{.content = content}};
        Hud hud{display, display.getCurrentStage(), 1};
        // Fills all five places of the counter, so that it is measured at its full extent.
        hud.updateDistance(88888);
        hud.updateCoins(88888);
        const std::string shape = std::to_string(width);
        const Box screen{0, 0, content.width, content.height};
        // Checks that two opposite corners of the element lie on the screen, which is enough for
        // the whole box, and returns the box for the overlap checks below.
        const auto whole = [&](DisplayObject& element, const char* name) {
            const Box box = element.contentBounds();
            EXPECT_TRUE(screen.contains({box.left, box.top}) &&
                        screen.contains({box.right(), box.bottom()}))
                << name << " at " << box.left << ", " << box.top << " to " << box.right() << ", "
                << box.bottom() << " on " << shape;
            return box;
        };
        // The hero's pointer at both ends of the chase bar.
        hud.updateProgress(0);
        whole(hud.chaseBar().group(), "chase bar, no lead");
        // The box kept for the overlap checks is the one with the pointer at the far end.
        hud.updateProgress(1);
        const Box chase = whole(hud.chaseBar().group(), "chase bar, full lead");
        const Box distance = whole(hud.distanceCounter(), "distance");
        const Box coins = whole(hud.coinsCounter(), "coins");
        const Box crystals = whole(hud.crystalIndicator().group(), "crystal slots");
        const Box power = whole(hud.powerBar().group(), "star meter");
        const Box energy = whole(hud.energyBar().group(), "energy bar");
        EXPECT_FALSE(overlap(chase, crystals)) << shape;
        EXPECT_FALSE(overlap(crystals, distance)) << shape;
        EXPECT_FALSE(overlap(power, energy)) << shape;
        EXPECT_FALSE(overlap(power, crystals)) << shape;
        EXPECT_LE(coins.bottom(), power.bottom()) << shape;
        EXPECT_TRUE(missing.names().empty());
    }
}

} // namespace
} // namespace wobbletrek::game
