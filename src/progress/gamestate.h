/// The player's progress and the settings the scenes consult while the game runs: credit,
/// levels, pilots and flight team, sky modes, powers, start bonuses, switches, statistics and
/// crystals, and the reset of all progress back to a new game.
#pragma once

#include "engine/core/random.h"
#include "engine/system/clock.h"
#include "progress/progression.h"
#include "shell/database.h"
#include "shell/logger.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// The latest forecast, as the weather service fills it.
struct WeatherCondition {
    std::string location;
    /// A word such as "clear", "rain", "showers", "thunderstorm", "fog", "hurricane", "dust".
    std::optional<std::string> condition;
    ClockTime sunrise_time;
    ClockTime sunset_time;
    double latitude = 0;
    double longitude = 0;
    double temperature = 0;
    double visibility = 0;
    double wind_speed = 0;
    double wind_direction = 0;
};

/// Today's sunrise and sunset at the device's place. The weather service answers.
struct SunTimes {
    virtual ~SunTimes() = default;
    virtual ClockTime getSunrise() = 0;
    virtual ClockTime getSunset() = 0;
};

/// Where the game state sends the events it notices. The event manager answers.
struct EventSink {
    virtual ~EventSink() = default;
    virtual void notify(std::string_view event) = 0;
};

/// The best scores and the completed achievements, which the rank and the level gates read.
/// The scoreboard and the achievements answer.
struct ProgressRecords {
    virtual ~ProgressRecords() = default;
    /// The best value of a board ("classic") and type ("score" or "distance"), 0 when none.
    virtual double getBestScore(std::string_view board, std::string_view type) const = 0;
    /// Identifier to points of every achievement whose progress reached 100.
    virtual std::map<std::string, int> completedAchievements() const = 0;
};

/// Hears of a reset of progress. Listeners are called in the order they were added: the store,
/// the social deals, the daily reward, the scoreboard, the achievements, the game network, the
/// social-network queue and the notifications.
struct ResetListener {
    virtual ~ResetListener() = default;
    /// Inside the reset's one transaction: put the rows this service owns back to a new game's.
    /// False, or a statement that fails, undoes the whole reset.
    virtual bool resetRows(Database& database) {
        (void)database;
        return true;
    }
    /// Once the reset is kept: reload what is held in memory, clear files and remote state.
    virtual void resetDone() {}
};

struct StatisticEntry {
    /// The sum of the data for the events that carry an amount, else the count.
    double amount = 0;
    UnixSeconds last_update = 0;
};

using StatisticsMap = std::map<std::string, StatisticEntry, std::less<>>;

/// What `getNextLevel` compares; a missing field is taken from the stored bests and crystals.
struct LevelConditions {
    std::optional<double> best_distance;
    std::optional<double> best_score;
    std::optional<double> crystals_collected;
};

using CrystalFlags = std::array<int, 3>;

/// `getLevelStatus` answers in the codes of the level page's blocks.
/// No play earns more coins than this; a credit or a price beyond it can only come from a
/// damaged save, and sums of them stay far from the limits of a whole number.
inline constexpr std::int64_t MAX_CREDIT = 1'000'000'000'000'000;

inline constexpr int BLOCK_AVAILABLE = 1;
inline constexpr int BLOCK_LOCKED = 2;
inline constexpr int BLOCK_UNAVAILABLE = 3;

class GameState {
public:
    GameState(Database& database, const Logger& logger, const Clock& clock, Random& random);
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // The services of higher layers plug in here; each must outlive the game state or be
    // unplugged with nullptr first.
    void setEventSink(EventSink* events) { events_ = events; }
    void setProgressRecords(const ProgressRecords* records) { records_ = records; }
    void setSunTimes(SunTimes* sun) { sun_ = sun; }
    void addResetListener(ResetListener& listener) { resetListeners_.push_back(&listener); }
    void removeResetListener(ResetListener& listener);

    /// Sets the values of a new start, then loads the statistics and the crystals.
    void init();
    /// Wipes the progress back to a new game's in one transaction, then tells the listeners.
    /// False when the save could not be written: the save and the state are as they were.
    bool resetGame();

    // Credit. The row is written at once.
    std::int64_t getCredit() const { return credit_; }
    void setCredit(std::int64_t credit);
    /// Ignored unless the text is a whole number.
    void setCredit(std::string_view text);

    // Levels.
    int getUnlockedLevels() const { return unlockedLevels_; }
    void setUnlockedLevels(int count) { unlockedLevels_ = count; }
    /// BLOCK_AVAILABLE up to the unlocked count, BLOCK_LOCKED above; nothing outside 1 to 15.
    std::optional<int> getLevelStatus(int level) const;
    /// The unlocked count until a level was played.
    int getLastLevelPlayed() const;
    void setLastLevelPlayed(int level);

