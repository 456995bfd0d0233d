// The expert's eye for shots: which way out of a missile's or a beam's way it moves.
#include "actors/foes_fixture.h"
#include "scenes/game/autopilot.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing {
namespace {

class ShotToDodgeTest : public FoesFixture {
protected:
    Tower& tower(int type) {
        auto made = kit.newTower({.type = type, .power = 1, .callbacks = callbacks(false, false)});
        EXPECT_TRUE(made) << "the tower sheets are baked";
        Tower& placed = stage().adopt(std::move(made));
        placed.setPosition(400, 300);
        return placed;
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
        EXPECT_EQ(game::shotToDodge(stage(), beside(at, heading, one.along, one.off)), one.way)
            << one.along << " " << one.off;
}

TEST_F(ShotToDodgeTest, ABeamIsLeftByTheSideOfItsLineFromItsWarmUpOn) {
    sought = {0, 160};
    auto& made = dynamic_cast<LaserTower&>(tower(2));
    made.engage();
    ASSERT_EQ(made.beamCount(), 1);
    const LaserBeam& beam = *made.beam();
    const Vec2 at = beam.localToContent();
    const Vec2 heading = math::direction(beam.getAngle());
    EXPECT_EQ(game::shotToDodge(stage(), beside(at, heading, 200, 30)), -1);
    EXPECT_EQ(game::shotToDodge(stage(), beside(at, heading, 200, -30)), 1);
    EXPECT_EQ(game::shotToDodge(stage(), beside(at, heading, 200, 300)), std::nullopt);
}

} // namespace
} // namespace wobbletrek::testing
