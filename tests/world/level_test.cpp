/*
 * Builds worlds over a fixed noon clock, a fixed position and forecasts written to a scratch
 * folder, then checks the terrain blocks, sky, clouds, stars and lightning that come out. Where
 * the mode matters, a test sets it before making a world, then refreshes the world, moves the
 * camera or shifts the time offset. Results are read back as parallax records, found by group
 * name, or as places among the parallax's children. Worlds made in one test share the fixture's
 * game state and clock offset, so a change made through one is there for the next.
 */
#include "engine/core/missing.h"
#include "engine/display/fonts.h"
#include "engine/system/scratch_folder.h"
#include "shell/parameters.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace wobbletrek {
namespace {

// Holds time still at noon, so an offset in hours reads directly as an hour of the day: +11 is
// 23:00 and -9 is 03:00.
class NoonClock : public Clock {
public:
    double unixMillis() const override { return 1'782'043'200'000.0; } // 21 June 2026, 12:00 UTC
};

// Drops any position set on it, so a reading gives DEFAULT_POSITION whatever happened before.
struct StayHome : Whereabouts {
    GeoPosition getGPSPosition() override { return DEFAULT_POSITION; }
    void setGPSPosition(std::optional<GeoPosition>) override {}
};

/// A level world over the baked media, with the sky mode and forecast of each test.
class LevelWorld : public ::testing::Test {
protected:
    // Adds a world to the current stage. Each one gets the same worldClock, game state and random
    // source; other replaces the fixture's weather for a test that needs a Weather built after its
    // forecast was written. Tests that make worlds in a loop call removeSelf on each before making
    // the next.
    World& makeWorld(double x = 0, Weather* other = nullptr) {
        return display.getCurrentStage().add<World>(WorldParts{.display = display,
                                                               .runtime = runtime,
                                                               .weather = other ? *other : weather,
                                                               .gamestate = gamestate,
                                                               .whereabouts = home,
                                                               .clock = worldClock,
                                                               .sprites = sprites,
                                                               .logger = logger,
                                                               .random = random,
                                                               .density = {"", 1}},
                                                    x);
    }

    /// Starts the weather mode with a forecast of one word for now.
    void weatherMode(std::string_view condition) {
        std::filesystem::create_directories(scratch / "media/text");
        // The stream is a temporary, so the file is closed and complete once this statement ends.
        // Opening it truncates it, so a later call in the same test replaces the forecast instead
        // of adding to it.
        std::ofstream(scratch / "media/text/weather.txt") << "12348=\"" << condition << "\";\n";
        gamestate.setSimulationSelected(parameters::SIMULATION_WEATHER);
    }

    // Collects the records of one group in record order, with places counted from 1. The pointers
    // refer to records the parallax holds, so after a deleteLevel the group is asked for again
    // rather than read from an older result.
    std::vector<const WorldObject*> group(const World& world, std::string_view name) {
        std::vector<const WorldObject*> found;
        const ParallaxWorld& parallax = const_cast<World&>(world).parallax();
        for (int place = 1; place <= parallax.recordCount(); ++place)
            if (parallax.record(place)->group == name)
                found.push_back(parallax.record(place));
        return found;
    }

