/// The run's scene: owns the layers, the records, the world with the hero and the mothership, and
/// drives each frame and each attempt; the parts it hands the run to plug in below.
#pragma once

#include "actors/character.h"
#include "actors/mothership.h"
#include "actors/weapons.h"
#include "scenes/game/autopilot.h"
#include "scenes/game/run_records.h"
#include "scenes/scene.h"
#include "widgets/button_group.h"
#include "world/level.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {
class Services;
} // namespace wobbletrek

namespace wobbletrek::game {

class FeedTarget;
class PausePage;
struct RunStart;
struct Crew;
struct Flyer;
class Figure;
class FlyerFigure;
class ResultsPage;
class Tutorial;
class LevelBanner;
class CrashSites;
class EscapeBanner;
class SuggestionHeader;

/// The scene's groups. The three layers of the root, bottom to top, and the groups the figures
/// and effects draw into. They stand as long as the scene.
struct SceneLayers {
    Group* world = nullptr;
    /// The touch layer, and the tractor beam while it shines.
    Group* input = nullptr;
    /// The popup layer first, then the HUD, the pages and the curtains.
    Group* overlay = nullptr;
    /// Explosions, sparks, rings and floating texts.
    Group* popup = nullptr;
    /// The figures' trails; shown through a world record at the hero's depth.
    Group* particles = nullptr;
    /// The figures' missiles and the shooting enemies; shown through a static world record.
    Group* shooting = nullptr;
};

/// The pickups and powers: switches a power on or off and tests what the hero touches.
class PowersPart {
public:
    virtual ~PowersPart() = default;
    virtual void setCharacterPhase(PowerFlag kind, bool on) = 0;
    /// The last step of a playing frame.
    virtual void collisionDetection(const FrameEvent& event) = 0;
    /// A crystal power spent by a left swipe, type 1 to 3.
    virtual void crystalAnimation(int type) = 0;
    /// A new attempt: the start bonus may be taken again.
    virtual void newAttempt() {}
    /// The start-bonus row during the escape at progress p, 0 to 1; none hides it.
    virtual void escapeFrame(std::optional<double> /*p*/) {}
};

/// The enemy waves and their carriers.
class WavesPart {
public:
    virtual ~WavesPart() = default;
    virtual bool hasSpawns() const = 0;
    virtual void enemiesLoop(const FrameEvent& event) = 0;
    virtual void createEnemiesWave() = 0;
    /// Moves the carriers every frame, whatever the phase.
    virtual void moveCarriers(const FrameEvent& event, Millis dt) = 0;
    /// A restart: every carrier and shooting enemy goes.
    virtual void reset() = 0;
};

/// Places collectables and towers ahead of the hero.
class FeederPart {
public:
    virtual ~FeederPart() = default;
    virtual void update() = 0;
    /// The reset of an attempt.
    virtual void reset() {}
    /// A level boundary: the populator takes the stretch's difficulty.
    virtual void setDifficulty(int /*difficulty*/) {}
};

/// The heads-up display: what the frame loop and the attempt flow show on it.
class HudPart {
public:
    virtual ~HudPart() = default;
    virtual void updateDistance(double shown) = 0;
    virtual void updateEnergy(double fraction) = 0;
    /// Values outside 0..1 leave the chase bar as it is.
    virtual void updateProgress(double lead) = 0;
    virtual void updateCoins(double coins) = 0;
    /// `p` is what the star meter shows; `ready` once the boost can be fired.
    virtual void updatePower(double p, bool ready) = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual void reset() = 0;
};

/// The end of a run and its rescue offers: the capture and destruction sequences, then either a
/// rescue (`GameScene::justSaved`) or the results.
class RescuePart {
public:
    virtual ~RescuePart() = default;
    virtual void animateCaptured() = 0;
    virtual void animateDestroyed() = 0;
    /// The scene is torn down or the attempt restarted: cancel the offer timer.
    virtual void cancel() = 0;
    /// An explosion at a point of the content area.
    virtual void emitExplosion(Vec2 at) = 0;
    /// One mote of the freeze's dust, rising from the bottom edge.
    virtual void emitFreezeDust() = 0;
};

/// The weapons' three questions; the scene forwards its callbacks here once it is set.
class WeaponsPart {
public:
    virtual ~WeaponsPart() = default;
    virtual SeekAnswer seek(std::string_view kind, Vec2 at, std::optional<double> angle) = 0;
    virtual Struck check(Vec2 at, std::string_view kind, std::optional<double> angle) = 0;
    virtual void hit(Vec2 at, double damage, std::string_view kind,
                     std::optional<double> angle) = 0;
};

/// Constructed when the director enters "app.pages.game", destroyed when it leaves. Each attempt
/// begins in `touchtostart`: the first touch starts the escape, which hands over to play.
class GameScene : public Scene, public Autopilot {
public:
    GameScene(Group& view, Services& services);
    ~GameScene() override;

