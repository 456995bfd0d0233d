/*
 * Moves a display object a little on each frame and can bring it back to rest. Starting settles
 * the object first, then listens to frames; each step computes the pose from the rest state and
 * the time since `started_`, never from the previous pose, so uneven frames add no drift.
 */
#include "world/animations.h"

#include "engine/core/runtime.h"

#include <cmath>

namespace wobbletrek {
namespace {

/// sin(19 (1 - p)^2) swings about three times, fast at first and slower towards the end.
constexpr double SHAKE_SWINGS = 19;
/// sin(12.6 p) over 2000 ms: a beat of about 997 ms.
constexpr double BREATHE_PACE = 12.6;
constexpr double BREATHE_X = 0.08;
constexpr double BREATHE_Y = 0.1;

} // namespace

IdleAnimation::IdleAnimation(Runtime& runtime, DisplayObject& target)
    : runtime_(runtime), target_(target) {}

IdleAnimation::~IdleAnimation() {
    ticks_.cancel();
    repeat_.cancel();
}

void IdleAnimation::listen() {
    ticks_.cancel();
    ticks_ =
        runtime_.enterFrame.add(guarded([this](const FrameEvent& event) { step(event.time); }));
}

// A second pause must change nothing: the listener is already cancelled, so it would record that
// none was running and `resume` would not bring it back.
void IdleAnimation::pause() {
    if (pausedAt_)
        return;
    pausedAt_ = runtime_.now();
    pausedWhileListening_ = ticks_.active();
    ticks_.cancel();
    repeat_.pause();
}

void IdleAnimation::resume() {
    if (!pausedAt_)
        return;
    // Started at 1000, paused at 1400 and resumed at 5000, the start becomes 4600 and the elapsed
    // time is still 400.
    started_ += runtime_.now() - *pausedAt_;
    pausedAt_.reset();
    repeat_.resume();
    if (pausedWhileListening_)
        listen();
}

void Shake::settle() {
    repeat_.cancel();
    quiet();
    started_ = runtime_.now();
    if (DisplayObject* target = target_.get()) {
        // Taken once only: a restart in mid-wobble would otherwise adopt the tilted angle as rest.
        if (!restAngle_)
            restAngle_ = target->getAngle();
        target->setAngle(*restAngle_);
    }
}

void Shake::start() {
    if (!target_)
        return;
    settle();
    listen();
    // Each run books the next, and `settle` cancels the booking, so restarting early never leaves
    // two chains.
    repeat_ = runtime_.timers.performWithDelay(PERIOD, guarded([this] { start(); }));
    running_ = true;
}

void Shake::stop() {
    settle();
    running_ = false;
}

void Shake::step(Millis now) {
    DisplayObject* target = target_.get();
    if (!target || !restAngle_)
        return quiet();
    const double p = (now - started_) / DURATION;
    if (p >= 1) {
        target->setAngle(*restAngle_);
        return quiet();
    }
    // Halfway through, sin(4.75) gives nearly -20 degrees; at the end the sine reaches 0, so the
    // object comes to rest without a jump.
    target->setAngle(*restAngle_ + ANGLE * std::sin(SHAKE_SWINGS * (1 - p) * (1 - p)));
}

void Breathe::settle() {
    quiet();
    started_ = runtime_.now();
    if (DisplayObject* target = target_.get()) {
        if (!restScale_)
            restScale_ = Vec2{target->getXScale(), target->getYScale()};
        target->setXScale(restScale_->x);
        target->setYScale(restScale_->y);
    }
}

void Breathe::start() {
    if (!target_)
        return;
    settle();
    listen();
    running_ = true;
}

void Breathe::stop() {
    settle();
    running_ = false;
}

void Breathe::step(Millis now) {
    DisplayObject* target = target_.get();
    if (!target || !restScale_)
        return quiet();
    const double k = std::sin(BREATHE_PACE * (now - started_) / DURATION);
    // Added, not multiplied: at the peak, scales of 1 become 1.08 and 1.1.
    target->setXScale(restScale_->x + BREATHE_X * k);
    target->setYScale(restScale_->y + BREATHE_Y * k);
}

} // namespace wobbletrek
