/*
 * Builds what the store shows for one item: makeStoreBlock picks a block class from the tab and
 * the item's status, and the constructor lays out its parts. Powers, pilots and bonuses for sale
 * also have a look() that builds whatever depends on the player's coins. From then on update()
 * reads prices, coins and holdings again and calls look() when the outcome differs, activate() and
 * deactivate() switch the buttons as the block enters and leaves the front, and dispose() ends
 * them. Status is fixed at construction, so an item that becomes owned needs a new block. The free
 * functions at the end map ids to tabs, tiers, counts and colours.
 */
#include "scenes/menu/store_blocks.h"

#include "actors/character.h"
#include "scenes/menu/blocks.h"
#include "scenes/menu/pages.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/button.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::menu {
namespace {

namespace p = parameters;

constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
constexpr Color YELLOW{255, 200, 0};
constexpr Color BERRY{200, 35, 79};
constexpr Color ORANGE{255, 140, 40};
constexpr Color BLUE{40, 120, 255};
constexpr Color LIGHT_GREY{200, 200, 200};
/// The field of a block short of coins: grey enough for its white words to read.
constexpr Paint GREY_FIELD = newGradient({205, 205, 205}, {125, 125, 125});
constexpr Color BAR_GREEN{60, 220, 60};
constexpr Color BAR_RED{235, 50, 50};
constexpr Color FREE_GREEN{100, 255, 0};

constexpr std::string_view CRYSTAL = "media/images/universal/icons/crystal.png";
constexpr std::string_view CHECK = "media/images/universal/icons/status_big_checked.png";
constexpr std::string_view PRICE_AREA = "media/images/universal/icons/price_area.png";
constexpr double CRYSTAL_SIDE = 72;
constexpr double ICON_SCALE = 1.4;
/// The price and its coin inside a store block's tag.
constexpr double TAG_FIGURE = 0.85;
// Opacity of a crystal or bonus unit that is not lit; lit ones stand at 1.
constexpr double DIM = 0.2;
constexpr Millis ICON_CYCLE = 1500;
constexpr double PICTURE_SIDE = 243;
constexpr double B = BLOCK_SIZE;

// Where the parts of a block stand, from its centre.
constexpr double TITLE_Y = -B * 0.375;
constexpr double ICON_Y = -B * 0.17;
constexpr double PRICE_Y = B * 0.2;
// The short-of-coins line hangs 20 below the price, so moving PRICE_Y moves both.
constexpr double LINE_Y = PRICE_Y + 20;
constexpr double BUTTONS_Y = B * 0.39;
constexpr double PILOT_PRICE_Y = B * 0.2;
constexpr double FIGURE_SCALE = 0.5;
constexpr double STAT_SPACING = 1.0;
/// The longest bar a pilot's figure gives, in bar units.
constexpr double STAT_TRACK_UNITS = 10;

std::string threeDigits(int id) {
    return utils::normalizeNumber(id, 3);
}

/// Shrinks what is wider than the share of the block given; never enlarges.
void fitWidth(DisplayObject& object, double share, double width = B) {
    const double w = object.getWidth();
    // Testing first keeps narrow objects at their size and also avoids a division by zero for an
    // empty one. With a share of 0.5 and a width of 300, an object 200 wide is scaled by 150 / 200
    // = 0.75.
    if (w > share * width)
        object.scale(share * width / w);
}

// One clip over frames 1 to 30, numbered from 1 rather than 0. Its name has to stay "action01",
// because the blocks start and stop it by that name. The default cycle of 1500 ms gives each frame
// 50 ms.
std::vector<ClipSequence> iconClip(Millis cycle = ICON_CYCLE) {
    std::vector<int> frames(30);
    for (int k = 0; k < 30; ++k)
        frames[std::size_t(k)] = k + 1;
    return {{.name = "action01", .frames = frames, .duration = cycle, .loop = 0}};
}

Paint gradientOf(int id) {
    const auto colors = itemGradient(id);
    return newGradient(colors[0], colors[1]);
}

/// The state, the parts and the buttons that every store block has.
class StoreBlock : public SlideContent {
public:
    // The descriptor is read through s_, so s_ must stay declared before descriptor_. An item the
    // store does not know gets a descriptor holding nothing but its id, which lets the block be
    // built with default values instead of failing.
    StoreBlock(StoreShop& shop, int id)
        : shop_(shop), s_(shop.services()), id_(id),
          descriptor_(s_.store.getItemDescriptor(id).value_or(ItemDescriptor{.id = id})) {}

protected:
    Display& display() { return s_.engine.display(); }
    Translation& words() { return s_.translation; }
    std::string text(std::string_view key) { return words().getLocalizedString(key); }
    // Rounded to whole coins, since credit is a whole number: 99.5 counts as 100, both on the tag
    // and in the test of what the player can afford.
    long long price() const { return std::llround(descriptor_.price); }
    long long credit() const { return s_.gamestate.getCredit(); }
    // When the store has no answer this time, the last known descriptor stays, so a price already
    // shown does not fall back to a default.
    void refresh() { descriptor_ = s_.store.getItemDescriptor(id_).value_or(descriptor_); }

    // Every button of a block is made here, so that all of them join the host's button group and
    // report their press to the host. The action runs on release and does not see the touch event.
    // The button is a child of the block; whoever replaces it goes through drop().
    Button& button(std::string name, std::string_view key, Color color, double y,
                   std::function<void()> onRelease, Colors pressed = {}) {
        Button& made = add<Button>(
            s_.widgets, ButtonKind::image, BIG_BUTTON_SIZE,
            ButtonOptions{
                .name = std::move(name),
                .onPress = guarded([this](const TouchEvent&) { shop_.host().onPressButton(); }),
                .onRelease =
                    guarded([onRelease = std::move(onRelease)](const TouchEvent&) { onRelease(); }),
                .group = &shop_.host().buttons(),
                .defaultImage = std::string(BIG_BUTTON),
                .fontSize = BLOCK_BUTTON_FONT,
                .defaultText = text(key),
                .defaultColor = {color},
                // White words on the darker sweets, ink on the yellow one.
                .defaultTextColor = wordsOn(color),
                .overColor = std::move(pressed)});
        made.setY(y);
        return made;
    }

