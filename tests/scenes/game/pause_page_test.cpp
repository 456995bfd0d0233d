/*
 * Drives the pause page inside a running game scene with touches, keys and simulated time, and
 * watches the phase of the run, the fade of the page, the mixer and the stored volume rows. Tests
 * begin with enter(), which boots the services and opens the scene; play() then takes the run past
 * the escape where a test needs real flight. Touches and keys take effect at once, while fades and
 * scene changes need runFor(), so the checks before and after a runFor() tell the two apart.
 * Several tests set the phase or a level in vars by hand to reach a state directly.
 */
#include "progress/configuration.h"
#include "scenes/fixture.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/pause_page.h"
#include "scenes/names.h"
#include "widgets/button.h"

namespace wobbletrek::testing_scenes {
namespace {

using game::GamePhase;
using game::GameScene;
using game::PausePage;
using Key = KeyEvent::Key;
using KeyPhase = KeyEvent::Phase;

// The tints a toggle is expected to show while its level is above zero and at zero.
constexpr Color ON{100, 255, 100};
constexpr Color OFF{255, 150, 100};

/// A run entered after a real boot, with the pause page built by the scene.
class PausePageTest : public ScenesTest {
protected:
    // Must be called before row() or anything else that uses services_. The tutorial switch is
    // cleared before the scene is entered, and the scene change needs a frame before current() is
    // the game scene. The null check is an EXPECT because an ASSERT returns without a value, which
    // a function returning a reference cannot do.
    GameScene& enter() {
        Services& s = start();
        runBoot(s);
        s.gamestate.setSwitchState("tutorial", 0);
        s.director.changeScene(scenes::GAME);
        runFor(FRAME_TIME);
        auto* scene = dynamic_cast<GameScene*>(s.director.current());
        EXPECT_NE(scene, nullptr);
        services_ = &s;
        runFor(600);
        return *scene;
    }

    /// Into play: the first touch, then the whole escape.
    void play(GameScene& scene) {
        // The touch has to begin and end to count as the first touch; the phase is asserted after
        // the wait because the tests that follow rely on real flight. A failed ASSERT here leaves
        // play() but not the test that called it.
        touch(TouchEvent::Phase::began, engine().display().contentCenter());
        touch(TouchEvent::Phase::ended, engine().display().contentCenter());
        runFor(6300);
        ASSERT_EQ(scene.vars().game_phase, GamePhase::playing);
    }

    // Stamps the event with the engine's present time and settles the runtime afterwards, so
    // callers can check the result without running a frame.
    void touch(TouchEvent::Phase phase, Vec2 at) {
        engine().display().getCurrentStage().dispatchTouch(
            {.phase = phase, .position = at, .time = engine().runtime().now()});
        engine().runtime().settle();
    }

    /// A finger on the button where the player sees it, as the driver's `press` does.
    void tap(const Button& button) {
        // The position comes from the bounds on screen and goes through the stage, so a tap can be
        // lost to a disabled button just as a real finger's would be.
        const Vec2 at = button.contentBounds().center();
        touch(TouchEvent::Phase::began, at);
        touch(TouchEvent::Phase::ended, at);
    }

    // Returns whether the game took the key; false leaves it to the platform.
    bool key(Key which, KeyPhase phase) { return engine().key({.key = which, .phase = phase}); }
    void back() {
        key(Key::back, KeyPhase::down);
        key(Key::back, KeyPhase::up);
    }

    PausePage& page(GameScene& scene) { return *scene.pausePage(); }

    // Casting to a reference makes a resting visual that is not a Shape throw, rather than yield a
    // null to be read.
    static Color tint(const Button& button) {
        return dynamic_cast<const Shape&>(*button.restingVisual()).getColor().first;
    }

    /// Pauses through the button and waits for the page to settle.
    void pause(GameScene& scene) {
        // 300 milliseconds outlast the fade. Before it ends the page is not enabled and taps on
        // its buttons are lost.
        tap(page(scene).pauseButton());
        runFor(300);
    }

    std::optional<std::string> row(std::string_view name) {
        return readRow(services_->database, name);
    }

    void shot(const std::string& name) { writeShot("pause-" + name); }

