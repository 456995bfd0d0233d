/// A screen, a mixer that keeps time without a device, a recorder of particles and stand-in pilots
/// and hulls, so that a figure can be driven frame by frame.
#pragma once

#include "actors/character.h"
#include "engine/audio/audio.h"
#include "engine/core/missing.h"
#include "engine/display/fonts.h"
#include "engine/system/folders.h"
#include "shell/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wobbletrek::testing {

/// Holds what was emitted into it until it is disposed.
class RecordingLayer : public DisplayObject {
public:
    // What is in the air now, as opposed to `RecordingSink::emitted`, which keeps the full
    // history. Disposing the layer empties this list and leaves the history alone.
    std::vector<EmitterSettings> flying;
    bool paused = false;
    // An empty box, so the layer adds nothing to the measured size of whatever holds it.
    Box localBounds() const override { return {}; }
    void pause() override { paused = true; }
    void resume() override { paused = false; }
    void dispose() override { flying.clear(); }
};

// One call of `emit`. The record owns nothing and can outlast its layer, so `layer` is good for
// comparing and should be dereferenced only while the layer is known to exist.
struct Emission {
    EmitterSettings settings;
    DisplayObject* layer;
    Vec2 at;
};

// Stands in for the particle system: it notes each emission and draws nothing.
class RecordingSink : public ParticleSink {
public:
    std::vector<Emission> emitted;
    std::unique_ptr<DisplayObject> makeLayer() override {
        return std::make_unique<RecordingLayer>();
    }
    void emit(const EmitterSettings& settings, DisplayObject& layer, Vec2 at) override {
        emitted.push_back({settings, &layer, at});
        // Layers of another type are accepted as well. Their emissions are found in `emitted`
        // alone.
        if (auto* recording = dynamic_cast<RecordingLayer*>(&layer))
            recording->flying.push_back(settings);
    }
    // Counts emissions whose particle name matches exactly, not the particles each of them would
    // release.
    int count(std::string_view particle) const {
        int n = 0;
        for (const auto& emission : emitted)
            n += emission.settings.particle == particle;
        return n;
    }
};

/// What the figure asked of its pilot.
struct PilotLog {
    // Adds up over all the pilots of a test, while the identifier and colour below are those of
    // the pilot built last.
    int built = 0;
    int identifier = 0;
    std::optional<Color> customColor;
    std::vector<Expression> expressions;
    std::vector<Vec2> looks;
    std::map<Voice, int> voiceFrames;
    int standing = 0;
    int resets = 0;
    int disposed = 0;
};

// What the figure asked of its ship. As with the pilot's log, all ships of a test write to the
// same one, and the last one built sets the identifier and scheme.
struct ShipLog {
    int identifier = 0;
    ShipColors scheme;
    int alarmOn = 0;
    int alarmOff = 0;
    // Keeps its value after the shield goes off, so read it together with `shieldShown`. Empty can
    // also mean that the shield was turned on without a colour.
    std::optional<Color> shield;
    bool shieldShown = false;
    int standing = 0;
    int refreshes = 0;
    int disposed = 0;
};

/// A 40 by 60 pilot whose voices are all there; pilot 3 speaks lower, as the real one does.
class StandInPilot : public PilotFigure {
public:
    // The rectangle is centred on the origin. Besides its own fields the constructor writes the
    // pitch back into the context, which is how it reaches whoever made the pilot.
    StandInPilot(Display& display, CharacterContext& context, PilotLog& log)
        : context_(context), log_(log) {
        display.newRect(*this, -20, -30, 40, 60);
        propulsion = "heart";
        shipId = context.identifier;
        shipColors = ShipColors{context.customColor.value_or(Color{100, 150, 255}), {255, 255, 0}};
        context.pitch = context.identifier == 3 ? 0.95 : 1;
        ++log.built;
        log.identifier = context.identifier;
        log.customColor = context.customColor;
    }
    void lookAt(Vec2 point, double) override { log_.looks.push_back(point); }
    void setExpression(Expression expression) override {
        log_.expressions.push_back(expression);
        // The context is shared with the figure, so the face is left there as well as in the log.
        context_.lastExpression = expression;
    }
    bool hasStanding() const override { return true; }
    void standing(const FrameEvent&) override { ++log_.standing; }
    bool hasVoice(Voice) const override { return true; }
    void voice(Voice voice, const FrameEvent& event) override {
        // Only the first frame of a voice sets the time. With calls at 500 and 520 it stays 500,
        // so the time since the start can be worked out until something clears it.
        if (!context_.voiceTimestamp)
            context_.voiceTimestamp = event.time;
        ++log_.voiceFrames[voice];
    }
    void reset() override { ++log_.resets; }
    void dispose() override { ++log_.disposed; }

private:
    // Held by reference: the context and the log must both outlive the pilot.
    CharacterContext& context_;
    PilotLog& log_;
};

