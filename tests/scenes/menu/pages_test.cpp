// The level, loading and options pages over a stand-in for their scene, and the rules they follow.
#include "../fixture.h"
#include "scenes/boot/steps.h"
#include "scenes/menu/level_page.h"
#include "scenes/menu/loading_page.h"
#include "scenes/menu/options_page.h"
#include "shell/parameters.h"
#include "stand_in_scene.h"
#include "widgets/slider.h"
#include "widgets/switch.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wobbletrek::menu {
namespace {

namespace p = parameters;

// Each page test first calls boot(), which starts the services and runs the startup steps in list
// order as on a first install, so the pages read the state those steps leave. The scene and the
// page are then built as locals, the page last, so it is destroyed before the scene it refers to.
class PagesTest : public testing_scenes::ScenesTest {
protected:
    Services& boot() {
        Services& s = start(DeviceKind::android);
        // The steps read the facts by reference, so they must outlive the loop.
        const BootFacts facts{.firstInstall = true};
        for (const BootStep& step : startupSteps(s, facts))
            step.run();
        return s;
    }
};

TEST(LevelRules, GiftsComeOneOfEachPairTheBiggerFirst) {
    struct Row {
        int level, inFlight, owned;
        // An empty optional means that this half of the pair gives nothing. The rows show both
        // reasons: the level has no such gift, or the player already holds as much. Level 7 with
        // one in flight gives a team of 2, but with two in flight and the weather owned it gives
        // nothing.
        std::optional<int> team, sky;
    };
    const Row rows[] = {
        {2, 1, p::SIMULATION_NONE, std::nullopt, p::STORE_POWERS_DAYNIGHTSIM},
        {3, 1, p::SIMULATION_DAYNIGHT, std::nullopt, std::nullopt},
        {4, 1, p::SIMULATION_NONE, std::nullopt, p::STORE_POWERS_LOCALWEATHER},
        {7, 1, p::SIMULATION_NONE, 2, p::STORE_POWERS_LOCALWEATHER},
        {7, 2, p::SIMULATION_WEATHER, std::nullopt, std::nullopt},
        {9, 1, p::SIMULATION_WEATHER, 3, std::nullopt},
        {9, 3, p::SIMULATION_WEATHER, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        const LevelGifts gifts = levelGifts(row.level, row.inFlight, row.owned);
        EXPECT_EQ(gifts.maxInFlight, row.team) << "level " << row.level;
        EXPECT_EQ(gifts.skyItem, row.sky) << "level " << row.level;
    }
}

TEST(LevelRules, AFriendShowsOnTheLevelReachedAndNoMoreThanEightABlock) {
    std::vector<FriendStruct> friends;
    // Twelve friends on one level overfill the block, so the result must stop at
    // PICTURES_PER_BLOCK. The front check shows that the start of the list is what survives the
    // cut.
    for (int i = 0; i < 12; ++i)
        friends.push_back({.id = std::to_string(i),
                           .picture = "fbfriend_" + std::to_string(i) + ".jpg",
                           .discovered = 4});
    friends.push_back({.id = "x", .picture = "other.jpg", .discovered = 5});
    friends.push_back({.id = "-1", .discovered = 4});
    const std::vector<std::string> shown = picturesOnLevel(friends, 4);
    ASSERT_EQ(shown.size(), PICTURES_PER_BLOCK);
    EXPECT_EQ(shown.front(), "fbfriend_0.jpg");
    // Levels are matched exactly: the twelve friends on level 4 do not appear on level 5, and
    // nobody appears on level 6.
    EXPECT_EQ(picturesOnLevel(friends, 5), std::vector<std::string>{"other.jpg"});
    EXPECT_TRUE(picturesOnLevel(friends, 6).empty());
}

TEST(LevelRules, ANameOfThreeWordsShowsNothingAndUpperCasingKeepsAccents) {
    EXPECT_EQ(nameLines("Gem Dunes"), (std::vector<std::string>{"GEM", "DUNES"}));
    // The circumflex letter takes two bytes in UTF-8, so upper-casing byte by byte as ASCII would
    // leave it small and fail here.
    EXPECT_EQ(nameLines("Forêt"), std::vector<std::string>{"FORÊT"});
    EXPECT_TRUE(nameLines("Marais des chenilles").empty());
}

TEST(LoadingRules, TipsGoRoundAndAdvertsWaitForTheTutorialToBeOff) {
    // Each result is fed back in as the last tip shown, so with three tips the calls run 0 to 1, 1
    // to 2, 2 to 3 and 3 to 1. Zero stands for no tip shown yet.
    int last = 0;
    std::vector<int> chosen;
    for (int build = 0; build < 4; ++build)
        chosen.push_back(last = *nextTip(last, 3));
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 3, 1}));
    // A last tip beyond the count is wrapped instead of refused: 7 % 3 + 1 = 2. With no tips at
    // all the result is empty, which is why the loop above has to dereference it.
    EXPECT_EQ(nextTip(7, 3), 2);
    EXPECT_FALSE(nextTip(0, 0));
    // The advert needs both arguments to agree: a tutorial value of 0 and the flag set. Each of
    // the other calls breaks just one of the two conditions.
    EXPECT_TRUE(showsAdvert(0, true));
    EXPECT_FALSE(showsAdvert(1, true));
    // Never set: the tutorial still runs.
    EXPECT_FALSE(showsAdvert(2, true));
    EXPECT_FALSE(showsAdvert(0, false));
}

