/*
 * Builds the level page: a slider with one block per level, plus a back arrow, a coin display, a
 * crystal total and a description line. The slider asks for a LevelBlock through a callback, with
 * the status to show. The block's buttons call back into LevelPage with their level, and the page
 * ignores a level that is not the slider's current block. A purchase goes from unlockLevel through
 * a confirming alert to buy, and from there to buyLevel, which changes save and game state
 * together or puts both back. The page is built hidden, enterPage brings it in, and exitPage ends
 * each of its routes by handing the target to the host.
 */
#include "scenes/menu/level_page.h"

#include "progress/configuration.h"
#include "scenes/menu/blocks.h"
#include "scenes/menu/coin_display.h"
#include "scenes/menu/description_text.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/slider.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::menu {
namespace {

namespace p = parameters;

constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
constexpr Color GREEN_TEXT{100, 255, 0};
constexpr Color RED{230, 30, 30};
constexpr Color YELLOW{255, 200, 0};
constexpr PlateLook NAME_PLATE{.alpha = 0.72, .padX = 7, .padY = -2};
constexpr std::string_view CRYSTAL = "media/images/universal/icons/crystal.png";
// The page height is divided by this to space the slides: a height of 590 gives a distance of 400.
constexpr double SLIDE_DISTANCE = 1.475;
constexpr double SMALL = 0.5;
constexpr double PICTURE_SIZE = 32;
constexpr double PICTURE_SCALE = 0.75;
// Side of the picture mask at image scale 1. The mask file is picked by density, so the side is
// multiplied by the scale before use.
constexpr double PICTURE_MASK_PIXELS = 64;
constexpr double UNCOLLECTED = 0.2;
constexpr std::string_view UNLOCK_SOUND = "UNLOCK_SOUND_INDEX";
constexpr std::string_view LAND_ICON = "media/images/universal/notifications/icons/land_icon.png";

// Completes the translation keys of level names and descriptions, so its padding has to agree with
// those keys.
std::string twoDigits(int level) {
    return utils::normalizeNumber(level, 2);
}

} // namespace

// Gives at most one flight gift and one sky gift. The higher threshold is tested first, so a
// player who skipped the lower gift goes straight to the better one: level 9 with a maximum of 1
// gives 3, not 2. Level 7 with a maximum of 1 gives 2, and level 9 with 3 gives nothing, because
// both tests also compare with what the player already has.
LevelGifts levelGifts(int level, int maxInFlight, int simulationLevel) {
    LevelGifts gifts;
    if (level >= 9 && maxInFlight <= 2)
        gifts.maxInFlight = 3;
    else if (level >= 5 && maxInFlight <= 1)
        gifts.maxInFlight = 2;
    // Same order as above: from level 4 the weather is tried first, and the day and night item is
    // the choice only at level 2 or 3, or when the weather's test fails.
    if (level >= 4 && simulationLevel < p::SIMULATION_WEATHER)
        gifts.skyItem = p::STORE_POWERS_LOCALWEATHER;
    else if (level >= 2 && simulationLevel < p::SIMULATION_DAYNIGHT)
        gifts.skyItem = p::STORE_POWERS_DAYNIGHTSIM;
    return gifts;
}

