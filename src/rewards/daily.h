/// The daily reward: coins once a day on a five-day streak, counted on the server's clock so that
/// turning the phone's clock gains nothing.
#pragma once

#include "rewards/clock.h"

#include <array>
#include <cstdint>
#include <optional>

namespace wobbletrek {

class Database;
class GameState;

inline constexpr UnixSeconds DAILY_DAY = 86400;
/// A longer gap since the last collection restarts the streak.
inline constexpr UnixSeconds DAILY_LAPSE = 2 * DAILY_DAY;
inline constexpr int DAILY_STREAK = 5;
inline constexpr std::array<std::int64_t, DAILY_STREAK> DAILY_REWARDS = {100, 500, 1000, 5000,
                                                                         10000};

class DailyReward {
public:
    DailyReward(Database& database, ServerClock clock, RewardEvents events);

    /// Reads both rows, inserting the defaults where one is missing.
    void init();
    /// Due again at once, from the first day.
    void reset();

    bool isDailyReward();
    /// Records a collection when one is due and pays it into `purse`: the time, the next day and
    /// the credit in one commit, then the event with the day collected. The amount collected, or
    /// nothing; a collection that could not be saved leaves the save and `purse` as they were.
    std::optional<std::int64_t> collect(GameState& purse);

    /// The day, 1 to 5, of the next reward, and what it pays.
    int count() const { return count_; }
    std::int64_t amount() const { return DAILY_REWARDS[static_cast<std::size_t>(count_ - 1)]; }

private:
    void write();

    Database& database_;
    ServerClock clock_;
    RewardEvents events_;
    UnixSeconds time_ = 0;
    int count_ = 1;
};

} // namespace wobbletrek
