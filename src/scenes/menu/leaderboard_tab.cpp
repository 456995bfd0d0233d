/*
 * Gives the leaderboard tabs their shared helpers for share buttons, pictures and fitted texts,
 * and the life cycle of a tab. Activating a tab populates it and then switches its rows on;
 * deactivating switches them off but keeps them, and depopulating removes them. What built()
 * records about the scrolled group is what range() and scrollTo() work from.
 */
#include "scenes/menu/leaderboard_tab.h"

#include "scenes/menu/level_page.h"
#include "scenes/menu/pages.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "widgets/button.h"

namespace wobbletrek::menu {
namespace {

constexpr std::string_view SMALL_BUTTON = "media/images/universal/buttons/small_button.png";
constexpr double SHARE_FONT = 10;
constexpr double BACKGROUND_ALPHA = 0.75;

} // namespace

void LeaderboardShared::shareWithLevels() {
    // The cast gives null when there is no such page or it has another type, and the friends are
    // then not passed on.
    if (auto* levels = dynamic_cast<LevelPage*>(host.page(PageId::levels)))
        levels->useFriends(friends);
}

void LeaderboardShared::share(std::string_view service, const std::string& message) {
    Display& display = services.engine.display();
    // The screenshot is taken before the popup is asked for. A failed save is only logged, and
    // sharing goes on.
    if (!display.save(display.getCurrentStage(), parameters::SCREENSHOT_FILE, Folder::temporary))
        services.log("SCREENSHOT NOT SAVED");
    const Settings& settings = services.engine.settings();
    const Platform platform = services.device.platform();
    // Any platform other than these two shares with an empty address.
    const std::string url = platform == Platform::ios ? settings.text(setting::iosSocialPage, "")
                            : platform == Platform::android
                                ? settings.text(setting::androidSocialPage, "")
                                : std::string();
    services.sharePopups.share({.service = std::string(service), .message = message, .url = url},
                               {});
}

Button& LeaderboardShared::shareButton(Group& parent, std::string name, std::string_view key,
                                       Color tint, Size size, std::string_view service,
                                       std::function<std::string()> message) {
    // The message is a function called on release, so its text is made at that moment and not when
    // the button is built. The service is copied into a string because the view may no longer be
    // valid by then. The handlers hold this object's address, so it must outlive the button.
    Button& button = parent.add<Button>(
        services.widgets, ButtonKind::image, size,
        ButtonOptions{.name = std::move(name),
                      .onPress = guarded([this](const TouchEvent&) { host.onPressButton(); }),
                      .onRelease = guarded([this, service = std::string(service),
                                            message = std::move(message)](const TouchEvent&) {
                          share(service, message());
                      }),
                      .group = &host.buttons(),
                      .defaultImage = std::string(SMALL_BUTTON),
                      .fontSize = SHARE_FONT,
                      .defaultText = services.translation.getLocalizedString(key),
                      .defaultColor = {tint},
                      .defaultTextColor = WHITE});
    return button;
}

// Returns null when there is no usable picture, so callers must check the result.
Image* LeaderboardShared::download(Group& parent, const std::string& file) {
    Display& display = services.engine.display();
    // A download that went wrong may lie there all the same: only a real picture counts.
    if (file.empty() || !display.isPicture(file, Folder::temporary))
        return nullptr;
    return display.newImage(parent, file, Folder::temporary);
}

ShadowText& LeaderboardShared::text(Group& parent, const std::string& words, double size,
                                    bool shadow) {
    TextStyle style{.shadow = shadow};
    const std::string family = services.device.getFont(services.translation.defaultFont()).name;
    // Names come from anywhere: a script the game's face lacks is set in the system's.
    if (!services.engine.fonts().covers(family, words))
        style.font = std::string(Fonts::SYSTEM);
    return services.translation.newText(parent, words, size, style);
}

void LeaderboardShared::fit(DisplayObject& object, double limit) {
    // The limit applies to the width as currently scaled: 200 wide at scale 0.5 counts as 100, and
    // a limit of 80 then sets the scale to 0.4. An object that already fits keeps its scale.
    const double scale = object.getXScale();
    object.scale(scale * fitScale(object.getWidth() * scale, limit));
}

LeaderboardTab::LeaderboardTab(LeaderboardShared& shared, LeaderboardTabKind kind)
    : shared_(shared), kind_(kind),
      background_(add<Rect>(Size{shared.geometry.width, shared.geometry.tabArea()})) {
    background_.setReferencePoint(ReferencePoint::topLeft);
    background_.setPosition(0, 0);
    background_.setColor(newGradient(WHITE, {200, 200, 200}));
    background_.setTransparency(BACKGROUND_ALPHA);
}

double LeaderboardTab::room() const {
    return shared_.geometry.tabArea();
}

ScrollRange LeaderboardTab::range() const {
    return scrollRange(scrollHeight_, room(), scrollDistance_);
}

void LeaderboardTab::scrollTo(double offset) {
    // Null until built() runs and again after dispose(), when there is nothing to move.
    if (!scrollable_)
        return;
    scrollable_->setY(offset);
    // Each child is a row or a cell with its top-left corner at its place; what scrolls above the
    // tab passes under the header, which hides it.
    const double row = shared_.geometry.row();
    for (DisplayObject* child : scrollable_->children()) {
        const double top = offset + child->getY();
        child->setVisibility(top < room() && top + row > 0);
    }
}

void LeaderboardTab::built(Group& scrollable, double height, double distance) {
    scrollable_ = &scrollable;
    scrollHeight_ = height;
    scrollDistance_ = distance;
    // The list starts at distance, so only the room below that counts: with a room of 375 and a
    // distance of 75, a height of 300 fits and 301 scrolls. This is also exactly when range() has
    // a lower end below its upper one.
    canScroll_ = height > room() - distance;
    populated_ = true;
}

void LeaderboardTab::depopulate() {
    if (!populated_)
        return;
    // Runs before the children are removed, so disposeRows() still finds the rows in place.
    dispose();
    // The background belongs to the tab itself and is made only in the constructor, so it has to
    // survive for the next build.
    for (DisplayObject* child : children())
        if (child != &background_)
            remove(*child);
    populated_ = false;
    canScroll_ = false;
    playerY.reset();
}

void LeaderboardTab::activate() {
    if (activated_)
        return;
    activated_ = true;
    // Runs on every activation, also when rows are still there from an earlier one, since
    // deactivate() leaves populated_ set. It must come before activateRows(), which needs the rows
    // to exist.
    populate();
    activateRows(true);
}

void LeaderboardTab::deactivate() {
    if (!activated_)
        return;
    activated_ = false;
    activateRows(false);
}

void LeaderboardTab::dispose() {
    disposeRows();
    // Forgets the group without removing it from the tab; depopulate() does the removal.
    // populated_ is left as it was.
    scrollable_ = nullptr;
}

} // namespace wobbletrek::menu