    // Pilots, numbered from 1, the hero, and the flight team.
    /// Nothing for a pilot without stats; 0 for a name that is not a stat.
    std::optional<int> getPilotStat(int pilot, std::string_view stat) const;
    std::vector<int> getUnlockedPilots() const { return unlockedPilots_; }
    void setUnlockedPilots(std::vector<int> pilots) { unlockedPilots_ = std::move(pilots); }
    int getSelectedPilot() const { return selectedPilot_.value_or(1); }
    void setSelectedPilot(int pilot);
    int getMaxInFlight() const { return maxInFlight_; }
    void setMaxInFlight(int count) { maxInFlight_ = count; }
    /// The selected pilot first, then others drawn at random up to the team's size.
    void createFlightTeam();
    std::vector<int> getFlightTeam() const { return flightTeam_; }
    void setFlightTeam(std::vector<int> team) { flightTeam_ = std::move(team); }

    // Sky modes and weather.
    int getSimulationLevel() const { return simulationLevel_; }
    void setSimulationLevel(int level);
    int getSimulationSelected() const { return simulationSelected_; }
    void setSimulationSelected(int level) { simulationSelected_ = level; }
    /// Notifies "weather_" and the new word when the condition changed since the last record.
    void setWeatherCondition(const WeatherCondition& record);
    std::optional<WeatherCondition> getWeatherCondition() const { return weather_; }

    // Powers: "star", "shield", "cloak", "magnet" and "life", levels 1 to 5.
    int getItemPower(std::string_view kind) const;
    void setItemPower(std::string_view kind, int level);

    // Start bonuses by store id. A count is read from its row on first use.
    /// -1 for an id that is not a start bonus.
    int getBonusAmount(int storeId);
    void setBonusAmount(int storeId, int count);

    // Switches: "reminders", "tutorial", "daynight", "weather"; 2 for one never set.
    int getSwitchState(std::string_view name) const;
    void setSwitchState(std::string_view name, int value);
    void tutorialViewed();

    // The rating prompt's counter; -1 is never ask again.
    int getRating() const { return rating_; }
    void setRating(int value);
    void incrementRating();

    // Loading tips.
    std::vector<std::string> getSuggestions() const { return suggestions_; }
    void setSuggestions(std::vector<std::string> tips);
    int getLastSuggestion() const { return lastSuggestion_; }
    void setLastSuggestion(int index);

    // The scene shown and the menu page to open next (1 title ... 7 leaderboard).
    void setCurrentPage(std::string_view scene);
    const std::string& getCurrentPage() const { return currentPage_; }
    void setTargetPage(int page) { targetPage_ = page; }
    int getTargetPage() const { return targetPage_; }

    // Whether the game runs on a device rather than a simulator.
    void setDeviceState(bool onDevice);
    bool getDeviceState() const { return onDevice_; }

    // Statistics: one entry per event name, stored in `statistics`. The event rules update
    // entries through `statistics()` and write their rows themselves.
    const StatisticsMap& getStatistics() const { return statistics_; }
    StatisticsMap& statistics() { return statistics_; }
    /// Empties the map and reads the table again.
    void loadStatistics(bool reload = false);

    // Progression.
    /// The level a run moves on to at the end of `level`, or `level` again when its gate holds.
    int getNextLevel(int level, const LevelConditions& conditions = {}) const;
    Rank getPlayerRank() const;
    /// Nothing outside 1 to 15 or before `init`.
    std::optional<CrystalFlags> getLevelCrystals(int level) const;
    /// Keeps the offered flags when they hold more crystals, or as many with a larger mask.
    void setLevelCrystals(int level, std::span<const int> flags);
    /// Reads every level's crystals again from the save, as after a change that was undone.
    void loadCrystals();
    int getTotalCrystals() const;
    int getMaxCrystalType() const;
    /// The sound id of the ambient loop over a level.
    std::string getLoopIndex(int level) const;
    ClockTime levelDelay(int level) const { return getLevelDelay(level); }

    Database& database() { return database_; }
    const Logger& logger() const { return logger_; }

private:
    struct Bonus {
        int storeId;
        std::string_view row;
        std::optional<int> count;
    };
    Bonus* bonus(int storeId);
    void logAverages() const;
    bool resetRows();

    Database& database_;
    const Logger& logger_;
    const Clock& clock_;
    Random& random_;
    EventSink* events_ = nullptr;
    const ProgressRecords* records_ = nullptr;
    SunTimes* sun_ = nullptr;
    std::vector<ResetListener*> resetListeners_;

    std::int64_t credit_ = 0;
    int unlockedLevels_ = 1;
    int lastLevelPlayed_ = 0;
    std::vector<int> unlockedPilots_{1};
    std::optional<int> selectedPilot_;
    int maxInFlight_ = 1;
    std::vector<int> flightTeam_;
    int simulationLevel_ = 0;
    int simulationSelected_ = 0;
    std::optional<WeatherCondition> weather_;
    std::optional<std::string> weatherWord_;
    std::map<std::string, int, std::less<>> powers_;
    std::array<Bonus, 5> bonuses_;
    std::map<std::string, int, std::less<>> switches_;
    int rating_ = 1;
    std::vector<std::string> suggestions_;
    int lastSuggestion_ = 0;
    std::string currentPage_;
    int targetPage_ = 1;
    bool onDevice_ = false;
    StatisticsMap statistics_;
    std::map<int, CrystalFlags> crystals_;
};

} // namespace wobbletrek
