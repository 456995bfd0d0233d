/// The menu's star burst and bounce that greet an unlock.
#pragma once

#include "engine/core/callback.h"
#include "world/particle.h"

#include <optional>

namespace wobbletrek {

class Display;
class Group;
class Random;
class Runtime;
class SpriteManager;
class Transition;

namespace menu {

/// The stars fly from a ring round the centre of the screen, behind the pages.
class MenuEffects : public Owner {
public:
    static constexpr int BURST = 20;
    static constexpr double GROW = 1.25;
    static constexpr double GROW_TIME = 200;
    static constexpr double SETTLE_TIME = 500;

    MenuEffects(Group& layer, Display& display, Runtime& runtime, Random& random,
                const SpriteManager& sprites, Transition& transition);

    /// Swells the slide, lets it bounce back and calls `onDone`; twenty stars burst meanwhile.
    void unlockSlide(DisplayObject& slide, Action onDone);
    ParticleLayer& particles() { return particles_; }
    void dispose();

private:
    Display& display_;
    Transition& transition_;
    ParticleLayer& particles_;
    std::optional<Emitter> emitter_;
};

} // namespace menu
} // namespace wobbletrek
