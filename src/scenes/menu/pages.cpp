/*
 * Holds what the menu's pages share: turning names and numbers into page ids, the backdrop's
 * camera height, and helpers that work through the `PageHost` they are given. Nothing here keeps
 * state between calls. A page move begins with a target name, which a control passes to
 * `changeScene` and `pageNamed` can resolve to an id.
 */
#include "scenes/menu/pages.h"

#include "scenes/services.h"
#include "widgets/button.h"
#include "widgets/button_group.h"

#include <array>

namespace wobbletrek::menu {
namespace {

// The order must follow `PageId`, whose values start at 1: `LOAD` sits at index 3 and
// `PageId::load` is 4.
constexpr std::array<std::string_view, PAGE_COUNT> NAMES{
    target::TITLE, target::OPTIONS, target::LEVELS,     target::LOAD,
    target::STORE, target::SOCIAL,  target::LEADERBOARD};

} // namespace

std::optional<PageId> pageNamed(std::string_view name) {
    for (int number = 1; number <= PAGE_COUNT; ++number)
        if (NAMES[static_cast<std::size_t>(number - 1)] == name)
            return static_cast<PageId>(number);
    // `play` and `reset` end here, since they are not in the table.
    return std::nullopt;
}

std::optional<PageId> pageFromNumber(int number) {
    if (number < 1 || number > PAGE_COUNT)
        return std::nullopt;
    return static_cast<PageId>(number);
}

// With a content height of 320 the store lies at 8000 and the social page at 40000.
double cameraHeight(PageId page, double contentHeight) {
    switch (page) {
    case PageId::store:
        return STORE_HEIGHTS * contentHeight;
    case PageId::social:
        return SOCIAL_HEIGHTS * contentHeight;
    default:
        return WORLD_Y_MENU;
    }
}

void slideScreens(PageHost& host, DisplayObject& object, double screens, double time,
                  Action onComplete) {
    // The end point is taken from where the object stands at the call: at y 100 and height 320, -1
    // screens leads to -220.
    host.services().transition.to(object, {.time = time,
                                           .y = object.getY() + screens * host.height(),
                                           .transition = easing::easeInOut,
                                           .onComplete = std::move(onComplete)});
}

Button& addBackArrow(PageHost& host, Group& parent, const Owner& page, std::string name,
                     double angle, Action onBack) {
    constexpr double SIDE = 40;
    Button& arrow = parent.add<Button>(
        host.services().widgets, ButtonKind::image, Size{SIDE, SIDE},
        ButtonOptions{.name = std::move(name),
                      .onPress = page.guarded([&host](const TouchEvent&) { host.onPressButton(); }),
                      .onRelease = page.guarded([onBack = std::move(onBack)] { onBack(); }),
                      .group = &host.buttons(),
                      .defaultImage = "media/images/universal/buttons/control_up-over.png",
                      .over = "media/images/universal/buttons/control_up-down.png"});
    arrow.setAngle(angle);
    // At height 400 the margin is 4, which gives (26, 374).
    arrow.setPosition(host.margin() + SIDE / 2 + 2, host.height() - host.margin() - SIDE / 2 - 2);
    return arrow;
}

void offerFreeCoins(PageHost& host) {
    host.buttons().disable();
    if (host.opens(target::SOCIAL)) {
        host.changeScene(target::SOCIAL);
        return;
    }
    // No entrance follows on this path, so no `ready` would enable the buttons again.
    host.buttons().enable();
    Services& services = host.services();
    Translation& words = services.translation;
    services.engine.alerts().show(words.getLocalizedString("alerts_no_offers_available_header"),
                                  words.getLocalizedString("alerts_no_offers_available_text"),
                                  {words.getLocalizedString("alerts_no_offers_available_btn1")});
}

} // namespace wobbletrek::menu
