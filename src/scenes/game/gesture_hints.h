/// The hand that shows the player a gesture: it taps twice for a touch, or strokes across the
/// screen for a swipe, leaving rings at its fingertip.
#pragma once

#include "actors/character.h"
#include "engine/core/callback.h"
#include "engine/core/events.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"

#include <optional>
#include <string_view>

namespace wobbletrek::game {

enum class Gesture { touch, dashLeft, dashRight };

/// The image of the hand over the layer of its rings; the hints move and fill them.
class GestureHand {
public:
    static constexpr Size HAND{62, 100};
    /// The hand's opacity while a hint moves it.
    static constexpr double posAlpha = 0.85;

    GestureHand(Display& display, Group& parent, Runtime& runtime);

    /// Null once the scene has let the hand go.
    Image* hand() const { return hand_.get(); }
    ParticleLayer* particles() const { return particles_.get(); }
    /// Where the hand rests: (W/2, 0.6 H).
    Vec2 home() const { return home_; }
    /// Where the rings start: the fingertip, near the top of the picture.
    Vec2 fingertip() const;

private:
    Weak<Group> group_;
    Weak<ParticleLayer> particles_;
    Weak<Image> hand_;
    Vec2 home_;
};

/// Runs one hint at a time from a frame listener of its own, registered at most once.
class GestureHints : public Owner {
public:
    struct Period {
        Millis period;
        /// The moving part at the start of each period.
        Millis animationPeriod;
    };
    static constexpr Period touchVars{2000, 500};
    static constexpr Period dashLeftVars{1000, 500};
    static constexpr Period dashRightVars{1000, 500};

    GestureHints(Runtime& runtime, Display& display, GestureHand& hand, ParticleSink& rings);

    /// "touch", "dashLeft" or "dashRight"; another name runs no hint. With `ms` the hint stops
    /// that many milliseconds later. Any hint running stops first.
    void startAnimation(std::string_view name, std::optional<Millis> ms = std::nullopt);
    /// Stops the hint, lets its rings go and puts the hand home.
    void stopAnimation();
    /// The hand home and clear, no period running.
    void resetGestures();

    bool running() const { return running_; }
    std::optional<Gesture> current() const { return current_; }

    void update(const FrameEvent& event);

private:
    void touchUpdate(Millis t);
    void dashUpdate(Millis t, bool leftwards);
    /// Starts a new period when none runs or the last one is over; the time into it.
    Millis periodTime(Millis t, const Period& period);
    void ring(Millis duration, double thickness);

    Runtime& runtime_;
    double W_, H_;
    GestureHand& hand_;
    ParticleSink& rings_;
    std::optional<Gesture> current_;
    std::optional<Millis> last_gesture_start;
    std::optional<Millis> stopAfter;
    int touchStep_ = 0;
    bool running_ = false;
    Listener frames_;
};

} // namespace wobbletrek::game
