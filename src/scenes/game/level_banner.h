/// The banner that greets a level reached for the first time: the leading pilot over turning
/// ray lights, with the level's name, popping in the middle of the screen for a moment.
#pragma once

#include "actors/character.h"
#include "engine/core/callback.h"
#include "engine/core/timers.h"
#include "engine/display/display.h"
#include "world/effects.h"

#include <optional>
#include <vector>

namespace wobbletrek {
class Services;
}

namespace wobbletrek::game {

class LevelBanner : public Owner {
public:
    /// Its scale while hidden.
    static constexpr double HIDDEN_SCALE = 0.1;
    static constexpr Millis SOUND_DELAY = 320;
    static constexpr Millis POP_TIME = 1000;
    static constexpr Millis HOLD_TIME = 1500;
    static constexpr Millis FADE_TIME = 500;

    /// `pilot` is the one leading the flight team when the scene is built; a restart keeps it.
    LevelBanner(Services& services, Group& parent, FigureServices figures, ParticleSink& particles,
                int pilot);
    ~LevelBanner();
    LevelBanner(const LevelBanner&) = delete;
    LevelBanner& operator=(const LevelBanner&) = delete;

    /// The level's name on its two lines.
    void update(int level);
    /// Names the level, pops the banner in, holds it, and lets it go again.
    void show(int level);
    /// Stops the ray lights and any tween or sound still to come.
    void cancel();

    Group* group() const { return group_.get(); }
    bool raysTurning() const;
    /// The two lines shown, top first.
    std::vector<std::string> lines() const;

private:
    void animate();
    void deanimate();

    Services& services_;
    Weak<Group> group_;
    Weak<Raylights> rays_;
    Weak<Group> text_;
    double figureHeight_ = 0;
    std::vector<std::string> lines_;
    std::vector<int> tweens_;
    Timer sound_;
};

} // namespace wobbletrek::game