// Returns true only when the level and its gifts were committed together. The values read at the
// top are a snapshot of the game state, which the database rollback does not cover; the failure
// path writes them back by hand. A new step that changes game state before the commit needs its
// own snapshot and its own restoring line.
bool buyLevel(int level, const LevelGifts& gifts, LevelPurchase progress) {
    Database& database = progress.database;
    GameState& game = progress.gamestate;
    const int failures = database.failures();
    // True while the database has counted no new failure since the start. It catches failures of
    // calls whose result is not looked at, such as writeRow below.
    const auto clean = [&] { return database.failures() == failures; };
    const auto credit = game.getCredit();
    const int unlocked = game.getUnlockedLevels();
    const int simulation = game.getSimulationLevel();
    const int simulationSelected = game.getSimulationSelected();

    // A level kept without its gifts would lose them for good: the price is taken only once.
    // The store's news wait for the commit, and come as the purchase goes: the levels, then the
    // gifts.
    Store::HeldNews news(progress.store);
    // Declared after the held news, so it is destroyed before them.
    Database::Transaction transaction(database);
    const bool levelsKept = progress.store.unlockLevel(level);
    // The row may not be there yet: a plain update of it would keep nothing.
    if (levelsKept && gifts.maxInFlight)
        writeRow(database, "max_in_flight", std::to_string(*gifts.maxInFlight));
    // Tried only if the write above left no failure; otherwise the purchase is already lost and
    // goes to the rollback.
    if (levelsKept && gifts.skyItem && clean())
        progress.store.unlockItem(*gifts.skyItem, true);
    if (levelsKept && clean() && transaction.commit()) {
        // The game state takes the new maximum only after the commit, which is why the failure
        // path has nothing to restore for it.
        if (gifts.maxInFlight)
            game.setMaxInFlight(*gifts.maxInFlight);
        news.release();
        return true;
    }
    // The rollback comes first, so that the values restored below meet a save that is already back
    // in its old state.
    transaction.rollback();
    if (game.getCredit() != credit)
        game.setCredit(credit);
    game.setUnlockedLevels(unlocked);
    // The simulation values matter only if a sky item was among the gifts; without one, unlockItem
    // was not called.
    if (gifts.skyItem) {
        game.setSimulationLevel(simulation);
        game.setSimulationSelected(simulationSelected);
        // The store's items are read again from the save, as the rollback left it.
        progress.store.update();
    }
    return false;
}

// Keeps the order of the given list and stops at PICTURES_PER_BLOCK, so with more friends than
// places the order decides who is seen. Friends without a picture, or with an empty name for it,
// take no place. The match is exact: a friend who has discovered level 6 is not shown on level 5.
std::vector<std::string> picturesOnLevel(const std::vector<FriendStruct>& friends, int level) {
    std::vector<std::string> pictures;
    for (const FriendStruct& entry : friends) {
        if (pictures.size() >= PICTURES_PER_BLOCK)
            break;
        if (entry.picture && !entry.picture->empty() && entry.discovered == level)
            pictures.push_back(*entry.picture);
    }
    return pictures;
}

// One upper-case word per line. Empty words from doubled spaces are dropped before counting, so
// "Deep  blue" gives DEEP and BLUE. A name of three words or more gives no lines at all, and the
// block then shows no name.
std::vector<std::string> nameLines(std::string_view name) {
    std::vector<std::string> words;
    for (std::string& word : utils::split(utils::utf8::upper(name), " "))
        if (!word.empty())
            words.push_back(std::move(word));
    if (words.size() > 2)
        return {};
    return words;
}

/// The content of one level's block, built for the status it had when it was built.
class LevelBlock final : public SlideContent {
public:
    // The status picks what is built, and the order of the calls is the order in which the parts
    // join the group: frame and landscape first, controls last.
    LevelBlock(LevelPage& page, int level, BlockStatus status)
        : page_(page), services_(page.services_), level_(level), status_(status) {
        Display& display = services_.engine.display();
        if (status == BlockStatus::unavailable) {
            display.newImageRect(*this,
                                 "media/images/universal/slides/levels/unavailable/" +
                                     std::to_string(level) + ".png",
                                 BLOCK_SIZE, BLOCK_SIZE);
            // An unavailable block is one picture. Its control pointers stay null, which is why
            // the methods below test them before use.
            return;
        }
        const bool locked = status == BlockStatus::locked;
        blockFrame(display, *this);
        landscape(locked);
        name(locked);
        pictures();
        if (locked)
            buildLocked();
        else
            buildAvailable();
    }

