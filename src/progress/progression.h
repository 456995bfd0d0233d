/// The rules of progress that need no state: rank from points, the night test, the clock shift of
/// a level. The game state and the run code share them.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace wobbletrek {

/// A time of day, or a span in whole hours and minutes.
struct ClockTime {
    int hour = 0;
    int min = 0;

    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

/// What the rank counts. A missing field adds nothing.
struct RankRecord {
    std::optional<double> score;
    /// Levels reached, 1 or more.
    std::optional<int> discovered;
    /// 1 plus the power tiers owned.
    std::optional<int> powers;
    /// Pilots owned, 1 or more.
    std::optional<int> pilots;
    /// Identifier to points of each completed achievement.
    std::map<std::string, int> achievements;
    /// Sky modes owned, 0 to 2; shown with the rank but not counted.
    int modes = 0;
};

struct Rank {
    int rank = 1;
    int points = 0;

    friend bool operator==(const Rank&, const Rank&) = default;
};

inline constexpr int MAX_RANK = 20;

Rank calcRank(const RankRecord& record);

/// Whether a whole hour of the day is night, with sunset and sunrise widened by `margin` hours
/// of dusk and dawn. The night runs from sunset to sunrise around the 24-hour circle, so bounds
/// that wrap past midnight keep noon in the day. The menu's sound uses a margin of 1 and the
/// run's events one of 2.
bool isNightHour(int hour, int sunriseHour, int sunsetHour, int margin);

/// How much later a level lies on the world's clock: an hour per level after the first. The
/// hours are not reduced modulo 24.
ClockTime getLevelDelay(int level);

/// The world's clock for a level: the local time plus the level's delay, around the day.
ClockTime worldClock(ClockTime local, int level);

} // namespace wobbletrek
