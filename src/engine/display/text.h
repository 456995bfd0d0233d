/// UTF-8 text, rasterised at the size at which it appears on the screen.
#pragma once

#include "engine/display/fonts.h"
#include "engine/display/shapes.h"

#include <string>

namespace wobbletrek {

struct TextOptions {
    std::string text;
    /// Where the centre stands.
    double x = 0;
    double y = 0;
    /// With a width the text wraps; with a height too it is cut off there.
    double width = 0;
    double height = 0;
    /// A family name; the system font when empty or unknown.
    std::string font;
    double fontSize = 16;
    TextAlign align = TextAlign::left;
};

/// Keeps its reference point when its text or size changes.
class Text : public Shape {
public:
    Text(Fonts& fonts, TextOptions options);

    void setText(std::string text);
    const std::string& getText() const;
    void setFontSize(double size);
    double getFontSize() const;

    Box localBounds() const override;
    /// The lines as they are set now, for the canvas and for measuring.
    const TextLayout& layout() const { return layout_; }
    const TextOptions& options() const { return options_; }

protected:
    void paint(Canvas& canvas, const DrawState& state) const override;

private:
    void setAgain();

    Fonts& fonts_;
    TextOptions options_;
    TextLayout layout_;
};

} // namespace wobbletrek