    // Enables whichever controls the block has now and puts the level's description on the page.
    // Besides the slider's use of it, update calls it again after replacing the controls.
    void activate() override {
        active_ = true;
        if (play_)
            play_->enable();
        if (unlock_)
            unlock_->enable();
        if (short_)
            short_->enable();
        page_.describe(level_, int(status_));
    }
    void deactivate() override {
        active_ = false;
        for (Button* button : {play_, unlock_})
            if (button)
                button->disable();
        if (short_)
            short_->disable();
    }
    // Brings a locked block in line with the current price and credit. With a price of 500, a rise
    // from 300 to 450 coins only changes the shortfall from 200 to 50; at 500 the unlock button
    // takes the place of the ways to more coins.
    void update() override {
        if (status_ != BlockStatus::locked || !tag_)
            return;
        const long long price = services_.store.getLevelPrice(level_).value_or(0);
        const long long credit = services_.gamestate.getCredit();
        tag_->setPrice(price);
        if (short_)
            short_->setShortfall(price - credit);
        const bool affordable = price <= credit;
        // After lockedControls, unlock_ is set exactly when the credit covered the price, so it
        // doubles as a record of the last answer. Controls are rebuilt only when that answer
        // changes.
        if (affordable == bool(unlock_))
            return;
        lockedControls(price, credit);
        // The enabling done by the last activate went to the controls just removed; the new ones
        // need it again if the block is the active one.
        if (active_)
            activate();
    }
    void dispose() override {
        for (Button* button : {play_, unlock_})
            if (button)
                button->dispose();
        if (short_)
            short_->dispose();
    }

private:
    void landscape(bool locked) {
        blockLandscape(services_.engine.display(), services_.engine.random(), add<Group>(), level_,
                       locked);
    }

    void name(bool locked) {
        Translation& words = services_.translation;
        const std::vector<std::string> lines =
            nameLines(words.getLocalizedString("level_name_01" + twoDigits(level_)));
        // The name stands on an ink plate, which keeps its own opacity while a locked name fades.
        Group& plates = add<Group>();
        // Added after the plates, so that the words stand above them, and kept apart from them so
        // that fading this group leaves the plates alone.
        Group& group = add<Group>();
        double y = -BLOCK_SIZE * 0.3;
        for (const std::string& line : lines) {
            ShadowText& text = words.newText(group, line, 24);
            if (locked)
                text.setColor(WHITE);
            else
                text.setColor(GOLD);
            // A long word is shrunk to the block rather than spilling over its edge.
            if (text.getWidth() > BLOCK_SIZE * 0.8)
                text.scale(BLOCK_SIZE * 0.8 / text.getWidth());
            text.setPosition(0, y);
            // Advances by the height as drawn, so a shrunk line takes less room: 30 high at scale
            // 0.5 moves the next line down by 12.
            y += text.getHeight() * text.getYScale() * 0.8;
        }
        Display& display = services_.engine.display();
        // Done once all lines have their final scale and position, since each plate is laid out
        // from its text.
        for (DisplayObject* text : group.children())
            plateInto(display, plates, *text, NAME_PLATE);
        if (locked)
            group.setTransparency(0.5);
    }