    Services* services_ = nullptr;
};

TEST_F(PausePageTest, ThePauseButtonStopsTheRunAndResumeCarriesOnWhereItStopped) {
    GameScene& scene = enter();
    play(scene);
    PausePage& p = page(scene);
    EXPECT_DOUBLE_EQ(p.group().getTransparency(), 0);
    EXPECT_FALSE(p.enabled());

    tap(p.pauseButton());
    EXPECT_EQ(scene.vars().game_phase, GamePhase::paused) << "at once, before the fade";
    EXPECT_FALSE(p.enabled()) << "only the end of the fade lets the page answer";
    runFor(300);
    EXPECT_DOUBLE_EQ(p.group().getTransparency(), 1);
    EXPECT_TRUE(p.enabled());
    EXPECT_TRUE(scene.buttons().isEnabled());
    shot("paused");

    // Noted once the run has stopped, so two more seconds must leave it exactly equal.
    const double flown = scene.vars().distance_covered;
    tap(p.pauseButton());
    runFor(2000);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::paused) << "a second pause does nothing";
    EXPECT_DOUBLE_EQ(scene.vars().distance_covered, flown);

    // Resume disables the page before it fades out, so the restart tap that follows at once finds
    // nothing to press. Had it been obeyed, the run would be back at touchtostart instead of
    // playing.
    tap(p.resumeButton());
    EXPECT_FALSE(p.enabled());
    tap(p.restartButton());
    runFor(300);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::playing) << "the second press was lost";
    EXPECT_DOUBLE_EQ(p.group().getTransparency(), 0);
    runFor(500);
    EXPECT_GT(scene.vars().distance_covered, flown);
}

TEST_F(PausePageTest, RestartBeginsAFreshAttemptAndQuitOpensTheLevelsPage) {
    GameScene& scene = enter();
    play(scene);
    PausePage& p = page(scene);
    pause(scene);
    tap(p.restartButton());
    // At 100 milliseconds the flash is still showing; by 600 the new attempt is in place with its
    // distance at zero and the page gone.
    runFor(100);
    EXPECT_GT(scene.flashCurtain()->getTransparency(), 0) << "the white flash covers the restart";
    runFor(500);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::touchtostart);
    EXPECT_DOUBLE_EQ(scene.vars().distance_covered, 0);
    EXPECT_DOUBLE_EQ(p.group().getTransparency(), 0);
    EXPECT_TRUE(p.pauseButton().isEnabled());

    // Paused before the first touch: the idle start again.
    pause(scene);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::paused);
    // Resume returns to the phase that was paused, so an attempt not yet begun waits for its first
    // touch again and does not start flying.
    tap(p.resumeButton());
    runFor(300);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::touchtostart);

    pause(scene);
    // Set to something other than 3 first, so that the 3 found at the end must come from leaving
    // through the levels button.
    services_->gamestate.setTargetPage(1);
    tap(p.levelsButton());
    runFor(1500);
    EXPECT_EQ(services_->director.scene(), scenes::MENU);
    EXPECT_EQ(services_->gamestate.getTargetPage(), 3);
}

