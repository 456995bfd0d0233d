/*
 * Shows a row of blocks around a current one and moves between them by drag or tap. A position,
 * counted from 1, holds a stack of blocks by ordering, of which one is shown through `visual`;
 * this may be a placeholder until `build` replaces it. Touches run through `onTouch` to
 * `dragStep`, which moves and scales the row, and `dragEnd`, which picks a block. That choice and
 * a changed status end in `setCurrentBlock`, which builds what is near, puts the blocks at rest,
 * activates the current one and fits the backgrounds. In lazy mode building waits for `load`.
 */
#include "widgets/slider.h"

#include "engine/core/runtime.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace wobbletrek {
namespace {

constexpr const char* TOUCH_AREA_IMAGE = "media/images/universal/transparent.png";
/// A placeholder's sides, as shares of the content's height.
constexpr double PLACEHOLDER_SHARE = 0.2;
/// Taps beyond these shares of the content's width bring in a neighbour.
constexpr double NEXT_ZONE = 0.85;
constexpr double PREVIOUS_ZONE = 0.15;
/// How fast a block shrinks away from the centre: f = 2^(-d² / (SPREAD × centre)).
constexpr double SPREAD = 20;

/// Stands in for a block's visual until it is built.
class Placeholder : public SlideContent {
public:
    Placeholder(Display& display, Size size) {
        display.newRect(*this, -size.width / 2, -size.height / 2, size.width, size.height);
    }
};

} // namespace

Slider::Slider(WidgetKit& kit, SliderOptions options)
    : kit_(kit),
      options_(options), content_{kit.display.contentWidth(), kit.display.contentHeight()},
      distance_(options.distance.value_or(content_.width)), slides_(kit.display.newGroup(*this)),
      touchArea_(kit.display.newImageRect(*this, TOUCH_AREA_IMAGE,
                                          options.touchWidth.value_or(content_.width),
                                          options.touchHeight.value_or(content_.height))),
      loaded_(!options.lazy) {
    touchArea_.setPosition(content_.width / 2 + options_.touchXOff,
                           content_.height / 2 + options_.touchYOff);
    touchArea_.setHitTestable(true);
}

// Positions start at 1 while the vector starts at 0; anything outside gives null, which the
// callers use as their range check.
Slider::Stack* Slider::stack(int position) {
    return position >= 1 && position <= getAmount() ? &stacks_[position - 1] : nullptr;
}

const Slider::Stack* Slider::stack(int position) const {
    return position >= 1 && position <= getAmount() ? &stacks_[position - 1] : nullptr;
}

BlockStatus Slider::statusAt(int position) const {
    const Stack* at = stack(position);
    if (!at || !at->blocks.contains(at->shown))
        return BlockStatus::unavailable;
    return at->blocks.at(at->shown).status.value_or(BlockStatus::unavailable);
}

std::optional<BlockStatus> Slider::blockStatus(int position) const {
    if (!stack(position))
        return std::nullopt;
    return statusAt(position);
}

bool Slider::isCreated(int position) const {
    const Stack* at = stack(position);
    return at && at->created;
}

DisplayObject* Slider::background(int position) const {
    if (position < 1 || position > static_cast<int>(backgrounds_.size()))
        return nullptr;
    return backgrounds_[position - 1].target.get();
}

SlideContent& Slider::placeholder(Size size) {
    return slides_.add<Placeholder>(kit_.display, size);
}