    // The control is placed at lineY and its buttons are positioned relative to it, so lineY is
    // subtracted from BUTTONS_Y. Whatever line is chosen, the buttons land at the same height in
    // the block as the single button they stand in for.
    ShortOfCoins& shortOfCoins(long long shortfall, double lineY = LINE_Y) {
        ShortOfCoins& made = add<ShortOfCoins>(
            s_.widgets, words(), shortfall,
            ShortOfCoins::Ways{
                .onFree = guarded([this](const TouchEvent&) { shop_.freeCoins(); }),
                .onStore = guarded([this](const TouchEvent&) { shop_.showCoinsTab(); }),
                .onPress = guarded([this](const TouchEvent&) { shop_.host().onPressButton(); }),
                .group = &shop_.host().buttons(),
                .android = shop_.android(),
                .buttonsY = BUTTONS_Y - lineY});
        made.setY(lineY);
        return made;
    }

    /// A block's name in its colours reads on a plate of its own, dark or light as its colours
    /// need, so it is drawn plainly rather than multiplied into the block's field.
    void readable(ShadowText& name) {
        // The plate is chosen from the name's present paint, taken halfway between its two
        // gradient colours. Call this after setColor, and again after each change of colour, or
        // the plate will suit the old one.
        const Paint& paint = name.mainText().getColor();
        name.setBlendMode(BlendMode::normal);
        refitPlate(titlePlate_, display(), name, plateFor(mix(paint.first, paint.second, 0.5)));
    }

    // Starts multiplied into the field behind it. Blocks that give the name its own colours switch
    // it back to normal blending afterwards, through readable() or directly.
    ShadowText& title(Group& parent) {
        ShadowText& made = words().newText(parent, text("store_item" + threeDigits(id_)), 24);
        made.setShadowAlpha(0.85);
        made.setBlendMode(BlendMode::multiply);
        fitWidth(made, 0.66);
        made.setY(TITLE_Y);
        return made;
    }

    // Shown for items the store marks as new. The plate is added last, once the text has its final
    // size, angle and place, as with the other plates in these blocks.
    void banner() {
        if (!descriptor_.new_product)
            return;
        ShadowText& made = words().newText(*this, text("new_item_banner"), 20);
        made.setColor(GOLD);
        made.setShadowAlpha(1);
        made.setAngle(6);
        fitWidth(made, 0.325);
        // On the frame's corner, like a sticker, so that a long name under it stays readable.
        made.setReferencePoint(ReferencePoint::topRight);
        made.setPosition(B / 2 + 8, -B / 2 - 13);
        plateUnder(display(), made,
                   {.fill = BERRY, .alpha = 0.95, .padX = 4, .padY = -3, .outline = 1.5});
    }

    /// The item's own picture, which fills the block.
    void picture() {
        display().newImageRect(
            *this, "media/images/universal/slides/store/available/" + std::to_string(id_) + ".png",
            PICTURE_SIDE, PICTURE_SIDE);
    }

    /// A field of the block's size, cut to its outline.
    Rect& field(const Paint& paint) {
        // The rectangle is given by its corner, so starting at minus half the side centres it on
        // the block's origin, from which the other parts are measured.
        Rect& made = display().newRect(*this, -B / 2, -B / 2, B, B);
        made.setColor(paint);
        cutToBlock(display(), made);
        return made;
    }

    // Null when the shop has no sheet for this kind. The block is still usable without its
    // picture, so callers must test the result before moving, colouring or playing it.
    SpriteClip* icon(std::string_view kind, std::string name, double scale, Group& parent,
                     Millis cycle = ICON_CYCLE) {
        const SpriteSheet* sheet = shop_.itemSheet(kind);
        if (!sheet)
            return nullptr;
        SpriteClip& clip = sheet->grabSprite(parent, std::move(name), true, iconClip(cycle));
        clip.scale(scale);
        return &clip;
    }

    template <typename Control>
    static void drop(Control*& made) {
        // Does nothing for a control that was not made. The order matters: the control is disposed
        // while it is still in the block, then removed, and the caller's pointer is cleared so
        // that the null tests elsewhere in the block do not reach a dead object.
        if (!made)
            return;
        made->dispose();
        made->removeSelf();
        made = nullptr;
    }

    // Having exactly the price is enough: 500 coins buy an item at 500. One coin less and the
    // shortfall is 1, so a short look starts out with a positive number.
    bool affordable() const { return price() <= credit(); }

    /// Reads the item again, for its price on `tag` (where there is one) and the coins still short.
    void reprice(PriceTag* tag) {
        // The descriptor is read first because price() comes from it. The shortfall can pass below
        // zero here: with a price of 500 and 620 coins it is -120. The update() that called this
        // then sees that the item is affordable, and look() removes the control.
        refresh();
        if (tag)
            tag->setPrice(price());
        if (short_)
            short_->setShortfall(price() - credit());
    }

    /// Removes the control of the look before, to make way for the next.
    void dropControls() {
        drop(action_);
        drop(short_);
    }

    // At most one of the two controls exists at a time, and neither does in a block with nothing
    // for sale, so both are tested.
    void enableControls(bool on) {
        if (action_)
            on ? action_->enable() : action_->disable();
        if (short_)
            on ? short_->enable() : short_->disable();
    }

    /// The block comes to the front: its controls take touches and the store describes it. False
    /// when it was in front already.
    bool focus() {
        // The flag makes repeated calls harmless: controls are enabled and the description sent
        // once for each arrival at the front. Subclasses use the result of blur() in the same way
        // to switch off their own buttons once.
        if (focused_)
            return false;
        enableControls(true);
        shop_.describe(descriptor_.description);
        focused_ = true;
        return true;
    }
    /// The block leaves the front. False when it was not there.
    bool blur() {
        if (!focused_)
            return false;
        enableControls(false);
        focused_ = false;
        return true;
    }

