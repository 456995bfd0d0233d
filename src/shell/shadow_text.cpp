/*
 * Builds words out of Text objects stacked in a group, and arcs of words out of such groups, one
 * per character. A ShadowText takes its shadow's distance from the height of the main text when it
 * is made; placeShadow then turns the stored distance and angle into a position, and runs again
 * after either changes. A CircularText places its letters once, in the constructor, and afterwards
 * only passes colour and shadow settings on to them.
 */
#include "shell/shadow_text.h"

#include "engine/core/math.h"
#include "engine/display/shapes.h"
#include "shell/utils.h"

namespace wobbletrek {
namespace {

constexpr Color CENTRE_CIRCLE_COLOR{255, 255, 0};
constexpr Color BOUNDS_CIRCLE_COLOR{0, 255, 0};
/// The inner circle's radius against the letter size.
constexpr double CENTRE_CIRCLE_SHARE = 0.25;

Text& makeText(Group& group, Fonts& fonts, const std::string& text, const std::string& family,
               double fontSize) {
    Text& made =
        group.add<Text>(fonts, TextOptions{.text = text, .font = family, .fontSize = fontSize});
    made.setReferencePoint(ReferencePoint::center);
    made.setPosition(0, 0);
    return made;
}

Rect& clearCircle(Group& group, double radius, Color color) {
    // A corner radius of half the side turns the square into a circle. An opacity of 0 keeps it
    // unseen, while it still counts for the group's size.
    Rect& circle = group.add<Rect>(Size{2 * radius, 2 * radius}, radius);
    circle.setColor(color);
    circle.setTransparency(0);
    return circle;
}

} // namespace

ShadowText::ShadowText(Fonts& fonts, std::string text, std::string family, double fontSize,
                       bool shadow) {
    if (shadow) {
        shadow_ = &makeText(*this, fonts, text, family, fontSize);
        shadow_->setColor(BLACK);
        shadow_->setTransparency(SHADOW_ALPHA);
    }
    main_ = &makeText(*this, fonts, text, family, fontSize);
    // The measured height counts, not the font size: a text 40 units high gets 0.03 * 40 = 1.2
    // units. A later setText does not measure again.
    distance_ = SHADOW_DISTANCE * main_->getHeight();
    placeShadow();
}

void ShadowText::setText(std::string text) {
    if (shadow_)
        shadow_->setText(text);
    // The main text comes last because the move may leave `text` empty for whoever reads it next.
    main_->setText(std::move(text));
}

void ShadowText::setText(double number) {
    setText(utils::numberText(number));
}

void ShadowText::setColor(const Paint& paint) {
    main_->setColor(paint);
}

void ShadowText::setShadowColor(const Paint& paint) {
    if (shadow_)
        shadow_->setColor(paint);
}

void ShadowText::setShadowAlpha(double alpha) {
    if (shadow_)
        shadow_->setTransparency(alpha);
}

void ShadowText::setShadowDistance(double factor) {
    if (!shadow_)
        return;
    // Factors pile up: 2 and then 0.5 give the first distance again, but after a 0 no factor
    // brings the shadow back out.
    distance_ *= factor;
    placeShadow();
}

void ShadowText::setShadowAngle(double degrees) {
    if (!shadow_)
        return;
    angle_ = math::mod(degrees, 360.0);
    placeShadow();
}

void ShadowText::placeShadow() {
    if (shadow_)
        shadow_->setPosition(math::direction(angle_) * distance_);
}

CircularText::CircularText(Fonts& fonts, std::string_view text, std::string family, double fontSize,
                           bool shadow, CircularTextOptions options) {
    clearCircle(*this, options.size * CENTRE_CIRCLE_SHARE, CENTRE_CIRCLE_COLOR);
    // Both circles share the arc's centre, so the group's middle stays there however few letters
    // there are, and setAngle below turns the word around it.
    clearCircle(*this, options.radius + options.size, BOUNDS_CIRCLE_COLOR);

    const bool clockwise = options.direction == ArcDirection::clockwise;
    const auto characters = utils::utf8::characters(text);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const double along = static_cast<double>(i + 1) * options.spacing;
        const double phi = clockwise ? along : -along;
        auto& letter = add<ShadowText>(fonts, characters[i], family, fontSize, shadow);
        letter.setReferencePoint(clockwise ? ReferencePoint::bottomCenter
                                           : ReferencePoint::topCenter);
        // At phi 0 a letter stands to the right of the centre. Turned by 90 its foot points left,
        // to the centre; turned by 270 its head does.
        letter.setAngle((clockwise ? 90 : 270) + phi);
        letter.setPosition(math::direction(phi) * options.radius);
        letters_.push_back(&letter);
    }

    // The middle of the run of letters comes within half a spacing of the angle asked for.
    const double half = static_cast<double>(characters.size()) * options.spacing / 2;
    setReferencePoint(ReferencePoint::center);
    setPosition(0, 0);
    // Three letters 15 degrees apart stand at 15, 30 and 45, and half is 22.5. For an angle of 0
    // the clockwise group turns by -22.5, which puts them at -7.5, 7.5 and 22.5.
    setAngle(clockwise ? options.angle - half : options.angle + half);
}

void CircularText::setColor(const Paint& paint) {
    for (ShadowText* letter : letters_)
        letter->setColor(paint);
}

void CircularText::setShadowColor(const Paint& paint) {
    for (ShadowText* letter : letters_)
        letter->setShadowColor(paint);
}

void CircularText::setShadowAlpha(double alpha) {
    for (ShadowText* letter : letters_)
        letter->setShadowAlpha(alpha);
}

void CircularText::setShadowDistance(double factor) {
    for (ShadowText* letter : letters_)
        letter->setShadowDistance(factor);
}

void CircularText::setShadowAngle(double degrees) {
    for (ShadowText* letter : letters_)
        letter->setShadowAngle(degrees);
}

} // namespace wobbletrek
