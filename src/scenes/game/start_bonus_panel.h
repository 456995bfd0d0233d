/// The escape's start-bonus row: a magnet, a cloak and a shield the player may take once per
/// attempt, from owned units or for coins.
#pragma once

#include "engine/core/callback.h"
#include "scenes/game/powers.h"
#include "shell/sprites.h"
#include "widgets/button.h"

#include <array>
#include <optional>
#include <string_view>

namespace wobbletrek {
class Services;
} // namespace wobbletrek

namespace wobbletrek::game {

/// Built hidden and disabled. `update` reads the bonuses afresh for a new attempt; the escape
/// enables the panel and drives its opacity while it is `active`.
class StartBonusPanel {
public:
    StartBonusPanel(Services& services, Group& parent, ButtonGroup& buttons, Powers& powers);
    ~StartBonusPanel();
    StartBonusPanel(const StartBonusPanel&) = delete;
    StartBonusPanel& operator=(const StartBonusPanel&) = delete;

    /// For a new attempt: the bonuses read again, none used, hidden. Never active in the tutorial.
    void update(bool tutorial);
    /// The buttons of the bonuses that can be taken answer; nothing once one was taken.
    void enable();
    void disable();
    /// One escape frame at progress p, 0 to 1.
    void escapeFrame(double p);
    void hide();

    /// Some bonus can be taken in this attempt.
    bool active() const { return active_; }
    bool used() const { return powers_.startBonusUsed(); }
    bool enabled() const { return enabled_; }
    double opacity() const;
    /// The three columns, left to right: magnetic, hidden, protected.
    Button* button(int column) const;
    bool available(int column) const {
        return columns_.at(static_cast<std::size_t>(column)).available;
    }

private:
    struct Column {
        std::string_view key;
        std::optional<SpriteSheet> sheet;
        Weak<Group> group;
        Weak<Button> button;
        ShadowText* label = nullptr;
        StartBonus bonus;
        bool available = false;
    };
    void updateColumn(Column& column, const StartBonus& bonus);

    Services& services_;
    Powers& powers_;
    Weak<Group> group_;
    std::array<Column, 3> columns_;
    bool active_ = false;
    bool enabled_ = false;
};

} // namespace wobbletrek::game
