/// The page that offers the day's reward: the five days of the streak, today's amount, and a
/// touch anywhere on it to collect.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/signal.h"
#include "engine/display/group.h"
#include "rewards/daily.h"

#include <array>
#include <cstdint>
#include <optional>

namespace wobbletrek {

class Display;
class GameState;
class Rect;
class ShadowText;
class Transition;
class Translation;

using CollectCallback = Callback<void(std::int64_t)>;

/// Centred on its origin, as large as the content area, and built clear and disabled: the caller
/// places it, fades it in and enables it.
class DailyPage : public Group {
public:
    /// A touch collects the reward into `purse` before `onCollect` is told the amount.
    DailyPage(DailyReward& daily, GameState& purse, Display& display, Translation& words,
              CollectCallback onCollect);

    /// Listens to touches on the backdrop; a second call changes nothing.
    void enable();
    void disable();
    bool isEnabled() const { return listener_.active(); }
    void dispose() override;

    /// Shows the collection on today's block: it jumps, a check stamps over its amount and the
    /// coins won rise from it; `done` runs once the player has had time to see it.
    void celebrate(Transition& tween, Action done);

    /// What the page pays, fixed when it was built.
    std::int64_t amount() const { return amount_; }
    int day() const { return day_; }
    /// Every day block, day 1 first.
    const std::array<Group*, DAILY_STREAK>& blocks() const { return blocks_; }

private:
    bool onTouch(const TouchEvent& event);
    void buildBlock(Group& block, int day, double width, Translation& words, Display& display);

    DailyReward& daily_;
    GameState& purse_;
    Display& display_;
    Translation& words_;
    CollectCallback onCollect_;
    Rect* backdrop_;
    std::array<Group*, DAILY_STREAK> blocks_{};
    /// The amount of each day still to come, today's included; null for the days collected.
    std::array<ShadowText*, DAILY_STREAK> amounts_{};
    /// The ink pill under today's amount.
    Rect* todayPlate_ = nullptr;
    std::int64_t amount_;
    int day_;
    Listener listener_;
    std::optional<int> touchId_;
};

/// A new page on top of `parent`, or null when no reward is due.
DailyPage* getDailyPage(DailyReward& daily, GameState& purse, Display& display, Translation& words,
                        Group& parent, CollectCallback onCollect);

} // namespace wobbletrek
