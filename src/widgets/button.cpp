/*
 * Builds a touchable control from an image, a text or a sprite clip and turns touches into
 * callbacks. The constructor makes the looks once, with the pressed ones hidden, and registers the
 * button with the driver; `enable` then adds the touch listener. A touch passes the button's own
 * switch and the group's lock, takes the stage focus and shows the pressed look, and its end gives
 * these back before `onRelease` runs. `touchId_` marks the touch under way and ties these steps
 * together; `letGo` clears it.
 */
#include "widgets/button.h"

#include "shell/sprites.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

/// The resting text of an image button sits this share of its height below the centre.
constexpr double TEXT_DROP = 0.05;
/// An image button's text keeps clear of its sides.
constexpr double IMAGE_TEXT_WIDTH = 0.85;
constexpr Millis SPRITE_FRAME_TIME = 34;
constexpr const char* SPRITE_DEFAULT = "buttondefault";
constexpr const char* SPRITE_CLIP = "action01";

bool ends(TouchEvent::Phase phase) {
    return phase == TouchEvent::Phase::ended || phase == TouchEvent::Phase::cancelled;
}

} // namespace

Paint paintOf(const Colors& colors) {
    if (colors.size() >= 2)
        return newGradient(colors[0], colors[1], GradientDirection::down);
    return colors.empty() ? Paint() : Paint(colors[0]);
}

// `group_` is read from `options_`, not from the parameter, which has been moved from by then;
// this relies on `options_` being declared before `group_`.
Button::Button(WidgetKit& kit, ButtonKind kind, Size size, ButtonOptions options)
    : kit_(kit), kind_(kind), size_(size), options_(std::move(options)), group_(options_.group) {
    Display& display = kit_.display;
    switch (kind_) {
    case ButtonKind::image: {
        Image& image =
            display.newImageRect(*this, options_.defaultImage, size_.width, size_.height);
        image.setColor(paintOf(options_.defaultColor));
        resting_ = image;
        if (!options_.defaultText.empty()) {
            ShadowText& text = makeText(options_.defaultText);
            text.setColor(options_.defaultTextColor);
            fit(text, IMAGE_TEXT_WIDTH);
            text.setTransparency(options_.defaultTextAlpha);
            // The drop follows the fitted size, so it comes after `fit`: a height of 40 at scale
            // 0.5 drops by 0.05 × 0.5 × 40 = 1.
            text.setY(TEXT_DROP * text.getYScale() * text.getHeight());
            restingText_ = text;
        }
        if (!options_.over.empty()) {
            Image& over = display.newImageRect(*this, options_.over, size_.width, size_.height);
            if (!options_.overColor.empty())
                over.setColor(paintOf(options_.overColor));
            over.setVisibility(false);
            pressed_ = over;
        }
        if (!options_.overText.empty()) {
            ShadowText& text = makeText(options_.overText);
            if (options_.overTextColor)
                text.setColor(*options_.overTextColor);
            fit(text, IMAGE_TEXT_WIDTH);
            if (options_.overTextAlpha)
                text.setTransparency(*options_.overTextAlpha);
            text.setY(TEXT_DROP * text.getYScale() * text.getHeight());
            text.setVisibility(false);
            pressedText_ = text;
        }
        break;
    }
    case ButtonKind::text: {
        ShadowText& text = makeText(options_.defaultText);
        text.setColor(paintOf(options_.defaultColor));
        fit(text, 1);
        resting_ = text;
        restingText_ = text;
        if (!options_.overText.empty()) {
            ShadowText& over = makeText(options_.overText);
            over.setColor(paintOf(options_.overColor));
            fit(over, 1);
            over.setVisibility(false);
            pressed_ = over;
            pressedText_ = over;
        }
        break;
    }
    case ButtonKind::sprite: {
        if (!options_.spritesheet)
            break;
        // The duration is for the whole run: 10 frames give 340.
        const auto count = static_cast<double>(options_.frames.size());
        SpriteClip& clip = options_.spritesheet->grabSprite(*this, SPRITE_DEFAULT, true,
                                                            {{.name = SPRITE_CLIP,
                                                              .frames = options_.frames,
                                                              .duration = SPRITE_FRAME_TIME * count,
                                                              .loop = 0}});
        if (options_.defaultColor.size() == 1)
            clip.setColor(options_.defaultColor[0]);
        const double width = clip.getWidth();
        const double height = clip.getHeight();
        // An empty clip would divide by zero. The smaller ratio keeps the proportions and may also
        // enlarge: a 20 × 10 clip in 40 × 40 is scaled by min(2, 4) = 2.
        if (width > 0 && height > 0)
            clip.scale(std::min(size_.width / width, size_.height / height));
        resting_ = clip;
        clip_ = clip;
        break;
    }
    }

    kit_.pressables.add(guarded([this] {
        return Pressable{.name = options_.name,
                         .caption = restingText_ ? restingText_->getText() : std::string(),
                         .position = contentBounds().center(),
                         .visible = shownOnStage(*this),
                         .enabled = enabled_ && (!group_ || group_->isEnabled())};
    }));
}

