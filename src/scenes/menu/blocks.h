/// The looks that the blocks of the menu's carousels share: the frame under a block's picture, the
/// price tag, and the coins-needed line with the ways to more coins.
#pragma once

#include "engine/core/callback.h"
#include "engine/display/group.h"
#include "widgets/button.h"

#include <string>

namespace wobbletrek {

class Display;
class Image;
class Rect;
class Random;
class ShadowText;
class Translation;

namespace menu {

inline constexpr double BLOCK_SIZE = 250;
inline constexpr std::string_view BIG_BUTTON = "media/images/universal/buttons/big_button.png";
inline constexpr Size BIG_BUTTON_SIZE{91, 38};
/// The words on a block's buttons: small enough for the longest of the four languages.
inline constexpr double BLOCK_BUTTON_FONT = 15;

/// The device's file of a picture at its density: "@2x" or "@4x" before the ending.
std::string densityFile(std::string_view stem, int imageScale);

/// The frame image that lies under a block's picture.
Image& blockFrame(Display& display, Group& parent);

/// A picture cut to the block's outline; null when the outline's file is missing.
void cutToBlock(Display& display, DisplayObject& picture);

/// A level's hills under a sky, in colour or in grey, cut to the block's outline: the picture of
/// the blocks that show a place. Every build shows another stretch of each skyline.
void blockLandscape(Display& display, Random& random, Group& parent, int level, bool grey);

/// The price area with the price and a coin, refitted to the tag whenever the price changes and
/// never drawn larger than `largest`.
class PriceTag : public Group {
public:
    PriceTag(Display& display, Translation& translation, long long price, double largest = 1);
    void setPrice(long long price);
    long long price() const { return price_; }

private:
    Display& display_;
    Group& figure_;
    ShadowText& text_;
    Image& coin_;
    double largest_;
    long long price_ = 0;
};

/// What a block shows while its price is above the credit: how many coins are missing, then the
/// free-coins and store buttons, or on Android one more-coins button.
class ShortOfCoins : public Group {
public:
    struct Ways {
        std::string name;
        /// The driver presses them by these names.
        TouchCallback onFree;
        TouchCallback onStore;
        TouchCallback onPress;
        ButtonGroup* group = nullptr;
        bool android = false;
        /// Where the buttons stand below the line.
        double buttonsY = 60;
    };
    ShortOfCoins(WidgetKit& kit, Translation& translation, long long shortfall, Ways ways);

    void setShortfall(long long shortfall);
    void enable();
    void disable();
    void dispose() override;
    const std::string& text() const;

private:
    Translation& translation_;
    Display& display_;
    ShadowText& line_;
    Weak<Rect> plate_;
    Button* free_ = nullptr;
    Button* store_ = nullptr;
};

} // namespace menu
} // namespace wobbletrek
