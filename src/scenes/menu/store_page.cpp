/*
 * Runs the store page: a bar of tabs over one carousel per tab, the purchases, the choice of a
 * pilot and the moves in and out of view. The constructor builds the carousels and records where
 * each listed item stands; blocks call back with an item id, and that record leads from the id to
 * the block to change. Carousels are enabled only while the store is the host's current page:
 * load() or enterPage() starts the arrival, the controls fade in after it, and readyStep() opens
 * the page to input. Leaving disables the input, slides the elements out and hands over to the
 * next page.
 */
#include "scenes/menu/store_page.h"

#include "scenes/menu/blocks.h"
#include "scenes/menu/coin_display.h"
#include "scenes/menu/description_text.h"
#include "scenes/menu/level_page.h"
#include "scenes/menu/title_page.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/button.h"
#include "widgets/slider.h"

#include <algorithm>
#include <utility>

namespace wobbletrek::menu {
namespace {

constexpr PlateLook TAB_PLATE{.alpha = 0.6, .padX = 10, .padY = -1};

namespace p = parameters;

// Divides the page height to give the carousels' slide distance: a height of 590 gives 400.
constexpr double SLIDE_DISTANCE = 1.475;
constexpr double SMALL = 0.5;
constexpr double TAB_FONT = 20;
constexpr double BADGE_SIDE = 20;
constexpr std::string_view UNLOCK_SOUND = "UNLOCK_SOUND_INDEX";
constexpr std::string_view BADGE_IMAGE = "media/images/universal/icons/notification_circle.png";
// Each name is both the key in sheets_ and a part of the sheet's data and image paths, so a change
// here needs the matching resources.
constexpr std::array<std::string_view, 7> SHEETS{"star", "shield",       "cloak",      "magnet",
                                                 "life", "saving_boost", "fast_repair"};

// The translation key of a tab's label and the name its button goes by.
struct TabSpec {
    std::string_view key;
    std::string_view name;
};
// The order must follow StoreTab: entry k labels the tab with the value k + 1.
constexpr std::array<TabSpec, STORE_TABS> TAB_SPECS{{{"store_menu_powers", "powersTab"},
                                                     {"store_menu_pilots", "pilotsTab"},
                                                     {"store_menu_bonus", "bonusTab"},
                                                     {"store_menu_coins", "coinsTab"}}};

// Tabs count from 1 and arrays from 0, so powers is 0 and coins is 3. Callers check the range
// first, as a value below 1 would wrap to a huge index.
std::size_t slot(StoreTab tab) {
    return std::size_t(int(tab) - 1);
}

} // namespace

// The tab bar.

StoreTabs::StoreTabs(PageHost& host, int tabCount, Callback<void(StoreTab)> onTab) {
    Services& s = host.services();
    // Each tab gets an equal share of the width: four tabs on 480 units have 120 each, with
    // centres at 60, 180, 300 and 420.
    const double spacing = host.width() / tabCount;
    double fit = 1;
    for (int k = 0; k < tabCount; ++k) {
        const StoreTab tab = StoreTab(k + 1);
        const std::string label = s.translation.getLocalizedString(TAB_SPECS[std::size_t(k)].key);
        Group& holder = add<Group>();
        // The press handler holds the host by reference, so the host must outlive the bar. The
        // release handler keeps its own copies of the callback and the tab, since the loop's
        // variables are gone by then.
        Button& button = holder.add<Button>(
            s.widgets, ButtonKind::text, Size{spacing * 0.8, 26},
            ButtonOptions{.name = std::string(TAB_SPECS[std::size_t(k)].name),
                          .onPress = guarded([&host](const TouchEvent&) { host.onPressButton(); }),
                          .onRelease = guarded([onTab, tab](const TouchEvent&) { onTab(tab); }),
                          .group = &host.buttons(),
                          .fontSize = TAB_FONT,
                          .defaultText = label,
                          .defaultColor = {{255, 255, 0}, {255, 200, 0}},
                          .overText = label,
                          .overColor = {WHITE}});
        // Each label stands on an ink pill: a tab reads as a tab over any sky.
        if (ShadowText* resting = button.restingText())
            plateUnder(s.engine.display(), *resting, TAB_PLATE);
        // A button without a resting text measures 0 here; the room for the bubble still counts
        // towards the fit.
        const ShadowText* caption = button.restingText();
        const double labelWidth = caption ? caption->getWidth() * caption->getXScale() : 0;
        const double labelHeight = caption ? caption->getHeight() * caption->getYScale() : 0;
        Group& badge = holder.add<Group>();
        s.engine.display().newImageRect(badge, BADGE_IMAGE, BADGE_SIDE, BADGE_SIDE);
        ShadowText& amount = s.translation.newText(badge, "1", 8);
        amount.setColor(WHITE);
        // The bubble stands clear of the caption's last letter, up by its top corner.
        badge.setPosition(labelWidth / 2 + BADGE_SIDE * 0.6, -labelHeight * 0.3);
        // The three other bubbles start visible with a placeholder 1, until updateBuyable() gives
        // them a real count.
        badge.setVisibility(tab != StoreTab::coins);
        holder.setPosition(spacing * (k + 0.5), host.margin() + 16);
        // The caption is centred on the holder, so the bubble's side sets the room it takes.
        const double width = labelWidth + BADGE_SIDE * 2.2;
        // The bubble's centre lies 12 units past the caption and its half side adds 10, so 22 are
        // needed on one side and 44 on both. With a spacing of 120 and a caption of 100, the width
        // is 144 and the fit 0.9 * 120 / 144 = 0.75. The tightest tab decides.
        if (width > 0)
            fit = std::min(fit, 0.9 * spacing / width);
        // The pointers refer to objects inside the holder and are valid only as long as it is. The
        // empty count means that none has been given yet, which is not the same as 0.
        entries_.push_back({&button, &badge, &amount, std::nullopt});
    }
    // One scale for every tab, so that the labels read as one bar.
    fit = std::clamp(fit, 0.001, 1.0);
    // The button's parent is the holder, so the label and the bubble shrink together and keep
    // their distance.
    for (Entry& entry : entries_)
        entry.button->parent()->scale(fit);
}

// A tab outside the bar, such as coins on Android, returns false and leaves the selection and the
// colours as they were. selectTab() relies on this to stop before it touches a carousel.
bool StoreTabs::highlight(StoreTab tab) {
    if (int(tab) < 1 || int(tab) > count())
        return false;
    selected_ = tab;
    for (std::size_t k = 0; k < entries_.size(); ++k)
        entries_[k].button->setDefaultColor(k == slot(tab) ? Colors{WHITE}
                                                           : Colors{{255, 255, 0}, {255, 200, 0}});
    return true;
}

// A negative amount or a tab outside the bar changes nothing. 0 is stored as a count and hides the
// bubble, so the tab can still take part in getMaxBuyable().
void StoreTabs::updateBuyable(StoreTab tab, int amount) {
    if (amount < 0 || int(tab) < 1 || int(tab) > count())
        return;
    Entry& entry = entries_[slot(tab)];
    entry.buyable = amount;
    entry.badge->setVisibility(amount > 0);
    if (amount <= 0)
        return;
    entry.amount->setText(double(amount));
    entry.amount->scale(1);
    const double width = entry.amount->getWidth();
    // The number may fill 80 percent of the bubble, 16 units: a width of 20 is scaled to 0.8,
    // while a narrower one keeps its size.
    if (width > 0)
        entry.amount->scale(std::min(1.0, BADGE_SIDE * 0.8 / width));
}

// Empty both for a tab outside the bar and for one that has no count yet.
std::optional<int> StoreTabs::buyable(StoreTab tab) const {
    if (int(tab) < 1 || int(tab) > count())
        return std::nullopt;
    return entries_[slot(tab)].buyable;
}

// The counts go in bar order, because maxBuyable() tells the tab by its place in the list. The
// page gives coins no count, so that tab is never the answer.
std::optional<StoreTab> StoreTabs::getMaxBuyable() const {
    std::vector<std::optional<int>> counts;
    for (const Entry& entry : entries_)
        counts.push_back(entry.buyable);
    return maxBuyable(counts);
}

bool StoreTabs::badgeShown(StoreTab tab) const {
    return int(tab) >= 1 && int(tab) <= count() && entries_[slot(tab)].badge->getVisibility();
}

void StoreTabs::enable() {
    for (Entry& entry : entries_)
        entry.button->enable();
}

void StoreTabs::disable() {
    for (Entry& entry : entries_)
        entry.button->disable();
}

// The button is disposed of before its holder leaves the display, since it is reached through the
// same entry. Clearing the list drops the pointers to removed objects, and a second call finds
// nothing to do.
void StoreTabs::dispose() {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        entry->button->dispose();
        entry->button->parent()->removeSelf();
    }
    entries_.clear();
}

