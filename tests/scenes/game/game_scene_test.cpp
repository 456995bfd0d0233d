/*
 * Plays runs of the game scene through a fixture and checks the phases, the HUD, the achievements
 * and the save at set moments. Apart from the one about sound files, the tests begin with enter(),
 * which leaves the scene at its idle start, or with enterPlay(), where the escape is already over.
 * They pass time with runFor, steer with fly, touches or keys, and read the outcome from
 * state(scene), scene.vars() or the services. Some write the run's variables directly to reach a
 * rare situation, then let a frame or a gesture act on it.
 */
#include "engine/display/pictures.h"
#include "scenes/game/escape_banner.h"
#include "scenes/game/game_fixture.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/hud.h"
#include "scenes/game/scoring.h"
#include "scenes/game/suggestion.h"
#include "scenes/game/tuning.h"
#include "scenes/game/tutorial.h"
#include "scenes/game/waves.h"
#include "scenes/names.h"
#include "shell/shadow_text.h"
#include "shell/utils.h"

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace wobbletrek::testing_scenes {
namespace {

// Walks one run through its phases in order: touchtostart, escaping, playing, captured or
// destroyed, gameover. Each stage starts from what the one before it left behind, so the waits
// cannot be reordered or shortened on their own.
TEST_F(GameSceneTest, AnIdleHeroEscapesAndIsLost) {
    GameScene& scene = enter();
    EXPECT_EQ(services_->director.scene(), scenes::GAME);
    EXPECT_EQ(state(scene).phase, "touchtostart");
    EXPECT_FALSE(state(scene).ready) << "the curtain is still lifting";
    // The scene is not ready straight after enter(), and 600 ms is enough for the curtain. Other
    // tests here wait the same time before their first touch.
    runFor(600);
    ASSERT_TRUE(state(scene).ready);
    ASSERT_TRUE(scene.world());
    ASSERT_TRUE(scene.hero()) << "the hero stands in view from the start";
    EXPECT_DOUBLE_EQ(scene.hero()->getTransparency(), 0) << "hidden until the first touch";

    // Two frames are enough for the first touch to register and begin the escape; the idle skill
    // does not keep the hero up afterwards.
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    EXPECT_EQ(state(scene).phase, "escaping");
    EXPECT_DOUBLE_EQ(scene.hero()->getTransparency(), 1);
    // About half of the escape, which is over by 6.1 s. The distance flown by now should be half
    // the boost distance, give or take 5 % of the whole.
    runFor(3000);
    shot("escape-half");
    EXPECT_EQ(state(scene).phase, "escaping");
    const double halfway = scene.vars().distance_covered;
    EXPECT_NEAR(halfway, scene.vars().initialBoostDistance / 2,
                scene.vars().initialBoostDistance * 0.05);
    runFor(3100);
    shot("escape-end");
    // A snapshot taken once, so the checks below speak of the same moment. Its hero may be absent,
    // hence the assert before it is dereferenced.
    const SceneState playing = state(scene);
    EXPECT_EQ(playing.phase, "playing");
    // Compared to double precision, so the escape has to land on this offset and not just come
    // near it.
    EXPECT_DOUBLE_EQ(scene.vars().world_Z_offset, -parameters::CAMERA_START_DISTANCE);
    ASSERT_TRUE(playing.hero);
    EXPECT_GT(playing.hero->x, 0);
    EXPECT_LT(playing.hero->x, scene.content().width);

    const double before = scene.vars().distance_covered;
    // Ten minutes is an upper limit. The phase read next is the loss itself and not yet gameover,
    // so the flight has to stop as soon as the run is lost.
    fly(scene, Skill::idle, 600000);
    const SceneState lost = state(scene);
    // The towers fire at an idle hero too: it is caught or shot down, whichever comes first.
    EXPECT_TRUE(lost.phase == "captured" || lost.phase == "destroyed") << *lost.phase;
    EXPECT_GT(scene.vars().distance_covered, before);
    EXPECT_GT(lost.distance, 0);
    // The hero keeps a fixed place in view while the world moves on, so its x must be exactly the
    // world's offset plus that place.
    EXPECT_EQ(scene.vars().world_X_offset + game::characterArea.xoffset, scene.heroObject()->x);
    EXPECT_GE(scene.heroObject()->y, game::characterArea.floor())
        << "an idle hero lies on the floor";
    shot("captured");
    // The phase is tested before each frame, so the loop stops at gameover; 600 frames bound the
    // wait, and the assert after it reports a loss that never gets there.
    for (int frame = 0; frame < 600 && state(scene).phase != "gameover"; ++frame)
        runFor(FRAME_TIME);
    ASSERT_EQ(state(scene).phase, "gameover");
    EXPECT_TRUE(services_->phone.idleTimer()) << "the screen may dim on the results";
}

TEST_F(GameSceneTest,
       UpToTheTitlePageOnlyTheMenuTuneAndTheAmbientLoopAreReadAndTheRunDecodesAhead) {
    Services& s = start();
    runBoot(s);
    runFor(2000);
    ASSERT_EQ(s.director.scene(), scenes::MENU);
    // Turns a sound's id into the path of its file; value() throws on an id the mixer does not
    // know, which fails the test at once.
    const auto path = [&](const std::string& id) { return s.mixer.soundFile(id).value().path; };
    // Held by reference, because the same set is looked at again after the scene has changed and
    // must show the files read since.
    const auto& read = engine().audio().filesRead();
    // The whole set is compared, so one file read too many fails as surely as one missing. The
    // comparator is spelled out because sets with different comparators are different types and do
    // not compare.
    EXPECT_EQ(read, (std::set<std::string, std::less<>>{
                        path("MENULOOP_INDEX"),
                        path(s.gamestate.getLoopIndex(s.gamestate.getLastLevelPlayed()))}));

    s.director.changeScene(scenes::GAME);
    // A single frame: decoding has to begin on entering the scene, not when a sound is first
    // wanted.
    runFor(FRAME_TIME);
    // The run's short effects are being decoded before their first play.
    for (const char* id : {"COIN_SOUND_INDEX", "HIT_SOUND_INDEX", "CHARACTER_YUPPIE_SOUND_INDEX"})
        EXPECT_TRUE(read.contains(path(id))) << id;
}

TEST_F(GameSceneTest, AThunderstormFlashesEveryTwelveToTwentyFourSecondsAndACalmSkyNever) {
    GameScene& scene = enter();
    runFor(600);
    World& world = *scene.world();
    // Counts flashes by their beginnings. A flash that lasts several frames counts once, and one
    // already running when the span starts is not counted.
    const auto flashesIn = [&](Millis span) {
        int flashes = 0;
        bool was = world.lightningRunning();
        for (Millis waited = 0; waited < span; waited += FRAME_TIME) {
            runFor(FRAME_TIME);
            // Adds one just in the frame where lightning runs now but did not in the frame before.
            flashes += world.lightningRunning() && !was;
            was = world.lightningRunning();
        }
        return flashes;
    };
    // Simulated records stand in for the real forecast, and the new weather is taken up by the
    // resetAll() that follows.
    scene.records().simulationVars = {.simulationLevel = parameters::SIMULATION_WEATHER,
                                      .weatherCondition =
                                          WeatherCondition{.condition = "thunderstorm"}};
    scene.resetAll();
    EXPECT_EQ(flashesIn(11'900), 0) << "not before twelve seconds";
    // With the quiet 11.9 s before it, this span ends 60.4 s after the reset. Gaps of 24 s put
    // flashes at 24 and 48 s, so at least two; gaps of 12 s put them at 12, 24, 36, 48 and 60 s,
    // so at most five.
    const int flashes = flashesIn(48'500);
    EXPECT_GE(flashes, 2) << "one at least every 24 s and its flash";
    EXPECT_LE(flashes, 5);

    // Just the condition is replaced; the simulation level set above stays in force. The 40 s that
    // follow are well over the longest gap of a storm, so a timer left running would show.
    scene.records().simulationVars.weatherCondition = WeatherCondition{.condition = "clear"};
    scene.resetAll();
    EXPECT_EQ(flashesIn(40'000), 0);
}

TEST_F(GameSceneTest, AFreezeThickensTheAirBackOverItsTenSecondsThenEnds) {
    GameScene& scene = enterPlay();
    ParallaxWorld& world = scene.world()->parallax();
    // The density before the freeze, which has to come back to this same value at the end.
    const double air = world.getAirDensity();
    // Type 2 is the freezing crystal; calling its animation directly spares the test from
    // collecting and spending one.
    scene.crystalAnimation(2);
    runFor(5000);
    EXPECT_GT(world.getAirDensity(), air) << "the frozen air clears and thickens back";
    // Brings the wait to 10.5 s, half a second past the end of the freeze.
    runFor(5500);
    EXPECT_FALSE(scene.vars().crystalPowers.freezeEndTime) << "the freeze is over";
    EXPECT_DOUBLE_EQ(world.getAirDensity(), air);
}

TEST_F(GameSceneTest, TheFirstRunLetsTheRemindersBeScheduled) {
    // Nothing is touched and no time passes: entering the scene must be enough to permit the
    // notifications.
    enter();
    EXPECT_TRUE(services_->notifications.status());
    const Reminder reminder{.name = "reminder"};
    // Zero is a valid result here, so the check is for zero or more and not for a true value.
    EXPECT_GE(services_->notifications.schedule(reminder, 60), 0)
        << "a suspend from here on can schedule its reminders";
}

TEST_F(GameSceneTest, TheCallToEscapePulsesOnlyUntilTheFirstTouch) {
    GameScene& scene = enter();
    runFor(600);
    const game::EscapeBanner& banner = *scene.escapeBanner();
    ASSERT_TRUE(banner.text());
    EXPECT_EQ(banner.text()->getText(), "Tap to escape!");
    const double H = scene.content().height;
    ASSERT_TRUE(banner.group());
    // The display's y grows downward, so this puts the text's foot on the lower edge of the
    // screen.
    EXPECT_DOUBLE_EQ(banner.group()->getY(), H - banner.text()->getHeight());
    ASSERT_TRUE(banner.animated());
    // It breathes between mostly and wholly opaque, grows by up to 5 % and turns from sunny
    // yellow to white: never a grey over the hills.
    const double low = game::EscapeBanner::LOWEST_OPACITY;
    // Both begin at the opposite end of the range, so the first frame already replaces them and
    // the loop finds the true extremes.
    double faintest = 1, brightest = 0;
    for (int frame = 0; frame < 100; ++frame) {
        runFor(FRAME_TIME);
        const double shown = banner.group()->getTransparency();
        faintest = std::min(faintest, shown);
        brightest = std::max(brightest, shown);
        // Maps the opacity from its range between low and 1 onto 0 to 1. Size must follow the same
        // pulse: at s = 0.5 the scale is 0.95 + 0.025 = 0.975, and at full opacity it is 1.
        const double s = (shown - low) / (1 - low);
        EXPECT_NEAR(banner.group()->getXScale(), 0.95 + 0.05 * s, 1e-9);
        const Color color = banner.text()->mainText().getColor().first;
        // Full red with some blue at least keeps the colour between yellow and white.
        EXPECT_DOUBLE_EQ(color.r, 255);
        EXPECT_GE(color.b, 63);
    }
    EXPECT_GE(faintest, low);
    // The pulse has to come close to both of its ends within the 100 frames; a banner that stands
    // still at one opacity would satisfy the limits but fail here.
    EXPECT_LT(faintest, low + 0.05);
    EXPECT_LE(brightest, 1);
    EXPECT_GT(brightest, 0.95);

    scene.pauseGame();
    EXPECT_FALSE(banner.animated()) << "a pause before the first touch stops it";
    EXPECT_DOUBLE_EQ(banner.group()->getTransparency(), 0);
    scene.resumeGame();
    EXPECT_TRUE(banner.animated()) << "the idle start is laid out again";

    // The pause and resume above must leave the run at its idle start, otherwise this would not be
    // the first touch.
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    ASSERT_EQ(state(scene).phase, "escaping");
    EXPECT_FALSE(banner.animated());
    runFor(1000);
    EXPECT_DOUBLE_EQ(banner.group()->getTransparency(), 0);
}

TEST_F(GameSceneTest, EachAttemptShowsTheNextSuggestionAndCountsItInTheSave) {
    GameScene& scene = enter();
    runFor(600);
    GameState& game = services_->gamestate;
    std::vector<std::string> keys = game.getSuggestions();
    // Fewer than four keys would be padded with empty strings by the resize below, so the test
    // stops here instead.
    ASSERT_GE(keys.size(), 4u);
    keys.resize(4);
    game.setSuggestions(keys);
    // The last of the four counts as shown, so the next attempt has to wrap round. Numbers start
    // at 1, while keys[0] is the first in the list.
    game.setLastSuggestion(4);
    // Reads the count from the database and not from the game state, to prove that it was saved.
    // The cast makes the value an integer however the column stores it, and -1 means there was not
    // exactly one row.
    const auto counted = [&] {
        const auto rows = services_->database.query(
            "SELECT CAST(value AS INTEGER) AS n FROM configuration WHERE name = 'last_suggestion'");
        return rows.size() == 1 ? std::get<std::int64_t>(rows[0].at("n")) : -1;
    };
    const std::int64_t before = counted();
    const game::SuggestionHeader& header = scene.suggestionHeader();
    ASSERT_TRUE(header.group());
    EXPECT_DOUBLE_EQ(header.group()->getTransparency(), 1);

    // The header must be hidden first, or its return after the restart would prove nothing.
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    EXPECT_DOUBLE_EQ(header.group()->getTransparency(), 0) << "the escape hides it";
    scene.pauseGame();
    scene.restartGame();
    // After the fourth of four comes the first again, and the save counts one more shown.
    EXPECT_EQ(game.getLastSuggestion(), 1);
    EXPECT_EQ(counted(), before + 1);
    EXPECT_DOUBLE_EQ(header.group()->getTransparency(), 1);
    // The translation marks its line breaks with a backslash followed by the letter n, so the
    // split looks for those two characters and not for a real newline.
    const std::vector<std::string> lines =
        utils::split(services_->translation.getLocalizedString(keys[0]), "\\n");
    ASSERT_EQ(header.lines(), static_cast<int>(lines.size()));
    // Under the plate and the caption.
    const auto& first = dynamic_cast<const ShadowText&>(header.group()->child(3));
    EXPECT_EQ(first.getText(), lines[0]);
    // Its top centre a twentieth of the screen down.
    const Box shown = header.group()->contentBounds();
    EXPECT_NEAR(shown.left + shown.width / 2, scene.content().width / 2, 1e-6);
    // On a screen 320 units high the top lies at 16.
    EXPECT_NEAR(shown.top, 0.05 * scene.content().height, 1e-6);
}

TEST_F(GameSceneTest, APauseInTheEscapeLosesNoEscapeTime) {
    GameScene& scene = enter();
    runFor(600);
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    runFor(1000);
    // Distance is the measure of escape time here: it must stand still through the pause.
    const double flown = scene.vars().distance_covered;
    scene.pauseGame();
    EXPECT_EQ(state(scene).phase, "paused");
    runFor(5000);
    EXPECT_DOUBLE_EQ(scene.vars().distance_covered, flown) << "nothing moves while paused";
    scene.resumeGame();
    EXPECT_EQ(state(scene).phase, "escaping");
    // About 5 s of escape have now been flown, but over 10 s have gone by on the clock. Had the
    // pause counted, the escape would be over, since it ends before 6.1 s.
    runFor(4000);
    EXPECT_EQ(state(scene).phase, "escaping") << "the paused span does not count";
    // Brings the flown time to about 6.5 s, past the end.
    runFor(1500);
    EXPECT_EQ(state(scene).phase, "playing");
}

TEST_F(GameSceneTest, HeldFingerLiftsTheHeroAndAQuickSwipeRightFiresAFullStar) {
    GameScene& scene = enterPlay();
    ASSERT_EQ(state(scene).phase, "playing");
    const Vec2 centre = engine().display().contentCenter();
    // The hero's y grows upward, unlike the y of objects on the display, so a higher value means
    // lifted.
    const double low = scene.heroObject()->y;
    touch(TouchEvent::Phase::began, centre);
    runFor(1000);
    EXPECT_GT(scene.heroObject()->y, low) << "a held finger lifts";
    touch(TouchEvent::Phase::ended, centre);

    // Fills the star meter by hand; firing the star has to empty it again.
    scene.vars().boostProgress = 1;
    const Vec2 right{centre.x + 100, centre.y};
    touch(TouchEvent::Phase::began, centre);
    // Three frames keep the touch short. Held much longer, the same movement would count as a hold
    // and not as a swipe.
    runFor(FRAME_TIME * 3);
    touch(TouchEvent::Phase::ended, right);
    EXPECT_TRUE(scene.vars().boostStartTimestamp);
    EXPECT_DOUBLE_EQ(scene.vars().boostProgress, 0);
    EXPECT_EQ(scene.records().achievementVars.starPowerUsed, 1);
    EXPECT_EQ(services_->achievements.getAchievement("almost")->percentComplete, 0)
        << "fired well ahead of the mothership";
}

TEST_F(GameSceneTest, AStarFiredWithTheMothershipOnTheHerosTailEarnsAlmost) {
    GameScene& scene = enterPlay();
    ASSERT_EQ(state(scene).phase, "playing");
    // The mothership a hundredth of the chase behind the hero: the bar all but empty.
    scene.mothershipObject()->x = scene.heroObject()->x + game::mothershipArea.xoffset -
                                  0.01 * game::mothershipArea.max_distance;
    // One frame lets the scene take in the new gap. The phase is then checked again, because a gap
    // this small must still leave the hero uncaught for the star to be fired.
    runFor(FRAME_TIME);
    ASSERT_EQ(state(scene).phase, "playing");
    scene.vars().boostProgress = 1;
    const Vec2 centre = engine().display().contentCenter();
    touch(TouchEvent::Phase::began, centre);
    runFor(FRAME_TIME * 3);
    touch(TouchEvent::Phase::ended, {centre.x + 100, centre.y});
    ASSERT_TRUE(scene.vars().boostStartTimestamp);
    EXPECT_EQ(services_->achievements.getAchievement("almost")->percentComplete, 100);
}

TEST_F(GameSceneTest, SwipesAreToldApartByLengthTimeAndDirection) {
    GameScene& scene = enterPlay();
    ASSERT_EQ(state(scene).phase, "playing");
    const Vec2 c = engine().display().contentCenter();
    // The shorter side is 320: a swipe must pass 32 units.
    struct Case {
        // Where the finger lifts; it goes down at the centre in each case.
        Vec2 to;
        // How long the finger stays down: 300 ms still makes a swipe, 800 ms does not.
        Millis time;
        // What checkDash() answers: 0 left, 1 right, 2 up, 3 down, -1 no swipe. Up is the smaller
        // y, as on the display.
        int code;
    } cases[] = {{{c.x - 40, c.y}, 300, 0},
                 {{c.x + 40, c.y}, 300, 1},
                 {{c.x, c.y - 40}, 300, 2},
                 {{c.x, c.y + 40}, 300, 3},
                 {{c.x + 40, c.y}, 800, -1},
                 {{c.x + 30, c.y}, 300, -1},
                 // A tie counts as vertical.
                 {{c.x + 40, c.y + 40}, 300, 3}};
    for (const Case& each : cases) {
        touch(TouchEvent::Phase::began, c);
        runFor(each.time);
        // Emptied before the finger lifts, so that a right swipe cannot fire the star and disturb
        // the cases after it.
        scene.vars().boostProgress = 0;
        touch(TouchEvent::Phase::ended, each.to);
        // Asked after the touch has ended, so the scene must still remember where it began and
        // ended. A move of 40 units passes the limit of 32, one of 30 does not.
        EXPECT_EQ(scene.checkDash(), each.code)
            << each.to.x << "," << each.to.y << " " << each.time;
    }
}

TEST_F(GameSceneTest, ALeftSwipeSpendsTheHighestReadyCrystalAndStillsItsSlot) {
    GameScene& scene = enterPlay();
    // A cast to a reference throws if the scene's HUD is of another type, so no null check is
    // needed.
    auto& hud = dynamic_cast<game::Hud&>(*scene.hud());
    game::GameVars& v = scene.vars();
    v.crystals_status.at(1, 1).collected = true;
    v.crystals_status.at(1, 2).collected = true;
    v.onCrystal = true;
    // The variables above were written directly, so the slot is lit and set breathing by hand to
    // match them.
    hud.crystalIndicator().setCrystal(2, true, 2);
    hud.crystalIndicator().onCrystal(2, true);
    const Vec2 c = engine().display().contentCenter();
    touch(TouchEvent::Phase::began, c);
    runFor(300);
    touch(TouchEvent::Phase::ended, {c.x - 40, c.y});
    EXPECT_TRUE(v.crystals_status.at(1, 2).used) << "the blue one, the higher type";
    EXPECT_FALSE(v.crystals_status.at(1, 1).used);
    // Cleared although the crystal of type 1 is still unspent.
    EXPECT_FALSE(v.onCrystal);
    EXPECT_FALSE(hud.crystalIndicator().breathing(2)) << "its slot breathes no more";
    // Shows that the spent crystal also took effect, as type 2 brings the freeze.
    EXPECT_TRUE(v.crystalPowers.freezeEndTime);
}

TEST_F(GameSceneTest, KeysStandInForTheFingerAndPressNothingThroughAnAlertOrThePausePage) {
    GameScene& scene = enterPlay();
    ASSERT_EQ(state(scene).phase, "playing");
    game::GameVars& v = scene.vars();
    // Gives back the engine's answer, which is true when something took the key. The alert checks
    // below depend on it.
    const auto key = [&](KeyEvent::Key which, KeyEvent::Phase phase) {
        return engine().key({.key = which, .phase = phase});
    };
    using Key = KeyEvent::Key;
    using Phase = KeyEvent::Phase;

    // Held, the climbing key lifts the hero as a held finger does.
    const double low = scene.heroObject()->y;
    EXPECT_TRUE(key(Key::climb, Phase::down));
    runFor(1000);
    EXPECT_GT(scene.heroObject()->y, low);
    EXPECT_TRUE(v.isImpulsing);

    // A swipe while it is held fires the full star, and the hold goes on after it.
    v.boostProgress = 1;
    // The swipe key goes down and up while the climbing key is still down, so the two must be
    // tracked apart.
    key(Key::swipeRight, Phase::down);
    key(Key::swipeRight, Phase::up);
    EXPECT_TRUE(v.boostStartTimestamp);
    EXPECT_DOUBLE_EQ(v.boostProgress, 0);
    EXPECT_TRUE(v.isImpulsing) << "still held";
    key(Key::climb, Phase::up);
    EXPECT_FALSE(v.isImpulsing);

    // Left spends the crystal.
    v.crystals_status.at(1, 1).collected = true;
    v.onCrystal = true;
    key(Key::swipeLeft, Phase::down);
    EXPECT_TRUE(v.crystals_status.at(1, 1).used);

    // Under an alert the keys that fly reach nothing, and Return answers it with its first button.
    std::optional<int> answered;
    // Declared after answered, which the callback holds by reference, so it is destroyed first at
    // the end of the test.
    Owner owner;
    engine().alerts().show("Title", "Text", {"No", "Yes"},
                           owner.guarded([&](const AlertEvent& event) { answered = event.index; }));
    // The answer is true although the hero does not move: the open alert takes the key.
    EXPECT_TRUE(key(Key::climb, Phase::down));
    EXPECT_FALSE(v.isImpulsing);
    key(Key::climb, Phase::up);
    EXPECT_TRUE(key(Key::confirm, Phase::down));
    runFor(FRAME_TIME);
    // Buttons count from 1, so the first one, No, gives 1. An alert that was not answered would
    // leave the optional empty and fail too.
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(engine().alerts().open());
    EXPECT_FALSE(key(Key::confirm, Phase::down)) << "no alert: Return does nothing";

    // Paused, the keys neither fly nor touch the page's buttons.
    scene.pauseGame();
    // Gives the pause page time to open, so the keys meet its buttons as a player would find them.
    runFor(1000);
    key(Key::climb, Phase::down);
    EXPECT_FALSE(v.isImpulsing);
    EXPECT_EQ(v.game_phase, GamePhase::paused);
    key(Key::swipeRight, Phase::down);
    EXPECT_EQ(v.game_phase, GamePhase::paused);
}

TEST_F(GameSceneTest, TheFirstEverEscapeHandsOverToTheTutorial) {
    // The argument makes this the first escape ever; without it the same 6.1 s end in the playing
    // phase.
    GameScene& scene = enter(true);
    runFor(600);
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    runFor(6100);
    EXPECT_EQ(state(scene).phase, "tutorial");
    EXPECT_TRUE(scene.wingmen().empty()) << "the tutorial flies alone";
}

TEST_F(GameSceneTest, QuittingLeavesTheSceneAndStopsItsSound) {
    GameScene& scene = enter();
    runFor(600);
    scene.quitGame();
    EXPECT_EQ(services_->director.scene(), scenes::GAME) << "the curtain closes first";
    // Long enough for the curtain to close and the menu to take over.
    runFor(700);
    // The menu opens on the levels, with music and an ambient loop of its own.
    EXPECT_EQ(services_->director.scene(), scenes::MENU);
    EXPECT_EQ(services_->gamestate.getTargetPage(), 3);
    EXPECT_FALSE(services_->mixer.currentSound("mothership"));
}

TEST_F(GameSceneTest, ARestartBeginsAFreshAttemptInTheSameScene) {
    GameScene& scene = enter();
    runFor(600);
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    // Past the escape, yet short enough that the idle hero has not been lost.
    runFor(7000);
    ASSERT_EQ(state(scene).phase, "playing");
    EXPECT_FALSE(services_->phone.idleTimer()) << "the screen stays lit in play";
    scene.pauseGame();
    EXPECT_TRUE(services_->phone.idleTimer()) << "and may dim on the pause page";
    scene.restartGame();
    // Checked before a frame has run: the restart itself must put the phase and the distance back.
    EXPECT_EQ(state(scene).phase, "touchtostart");
    EXPECT_DOUBLE_EQ(scene.vars().distance_covered, 0);
    // One frame is enough before the next first touch, against the 600 ms needed after entering
    // the scene.
    runFor(FRAME_TIME);
    ASSERT_TRUE(scene.hero());
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    EXPECT_EQ(state(scene).phase, "escaping");
}

TEST_F(GameSceneTest, TheHudShowsTheRunOnceTheEscapeIsOver) {
    GameScene& scene = enter();
    auto* hud = dynamic_cast<game::Hud*>(scene.hud());
    ASSERT_NE(hud, nullptr);
    runFor(600);
    EXPECT_DOUBLE_EQ(hud->group().getTransparency(), 0) << "hidden before the first touch";
    fly(scene, Skill::idle, 2 * FRAME_TIME);
    runFor(6200);
    ASSERT_EQ(state(scene).phase, "playing");
    EXPECT_DOUBLE_EQ(hud->group().getTransparency(), 1);
    runFor(3000);
    // The counter shows each digit of the distance as the frame loop last handed it over.
    const auto shown = static_cast<int>(game::shownDistance(scene.vars().distance_covered));
    // At least two digits are needed, or the check of the tens below would say nothing.
    ASSERT_GT(shown, 10);
    // Places count from the right, so 1 is the units: a distance of 57 shows 7 at place 1 and 5 at
    // place 2.
    EXPECT_EQ(hud->distanceCounter().shown(1), shown % 10);
    EXPECT_EQ(hud->distanceCounter().shown(2), shown / 10 % 10);
    const game::GameVars& v = scene.vars();
    EXPECT_NEAR(hud->energyBar().percentage(), v.pilot_energy / v.pilotStartEnergy, 1e-9);
    // A hit lowers the bar, and the hero's figure is told, for its worried look.
    scene.weaponCallbacks().hit(*scene.heroOnScreen(), 1, "missile", std::nullopt);
    ASSERT_LT(hud->energyBar().percentage(), 1);
    ASSERT_TRUE(scene.hero());
    // Compared exactly, as the figure must be handed the very number the bar shows.
    EXPECT_EQ(scene.hero()->energy, hud->energyBar().percentage());
    EXPECT_GT(hud->chaseBar().progress(), 0);
    EXPECT_NEAR(hud->powerBar().progress(), v.boostProgress, 1e-9);

    // The coins counter shows what the attempt has earned, not how many coins were picked up:
    // a tier-3 coin is worth two points, times 0.425 at level 1, times six to the credit.
    scene.vars().collected_objects = {};
    // With 37 coins the number picked up and the 189 earned differ in each digit, so showing the
    // wrong one cannot pass.
    scene.vars().collected_objects.at(game::ItemType::coin, 3).amount = 37;
    runFor(FRAME_TIME);
    const int coins = game::gainedCoins(scene.vars());
    ASSERT_EQ(coins, 189) << "37 x 2 x 0.425 x 6 = 188.7";
    EXPECT_EQ(hud->coinsCounter().shown(1), 9);
    EXPECT_EQ(hud->coinsCounter().shown(2), 8);
    EXPECT_EQ(hud->coinsCounter().shown(3), 1);
    EXPECT_EQ(state(scene).coins, coins);
    shot("hud");

    // Advice is put on screen just before the restart, so that there is something to clear.
    scene.tutorial()->suggestion().showSuggestion("Keep going");
    runFor(500);
    scene.pauseGame();
    scene.restartGame();
    // The counter gives no digit at all for a placeholder; a shown 0 would fail this check.
    EXPECT_FALSE(hud->distanceCounter().shown(1)) << "a restart shows placeholders again";
    EXPECT_DOUBLE_EQ(hud->group().getTransparency(), 0);
    EXPECT_DOUBLE_EQ(scene.tutorial()->suggestion().group()->getTransparency(), 0)
        << "no advice of the last attempt stays over the idle start";
}

TEST_F(GameSceneTest, OnLevelTwoAWaveSendsASaucerIntoTheShootingLayer) {
    GameScene& scene = enterPlay();
    ASSERT_EQ(state(scene).phase, "playing");
    auto* waves = dynamic_cast<game::Waves*>(scene.waves());
    ASSERT_NE(waves, nullptr) << "made with the shooting layer";
    EXPECT_TRUE(waves->carriers().empty()) << "level 1 has no waves";
    ASSERT_NE(dynamic_cast<FireLayer*>(scene.layers().shooting), nullptr);

    scene.vars().current_level = 2;
    // The level was changed in the middle of a run, and the next frame has to notice it.
    runFor(FRAME_TIME);
    ASSERT_FALSE(waves->carriers().empty()) << "the first frame on level 2 brings a wave";
    Millis flown = 0;
    // Flies until a saucer appears, for a minute at most, and gives up early if the hero is lost.
    // The time flown goes into the failure message.
    for (; flown < 60000 && waves->shooters().empty() && state(scene).phase == "playing";
         flown += FRAME_TIME)
        runFor(FRAME_TIME);
    ASSERT_FALSE(waves->shooters().empty()) << "after " << flown << " ms";
    const game::Shooter& saucer = waves->shooters().front();
    ASSERT_TRUE(saucer.figure);
    // Compares the objects themselves: the saucer must hang in this very layer, not in one like
    // it.
    EXPECT_EQ(saucer.figure->parent(), scene.layers().shooting);
    shot("wave");
}

} // namespace
} // namespace wobbletrek::testing_scenes
