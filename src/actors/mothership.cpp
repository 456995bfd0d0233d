/*
 * Stacks the saucer sheet that the enemy also uses into a hull with red lower layers and a male
 * eye, without the enemy's squeeze, mirroring or faint rim. The constructor fixes the whole look;
 * afterwards gazes and changed faces are passed on to the eye. layers_ is indexed by frame number
 * less one, with null for a frame the sheet lacks.
 */
#include "actors/mothership.h"

#include "actors/enemy.h"

namespace wobbletrek {
namespace {

constexpr Color HULL_RED{255, 0, 0};
constexpr double EYE_RADIUS = 0.125;
constexpr double EYE_TILT = 10;

} // namespace

Mothership::Mothership(FigureServices services, double scale)
    : services_(services), sheet_(services_.sprites.grabSheet(saucerSheet())) {
    Display& display = services_.display;
    body_ = &display.newGroup(*this);
    layers_[3] = placeSaucerLayer(display, *body_, sheet_, 4, {0.01, 0.25}, {1, 1}, HULL_RED);
    layers_[2] = placeSaucerLayer(display, *body_, sheet_, 3, {0, 0}, {1, 1}, HULL_RED);
    layers_[1] = placeSaucerLayer(display, *body_, sheet_, 2, {0, -0.105}, {1, 1}, WHITE);
    // Frame 3 has to be placed by now: an eighth of its width becomes the eye's radius, so 256
    // units give 32.
    const double hull = saucerLayerSize(layers_[2], sheet_).width;
    eye_ = &body_->add<Eye>(display, services_.density, EYE_RADIUS * hull,
                            EyeOptions{.type = EyeSide::center,
                                       .gender = EyeGender::male,
                                       .borderColor = WHITE,
                                       .borderWidth = 0});
    eye_->setReferencePoint(ReferencePoint::center);
    eye_->setPosition(0.9 * eye_->getWidth(), -0.25 * eye_->getHeight());
    eye_->setYScale(0.9);
    eye_->setRotation(-EYE_TILT);
    // Made after the eye, so it covers the eye where the two overlap.
    layers_[0] = placeSaucerLayer(display, *body_, sheet_, 1, {0.5, -0.045}, {1, 1}, BLACK);
    body_->setReferencePoint(ReferencePoint::center);
    body_->setPosition(0, 0);
    body_->scale(scale);
}

void Mothership::lookAt(Vec2 point, double focus) {
    eye_->lookAt(point, focus);
}

void Mothership::setExpression(Expression expression) {
    // The first face gets through even if it is the eye's initial one, because expression_ starts
    // empty.
    if (expression_ == expression)
        return;
    expression_ = expression;
    eye_->setExpression(expression);
}

void Mothership::dispose() {
    if (sheet_)
        sheet_->dispose();
    eye_->dispose();
}

} // namespace wobbletrek
