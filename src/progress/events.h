/// The one entry point of every game event: it is logged, counted in the statistics, ruled on
/// (achievements, the rating counter, a store refresh) and handed to the analytics mapping.
#pragma once

#include "progress/event.h"
#include "progress/gamestate.h"

#include <string_view>

namespace wobbletrek {

class Achievements;
class Analytics;
class Clock;
class Database;
class Logger;
class Store;

/// The events whose datum adds to their amount; every other event counts its occurrences.
bool eventSumsDatum(std::string_view name);

/// Progress of "therealzibbo": it completes at this many games over.
inline constexpr double GAMES_FOR_THE_REAL_ZIBBO = 100;
/// The most stars that count towards "starmaster".
inline constexpr double STARS_FOR_STARMASTER = 100;
/// Crystal powers of one kind that complete its achievement.
inline constexpr double CRYSTAL_POWERS_FOR_ACHIEVEMENT = 30;
inline constexpr double NIGHT_GAMES_FOR_NOCTURNAL = 10;

struct EventServices {
    GameState& gamestate;
    Database& database;
    const Clock& clock;
    const Logger& logger;
    Achievements& achievements;
    Analytics& analytics;
};

class EventManager : public EventSink {
public:
    explicit EventManager(EventServices services) : s_(services) {}

    /// The store that a bought level refreshes; none until the store exists.
    void attachStore(Store* store) { store_ = store; }

    void notify(std::string_view name, const EventDatum& datum);
    void notify(std::string_view name) override { notify(name, EventDatum{}); }

private:
    void newEvent(std::string_view name, const EventDatum& datum);
    void applyRule(std::string_view name, const StatisticsMap& statistics);

    EventServices s_;
    Store* store_ = nullptr;
};

} // namespace wobbletrek
