/// What the game gives the engine: its start, its frame work, and what the driver may ask of it.
#pragma once

#include "engine/core/events.h"
#include "engine/core/math.h"
#include "engine/display/object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class Engine;

/// The keys of the driver's `state` that only the scenes know. Empty fields print as null.
struct SceneState {
    std::string scene;
    std::optional<int> page;
    /// The scene takes input.
    bool ready = false;
    std::optional<std::string> phase;
    std::optional<int> level;
    double distance = 0;
    double score = 0;
    /// The coins the attempt has earned so far, as its counter shows them.
    int coins = 0;
    std::int64_t credit = 0;
    /// On the screen, in content units.
    std::optional<Vec2> hero;
    /// The leader's energy as a share of its full energy.
    std::optional<double> energy;
    /// The powers on now: "boost", "combo", "shield", "cloak", "magnet".
    std::vector<std::string> powers;
    /// Wingmen flying with a figure.
    std::optional<int> wingmen;
    /// Tweens running now.
    int tweens = 0;
};

/// How well the driver's autopilot plays.
enum class Skill { idle, casual, expert };

/// Plays a run by touches, as a player would; the game scene provides it.
class Autopilot {
public:
    struct Touch {
        TouchEvent::Phase phase;
        Vec2 position;
    };

    virtual ~Autopilot() = default;
    /// Called before each frame while flying: the touches to make now.
    virtual std::vector<Touch> step(Skill skill) = 0;
    /// True once the run is lost and flying can stop.
    virtual bool over() const = 0;
};

class Host {
public:
    virtual ~Host() = default;

    /// Called once, when every service of the engine is up: bind the game's services, show the
    /// first scene.
    virtual void start(Engine& engine) = 0;
    /// Called at the start of every frame, before the engine's own frame work.
    virtual void frame(const FrameEvent&) {}

    virtual SceneState sceneState() const { return {}; }
    /// Null where no run can be flown now.
    virtual Autopilot* autopilot() { return nullptr; }
};

} // namespace wobbletrek
