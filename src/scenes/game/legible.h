/// The look that keeps the run's words readable over every level's scenery, by day and by night:
/// a deep drop shadow in the outlines' ink under whatever colour the words take.
#pragma once

#include "shell/shadow_text.h"

namespace wobbletrek::game {

inline constexpr Color WORDS_INK{29, 23, 51};
/// How much deeper than a plain text's the run's shadows fall.
inline constexpr double WORDS_SHADOW_DEPTH = 3;

inline void makeLegible(ShadowText& text) {
    text.setShadowColor(WORDS_INK);
    text.setShadowAlpha(1);
    text.setShadowDistance(WORDS_SHADOW_DEPTH);
}

} // namespace wobbletrek::game