    void pictures() {
        Display& display = services_.engine.display();
        const int scale = display.imageScale();
        Group& row = add<Group>();
        double x = 0;
        // Drawn size plus a gap of 2: 32 * 0.75 + 2 = 26 between picture centres.
        const double step = PICTURE_SIZE * PICTURE_SCALE + 2;
        for (const std::string& file : picturesOnLevel(page_.friends_, level_)) {
            // A download that is no picture shows nothing, and takes no place in the row.
            if (!display.isPicture(file, Folder::temporary))
                continue;
            Image* picture = display.newImage(row, file, Folder::temporary);
            if (!picture)
                continue;
            const double side = std::max(picture->getWidth(), picture->getHeight());
            // Fits the longer side and keeps the proportions: a 128 by 64 picture gets 0.25, then
            // 0.75 of that, and is drawn 24 by 12. A picture without size keeps a factor of 1
            // instead of dividing by zero.
            const double fit = side > 0 ? PICTURE_SIZE / side : 1;
            picture->scale(fit * PICTURE_SCALE);
            const Mask mask =
                display.newMask(densityFile("media/images/universal/icons/picmask", scale));
            // Without a mask the picture is still shown, with its own outline.
            if (mask) {
                picture->setMask(mask);
                // Stretches the mask over the picture's unscaled size, each axis by itself. At
                // image scale 2 the mask counts as 128 pixels, so a picture 256 wide needs a mask
                // scale of 2.
                picture->setMaskScaleX(picture->getWidth() / (PICTURE_MASK_PIXELS * scale));
                picture->setMaskScaleY(picture->getHeight() / (PICTURE_MASK_PIXELS * scale));
            }
            picture->setPosition(x, 0);
            x += step;
        }
        // Here x is one step past the last picture, so x - step is the distance from the first to
        // the last. Three pictures leave x at 78 and the row at -26, which puts them at -26, 0 and
        // 26. With no pictures the row is empty and its place does not matter.
        row.setPosition(-(x - step) / 2, -PICTURE_SIZE * 0.6);
    }

    enum class Act { play, unlock };

    // Shared by the play and unlock buttons. The press only informs the host; the action waits for
    // the release and goes to the page, which decides whether this level may act. The button also
    // joins the host's button group, so that disabling the group covers it.
    Button& bigButton(std::string name, std::string_view key, Color color, double y, Act act) {
        Button& button = add<Button>(
            services_.widgets, ButtonKind::image, BIG_BUTTON_SIZE,
            ButtonOptions{.name = std::move(name),
                          .onPress =
                              guarded([this](const TouchEvent&) { page_.host_.onPressButton(); }),
                          .onRelease = guarded([this, act](const TouchEvent&) {
                              if (act == Act::unlock)
                                  page_.unlockLevel(level_);
                              else
                                  page_.touchLevel(level_);
                          }),
                          .group = &page_.host_.buttons(),
                          .defaultImage = std::string(BIG_BUTTON),
                          .fontSize = BLOCK_BUTTON_FONT,
                          .defaultText = services_.translation.getLocalizedString(key),
                          .defaultColor = {color},
                          .defaultTextColor = WHITE});
        button.setY(y);
        return button;
    }

    void buildAvailable() {
        play_ = &bigButton("playButton", "button_text_play", RED, BLOCK_SIZE * 0.22, Act::play);
        Display& display = services_.engine.display();
        const int kinds = services_.gamestate.getMaxCrystalType();
        // A level with no stored crystals counts as having collected none.
        const CrystalFlags flags =
            services_.gamestate.getLevelCrystals(level_).value_or(CrystalFlags{});
        const double size = 25;
        for (int kind = 1; kind <= kinds; ++kind) {
            Image& icon = display.newImageRect(*this, CRYSTAL, size, size);
            // Centres the row for odd and even counts: three kinds stand at -25, 0 and 25, four at
            // -37.5, -12.5, 12.5 and 37.5.
            icon.setPosition((kind - (kinds + 1) / 2.0) * size, size * 0.7);
            // Kinds count from 1, the flags from 0.
            if (flags[std::size_t(kind - 1)] > 0)
                icon.setColor(p::crystalColor(kind).value_or(WHITE));
            else
                icon.setTransparency(UNCOLLECTED);
        }
    }