TEST_F(PausePageTest, TogglesAndVolumeKeysMoveTheMixerAndTheStoredLevels) {
    GameScene& scene = enter();
    PausePage& p = page(scene);
    Mixer& mixer = services_->mixer;
    // The levels run from 0 to 10 and each step is worth 0.1 of volume, so the toggle's 5 is heard
    // as 0.5.
    scene.vars().musicLevel = 0;
    scene.vars().soundLevel = 3;
    pause(scene);

    // The toggles answer while the scene's buttons are off.
    scene.buttons().disable();
    tap(p.musicToggle());
    EXPECT_EQ(scene.vars().musicLevel, 5);
    EXPECT_DOUBLE_EQ(mixer.getChannelVolume("music01"), 0.5);
    EXPECT_DOUBLE_EQ(mixer.getChannelVolume("music02"), 0) << "the results music stays silent";
    EXPECT_EQ(row("music_volume"), "5");
    EXPECT_EQ(p.musicToggle().restingText()->getText(), "Music on");
    scene.buttons().enable();

    struct Step {
        Key key;
        int music, sound;
        std::string musicLabel;
        Color musicColor;
    };
    // Music starts from 0 and sound is still 3. One press up gives 1 and 4, one down gives 0 and
    // 3, and the next down holds music at 0 while sound goes on to 2. The label and tint of music
    // change as it leaves or reaches 0.
    scene.vars().musicLevel = 0;
    for (const Step& step :
         {Step{Key::volumeUp, 1, 4, "Music on", ON}, Step{Key::volumeDown, 0, 3, "Music off", OFF},
          Step{Key::volumeDown, 0, 2, "Music off", OFF}}) {
        SCOPED_TRACE(step.music);
        EXPECT_TRUE(key(step.key, KeyPhase::down)) << "the volume keys are taken";
        EXPECT_FALSE(key(step.key, KeyPhase::up));
        EXPECT_EQ(scene.vars().musicLevel, step.music);
        EXPECT_EQ(scene.vars().soundLevel, step.sound);
        EXPECT_EQ(row("music_volume"), std::to_string(step.music));
        EXPECT_EQ(row("sound_volume"), std::to_string(step.sound));
        // The sound level feeds three volumes, the sounds and ambient channels and the automatic
        // one, and they have to stay equal: level 4 puts 0.4 in each.
        EXPECT_DOUBLE_EQ(mixer.getChannelVolume("sounds"), step.sound * 0.1);
        EXPECT_DOUBLE_EQ(mixer.getChannelVolume("ambient"), step.sound * 0.1);
        EXPECT_DOUBLE_EQ(mixer.getAutoChannelVolume(), step.sound * 0.1);
        EXPECT_DOUBLE_EQ(mixer.getChannelVolume("music01"), step.music * 0.1);
        EXPECT_EQ(p.musicToggle().restingText()->getText(), step.musicLabel);
        EXPECT_EQ(tint(p.musicToggle()), step.musicColor);
        EXPECT_EQ(p.soundToggle().restingText()->getText(), "Sounds on");
        EXPECT_EQ(tint(p.soundToggle()), ON);
    }

    // A toggle goes between 0 and 5, whatever the keys had set.
    scene.vars().soundLevel = 8;
    // From 8 the first tap gives 0 and the second gives 5, not 8, so the level before muting is
    // not remembered.
    tap(p.soundToggle());
    EXPECT_EQ(scene.vars().soundLevel, 0);
    EXPECT_EQ(row("sound_volume"), "0");
    EXPECT_DOUBLE_EQ(mixer.getAutoChannelVolume(), 0);
    EXPECT_EQ(p.soundToggle().restingText()->getText(), "Sounds off");
    tap(p.soundToggle());
    EXPECT_EQ(scene.vars().soundLevel, 5);

    // At the top the level stays and nothing is written.
    scene.vars().soundLevel = 10;
    // A row that disagrees with the level makes a needless write visible: had the key stored 10
    // again, the 7 would be gone.
    writeRow(services_->database, "sound_volume", "7");
    key(Key::volumeUp, KeyPhase::down);
    EXPECT_EQ(scene.vars().soundLevel, 10);
    EXPECT_EQ(row("sound_volume"), "7");
    // The same press that left sound at 10 raised music from the 0 the steps ended on.
    EXPECT_EQ(scene.vars().musicLevel, 1) << "the two levels stop separately";
}

TEST_F(PausePageTest, AVolumeKeyKeepsTheOtherTuneQuietAndOnTheResultsPageTheGameTune) {
    GameScene& scene = enter();
    Mixer& mixer = services_->mixer;
    // The escape starts both tunes; the results tune waits silent.
    touch(TouchEvent::Phase::began, engine().display().contentCenter());
    touch(TouchEvent::Phase::ended, engine().display().contentCenter());
    runFor(2500);
    // Reads the volume in the audio engine and not the mixer's setting, so it tells what is really
    // playing on the channel.
    const auto heard = [&](const char* channel) {
        return engine().audio().volume(*mixer.channelIndex(channel));
    };
    ASSERT_GT(heard("music01"), 0);
    ASSERT_DOUBLE_EQ(heard("music02"), 0);
    scene.vars().musicLevel = 4;
    key(Key::volumeUp, KeyPhase::down);
    runFor(300);
    EXPECT_GT(heard("music01"), 0);
    EXPECT_DOUBLE_EQ(heard("music02"), 0);

    // In this phase the roles of the two tunes swap. Music goes from 5 to 6 with the next press,
    // so music02 must be set to 0.6 and music01 must fall silent.
    scene.vars().game_phase = GamePhase::gameover;
    mixer.fadeIn("music02", 100);
    runFor(300);
    ASSERT_GT(heard("music02"), 0);
    key(Key::volumeUp, KeyPhase::down);
    runFor(300);
    EXPECT_DOUBLE_EQ(heard("music01"), 0);
    EXPECT_GT(heard("music02"), 0);
    EXPECT_DOUBLE_EQ(mixer.getChannelVolume("music02"), 0.6);
}