// The page.

StorePage::StorePage(PageHost& host)
    : host_(host), services_(host.services()),
      android_(services_.device.platform() == Platform::android),
      group_(host.pagesLayer().add<Group>()),
      particles_(services_.engine.runtime(), services_.engine.display(), services_.sprites,
                 services_.engine.random()) {
    Display& display = services_.engine.display();
    const double h = host.height();
    // The group waits one page height up and hidden. The elements keep their places inside it, and
    // arrive() slides each of them one screen to bring it into view.
    group_.setY(-h);
    group_.setVisibility(false);
    for (std::string_view kind : SHEETS) {
        const std::string name(kind);
        // A sheet that can't be grabbed is left out, and itemSheet() then returns null for its
        // kind.
        if (auto sheet = services_.sprites.grabSheet(
                {.data = "app.sprites.items." + name + ".sprite",
                 .image = "media/images/universal/sprites/items/" + name + "/sprite",
                 .width = 256,
                 .height = 512}))
            sheets_.emplace(name, std::move(*sheet));
    }

    // It points down, to the pages below.
    backButton_ = &addBackArrow(host, group_, *this, "storeBackButton", -180,
                                guarded([this] { host_.changeScene(backTarget_); }));
    // The back button and the credit start transparent, because enterPage() fades them in only
    // after the slides have ended.
    backButton_->setTransparency(0);

    description_ = &group_.add<DescriptionText>(display, services_.translation);
    coins_ =
        &group_.add<CoinDisplay>(display, services_.translation, services_.engine.runtime(),
                                 ReferencePoint::centerRight, int(services_.gamestate.getCredit()));
    coins_->setY(backButton_->getY());
    coins_->setTransparency(0);

    sliders_ = &group_.add<Group>();
    buildSliders();
    tabs_ = &group_.add<StoreTabs>(host, android_ ? 3 : 4,
                                   guarded([this](StoreTab tab) { selectTab(tab); }));
    // Bottom to top: the carousels, the bar, the description, the back button, the credit.
    sliders_->toBack();
    // Each call sends its object to the very bottom, so the one sent last lies lowest: the
    // carousels must follow the bar.
    tabs_->toBack();
    sliders_->toBack();
    // The store opens on the tab with most to buy.
    selectTab(StoreTab::powers);
    // Runs after the first selection, so that a tab is chosen in any case. If the store isn't the
    // current page, this moves on to the tab with the largest count; when all counts are 0, the
    // tie goes to powers.
    updateBadges();
}