    void buildLocked() {
        // A level without a price counts as costing 0. The same fallback is used in update and
        // unlockLevel, so tag, button and purchase check agree.
        const long long price = services_.store.getLevelPrice(level_).value_or(0);
        tag_ = &add<PriceTag>(services_.engine.display(), services_.translation, price);
        tag_->setY(BLOCK_SIZE * 0.12);
        const std::optional<LevelDescriptor> descriptor =
            services_.store.getLevelDescriptor(level_);
        if (descriptor && descriptor->new_level) {
            ShadowText& banner = services_.translation.newText(
                *this, services_.translation.getLocalizedString("new_item_banner"), 20);
            banner.setColor(GOLD);
            banner.setAngle(6);
            // Shrinks a long translation to 0.325 of the block's width and never enlarges a short
            // one. The width test keeps an empty banner from dividing by zero.
            if (banner.getWidth() > 0)
                banner.scale(std::min(1.0, 0.325 * BLOCK_SIZE / banner.getWidth()));
            banner.setReferencePoint(ReferencePoint::topRight);
            banner.setPosition(BLOCK_SIZE / 2 - 8, -BLOCK_SIZE / 2 + 8);
        }
        lockedControls(price, services_.gamestate.getCredit());
    }

    /// The unlock button while the credit covers the price, the ways to more coins otherwise.
    void lockedControls(long long price, long long credit) {
        // Old controls are disposed before they leave the group, and the pointers are cleared
        // because the code below sets only one of the two. Exactly one of unlock_ and short_ is
        // set when this returns, and update relies on that.
        if (unlock_) {
            unlock_->dispose();
            unlock_->removeSelf();
            unlock_ = nullptr;
        }
        if (short_) {
            short_->dispose();
            short_->removeSelf();
            short_ = nullptr;
        }
        // A credit equal to the price is enough; update and unlockLevel draw the line at the same
        // place.
        if (price <= credit) {
            unlock_ = &bigButton("unlockButton", "button_text_unlock", YELLOW, BLOCK_SIZE * 0.36,
                                 Act::unlock);
            return;
        }
        const bool android = services_.device.platform() == Platform::android;
        short_ = &add<ShortOfCoins>(
            services_.widgets, services_.translation, price - credit,
            ShortOfCoins::Ways{
                .onFree = guarded([this](const TouchEvent&) { page_.freeCoins(level_); }),
                .onStore = guarded([this](const TouchEvent&) { page_.buyCoins(level_); }),
                .onPress = guarded([this](const TouchEvent&) { page_.host_.onPressButton(); }),
                .group = &page_.host_.buttons(),
                .android = android,
                .buttonsY = BLOCK_SIZE * 0.2});
        short_->setY(BLOCK_SIZE * 0.16 + 14);
    }

    LevelPage& page_;
    Services& services_;
    int level_;
    // Stays as given to the constructor; a level that changes status needs a new block.
    BlockStatus status_;
    // True between activate and deactivate, so that update knows whether rebuilt controls should
    // be enabled.
    bool active_ = false;
    Button* play_ = nullptr;
    Button* unlock_ = nullptr;
    // Set only for a locked block; update leaves the others alone.
    PriceTag* tag_ = nullptr;
    ShortOfCoins* short_ = nullptr;
};