    // The controls stay in the block and the pointers stay set; removal is left to the end of the
    // block itself. Clearing focused_ makes a later deactivate() return early instead of disabling
    // controls that are already disposed.
    void disposeControls() {
        if (action_)
            action_->dispose();
        if (short_)
            short_->dispose();
        focused_ = false;
    }

    StoreShop& shop_;
    Services& s_;
    int id_;
    ItemDescriptor descriptor_;
    /// A block for sale shows one of these at a time: the button that acts on the item (unlock,
    /// buy, connect), or the coins still short with the ways to get them.
    Button* action_ = nullptr;
    ShortOfCoins* short_ = nullptr;
    bool focused_ = false;
    Weak<Rect> titlePlate_;
};

/// The picture alone: what an item that cannot be had yet shows.
class UnavailableBlock final : public StoreBlock {
public:
    // Has no controls, so update(), deactivate() and dispose() are not overridden here.
    UnavailableBlock(StoreShop& shop, int id) : StoreBlock(shop, id) { picture(); }
    void activate() override { shop_.describe(""); }
};

/// Five crystals turned on their points; the first `level` lit in that level's colour.
class CrystalRow : public Group {
public:
    explicit CrystalRow(Display& display) {
        for (int k = 0; k < 5; ++k) {
            Image& crystal = display.newImageRect(*this, CRYSTAL, CRYSTAL_SIDE, CRYSTAL_SIDE);
            crystal.setAngle(45);
            // Centres the row on its own origin: with a side of 72 the crystals stand at -180,
            // -90, 0, 90 and 180.
            crystal.setPosition((k - 2) * 1.25 * CRYSTAL_SIDE, 0);
            crystals_[std::size_t(k)] = &crystal;
        }
    }
    // Can be called again at any time, as each crystal is set both ways. Level 3 lights the first
    // three and leaves two white and dim; 0 or less lights none, 5 or more lights all. A level
    // without a colour of its own is lit in white.
    void show(int level) {
        const Color lit = p::powerColor(level + 1).value_or(WHITE);
        for (int k = 0; k < 5; ++k) {
            Image& crystal = *crystals_[std::size_t(k)];
            const bool on = k < level;
            crystal.setColor(on ? lit : WHITE);
            crystal.setTransparency(on ? 1 : DIM);
        }
    }

private:
    std::array<Image*, 5> crystals_{};
};

// A power tier. When locked it compares two rows of crystals, the level on offer above the level
// the player has now, and carries a price. When owned it shows one coloured row and a check mark,
// and nothing in it can be pressed.
class PowerBlock final : public StoreBlock {
public:
    // colour_ is worked out from tier_, so tier_ must stay declared first. An id outside the known
    // tiers is drawn as a first-tier star rather than refused.
    PowerBlock(StoreShop& shop, int id, bool locked)
        : StoreBlock(shop, id), tier_(powerTier(id).value_or(PowerTier{"star", 1, 1, 2})),
          colour_(p::powerColor(tier_.level + 1).value_or(WHITE)) {
        blockFrame(display(), *this);
        background_ = &field(gradientOf(id));
        icon_ = icon(tier_.kind, "powericon", ICON_SCALE, *this);
        if (icon_)
            icon_->setY(ICON_Y);
        title_ = &title(*this);
        // An owned block stops here with tag_, crystals_ and background changes unused. A null
        // tag_ is what update() and activate() later take as the sign that there is nothing to
        // sell.
        if (!locked) {
            owned();
            return;
        }
        // Both rows share one group so that they shrink together and look() can hide them in one
        // step when the short-of-coins line takes their place. At a scale of 0.2 the 72 between
        // the rows becomes 14.4 in the block.
        crystals_ = &add<Group>();
        upper_ = &crystals_->add<CrystalRow>(display());
        lower_ = &crystals_->add<CrystalRow>(display());
        upper_->setY(-CRYSTAL_SIDE / 2);
        lower_->setY(CRYSTAL_SIDE / 2);
        upper_->show(tier_.level);
        lower_->show(s_.gamestate.getItemPower(tier_.kind));
        crystals_->scale(0.2);
        crystals_->setY(B * 0.04);
        tag_ = &add<PriceTag>(display(), words(), price(), TAG_FIGURE);
        tag_->setY(PRICE_Y);
        banner();
        // Has to come last: look() uses the background, title, crystals and icon without testing
        // more than the icon for null.
        look(affordable());
    }

    void update() override {
        if (!tag_)
            return;
        reprice(tag_);
        // The lower row follows the player's current level, which can rise while this block is on
        // show, for instance by unlocking another tier of the same kind.
        lower_->show(s_.gamestate.getItemPower(tier_.kind));
        // look() removes and rebuilds the controls, so it runs when affordability flips and not on
        // each update; smaller changes of price or coins have been handled by reprice().
        if (affordable() != affordable_)
            look(affordable());
    }
    void activate() override {
        if (!tag_) {
            shop_.describe("");
            return;
        }
        focus();
    }
    void deactivate() override { blur(); }
    void dispose() override { disposeControls(); }

private:
    void owned() {
        if (icon_) {
            icon_->setColor(colour_);
            icon_->playClip("action01");
        }
        title_->setColor(gradientOf(id_));
        readable(*title_);
        Image& check = display().newImageRect(*this, CHECK, 64, 64);
        check.setColor(colour_);
        check.setY(B * 0.26);
        CrystalRow& row = add<CrystalRow>(display());
        row.show(tier_.level);
        row.scale(0.25);
        row.setY(B * 0.06);
    }

    // Sets every part both ways, because the same block can go from short to affordable and back
    // as coins are earned and spent. The parameter hides the method of the same name, so the whole
    // look is built from one answer.
    void look(bool affordable) {
        affordable_ = affordable;
        dropControls();
        background_->setColor(affordable ? gradientOf(id_) : GREY_FIELD);
        title_->setColor(affordable ? gradientOf(id_) : Paint(WHITE));
        title_->setTransparency(affordable ? 1 : 0.5);
        readable(*title_);
        crystals_->setTransparency(affordable ? 1 : 0);
        if (icon_) {
            icon_->setColor(affordable ? colour_ : LIGHT_GREY);
            if (affordable)
                icon_->playClip("action01");
            else
                icon_->stopClip("action01");
        }
        if (affordable)
            action_ = &button("unlockButton", "button_text_unlock", YELLOW, BUTTONS_Y,
                              [this] { shop_.confirmUnlockItem(id_); });
        else
            short_ = &shortOfCoins(price() - credit());
    }