/// A 100 by 80 hull.
class StandInShip : public ShipFigure {
public:
    StandInShip(Display& display, ShipContext& context, ShipLog& log) : log_(log) {
        display.newRect(*this, -50, -40, 100, 80);
        log.identifier = context.identifier;
        log.scheme = context.colorScheme;
    }
    // The ship becomes the pilot's owner by taking it in as a child. A null pilot is ignored.
    void setPilot(std::unique_ptr<PilotFigure> pilot) override {
        if (pilot)
            adopt(std::move(pilot));
    }
    void refreshColors() override { ++log_.refreshes; }
    bool hasStanding() const override { return true; }
    void standing(const FrameEvent&) override { ++log_.standing; }
    void alarmOn() override { ++log_.alarmOn; }
    void alarmOff() override { ++log_.alarmOff; }
    void shieldOn(std::optional<Color> color) override {
        log_.shieldShown = true;
        log_.shield = color;
    }
    void shieldOff() override { log_.shieldShown = false; }
    void dispose() override { ++log_.disposed; }

private:
    ShipLog& log_;
};

class HeroFixture : public ::testing::Test {
protected:
    // The members below are complete by the time this body runs. The named channels are reserved
    // before the sounds are added, and "ogg" is appended as it is, so a stem has to end in its own
    // dot.
    HeroFixture() {
        mixer.init({.background = true});
        for (const auto& channel : CHANNELS)
            mixer.reserveChannel(channel.name);
        for (const auto& entry : SOUND_CATALOGUE)
            mixer.addSound(entry.id, {.path = std::string(entry.stem) + "ogg", .gain = entry.gain});
    }

    // The power level is looked up at each call, so a test may change `powerLevels` after the
    // figure is built. A kind that is not listed counts as level 1.
    FigureServices services() {
        return {.runtime = runtime,
                .display = display,
                .sprites = sprites,
                .random = random,
                .mixer = mixer,
                .powerLevel = [this](std::string_view kind) {
                    const auto found = powerLevels.find(std::string(kind));
                    return found == powerLevels.end() ? 1 : found->second;
                }};
    }

    // Both builders write into the fixture's logs, which is where a test reads what the figure
    // did.
    FigureBuilders standIns() {
        return {.pilot =
                    [this](CharacterContext& context) {
                        return std::make_unique<StandInPilot>(display, context, pilotLog);
                    },
                .ship =
                    [this](ShipContext& context) {
                        return std::make_unique<StandInShip>(display, context, shipLog);
                    }};
    }

    // The scale is set after construction and so overrides whatever the figure chose, which keeps
    // distances in a test equal to content units.
    Character& figure(CharacterOptions options = {}) {
        Character& made = stage().add<Character>(services(), standIns(), sink, options);
        made.setScale(1);
        return made;
    }

    Stage& stage() { return display.getCurrentStage(); }

    /// Whether the device plays anything on that named channel.
    bool sounding(std::string_view channel) const {
        // A name the mixer does not know gives false, just like a silent channel. A misspelt name
        // would therefore satisfy a test that expects silence.
        const auto index = mixer.channelIndex(channel);
        return index && audio.isActive(*index);
    }

    // The clock moves before the frame runs, so the first frame comes at `FRAME_TIME` and not at
    // 0. Afterwards `clock` is the time of the last frame, which tests pass on to ask for a state
    // at this moment.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock += FRAME_TIME;
            runtime.runFrame(clock);
        }
    }
    /// Runs frames until `done` holds or `most` have passed; how many ran.
    template <class Done>
    int framesUntil(Done done, int most = 300) {
        // The condition is tested after a frame, so the least result is 1 even when it held from
        // the start.
        for (int i = 1; i <= most; ++i) {
            frames(1);
            if (done())
                return i;
        }
        // One more than the limit, so running out of frames differs from succeeding on the last
        // one: with 100 allowed, 100 is success and 101 is failure.
        return most + 1;
    }

    // The order of these members matters. Later ones are built from earlier ones, and destruction
    // runs from the bottom up.
    Runtime runtime;
    Folders folders{{WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES}};
    Fonts fonts;
    Missing missing;
    RecordingSink sink;
    PilotLog pilotLog;
    ShipLog shipLog;
    std::map<std::string, int> powerLevels;
    // The sound outlives the screen, whose figures hold its handles.
    Audio audio{runtime, folders, missing, AudioOutput::none};
    Mixer mixer{runtime, audio, {480, 320}};
    Random random{1};
    Display display{runtime, folders, fonts, missing, ScreenMetrics{.content = {480, 320}}};
    SpriteManager sprites{display, folders};
    Millis clock = 0;
};

} // namespace wobbletrek::testing