    /// Feeds the run through another feeder from now on; a test's own layout.
    void setFeeder(std::unique_ptr<FeederPart> part) { feeder_ = std::move(part); }

    // What the parts share.
    HudPart* hud() const { return hud_.get(); }
    /// The call to touch the screen before the escape.
    const EscapeBanner* escapeBanner() const;
    /// The next suggestion, over the idle start.
    const SuggestionHeader& suggestionHeader() const;
    FeederPart* feeder() const { return feeder_.get(); }
    PowersPart* powers() const { return powers_.get(); }
    /// Made with the shooting layer, when the world first shows it.
    WavesPart* waves() const { return waves_.get(); }
    Services& services() const { return services_; }
    RunRecords& records() { return records_; }
    const RunRecords& records() const { return records_; }
    GameVars& vars() { return records_.gameVars; }
    const GameVars& vars() const { return records_.gameVars; }
    const SceneLayers& layers() const { return layers_; }
    /// Null only while the scene is torn down.
    World* world() const { return world_; }
    /// The figures, while the world shows them.
    Character* hero() const;
    Mothership* mothership() const;
    WorldObject* heroObject() const { return heroObject_.get(); }
    WorldObject* mothershipObject() const { return mothershipObject_.get(); }
    /// The one formation: the leader and the wingmen, with their flight records. The scene moves
    /// them, the run's rules damage, promote and bring them back.
    Crew& crew() { return *crew_; }
    const Crew& crew() const { return *crew_; }
    std::vector<Flyer>& wingmen();
    /// Wingmen alive with a figure.
    int getFriendPilotsAmount() const;
    /// Points each member at its figure while the world shows it, follows a change of leader,
    /// and lets go of records whose member has left. Called before the rules act.
    void seatCrew();
    /// The spin-out of a destroyed figure: it turns and fades, then `done` runs.
    void spinOut(Figure& figure, std::function<void()> done);
    /// Takes the figure's record out of the world.
    void removeFigure(Figure& figure);
    /// A burst of sparks at a content position.
    void emitExplosion(Vec2 at);
    /// Starts the red flash of a hit, or starts it again.
    void damageFlash();
    /// The flash's frame: it fades out over `damageFlashDuration`.
    void updateDamageAnimation(const FrameEvent& event);
    /// Holds the escape's frames while the player is asked to buy a start bonus, or lets them go.
    void holdEscape(bool held);
    /// Records the outcome of a caught or destroyed attempt, once: the phase becomes `gameover`.
    /// False in any other phase, or when the save refused it.
    bool gameOver();
    /// Forwards to the weapons part; guarded by the scene, so a late missile asks nobody.
    WeaponCallbacks weaponCallbacks();
    /// The hero's screen position, when it has a figure.
    std::optional<Vec2> heroOnScreen() const;
    Size content() const { return content_; }
    /// The first flight's script, and the hand and advice text that every run shows.
    Tutorial* tutorial() const { return tutorial_.get(); }
    LevelBanner* levelBanner() const { return levelBanner_.get(); }
    /// The friends' wrecks of this attempt; none in the tutorial.
    CrashSites* crashSites() const { return crashSites_.get(); }
    /// Where the feed places its items, once a feeder that can is plugged in.
    FeedTarget* feedTarget() const;
    /// Through the powers part; without one only the boost's flag is kept.
    void switchPower(PowerFlag kind, bool on);
    void crystalAnimation(int type);
    Millis now() const;
    /// Every button of the scene's pages answers only while it is enabled.
    ButtonGroup& buttons() { return buttons_; }
    PausePage* pausePage() const { return pausePage_.get(); }
    /// The white flash of a restart.
    DisplayObject* flashCurtain() const;
    /// Whether the touch layer flies the hero.
    void setTouchEnabled(bool on);
    ResultsPage* resultsPage() const { return results_.get(); }

