/// The one or two lines that explain the block under a carousel of the level, store or social page.
#pragma once

#include "engine/core/color.h"
#include "engine/display/group.h"

#include <optional>
#include <string_view>

namespace wobbletrek {

class Display;
class Translation;

namespace menu {

/// Anchored by its bottom centre at the bottom of the screen; starts empty and transparent.
class DescriptionText : public Group {
public:
    static constexpr double FONT_SIZE = 10;
    /// The lines stand this share of a line height apart.
    static constexpr double LINE_SPACING = 0.85;

    /// The first line stands above the second, on every page.
    DescriptionText(Display& display, Translation& translation);

    /// Splits at the two characters backslash and n, as the texts carry them; three pieces or more
    /// show nothing. Each line takes the colour given.
    void updateText(std::string_view text, Color color = WHITE);
    int lines() const { return numChildren(); }

private:
    Display& display_;
    Translation& translation_;
};

} // namespace menu
} // namespace wobbletrek