void Slider::addSlide(SlideBlock block, SlideOptions options) {
    if (disposed_)
        return;
    if (!block.getContent) {
        kit_.write("SLIDE IS NIL!");
        return;
    }
    // Without a position the block goes to the end. A position further out leaves empty stacks
    // between: with 2 stacks, position 5 creates 3 and 4 without blocks.
    const int position = options.position.value_or(getAmount() + 1);
    if (position < 1)
        return;
    if (position > getAmount())
        stacks_.resize(position);
    Stack& at = stacks_[position - 1];
    if (!block.status)
        block.status = BlockStatus::unavailable;
    const BlockStatus status = *block.status;
    at.blocks[options.ordering] = std::move(block);
    at.last[options.ordering] = options.last;

    // A stackable slider shows the first added block that is not yet available, or the one marked
    // last. Adding an available ordering 1 and then an unavailable 2 shows 2, and a later 3 is
    // only stored.
    const bool shown =
        !options_.stackable || (!at.visual && (status != BlockStatus::available || options.last));
    if (!shown)
        return;
    if (at.visual) {
        // A second block shown at one place replaces the first.
        at.visual->dispose();
        at.visual->removeSelf();
    }
    at.shown = options.ordering;
    SlideContent* visual = nullptr;
    if (options_.lazy) {
        const double side = PLACEHOLDER_SHARE * content_.height;
        visual = &placeholder({options.width.value_or(side), options.height.value_or(side)});
        at.created = false;
        loaded_ = false;
    } else {
        auto made = at.blocks[at.shown].getContent(status);
        at.created = made != nullptr;
        visual = made ? &slides_.adopt(std::move(made)) : &placeholder({});
    }
    at.visual = *visual;
    visual->setReferencePoint(ReferencePoint::center);
    placeAtRest(position);
}

// Runs the shown block's factory and swaps the result in; on null the old visual stays. It leaves
// `activated` alone, so `setCurrentBlock` and `setBlockStatus` deactivate the old visual before
// they call it.
void Slider::build(int position) {
    Stack* at = stack(position);
    if (!at || !at->blocks.contains(at->shown))
        return;
    auto made = at->blocks[at->shown].getContent(statusAt(position));
    if (!made)
        return;
    SlideContent& fresh = slides_.adopt(std::move(made));
    fresh.setReferencePoint(ReferencePoint::center);
    if (SlideContent* old = at->visual.get()) {
        // The new visual takes over the place of the old one among the children, counted from 1,
        // so the drawing order of the slides stays the same.
        const auto children = slides_.children();
        const auto place = std::ranges::find(children, old) - children.begin() + 1;
        fresh.setPosition(old->getPosition());
        fresh.setXScale(old->getXScale());
        fresh.setYScale(old->getYScale());
        slides_.insert(static_cast<int>(place), fresh);
        old->dispose();
        old->removeSelf();
    }
    at->visual = fresh;
    at->created = true;
}

// A limit of 1 around position 3 covers 2, 3 and 4; a negative limit covers nothing.
bool Slider::inWindow(int position, int around) const {
    return options_.maxOnCreate >= 0 && std::abs(position - around) <= options_.maxOnCreate;
}

void Slider::load() {
    if (loaded_ || disposed_)
        return;
    for (int position = 1; position <= getAmount(); ++position)
        if (inWindow(position, current_) && !stacks_[position - 1].created)
            build(position);
    // From here on `setCurrentBlock` builds the blocks that come into the window.
    loaded_ = true;
}

SlideContent* Slider::getSlide(int position) const {
    const Stack* at = stack(position);
    return at ? at->visual.get() : nullptr;
}

// With a distance of 480, a width of 480 and block 2 current, block 1 rests at 240 − 480 = −240
// and block 3 at 720.
void Slider::placeAtRest(int position) {
    SlideContent* visual = getSlide(position);
    if (!visual)
        return;
    visual->setPosition(content_.width / 2 + (position - current_) * distance_,
                        content_.height / 2);
    visual->scale(position == current_ ? 1 : options_.scale);
}

void Slider::activate(int position) {
    Stack* at = stack(position);
    if (!at || !enabled_ || at->activated)
        return;
    at->activated = true;
    if (SlideContent* visual = at->visual.get())
        visual->activate();
}

void Slider::deactivate(int position) {
    Stack* at = stack(position);
    if (!at || !at->activated)
        return;
    at->activated = false;
    if (SlideContent* visual = at->visual.get())
        visual->deactivate();
}

void Slider::deactivateAll() {
    for (int position = 1; position <= getAmount(); ++position)
        deactivate(position);
}

// Runs the factory once, even if it gives null; `alpha` applies only to that first build, so
// callers set it again for one already built.
DisplayObject* Slider::buildBackground(int position, double alpha) {
    Background& entry = backgrounds_[position - 1];
    if (!entry.built) {
        entry.target = entry.entry.create();
        entry.built = true;
        if (DisplayObject* made = entry.target.get())
            made->setTransparency(alpha);
    }
    return entry.target.get();
}