StorePage::~StorePage() = default;

void StorePage::buildSliders() {
    const double h = host_.height();
    // The first cloak tier gives level 2, so a level above 1 means that a tier is owned. It is
    // read once, and the list of blocks stays as built for the life of the page.
    const bool cloak = services_.gamestate.getItemPower("cloak") > 1;
    // Must equal the number of tabs given to the bar. A tab in the bar without a carousel would
    // pass highlight() and leave selectTab() with a null pointer.
    const int tabCount = android_ ? 3 : 4;
    for (int k = 1; k <= tabCount; ++k) {
        const StoreTab tab = StoreTab(k);
        Slider& slider = sliders_->add<Slider>(services_.widgets,
                                               SliderOptions{.distance = h / SLIDE_DISTANCE,
                                                             .scale = SMALL,
                                                             .touchHeight = h,
                                                             .touchYOff = 0,
                                                             .stackable = tab == StoreTab::powers,
                                                             .maxOnCreate = 2});
        sliderOf_[slot(tab)] = &slider;
        int position = 0;
        for (int id : tabItems(tab, cloak)) {
            const std::optional<ItemDescriptor> item = services_.store.getItemDescriptor(id);
            // A missing item is skipped before the position advances, so the blocks after it close
            // up without a gap.
            if (!item) {
                services_.log("STORE ITEM MISSING " + utils::numberText(id));
                continue;
            }
            SlideOptions options{.width = BLOCK_SIZE, .height = BLOCK_SIZE};
            // The tiers of a power share one position and are ordered within it: all four tiers of
            // stack 3 stand at position 3. In the other tabs each item takes the next position.
            if (const auto tier = powerTier(id); tier && tab == StoreTab::powers) {
                options.position = tier->stack;
                options.ordering = tier->tier;
                options.last = tier->tier == 4;
                position = tier->stack;
            } else {
                ++position;
            }
            // confirm() and selectPilot() find an item's block through this record; an id without
            // an entry is ignored there.
            places_[id] = {tab, position};
            // The content is made on demand for the status the carousel asks for, so a block can
            // change its look without being added again.
            slider.addSlide(SlideBlock{.status = blockStatusOf(item->status),
                                       .getContent = guarded([this, tab, id](BlockStatus shown) {
                                           return makeStoreBlock(*this, tab, id, shown);
                                       })},
                            options);
        }
        slider.setCurrentBlock(1);
    }
}