    PowerTier tier_;
    Color colour_;
    Rect* background_ = nullptr;
    SpriteClip* icon_ = nullptr;
    ShadowText* title_ = nullptr;
    Group* crystals_ = nullptr;
    CrystalRow* upper_ = nullptr;
    CrystalRow* lower_ = nullptr;
    PriceTag* tag_ = nullptr;
    bool affordable_ = false;
};

// A pilot with figure, landscape and stat bars. An owned one offers selection; a locked one is in
// one of three looks, asking for a login, offering the unlock, or naming the missing coins.
// Besides the shared controls it has its own select button and an animated figure, so focus and
// disposal are extended here.
class PilotBlock final : public StoreBlock {
public:
    // pilot_ must be set before info_, which is looked up by it. A number without an entry falls
    // back to the first pilot's details. locked_ does not change afterwards.
    PilotBlock(StoreShop& shop, int id, bool locked)
        : StoreBlock(shop, id), pilot_(p::pilotNumber(id)),
          info_(p::pilotInfo(pilot_).value_or(p::PILOTS_INFO[0])), locked_(locked) {
        blockFrame(display(), *this);
        // Gives the landscape a fixed place among the block's parts. look() replaces the landscape
        // repeatedly, and a group added straight to the block would then come after the figure and
        // the texts instead of before them.
        landHolder_ = &add<Group>();
        figure_ = &add<Character>(
            FigureServices{
                .runtime = s_.engine.runtime(),
                .display = display(),
                .sprites = s_.sprites,
                .random = s_.engine.random(),
                .mixer = s_.mixer,
                .density = {s_.device.getImageSuffix(), s_.device.getImageScale()},
                .powerLevel =
                    [this](std::string_view kind) { return s_.gamestate.getItemPower(kind); }},
            standardFigures(), shop.particles(), CharacterOptions{.identifier = pilot_});
        // The figure's game size would hide the name and the stats: the block shows it smaller.
        figure_->setScale(FIGURE_SCALE);
        figure_->setExpression(info_.start_expression);
        figure_->setY(-B * 0.19);
        stats_ = &add<Group>();
        buildStats();
        name_ = &title(*this);
        if (!locked) {
            landscape(false);
            name_->setColor(gradientOf(id_));
            readable(*name_);
            const Color c = info_.color;
            // The pressed colour is the pilot's own at three quarters: a channel of 200 becomes
            // 150.
            select_ = &button("selectButton", "button_text_select", c, BUTTONS_Y,
                              [this] { shop_.selectPilot(id_); },
                              {Color{c.r * 0.75, c.g * 0.75, c.b * 0.75}});
            check_ = &display().newImageRect(*this, CHECK, 64, 64);
            check_->setColor(info_.color);
            check_->setY(B * 0.2);
            showSelection();
            return;
        }
        figure_->stop();
        tag_ = &add<Group>();
        display().newImageRect(*tag_, PRICE_AREA, BIG_BUTTON_SIZE.width, BIG_BUTTON_SIZE.height);
        // A free pilot gets a word instead of a figure, and priceTag_ stays null; reprice()
        // accepts that. Both variants live in tag_, so look() can hide either one in the same way.
        if (price() == 0) {
            ShadowText& free = words().newText(*tag_, text("button_text_free"), 14);
            free.setColor(FREE_GREEN);
            free.scale(0.85);
            fitWidth(free, 0.7, BIG_BUTTON_SIZE.width);
        } else {
            priceTag_ = &tag_->add<PriceTag>(display(), words(), price(), TAG_FIGURE);
        }
        tag_->setY(PILOT_PRICE_Y);
        banner();
        look(chooseLook());
    }

    void update() override {
        // Done for owned and locked pilots alike, because the bars are measured against the
        // selected pilot and a selection made in another block changes their colours.
        recolourBars();
        if (!locked_) {
            showSelection();
            return;
        }
        reprice(priceTag_);
        const Look next = chooseLook();
        // Comparing first avoids rebuilding the landscape, texts and buttons on each update. A
        // completed login is noticed here too: chooseLook() stops answering login and the price or
        // the shortfall appears.
        if (next != look_)
            look(next);
    }
    void activate() override {
        if (focused_)
            return;
        // The select button is not among the shared controls, so focus() does not reach it. For
        // the pilot already selected it stays disabled as well as hidden.
        if (select_ && !selected())
            select_->enable();
        focus();
    }
    void deactivate() override {
        // blur() must run first and must run even without a select button, since it also switches
        // off the shared controls of a locked pilot.
        if (blur() && select_)
            select_->disable();
    }
    void dispose() override {
        if (select_)
            select_->dispose();
        disposeControls();
        figure_->dispose();
    }

    /// The selection's greeting: the figure's expression and voice.
    void greet() {
        figure_->setExpression(info_.select_expression);
        figure_->speak(info_.select_voice);
    }

private:
    enum class Look { login, affordable, short_ };

    bool selected() const { return s_.gamestate.getSelectedPilot() == pilot_; }

    Look chooseLook() {
        // The login is tested before the price, so a pilot reserved for connected players asks for
        // it even when the coins would suffice. Once logged in, the pilot is judged by price like
        // the others.
        if (descriptor_.facebook_only && !s_.facebook.isLogged().logged)
            return Look::login;
        return affordable() ? Look::affordable : Look::short_;
    }

    void landscape(bool grey) {
        if (land_)
            land_->removeSelf();
        land_ = &landHolder_->add<Group>();
        blockLandscape(display(), s_.engine.random(), *land_, info_.level, grey);
    }

