#include "engine/display/shapes.h"
#include "world/parallax.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wobbletrek {
namespace {

constexpr Size CONTENT{480, 320};
constexpr double W = CONTENT.width;
constexpr double H = CONTENT.height;

/// A world of depth 1000 and a record maker whose shapes are counted.
struct ParallaxTest : ::testing::Test {
    Owner owner;
    ParallaxWorld world{CONTENT, {.width = 1000, .height = 1000, .depth = 1000, .camera = {}}};
    int made = 0;
    int destroyed = 0;
    int updates = 0;

    WorldObjectSpec box(double xMin, double xMax, double z, WorldMode mode = WorldMode::normal) {
        return {.create = owner.guarded([this](Group& group) -> DisplayObject* {
                    ++made;
                    return &group.add<Rect>(Size{10, 10});
                }),
                .destroy = owner.guarded([this] { ++destroyed; }),
                .x = xMin,
                .y = 0,
                .z = z,
                .xMin = xMin,
                .xMax = xMax,
                .yMin = 0,
                .yMax = 30,
                .mode = mode,
                .update = owner.guarded([this] { ++updates; })};
    }

    /// Where the right edge of a record whose box starts at x = 0 stands on the screen, at the
    /// depth scale 1/3 of z = H with the camera at z = 0.
    void cameraAtRightEdge(double screenRight, double xMax) {
        world.moveCamera({xMax - screenRight * 3, 0, 0});
    }
};

TEST_F(ParallaxTest, ScalesByDepthAsWorkedByHand) {
    EXPECT_DOUBLE_EQ(world.getScaling(H), 1.0 / 3);
    EXPECT_NEAR(world.getScaling(0.2950 * H), 1, 5e-4);
    // Two heights away: 1 / (3 * 2^0.9) = 1 / (3 * 1.866066).
    EXPECT_NEAR(world.getScaling(2 * H), 0.178629, 1e-6);
}

TEST_F(ParallaxTest, ProjectsRecordsOntoTheScreen) {
    world.moveCamera({900, 10, 0});
    WorldObject* record = world.addObject(box(1000, 1010, H));
    ASSERT_TRUE(record && record->created());
    // s = 1/3: x = (1000 - 900) / 3, y = -(0 - 10) / 3.
    const DisplayObject& shown = *record->displayObject();
    EXPECT_NEAR(shown.getX(), 100.0 / 3, 1e-9);
    EXPECT_NEAR(shown.getY(), 10.0 / 3, 1e-9);
    EXPECT_NEAR(shown.getXScale(), 1.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(world.storedDepth(shown), H);

    // Backing the camera off by H: dz = 2H, s = 0.178629, and the stored depth follows.
    world.moveCamera({900, 10, -H});
    EXPECT_NEAR(shown.getX(), 100 * 0.178629, 1e-4);
    EXPECT_NEAR(shown.getXScale(), 0.178629, 1e-6);
    EXPECT_DOUBLE_EQ(world.storedDepth(shown), 2 * H);
}

TEST_F(ParallaxTest, KeepsQuarterUnitsEightMillionUnitsOut) {
    constexpr double FAR = 8'000'000;
    world.moveCamera({FAR, 0, 0});
    WorldObject* record = world.addObject(box(FAR + 0.75, FAR + 10, H));
    ASSERT_TRUE(record && record->created());
    EXPECT_NEAR(record->displayObject()->getX(), 0.25, 1e-9);
    record->move(FAR + 3.75, 0);
    world.moveCamera({FAR + 0.75, 0, 0});
    EXPECT_NEAR(record->displayObject()->getX(), 1, 1e-9);
}

TEST_F(ParallaxTest, NeitherMakesNorTakesDownBetweenTheMargins) {
    // The box ends 1.5 % of W left of the screen: between the margins of 1 % and 2 %.
    WorldObject* shown = world.addObject(box(0, 30, H));
    ASSERT_TRUE(shown->created());
    cameraAtRightEdge(-0.015 * W, 30);
    EXPECT_TRUE(shown->created());
    WorldObject* hidden = world.addObject(box(0, 30, H));
    EXPECT_FALSE(hidden->created());

    // 3 % out: taken down; one that may be made once leaves the world with it.
    auto once = box(0, 30, H);
    once.lifecycle = 1;
    world.moveCamera({0, 0, 0});
    const int id = world.addObject(std::move(once))->id();
    cameraAtRightEdge(-0.03 * W, 30);
    EXPECT_FALSE(shown->created());
    EXPECT_EQ(world.getObject(id), nullptr);
    // The one that stayed hidden was made on the way back, so three went.
    EXPECT_EQ(destroyed, 3);
}

TEST_F(ParallaxTest, KeepsWhatMustStayAndNeverMakesWhatIsTooDeep) {
    WorldObject* kept = world.addObject(box(0, 30, H, WorldMode::keep));
    WorldObject* unseen = world.addObject(box(5000, 5030, H, WorldMode::keep));
    WorldObject* deep = world.addObject(box(0, 30, 1001));
    world.moveCamera({100'000, 0, 0});
    world.moveCamera({0, 0, 0});
    EXPECT_TRUE(kept->created());
    EXPECT_FALSE(unseen->created());
    EXPECT_FALSE(deep->created());
    EXPECT_EQ(destroyed, 0);
}

TEST_F(ParallaxTest, CountsIdsAfterTheAirAndStandsStillForTheSameCamera) {
    EXPECT_EQ(world.recordCount(), ParallaxWorld::AIR_LAYERS);
    EXPECT_EQ(world.getObject(20)->blockId, -1);
    EXPECT_EQ(world.addObject(box(0, 30, H))->id(), 21);
    EXPECT_EQ(world.addObject(box(0, 30, H))->id(), 22);
    EXPECT_EQ(world.addObject({}), nullptr);
    EXPECT_EQ(world.addObject(box(0, 30, H))->id(), 23);

    world.moveCamera({1, 0, 0});
    const int before = updates;
    world.moveCamera({1, 0, 0});
    EXPECT_EQ(updates, before);
}

TEST_F(ParallaxTest, ThickensTheAirWithDensityAndDarkness) {
    // A frame drawn before the camera first moves shows the air as thin as it is, not twenty
    // opaque layers.
    EXPECT_NEAR(world.airOpacity(20), 0.095, 1e-12);
    world.moveCamera({1, 0, 0});
    EXPECT_DOUBLE_EQ(world.airOpacity(1), 0);
    EXPECT_NEAR(world.airOpacity(20), 0.095, 1e-12);
    world.setLightIntensity(0.5);
    world.setAirDensity(0.2);
    EXPECT_DOUBLE_EQ(world.airOpacity(20), 1);
    EXPECT_NEAR(world.airOpacity(11), 1.2 * 0.5, 1e-12);

    world.setLightIntensity(1.2);
    world.setAirDensity(-0.1);
    EXPECT_DOUBLE_EQ(world.getLightIntensity(), 0.5);
    EXPECT_DOUBLE_EQ(world.getAirDensity(), 0.2);

    world.setAirColors({10, 20, 30}, {40, 50, 60});
    auto copy = world.getAirColors();
    copy[0] = BLACK;
    EXPECT_EQ(world.getAirColors()[0], (Color{10, 20, 30}));
}

/// What the sky behind every air layer keeps of a channel: each layer multiplies it by the
/// shown air colour at the layer's opacity.
double keptBehindAllLayers(const ParallaxWorld& world, double shownChannel) {
    double kept = 1;
    for (int layer = 1; layer <= ParallaxWorld::AIR_LAYERS; ++layer)
        kept *= 1 - world.airOpacity(layer) * (1 - shownChannel / 255);
    return kept;
}

TEST_F(ParallaxTest, ThickAirLightensItsColoursSoThatTheFarSkyNeverTurnsBlack) {
    world.moveCamera({1, 0, 0});
    const Color stormy{26, 52, 166};
    world.setAirColors(stormy, {85, 117, 166});
    // Under a bright sky the layers multiply by the air colours as they are.
    EXPECT_EQ(world.shownAir()[0], stormy);

    struct Sky {
        double light, density;
    };
    for (const auto [light, density] : {Sky{0.5, 0}, Sky{0.3, 0}, Sky{0.4, 0.5}, Sky{0, 1}}) {
        world.setLightIntensity(light);
        world.setAirDensity(density);
        const Color shown = world.shownAir()[0];
        // The air keeps its hue, lightened, and the reddest channel behind all twenty layers
        // keeps as much as under the thinnest air.
        EXPECT_GT(shown.r, stormy.r);
        EXPECT_LT(shown.r, shown.b);
        EXPECT_GT(keptBehindAllLayers(world, shown.r), 0.4) << light << " " << density;
        EXPECT_EQ(world.getAirColors()[0], stormy);
    }
}

TEST_F(ParallaxTest, OrdersRecordsByBoxAndChildrenByDepth) {
    auto first = box(0, 30, H);
    first.yMin = 5;
    auto second = box(0, 30, H);
    second.yMin = 1;
    const int late = world.addObject(std::move(first))->id();
    const int early = world.addObject(std::move(second))->id();
    int seenEarly = 0, seenLate = 0;
    for (int i = 1; i <= world.recordCount(); ++i) {
        if (world.record(i)->id() == early)
            seenEarly = i;
        if (world.record(i)->id() == late)
            seenLate = i;
    }
    EXPECT_LT(seenEarly, seenLate);

    // Deeper objects come first among the children; a new one of the same depth goes behind.
    const DisplayObject* near = world.addObject(box(0, 30, 100))->displayObject();
    const DisplayObject* deep = world.addObject(box(0, 30, 500))->displayObject();
    const DisplayObject* twin = world.addObject(box(0, 30, 500))->displayObject();
    const auto place = [&](const DisplayObject* object) {
        for (int i = 1; i <= world.numChildren(); ++i)
            if (&world.child(i) == object)
                return i;
        return 0;
    };
    EXPECT_LT(place(twin), place(deep));
    EXPECT_LT(place(deep), place(near));
    // The air layer at depth 450 lies between the two.
    EXPECT_LT(place(world.getObject(10)->displayObject()), place(near));
    EXPECT_GT(place(world.getObject(10)->displayObject()), place(deep));
}

TEST_F(ParallaxTest, ARecordMadeWithTheCameraStandingBackIsSortedByItsOwnDepth) {
    // The camera stands back, as it does before a run's first touch: a layer pinned at z 700, a
    // figure at z 500 and a strip at z 800 that only comes into view afterwards. The figure's
    // child keeps 500 + 400, yet the strip still goes behind it; the figure stays in front of
    // the pinned layer and among the air layers where its own z puts it, in front of the one at
    // z 550 and behind the one at z 500.
    world.moveCamera({0, 0, -400});
    const DisplayObject* pinned =
        world.addObject(box(0, 30, 700, WorldMode::pinned))->displayObject();
    const DisplayObject* figure =
        world.addObject(box(0, 30, 500, WorldMode::keep))->displayObject();
    WorldObject* strip = world.addObject(box(6000, 6030, 800));
    ASSERT_FALSE(strip->created());
    world.moveCamera({6000, 0, -400});
    ASSERT_TRUE(strip->created());
    const auto place = [&](const DisplayObject* object) {
        for (int i = 1; i <= world.numChildren(); ++i)
            if (&world.child(i) == object)
                return i;
        return 0;
    };
    const auto air = [&](int layer) { return place(world.getObject(layer)->displayObject()); };
    ASSERT_TRUE(figure->parent());
    EXPECT_LT(place(strip->displayObject()), place(figure));
    EXPECT_LT(place(pinned), place(figure));
    EXPECT_LT(air(12), place(figure));
    EXPECT_LT(place(figure), air(11));
}

TEST_F(ParallaxTest, TintsByDepthAndLight) {
    auto spec = box(0, 30, 625);
    spec.tint = DepthTint{.start = {0, 100, 200}, .end = Color{50, 50, 50}};
    WorldObject* record = world.addObject(std::move(spec));
    const auto& shape = dynamic_cast<const Shape&>(*record->displayObject());
    // f = 625 / (1.25 * 1000) = 0.5, so 127.5 is added to each channel, at most 255.
    EXPECT_EQ(shape.getColor(),
              Paint(Color{127.5, 227.5, 255}, Color{177.5, 177.5, 177.5}, GradientDirection::left));
    world.setLightIntensity(0.5);
    EXPECT_EQ(shape.getColor().first, (Color{63.75, 113.75, 163.75}));
}

TEST_F(ParallaxTest, RecordsMayMoveOrLeaveWhileTheCameraWalks) {
    // A drifting cloud moves itself in its update; a popped balloon takes itself away.
    WorldObject* cloud = world.addObject(box(0, 30, H));
    auto balloon = box(0, 30, H);
    balloon.group = "balloons";
    WorldObject* popped = world.addObject(std::move(balloon));
    const int poppedId = popped->id();
    popped->update = owner.guarded([&] { world.removeObject(poppedId); });
    cloud->update = owner.guarded([&] { cloud->move(cloud->x - 5, cloud->y); });
    const Weak<WorldObject> gone(popped);

    world.moveCamera({1, 0, 0});
    EXPECT_FALSE(gone);
    EXPECT_EQ(cloud->xMin, -5);
    EXPECT_EQ(world.recordCount(), ParallaxWorld::AIR_LAYERS + 1);
    EXPECT_TRUE(world.getGroup("balloons")->empty());
    world.removeGroup("balloons");
    EXPECT_FALSE(world.getGroup("balloons"));
}

TEST_F(ParallaxTest, GroupsListWhatIsMadeAndDisposeTakesAllAway) {
    for (double x : {0, 100, 5000}) {
        auto spec = box(x, x + 30, H);
        spec.group = "coins";
        world.addObject(std::move(spec));
    }
    EXPECT_EQ(world.getGroup("coins")->size(), 2U);
    world.removeGroup("coins");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(world.recordCount(), ParallaxWorld::AIR_LAYERS);

    world.addObject(box(0, 30, H));
    world.dispose();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(world.recordCount(), 0);
    EXPECT_EQ(world.numChildren(), 0);
}

} // namespace
} // namespace wobbletrek
