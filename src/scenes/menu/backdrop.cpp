/*
 * Keeps the level Worlds behind the menu and moves their cameras. The group holds one child for
 * each level at the index of its number, either a placeholder or a built World, and create and
 * dispose swap the two in place so that the index stays true. After start, step runs on each
 * frame: it takes the height from the move set by setWorldTransition and the sideways shift from
 * the clock, and hands both to the Worlds that can be seen. The frame step ends with disposeAll or
 * the destructor.
 */
#include "scenes/menu/backdrop.h"

#include "shell/parameters.h"
#include "widgets/slider.h"

#include <cmath>

namespace wobbletrek::menu {
namespace {

constexpr double DRIFT_SHARE = 0.25;
constexpr double DRIFT_RATE = 0.00001;
constexpr Color SKY_TOP{150, 210, 255};

/// Keeps a level's place in the group until its World is built.
class Placeholder final : public Group {};

} // namespace

CameraStep stepCamera(const CameraMove& move, Millis t) {
    if (t > move.tEnd)
        return {.y = move.yEnd, .active = false};
    const double span = move.tEnd - move.tStart;
    const double change = move.yEnd - move.yStart;
    // A move of no length would divide by zero below, so it lands on its end height at once; a
    // later frame then ends it.
    if (span <= 0)
        return {.y = move.yEnd, .active = true};
    const double elapsed = t - move.tStart;
    // The curve is asked for the change alone, starting from 0, and the start height is added to
    // it. Without a curve the move is linear: from 0 to 100 over 1000 ms, 250 ms gives 25.
    if (move.easing)
        return {.y = move.yStart + move.easing(elapsed, span, 0, change), .active = true};
    return {.y = move.yStart + change * elapsed / span, .active = true};
}

double drift(Millis t) {
    using parameters::LEVEL_WIDTH;
    // The sine is 0 at time 0, so the drift starts from a quarter of a level width, the middle of
    // its range.
    return DRIFT_SHARE * LEVEL_WIDTH + DRIFT_SHARE * LEVEL_WIDTH * std::sin(t * DRIFT_RATE);
}

std::unique_ptr<Group> menuWorld(WorldParts parts, int level) {
    auto world = std::make_unique<World>(parts, 0);
    const int minutes = (level - 1) * parameters::LEVEL_TIME_DIFFERENCE;
    world->setCurrentTimeOffset(minutes / 60, minutes % 60);
    world->createLevel(level, level, level);
    return world;
}

Backdrop::Backdrop(Group& layer, Runtime& runtime, double width, double height, int lastPlayed,
                   WorldMaker maker)
    : runtime_(runtime), group_(layer.add<Group>()), lastPlayed_(lastPlayed),
      maker_(std::move(maker)), built_(parameters::TOTAL_LEVELS, false) {
    // The sky shows wherever no World is opaque: between cross-fades, before the first.
    Rect& sky = layer.add<Rect>(Size{width, height});
    sky.setPosition(width / 2, height / 2);
    sky.setColor(newGradient(SKY_TOP, WHITE, GradientDirection::down));
    // The sky was added after the group, so it is moved to index 1 to lie behind the Worlds.
    layer.insert(1, sky);
    for (int level = 1; level <= parameters::TOTAL_LEVELS; ++level)
        group_.add<Placeholder>();
}

Backdrop::~Backdrop() {
    frames_.cancel();
}

bool Backdrop::built(int level) const {
    return level >= 1 && level <= parameters::TOTAL_LEVELS &&
           built_[static_cast<std::size_t>(level - 1)];
}

Group& Backdrop::create(int level) {
    auto& child = static_cast<Group&>(group_.child(level));
    if (built(level))
        return child;
    // Built before the placeholder is removed, so a maker that throws leaves the group and its
    // flags as they were.
    std::unique_ptr<Group> world = maker_(level);
    if (level != lastPlayed_)
        world->setTransparency(0);
    group_.remove(child);
    Group& placed = group_.adopt(std::move(world));
    // Both child(level) here and the loop in step rely on the World standing at its level's index.
    group_.insert(level, placed);
    built_[static_cast<std::size_t>(level - 1)] = true;
    return placed;
}

void Backdrop::dispose(int level) {
    if (!built(level))
        return;
    auto& child = group_.child(level);
    child.dispose();
    group_.remove(child);
    group_.insert(level, group_.add<Placeholder>());
    built_[static_cast<std::size_t>(level - 1)] = false;
}

void Backdrop::disposeAll() {
    // Stopped first, so that no later frame moves a camera in a World that is gone.
    frames_.cancel();
    for (int level = parameters::TOTAL_LEVELS; level >= 1; --level)
        dispose(level);
}

void Backdrop::start() {
    xOffset_ = 0;
    yOffset_ = 0;
    frames_ =
        runtime_.enterFrame.add(guarded([this](const FrameEvent& event) { step(event.time); }));
}

void Backdrop::setWorldTransition(double from, double to, Millis duration) {
    const Millis now = runtime_.now();
    // This replaces a move still running, so a `from` other than the present height shows as a
    // jump.
    move_ = {.yStart = from,
             .yEnd = to,
             .tStart = now,
             .tEnd = now + duration,
             .easing = easing::inOutQuad,
             .active = true};
}

void Backdrop::step(Millis t) {
    if (move_.active) {
        const CameraStep at = stepCamera(move_, t);
        yOffset_ = at.y;
        move_.active = at.active;
    }
    for (int level = 1; level <= parameters::TOTAL_LEVELS; ++level) {
        if (!built(level))
            continue;
        // The maker may supply a plain Group, which has no camera; the cast then gives null and
        // the child is skipped.
        auto* world = dynamic_cast<World*>(&group_.child(level));
        // Hidden Worlds cost no camera work.
        if (world && world->getVisibility() && world->getTransparency() > 0)
            world->moveCamera({(level - 1) * parameters::LEVEL_WIDTH + xOffset_, yOffset_, 0});
    }
    // After the cameras: each frame moves them by the drift of the frame before.
    xOffset_ = drift(t);
}

std::vector<SlideBackground> Backdrop::backgrounds() {
    std::vector<SlideBackground> list;
    for (int level = 1; level <= parameters::TOTAL_LEVELS; ++level)
        list.push_back(
            {.create = guarded([this, level]() -> DisplayObject* { return &create(level); })});
    return list;
}

} // namespace wobbletrek::menu