    // The attempt.
    /// A wingman far behind the hero; answers its place in `wingmen` from 1.
    int createFriend(int pilot, double xStart);
    void startGame();
    void startTutorial();
    void pauseGame();
    void resumeGame();
    void restartGame();
    /// The sky modes that first arrivals left waiting become the player's.
    void unlockPendingModes();
    /// Leaves for the menu.
    void quitGame();
    /// The run is lost; `deathCause` is set.
    void justLoose();
    /// A rescue is complete: play goes on.
    void justSaved();
    /// A caught or destroyed attempt is over: its outcome is saved and the results are shown;
    /// `social` leaves for the menu's social page, where coins can be earned.
    void showResults(bool social = false);
    /// Fades out, tears the scene down and changes scene.
    void exitScene(std::string_view scene);
    /// Lays out the start of an attempt: the hero hidden at its place, the mothership idle.
    /// The records of a new attempt, from the save as it is now.
    void resetRecords();
    void resetAll();
    /// The world clock follows the level and the distance flown.
    void updateWorldSimulation();
    /// The hero's vertical speed; positive moves it down.
    double heroVelocity() const { return heroVelocity_; }
    void setHeroVelocity(double velocity) { heroVelocity_ = velocity; }

    // Input.
    /// Swipe codes: -1 none, 0 left, 1 right, 2 up, 3 down.
    int checkDash() const;
    void touchScreen(const TouchEvent& event);
    /// The keyboard's stand-ins for the finger: `climb` held as a touch, the swipes as a quick
    /// stroke across the middle. True when the scene took the key.
    bool keyGesture(const KeyEvent& event);

    // The frame.
    void mainLoop(const FrameEvent& event);

    void report(SceneState& state) const override;
    Autopilot* autopilot() override { return this; }
    std::vector<Touch> step(Skill skill) override;
    bool over() const override;
    /// Where on the screen the autopilot aims: the height of the next item ahead, or of the next
    /// star, if any.
    std::optional<double> nextItemHeight(bool starsOnly = false) const;
    /// The swipe the autopilot makes now: 0 left, 1 right.
    std::optional<int> wantedSwipe(Skill skill) const;
    /// How the hero can move on the screen in the next frames, for the expert's eye for shots.
    std::optional<Outlook> outlook() const;

private:
    struct Impl;
    /// What the attempt started from: its bests, crystal types and progression.
    const RunStart& runStart() const;
    FigureServices figureServices();
    Character& makeFigure(Group& parent, int pilot);
    void createWorld();
    void createLevels();
    void addHero();
    void enterScene();
    void playAmbient();
    void readyGame();
    void teardown();
    void onSystemEvent(const SystemEvent& event);
    void mothershipRolling(const FrameEvent& event);
    void escapeFromMothership();
    /// Whether the escape flies by day or by night, in the world's clock.
    void tellEscapeTime();
    void updateEscape(const FrameEvent& event);
    void placeCamera();
    void eachFigure(void (Character::*what)());
    /// The next flash of a storm, at a random moment that suits the storm.
    void armLightning();
    void pauseWorld();
    void resumeWorld();
    void spendCrystal();
    void fireStar(Millis at, bool counted);
    void gameLoop(const FrameEvent& event);
    /// Builds the run's rules over the crew and plugs them in.
    void plugRun();
    FlyerFigure* seatOf(const Figure& figure);
    FlyerFigure* activeSeat(int pilot);
    void flyWingmen(const FrameEvent& event, Millis dt, Vec2 leader);
    /// The camera has passed the end of the run level: the next one is decided and built.
    void crossLevel();
    void firstArrival();
    void stretchAchievements();

    Services& services_;
    Size content_;
    RunRecords records_;
    SceneLayers layers_;
    World* world_ = nullptr;
    double heroVelocity_ = 0;
    Weak<WorldObject> heroObject_;
    Weak<WorldObject> mothershipObject_;
    std::unique_ptr<Crew> crew_;
    /// The world side of each member, and of a figure spinning out after it left the crew.
    std::vector<std::unique_ptr<FlyerFigure>> seats_;
    std::unique_ptr<PowersPart> powers_;
    std::unique_ptr<WavesPart> waves_;
    std::unique_ptr<FeederPart> feeder_;
    std::unique_ptr<HudPart> hud_;
    std::unique_ptr<RescuePart> rescue_;
    std::unique_ptr<WeaponsPart> weapons_;
    ButtonGroup buttons_;
    std::unique_ptr<PausePage> pausePage_;
    std::unique_ptr<ResultsPage> results_;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Tutorial> tutorial_;
    std::unique_ptr<LevelBanner> levelBanner_;
    std::unique_ptr<CrashSites> crashSites_;
    void createMilestones();
};

} // namespace wobbletrek::game
