/// The live landscape behind the menu's pages: a World for each level, built when first needed,
/// drifting sideways under a camera that rises to the store and the social page.
#pragma once

#include "engine/core/easing.h"
#include "engine/core/runtime.h"
#include "engine/display/group.h"
#include "world/level.h"

#include <functional>
#include <optional>
#include <vector>

namespace wobbletrek {

struct SlideBackground;

namespace menu {

/// A camera move between two heights, on the application clock.
struct CameraMove {
    double yStart = 0;
    double yEnd = 0;
    Millis tStart = 0;
    Millis tEnd = 0;
    EasingFunction easing = nullptr;
    bool active = false;
};

/// The camera height at `t` of a move, and whether the move is still running then. A frame at
/// exactly `tEnd` still takes the curve; the move ends on the frame after.
struct CameraStep {
    double y;
    bool active;
};
CameraStep stepCamera(const CameraMove& move, Millis t);

/// The sideways drift at `t`: between 0 and half a level width, about once every ten minutes.
double drift(Millis t);

/// Holds the sky rectangle and one child for each level, 1 to 15, in level order: a placeholder
/// until that level's World is asked for. Only the World of the level played last stays opaque
/// when built; the level carousel fades the others in and out.
class Backdrop : public Owner {
public:
    /// Builds a World on first use; tests give one that builds something light.
    using WorldMaker = std::function<std::unique_ptr<Group>(int level)>;

    Backdrop(Group& layer, Runtime& runtime, double width, double height, int lastPlayed,
             WorldMaker maker);
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    /// The level's World, built on the first call; later calls answer the same one.
    Group& create(int level);
    bool built(int level) const;
    /// Disposes the level's World and puts a placeholder back in its place.
    void dispose(int level);
    /// Everything, as the scene leaves: every World disposed, the drift stopped.
    void disposeAll();

    /// The frame step starts; stageXOffset and stageYOffset from 0.
    void start();
    /// Starts a move from `from` (not from the present height) to `to`, from now.
    void setWorldTransition(double from, double to, Millis duration);

    std::vector<SlideBackground> backgrounds();

    double stageXOffset() const { return xOffset_; }
    double stageYOffset() const { return yOffset_; }
    const CameraMove& transition() const { return move_; }
    Group& group() { return group_; }

private:
    void step(Millis t);

    Runtime& runtime_;
    Group& group_;
    int lastPlayed_;
    WorldMaker maker_;
    std::vector<bool> built_;
    double xOffset_ = 0;
    double yOffset_ = 0;
    CameraMove move_;
    Listener frames_;
};

/// The World of a level as the menu shows it: its own hour of the day, its own terrain.
std::unique_ptr<Group> menuWorld(WorldParts parts, int level);

} // namespace menu
} // namespace wobbletrek
