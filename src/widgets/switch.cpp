/*
 * Turns touches on a background into flips of a lever between state 0 and state 1. The first event
 * of a touch fixes the range the lever may travel, later ones drag it within that range, and the
 * last settles the state. A followed touch holds its id, the stage focus and the group's lock, so
 * finishing, disabling and disposing each give back all three.
 */
#include "widgets/switch.h"

#include <algorithm>
#include <string>

namespace wobbletrek {
namespace {

/// A touch this short is a tap, whatever the lever did.
constexpr Millis TAP_TIME = 150;
constexpr Color LEVER_GREY{50, 50, 50};

bool ends(TouchEvent::Phase phase) {
    return phase == TouchEvent::Phase::ended || phase == TouchEvent::Phase::cancelled;
}

DisplayObject& makeBackground(Display& display, Group& parent, const SwitchOptions& options) {
    if (!options.background.empty())
        return display.newImageRect(parent, options.background, options.width, options.height);
    return display.newRect(parent, -options.width / 2, -options.height / 2, options.width,
                           options.height);
}

DisplayObject& makeLever(Display& display, Group& parent, const SwitchOptions& options) {
    if (!options.slider.empty() && options.sliderWidth)
        return display.newImageRect(parent, options.slider, *options.sliderWidth, options.height);
    Rect& lever = display.newRect(parent, 0, 0, options.width / 2, options.height);
    lever.setColor(LEVER_GREY);
    return lever;
}

} // namespace

// Members are set in the order the header declares them: `options_` is filled first and the later
// ones read it, not the moved-from parameter. By default a switch 200 wide moves the lever's left
// edge between -100 and 0.
Switch::Switch(WidgetKit& kit, SwitchOptions options)
    : kit_(kit), options_(std::move(options)), group_(options_.group),
      xStart_(options_.xStart.value_or(-options_.width / 2)), xEnd_(options_.xEnd.value_or(0)),
      background_(makeBackground(kit_.display, *this, options_)),
      lever_(makeLever(kit_.display, *this, options_)) {
    lever_.setReferencePoint(ReferencePoint::centerLeft);
    lever_.setPosition(xStart_, 0);

    kit_.pressables.add(guarded([this] {
        return Pressable{.name = options_.name,
                         .position = contentBounds().center(),
                         .visible = shownOnStage(*this),
                         .enabled = enabled_ && (!group_ || group_->isEnabled())};
    }));
}

bool Switch::enable() {
    if (enabled_)
        return false;
    enabled_ = true;
    listener_ =
        background_.touch.add(guarded([this](const TouchEvent& event) { return onTouch(event); }));
    return true;
}

bool Switch::disable() {
    if (!enabled_)
        return false;
    enabled_ = false;
    listener_.cancel();
    letGo();
    unlockGroup();
    return true;
}

void Switch::dispose() {
    unlockGroup();
    listener_.cancel();
    letGo();
}

void Switch::setState(int state) {
    if (state != 0 && state != 1)
        return;
    state_ = state;
    moveLever(state == 1 ? xEnd_ : xStart_);
}

void Switch::moveLever(double left) {
    lever_.setX(left);
}

bool Switch::onTouch(const TouchEvent& event) {
    const bool passes = enabled_ && (!group_ || group_->lock(group_.get()));
    if (!passes) {
        // The group may refuse the lock in the middle of a touch. When that touch ends, the lever
        // goes back to its state's end and `onSwitch` hears nothing.
        if (ends(event.phase) && touchId_ == event.id)
            letGo();
        return false;
    }
    if (event.phase == TouchEvent::Phase::began) {
        kit_.display.getCurrentStage().setFocus(&background_, event.id);
        touchId_ = event.id;
        startTime_ = event.time;
        startX_ = event.position.x;
        const double travel = xEnd_ - xStart_;
        // Offsets count from the end where the lever rests. With ends at -100 and 0, state 0
        // allows 0 to 100 from -100, and state 1 allows -100 to 0 from 0.
        low_ = state_ == 0 ? 0 : -travel;
        high_ = state_ == 0 ? travel : 0;
        base_ = state_ == 0 ? xStart_ : xEnd_;
        return false;
    }
    if (touchId_ != event.id)
        return false;
    if (event.phase == TouchEvent::Phase::moved) {
        moveLever(base_ + std::clamp(event.position.x - startX_, low_, high_));
        return false;
    }
    settle(event);
    touchId_.reset();
    Stage& stage = kit_.display.getCurrentStage();
    // Focus that has passed to another object meanwhile is left alone.
    if (stage.focus(event.id) == &background_)
        stage.setFocus(nullptr, event.id);
    unlockGroup();
    return true;
}

void Switch::settle(const TouchEvent& event) {
    if (startTime_ + TAP_TIME >= event.time) {
        const int flipped = 1 - state_;
        // The state is set before the callback runs, so `getState` already gives the new value
        // there.
        setState(flipped);
        kit_.write("SWITCH STATE AUTOMATIC TO " + std::to_string(flipped));
        options_.onSwitch(flipped);
        return;
    }
    kit_.write("SWITCH STATE MANUAL FROM " + std::to_string(state_));
    const double moved = lever_.getX() - base_;
    // The nearer end wins. In state 1 with a travel of 100, a drag of -60 is 40 from the low end
    // and 60 from the high one, so the state becomes 0. At exactly -50 neither test holds and the
    // lever springs back.
    if (moved - low_ < high_ - moved && state_ == 1) {
        setState(0);
        options_.onSwitch(0);
    } else if (moved - low_ > high_ - moved && state_ == 0) {
        setState(1);
        options_.onSwitch(1);
    } else {
        moveLever(base_);
    }
}

void Switch::letGo() {
    if (!touchId_)
        return;
    Stage& stage = kit_.display.getCurrentStage();
    if (stage.focus(*touchId_) == &background_)
        stage.setFocus(nullptr, *touchId_);
    touchId_.reset();
    // A drag cut short leaves the lever where the state says.
    moveLever(state_ == 1 ? xEnd_ : xStart_);
}

void Switch::unlockGroup() {
    if (group_)
        group_->unlock(group_.get());
}

} // namespace wobbletrek