ShadowText& Button::makeText(std::string text) {
    ShadowText& caption = kit_.captions.make(*this, std::move(text), options_.fontSize);
    caption.setShadowColor(options_.shadowTextColor);
    caption.setShadowAlpha(options_.shadowTextAlpha);
    caption.setShadowDistance(options_.shadowTextDistance);
    return caption;
}

// Shrinks a text into its share of the width and the full height, but does not enlarge it, as the
// factor starts at 1. With a size of 100 × 40 and a share of 0.85, a 170 × 20 text gets min(1, 85
// / 170, 40 / 20) = 0.5. The scale goes back to 1 first, so that a new text is not measured
// through the old factor.
void Button::fit(ShadowText& caption, double widthShare) const {
    caption.scale(1);
    const double width = caption.getWidth();
    const double height = caption.getHeight();
    double factor = 1;
    if (width > 0)
        factor = std::min(factor, widthShare * size_.width / width);
    if (height > 0)
        factor = std::min(factor, size_.height / height);
    caption.scale(factor);
}

bool Button::enable() {
    if (enabled_)
        return false;
    enabled_ = true;
    listener_ = touch.add(guarded([this](const TouchEvent& event) { return onTouch(event); }));
    if (clip_)
        clip_->playClip(SPRITE_CLIP);
    return true;
}

bool Button::disable() {
    if (!enabled_)
        return false;
    enabled_ = false;
    listener_.cancel();
    // A finger still down must not keep the touch or the pressed look.
    letGo();
    unlockGroup();
    if (clip_)
        clip_->stopClip(SPRITE_CLIP);
    return true;
}

// Letting go matters here too: the stage must not keep its focus on a button that is about to
// leave the display.
void Button::dispose() {
    unlockGroup();
    listener_.cancel();
    letGo();
}

// The looks are set directly as well, because `letGo` does nothing without a touch under way and a
// scene may have switched the visuals itself.
void Button::reset() {
    letGo();
    if (resting_)
        resting_->setVisibility(true);
    if (pressed_)
        pressed_->setVisibility(false);
    unlockGroup();
}

// Asks only the button's own switch: the group is neither consulted nor locked, and the look stays
// as it is.
bool Button::press() {
    if (enabled_ && options_.onPress)
        options_.onPress(TouchEvent{.phase = TouchEvent::Phase::began});
    return true;
}

bool Button::release() {
    if (enabled_ && options_.onRelease)
        options_.onRelease(TouchEvent{.phase = TouchEvent::Phase::ended});
    return true;
}

// A gradient is cut to its first colour. With an `overColor` and no pressed visual, the end of the
// next touch paints the stored default colour again.
void Button::setColor(const Paint& paint) {
    const Paint plain(paint.first);
    if (resting_)
        resting_->setColor(plain);
    if (pressed_)
        pressed_->setColor(plain);
}

