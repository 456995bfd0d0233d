#include "scenes/game/escape_banner.h"

#include "engine/display/display.h"
#include "scenes/game/legible.h"
#include "scenes/game/tuning.h"
#include "shell/shadow_text.h"
#include "shell/translation.h"

#include <cmath>

namespace wobbletrek::game {
namespace {

/// The plate is as wide as the words plus this share of their height on each side.
constexpr double PLATE_PADDING = 0.6;
constexpr Color PLATE_INK{29, 23, 51};
/// Sunny yellow at the pulse's low, white at its height: bright over any scenery.
constexpr Color SUNNY{255, 210, 63};

} // namespace

EscapeBanner::EscapeBanner(Display& display, Group& parent, Translation& translation,
                           Runtime& runtime)
    : runtime_(runtime) {
    Group& group = display.newGroup(parent);
    ShadowText& text = translation.newText(
        group, translation.getLocalizedString("game_touch_to_escape_banner"), FONT_SIZE);
    // A dark, round plate under the words: they read over bright hills, snow and night alike.
    const double pad = PLATE_PADDING * text.getHeight();
    const double width = text.getWidth() + 2 * pad;
    const double height = 1.3 * text.getHeight();
    Rect& plate = display.newRoundedRect(group, -width / 2, -height / 2, width, height, height / 2);
    plate.setColor(PLATE_INK);
    plate.setTransparency(PLATE_OPACITY);
    group.insert(text);
    text.setColor(WHITE);
    makeLegible(text);
    // On a screen as tall as 4:3 the idle mothership hangs lower against the words: there the
    // plate drops to a margin above the bottom edge, clear of its spikes.
    const double W = display.contentWidth(), H = display.contentHeight();
    const double y = W / H <= 4.0 / 3 ? H - hudMargin(H) - height / 2 : H - text.getHeight();
    group.setPosition(W / 2, y);
    group.setTransparency(0);
    group_ = Weak<Group>(group);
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
    if (Group* group = group_.get()) {
        group->setTransparency(0);
        group->scale(1);
    }
    if (ShadowText* text = text_.get())
        text->setColor(WHITE);
}

void EscapeBanner::update(Millis time) {
    Group* group = group_.get();
    ShadowText* text = text_.get();
    if (!group || !text)
        return;
    const double s = std::abs(std::sin((time - startTime_) * 0.001));
    group->setTransparency(LOWEST_OPACITY + (1 - LOWEST_OPACITY) * s);
    group->scale(0.95 + 0.05 * s);
    const auto towardWhite = [s](double channel) { return channel + (255 - channel) * s; };
    text->setColor(Color{towardWhite(SUNNY.r), towardWhite(SUNNY.g), towardWhite(SUNNY.b)});
}

} // namespace wobbletrek::game
