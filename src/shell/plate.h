/// A rounded plate laid under a line of words, so that they read over a busy or pale picture.
#pragma once

#include "engine/core/callback.h"
#include "engine/display/display.h"
#include "engine/display/shapes.h"

namespace wobbletrek {

/// The ink of every outline.
inline constexpr Color INK{29, 23, 51};
inline constexpr Color CREAM{255, 248, 231};

struct PlateLook {
    Color fill = INK;
    double alpha = 0.6;
    /// Around the words, in the parent's units.
    double padX = 6;
    double padY = 1;
    /// None when 0.
    double outline = 0;
};

/// A dark plate for light words, and a cream one with an ink outline for dark words.
inline constexpr PlateLook DARK_PLATE{};
inline constexpr PlateLook LIGHT_PLATE{.fill = CREAM, .alpha = 0.92, .outline = 1.5};

/// The colour of words that read on a plate of this colour: white, or ink on a light one.
Color wordsOn(Color plate);

/// The plate that words of this colour read on: dark under light words, light under dark ones.
PlateLook plateFor(Color words);

/// Lays a plate just under `words`, in its parent, over the box the words fill now: the words'
/// later moves leave the plate behind.
Rect& plateUnder(Display& display, DisplayObject& words, const PlateLook& look = DARK_PLATE);
/// For words that change: takes away `plate`, when set, and lays a new one under the words as they
/// stand now.
void refitPlate(Weak<Rect>& plate, Display& display, DisplayObject& words,
                const PlateLook& look = DARK_PLATE);
/// The same plate on top of `into`, a group that stands where the words' parent stands: for words
/// whose group is faded, so that their plate keeps its own opacity.
Rect& plateInto(Display& display, Group& into, const DisplayObject& words,
                const PlateLook& look = DARK_PLATE);

} // namespace wobbletrek