TEST(OptionsRules, TheSkySwitchesFollowWhatIsOwned) {
    // What is owned decides which switches are enabled, and what is selected decides their state.
    // Owning the weather enables both switches; selecting it also shows day and night as on, since
    // weather includes it. Owning it with only day and night selected gives states 1 and 0.
    struct Row {
        int owned, selected;
        bool dayEnabled;
        int dayState;
        bool weatherEnabled;
        int weatherState;
    };
    const Row rows[] = {
        {p::SIMULATION_NONE, p::SIMULATION_NONE, false, 0, false, 0},
        {p::SIMULATION_DAYNIGHT, p::SIMULATION_DAYNIGHT, true, 1, false, 0},
        {p::SIMULATION_DAYNIGHT, p::SIMULATION_NONE, true, 0, false, 0},
        {p::SIMULATION_WEATHER, p::SIMULATION_DAYNIGHT, true, 1, true, 0},
        {p::SIMULATION_WEATHER, p::SIMULATION_WEATHER, true, 1, true, 1},
        {p::SIMULATION_WEATHER, p::SIMULATION_NONE, true, 0, true, 0},
    };
    for (const Row& row : rows) {
        const SkySwitches look = skySwitches(row.owned, row.selected);
        EXPECT_EQ(look.daynight.enabled, row.dayEnabled);
        EXPECT_EQ(look.daynight.state, row.dayState);
        EXPECT_EQ(look.weather.enabled, row.weatherEnabled);
        EXPECT_EQ(look.weather.state, row.weatherState);
        EXPECT_EQ(look.weather.alpha, row.weatherEnabled ? 1 : 0.5);
    }
}

TEST(OptionsRules, OnlyAHoldOfThreeSecondsConfirms) {
    // The limit itself counts as a full hold, while one millisecond less does not. An empty start
    // means no touch has begun, so no end time, however late, can confirm.
    EXPECT_FALSE(holdConfirms(1000, 1000 + RESET_HOLD - 1));
    EXPECT_TRUE(holdConfirms(1000, 1000 + RESET_HOLD));
    EXPECT_FALSE(holdConfirms(std::nullopt, 100000));
}

TEST_F(PagesTest, TheBackKeyLowersTheResetOverlayBeforeItLeavesTheOptions) {
    Services& s = boot();
    StandInScene scene(s);
    OptionsPage options(scene);
    options.enterPage();
    runFor(200);
    ASSERT_EQ(scene.currentPage(), PageId::options);

    options.touchResetButton();
    runFor(300);
    ASSERT_TRUE(options.overlayRaised());
    // The key answers at once with stay, but the overlay needs time to go down, so the checks on
    // its end state come only after another 300 ms. The switch must be back at 0 and the buttons
    // enabled, with no scene asked for.
    EXPECT_EQ(options.back().kind, BackKey::Kind::stay);
    runFor(300);
    EXPECT_FALSE(options.overlayShown());
    EXPECT_EQ(options.resetSwitch().getState(), 0);
    EXPECT_TRUE(scene.buttons().isEnabled());
    EXPECT_TRUE(scene.asked.empty());

    // With the overlay gone the same key now means leaving, and the page only returns the target;
    // it does not change the page by itself.
    const BackKey away = options.back();
    EXPECT_EQ(away.kind, BackKey::Kind::go);
    EXPECT_EQ(away.target, target::TITLE);
}

TEST_F(PagesTest, TheConfirmButtonLeavesForTheResetOnlyAfterAFullHold) {
    Services& s = boot();
    StandInScene scene(s);
    OptionsPage options(scene);
    options.enterPage();
    options.touchResetButton();
    runFor(300);
    // The hold is measured from the times carried by the two touch events, so no game time has to
    // pass between them.
    const auto hold = [&](Millis from, Millis to) {
        options.touchReset({.phase = TouchEvent::Phase::began, .time = from});
        options.touchReset({.phase = TouchEvent::Phase::ended, .time = to});
    };
    hold(1000, 3000);
    // This hold begins at the moment the first ended. Together they last 4000 ms, so the test
    // would fail if the page added holds up or kept the first start time.
    hold(3000, 5000);
    EXPECT_TRUE(scene.asked.empty());
    hold(6000, 9000);
    EXPECT_EQ(scene.asked, std::vector<std::string>{std::string(target::RESET)});
}