// The range is that of all tabs, not of the bar: coins on Android is a valid value and gives null,
// so callers must check for it.
Slider* StorePage::slider(StoreTab tab) const {
    if (int(tab) < 1 || int(tab) > STORE_TABS)
        return nullptr;
    return sliderOf_[slot(tab)];
}

const SpriteSheet* StorePage::itemSheet(std::string_view kind) const {
    const auto found = sheets_.find(kind);
    return found == sheets_.end() ? nullptr : &found->second;
}

void StorePage::describe(std::string_view text) {
    description_->updateText(text);
}

void StorePage::selectTab(StoreTab tab) {
    if (!tabs_->highlight(tab))
        return;
    for (int k = 1; k <= STORE_TABS; ++k) {
        Slider* shown = slider(StoreTab(k));
        if (!shown)
            continue;
        // Only the chosen carousel is visible. The others are disabled as well as hidden, so that
        // they take no input while out of sight.
        if (StoreTab(k) == tab) {
            shown->setVisibility(true);
            continue;
        }
        shown->disable();
        shown->setVisibility(false);
    }
    // Away from the store the carousel is shown but not enabled; readyStep() does that once the
    // page has arrived. The pointer can't be null here, as highlight() has already refused tabs
    // without a carousel.
    if (host_.currentPage() == PageId::store)
        slider(tab)->enable();
    else
        // A tab chosen away from the store describes nothing until its block is current.
        description_->updateText("");
}

void StorePage::updateBadges() {
    std::vector<int> ids;
    for (const ItemDescriptor& item : services_.store.getBuyableItems())
        ids.push_back(item.id);
    const std::array<int, 3> counts = tabCounts(ids);
    for (int k = 0; k < 3; ++k)
        tabs_->updateBuyable(StoreTab(k + 1), counts[std::size_t(k)]);
    // While the player is in the store, the tab stays as chosen even if another count grows
    // larger.
    if (host_.currentPage() != PageId::store)
        if (const auto most = tabs_->getMaxBuyable())
            selectTab(*most);
}

void StorePage::updateStore() {
    for (Slider* shown : sliderOf_)
        if (shown)
            shown->update();
}

// A new credit changes both what can be afforded and how the blocks look, so the counts and the
// carousels are brought up to date together.
void StorePage::coinsChanged() {
    updateBadges();
    updateStore();
}

