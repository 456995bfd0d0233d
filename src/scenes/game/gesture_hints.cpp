/*
 * Shows a hand picture acting out a touch or a sideways dash, with rings spreading from its
 * fingertip, over and over until it is stopped or its time runs out. Starting a hint hooks a frame
 * listener, and each frame turns the time since the cycle began into a position, a tilt and
 * perhaps a ring. The picture and its particle layer are held weakly, so the code that uses them
 * checks for null first. Stopping unhooks the listener and puts the hand back hidden at its home,
 * ready for the next hint.
 */
#include "scenes/game/gesture_hints.h"

#include "world/particle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wobbletrek::game {
namespace {

constexpr std::string_view HAND_IMAGE = "media/images/universal/icons/alien_hand.png";
/// The fingertip lies left of the picture's centre and near its top.
constexpr double FINGERTIP_X = -0.075;
constexpr double FINGERTIP_Y = -0.45;
/// The two taps lift the hand by this share of the height and tilt it by this many degrees.
constexpr double TAP_LIFT = 0.05;
constexpr double TAP_TILT = -5;
constexpr Millis TOUCH_RING_TIME = 750;
// A share of the content width, like the dash ring's thickness below.
constexpr double TOUCH_RING_THICKNESS = 0.2;
constexpr Millis DASH_RING_TIME = 250;
constexpr double DASH_RING_THICKNESS = 0.1;
/// A stroke starts a quarter of the width from one side and ends a quarter from the other.
constexpr double STROKE_START = 0.25;
constexpr double STROKE_LENGTH = 0.5;

double sinDegrees(double degrees) {
    return std::sin(degrees * std::numbers::pi / 180);
}

} // namespace

// The hand starts hidden at its home, centred across and 60% of the way down; a running gesture
// makes it visible.
GestureHand::GestureHand(Display& display, Group& parent, Runtime& runtime)
    : home_{display.contentWidth() / 2, 0.6 * display.contentHeight()} {
    Group& group = display.newGroup(parent);
    group_ = Weak<Group>(group);
    Image& image = display.newImageRect(group, HAND_IMAGE, HAND.width, HAND.height);
    image.setReferencePoint(ReferencePoint::center);
    image.setPosition(home_);
    image.setTransparency(0);
    hand_ = Weak<Image>(image);
    particles_ = Weak<ParticleLayer>(group.add<ParticleLayer>(runtime));
}

// Works from the picture's current position, so a ring appears where the hand is in this frame.
// Without a picture the home position is the answer.
Vec2 GestureHand::fingertip() const {
    const Image* image = hand();
    if (!image)
        return home_;
    return {image->getX() + FINGERTIP_X * image->getWidth(),
            image->getY() + FINGERTIP_Y * image->getHeight()};
}

GestureHints::GestureHints(Runtime& runtime, Display& display, GestureHand& hand,
                           ParticleSink& rings)
    : runtime_(runtime), W_(display.contentWidth()), H_(display.contentHeight()), hand_(hand),
      rings_(rings) {}

// An empty name leaves a running hint untouched; any other name ends it first.
void GestureHints::startAnimation(std::string_view name, std::optional<Millis> ms) {
    if (name.empty())
        return;
    // Must come before the gesture is chosen, because stopping clears `current_`.
    stopAnimation();
    if (name == "touch")
        current_ = Gesture::touch;
    else if (name == "dashLeft")
        current_ = Gesture::dashLeft;
    else if (name == "dashRight")
        current_ = Gesture::dashRight;
    if (running_)
        return;
    running_ = true;
    // A hint without a duration runs until it is stopped, whatever an earlier one was given.
    stopAfter = ms ? std::optional<Millis>(runtime_.now() + *ms) : std::nullopt;
    frames_ = runtime_.enterFrame.add(guarded([this](const FrameEvent& event) { update(event); }));
}

void GestureHints::stopAnimation() {
    if (running_) {
        frames_.cancel();
        running_ = false;
    }
    // Runs even when no hint is active, so rings and pose are cleared either way.
    if (ParticleLayer* layer = hand_.particles())
        layer->dispose();
    current_.reset();
    resetGestures();
}

void GestureHints::resetGestures() {
    if (Image* image = hand_.hand()) {
        image->setPosition(hand_.home());
        image->setTransparency(0);
        image->setAngle(0);
    }
    // Without a start time the next hint begins its cycle at zero instead of partway through.
    last_gesture_start.reset();
}