TEST_F(PagesTest, VolumeStepsStopAtTheirBoundsAndWriteTheLevel) {
    Services& s = boot();
    StandInScene scene(s);
    OptionsPage options(scene);
    const int music = options.musicLevel();
    options.stepVolume(+1);
    // The min() covers a music level that already stands at the top, where one more step must
    // change nothing.
    EXPECT_EQ(options.musicLevel(), std::min(VOLUME_STEPS, music + 1));
    for (int i = 0; i < 12; ++i)
        options.decreaseSound();
    EXPECT_EQ(options.soundLevel(), 0);
    EXPECT_DOUBLE_EQ(s.mixer.getChannelVolume("sounds"), 0);
    // The level is read back from the database to show that a step is saved at once and not just
    // kept by the page. Configuration values are stored as text, hence the string "0".
    const auto rows =
        s.database.query("SELECT value FROM configuration WHERE name = 'sound_volume'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("value")), "0");
}

TEST_F(PagesTest, WeatherOnTurnsDayAndNightOnAndDayAndNightOffTurnsWeatherOff) {
    Services& s = boot();
    StandInScene scene(s);
    OptionsPage options(scene);
    options.weatherSwitched(1);
    EXPECT_EQ(options.daynightSwitch().getState(), 1);
    EXPECT_EQ(s.gamestate.getSimulationSelected(), p::SIMULATION_WEATHER);
    // Turning the weather off falls back to day and night, not to none, because the day and night
    // switch is still on.
    options.weatherSwitched(0);
    EXPECT_EQ(s.gamestate.getSimulationSelected(), p::SIMULATION_DAYNIGHT);
    // The previous call left the weather off, so its switch is put on again to give
    // daynightSwitched(0) something to turn off.
    options.weatherSwitch().setState(1);
    options.daynightSwitched(0);
    EXPECT_EQ(options.weatherSwitch().getState(), 0);
    EXPECT_EQ(s.gamestate.getSimulationSelected(), p::SIMULATION_NONE);
}

TEST_F(PagesTest, APictureThatDoesNotDecodeShowsNothingAndTheBlockStands) {
    Services& s = boot();
    std::filesystem::create_directories(root() / "tmp");
    // The file exists under the name the friend carries, so it is the decoding that fails and not
    // the lookup. The friend stands on level 1, the block checked below.
    std::ofstream(root() / "tmp" / "fbfriend_7.jpg") << "not a picture at all";
    StandInScene scene(s);
    LevelPage levels(scene);
    levels.useFriends({{.id = "7",
                        .name = std::string(300, 'x') + "名前",
                        .picture = "fbfriend_7.jpg",
                        .discovered = 1}});
    levels.load();
    ASSERT_NE(levels.slider().getSlide(1), nullptr);
    EXPECT_TRUE(levels.slider().isCreated(1));
}

TEST_F(PagesTest, ALockedBlockTurnsToItsUnlockButtonWhenTheCreditCoversItsPrice) {
    Services& s = boot();
    StandInScene scene(s);
    LevelPage levels(scene);
    levels.load();
    levels.showLevel(2);
    levels.enterPage();
    runFor(600);
    const long long price = *s.store.getLevelPrice(2);
    // The credit equals the price exactly, the smallest amount that covers it. The page is already
    // open, so coinsChanged() has to bring in the button without the page being entered again.
    s.gamestate.setCredit(price);
    levels.coinsChanged();
    EXPECT_TRUE(s.engine.pressables().find("unlockButton"));
    levels.unlockLevel(2);
    ASSERT_TRUE(s.engine.alerts().open());
    // unlockLevel() only opens the question; the purchase follows from the second button. The
    // whole price is then taken, leaving 0, and level 2 brings its day and night gift, as in the
    // first row of the gift rules.
    s.engine.alerts().answer(2);
    runFor(100);
    EXPECT_EQ(s.gamestate.getUnlockedLevels(), 2);
    EXPECT_EQ(s.gamestate.getCredit(), 0);
    EXPECT_EQ(levels.slider().blockStatus(2), BlockStatus::available);
    EXPECT_EQ(s.gamestate.getSimulationLevel(), p::SIMULATION_DAYNIGHT);
}

TEST_F(PagesTest, TheLoadingPageHandsTheRunOverAfterItsWait) {
    Services& s = boot();
    StandInScene scene(s);
    LoadingPage loading(scene);
    loading.enterPage();
    EXPECT_EQ(scene.currentPage(), PageId::load);
    // The two runs bracket the wait: nothing is asked for 100 ms before LOAD_WAIT, and the run is
    // asked for once by 100 ms after it.
    runFor(LOAD_WAIT - 100);
    EXPECT_TRUE(scene.asked.empty());
    runFor(200);
    EXPECT_EQ(scene.asked, std::vector<std::string>{std::string(target::PLAY)});
    loading.exitPage(target::PLAY);
    EXPECT_EQ(scene.handed, std::vector<std::string>{std::string(target::PLAY)});
    EXPECT_FALSE(s.gamestate.getFlightTeam().empty());
}

} // namespace
} // namespace wobbletrek::menu
