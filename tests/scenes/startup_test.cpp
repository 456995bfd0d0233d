// The real start-up steps over a fresh save, and the reset scene after them.
#include "scenes/fixture.h"
#include "scenes/names.h"
#include "scenes/reset/reset_scene.h"
#include "shell/parameters.h"

#include <fstream>

namespace wobbletrek::testing_scenes {
namespace {

class StartupTest : public ScenesTest {
protected:
    /// Boots to the scene after the boot.
    Services& boot() {
        Services& s = start();
        runBoot(s, 300);
        // An expectation in a helper does not stop the caller, so a boot that ends elsewhere also
        // shows in the test's own checks.
        EXPECT_EQ(s.director.scene(), scenes::AFTER_BOOT);
        return s;
    }
};

TEST_F(StartupTest, TheBootLeavesTheMenuMusicAndTheLevelsAmbientLoopPlaying) {
    Services& s = boot();
    EXPECT_EQ(s.mixer.currentSound("music01"), "MENULOOP_INDEX");
    EXPECT_EQ(s.mixer.currentSound("ambient"), "FORESTDAY_LOOP_INDEX");
    // The stored levels of 5 reach the channels, and the automatic volume follows the sounds.
    EXPECT_DOUBLE_EQ(s.mixer.getChannelVolume("music01"), 0.5);
    // A stored level of 5 becomes a volume of 0.5, a tenth of it.
    EXPECT_DOUBLE_EQ(s.mixer.getChannelVolume("effects"), 0.5);
    EXPECT_DOUBLE_EQ(s.mixer.getAutoChannelVolume(), 0.5);

    EXPECT_TRUE(s.database.isOpen());
    EXPECT_EQ(s.gamestate.getCurrentPage(), scenes::MENU);
    EXPECT_EQ(s.gamestate.getSwitchState("reminders"), 1);
    EXPECT_EQ(s.gamestate.getLastLevelPlayed(), 1);
    EXPECT_EQ(s.gamestate.getItemPower("star"), 1);
    EXPECT_EQ(s.gamestate.getUnlockedPilots(), std::vector<int>{1});
    EXPECT_FALSE(s.gamestate.getSuggestions().empty());
    EXPECT_TRUE(s.store.getItemDescriptor(parameters::STORE_POWERS_MAXI_STAR).has_value());
    EXPECT_EQ(s.device.getMusicChannels().size(), 2u);
    EXPECT_TRUE(s.device.isVibrationEnabled());
    EXPECT_EQ(s.gamestate.getStatistics().at("boot_game").amount, 1);
}

TEST_F(StartupTest, ASaveSetAsideIsToldOnceInTheGame) {
    std::filesystem::create_directories(documents());
    // The text stands where the save belongs before the first boot, which must move it aside and
    // go on with a new save.
    std::ofstream(documents() / "db.sqlite") << "not a database at all";
    Services& s = boot();
    ASSERT_TRUE(std::filesystem::exists(documents() / "db.sqlite.damaged"));
    const auto told = engine().alerts().open();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, s.translation.getLocalizedString("alerts_save_set_aside_header"));
    EXPECT_EQ(told->buttons.size(), 1u);
    // Answered so that an alert found after the next boot could not be this one left open.
    engine().alerts().answer(1);

    // The new save is sound: the next start says nothing.
    boot();
    EXPECT_FALSE(engine().alerts().open());
}

TEST_F(StartupTest, TheResetSceneWipesTheProgressAndLeavesAfterAQuarterOfASecond) {
    Services& s = boot();
    // Credit, a level and a score are each moved off their starting values, so that the wipe is
    // visible in all three.
    s.gamestate.setCredit(1000000);
    ASSERT_TRUE(s.store.unlockLevel(2));
    s.scoreboard.setBestScore("classic", "score", 900);
    ASSERT_EQ(s.gamestate.getUnlockedLevels(), 2);

    s.director.changeScene(scenes::RESET);
    // A single frame is enough for the scene to change and for the wipe to be done.
    runFor(FRAME_TIME);
    ASSERT_EQ(s.director.scene(), scenes::RESET);
    EXPECT_EQ(s.gamestate.getCurrentPage(), scenes::RESET);
    // The cast to a reference throws if another scene is current, which the assertion above has
    // ruled out.
    EXPECT_TRUE(dynamic_cast<ResetScene&>(*s.director.current()).wiped());
    EXPECT_EQ(s.director.current()->view().numChildren(), 0);
    EXPECT_EQ(s.gamestate.getCredit(), 0);
    EXPECT_EQ(s.gamestate.getUnlockedLevels(), 1);
    EXPECT_EQ(s.scoreboard.getBestScore("classic", "score"), 0);
    EXPECT_EQ(s.gamestate.getStatistics().count("reset_progress"), 1u);
    // Asks the database itself, since the getters above could answer from memory while the save
    // kept the old credit. The value is stored as text.
    const auto credit = s.database.query("SELECT value FROM configuration WHERE name = 'credit'");
    ASSERT_EQ(credit.size(), 1u);
    EXPECT_EQ(std::get<std::string>(credit[0].at("value")), "0");

    // One frame has already passed in the scene, so this stops one frame short of the delay; the
    // two frames after it end one frame past it.
    runFor(ResetScene::RETURN_DELAY - 2 * FRAME_TIME);
    EXPECT_EQ(s.director.scene(), scenes::RESET);
    runFor(2 * FRAME_TIME);
    EXPECT_EQ(s.director.scene(), scenes::AFTER_RESET);
}

} // namespace
} // namespace wobbletrek::testing_scenes