    // Members are constructed in the order written here and destroyed in reverse, and later ones
    // take earlier ones as arguments: display needs runtime, folders, fonts and missing, and
    // gamestate needs database, logger, clock and random. Moving one above something it uses would
    // hand over an object that does not exist yet.
    testing::ScratchFolder scratch;
    Folders folders{{.resources = WOBBLETREK_RESOURCES,
                     .documents = scratch.path(),
                     .temporary = scratch.path()}};
    Files files{folders};
    Runtime runtime;
    Fonts fonts;
    Missing missing;
    Display display{runtime, folders, fonts, missing, {.content = {569, 320}}};
    SpriteManager sprites{display, folders};
    // Receives what the logger writes, so that a test can search the text for a message.
    std::ostringstream lines;
    Logger logger{true, lines};
    Database database{folders, logger};
    NoonClock clock;
    Random random{3};
    GameState gamestate{database, logger, clock, random};
    StayHome home;
    /// The forecast comes from a folder of the test's own.
    Folders forecastFolders{
        {.resources = scratch.path(), .documents = scratch.path(), .temporary = scratch.path()}};
    Files forecastFiles{forecastFolders};
    // Constructed before a test's body runs, and so before weatherMode writes the file. Tests that
    // pair it with weatherMode call refreshWorld before they look at the clouds.
    Weather weather{{clock, forecastFiles, logger, gamestate, home, random}};
    WorldClock worldClock;
};

/// Where an object stands among the world's children, 1 the farthest; 0 when it is not there.
int placeIn(ParallaxWorld& parallax, const DisplayObject* object) {
    for (int i = 1; i <= parallax.numChildren(); ++i)
        if (&parallax.child(i) == object)
            return i;
    return 0;
}

// Counts the blocks of a level by depth: 21 + 7 + 4 = 32. The depths are map keys and compare
// exactly, so a block even slightly off its row would show up as an entry of its own.
TEST_F(LevelWorld, ALevelHasTwentyOneNearSevenDistantAndFourFarBlocks) {
    World& world = makeWorld();
    world.createLevel(1, 1, 2);
    world.createLevel(2, 2, 3);
    const auto level1 = group(world, "level1");
    const auto level2 = group(world, "level2");
    ASSERT_EQ(level1.size(), 32u);
    std::map<double, int> perDepth;
    for (const WorldObject* block : level1)
        ++perDepth[block->z];
    EXPECT_EQ(perDepth, (std::map<double, int>{{24 * 320, 21}, {82.5 * 320, 7}, {198 * 320, 4}}));
    // Level 2 starts where level 1 ends, and its blocks tile the stretch edge to edge.
    double nearEnd = 0;
    // Every block of level 2 must start at or after the boundary, but only the nearest row is
    // followed to its end, which has to be the end of the second level. The small tolerances
    // absorb rounding from adding up block widths.
    for (const WorldObject* block : level2) {
        EXPECT_GE(block->xMin, parameters::LEVEL_WIDTH - 1e-6);
        if (block->z == 24 * 320)
            nearEnd = std::max(nearEnd, block->xMax);
    }
    EXPECT_NEAR(nearEnd, 2 * parameters::LEVEL_WIDTH, 1e-6);

    // Deleting a level takes its own group only; the neighbour keeps all 32 blocks.
    world.deleteLevel(2);
    EXPECT_TRUE(group(world, "level2").empty());
    EXPECT_EQ(group(world, "level1").size(), 32u);
}

TEST_F(LevelWorld, TheRampKeepsTheLevelsColourUntilNearItsEnd) {
    // The share of the end colour is the fourth power of the distance covered: halfway along it is
    // 0.5^4 = 0.0625, and 0.0625 * 100 = 6.25.
    EXPECT_EQ(rampColor(50, 0, 100, BLACK, {100, 100, 100}), (Color{6.25, 6.25, 6.25}));
    EXPECT_EQ(rampColor(0, 0, 100, BLACK, WHITE), BLACK);
    EXPECT_EQ(rampColor(100, 0, 100, BLACK, WHITE), WHITE);
    // Past the end the colour stays at the end colour and is not extrapolated.
    EXPECT_EQ(rampColor(150, 0, 100, BLACK, WHITE), WHITE);
    // Halfway through its turn, level 1's green on its way to level 2's purple: mixed channel by
    // channel it would be a grey (40, 35, 37.5); it stays a colour, no lighter than either end.
    const Color green = parameters::TERRAINS[0].color;
    const Color purple = parameters::TERRAINS[1].color;
    // Inverts the fourth power to find where the mix is even: 100 * 0.5^0.25 is about 84.1, and
    // 0.841^4 is 0.5.
    const Color half = rampColor(100 * std::pow(0.5, 0.25), 0, 100, green, purple);
    // Distance between the strongest and the weakest channel: 0 for a pure grey, and only 5 for
    // the (40, 35, 37.5) of a plain mix. It serves as a measure of how much colour is left.
    const auto spread = [](Color c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    };
    EXPECT_GT(spread(half), 0.5 * std::min(spread(green), spread(purple)))
        << half.r << " " << half.g << " " << half.b;
    EXPECT_LE(std::max({half.r, half.g, half.b}), 80);

    // A menu world's level turns to itself: one colour from end to end.
    World& world = makeWorld();
    world.createLevel(4, 4, 4);
    for (const WorldObject* block : group(world, "level4")) {
        // The assertion ends the test when a block has no tint, before the lines below dereference
        // it.
        ASSERT_TRUE(block->tint);
        EXPECT_EQ(block->tint->start, parameters::TERRAINS[3].color);
        EXPECT_EQ(block->tint->end, parameters::TERRAINS[3].color);
    }
}

TEST_F(LevelWorld, TheClockOffsetIsSharedAndReducedToTheDay) {
    gamestate.setSimulationSelected(parameters::SIMULATION_DAYNIGHT);
    World& first = makeWorld();
    // 25:30 loses a whole day and is stored as 1:30. The result goes to worldClock, which lies
    // outside the world, and that is how the second world comes to start from it.
    first.setCurrentTimeOffset(25, 30);
    EXPECT_EQ(worldClock.offset, (ClockTime{1, 30}));
    const SkyColors shifted = first.skyColors();

    // A second world starts from the offset the first one set, and the same offset changes
    // nothing on it.
    World& second = makeWorld();
    EXPECT_EQ(second.skyColors(), shifted);
    // Black is a marker: setting the offset already in force must leave it alone, which shows that
    // the sky is not repainted. The change to 13:30 further down does replace it with a gradient.
    second.sky().setColor(BLACK);
    second.setCurrentTimeOffset(1, 30);
    EXPECT_EQ(second.sky().getColor(), Paint(BLACK));

    second.setCurrentTimeOffset(13, 30);
    EXPECT_EQ(second.skyColors(), weather.getSkyColors({.offsetHours = 13, .offsetMinutes = 30}));
    EXPECT_EQ(second.sky().getColor(),
              newGradient(second.skyColors().top, second.skyColors().bottom));
    // A new offset must reach the parallax as well as the sky, or the terrain would keep the light
    // of the earlier hour.
    EXPECT_EQ(second.parallax().getLightIntensity(), second.lightIntensity());
}

// Checks the lookups by themselves, without building a world. Clouds and rain are separate
// answers: fog has clouds and no rain. Rain and thunderstorm share a mask, so depthStep, 156
// against 104, is what tells their clouds apart.
TEST_F(LevelWorld, TheConditionChoosesCloudsAndRain) {
    struct Case {
        std::string condition;
        std::optional<std::string_view> mask;
        bool rain;
        double depthStep;
    };
    for (const Case& c :
         {Case{"clear", {}, false, 0}, Case{"rain", "mostly_cloudy", true, 156},
          Case{"showers", "cloudy", true, 156}, Case{"thunderstorm", "mostly_cloudy", true, 104},
          Case{"partly cloudy", "partly_cloudy", false, 156},
          Case{"fog", "mostly_cloudy", false, 18}}) {
        SCOPED_TRACE(c.condition);
        const auto look = cloudLook(c.condition);
        // An empty look means no clouds and is compared as an empty mask. The depth step given for
        // clear is therefore never read.
        EXPECT_EQ(look ? std::optional(look->mask) : std::nullopt, c.mask);
        EXPECT_EQ(hasRain(c.condition), c.rain);
        if (look) {
            EXPECT_EQ(look->depthStep, c.depthStep);
        }
    }
}

TEST_F(LevelWorld, AWeatherWorldBuildsNineCloudsAndTheRain) {
    struct Case {
        std::string_view condition;
        std::size_t records;
        bool rain;
    };
    // Nine clouds make 9 records and the rain adds one more, which gives 10 for a thunderstorm.
    // Clear weather adds none.
    for (const Case& c : {Case{"thunderstorm", 10, true}, Case{"partly cloudy", 9, false},
                          Case{"clear", 0, false}}) {
        SCOPED_TRACE(c.condition);
        weatherMode(c.condition);
        // Built after weatherMode has written this turn's forecast, so each case starts with its
        // own condition. It ends with the loop turn, and the world made with it is removed before
        // that.
        Weather fresh{{clock, forecastFiles, logger, gamestate, home, random}};
        World& world = makeWorld(0, &fresh);
        EXPECT_EQ(world.condition(), std::string(c.condition));
        EXPECT_EQ(group(world, "weather").size(), c.records);
        EXPECT_EQ(world.raining(), c.rain);
        world.removeSelf();
    }
}

TEST_F(LevelWorld, WeatherRecoloursTheTerrain) {
    weatherMode("snow");
    World& world = makeWorld();
    world.refreshWorld();
    world.createLevel(1, 1, 2);
    // The vector is a temporary, but the pointer copied out of it refers to a record that the
    // world still holds.
    const WorldObject* first = group(world, "level1").front();
    // The blocks were created after the refresh, so their tint starts from the colour corrected
    // for snow and not from the plain terrain colour.
    EXPECT_EQ(first->tint->start, sky::terrainCorrection("snow", parameters::TERRAINS[0].color));
    EXPECT_EQ(world.airDensity(), 0);
    EXPECT_EQ(group(world, "weather").size(), 9u);
}

// The counterpart of the snow test: without the weather mode the world has no condition, no
// weather records and uncorrected terrain colours, and it logs that the condition is absent.
TEST_F(LevelWorld, BelowTheWeatherModeThereIsNoWeather) {
    gamestate.setSimulationSelected(parameters::SIMULATION_DAYNIGHT);
    World& world = makeWorld();
    EXPECT_FALSE(world.condition());
    EXPECT_TRUE(group(world, "weather").empty());
    world.createLevel(1, 1, 1);
    EXPECT_EQ(group(world, "level1").front()->tint->start, parameters::TERRAINS[0].color);
    EXPECT_NE(lines.str().find("level: weatherCondition is nil"), std::string::npos);
}

TEST_F(LevelWorld, CloudsDriftAndWrapRoundTheCamera) {
    weatherMode("rain");
    World& world = makeWorld();
    world.refreshWorld();
    const auto clouds = group(world, "weather");
    ASSERT_EQ(clouds.size(), 10u);
    // Keyed by id, so each cloud is later compared with its own starting point.
    std::map<int, double> before;
    for (const WorldObject* cloud : clouds)
        before[cloud->id()] = cloud->x;
    // Each check drifts a piece 50 units; it stands on the whole pixel nearest its true place, a
    // whole number of pixels wide, so that the pieces of a row meet on a pixel's edge.
    constexpr int checks = 40;
    // The camera creeps 0.04 units in all while the clouds drift 40 * 50 = 2000, so the change in
    // x is the drift itself and not an effect of the camera.
    for (int step = 1; step <= checks; ++step)
        world.moveCamera({step * 0.001, 0, 0});
    for (const WorldObject* cloud : clouds) {
        if (cloud->mode != WorldMode::normal)
            continue;
        SCOPED_TRACE(cloud->id());
        // Pixels per world unit at the cloud's depth, which makes 1 / s one pixel in world units:
        // the most that rounding to whole pixels may move a cloud from its true place.
        const double s = *cloud->scaling();
        EXPECT_NEAR(cloud->x, before[cloud->id()] - checks * 50, 1 / s);
        const double left = (cloud->x - checks * 0.001) * s;
        const double width = (cloud->xMax - cloud->xMin) * s;
        EXPECT_NEAR(left, std::round(left), 1e-6);
        EXPECT_NEAR(width, std::round(width), 1e-6);
    }

    // The camera runs on to x = 100000, far beyond where the clouds began. Without wrapping they
    // would all be left behind.
    for (int step = 1; step <= 100; ++step)
        world.moveCamera({step * 1000.0, 0, 0});
    for (const WorldObject* cloud : group(world, "weather")) {
        if (cloud->mode != WorldMode::normal)
            continue;
        // A row is three pieces long. A wrapped piece must end no further left than the camera and
        // no more than one row length to its right.
        const double span = 3 * (cloud->xMax - cloud->xMin);
        EXPECT_GE(cloud->xMax, 100000);
        EXPECT_LE(cloud->xMax, 100000 + span);
    }
}

TEST_F(LevelWorld, TheCloudsOfARowMeetOnWholePixelsWhereverTheCameraStands) {
    // Drawn at another depth than the camera's start, a row's pieces still meet edge to edge on
    // one pixel boundary: translucent edges that share a pixel show the sky as a hairline.
    weatherMode("hurricane");
    World& world = makeWorld();
    world.refreshWorld();
    for (const double z : {-375.0, -3750.0, -1234.5}) {
        SCOPED_TRACE(z);
        // Each depth is reached in three moves that end at x = 3 * 77.7 = 233.1, the camera
        // position subtracted in the checks below.
        for (int step = 1; step <= 3; ++step)
            world.moveCamera({step * 77.7, 0, z});
        std::map<double, std::vector<const WorldObject*>> rows;
        for (const WorldObject* cloud : group(world, "weather"))
            if (cloud->created())
                rows[cloud->z].push_back(cloud);
        // With no rows the loops below would check nothing and the test would pass for the wrong
        // reason.
        ASSERT_FALSE(rows.empty());
        for (auto& [depth, pieces] : rows) {
            // Sorting by x puts neighbours side by side, so the right edge of each piece can be
            // compared with the left edge of the next. The last piece has no neighbour to meet.
            std::ranges::sort(pieces, {}, &WorldObject::x);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const double s = *pieces[i]->scaling();
                const double left = (pieces[i]->x - 3 * 77.7) * s;
                // Takes the width from the object on display instead of from xMin and xMax,
                // because the edges that have to meet are the drawn ones.
                const double width = pieces[i]->displayObject()->getWidth() * s;
                EXPECT_NEAR(left, std::round(left), 1e-6);
                EXPECT_NEAR(width, std::round(width), 1e-6);
                if (i + 1 < pieces.size()) {
                    EXPECT_NEAR(left + width, (pieces[i + 1]->x - 3 * 77.7) * s, 1e-6);
                }
            }
        }
    }
}

