// The expert's eye for shots: which way out of a missile's or a beam's way it moves.
#include "actors/foes_fixture.h"
#include "scenes/game/autopilot.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing {
namespace {

class ShotToDodgeTest : public FoesFixture {
protected:
    Tower& tower(int type, int power = 1) {
        auto made =
            kit.newTower({.type = type, .power = power, .callbacks = callbacks(false, false)});
        EXPECT_TRUE(made) << "the tower sheets are baked";
        Tower& placed = stage().adopt(std::move(made));
        placed.setPosition(400, 300);
        return placed;
    }

    /// Which way the expert leaves the shots at `hero`, climbing or dropping gently.
    std::optional<int> away(Vec2 hero) {
        const auto dodge = game::shotToDodge(stage(), {.hero = hero, .climb = -0.3, .fall = 0.3});
        return dodge ? std::optional(dodge->away) : std::nullopt;
    }

    TowerKit kit{services(), sink};
};

/// A point `along` the line from `at` in `heading`, and `off` beside it, up the screen when off
/// is positive.
Vec2 beside(Vec2 at, Vec2 heading, double along, double off) {
    Vec2 normal{-heading.y, heading.x};
    if (normal.y > 0)
        normal = {-normal.x, -normal.y};
    return at + heading * along + normal * off;
}

TEST_F(ShotToDodgeTest, AMissileIsLeftByTheSideTheHeroIsOnAndOnlyWhileItIsComing) {
    sought = {0, 160};
    Tower& made = tower(1);
    made.engage();
    framesUntil([&] { return !missilesIn(made.fireLayer()).empty(); });
    ASSERT_FALSE(missilesIn(made.fireLayer()).empty());
    const Missile& missile = *missilesIn(made.fireLayer()).front();
    const Vec2 at = missile.localToContent();
    const Vec2 heading = math::direction(missile.shootAngle());
    const struct {
        double along, off;
        std::optional<int> way;
    } cases[] = {
        {150, 20, -1},  // above its line: up
        {150, -20, 1},  // below it: down
        {150, 200, {}}, // well clear
        {-120, 0, {}},  // already passed
        {1000, 0, {}},  // too far to matter yet
    };
    for (const auto& one : cases)
        EXPECT_EQ(away(beside(at, heading, one.along, one.off)), one.way)
            << one.along << " " << one.off;
}

/// A tower's beam fired up and to the left, which sweeps clockwise (up the screen on its left) at
/// power 2 and 3. The hero stands `ahead` degrees clockwise of where the beam points now and
/// `reach` units from its mouth; it climbs or drops 0.3 units a frame faster each frame.
TEST_F(ShotToDodgeTest, ABeamIsLeftByWhereItWillSweepInTheNextSecond) {
    const struct {
        const char* what;
        int power;
        bool firing;
        double ahead, reach;
        std::optional<int> way;
    } cases[] = {
        {"on its line: climbs", 1, true, 0, 300, -1},
        {"clear of a beam that stands still", 1, true, 25, 400, {}},
        {"ahead of a fast sweep: outruns it for a second", 3, true, 25, 400, -1},
        {"close ahead of a slow sweep: back across it", 2, true, 10, 400, 1},
        {"behind the sweep", 3, true, -25, 400, {}},
        {"where a beam still warming up will fire", 3, false, 0, 300, -1},
    };
    for (const auto& one : cases) {
        sought = {250, 150};
        auto& made = dynamic_cast<LaserTower&>(tower(2, one.power));
        made.engage();
        ASSERT_EQ(made.beamCount(), 1);
        const LaserBeam& beam = *made.beam();
        if (one.firing)
            framesUntil([&] { return beam.age() > 0.2 * beam.data().laserDuration; });
        const Vec2 at = beam.localToContent();
        const double angle = one.firing ? beam.getAngle() : beam.firingAngle(at);
        const Vec2 hero = at + math::direction(angle + one.ahead) * one.reach;
        EXPECT_EQ(away(hero), one.way) << one.what;
        made.dispose();
        made.removeSelf();
    }
}

} // namespace
} // namespace wobbletrek::testing
