#include "scenes/game/escape_banner.h"

#include "engine/display/display.h"
#include "shell/shadow_text.h"
#include "shell/translation.h"

#include <cmath>

namespace wobbletrek::game {

EscapeBanner::EscapeBanner(Display& display, Group& parent, Translation& translation,
                           Runtime& runtime)
    : runtime_(runtime) {
    ShadowText& text = translation.newText(
        parent, translation.getLocalizedString("game_touch_to_escape_banner"), FONT_SIZE);
    text.setColor(WHITE);
    text.setPosition(display.contentWidth() / 2, display.contentHeight() - text.getHeight());
    text.setTransparency(0);
    text_ = Weak<ShadowText>(text);
}

EscapeBanner::~EscapeBanner() {
    frames_.cancel();
}

void EscapeBanner::animate() {
    if (animated_)
        return;
    animated_ = true;
    startTime_ = runtime_.now();
    frames_ =
        runtime_.enterFrame.add(guarded([this](const FrameEvent& event) { update(event.time); }));
}

void EscapeBanner::deanimate() {
    if (!animated_)
        return;
    animated_ = false;
    frames_.cancel();
    startTime_ = 0;
    if (ShadowText* text = text_.get()) {
        text->setTransparency(0);
        text->scale(1);
        text->setColor(WHITE);
    }
}

void EscapeBanner::update(Millis time) {
    ShadowText* text = text_.get();
    if (!text)
        return;
    const double s = std::abs(std::sin((time - startTime_) * 0.001));
    text->setTransparency(0.25 + 0.5 * s);
    text->scale(0.95 + 0.05 * s);
    text->setColor(Color{255 * s, 255 * s, 255 * s});
}

} // namespace wobbletrek::game