void StorePage::load() {
    for (Slider* shown : sliderOf_)
        if (shown)
            shown->load();
    // From the levels the player came for coins.
    if (host_.currentPage() == PageId::levels && slider(StoreTab::coins))
        selectTab(StoreTab::coins);
    // The store comes into view while the page that opened it leaves.
    if (host_.currentPage() != PageId::store)
        arrive();
}

// Buying.

void StorePage::confirmUnlockItem(int id) {
    confirm(id, false);
}

void StorePage::confirmBuyItem(int id) {
    confirm(id, true);
}

// Asks before either kind of purchase; unit tells a single consumable from a lasting unlock.
// Without a descriptor or a recorded place no alert appears.
void StorePage::confirm(int id, bool unit) {
    const std::optional<ItemDescriptor> item = services_.store.getItemDescriptor(id);
    const auto place = places_.find(id);
    if (!item || place == places_.end())
        return;
    Translation& words = services_.translation;
    std::string text = utils::replace(words.getLocalizedString("alerts_confirm_unlock_text"),
                                      "__ITEM_NAME__", item->name);
    text = utils::replace(text, "__ITEM_PRICE__", utils::numberText(item->price));
    services_.engine.alerts().show(
        words.getLocalizedString("alerts_confirm_unlock_header"), std::move(text),
        {words.getLocalizedString("alerts_confirm_unlock_btn2"),
         words.getLocalizedString("alerts_confirm_unlock_btn1")},
        guarded([this, id, unit, where = place->second](const AlertEvent& answer) {
            // The indexes count from 1 in the order of the list above, so 2 is the button listed
            // second, with the btn1 text. Any other answer leaves everything as it was.
            if (answer.action != AlertEvent::Action::clicked || answer.index != 2)
                return;
            // Never null: a place is recorded only after its tab's carousel exists.
            Slider& shown = *slider(where.tab);
            if (unit) {
                // A refused purchase returns here, before the block, the credit or the sound is
                // touched.
                if (!services_.store.buyItem(id))
                    return;
                // The last unit the store sells turns the block to its full look.
                if (services_.gamestate.getBonusAmount(id) >= p::MAX_CONSUMABLE)
                    shown.setBlockStatus(where.position, BlockStatus::available);
            } else {
                if (!services_.store.unlockItem(id))
                    return;
                shown.setBlockStatus(where.position, BlockStatus::available);
            }
            host_.coinsUpdate();
            services_.mixer.play(UNLOCK_SOUND, {.channel = "sounds"});
            // Comes after the status change, so that the bounce finds the block in its new look.
            celebrate(shown, where.position);
        }));
}

/// The bounce on the block that now stands at the position; the carousel waits for its end.
void StorePage::celebrate(Slider& shown, int position) {
    shown.disable();
    const Action done = guarded([this, &shown] {
        // Away from the store by now, the carousel stays as its page left it.
        if (host_.currentPage() == PageId::store && tabs_->selected() &&
            slider(*tabs_->selected()) == &shown)
            shown.enable();
        shown.update();
    });
    // The carousel is disabled by now, so the closing step must run even when no block stands at
    // the position; otherwise it would stay disabled.
    if (SlideContent* slide = shown.getSlide(position))
        host_.unlockSlide(*slide, done);
    else
        done();
}

// An unknown id returns before anything is saved. Otherwise the choice goes to the game state
// first, and the blocks are updated from it afterwards.
void StorePage::selectPilot(int id) {
    const auto place = places_.find(id);
    if (place == places_.end())
        return;
    const int pilot = p::pilotNumber(id);
    services_.gamestate.setSelectedPilot(pilot);
    // An UPDATE changes only an existing row; without a selected_pilot row the choice lives in the
    // game state alone.
    services_.database.exec("UPDATE configuration SET value = ? WHERE name = 'selected_pilot'",
                            {std::to_string(pilot)});
    Slider& shown = *slider(StoreTab::pilots);
    shown.update();
    // The block is fetched after the update, so that the greeting goes to the content now on show.
    if (SlideContent* slide = shown.getSlide(place->second.position))
        greetPilot(*slide);
    celebrate(shown, place->second.position);
}

