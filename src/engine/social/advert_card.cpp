/*
 * Puts a modal card on the stage's overlay, built as one group of shade, card, title and close
 * button. A finished touch on the card or the button defers a call to `end`, which takes the group
 * off the screen and passes the outcome to the listener. The weak `group_` doubles as the state:
 * while it points at a group the card is up, and once it is empty `end` does nothing.
 */
#include "engine/social/advert_card.h"

#include "engine/core/runtime.h"
#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"

namespace wobbletrek {

namespace {

constexpr double CARD_MARGIN = 24;
constexpr double CORNER = 12;
constexpr double CLOSE_RADIUS = 14;
constexpr double SHADE = 0.6;
constexpr Color CARD_COLOR{250, 250, 245};
constexpr Color CLOSE_COLOR{60, 60, 60};
constexpr Color TITLE_COLOR{40, 40, 40};

} // namespace

AdvertCard::AdvertCard(Display& display, std::string title, Callback<void(CardEnd)> ended)
    : display_(display), ended_(std::move(ended)) {
    const double width = display.contentWidth();
    const double height = display.contentHeight();
    auto& group = display.newGroup(display.getCurrentStage().overlay());
    group_ = Weak<Group>(group);

    // The shade takes every touch, so that nothing under the card reacts while it is up.
    auto& shade = display.newRect(group, 0, 0, width, height);
    shade.setColor(BLACK);
    shade.setTransparency(SHADE);
    shade.touch.add(guarded([](const TouchEvent&) { return true; }));

    auto& card = display.newRoundedRect(group, CARD_MARGIN, CARD_MARGIN, width - 2 * CARD_MARGIN,
                                        height - 2 * CARD_MARGIN, CORNER);
    card.setColor(CARD_COLOR);
    bodyAt_ = {width / 2, height / 2};
    // Returning true for each phase keeps the touch on the card, but only its end counts as a
    // click. `end` is deferred because it removes the very group whose object is handling this
    // touch.
    card.touch.add(guarded([this](const TouchEvent& event) {
        if (event.phase == TouchEvent::Phase::ended)
            display_.runtime().defer(guarded([this] { end(CardEnd::clicked); }));
        return true;
    }));

    display
        .newText(group, {.text = std::move(title),
                         .x = width / 2,
                         .y = height / 2,
                         .fontSize = 24,
                         .align = TextAlign::center})
        .setColor(TITLE_COLOR);

    // The circle touches the card's top and right edges from inside: at a width of 320 its centre
    // is x = 320 - 24 - 14 = 282, y = 24 + 14 = 38.
    closeAt_ = {width - CARD_MARGIN - CLOSE_RADIUS, CARD_MARGIN + CLOSE_RADIUS};
    auto& close = display.newCircle(group, closeAt_.x, closeAt_.y, CLOSE_RADIUS);
    close.setColor(CLOSE_COLOR);
    close.touch.add(guarded([this](const TouchEvent& event) {
        if (event.phase == TouchEvent::Phase::ended)
            display_.runtime().defer(guarded([this] { end(CardEnd::closed); }));
        return true;
    }));
    // The letter lies over the circle, so it is left out of hit testing and a tap on it reaches
    // the button's listener.
    display
        .newText(group, {.text = "x",
                         .x = closeAt_.x,
                         .y = closeAt_.y,
                         .fontSize = 18,
                         .align = TextAlign::center})
        .setHitTestable(false);
}

// A card destroyed while still up leaves the screen without telling the listener.
AdvertCard::~AdvertCard() {
    if (auto* group = group_.get())
        group->removeSelf();
}

// A second call, such as a tap deferred just before the owner ended the card, finds no group and
// returns, so the listener hears one outcome.
void AdvertCard::end(CardEnd how) {
    auto* group = group_.get();
    if (!group)
        return;
    group->removeSelf();
    group_.reset();
    // The listener may destroy this card: nothing of it is touched after the call.
    const auto ended = std::move(ended_);
    ended(how);
}

} // namespace wobbletrek
