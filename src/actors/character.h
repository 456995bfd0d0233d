/// The hero figure: a pilot seated in a ship, with its particle layers, effects, sounds, faces,
/// voices, hit reactions and power-up visuals, run from one frame listener.
#pragma once

#include "actors/eye.h"
#include "engine/core/color.h"
#include "engine/core/easing.h"
#include "engine/core/events.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "shell/device.h"
#include "shell/mixer.h"
#include "shell/sprites.h"
#include "world/particle.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// The five voices a pilot may have; the sound and the mouth's window go with each.
enum class Voice { voiceA, voiceB, voiceC, voiceD, voiceE };
std::optional<Voice> voiceNamed(std::string_view name);

/// What the particles of one emission are like. A figure keeps one record per emitter and changes
/// only what an effect names, so a setting left alone keeps the value that the last effect gave it.
struct EmitterSettings {
    double minRange = 0;
    double maxRange = 0;
    double thickness = 1;
    double thicknessRange = 0;
    Millis duration = 0;
    /// A frame of the particle sheet by name; empty draws a circle.
    std::string particle;
    double initScale = 1;
    double endScale = 0;
    double initAlpha = 1;
    double endAlpha = 0;
    Color color = WHITE;
    std::optional<Color> variation;
    Vec2 emissionRange;
    double emissionDistance = 0;
    double startAngle = 0;
    double endAngle = 360;
    double spin = 0;
    EasingFunction easing = easing::linear;
    EasingFunction spinEasing = easing::linear;
    bool rotation = true;
    /// None draws as the layer does.
    std::optional<BlendMode> blend;
};

/// Where the figure's particles come from: the world's emitters, or a recorder in a test.
class ParticleSink {
public:
    virtual ~ParticleSink() = default;
    /// A layer that particles fly in: `pause`, `resume` and `dispose` act on its particles.
    virtual std::unique_ptr<DisplayObject> makeLayer() = 0;
    /// Sends one particle from `at`, in the layer's coordinates, into a layer made by `makeLayer`
    /// or the owner's particle layer.
    virtual void emit(const EmitterSettings& settings, DisplayObject& layer, Vec2 at) = 0;
};

/// The game's particle sink: the world's emitter over the particle sheet, and its particle layers.
class WorldParticles : public ParticleSink {
public:
    WorldParticles(Runtime& runtime, Display& display, const SpriteManager& sprites,
                   Random& random);

    std::unique_ptr<DisplayObject> makeLayer() override;
    /// Into a particle layer, or into the first particle layer of a group, made if it has none.
    void emit(const EmitterSettings& settings, DisplayObject& layer, Vec2 at) override;

    static SheetOptions sheetOptions();

private:
    Runtime& runtime_;
    std::optional<Emitter> emitter_;
};

/// The two colours that a pilot asks of its hull.
struct ShipColors {
    Color primary = WHITE;
    Color secondary = WHITE;
};

/// What a figure's parts are made with.
struct FigureServices {
    Runtime& runtime;
    Display& display;
    const SpriteManager& sprites;
    Random& random;
    Mixer& mixer;
    /// The image files that the eyes' masks come from.
    ImageDensity density{"", 1};
    /// The power level 1..5 of "star", "shield", "cloak", "magnet" or "life"; 1 without it.
    std::function<int(std::string_view kind)> powerLevel;
};

/// The record that the figure shares with its pilot: the pilot reads and writes the voice and
/// face state here, and asks for its colours through `processColor`.
struct CharacterContext {
    FigureServices services;
    /// Pilot number 1..4.
    int identifier = 1;
    std::optional<Color> customColor;
    bool noPilot = false;
    /// The voice pitch; each pilot sets its own.
    double pitch = 1;
    Expression lastExpression = Expression::happy;
    /// Start of the voice in progress, stamped by the pilot on its first frame.
    std::optional<Millis> voiceTimestamp;
    double voiceRatio = 1;
    /// Its grey while the figure is in black and white, else the colour itself.
    std::function<Color(Color)> processColor;
};

/// What a hull builder is handed.
struct ShipContext {
    FigureServices services;
    /// Hull number 1..4.
    int identifier = 1;
    std::function<Color(Color)> processColor;
    ShipColors colorScheme;
    /// Set by the hull once a pilot sits in it.
    bool withPilot = false;
};

/// A pilot as the figure drives it. The builders of the four pilots make these in content units:
/// each sheet frame shown at 1 / its sheet's density, so that the figure keeps its size whichever
/// density a sheet falls back to, and the figure's scale needs no correction for the screen.
class PilotFigure : public Group {
public:
    /// The particle of the engine trails, a frame name of the particle sheet.
    std::string propulsion = "cloud";
    /// The hull that carries this pilot, and its colours.
    std::optional<int> shipId;
    std::optional<ShipColors> shipColors;

