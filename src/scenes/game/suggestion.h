/// The run's one or two lines of advice: tutorial texts, hints after a pickup and level
/// conditions, cross-faded from one to the next.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/timers.h"
#include "engine/display/group.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {
class Database;
class Display;
class GameState;
class Transition;
class Translation;
} // namespace wobbletrek

namespace wobbletrek::game {

/// Centred on W/2; at 0.2 H in the tutorial, else just above the bottom edge. Starts empty.
class SuggestionText : public Owner {
public:
    static constexpr double FONT_SIZE = 18;
    /// The lines stand this share of a line height apart.
    static constexpr double LINE_SPACING = 0.75;
    static constexpr Millis FADE = 250;
    static constexpr Millis CONDITION_HOLD = 5000;
    static constexpr double CONDITION_OPACITY = 0.75;

    SuggestionText(Display& display, Group& parent, Translation& translation,
                   Transition& transition, Timers& timers);

    /// Splits at the two characters backslash and n, as the texts carry them; a text of three
    /// lines or more, like the empty text, shows nothing. The text shrinks to fit the screen.
    void setText(std::string_view text);
    /// Fades the present text out, then the new one in; with `ms` above 0 the new one is cleared
    /// that long after it has appeared.
    void showSuggestion(std::string_view text, std::optional<Millis> ms = std::nullopt);
    /// A level's condition: shown at once at three quarters, held `CONDITION_HOLD`, then gone.
    void showCondition(std::string_view text);
    /// The tutorial shows its texts high on the screen, the run at the bottom.
    void placeForTutorial(bool tutorial);
    /// Out of sight at once, with no fade or clearing still to come; the next text shows again.
    void hide();

    const std::string& text() const { return text_; }
    int lines() const;
    Group* group() const { return group_.get(); }

private:
    void place();
    void fadeIn(std::string text, std::optional<Millis> ms);

    Display& display_;
    Translation& translation_;
    Transition& transition_;
    Timers& timers_;
    Weak<Group> group_;
    std::string text_;
    bool tutorial_ = false;
    Timer closeTimer_;
    std::optional<int> fade_;
};

/// The caption over the next of the player's suggestions, high on the screen before the escape.
/// Each update moves on to the next suggestion and counts it in the save, so the rotation goes on
/// across launches.
class SuggestionHeader {
public:
    static constexpr double CAPTION_SIZE = 12;
    static constexpr double LINE_SIZE = 11;

    SuggestionHeader(Display& display, Group& parent, Translation& translation,
                     GameState& gamestate, Database& database);

    /// The caption alone when there are no suggestions, or when the next one runs to three lines.
    void update();
    /// One, two, or no lines of the suggestion under the caption.
    int lines() const;
    Group* group() const { return group_.get(); }

private:
    Display& display_;
    Translation& translation_;
    GameState& gamestate_;
    Database& database_;
    Weak<Group> group_;
};

} // namespace wobbletrek::game