void StorePage::freeCoins() {
    offerFreeCoins(host_);
}

BackKey StorePage::back() {
    return {.kind = BackKey::Kind::go, .target = backTarget_};
}

// Moves.

std::array<DisplayObject*, 5> StorePage::elements() {
    return {tabs_, sliders_, backButton_, description_, coins_};
}

/// Brings the elements into view from where the last move left them: down from above the title,
/// or up from below, where the way to the social page left them. It runs alongside the opener's
/// exit, which hands over once the store has arrived or, for the title, at once.
void StorePage::arrive() {
    group_.setVisibility(true);
    // 0 means that the elements wait above, 1 that they are in view or on their way, and 2 that
    // they wait below. Because of the 1, load() followed by enterPage() starts a single arrival.
    if (shown_ == 1)
        return;
    arriving_ = true;
    const Action arrived = guarded([this] {
        arriving_ = false;
        // The stored action is emptied before it runs, so it runs once and may itself store a new
        // one.
        if (Action next = std::exchange(afterArrival_, {}))
            next();
    });
    // The callback hangs on a slide with the longest time, 1200 from above and 1400 from below, so
    // that it comes when the other elements have settled.
    if (shown_ == 0) {
        slideScreens(host_, *tabs_, 1, 1200, arrived);
        slideScreens(host_, *sliders_, 1, 1100);
        slideScreens(host_, *backButton_, 1, 1000);
        slideScreens(host_, *description_, 1, 900);
        slideScreens(host_, *coins_, 1, 800);
    } else {
        // The way to the social page faded the whole group to 0, so the way back must restore it.
        // The other exits leave the group's alpha alone.
        services_.transition.to(group_, {.time = 200, .alpha = 1, .transition = easing::easeInOut});
        slideScreens(host_, *tabs_, -1, 1000);
        slideScreens(host_, *sliders_, -1, 1300);
        slideScreens(host_, *backButton_, -1, 1400);
        slideScreens(host_, *description_, -1, 1400, arrived);
        slideScreens(host_, *coins_, -1, 900);
    }
    // Set at the start of the move, not at its end, so a second call during the slides does not
    // shift the elements by another screen.
    shown_ = 1;
}

void StorePage::enterPage() {
    // An opener that did not load the page on its way leaves the arrival to the entrance.
    arrive();
    const Action fadeIn = guarded([this] {
        if (Slider* packs = slider(StoreTab::coins))
            packs->update();
        Transition& tweens = services_.transition;
        tweens.to(*backButton_, {.time = 250, .alpha = 1, .transition = easing::easeInOut});
        tweens.to(*description_, {.time = 270, .alpha = 1, .transition = easing::easeInOut});
        tweens.to(*coins_, {.time = 250,
                            .alpha = 1,
                            .transition = easing::easeInOut,
                            .onComplete = guarded([this] { readyStep(); })});
    });
    // If the page is still sliding in, the fade waits for the end of the arrival; if load()
    // brought it in earlier, it starts at once.
    if (arriving_)
        afterArrival_ = fadeIn;
    else
        fadeIn();
}

void StorePage::readyStep() {
    // Must come before the carousel is enabled: selectTab() and celebrate() enable one only while
    // the store is the current page.
    host_.setCurrentPage(PageId::store);
    backButton_->enable();
    tabs_->enable();
    for (Slider* shown : sliderOf_)
        if (shown)
            shown->disable();
    if (const auto tab = tabs_->selected())
        slider(*tab)->enable();
    host_.ready(PageId::store);
}

void StorePage::exitPage(std::string_view target) {
    // Input goes off before anything moves, so that no press can start a purchase or a second exit
    // during the slides.
    backButton_->disable();
    tabs_->disable();
    for (Slider* shown : sliderOf_)
        if (shown)
            shown->disable();
    Transition& tweens = services_.transition;
    for (DisplayObject* element :
         {static_cast<DisplayObject*>(backButton_), static_cast<DisplayObject*>(description_),
          static_cast<DisplayObject*>(coins_)})
        tweens.to(*element, {.time = 250, .alpha = 0, .transition = easing::easeInOut});
    leaveWith(target);
}