// Builds everything at once but leaves the slider, arrow, coins and crystals transparent and the
// small elements at half scale, the state from which enterPage animates. The buttons are enabled
// there too, not here.
LevelPage::LevelPage(PageHost& host)
    : host_(host), services_(host.services()), group_(host.pagesLayer().add<Group>()) {
    Display& display = services_.engine.display();
    const double height = host.height();
    slider_ =
        &group_.add<Slider>(services_.widgets, SliderOptions{.distance = height / SLIDE_DISTANCE,
                                                             .scale = SMALL,
                                                             .touchHeight = height,
                                                             .maxOnCreate = 2});
    slider_->setBackgroundGroup(host.backdrops());

    // Another order of friends at every build, so that other faces show.
    friends_ = services_.friends.getFriends().friends;
    // Done before the slides are added, because the blocks read friends_ for their pictures.
    utils::shuffle(friends_, services_.engine.random());

    description_ = &group_.add<DescriptionText>(display, services_.translation);

    // It points left, back to the title.
    backButton_ = &addBackArrow(host, group_, *this, "levelsBackButton", -90,
                                guarded([this] { host_.changeScene(target::TITLE); }));

    // Levels are added in order from 1, so a level's number is also its block's number in the
    // slider. showLevel, touchLevel and buy depend on this.
    for (int level = 1; level <= p::TOTAL_LEVELS; ++level) {
        const std::optional<int> status = services_.gamestate.getLevelStatus(level);
        slider_->addSlide(
            SlideBlock{.status = status ? std::optional(BlockStatus(*status)) : std::nullopt,
                       .getContent = guarded([this, level](BlockStatus shown) {
                           // The block is built for the status passed in at that moment, not for
                           // the one read in this loop, so a level bought later gets the right
                           // content.
                           return std::unique_ptr<SlideContent>(
                               std::make_unique<LevelBlock>(*this, level, shown));
                       })},
            SlideOptions{.width = BLOCK_SIZE, .height = BLOCK_SIZE});
    }
    slider_->setCurrentBlock(1);
    slider_->setY(0);
    slider_->setTransparency(0);

    coins_ =
        &group_.add<CoinDisplay>(display, services_.translation, services_.engine.runtime(),
                                 ReferencePoint::topRight, int(services_.gamestate.getCredit()));
    coins_->setY(host.margin());

    crystals_ = &group_.add<Group>();
    for (int kind = 1; kind <= 3; ++kind) {
        Image& icon = display.newImageRect(*crystals_, CRYSTAL, 26, 26);
        icon.setColor(p::crystalColor(kind).value_or(WHITE));
        // The three icons overlap in a small cluster: x is 0, 9 and 18, y is 5, 0 and 5.
        icon.setPosition((kind - 1) * 9, (kind % 2) * 5);
    }
    ShadowText& total = services_.translation.newText(
        *crystals_, utils::numberText(services_.gamestate.getTotalCrystals()), 16);
    total.setColor(Color{200, 255, 0});
    total.setReferencePoint(ReferencePoint::centerLeft);
    total.setPosition(40, 3);
    plateUnder(display, total, {.alpha = 0.7, .padX = 5, .padY = -2});
    crystals_->setPosition(host.margin() + 13, host.margin() + 13);

    for (DisplayObject* element :
         {static_cast<DisplayObject*>(backButton_), static_cast<DisplayObject*>(coins_),
          static_cast<DisplayObject*>(crystals_)}) {
        element->scale(SMALL);
        element->setTransparency(0);
    }
}

void LevelPage::showLevel(int level) {
    slider_->setCurrentBlock(level);
}

void LevelPage::load() {
    slider_->load();
}

// Called by a block when it becomes active. An available level clears the line, so that the text
// of the block shown before does not stay; a status that is neither available nor locked falls
// through to the last text.
void LevelPage::describe(int level, int status) {
    Translation& words = services_.translation;
    if (status == BLOCK_AVAILABLE) {
        description_->updateText("");
        return;
    }
    if (status == BLOCK_LOCKED) {
        // Green once the best results already meet the level's entry condition.
        const bool next = services_.gamestate.getNextLevel(level - 1) == level;
        description_->updateText(
            words.getLocalizedString("level_description_01_" + twoDigits(level)),
            next ? GREEN_TEXT : WHITE);
        return;
    }
    // The text for an unavailable level depends on whether the player already has the day and
    // night simulation.
    const bool owned = services_.gamestate.getSimulationLevel() >= p::SIMULATION_DAYNIGHT;
    description_->updateText(words.getLocalizedString(owned ? "level_description_unavailable02"
                                                            : "level_description_unavailable01"));
}

// The slider's move takes 500 ms and the others 250, so the controls are enabled and the host told
// that the page is ready only when everything has arrived.
void LevelPage::enterPage() {
    Transition& tweens = services_.transition;
    tweens.to(*slider_, {.time = 500,
                         .y = 0,
                         .alpha = 1,
                         .transition = easing::outBack,
                         .onComplete = guarded([this] {
                             backButton_->enable();
                             slider_->enable();
                             host_.ready(PageId::levels);
                         })});
    for (DisplayObject* element :
         {static_cast<DisplayObject*>(description_), static_cast<DisplayObject*>(backButton_),
          static_cast<DisplayObject*>(coins_), static_cast<DisplayObject*>(crystals_)})
        tweens.to(
            *element,
            {.time = 250, .xScale = 1, .yScale = 1, .alpha = 1, .transition = easing::easeInOut});
}