    void buildStats() {
        // The unit of all bar measures, 2.5% of the block's side. Labels end at x = 0 and bars
        // start 1.25 units to the right of it, so names of different lengths line up.
        const double u = 0.025 * B;
        const p::PilotStats mine = p::pilotStats(pilot_).value_or(p::PilotStats{});
        double y = 0;
        for (std::string_view stat : p::PILOT_STAT_NAMES) {
            ShadowText& label =
                words().newText(*stats_, text("store_pilot_stat_" + std::string(stat)), 8);
            label.setReferencePoint(ReferencePoint::centerRight);
            label.setPosition(0, y);
            plateUnder(display(), label, {.alpha = 0.6, .padX = 3, .padY = -1.5});
            // The track reaches 0.3 units past the bar's start and past the ten-unit mark, and is
            // 1.6 units high around a bar of 1, leaving an even rim. A stat of 2 gives a bar of 7
            // units in it.
            const double length = statBarUnits(mine.stat(stat)) * u;
            // The bar runs in a track as long as the longest a pilot can have.
            Rect& track =
                display().newRoundedRect(*stats_, 1.25 * u - 0.3 * u, y - 0.8 * u,
                                         STAT_TRACK_UNITS * u + 0.6 * u, 1.6 * u, 0.8 * u);
            track.setColor(INK);
            track.setTransparency(0.45);
            Rect& bar = display().newRect(*stats_, 1.25 * u, y - u / 2, length, u);
            bar.setStrokeColor(BLACK);
            bar.setStrokeWidth(0.2 * u);
            // The value and stat name are kept with the rectangle so that recolourBars() can
            // compare again later without measuring or building anything.
            bars_.push_back({&bar, mine.stat(stat), stat});
            y += label.getHeight() * STAT_SPACING;
        }
        stats_->setY(-B * 0.08);
        recolourBars();
    }

    void recolourBars() {
        const p::PilotStats chosen =
            p::pilotStats(s_.gamestate.getSelectedPilot()).value_or(p::PilotStats{});
        // Red means the selected pilot is strictly better at this stat. With 3 for the selected
        // pilot, a 2 here is red while 3 or 4 is green, so the selected pilot's own bars are all
        // green.
        for (const Bar& bar : bars_)
            bar.rect->setColor(chosen.stat(bar.stat) > bar.value ? BAR_RED : BAR_GREEN);
    }

    // For owned pilots: a locked block has neither check mark nor select button, and both are used
    // here without a test. The mark replaces the button and the stats, so exactly one of the two
    // sets is visible.
    void showSelection() {
        const bool chosen = selected();
        check_->setTransparency(chosen ? 1 : 0);
        select_->setVisibility(!chosen);
        stats_->setVisibility(!chosen);
        if (chosen)
            select_->disable();
    }

    // Clears what the previous look added before building the next, so it can be called in any
    // order of looks, the first call included. Parts common to all looks are recoloured rather
    // than rebuilt.
    void look(Look next) {
        look_ = next;
        dropControls();
        if (loginText_) {
            loginText_->removeSelf();
            loginText_ = nullptr;
        }
        // The plate is an object separate from its text and has to be removed on its own. The weak
        // reference yields null when there is no plate or it has already gone.
        if (Rect* plate = loginPlate_.get())
            plate->removeSelf();
        const bool colour = next == Look::affordable;
        landscape(!colour);
        name_->setColor(colour ? gradientOf(id_) : Paint(WHITE));
        name_->setTransparency(colour ? 1 : 0.5);
        readable(*name_);
        figure_->setBW(!colour);
        // The login text stands at the same height as the price, so the price tag gives way to it.
        tag_->setVisibility(next != Look::login);
        switch (next) {
        case Look::login:
            loginText_ = &words().newText(*this, text("facebook_connection_required_text"), 10);
            fitWidth(*loginText_, 0.85);
            loginText_->setY(PILOT_PRICE_Y);
            loginPlate_ =
                plateUnder(display(), *loginText_, {.alpha = 0.65, .padX = 5, .padY = -1});
            // Pressing this starts the login and changes nothing in the block; the new look comes
            // with a later update().
            action_ = &button("connectButton", "button_text_connect", BLUE, BUTTONS_Y,
                              [this] { s_.facebook.login(); });
            break;
        case Look::affordable:
            action_ = &button("unlockButton", "button_text_unlock", YELLOW, BUTTONS_Y,
                              [this] { shop_.confirmUnlockItem(id_); });
            break;
        case Look::short_:
            short_ = &shortOfCoins(price() - credit(), PILOT_PRICE_Y + 20);
            break;
        }
    }

    struct Bar {
        Rect* rect;
        int value;
        std::string_view stat;
    };

