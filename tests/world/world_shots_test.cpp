// Contact sheets of the level worlds, for a person to look at: every level side by side, one level
// through the day, and one level under every sky. Set WOBBLETREK_WORLD_SHOTS to a folder to make
// them; without it the test is skipped.
#include "engine/engine.h"
#include "engine/platform/png.h"
#include "engine/system/scratch_folder.h"
#include "shell/parameters.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wobbletrek {
namespace {

// Ignores any position it is given, so no shot can move the place for the shots after it.
struct StayHome : Whereabouts {
    GeoPosition getGPSPosition() override { return DEFAULT_POSITION; }
    void setGPSPosition(std::optional<GeoPosition>) override {}
};

/// Pastes pictures of one size into a grid, left to right and top to bottom.
struct ContactSheet {
    ContactSheet(int columns, int rows, int width, int height)
        : columns(columns), width(width), height(height) {
        sheet.width = columns * width;
        sheet.height = rows * height;
        // Four bytes a pixel, all zero: cells that get no picture stay transparent.
        sheet.rgba.assign(static_cast<std::size_t>(sheet.width * sheet.height * 4), 0);
    }

    // The running count picks the cell: in three columns of 640 by 360, the picture with count 4
    // goes to left 640, top 360. The sheet must have been made with rows enough for all pictures
    // pasted.
    void paste(const Pixels& shot) {
        const int left = (count % columns) * width;
        const int top = (count / columns) * height;
        ++count;
        // A larger picture is cropped to its cell and a smaller one leaves the rest of it blank,
        // but either uses up the cell.
        for (int y = 0; y < std::min(height, shot.height); ++y)
            for (int x = 0; x < std::min(width, shot.width); ++x)
                for (int c = 0; c < 4; ++c)
                    sheet.rgba[static_cast<std::size_t>(((top + y) * sheet.width + left + x) * 4 +
                                                        c)] =
                        shot.rgba[static_cast<std::size_t>((y * shot.width + x) * 4 + c)];
    }