void Button::setDefaultColor(const Colors& colors) {
    if (colors.empty())
        return;
    options_.defaultColor = colors;
    if (resting_)
        resting_->setColor(paintOf(colors));
}

void Button::setText(std::string text) {
    if (kind_ == ButtonKind::sprite || !restingText_)
        return;
    restingText_->setText(std::move(text));
    fit(*restingText_, kind_ == ButtonKind::image ? IMAGE_TEXT_WIDTH : 1);
}

bool Button::passes() {
    if (!enabled_)
        return false;
    // Asking also takes the group's lock; `unlockGroup` gives it back.
    return !group_ || group_->lock(group_.get());
}

bool Button::onTouch(const TouchEvent& event) {
    // When `onPress` has disabled the group, the end of that touch lands here: the button lets go,
    // but `onRelease` is not called.
    if (!passes()) {
        if (ends(event.phase) && touchId_ == event.id)
            letGo();
        return false;
    }
    if (event.phase == TouchEvent::Phase::began) {
        kit_.display.getCurrentStage().setFocus(this, event.id);
        touchId_ = event.id;
        start_ = event.position;
        // The look changes before the callback, since `onPress` may reset or disable the button
        // and its resting look must then be the last one set.
        showPressed();
        if (options_.onPress)
            options_.onPress(event);
        return false;
    }
    if (!ends(event.phase) || touchId_ != event.id)
        return false;

    end_ = event.position;
    letGo();
    unlockGroup();
    // The distance is taken from the start of the touch, not from the centre: a 100 × 40 button at
    // scale 1 accepts up to 50 sideways and 20 up or down. Further away the touch ends without
    // `onRelease`.
    if (std::abs(end_.x - start_.x) > size_.width / 2 * getXScale() ||
        std::abs(end_.y - start_.y) > size_.height / 2 * getYScale())
        return false;
    if (enabled_ && options_.onRelease)
        options_.onRelease(event);
    return true;
}

// A pressed visual replaces the resting one; without it `overColor` tints the resting one.
// `showResting` undoes each branch under the same conditions, so the two must change together.
void Button::showPressed() {
    if (pressed_ && resting_) {
        resting_->setVisibility(false);
        pressed_->setVisibility(true);
    } else if (resting_ && !options_.overColor.empty()) {
        resting_->setColor(paintOf(options_.overColor));
    }
    if (kind_ != ButtonKind::image || !restingText_)
        return;
    if (pressedText_) {
        restingText_->setVisibility(false);
        pressedText_->setVisibility(true);
    } else if (options_.overTextColor) {
        restingText_->setColor(*options_.overTextColor);
        if (options_.overTextAlpha)
            restingText_->setTransparency(*options_.overTextAlpha);
    } else if (options_.overTextAlpha) {
        restingText_->setTransparency(*options_.overTextAlpha);
    }
}

void Button::showResting() {
    if (pressed_ && resting_) {
        pressed_->setVisibility(false);
        resting_->setVisibility(true);
    } else if (resting_ && !options_.overColor.empty()) {
        resting_->setColor(paintOf(options_.defaultColor));
    }
    if (kind_ != ButtonKind::image || !restingText_)
        return;
    if (pressedText_) {
        pressedText_->setVisibility(false);
        restingText_->setVisibility(true);
        return;
    }
    if (options_.overTextColor)
        restingText_->setColor(options_.defaultTextColor);
    if (options_.overTextAlpha)
        restingText_->setTransparency(options_.defaultTextAlpha);
}

void Button::letGo() {
    if (!touchId_)
        return;
    Stage& stage = kit_.display.getCurrentStage();
    // Another object may have taken the focus meanwhile; clearing it then would cut that one off.
    if (stage.focus(*touchId_) == this)
        stage.setFocus(nullptr, *touchId_);
    touchId_.reset();
    showResting();
}

// The group itself is the owner, so any of its buttons frees the lock, whichever took it.
void Button::unlockGroup() {
    if (group_)
        group_->unlock(group_.get());
}

} // namespace wobbletrek