// Input stops first, so that nothing can be pressed during the moves. Each of the three routes
// then calls the hand-over once: at once for loading, after the credit's slide for the store and
// social pages, after the slider's move for other targets.
void LevelPage::exitPage(std::string_view target) {
    backButton_->disable();
    slider_->disable();
    // Copied because the target is only a view, while the callback may run long after this call
    // has returned.
    const std::string to(target);
    const Action hand = guarded([this, to] { host_.changePage(to); });
    if (target == target::LOAD) {
        for (DisplayObject* element :
             {static_cast<DisplayObject*>(slider_), static_cast<DisplayObject*>(description_),
              static_cast<DisplayObject*>(backButton_), static_cast<DisplayObject*>(coins_),
              static_cast<DisplayObject*>(crystals_)})
            element->setTransparency(0);
        hand();
        return;
    }
    if (target == target::STORE || target == target::SOCIAL) {
        const bool store = target == target::STORE;
        // The store lies one screen away and the social page two, hence the longer times for the
        // latter.
        const double screens = store ? 1 : 2;
        // The other page's back key is set to return here, if that page exists.
        if (Page* other = host_.page(store ? PageId::store : PageId::social))
            other->setBackTarget(target::LEVELS);
        host_.moveCamera(WORLD_Y_MENU,
                         cameraHeight(store ? PageId::store : PageId::social, host_.height()),
                         store ? 600 : 900);
        slideScreens(host_, *slider_, screens, store ? 700 : 800);
        slideScreens(host_, *crystals_, screens, store ? 800 : 900);
        slideScreens(host_, *backButton_, screens, 600);
        slideScreens(host_, *description_, screens, 500);
        // The credit moves last: its move ends the exit.
        slideScreens(host_, *coins_, screens, store ? 900 : 1000, hand);
        return;
    }
    Transition& tweens = services_.transition;
    tweens.to(*slider_, {.time = 400,
                         .y = -host_.height(),
                         .transition = easing::easeInOut,
                         .onComplete = guarded([this, hand] {
                             // Hidden before it is put back at 0, so the return is not seen, and
                             // both come before the hand-over so that the next entry starts from a
                             // known place.
                             slider_->setTransparency(0);
                             slider_->setY(0);
                             hand();
                         })});
    // All of these times are below the slider's 400 ms, so the small elements are gone before the
    // page is handed over.
    const auto vanish = [&](DisplayObject& element, double time) {
        tweens.to(
            element,
            {.time = time, .xScale = 0, .yScale = 0, .alpha = 0, .transition = easing::easeInOut});
    };
    vanish(*description_, 150);
    vanish(*backButton_, 200);
    vanish(*coins_, 150);
    vanish(*crystals_, 250);
}

BackKey LevelPage::back() {
    return {.kind = BackKey::Kind::go, .target = std::string(target::TITLE)};
}

// A new credit can change shortfalls and swap the controls of locked blocks; LevelBlock::update
// does that work.
void LevelPage::coinsChanged() {
    slider_->update();
}

// A release on a block that is not the current one is ignored. Otherwise the buttons are disabled
// before anything else, so that a second touch cannot start the level again, and the level is
// stored and announced before the scene changes.
void LevelPage::touchLevel(int level) {
    if (level != slider_->getCurrentBlock())
        return;
    host_.buttons().disable();
    services_.gamestate.setLastLevelPlayed(level);
    services_.log("PLAY LEVEL #" + utils::numberText(level) + "!!!");
    services_.events.notify("level_selected", EventDatum{double(level)});
    host_.changeScene(target::LOAD);
}