TEST_F(LevelWorld, StarsComeOutAsTheSkyDarksAndFadeWithTheLight) {
    struct Case {
        int hour;
        double share;
    };
    for (const Case& c : {Case{12, 0}, Case{20, 0}, Case{23, 1}, Case{3, 1}, Case{8, 0}}) {
        SCOPED_TRACE(c.hour);
        // The hour becomes an offset from noon, which may be negative: 3 gives -9, or 03:00.
        EXPECT_NEAR(nightShare(weather.getSkyColors({.offsetHours = c.hour - 12})), c.share, 1e-9);
    }
    // Between the last light and the dark they come out by degrees.
    const double dusk = nightShare(weather.getSkyColors({.offsetHours = 9, .offsetMinutes = 40}));
    EXPECT_GT(dusk, 0);
    EXPECT_LT(dusk, 1);

    World& world = makeWorld();
    ASSERT_TRUE(world.nightSky());
    world.setCurrentTimeOffset(0, 0);
    EXPECT_EQ(world.nightSky()->shown(), 0);
    world.setCurrentTimeOffset(12, 0);
    EXPECT_EQ(world.nightSky()->shown(), 1);
    EXPECT_EQ(world.nightSky()->getTransparency(), 1);
    // Behind every strip, the far ridge included.
    world.createLevel(1, 1, 1);
    world.moveCamera({0, 0, -375});
    ParallaxWorld& parallax = world.parallax();
    const auto place = [&](const DisplayObject* object) { return placeIn(parallax, object); };
    const int stars = place(world.nightSky());
    for (const WorldObject* block : group(world, "level1")) {
        // A block that has not been created has no display object and so no place among the
        // children to compare.
        if (!block->created())
            continue;
        // Children are drawn from the farthest to the nearest, so a higher place means in front of
        // the stars.
        EXPECT_GT(place(block->displayObject()), stars);
    }
}

