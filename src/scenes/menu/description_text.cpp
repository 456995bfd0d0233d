#include "scenes/menu/description_text.h"

#include "engine/display/display.h"
#include "shell/shadow_text.h"
#include "shell/translation.h"
#include "shell/utils.h"

namespace wobbletrek::menu {
namespace {

constexpr std::string_view LINE_BREAK = "\\n";
constexpr std::size_t MOST_LINES = 2;

} // namespace

DescriptionText::DescriptionText(Display& display, Translation& translation)
    : display_(display), translation_(translation) {
    setTransparency(0);
    setPosition(display.contentWidth() / 2, display.contentHeight());
}

void DescriptionText::updateText(std::string_view text, Color color) {
    removeAll();
    const std::vector<std::string> pieces = utils::split(text, LINE_BREAK);
    if (pieces.size() <= MOST_LINES) {
        // Bottom up: the lines stand above the group's origin, the screen's bottom edge.
        const double step = FONT_SIZE * LINE_SPACING;
        const auto count = static_cast<int>(pieces.size());
        for (int k = 0; k < count; ++k) {
            ShadowText& line =
                translation_.newText(*this, pieces[static_cast<std::size_t>(k)], FONT_SIZE);
            line.setColor(color);
            const int fromBottom = count - 1 - k;
            line.setPosition(0,
                             -FONT_SIZE / 2 - step * fromBottom - display_.contentHeight() / 100);
        }
    }
}

} // namespace wobbletrek::menu
