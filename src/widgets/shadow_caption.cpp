/*
 * Draws a text twice, with the dark copy shifted by a share of the text's height, and keeps both
 * copies in step when the text or the distance changes.
 */
#include "widgets/shadow_caption.h"

#include <cmath>

namespace wobbletrek {
namespace {

/// Of the text's height, towards the lower left.
constexpr double SHADOW_OFFSET = 0.03;
constexpr double SHADOW_ANGLE = 135;
constexpr double SHADOW_ALPHA = 0.4;

} // namespace

// `shadow_` is declared first, so it is built first, lies beneath and copies the strings before
// `text_` moves them away.
ShadowCaption::ShadowCaption(Fonts& fonts, std::string text, std::string font, double fontSize)
    : shadow_(add<Text>(fonts, TextOptions{.text = text,
                                           .font = font,
                                           .fontSize = fontSize,
                                           .align = TextAlign::center})),
      text_(add<Text>(fonts, TextOptions{.text = std::move(text),
                                         .font = std::move(font),
                                         .fontSize = fontSize,
                                         .align = TextAlign::center})) {
    shadow_.setColor(BLACK);
    shadow_.setTransparency(SHADOW_ALPHA);
    placeShadow();
}

void ShadowCaption::setText(std::string text) {
    shadow_.setText(text);
    text_.setText(std::move(text));
    placeShadow();
}

void ShadowCaption::setShadowDistance(double factor) {
    distance_ = factor;
    placeShadow();
}

// Uses the height of `text_`, so it runs after each new text: a height of 40 at factor 2 gives
// 0.03 × 40 × 2 = 2.4.
void ShadowCaption::placeShadow() {
    const double offset = SHADOW_OFFSET * text_.getHeight() * distance_;
    shadow_.setPosition(math::direction(SHADOW_ANGLE) * offset);
}

} // namespace wobbletrek