void Slider::setCurrentBlock(int position) {
    if (!stack(position) || disposed_)
        return;
    current_ = position;
    for (int i = 1; i <= getAmount(); ++i) {
        if (loaded_ && inWindow(i, position) && !stacks_[i - 1].created) {
            // Clears the flag on the old visual; otherwise `activate` below would skip the new
            // one.
            deactivate(i);
            build(i);
        }
        placeAtRest(i);
        if (i != position)
            deactivate(i);
    }
    activate(position);

    // Backgrounds change only for an available block; for others they stay as they are.
    const int count = static_cast<int>(backgrounds_.size());
    if (position <= count && statusAt(position) == BlockStatus::available) {
        for (int j = 1; j <= count; ++j)
            if (j != position)
                if (DisplayObject* other = backgrounds_[j - 1].target.get())
                    other->setTransparency(0);
        if (DisplayObject* shown = buildBackground(position, 1))
            shown->setTransparency(1);
    }
}

void Slider::setBlockStatus(int position, BlockStatus status, bool force) {
    Stack* at = stack(position);
    if (!at || !at->blocks.contains(at->shown) || disposed_)
        return;
    const bool changed = statusAt(position) != status;
    at->blocks[at->shown].status = status;
    if (!changed && !force) {
        if (SlideContent* visual = at->visual.get())
            visual->update();
        return;
    }
    if (options_.stackable && status == BlockStatus::available) {
        // Moves on to the lowest ordering not yet available, or to the highest when all are: with
        // 1 just made available and 2 and 3 unavailable, 2 is shown.
        int chosen = at->blocks.rbegin()->first;
        for (const auto& [ordering, block] : at->blocks)
            if (block.status != BlockStatus::available) {
                chosen = ordering;
                break;
            }
        at->shown = chosen;
        kit_.write("IMPOSTO IL NUOVO BLOCCO position #" + std::to_string(position) + " ordering #" +
                   std::to_string(chosen));
    }
    // A placeholder is left alone: its later build takes whichever block is shown by then.
    if (at->created) {
        deactivate(position);
        build(position);
    }
    setCurrentBlock(current_);
}

void Slider::setBackgroundGroup(std::vector<SlideBackground> backgrounds) {
    backgrounds_.clear();
    for (SlideBackground& entry : backgrounds)
        backgrounds_.push_back({.entry = std::move(entry)});
    if (!options_.lazy)
        for (int j = 1; j <= static_cast<int>(backgrounds_.size()); ++j)
            buildBackground(j, 1);
}

void Slider::enable() {
    if (enabled_ || disposed_)
        return;
    // `activate` does nothing while the slider is disabled, so the flag comes first.
    enabled_ = true;
    for (int position = 1; position <= getAmount(); ++position)
        if (position != current_)
            deactivate(position);
    activate(current_);
    listener_ =
        touchArea_.touch.add(guarded([this](const TouchEvent& event) { return onTouch(event); }));
}

void Slider::disable() {
    if (!enabled_)
        return;
    enabled_ = false;
    listener_.cancel();
    deactivateAll();
}

void Slider::update() {
    for (int position = 1; position <= getAmount(); ++position)
        if (SlideContent* visual = getSlide(position))
            visual->update();
    deactivateAll();
    if (enabled_ && getAmount() > 0)
        activate(current_);
}

void Slider::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    listener_.cancel();
    for (int position = getAmount(); position >= 1; --position) {
        Stack& at = stacks_[position - 1];
        if (SlideContent* visual = at.visual.get()) {
            visual->dispose();
            visual->removeSelf();
        }
        at.visual.reset();
    }
    slides_.removeSelf();
    touchArea_.removeSelf();
    for (Background& entry : backgrounds_) {
        if (DisplayObject* target = entry.target.get())
            target->dispose();
        entry.target.reset();
        entry.built = false;
    }
}

