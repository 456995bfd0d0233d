#include "scenes/menu/description_text.h"

#include "engine/display/display.h"
#include "shell/plate.h"
#include "shell/shadow_text.h"
#include "shell/translation.h"
#include "shell/utils.h"

#include <algorithm>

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
    if (pieces.size() > MOST_LINES)
        return;
    std::vector<ShadowText*> lines;
    double tallest = 0;
    for (const std::string& piece : pieces) {
        ShadowText& line = translation_.newText(*this, piece, FONT_SIZE);
        line.setColor(color);
        // A light line over a sandy ground needs a firmer shadow than a caption over a button.
        line.setShadowAlpha(1);
        line.setShadowDistance(2);
        tallest = std::max(tallest, line.getHeight());
        lines.push_back(&line);
    }
    // Bottom up from the screen's bottom edge, one margin clear of it; lines a whole line apart
    // less a little of the leading, so that two lines read as one text and never overlap.
    const double step = tallest * LINE_SPACING;
    double centre = -display_.contentHeight() / 100 - tallest / 2;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        (*line)->setPosition(0, centre);
        centre -= step;
    }
    // Each line stands on an ink band, which reads over a pale sky and a busy block alike.
    for (ShadowText* line : lines)
        plateUnder(display_, *line, {.alpha = 0.55, .padX = 6, .padY = -1.5});
}
} // namespace wobbletrek::menu