    virtual void refreshColors() {}
    /// Turns the eyes toward a point of the content area.
    virtual void lookAt(Vec2 /*point*/, double /*focus*/) {}
    virtual void setExpression(Expression) {}
    /// The idle blink and bob, called every frame while the figure stands.
    virtual bool hasStanding() const { return false; }
    virtual void standing(const FrameEvent&) {}
    /// The mouth of one voice, called every frame from the start of the voice.
    virtual bool hasVoice(Voice) const { return false; }
    virtual void voice(Voice, const FrameEvent&) {}
    virtual void reset() {}
    /// Lets go of the pilot's sheets; its parts stay until the figure is removed.
    void dispose() override {}
};

/// A hull as the figure drives it. The builders of the four hulls make these, in content units
/// as the pilots are.
class ShipFigure : public Group {
public:
    /// Seats the pilot, once; the hull owns it from then on.
    virtual void setPilot(std::unique_ptr<PilotFigure> pilot) = 0;
    virtual void refreshColors() {}
    virtual bool hasStanding() const { return false; }
    virtual void standing(const FrameEvent&) {}
    virtual void alarmOn() {}
    virtual void alarmOff() {}
    virtual void shieldOn(std::optional<Color> /*color*/) {}
    virtual void shieldOff() {}
    virtual void reset() {}
    /// Lets go of the hull's sheet; its layers stay until the figure is removed.
    void dispose() override {}
};

/// Each makes the pilot, or the hull, that its context's `identifier` names; nothing when it
/// cannot, and the figure then seats a plain round or shows the pilot without a hull.
struct FigureBuilders {
    std::function<std::unique_ptr<PilotFigure>(CharacterContext&)> pilot;
    std::function<std::unique_ptr<ShipFigure>(ShipContext&)> ship;
};

/// The four pilots and the four hulls of the game.
FigureBuilders standardFigures();

struct CharacterOptions {
    /// Pilot number, held to 1..4.
    int identifier = 1;
    /// Hull number, held to 1..4; it matters only without a pilot, since a pilot names its hull.
    int ship = 1;
    /// The effects' scale until `setScale`.
    double scale = 1;
    /// Where the boost trails fly; the figure sweeps it on reset, pause, resume and defeat.
    DisplayObject* particleLayer = nullptr;
    /// The ship's primary colour, for a pilot builder.
    std::optional<Color> customColor;
    /// The ship alone, with a plain round in the pilot's seat.
    bool noPilot = false;
};

/// A colour whose missing channels read as full.
struct PartialColor {
    std::optional<double> r;
    std::optional<double> g;
    std::optional<double> b;
};

struct SpeakOptions {
    /// Multiplies the voice's own pitch, and then the pilot's on the "character" channel.
    std::optional<double> pitch;
    std::string channel = "character";
};

/// The kinds of power whose visuals take their colour from the power level.
enum class PowerKind { engine, shield, cloak, magnet, life };

/// The figure never moves or decides by itself: its owner places and scales it, writes `speed` and
/// `energy`, calls its reactions, pauses and resumes it, and disposes of it before removing it.
struct RingPop;

class Character : public Group {
public:
    Character(FigureServices services, FigureBuilders builders, ParticleSink& particles,
              CharacterOptions options);
    ~Character() override;

    /// In the game's speed units, compared with the world's speed.
    std::optional<double> speed;
    /// 0..1: what the figure has left.
    std::optional<double> energy;

    // The idle loop and the voices.
    /// Only "stand" starts anything: the idle loop of the pilot and the hull.
    void play(std::string_view name);
    void stop();
    void speak(Voice voice, SpeakOptions options = {});
    /// A voice that the game does not know only silences the voice in progress.
    void speak(std::string_view voice, SpeakOptions options = {});

    void showShip();
    void hideShip();
    void showPilot();
    void hidePilot();
    /// Scales the ship and sizes every effect to it.
    void setScale(double scale);
    void setBW(bool blackAndWhite);

    void reset();
    void pause() override;
    void resume() override;
    /// Ends every loop, sound and emitter; afterwards only removal from the parent is left.
    void dispose() override;

    // Reactions.
    void onHit();
    void onProtectedHit();
    void captured();
    void destroyed();
    enum class Rescue { captured, destroyed };
    void saved(Rescue how);
    /// Exhaust puffs of a lift impulse.
    void propulsion(int puffs);
    void setEngineColor(Color color);
    void setPowerColor(PowerKind kind, Color color);

    // Power-up visuals.
    void setBoostIntensity(double intensity);
    void startBoost();
    void stopBoost();
    void startCombo();
    void stopCombo() { stopBoost(); }
    void shieldPop();
    void startShield(std::optional<Millis> duration);
    void stopShield();
    void cloakPop();
    void startCloak(std::optional<Millis> duration);
    void stopCloak();
    void magnetPop();
    void startMagnet(std::optional<Millis> duration);
    void stopMagnet();
    void crystalPop(PartialColor color);
    void startCrystal(PartialColor color = {});
    void stopCrystal();
    void regenerationPop();
    void startRegeneration();
    void stopRegeneration();
    void lifeCollected();

