#include "shell/plate.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {

namespace {

/// Relative luminance, as the eye weighs the channels.
double lightness(Color colour) {
    const auto channel = [](double value) {
        const double c = value / 255;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.r) + 0.7152 * channel(colour.g) + 0.0722 * channel(colour.b);
}

/// Where dark and light stand out from a colour equally.
constexpr double MIDDLE = 0.2;

} // namespace

Color wordsOn(Color plate) {
    return lightness(plate) > MIDDLE * 2 ? INK : WHITE;
}

PlateLook plateFor(Color words) {
    PlateLook look = lightness(words) > MIDDLE ? DARK_PLATE : LIGHT_PLATE;
    look.alpha = std::max(look.alpha, 0.88);
    return look;
}

Rect& plateInto(Display& display, Group& into, const DisplayObject& words, const PlateLook& look) {
    // Through the content area, so that the words' anchor, scale and groups all count.
    const Box seen = words.contentBounds();
    const Vec2 from = into.contentToLocal({seen.left, seen.top});
    const Vec2 to = into.contentToLocal({seen.right(), seen.bottom()});
    const double width = std::abs(to.x - from.x) + 2 * look.padX;
    const double height = std::abs(to.y - from.y) + 2 * look.padY;
    Rect& plate = display.newRoundedRect(into, std::min(from.x, to.x) - look.padX,
                                         std::min(from.y, to.y) - look.padY, width, height,
                                         std::min(height / 2, width / 2));
    plate.setColor(look.fill);
    plate.setTransparency(look.alpha);
    if (look.outline > 0) {
        plate.setStrokeColor(INK);
        plate.setStrokeWidth(look.outline);
    }
    return plate;
}

Rect& plateUnder(Display& display, DisplayObject& words, const PlateLook& look) {
    Group& parent = *words.parent();
    Rect& plate = plateInto(display, parent, words, look);
    // Straight under the words, whatever was made between them.
    const std::vector<DisplayObject*> children = parent.children();
    const auto at = std::ranges::find(children, &words);
    parent.insert(static_cast<int>(at - children.begin()) + 1, plate);
    return plate;
}

} // namespace wobbletrek

namespace wobbletrek {

void refitPlate(Weak<Rect>& plate, Display& display, DisplayObject& words, const PlateLook& look) {
    if (Rect* old = plate.get())
        old->removeSelf();
    plate = plateUnder(display, words, look);
}

} // namespace wobbletrek
