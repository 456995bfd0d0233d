/*
 * Builds the shared parts of the menu's blocks: a landscape picture cut to the block's outline, a
 * price tag, and a line telling how many coins are missing with buttons beneath it. The picture
 * functions draw into a parent group whose origin is the block's centre, and take their mask files
 * by the display's image scale through densityFile. PriceTag and ShortOfCoins are groups that
 * build their children once; later calls to setPrice and setShortfall change the text and then
 * refit what surrounds it.
 */
#include "scenes/menu/blocks.h"

#include "engine/core/random.h"
#include "engine/display/display.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/translation.h"
#include "shell/utils.h"

#include <algorithm>

namespace wobbletrek::menu {
namespace {

constexpr std::string_view COIN = "media/images/universal/icons/coin_normal.png";
constexpr double MASK_PIXELS = 256;
constexpr double COIN_SIDE = 36;
constexpr double COIN_SHARE = 0.6;
constexpr double PRICE_GAP = 2;
/// The share of the tag that a price may cover, clear of its pointed end.
constexpr double PRICE_ROOM = 0.7;

// Shrinks the free and store buttons so that the two fit side by side; the single Android button
// is not scaled.
constexpr double BUTTON_SCALE = 0.85;
constexpr Size MORE_COINS_SIZE{115.2, 28.8};
constexpr Color GREEN{0, 200, 40};
constexpr Color BLUE{40, 120, 255};

} // namespace

std::string densityFile(std::string_view stem, int imageScale) {
    const std::string suffix = imageScale >= 4 ? "@4x" : imageScale >= 2 ? "@2x" : "";
    return std::string(stem) + suffix + ".png";
}

Image& blockFrame(Display& display, Group& parent) {
    return display.newImageRect(parent, "media/images/universal/slides/blockFrame.png", BLOCK_SIZE,
                                BLOCK_SIZE);
}

void cutToBlock(Display& display, DisplayObject& picture) {
    const int scale = display.imageScale();
    Mask mask = display.newMask(densityFile("media/images/universal/slides/blockMask", scale));
    // Without its mask file the picture stays a plain square.
    if (!mask)
        return;
    picture.setMask(mask);
    // A denser mask file has more pixels, so its scale shrinks to match: at image scale 1 it is
    // 250 / 256, at 2 it is 250 / 512, and both cover the same block.
    picture.setMaskScale(BLOCK_SIZE / (MASK_PIXELS * scale));
}

void blockLandscape(Display& display, Random& random, Group& parent, int level, bool grey) {
    const int scale = display.imageScale();
    // A level without a terrain of its own is drawn with the first one.
    const parameters::Terrain terrain =
        parameters::terrain(level).value_or(parameters::TERRAINS[0]);
    const double half = BLOCK_SIZE / 2;
    Rect& sky = display.newRect(parent, -half, -half, BLOCK_SIZE, BLOCK_SIZE);
    sky.setColor(grey ? newGradient({200, 200, 200}, WHITE) : newGradient({140, 200, 255}, WHITE));
    struct Band {
        std::string_view kind;
        int mask;
        int add;
        /// The band's base line above the block's bottom edge, as a share of the block.
        double base;
    };
    // Ordered from back to front, since later shapes cover earlier ones. Farther bands are lighter
    // and stand higher: with a block of 250 the base lines lie 87.5, 43.75 and 0 above the bottom
    // edge.
    const Band bands[] = {{"far", terrain.far, 150, 0.35},
                          {"distant", terrain.distant, 75, 0.175},
                          {"near", terrain.near, 25, 0}};
    const double skyline = half;
    for (const Band& band : bands) {
        // Capped at 255, the top of a colour channel: 120 in the far band would otherwise become
        // 270.
        const auto up = [&band](double c) { return std::min(255.0, c + band.add); };
        const Color lit{up(terrain.color.r), up(terrain.color.g), up(terrain.color.b)};
        const Color color = grey ? utils::RGBToBW(lit) : lit;
        const double base = band.base * BLOCK_SIZE;
        // Fills the band below its base line, since its hills end there. The near band stands on
        // the bottom edge and needs no fill.
        if (base > 0) {
            Rect& solid = display.newRect(parent, -half, half - base, BLOCK_SIZE, base + 1);
            solid.setColor(color);
        }
        Rect& hills = display.newRect(parent, -half, half - base - skyline, BLOCK_SIZE, skyline);
        hills.setColor(color);
        const Mask mask = display.newMask(densityFile("media/images/universal/stages/mask/" +
                                                          std::string(band.kind) + "/" +
                                                          std::to_string(band.mask),
                                                      scale));
        // Without the mask the band stays a plain rectangle, and no random number is drawn for it.
        if (mask) {
            hills.setMask(mask);
            hills.setMaskScale(skyline / (120.0 * scale));
            // For a draw between 0 and 1 the skyline shifts by at most a quarter of the block,
            // 62.5 to either side.
            hills.setMaskX((random.random() - 0.5) * 0.5 * BLOCK_SIZE);
        }
    }
    // The mask goes on the parent, so whatever else that group holds is cut to the outline too.
    cutToBlock(display, parent);
}

// The tag's image is added to the tag itself before the inner group, so it lies underneath and
// keeps its size while setPrice scales the price and coin together. `largest` must be at least
// 0.1, the lower bound of the clamp in setPrice.
PriceTag::PriceTag(Display& display, Translation& translation, long long price, double largest)
    : display_(display), figure_([&]() -> Group& {
          display.newImageRect(*this, "media/images/universal/icons/price_area.png",
                               BIG_BUTTON_SIZE.width, BIG_BUTTON_SIZE.height);
          return add<Group>();
      }()),
      text_(translation.newText(figure_, "", 14, {.shadow = false})),
      coin_(display.newImageRect(figure_, COIN, COIN_SIDE, COIN_SIDE)), largest_(largest) {
    text_.setColor(BLACK);
    coin_.scale(COIN_SHARE);
    setPrice(price);
}

void PriceTag::setPrice(long long price) {
    price_ = price;
    text_.setText(utils::numberText(double(price)));
    const double textWidth = text_.getWidth();
    const double coinWidth = COIN_SIDE * COIN_SHARE;
    // The price and its coin stand side by side, centred together on the tag...
    const double whole = textWidth + PRICE_GAP + coinWidth;
    // Both positions are centres, measured from the middle of the pair. A text 40 wide makes the
    // whole 40 + 2 + 21.6 = 63.6, so the text stands at -11.8 and the coin at 21.
    text_.setPosition(-whole / 2 + textWidth / 2, 0);
    coin_.setPosition(whole / 2 - coinWidth / 2, 0);
    // ...and shrink together to stay inside its straight part, whatever the number of digits.
    const double room = BIG_BUTTON_SIZE.width * PRICE_ROOM;
    // The room is 91 * 0.7 = 63.7. A whole of 63.6 keeps full size when `largest` is 1, while one
    // of 103.6 shrinks to about 0.61.
    figure_.scale(std::clamp(room / whole, 0.1, largest_));
}

ShortOfCoins::ShortOfCoins(WidgetKit& kit, Translation& translation, long long shortfall, Ways ways)
    : translation_(translation), display_(kit.display), line_(translation.newText(*this, "", 10)) {
    setShortfall(shortfall);
    // Copies onPress, because two buttons may share it, while each release callback serves one
    // button and is moved in.
    const auto button = [&](std::string name, std::string_view key, Color color, Size size,
                            TouchCallback onRelease) {
        Button& made = add<Button>(kit, ButtonKind::image, size,
                                   ButtonOptions{.name = std::move(name),
                                                 .onPress = ways.onPress,
                                                 .onRelease = std::move(onRelease),
                                                 .group = ways.group,
                                                 .defaultImage = std::string(BIG_BUTTON),
                                                 .fontSize = BLOCK_BUTTON_FONT,
                                                 .defaultText = translation.getLocalizedString(key),
                                                 .defaultColor = {color},
                                                 .defaultTextColor = WHITE});
        made.setY(ways.buttonsY);
        return &made;
    };
    // Returns with store_ still null, which is why enable, disable and dispose test each pointer.
    if (ways.android) {
        free_ = button("moreCoinsButton", "button_text_morecoins", GREEN, MORE_COINS_SIZE,
                       std::move(ways.onFree));
        return;
    }
    free_ =
        button("freeButton", "button_text_free", GREEN, BIG_BUTTON_SIZE, std::move(ways.onFree));
    store_ = button("coinsStoreButton", "button_text_store", BLUE, BIG_BUTTON_SIZE,
                    std::move(ways.onStore));
    // Half a scaled button plus 4 is 42.675, which leaves a gap of 8 between the two.
    const double half = BIG_BUTTON_SIZE.width * BUTTON_SCALE / 2 + 4;
    for (Button* made : {free_, store_})
        made->scale(BUTTON_SCALE);
    free_->setX(-half);
    store_->setX(half);
}

void ShortOfCoins::setShortfall(long long shortfall) {
    line_.setText(utils::replace(translation_.getLocalizedString("level_coinsneeded_text"),
                                 "__AMOUNT__", utils::numberText(double(shortfall))));
    // Refitted after the text is set, because the plate is sized around the line.
    refitPlate(plate_, display_, line_, {.alpha = 0.65, .padX = 5, .padY = -1});
}

const std::string& ShortOfCoins::text() const {
    return line_.getText();
}

void ShortOfCoins::enable() {
    for (Button* made : {free_, store_})
        if (made)
            made->enable();
}

void ShortOfCoins::disable() {
    for (Button* made : {free_, store_})
        if (made)
            made->disable();
}

void ShortOfCoins::dispose() {
    for (Button* made : {free_, store_})
        if (made)
            made->dispose();
}

} // namespace wobbletrek::menu