    int pilot_;
    p::PilotInfo info_;
    bool locked_;
    Group* landHolder_ = nullptr;
    Group* land_ = nullptr;
    Character* figure_ = nullptr;
    Group* stats_ = nullptr;
    std::vector<Bar> bars_;
    ShadowText* name_ = nullptr;
    Button* select_ = nullptr;
    Image* check_ = nullptr;
    Group* tag_ = nullptr;
    PriceTag* priceTag_ = nullptr;
    ShadowText* loginText_ = nullptr;
    Weak<Rect> loginPlate_;
    Look look_ = Look::short_;
};

/// A start bonus's sheet and colour.
struct BonusLook {
    std::string_view sheet;
    // A number for powerColor, not a colour value; an unknown one ends up white in the block.
    int colour;
};
// Ids not listed, the magnetic start among them, take the magnet's sheet.
BonusLook bonusLook(int id) {
    switch (id) {
    case p::STORE_BONUS_SAVINGBOOST:
        return {"saving_boost", 1};
    case p::STORE_BONUS_FASTREPAIR:
        return {"fast_repair", 4};
    case p::STORE_BONUS_PROTECTEDSTART:
        return {"shield", 2};
    case p::STORE_BONUS_INVISIBLESTART:
        return {"cloak", 3};
    default:
        return {"magnet", 1};
    }
}

// A start bonus, held in units up to MAX_CONSUMABLE. Available here means the player can take no
// more, so all units are lit and nothing is sold; locked means there is still room and shows the
// price; unavailable is greyed out with a caption.
class BonusBlock final : public StoreBlock {
public:
    BonusBlock(StoreShop& shop, int id, BlockStatus status)
        : StoreBlock(shop, id), look_(bonusLook(id)),
          colour_(p::powerColor(look_.colour).value_or(WHITE)), status_(status) {
        blockFrame(display(), *this);
        const bool unavailable = status == BlockStatus::unavailable;
        field(unavailable ? newGradient(LIGHT_GREY, WHITE) : gradientOf(id));
        icon_ = icon(look_.sheet, "bonusicon", ICON_SCALE, *this);
        if (icon_) {
            icon_->setY(ICON_Y);
            if (!unavailable) {
                icon_->setColor(colour_);
                icon_->playClip("action01");
            }
        }
        ShadowText& name = title(*this);
        if (unavailable) {
            name.setColor(WHITE);
            name.setTransparency(0.5);
            readable(name);
            ShadowText& caption =
                words().newText(*this, text("button_text_unavailable"), 24, {.shadow = false});
            caption.setColor(BLACK);
            caption.setTransparency(0.2);
            fitWidth(caption, 0.7);
            caption.setY(B * 0.25);
            return;
        }
        // Neither this branch nor the unavailable one makes a price tag, and update() and
        // activate() read the missing tag as nothing for sale.
        if (status == BlockStatus::available) {
            name.setColor(gradientOf(id));
            readable(name);
            units(B * 0.22, true);
            return;
        }
        name.setColor(colour_);
        readable(name);
        banner();
        units(0, false);
        tag_ = &add<PriceTag>(display(), words(), price(), TAG_FIGURE);
        tag_->setY(PRICE_Y + 8);
        // The units were made uncoloured, so the ones already held are lit before the block is
        // first seen. Both this and look() need the parts built above.
        light();
        look(affordable());
    }

    void update() override {
        if (!tag_)
            return;
        reprice(tag_);
        // The number held can change while affordability does not, for instance after a start uses
        // one up, so the units are lit again on each update.
        light();
        if (affordable() != affordable_)
            look(affordable());
    }
    void activate() override {
        if (!tag_) {
            shop_.describe(status_ == BlockStatus::available ? descriptor_.description : "");
            return;
        }
        focus();
    }
    void deactivate() override { blur(); }
    void dispose() override { disposeControls(); }

private:
    /// The row of small icons, one for each unit the store sells; `top` is its upper edge, or its
    /// centre when every unit is lit.
    void units(double y, bool full) {
        Group& row = add<Group>();
        double width = 0;
        for (int k = 0; k < p::MAX_CONSUMABLE; ++k) {
            // Each unit a little faster than the one before, so that they drift out of step.
            const Millis cycle = (60 - 3 * k) * 30;
            SpriteClip* unit = icon(look_.sheet, "bonusicon", 0.5, row, full ? cycle : ICON_CYCLE);
            if (!unit)
                continue;
            // icon() has scaled the clip by 0.5, so this is the width as drawn. Steps of 1.25
            // widths leave a quarter of a width between neighbours.
            width = unit->getWidth() * 0.5;
            unit->setX(k * 1.25 * width);
            // Cycles run from 1800 ms for the first unit to 1710 and 1620 for the next ones. Units
            // of a bonus for sale stand still.
            if (full) {
                unit->setColor(colour_);
                unit->playClip("action01");
            }
            units_.push_back(unit);
        }
        // Moves the row, laid out from x = 0, back by half its span to centre it. Without a sheet
        // there are no units and the width is 0, so the loop, the fit and the placing below have
        // no effect.
        const double span = (p::MAX_CONSUMABLE - 1) * 1.25 * width;
        for (SpriteClip* unit : units_)
            unit->setX(unit->getX() - span / 2);
        fitWidth(row, 0.6);
        const double half = width * row.getXScale() / 2;
        // The icons count as square, so half the scaled width serves as half the height when y is
        // the upper edge. It is taken after fitWidth(), which may have shrunk the row.
        row.setY(full ? y : y + half);
    }

    void light() {
        const int held = s_.gamestate.getBonusAmount(id_);
        for (std::size_t k = 0; k < units_.size(); ++k) {
            // With two held, the first two units light up and the rest turn white and dim. Nothing
            // held dims them all.
            const bool on = int(k) < held;
            units_[k]->setColor(on ? colour_ : WHITE);
            units_[k]->setTransparency(on ? 1 : DIM);
        }
    }

    // Changes the controls alone; unlike a power, the bonus keeps its colours when coins are
    // short.
    void look(bool affordable) {
        affordable_ = affordable;
        dropControls();
        // The button carries the same words as for powers and pilots, but a bonus goes through
        // confirmBuyItem rather than confirmUnlockItem.
        if (affordable)
            action_ = &button("buyButton", "button_text_unlock", ORANGE, BUTTONS_Y,
                              [this] { shop_.confirmBuyItem(id_); });
        else {
            short_ = &shortOfCoins(price() - credit());
            // Lowered by 8 to keep its distance from the price tag, which this block also places 8
            // lower. The control's own buttons move down with it.
            short_->setY(LINE_Y + 8);
        }
    }

