/*
 * Keeps its text as a finished layout, which both the bounds and the drawing read. setText and
 * setFontSize change the options and then call setAgain, which asks the fonts for a new layout and
 * reports the changed bounds.
 */
#include "engine/display/text.h"

#include "engine/display/canvas.h"

namespace wobbletrek {

Text::Text(Fonts& fonts, TextOptions options) : fonts_(fonts), options_(std::move(options)) {
    layout_ = fonts_.layout(options_.text, options_.font, options_.fontSize, options_.width,
                            options_.height, options_.align);
}

void Text::setAgain() {
    layout_ = fonts_.layout(options_.text, options_.font, options_.fontSize, options_.width,
                            options_.height, options_.align);
    // Comes after the new layout, since localBounds returns that layout's box.
    boundsChanged();
}

void Text::setText(std::string text) {
    // The same text keeps its layout, which saves setting the lines again.
    if (text == options_.text)
        return;
    options_.text = std::move(text);
    setAgain();
}

const std::string& Text::getText() const {
    return options_.text;
}

void Text::setFontSize(double size) {
    options_.fontSize = size;
    setAgain();
}

double Text::getFontSize() const {
    return options_.fontSize;
}

Box Text::localBounds() const {
    return layout_.box;
}

void Text::paint(Canvas& canvas, const DrawState& state) const {
    if (!layout_.lines.empty())
        canvas.drawText(state, layout_, getColor());
}

} // namespace wobbletrek