TEST_F(LevelWorld, TheNightSkyLiesBehindEveryRowOfClouds) {
    // The storm's deepest row stands nearer than the deepest of the cloudy kinds', and both are
    // deeper than the far ridge.
    for (const std::string_view condition : {"partly_cloudy", "mostly_cloudy", "thunderstorm"}) {
        SCOPED_TRACE(condition);
        weatherMode(condition);
        World& world = makeWorld();
        world.refreshWorld();
        world.moveCamera({0, 0, -375});
        ParallaxWorld& parallax = world.parallax();
        const auto place = [&](const DisplayObject* object) { return placeIn(parallax, object); };
        const auto clouds = group(world, "weather");
        ASSERT_FALSE(clouds.empty());
        std::set<double> rows;
        for (const WorldObject* cloud : clouds) {
            if (!cloud->created())
                continue;
            // Gathers the distinct depths among the created clouds. Finding three afterwards shows
            // that every row, the deepest included, was compared with the night sky.
            rows.insert(cloud->z);
            EXPECT_GT(place(cloud->displayObject()), place(world.nightSky()));
        }
        EXPECT_EQ(rows.size(), 3u);
        world.removeSelf();
    }
}

TEST_F(LevelWorld, LightningFlashesOnceAndSettlesBack) {
    weatherMode("fog");
    World& world = makeWorld();
    world.refreshWorld();
    // The fog's air density has to be above zero, or the checks on how it fades and returns would
    // prove nothing.
    ASSERT_EQ(world.airDensity(), 0.5);
    // The flash restores the light and air the world last computed.
    const double light = world.lightIntensity();
    const double air = world.airDensity();
    runtime.runFrame(1000);
    world.animateLightning(300);
    EXPECT_TRUE(world.lightningRunning());
    // Asked for while the first flash is running, so it must be ignored: neither started over nor
    // queued.
    world.animateLightning(5000);
    // A frame at the very time the flash began has an elapsed time of 0, which shows the peak:
    // full light.
    runtime.runFrame(1000);
    EXPECT_DOUBLE_EQ(world.parallax().getLightIntensity(), 1);
    runtime.runFrame(1150);
    // 150 of 300 ms have passed, so light and air are both halfway back. The air density climbs
    // from 0 at the peak and stands at 0.25 here.
    EXPECT_DOUBLE_EQ(world.parallax().getLightIntensity(), light + 0.5 * (1 - light));
    EXPECT_DOUBLE_EQ(world.parallax().getAirDensity(), 0.5 * air);
    // One millisecond past the end at 1300, the flash is over and the saved values are back
    // exactly.
    runtime.runFrame(1301);
    EXPECT_FALSE(world.lightningRunning());
    EXPECT_DOUBLE_EQ(world.parallax().getLightIntensity(), light);
    EXPECT_DOUBLE_EQ(world.parallax().getAirDensity(), air);
    // The second flash, asked for during the first, never came.
    runtime.runFrame(2000);
    // A flash of 5000 ms would still be brightening the world at 2000, whether it had begun at
    // 1000 or after the first one ended.
    EXPECT_DOUBLE_EQ(world.parallax().getLightIntensity(), light);
}

} // namespace
} // namespace wobbletrek