void LevelPage::unlockLevel(int level) {
    if (level != slider_->getCurrentBlock())
        return;
    // Price and credit are read again, because the button was built from earlier values.
    const long long price = services_.store.getLevelPrice(level).value_or(0);
    if (price > services_.gamestate.getCredit())
        return;
    Translation& words = services_.translation;
    std::string text = utils::replace(words.getLocalizedString("alerts_confirm_unlock_text"),
                                      "__ITEM_PRICE__", utils::numberText(double(price)));
    text = utils::replace(text, "__ITEM_NAME__",
                          words.getLocalizedString("level_name_01" + twoDigits(level)));
    services_.engine.alerts().show(
        words.getLocalizedString("alerts_confirm_unlock_header"), std::move(text),
        {words.getLocalizedString("alerts_confirm_unlock_btn2"),
         words.getLocalizedString("alerts_confirm_unlock_btn1")},
        guarded([this, level](const AlertEvent& answer) {
            // Answers count from 1, so 2 is the second label in the list above, the one with the
            // btn1 key. The order of the labels and this test must change together. Any other
            // answer buys nothing.
            if (answer.action == AlertEvent::Action::clicked && answer.index == 2)
                buy(level);
        }));
}

void LevelPage::buy(int level) {
    GameState& game = services_.gamestate;
    // Worked out before the purchase, which raises the very values the gifts are judged by;
    // afterwards the same call would give nothing to announce.
    const LevelGifts gifts = levelGifts(level, game.getMaxInFlight(), game.getSimulationLevel());
    // On failure buyLevel has put the game state back, so the page is left as it was.
    if (!buyLevel(level, gifts, {services_.database, game, services_.store}))
        return;
    host_.coinsUpdate();
    // Every block up to the bought level becomes available, not just the last one.
    for (int shown = 1; shown <= level; ++shown)
        slider_->setBlockStatus(shown, BlockStatus::available);
    showGifts(gifts);
    services_.mixer.play(UNLOCK_SOUND, {.channel = "sounds"});
    // The slider stays disabled while the unlocking is shown. The callback enables it and then
    // updates the blocks, since the lower credit may no longer cover the price of another level.
    slider_->disable();
    SlideContent* slide = slider_->getSlide(level);
    const Action done = guarded([this] {
        slider_->enable();
        slider_->update();
    });
    if (slide)
        host_.unlockSlide(*slide, done);
    else
        done();
}

void LevelPage::showGifts(const LevelGifts& gifts) {
    Banners& banners = services_.neighbours.banners();
    Translation& words = services_.translation;
    const BannerLook look{
        .color = {0, 255, 0}, .icon = std::string(LAND_ICON), .iconColor = {255, 255, 0}};
    // A purchase can bring both gifts, and then the flight team's banner is sent before the sky's.
    // levelGifts gives only 2 or 3 here, so anything but 3 means the first team.
    if (gifts.maxInFlight)
        banners.notify(words.getLocalizedString(*gifts.maxInFlight == 3
                                                    ? "notification_bonus_secondflightteam_banner"
                                                    : "notification_bonus_firstflightteam_banner"),
                       look);
    if (gifts.skyItem)
        banners.notify(words.getLocalizedString(*gifts.skyItem == p::STORE_POWERS_LOCALWEATHER
                                                    ? "notification_bonus_weather_banner"
                                                    : "notification_bonus_daynight_banner"),
                       look);
}

void LevelPage::freeCoins(int level) {
    if (level != slider_->getCurrentBlock())
        return;
    offerFreeCoins(host_);
}

// Leaves through the scene change to the store; the buttons are disabled first, as in touchLevel,
// so that only one change is started.
void LevelPage::buyCoins(int level) {
    if (level != slider_->getCurrentBlock())
        return;
    host_.buttons().disable();
    host_.changeScene(target::STORE);
}

void LevelPage::dispose() {
    backButton_->dispose();
    slider_->dispose();
    coins_->dispose();
}

} // namespace wobbletrek::menu