    int columns;
    int width;
    int height;
    int count = 0;
    Pixels sheet;
};

class WorldShots : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("WOBBLETREK_WORLD_SHOTS");
        if (!folder)
            GTEST_SKIP() << "set WOBBLETREK_WORLD_SHOTS to a folder to draw the worlds";
        out = folder;
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(scratch / "media/text");
        engine = std::make_unique<Engine>(EngineConfig{
            .roots = {.resources = WOBBLETREK_RESOURCES,
                      .documents = scratch.path(),
                      .temporary = scratch.path()},
            .size = {640, 360},
            .startDate = 1'782'043'200'000.0, // 21 June 2026, 12:00 UTC: forecast slot 12348
        });
    }

    /// One world as the menu shows a level, under a forecast of one word, at an hour of the
    /// canonical day.
    Pixels shoot(int level, int hour, std::optional<std::string_view> condition, double along,
                 std::optional<int> next = {}) {
        // Rewritten for each shot, before the Weather that reads it is built.
        std::ofstream(scratch / "media/text/weather.txt")
            << "12348=\"" << condition.value_or("clear") << "\";\n";
        Database database{engine->folders(), logger};
        GameState gamestate{database, logger, engine->clock(), engine->random()};
        // Without a condition the simulation is off and the clock stands at noon whatever the real
        // time.
        gamestate.setSimulationSelected(condition ? parameters::SIMULATION_WEATHER
                                                  : parameters::SIMULATION_NONE);
        // Reads through forecastFiles, rooted in the scratch folder, while the engine draws with
        // the real resources.
        Weather weather{
            {engine->clock(), forecastFiles, logger, gamestate, home, engine->random()}};
        WorldClock clock;
        const SpriteManager sprites{engine->display(), engine->folders()};
        Stage& stage = engine->display().getCurrentStage();
        World& world = stage.add<World>(WorldParts{.display = engine->display(),
                                                   .runtime = engine->runtime(),
                                                   .weather = weather,
                                                   .gamestate = gamestate,
                                                   .whereabouts = home,
                                                   .clock = clock,
                                                   .sprites = sprites,
                                                   .logger = logger,
                                                   .random = engine->random(),
                                                   .density = {"", 1}},
                                        0);
        // The weather mode's clock follows the real sun; the shots want the hour asked for.
        const ClockTime now = weather.adaptedTime(std::nullopt, std::nullopt);
        // At a noon clock, hour 0 differs by -12, which is the same as 12 round the day. The
        // minutes of the clock are left as they are.
        world.setCurrentTimeOffset(math::mod(hour - now.hour, 24), 0);
        world.createLevel(level, level, next.value_or(level));
        // Levels lie end to end: halfway along level 3 is 2.5 level widths from the start.
        const double x = (level - 1) * parameters::LEVEL_WIDTH + along * parameters::LEVEL_WIDTH;
        world.moveCamera({x - 1, 0, 0});
        world.moveCamera({x, 0, 0});
        engine->frame(frameTime += 100);
        // If the capture fails, a default Pixels goes on to the sheet instead of ending the test.
        Pixels shot = engine->capture().value_or(Pixels{});
        // The world was given objects that are local to this call. It is disposed of and taken off
        // the stage, and one more frame is run, while they still exist.
        world.dispose();
        world.removeSelf();
        engine->frame(frameTime += 100);
        return shot;
    }

    void save(const ContactSheet& sheet, std::string_view name) {
        EXPECT_TRUE(savePng(sheet.sheet, out / std::string(name)));
    }

    testing::ScratchFolder scratch;
    std::filesystem::path out;
    std::unique_ptr<Engine> engine;
    std::ostringstream lines;
    Logger logger{false, lines};
    Folders forecastFolders{
        {.resources = scratch.path(), .documents = scratch.path(), .temporary = scratch.path()}};
    Files forecastFiles{forecastFolders};
    StayHome home;
    // Kept across shots, so the engine's frame times go on rising from one world to the next.
    Millis frameTime = 0;
};

TEST_F(WorldShots, FifteenLevelsSideBySide) {
    // Three by five cells match fifteen levels; a higher TOTAL_LEVELS needs more rows.
    ContactSheet sheet(3, 5, 640, 360);
    for (int level = 1; level <= parameters::TOTAL_LEVELS; ++level)
        sheet.paste(shoot(level, 12, std::nullopt, 0.3));
    save(sheet, "levels.png");
}

TEST_F(WorldShots, OneLevelThroughTheDay) {
    // Four columns by six rows hold the 24 hours, four to a row.
    ContactSheet sheet(4, 6, 640, 360);
    for (int hour = 0; hour < 24; ++hour)
        sheet.paste(shoot(1, hour, std::nullopt, 0.3));
    save(sheet, "hours.png");
}

TEST_F(WorldShots, OneLevelUnderEverySky) {
    // Eleven skies in twelve cells, so the last cell stays transparent.
    ContactSheet sheet(3, 4, 640, 360);
    for (std::string_view condition :
         {"clear", "partly cloudy", "mostly cloudy", "cloudy", "rain", "showers", "thunderstorm",
          "fog", "hurricane", "dust", "snow"})
        sheet.paste(shoot(5, 15, condition, 0.3));
    save(sheet, "weather.png");
}

TEST_F(WorldShots, ALevelsEndTurnsToTheNext) {
    ContactSheet sheet(3, 2, 640, 360);
    // The samples crowd towards the end, where the turn to level 4 is expected. They stop at 0.999
    // because 1 would already be the position where level 4 starts.
    for (double along : {0.0, 0.5, 0.8, 0.9, 0.95, 0.999})
        sheet.paste(shoot(3, 10, std::nullopt, along, 4));
    save(sheet, "ramp.png");
}

} // namespace
} // namespace wobbletrek