TEST_F(PausePageTest, TheBackKeyPausesAndLeavesButNotDuringACaptureOrAFade) {
    GameScene& scene = enter();
    PausePage& p = page(scene);

    scene.vars().game_phase = GamePhase::captured;
    back();
    runFor(1000);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::captured) << "nothing during the capture";
    scene.vars().game_phase = GamePhase::touchtostart;

    // While the page fades in, neither the key nor its buttons answer.
    tap(p.pauseButton());
    back();
    runFor(300);
    EXPECT_EQ(services_->director.scene(), scenes::GAME);
    // An accepted back key disables the page at once, as the end of this test shows, so a page
    // that is enabled here did not act on the early key.
    EXPECT_TRUE(p.enabled());

    services_->gamestate.setTargetPage(1);
    back();
    EXPECT_FALSE(p.enabled());
    runFor(1500);
    EXPECT_EQ(services_->director.scene(), scenes::MENU);
    EXPECT_EQ(services_->gamestate.getTargetPage(), 3);
}

TEST_F(PausePageTest, TheBackKeyInPlayLeavesForTheLevelsPageWithoutShowingThePage) {
    GameScene& scene = enter();
    play(scene);
    services_->gamestate.setTargetPage(1);
    EXPECT_FALSE(key(Key::back, KeyPhase::down));
    EXPECT_FALSE(key(Key::back, KeyPhase::up)) << "the back key is left to the platform";
    // The run stops at once even though the page stays invisible, so nothing flies on while the
    // scene changes.
    EXPECT_EQ(scene.vars().game_phase, GamePhase::paused);
    EXPECT_DOUBLE_EQ(page(scene).group().getTransparency(), 0);
    runFor(1500);
    EXPECT_EQ(services_->director.scene(), scenes::MENU);
    EXPECT_EQ(services_->gamestate.getTargetPage(), 3);
}

TEST_F(PausePageTest, ASuspendInPlayShowsThePageAtOnce) {
    GameScene& scene = enter();
    play(scene);
    engine().suspend();
    EXPECT_EQ(scene.vars().game_phase, GamePhase::paused);
    // Checked with no time run since the suspend, so the page has to be shown without its fade.
    EXPECT_DOUBLE_EQ(page(scene).group().getTransparency(), 1);
    engine().resume();
    runFor(1000);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::paused) << "only the player resumes";
    EXPECT_TRUE(page(scene).resumeButton().isEnabled());
    EXPECT_TRUE(scene.buttons().isEnabled());
}

TEST_F(PausePageTest, TheNextLevelsHintShowsOnlyWhileThatLevelIsStillLocked) {
    GameScene& scene = enter();
    PausePage& p = page(scene);
    const double H = scene.content().height;
    // An empty name means the name is not checked for that case.
    struct Case {
        int current, next, unlocked;
        bool shown;
        std::string name;
    };
    // The hint is about level current % 15 + 1 and shows while fewer levels than that are
    // unlocked. Level 4 points to 5 and only 4 are open, so it shows; level 3 points to 4, already
    // open. Level 15 wraps to 1 and level 16 to 2, both long open, and 16 carries the name of
    // level 1.
    for (const Case& c :
         {Case{1, 1, 1, true, "Lollipop Hills"}, Case{4, 5, 4, true, ""}, Case{3, 3, 4, false, ""},
          Case{15, 15, 15, false, ""}, Case{16, 16, 15, false, "Lollipop Hills"}}) {
        SCOPED_TRACE(c.current);
        scene.vars().current_level = c.current;
        scene.vars().next_level = c.next;
        services_->gamestate.setUnlockedLevels(c.unlocked);
        // The fields above are set directly, so the page has to be told to read them again.
        p.update();
        EXPECT_EQ(p.hintShown(), c.shown);
        EXPECT_EQ(p.header().getText(), "Level " + std::to_string(c.current));
        if (!c.name.empty()) {
            EXPECT_EQ(p.levelName().getText(), c.name);
        }
        EXPECT_NEAR(p.rowY(), (c.shown ? 0.69 : 0.54) * H, 1e-9);
        ASSERT_FALSE(p.hintLines().empty());
        const Color line = p.hintLines().front()->mainText().getColor().first;
        // The colour follows whether next_level reaches the hinted level, even when the hint is
        // hidden. For level 1 the target is 2 and next is 1, so the line is grey; for level 4 it
        // is 5 against 5, so it is green.
        const bool met = c.next >= c.current % 15 + 1;
        EXPECT_EQ(line, (met ? Color{0, 225, 0} : Color{225, 225, 225}));
    }
    // Level 2's condition has two lines; the run already reaches level 5 in the second case.
    scene.vars().current_level = 1;
    p.update();
    EXPECT_EQ(p.hintLines().size(), 2U);
}

} // namespace
} // namespace wobbletrek::testing_scenes