void GestureHints::update(const FrameEvent& event) {
    if (!current_)
        return;
    // The deadline was built from `runtime_.now()`, so event times must come from the same clock.
    if (stopAfter && event.time >= *stopAfter) {
        stopAfter.reset();
        stopAnimation();
        // `current_` is empty after the stop and must not be read below.
        return;
    }
    switch (*current_) {
    case Gesture::touch:
        touchUpdate(event.time);
        break;
    case Gesture::dashLeft:
        dashUpdate(event.time, true);
        break;
    case Gesture::dashRight:
        dashUpdate(event.time, false);
        break;
    }
}

// Time since the cycle began. With a period of 2000 begun at 5000, time 7000 still gives 2000, and
// the first frame after that starts a new cycle and gives 0.
Millis GestureHints::periodTime(Millis t, const Period& period) {
    if (!last_gesture_start || *last_gesture_start + period.period < t) {
        last_gesture_start = t;
        if (current_ == Gesture::touch)
            touchStep_ = 0;
    }
    return t - *last_gesture_start;
}

void GestureHints::touchUpdate(Millis t) {
    const Millis e = periodTime(t, touchVars);
    Image* image = hand_.hand();
    if (!image)
        return;
    const Vec2 home = hand_.home();
    image->setTransparency(GestureHand::posAlpha);
    // The rest of the period is a pause with the hand visible at home.
    if (e > touchVars.animationPeriod) {
        image->setPosition(home);
        image->setAngle(0);
        return;
    }
    // Two taps in the moving part: the sine's two humps above zero.
    const double q = e / touchVars.animationPeriod;
    // At q = 0.125 the angle is 90 degrees and s is 1; at q = 0.375 it is 270 degrees, and the
    // clamp keeps the hand at home between taps.
    const double s = std::max(0.0, sinDegrees(720 * q));
    image->setPosition(home.x, home.y - TAP_LIFT * H_ * s);
    image->setAngle(TAP_TILT * s);
    // One ring per tap, just after each peak at q = 0.125 and 0.625. `touchStep_` counts them, so
    // later frames of the same tap add none.
    if ((q > 0.15 && touchStep_ == 0) || (q > 0.65 && touchStep_ < 2)) {
        ++touchStep_;
        ring(TOUCH_RING_TIME, TOUCH_RING_THICKNESS * W_);
    }
}

void GestureHints::dashUpdate(Millis t, bool leftwards) {
    const Period& period = leftwards ? dashLeftVars : dashRightVars;
    const Millis e = periodTime(t, period);
    Image* image = hand_.hand();
    // Between strokes the hand stays where the last frame left it, until the next cycle moves it
    // back to the start.
    if (!image || e > period.animationPeriod)
        return;
    const double q = e / period.animationPeriod;
    const double start = leftwards ? 1 - STROKE_START : STROKE_START;
    const double way = leftwards ? -STROKE_LENGTH : STROKE_LENGTH;
    // Leftwards runs from 0.75 of the width at q = 0 to 0.25 at q = 1, rightwards the reverse. The
    // height stays at home.
    image->setX((start + q * way) * W_);
    image->setTransparency(GestureHand::posAlpha);
    // A ring in every frame of the stroke leaves a fading trail behind the finger.
    ring(DASH_RING_TIME, DASH_RING_THICKNESS * W_);
}

void GestureHints::ring(Millis duration, double thickness) {
    ParticleLayer* layer = hand_.particles();
    if (!layer)
        return;
    rings_.emit({.minRange = 1,
                 .maxRange = 1,
                 .thickness = thickness,
                 .thicknessRange = 0,
                 .duration = duration,
                 .particle = "ring",
                 .initScale = 0,
                 .endScale = 1,
                 .initAlpha = 0.75,
                 .endAlpha = 0,
                 .color = WHITE,
                 .variation = WHITE,
                 .emissionRange = {0, 0},
                 .emissionDistance = 0,
                 .startAngle = 0,
                 .endAngle = 360,
                 .spin = 0,
                 .easing = easing::outQuad,
                 .spinEasing = easing::outQuad,
                 .rotation = false,
                 .blend = BlendMode::normal},
                *layer, hand_.fingertip());
}

} // namespace wobbletrek::game