void StorePage::leaveWith(std::string_view target) {
    const double h = host_.height();
    // The slides end long after this call returns, so the target is copied into a string for the
    // action to keep.
    const std::string to(target);
    // Each way out gives this action to its slowest slide, so the group is hidden and the page
    // changed only when everything has left. If the level or title page doesn't exist, it runs at
    // once.
    const Action hand = guarded([this, to] {
        group_.setVisibility(false);
        host_.changePage(to);
    });
    const double store = cameraHeight(PageId::store, h);
    if (target == target::SOCIAL) {
        if (Page* social = host_.page(PageId::social))
            social->setBackTarget(target::STORE);
        host_.moveCamera(store, cameraHeight(PageId::social, h), 800);
        services_.transition.to(group_, {.time = 400, .alpha = 0, .transition = easing::easeInOut});
        slideScreens(host_, *backButton_, 1, 300);
        slideScreens(host_, *description_, 1, 500);
        slideScreens(host_, *sliders_, 1, 600);
        slideScreens(host_, *coins_, 1, 700);
        slideScreens(host_, *tabs_, 1, 800, hand);
        // Records that the elements lie below now, so that the next arrival brings them up instead
        // of down.
        shown_ = 2;
        return;
    }
    shown_ = 0;
    host_.moveCamera(store, WORLD_Y_MENU, target == target::LEVELS ? 1800 : 1600);
    if (target == target::LEVELS) {
        slideScreens(host_, *tabs_, -1, 600);
        slideScreens(host_, *sliders_, -1, 700);
        slideScreens(host_, *backButton_, -1, 900);
        slideScreens(host_, *description_, -1, 900);
        slideScreens(host_, *coins_, -1, 900);
        if (auto* levels = dynamic_cast<LevelPage*>(host_.page(PageId::levels))) {
            // The level page waits one screen below, where its way up left it.
            slideScreens(host_, *levels->coinDisplay(), -1, 600);
            slideScreens(host_, levels->crystals(), -1, 800);
            slideScreens(host_, levels->slider(), -1, 1000);
            slideScreens(host_, levels->backButton(), -1, 1100);
            slideScreens(host_, levels->description(), -1, 1200, hand);
            return;
        }
        hand();
        return;
    }
    slideScreens(host_, *tabs_, -1, 500);
    slideScreens(host_, *sliders_, -1, 600);
    slideScreens(host_, *backButton_, -1, 700);
    slideScreens(host_, *description_, -1, 800);
    slideScreens(host_, *coins_, -1, 800);
    if (auto* title = dynamic_cast<TitlePage*>(host_.page(PageId::title))) {
        // The title page slid down one screen as the store came in.
        slideScreens(host_, title->storeButton(), -1, 800);
        slideScreens(host_, title->helpButton(), -1, 900);
        slideScreens(host_, title->titleImage(), -1, 1000);
        slideScreens(host_, title->playButton(), -1, 1100);
        // The connect button may be absent; the hand-over hangs on the options instead, which are
        // slid in either case.
        if (Button* connect = title->connectButton())
            slideScreens(host_, *connect, -1, 1100);
        slideScreens(host_, title->leaderboardButton(), -1, 1300);
        slideScreens(host_, title->options(), -1, 1400, hand);
        return;
    }
    hand();
}

void StorePage::dispose() {
    // Dropped first, so that an arrival that ends later no longer starts the fade on disposed
    // controls.
    afterArrival_ = {};
    backButton_->dispose();
    tabs_->dispose();
    for (Slider* shown : sliderOf_)
        if (shown)
            shown->dispose();
    coins_->dispose();
    // The sheets go after the carousels, whose blocks get them through itemSheet().
    for (auto& [name, sheet] : sheets_)
        sheet.dispose();
}

} // namespace wobbletrek::menu