    void setExpression(Expression expression);
    void setExpression(std::string_view name) { setExpression(expressionNamed(name)); }
    /// Turns the pilot's eyes toward a point of the content area.
    void lookAt(Vec2 point, double focus);

    // What the figure is showing.
    bool onBoost() const { return onBoost_; }
    bool onShield() const { return onShield_; }
    bool onCloak() const { return onCloak_; }
    bool onMagnet() const { return onMagnet_; }
    bool onCrystal() const { return onCrystal_; }
    bool onRegeneration() const { return onRegeneration_; }
    bool isHit() const { return onHit_; }
    bool hasLoop(std::string_view name) const { return loops_.contains(name); }
    int loopCount() const { return static_cast<int>(loops_.size()); }
    /// How many sounds the figure holds a handle of.
    int soundCount() const { return static_cast<int>(sounds_.size()); }
    double boostIntensity() const { return boostIntensity_; }
    /// How much the boost's comet tail shows, 0 to 1.
    double streakOpacity() const { return streak_ ? streak_->getTransparency() : 0; }
    double characterScale() const { return characterScale_; }
    Color powerColor(PowerKind kind) const { return colors_[static_cast<std::size_t>(kind)]; }
    const CharacterContext& context() const { return *context_; }
    ShipFigure& ship() { return *ship_; }
    PilotFigure& pilot() { return *pilot_; }
    const EmitterSettings& emitter(std::string_view name) const;

    // The frame-loop registry: every effect of the figure runs from one frame listener.
    /// A name already registered keeps its first function. Adds the listener if it is off.
    void subscribeToLoop(std::string name, std::function<void(const FrameEvent&)> function);
    /// Never removes the listener, even when the registry empties.
    void unsubscribeToLoop(std::string_view name);

    // Sounds: the figure keeps the last handle of each sound id it started.
    void playSound(std::string_view id, SoundOptions options = {});
    void stopSound(std::string_view id);

private:
    struct Emitters {
        EmitterSettings generic;
        EmitterSettings boostEngine1;
        EmitterSettings boostEngine2;
        EmitterSettings propulsion;
    };

    void mainLoop(const FrameEvent& event);
    void listen();
    void deafen();
    void adaptRangeToSpeed();
    void cleanParticleLayers();
    void emit(const EmitterSettings& settings, DisplayObject& layer, Vec2 at = {});
    /// The shield's and the magnet's pop: one look, two sets of numbers.
    void ringPop(const RingPop& look);
    /// "worried" when the energy runs low, else "calm".
    void restExpression();
    void alarmEnded(int reaction);
    void sweepOwnerLayer(void (DisplayObject::*what)());
    void sweepLayers(void (DisplayObject::*what)());
    Color processColor(Color color) const;
    Color levelColor(std::string_view kind) const;
    double pilotWidth() const;
    double pilotHeight() const;

    // The shared ticking of shield, cloak and magnet.
    struct TimedVisual;
    void startTimed(TimedVisual& visual, std::optional<Millis> duration);
    void stopTimed(TimedVisual& visual);
    void updateStreak();
    void boostTick(const FrameEvent& event, bool combo);

    FigureServices services_;
    ParticleSink& particles_;
    std::unique_ptr<CharacterContext> context_;
    ShipContext shipContext_;
    Weak<DisplayObject> particleLayer_;
    DisplayObject* back_ = nullptr;
    DisplayObject* front_ = nullptr;
    /// The star boost's comet tail behind the ship, shown while the boost trail is.
    DisplayObject* streak_ = nullptr;
    bool streakOn_ = false;
    ShipFigure* ship_ = nullptr;
    PilotFigure* pilot_ = nullptr;
    Emitters emitters_;
    std::array<Color, 5> colors_;
    std::map<std::string, std::function<void(const FrameEvent&)>, std::less<>> loops_;
    std::map<std::string, SoundHandle, std::less<>> sounds_;
    Listener frames_;
    bool blackAndWhite_ = false;
    bool disposed_ = false;
    double characterScale_ = 1;
    double boostIntensity_ = 1;
    bool onBoost_ = false;
    bool onShield_ = false;
    bool onCloak_ = false;
    bool onMagnet_ = false;
    bool onCrystal_ = false;
    bool onRegeneration_ = false;
    bool onHit_ = false;
    /// Tells the end of this reaction's alarm from that of one cut short before it.
    int hitReaction_ = 0;
    std::optional<Millis> lastBoostUpdate_;
    std::optional<Millis> crystalLastLoopUpdate_;
    std::optional<Millis> regenerationLastLoopUpdate_;
    std::unique_ptr<TimedVisual> shield_;
    std::unique_ptr<TimedVisual> cloak_;
    std::unique_ptr<TimedVisual> magnet_;
};

} // namespace wobbletrek
