/*
 * Counts each game event, then lets the new total drive achievements, the rating counter and the
 * store. An event passes from notify to newEvent, which updates the shared statistics map and its
 * table row, then to applyRule, and last to the analytics. The rules read the map, so the amount
 * has to be updated before they run.
 */
#include "progress/events.h"

#include "engine/system/clock.h"
#include "progress/achievements.h"
#include "progress/analytics.h"
#include "progress/store.h"
#include "shell/database.h"
#include "shell/logger.h"

#include <algorithm>
#include <array>

namespace wobbletrek {

namespace {

// An event that never happened reads as 0, and asking for it creates no entry. The weather rules
// depend on that, because they test whether an entry exists.
double amountOf(const StatisticsMap& statistics, std::string_view name) {
    const auto found = statistics.find(name);
    return found == statistics.end() ? 0 : found->second.amount;
}

struct CrystalRule {
    std::string_view event;
    std::string_view achievement;
};

constexpr std::array<CrystalRule, 3> CRYSTAL_RULES{{
    {"crystal_power_used_01", "medic"},
    {"crystal_power_used_02", "iceman"},
    {"crystal_power_used_03", "pyromaniac"},
}};

} // namespace

bool eventSumsDatum(std::string_view name) {
    constexpr std::array<std::string_view, 5> SUMS{"distance", "score", "coins", "duration",
                                                   "star_power_used"};
    return std::find(SUMS.begin(), SUMS.end(), name) != SUMS.end();
}

void EventManager::notify(std::string_view name, const EventDatum& datum) {
    s_.logger.log("EVENT MANAGER: NEW EVENT: " + std::string(name));
    newEvent(name, datum);
    s_.analytics.logEvent(name, datum);
}

void EventManager::newEvent(std::string_view name, const EventDatum& datum) {
    const auto now = s_.clock.unixSeconds();
    auto& statistics = s_.gamestate.statistics();
    auto found = statistics.find(name);
    if (found == statistics.end()) {
        found = statistics.emplace(std::string(name), StatisticEntry{}).first;
        // This goes straight to the analytics and not through notify, so "first_coins" gets no
        // statistics entry of its own. It is sent before the plain "coins".
        s_.analytics.logEvent("first_" + std::string(name), datum);
    }
    auto& entry = found->second;
    // A "coins" event with datum 25 adds 25, while "game_over" adds 1 whatever its datum. A summed
    // event without a number adds 0.
    entry.amount += eventSumsDatum(name) ? datumNumber(datum) : 1;
    entry.last_update = now;
    s_.database.exec("REPLACE INTO statistics (event_id, amount, last_update) VALUES (?, ?, ?)",
                     {std::string(name), entry.amount, std::int64_t{now}});
    applyRule(name, statistics);
}

void EventManager::applyRule(std::string_view name, const StatisticsMap& statistics) {
    auto& achievements = s_.achievements;
    const double amount = amountOf(statistics, name);
    if (name == "record_score") {
        s_.gamestate.incrementRating();
    } else if (name == "game_over") {
        // The progress is a percentage capped at 100: 37 games give 37, and 140 games still give
        // 100.
        achievements.updateAchievement("therealzibbo",
                                       100 * std::min(amount, GAMES_FOR_THE_REAL_ZIBBO) /
                                           GAMES_FOR_THE_REAL_ZIBBO);
    } else if (name == "star_power_used") {
        // A run can carry the sum past the goal: the goal is still reached.
        achievements.updateAchievement("starmaster", std::min(amount, STARS_FOR_STARMASTER));
    } else if (name == "night_game") {
        if (amount >= NIGHT_GAMES_FOR_NOCTURNAL)
            achievements.updateAchievement("nocturnalcreature", 100);
    } else if (name == "weather_rain" || name == "weather_showers" ||
               name == "weather_thunderstorm") {
        // Starts from full progress and takes off a share for each kind of weather not yet met.
        // Rain and showers without a thunderstorm give 100 - 33 = 67. The current event is already
        // in the map at this point.
        double percent = 100;
        if (amountOf(statistics, "weather_rain") <= 0)
            percent -= 33;
        if (!statistics.contains("weather_showers"))
            percent -= 34;
        if (!statistics.contains("weather_thunderstorm"))
            percent -= 33;
        if (percent > 0)
            achievements.updateAchievement("rainbreak", percent);
    } else if (name == "weather_fog") {
        achievements.updateAchievement("mistic", 100);
    } else if (name == "level_unlocked") {
        if (store_)
            store_->update();
    } else {
        // Each kind of crystal has its own count: 12 uses of one kind give 100 * 12 / 30 = 40. A
        // name that matches no rule changes nothing beyond its statistics.
        for (const auto& rule : CRYSTAL_RULES) {
            if (name == rule.event)
                achievements.updateAchievement(
                    rule.achievement, 100 * std::min(amount, CRYSTAL_POWERS_FOR_ACHIEVEMENT) /
                                          CRYSTAL_POWERS_FOR_ACHIEVEMENT);
        }
    }
}

} // namespace wobbletrek
