/*
 * Pure functions that turn progress counts into a capped rank and place hours and levels on a
 * 24-hour circle, where floorMod keeps spans across midnight within 0 to 23.
 */
#include "progress/progression.h"

#include "shell/parameters.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

// The guard matters for negative n: without it -2 would give 1 instead of 0.
double triangle(double n) {
    return n >= 1 ? n * (n + 1) / 2 : 0;
}

int floorMod(int value, int modulus) {
    return ((value % modulus) + modulus) % modulus;
}

/// Halves go up, as everywhere in the game.
double roundHalfUp(double value) {
    return std::floor(value + 0.5);
}

} // namespace

Rank calcRank(const RankRecord& record) {
    double points = 0;
    if (record.discovered)
        points += 3 * triangle(*record.discovered - 1);
    if (record.powers)
        points += 2 * triangle(*record.powers - 1);
    if (record.pilots)
        points += 4 * (*record.pilots - 1);
    for (const auto& [identifier, worth] : record.achievements)
        points += worth;
    if (record.score)
        points += 0.01 * *record.score;
    const double whole = roundHalfUp(points);
    // No points give ln 1 = 0, which the clamp lifts to rank 1; 100 points give 5 ln 3.8 = 6.68,
    // so rank 7.
    const double rank = roundHalfUp(5 * std::log(0.028 * whole + 1));
    return {.rank = static_cast<int>(std::clamp(rank, 1.0, static_cast<double>(MAX_RANK))),
            .points = static_cast<int>(whole)};
}

bool isNightHour(int hour, int sunriseHour, int sunsetHour, int margin) {
    constexpr int DAY = 24;
    // Hours after sunset, and the length of the night, both on the circle.
    const int sinceSunset = floorMod(hour - sunsetHour, DAY);
    const int night = floorMod(sunriseHour - sunsetHour, DAY);
    // With sunset 20, sunrise 6 and margin 1 the night lasts 10 hours, and 22 to 4 count as night.
    return sinceSunset > margin && sinceSunset < night - margin;
}

ClockTime getLevelDelay(int level) {
    const double minutes = (level - 1) * parameters::LEVEL_TIME_DIFFERENCE;
    const int hours = static_cast<int>(std::trunc(minutes / 60));
    return {.hour = hours, .min = static_cast<int>(roundHalfUp(minutes - hours * 60))};
}

ClockTime worldClock(ClockTime local, int level) {
    const ClockTime delay = getLevelDelay(level);
    const int minutes = local.min + delay.min;
    // 23:30 plus a delay of 1:45 makes 75 minutes: one hour carries over and the result is 1:15.
    return {.hour = floorMod(local.hour + delay.hour + minutes / 60, 24), .min = minutes % 60};
}

} // namespace wobbletrek