    BonusLook look_;
    Color colour_;
    BlockStatus status_;
    SpriteClip* icon_ = nullptr;
    std::vector<SpriteClip*> units_;
    PriceTag* tag_ = nullptr;
    bool affordable_ = false;
};

// A coin pack, bought through the store rather than with coins. There is no affordability to
// follow, so it has a single look, keeps its own buy button instead of the shared controls, and
// does not use the focus flag.
class PackBlock final : public StoreBlock {
public:
    PackBlock(StoreShop& shop, int id) : StoreBlock(shop, id) {
        picture();
        ShadowText& name = title(*this);
        name.setBlendMode(BlendMode::normal);
        name.setColor(GOLD);
        fitWidth(name, 0.7, PICTURE_SIDE);
        ShadowText& earning = words().newText(
            *this,
            utils::replace(text("store_coin_price"), "__COINS_AMOUNT__",
                           utils::formatThousands(double(descriptor_.earning),
                                                  text("number_thousands_separator"))),
            14);
        earning.setColor(GOLD);
        fitWidth(earning, 0.75, PICTURE_SIDE);
        earning.setY(TITLE_Y + 33);
        // Gold on the pale picture reads on an ink plate.
        for (ShadowText* line : {&name, &earning}) {
            line->setShadowAlpha(0.9);
            line->setShadowDistance(2);
            plateUnder(display(), *line, {.alpha = 0.7, .padX = 6, .padY = -2});
        }
        // Nothing is shown when the saving rounds to zero, as for the pack the others are compared
        // with or a saving under 2.5%.
        if (const int saving = savingPercent(descriptor_.saving); saving > 0) {
            ShadowText& line = words().newText(
                *this,
                utils::replace(text("store_saving_text"), "__AMOUNT__", std::to_string(saving)),
                16);
            line.setColor(newGradient({255, 255, 0}, {0, 220, 0}));
            // Over the heap of coins the words need a dark, close shadow to stand out.
            line.setShadowColor(BLACK);
            line.setShadowAlpha(1);
            line.setShadowDistance(3);
            fitWidth(line, 0.75, PICTURE_SIDE);
            line.setY(B * 0.06);
            plateUnder(display(), line, {.alpha = 0.75, .padX = 6, .padY = -2});
        }
        Group& tag = add<Group>();
        display().newImageRect(tag, PRICE_AREA, BIG_BUTTON_SIZE.width, BIG_BUTTON_SIZE.height);
        // The price is the store's ready-made text, currency included, so it is neither rounded
        // nor formatted here.
        price_ = &words().newText(tag, descriptor_.localizedPrice, 14, {.shadow = false});
        price_->setColor(BLACK);
        fitWidth(*price_, 0.7, BIG_BUTTON_SIZE.width);
        tag.setY(PRICE_Y + 4);
        // Asks the store directly, without the shop's confirmation step that the other blocks go
        // through.
        buy_ = &button("buyButton", "button_text_buy", YELLOW, BUTTONS_Y, [this] {
            s_.log("TRYING TO BUY PACK " + utils::numberText(id_));
            s_.store.purchase(id_);
        });
    }

    void update() override {
        price_->setText(s_.store.getProductPrice(id_).text);
        fitWidth(*price_, 0.7, BIG_BUTTON_SIZE.width);
    }
    void activate() override {
        buy_->enable();
        shop_.describe(descriptor_.description);
    }
    void deactivate() override { buy_->disable(); }
    void dispose() override { buy_->dispose(); }

private:
    ShadowText* price_ = nullptr;
    Button* buy_ = nullptr;
};

} // namespace

// Any state not named here counts as locked and is therefore put up for sale, so a new state that
// should not be needs its own case.
BlockStatus blockStatusOf(int itemState) {
    switch (itemState) {
    case p::ST_UNLOCKED:
    case p::ST_OWNED:
    case p::ST_SELECTED:
    case p::ST_FULL:
        return BlockStatus::available;
    case p::ST_UNAVAILABLE:
        return BlockStatus::unavailable;
    default:
        return BlockStatus::locked;
    }
}

// The order of the list is the order returned to the caller. Powers come kind by kind with tiers
// ascending, twenty in all, which relies on the four tiers of a kind having consecutive ids. The
// invisible start is listed once the cloak is owned.
std::vector<int> tabItems(StoreTab tab, bool cloakOwned) {
    switch (tab) {
    case StoreTab::powers: {
        std::vector<int> ids;
        for (int maxi :
             {p::STORE_POWERS_MAXI_STAR, p::STORE_POWERS_MAXI_SHIELD, p::STORE_POWERS_MAXI_LIFE,
              p::STORE_POWERS_MAXI_MAGNET, p::STORE_POWERS_MAXI_CLOAK})
            for (int tier = 0; tier < 4; ++tier)
                ids.push_back(maxi + tier);
        return ids;
    }
    case StoreTab::pilots:
        return {p::STORE_PILOTS_ZIBBO, p::STORE_PILOTS_AGNES, p::STORE_PILOTS_FRED,
                p::STORE_PILOTS_RUDI};
    case StoreTab::bonus:
        if (cloakOwned)
            return {p::STORE_BONUS_SAVINGBOOST, p::STORE_BONUS_FASTREPAIR,
                    p::STORE_BONUS_PROTECTEDSTART, p::STORE_BONUS_INVISIBLESTART,
                    p::STORE_BONUS_MAGNETICSTART};
        return {p::STORE_BONUS_SAVINGBOOST, p::STORE_BONUS_FASTREPAIR,
                p::STORE_BONUS_PROTECTEDSTART, p::STORE_BONUS_MAGNETICSTART};
    case StoreTab::coins:
        return {p::STORE_COIN_PACK1, p::STORE_COIN_PACK2, p::STORE_COIN_PACK3, p::STORE_COIN_PACK4,
                p::STORE_COIN_PACK5, p::STORE_COIN_PACK6, p::STORE_COIN_PACK7};
    }
    return {};
}

std::optional<PowerTier> powerTier(int id) {
    struct Kind {
        std::string_view name;
        int maxi;
        int stack;
    };
    static constexpr std::array<Kind, 5> KINDS{{{"star", p::STORE_POWERS_MAXI_STAR, 1},
                                                {"shield", p::STORE_POWERS_MAXI_SHIELD, 2},
                                                {"life", p::STORE_POWERS_MAXI_LIFE, 3},
                                                {"magnet", p::STORE_POWERS_MAXI_MAGNET, 4},
                                                {"cloak", p::STORE_POWERS_MAXI_CLOAK, 5}}};
    // Each kind covers four ids from its first one: the first plus 2 is tier 3, and the first plus
    // 4 no longer matches. Ids outside all five ranges give none, which callers replace with a
    // default or take as not being a power.
    for (const Kind& kind : KINDS)
        if (id >= kind.maxi && id < kind.maxi + 4)
            return PowerTier{.kind = kind.name,
                             .stack = kind.stack,
                             .tier = id - kind.maxi + 1,
                             .level = p::powerLevel(id, kind.maxi)};
    return std::nullopt;
}

