// A picture of the HUD over a level world, for a person to look at. Set WOBBLETREK_HUD_SHOT to a
// PNG file to make it; without it the test is skipped.
#include "engine/engine.h"
#include "engine/platform/png.h"
#include "engine/system/scratch_folder.h"
#include "scenes/game/hud.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wobbletrek::game {
namespace {

// Answers with one fixed position and ignores attempts to change it, so the world and its weather
// do not depend on where the test is run.
struct StayHome : Whereabouts {
    GeoPosition getGPSPosition() override { return DEFAULT_POSITION; }
    void setGPSPosition(std::optional<GeoPosition>) override {}
};

TEST(HudShot, OverALevelWorldInPlay) {
    const char* file = std::getenv("WOBBLETREK_HUD_SHOT");
    if (!file)
        GTEST_SKIP() << "set WOBBLETREK_HUD_SHOT to a PNG file to draw the HUD";
    ::wobbletrek::testing::ScratchFolder scratch;
    // The folder has to exist before the forecast is written, because opening a stream does not
    // create folders.
    std::filesystem::create_directories(scratch / "media/text");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the weather reads it.
    std::ofstream(scratch / "media/text/weather.txt") << "12348=\"clear\";\n";
    // Pictures come from the real resources, while whatever is saved goes to the scratch folder.
    Engine engine(EngineConfig{
        .roots = {.resources = WOBBLETREK_RESOURCES,
                  .documents = scratch.path(),
                  .temporary = scratch.path()},
        .size = {854, 480},
        .startDate = 1'782'043'200'000.0,
    });
    std::ostringstream lines;
    Logger logger{false, lines};
    // Here the resources point to the scratch folder too, so the weather finds the forecast
    // written above.
    Folders forecastFolders{
        {.resources = scratch.path(), .documents = scratch.path(), .temporary = scratch.path()}};
    Files forecastFiles{forecastFolders};
    StayHome home;
    Database database{engine.folders(), logger};
    GameState gamestate{database, logger, engine.clock(), engine.random()};
    Weather weather{{engine.clock(), forecastFiles, logger, gamestate, home, engine.random()}};
    WorldClock clock;
    const SpriteManager sprites{engine.display(), engine.folders()};
    Stage& stage = engine.display().getCurrentStage();
    World& world = stage.add<World>(WorldParts{.display = engine.display(),
                                               .runtime = engine.runtime(),
                                               .weather = weather,
                                               .gamestate = gamestate,
                                               .whereabouts = home,
                                               .clock = clock,
                                               .sprites = sprites,
                                               .logger = logger,
                                               .random = engine.random(),
                                               .density = {"", 1}},
                                    0);
    world.createLevel(3, 3, 3);
    const double x = 2.4 * parameters::LEVEL_WIDTH;
    // Puts the camera one unit short of its place, so that the next call is a small step and not a
    // jump.
    world.moveCamera({x - 1, 0, 0});
    world.moveCamera({x, 0, 0});

    Hud hud(engine.display(), stage, 3);
    // The HUD starts wholly transparent and would be missing from the picture.
    hud.setOpacity(1);
    hud.updateDistance(2417);
    hud.updateCoins(388);
    hud.updateProgress(0.55);
    hud.updatePower(1, true);
    hud.updateEnergy(0.35);
    hud.crystalIndicator().setCrystal(1, true, 1);
    hud.crystalIndicator().setCrystal(2, true, 2);
    hud.crystalIndicator().onCrystal(2, true);
    // One frame brings the world and the new HUD values to the screen before it is captured.
    engine.frame(100);
    const std::optional<Pixels> shot = engine.capture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(savePng(*shot, file));
    // The stage belongs to the engine and outlives the weather, the game state and the sprites the
    // world refers to, so the world has to leave before they are destroyed. The reference is not
    // to be used after this.
    world.dispose();
    world.removeSelf();
    engine.frame(200);
}

} // namespace
} // namespace wobbletrek::game