bool Slider::onTouch(const TouchEvent& event) {
    const Millis now = kit_.display.runtime().now();
    switch (event.phase) {
    // The drag begins with the first move, so a touch that ends without one is a tap.
    case TouchEvent::Phase::began:
        break;
    case TouchEvent::Phase::moved:
        dragStep(event.position.x, now);
        break;
    case TouchEvent::Phase::ended:
    case TouchEvent::Phase::cancelled:
        dragEnd(event.position.x, now);
        break;
    }
    return false;
}

void Slider::dragStep(double x, Millis time) {
    if (lastStep_ && *lastStep_ >= time)
        return;
    if (!dragStart_) {
        dragStart_ = time;
        lastTime_ = time;
        startX_ = x;
        lastX_ = x;
    }
    if (!dragging_) {
        // The first step only notes where the drag starts and quiets the blocks; movement begins
        // with the second.
        dragging_ = true;
        for (int position = getAmount(); position >= 1; --position)
            deactivate(position);
    } else {
        lastX_ = x;
        lastTime_ = time;
        follow(x - startX_);
    }
    lastStep_ = time;
}

void Slider::follow(double offset) {
    const double centre = content_.width / 2;
    for (int position = 1; position <= getAmount(); ++position) {
        SlideContent* visual = getSlide(position);
        if (!visual)
            continue;
        const double x = centre + offset + (position - current_) * distance_;
        const double away = x - centre;
        // This is 1 at the centre and falls fast: at a width of 480 the divisor is 20 × 240 =
        // 4800, so a block 69 away gives about 2^−1 and is scaled half way between
        // `options_.scale` and 1.
        const double grow = std::pow(2, -away * away / (SPREAD * centre));
        visual->setX(x);
        visual->scale(options_.scale + (1 - options_.scale) * grow);
    }

    const int count = static_cast<int>(backgrounds_.size());
    if (count == 0)
        return;
    // Finds the two backgrounds that share the view. With block 3 current and an offset of −0.25
    // distances, the floor is −1, so `right` is 4 with alpha 1 − 0.75 = 0.25, and 3 is the left
    // one.
    const double steps = offset / distance_;
    const int right = current_ - static_cast<int>(std::floor(steps));
    for (int j = 1; j <= count; ++j) {
        if (j == right && statusAt(j) == BlockStatus::available) {
            DisplayObject* shown = buildBackground(j, 1);
            // Background 1 stays solid, as none lies to its left to fade into.
            const double alpha = j == 1 ? 1 : std::clamp(1 - (steps - std::floor(steps)), 0.0, 1.0);
            if (shown)
                shown->setTransparency(alpha);
        } else if (j == right - 1 && right <= getAmount() &&
                   statusAt(j) == BlockStatus::available) {
            DisplayObject* left = buildBackground(j, 1);
            DisplayObject* next = j + 1 <= count ? buildBackground(j + 1, 0) : nullptr;
            if (left)
                left->setTransparency(1 - (next ? next->getTransparency() : 0));
        }
    }
}

// May point one past either end; `dragEnd` clamps it. At a width of 480 the zones begin above 408
// and below 72.
int Slider::tapChoice(double x) const {
    if (x > NEXT_ZONE * content_.width)
        return current_ + 1;
    if (x < PREVIOUS_ZONE * content_.width)
        return current_ - 1;
    return current_;
}

void Slider::dragEnd(double x, Millis time) {
    // With no blocks the clamp below would get an upper bound under its lower one.
    if (getAmount() == 0)
        return;
    int chosen = current_;
    if (dragging_) {
        dragging_ = false;
        // A long drag goes by its direction: to the right brings the previous block. A shorter one
        // counts as a tap and goes by where it ended.
        if (dragStart_ && time - *dragStart_ >= LONG_DRAG)
            chosen = x > startX_ ? current_ - 1 : x < startX_ ? current_ + 1 : current_;
        else
            chosen = tapChoice(x);
    } else {
        chosen = tapChoice(x);
    }
    dragStart_.reset();
    startX_ = lastX_ = 0;
    lastTime_ = 0;
    // Called for an unchanged choice too: it brings the blocks back to rest and reactivates the
    // one that the drag deactivated.
    setCurrentBlock(std::clamp(chosen, 1, getAmount()));
}

} // namespace wobbletrek