std::optional<StoreTab> countingTab(int id) {
    // Tested before the ranges below so that these two never count, wherever their ids lie
    // relative to the powers.
    if (id >= p::STORE_POWERS_DAYNIGHTSIM && id <= p::STORE_POWERS_LOCALWEATHER)
        return std::nullopt;
    if (id >= p::STORE_POWERS_MAXI_STAR && id <= p::STORE_POWERS_NITRO_LIFE)
        return StoreTab::powers;
    if (id >= p::STORE_PILOTS_ZIBBO && id <= p::STORE_PILOTS_RUDI)
        return StoreTab::pilots;
    if (id >= p::STORE_BONUS_SAVINGBOOST && id <= p::STORE_BONUS_INVISIBLESTART)
        return StoreTab::bonus;
    return std::nullopt;
}

// Slot k counts the tab numbered k + 1, the numbering maxBuyable() reverses. Ids without a
// counting tab are skipped, and an id listed twice counts twice.
std::array<int, 3> tabCounts(const std::vector<int>& buyableIds) {
    std::array<int, 3> counts{};
    for (int id : buyableIds)
        if (const auto tab = countingTab(id))
            ++counts[std::size_t(int(*tab) - 1)];
    return counts;
}

// Tabs without a count are passed over, and none is returned when no tab has one. Counts of 2,
// nothing and 5 give tab 3. On a tie the earlier tab wins, so 3 and 3 give tab 1.
std::optional<StoreTab> maxBuyable(const std::vector<std::optional<int>>& counts) {
    std::optional<StoreTab> best;
    int most = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (!counts[k])
            continue;
        // The first tab with a count is taken even at zero, so all zeros still give a tab rather
        // than none.
        if (!best || *counts[k] > most) {
            best = StoreTab(int(k) + 1);
            most = *counts[k];
        }
    }
    return best;
}

double statBarUnits(double value) {
    // Zero sits at 5 units so that negative stats can be drawn as well: -2 gives 3 units and 3
    // gives 8. From -4.5 down the bar keeps half a unit and does not vanish.
    return std::min(15.0, std::max(0.5, 5 + value));
}

// Rounds to the nearest 5%, then cuts down to tens from 10 up and to hundreds from 100 up. A
// saving of 0.33 becomes 35 and then 30; 0.06 stays at 5; 1.5 becomes 150 and then 100. Negative
// savings give 0.
int savingPercent(double saving) {
    int r = 5 * int(std::floor(saving * 20 + 0.5));
    if (r >= 10)
        r -= r % 10;
    if (r >= 100)
        r -= r % 100;
    return std::max(0, r);
}

std::array<Color, 2> itemGradient(int id) {
    // Powers are coloured by tier, whatever their kind, so the four tiers look alike across kinds.
    // The tier is 1 to 4 whenever powerTier() answers, which keeps the index in range.
    if (const auto tier = powerTier(id)) {
        static constexpr std::array<std::array<Color, 2>, 4> TIERS{{
            {{{255, 150, 255}, {100, 0, 100}}},
            {{{200, 255, 150}, {50, 100, 0}}},
            {{{150, 200, 255}, {0, 0, 100}}},
            {{{255, 150, 50}, {100, 0, 0}}},
        }};
        return TIERS[std::size_t(tier->tier - 1)];
    }
    switch (id) {
    case p::STORE_POWERS_DAYNIGHTSIM:
        return {{{150, 200, 255}, {0, 0, 100}}};
    case p::STORE_POWERS_LOCALWEATHER:
        return {{{200, 150, 255}, {50, 0, 100}}};
    case p::STORE_BONUS_SAVINGBOOST:
        return {{{255, 250, 170}, {150, 110, 0}}};
    case p::STORE_BONUS_FASTREPAIR:
        return {{{170, 255, 200}, {0, 110, 40}}};
    case p::STORE_BONUS_PROTECTEDSTART:
        return {{{255, 255, 150}, {140, 90, 0}}};
    case p::STORE_BONUS_INVISIBLESTART:
        return {{{255, 170, 255}, {110, 0, 110}}};
    case p::STORE_BONUS_MAGNETICSTART:
        return {{{255, 240, 140}, {160, 80, 0}}};
    case p::STORE_PILOTS_ZIBBO:
        return {{{200, 255, 120}, {40, 120, 0}}};
    case p::STORE_PILOTS_AGNES:
        return {{{255, 180, 220}, {150, 20, 90}}};
    case p::STORE_PILOTS_FRED:
        return {{{255, 210, 140}, {160, 70, 0}}};
    case p::STORE_PILOTS_RUDI:
        return {{{170, 210, 255}, {20, 60, 160}}};
    default:
        return {{{255, 255, 0}, {255, 170, 0}}};
    }
}

// The order of the tests decides. Packs ignore the status, bonuses draw all three themselves, and
// the picture-only block is for unavailable powers and pilots. Past that point the status is
// locked or available, so one flag is enough.
std::unique_ptr<SlideContent> makeStoreBlock(StoreShop& shop, StoreTab tab, int id,
                                             BlockStatus status) {
    if (tab == StoreTab::coins)
        return std::make_unique<PackBlock>(shop, id);
    if (tab == StoreTab::bonus)
        return std::make_unique<BonusBlock>(shop, id, status);
    if (status == BlockStatus::unavailable)
        return std::make_unique<UnavailableBlock>(shop, id);
    const bool locked = status == BlockStatus::locked;
    if (tab == StoreTab::pilots)
        return std::make_unique<PilotBlock>(shop, id, locked);
    return std::make_unique<PowerBlock>(shop, id, locked);
}

void greetPilot(SlideContent& content) {
    // The pilot class is private to these blocks, so callers hand over any slide content; content
    // of another kind is left alone.
    if (auto* block = dynamic_cast<PilotBlock*>(&content))
        block->greet();
}

} // namespace wobbletrek::menu
