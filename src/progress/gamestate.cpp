/*
 * Holds the player's progress in memory and writes selected parts of it through to the database.
 * Some setters update both the field and its row, others the field alone, so a caller must know
 * which kind it uses. Statistics and crystals are loaded as whole tables, while bonus counts are
 * fetched one by one on first use. The level gates and the rank combine this state with the
 * plugged-in records. A reset changes the rows first, inside one transaction, and touches memory
 * only after the commit.
 */
#include "progress/gamestate.h"

#include "engine/core/math.h"
#include "progress/configuration.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace wobbletrek {

using namespace parameters;

namespace {

constexpr std::string_view POWER_KINDS[] = {"star", "shield", "cloak", "magnet", "life"};

// Flag i becomes bit i, so {1, 0, 1} gives 1 + 4 = 5. The crystals column stores this form, and
// loadCrystals splits it up again.
int mask(std::span<const int> flags) {
    int bits = 0;
    for (std::size_t i = 0; i < flags.size(); ++i)
        bits |= (flags[i] != 0 ? 1 : 0) << i;
    return bits;
}

int count(std::span<const int> flags) {
    return static_cast<int>(std::ranges::count_if(flags, [](int flag) { return flag != 0; }));
}

std::string numberText(double number) {
    return utils::numberText(number);
}

// SQLite columns can hold any type, so whole, real and text values are all accepted. A missing
// column, another type or text that std::stod refuses gives 0; text with a leading number, such as
// "12abc", gives 12.
double numberOf(const SqlRow& row, std::string_view column) {
    const auto found = row.find(column);
    if (found == row.end())
        return 0;
    if (const auto* whole = std::get_if<std::int64_t>(&found->second))
        return static_cast<double>(*whole);
    if (const auto* real = std::get_if<double>(&found->second))
        return *real;
    if (const auto* text = std::get_if<std::string>(&found->second)) {
        try {
            return std::stod(*text);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

} // namespace

// Each bonus starts with an empty count, which means not read yet and is different from 0.
// getBonusAmount fills it on the first request.
GameState::GameState(Database& database, const Logger& logger, const Clock& clock, Random& random)
    : database_(database), logger_(logger), clock_(clock),
      random_(random), bonuses_{{{STORE_BONUS_SAVINGBOOST, "saving_boost", {}},
                                 {STORE_BONUS_FASTREPAIR, "fast_repair", {}},
                                 {STORE_BONUS_MAGNETICSTART, "magnetic_start", {}},
                                 {STORE_BONUS_PROTECTEDSTART, "protected_start", {}},
                                 {STORE_BONUS_INVISIBLESTART, "invisible_start", {}}}} {}

void GameState::removeResetListener(ResetListener& listener) {
    std::erase(resetListeners_, &listener);
}

void GameState::init() {
    rating_ = 1;
    unlockedLevels_ = 1;
    lastLevelPlayed_ = 0;
    // The field is set directly because setCredit would also write 0 over the stored credit.
    credit_ = 0;
    simulationLevel_ = 0;
    simulationSelected_ = 0;
    lastSuggestion_ = 0;
    suggestions_.clear();
    unlockedPilots_ = {1};
    // A pilot selected before init is kept; only an unset choice becomes pilot 1.
    if (!selectedPilot_)
        selectedPilot_ = 1;
    loadStatistics();
    loadCrystals();
    logAverages();
}

// Credit.

void GameState::setCredit(std::int64_t credit) {
    // Out-of-range values are pulled to the nearest limit and not refused: -5 is held and stored
    // as 0.
    credit_ = std::clamp<std::int64_t>(credit, 0, MAX_CREDIT);
    writeRow(database_, "credit", std::to_string(credit_));
}

void GameState::setCredit(std::string_view text) {
    if (const auto number = wholeNumber(text))
        setCredit(*number);
}

// Levels.

std::optional<int> GameState::getLevelStatus(int level) const {
    if (level < 1 || level > TOTAL_LEVELS)
        return std::nullopt;
    return level <= unlockedLevels_ ? BLOCK_AVAILABLE : BLOCK_LOCKED;
}

int GameState::getLastLevelPlayed() const {
    // 0 marks that no level was played yet. setLastLevelPlayed ignores values below 1, so it can't
    // bring that mark back.
    return lastLevelPlayed_ > 0 ? lastLevelPlayed_ : unlockedLevels_;
}

void GameState::setLastLevelPlayed(int level) {
    if (level > 0)
        lastLevelPlayed_ = level;
}

// Pilots.

std::optional<int> GameState::getPilotStat(int pilot, std::string_view stat) const {
    const auto stats = pilotStats(pilot);
    if (!stats)
        return std::nullopt;
    return stats->stat(stat);
}

void GameState::setSelectedPilot(int pilot) {
    logger_.log("Character Selected: #" + numberText(pilot));
    selectedPilot_ = pilot;
}

void GameState::createFlightTeam() {
    // The team is limited by both the places and the pilots available: 4 places with 2 unlocked
    // pilots give a team of 2. The selected pilot is in the team even when the size works out as 1
    // or less.
    const int size = std::min(maxInFlight_, static_cast<int>(unlockedPilots_.size()));
    const int selected = getSelectedPilot();
    std::vector<int> team{selected};
    if (size > 1) {
        // A copy is shuffled so that the order of unlockedPilots_ stays as it was.
        auto others = unlockedPilots_;
        utils::shuffle(others, random_);
        for (auto pilot = others.rbegin(); pilot != others.rend(); ++pilot) {
            if (static_cast<int>(team.size()) >= size)
                break;
            // The selected pilot already leads the team and would otherwise appear twice.
            if (*pilot != selected)
                team.push_back(*pilot);
        }
    }
    setFlightTeam(std::move(team));
}

// Sky modes and weather.

void GameState::setSimulationLevel(int level) {
    logger_.log("SIMULATION LEVEL SET TO #" + numberText(level));
    simulationLevel_ = level;
}

// A change needs two known words in a row. The first record therefore notifies nothing, and after
// "rain", a record without a word and then "fog", the fog isn't reported either. The sink is
// called before the new record is stored, so during the call getWeatherCondition still returns the
// previous one.
void GameState::setWeatherCondition(const WeatherCondition& record) {
    // The weather service refills one record, so the word held from the last call is compared.
    if (weather_ && weatherWord_ && record.condition && *weatherWord_ != *record.condition &&
        events_)
        events_->notify("weather_" + *record.condition);
    weather_ = record;
    // The word is kept as a copy of its own, so the next comparison doesn't depend on the record
    // passed in.
    weatherWord_ = record.condition;
    const auto time = [](ClockTime t) {
        return std::to_string(t.hour) + ":" + std::to_string(t.min);
    };
    logger_.log("WEATHER CONDITION RECEIVED FOR '" + record.location +
                "': " + record.condition.value_or("") + " sunrise " + time(record.sunrise_time) +
                " sunset " + time(record.sunset_time) + " wind " +
                numberText(record.wind_direction) + " " + numberText(record.wind_speed));
}

// Powers.

int GameState::getItemPower(std::string_view kind) const {
    // A kind with no entry is at level 1, the base level. This lets resetGame restore all powers
    // by clearing the map.
    const auto found = powers_.find(kind);
    return found == powers_.end() ? 1 : found->second;
}

void GameState::setItemPower(std::string_view kind, int level) {
    powers_[std::string(kind)] = level;
}

// Start bonuses.

GameState::Bonus* GameState::bonus(int storeId) {
    const auto found = std::ranges::find(bonuses_, storeId, &Bonus::storeId);
    return found == bonuses_.end() ? nullptr : &*found;
}

int GameState::getBonusAmount(int storeId) {
    Bonus* held = bonus(storeId);
    if (!held)
        return -1;
    // Only the first request reaches the database; later ones are answered from the held count. A
    // missing row is created with 0, so later writes and reads find it.
    if (!held->count) {
        if (const auto stored = readRow(database_, held->row)) {
            // A count that is no number, or more than can be held, reads as none held.
            const auto number = wholeNumber(std::string_view(*stored));
            held->count =
                number && *number >= 0 && *number <= MAX_CONSUMABLE ? static_cast<int>(*number) : 0;
        } else {
            database_.exec("INSERT INTO configuration (name, value) VALUES (?, '0')",
                           {SqlValue(std::string(held->row))});
            held->count = 0;
        }
    }
    return *held->count;
}

void GameState::setBonusAmount(int storeId, int amount) {
    Bonus* held = bonus(storeId);
    if (!held)
        return;
    // The held count and the row change together, so a count set before the first read is not
    // overwritten by the stored one.
    held->count = amount;
    writeRow(database_, held->row, std::to_string(amount));
}

// Switches.

int GameState::getSwitchState(std::string_view name) const {
    const auto found = switches_.find(name);
    return found == switches_.end() ? 2 : found->second;
}

void GameState::setSwitchState(std::string_view name, int value) {
    switches_[std::string(name)] = value;
}

void GameState::tutorialViewed() {
    // setSwitchState changes memory only, so the row has to be written here for the choice to
    // outlast the run.
    writeRow(database_, "tutorial", "0");
    setSwitchState("tutorial", 0);
}

// Rating.

void GameState::setRating(int value) {
    logger_.log("SET RATING TO " + numberText(value));
    rating_ = value;
}

void GameState::incrementRating() {
    // A negative counter stays as it is. Without this test, -1 would become 0 and the count would
    // start again.
    if (rating_ <= -1)
        return;
    // The counter wraps to 0 when it reaches RATING_COUNT. Unlike setRating, this also stores the
    // new value.
    rating_ = (rating_ + 1) % RATING_COUNT;
    writeRow(database_, "rating", std::to_string(rating_));
}

// Tips, pages, device.

void GameState::setSuggestions(std::vector<std::string> tips) {
    if (!tips.empty())
        suggestions_ = std::move(tips);
}

void GameState::setLastSuggestion(int index) {
    if (index > 0)
        lastSuggestion_ = index;
}

void GameState::setCurrentPage(std::string_view scene) {
    if (!scene.empty())
        currentPage_ = scene;
}

void GameState::setDeviceState(bool onDevice) {
    logger_.log(onDevice ? "SET DEVICE STATE TO TRUE" : "SET DEVICE STATE TO FALSE");
    onDevice_ = onDevice;
}

// Statistics.

void GameState::loadStatistics(bool reload) {
    // The map is emptied first so that events whose rows were deleted disappear; the reload after
    // a reset relies on this.
    statistics_.clear();
    for (const auto& row : database_.query("SELECT * FROM statistics")) {
        const auto name = row.find("event_id");
        // The event name is the key of the map, so a row without a text name can't be kept.
        if (name == row.end() || !std::holds_alternative<std::string>(name->second))
            continue;
        const std::string& event = std::get<std::string>(name->second);
        StatisticEntry entry{.amount = numberOf(row, "amount"),
                             .last_update = static_cast<UnixSeconds>(numberOf(row, "last_update"))};
        statistics_[event] = entry;
        logger_.log(
            std::string(reload ? "STATISTIC RELOADED: event " : "STATISTIC LOADED: event ") +
            event + ": amount=" + numberText(entry.amount) +
            " last_update=" + numberText(static_cast<double>(entry.last_update)));
    }
}

void GameState::logAverages() const {
    const auto games = statistics_.find("game_over");
    // With no finished game there is nothing to average, and the division below would be by zero.
    if (games == statistics_.end() || games->second.amount == 0)
        return;
    const std::pair<std::string_view, std::string_view> averages[] = {
        {"distance", "DISTANCE AVERAGE: "},
        {"score", "SCORE AVERAGE: "},
        {"coins", "COINS AVERAGE: "},
        {"duration", "DURATION AVERAGE: "}};
    // Averages are rounded to the nearest whole number: 250 coins over 4 games are 62.5 and are
    // logged as 63. Events without an entry are left out.
    for (const auto& [event, label] : averages) {
        if (const auto found = statistics_.find(event); found != statistics_.end())
            logger_.log(std::string(label) +
                        numberText(std::floor(found->second.amount / games->second.amount + 0.5)));
    }
}

// Crystals.

void GameState::loadCrystals() {
    int position = 0;
    for (const auto& row :
         database_.query("SELECT * FROM levels_status WHERE world_id = 1 ORDER BY level_id ASC")) {
        ++position;
        const int level = static_cast<int>(numberOf(row, "level_id"));
        // The map only takes levels in the valid range, so getTotalCrystals doesn't count stray
        // rows.
        if (level < 1 || level > TOTAL_LEVELS)
            continue;
        const int bits = static_cast<int>(numberOf(row, "crystals"));
        // The lowest bit is the first crystal: a stored 5 becomes {1, 0, 1}, the reverse of mask.
        CrystalFlags flags{bits & 1 ? 1 : 0, bits & 2 ? 1 : 0, bits & 4 ? 1 : 0};
        crystals_[level] = flags;
        logger_.log("CRYSTALS FOR LEVEL #" + numberText(position) + " [" + numberText(flags[0]) +
                    "," + numberText(flags[1]) + "," + numberText(flags[2]) + "]");
    }
}

std::optional<CrystalFlags> GameState::getLevelCrystals(int level) const {
    const auto found = crystals_.find(level);
    if (level < 1 || level > TOTAL_LEVELS || found == crystals_.end())
        return std::nullopt;
    return found->second;
}

void GameState::setLevelCrystals(int level, std::span<const int> flags) {
    // Only levels loaded from the table have an entry. A level without one is ignored, because the
    // UPDATE below would have no row known to match.
    const auto found = crystals_.find(level);
    if (level < 1 || level > TOTAL_LEVELS || flags.size() != TOTAL_CRYSTALS ||
        found == crystals_.end())
        return;
    const int heldCount = count(found->second);
    const int offeredCount = count(flags);
    const int offeredMask = mask(flags);
    // The count decides first and the mask breaks ties. Against a held {1, 1, 0} with mask 3, {1,
    // 0, 1} with mask 5 wins, while {0, 0, 1} loses with one crystal despite its mask of 4. An
    // equal set is refused too, which avoids a needless write.
    if (offeredCount < heldCount ||
        (offeredCount == heldCount && offeredMask <= mask(found->second)))
        return;
    // The level keeps the set of its best single run, never a merge of runs.
    std::ranges::transform(flags, found->second.begin(),
                           [](int flag) { return flag != 0 ? 1 : 0; });
    // The row gets the offered mask, which equals the mask of the flags just copied, so memory and
    // table agree.
    database_.exec("UPDATE levels_status SET crystals = ? WHERE world_id = 1 AND level_id = ?",
                   {SqlValue(std::int64_t{offeredMask}), SqlValue(std::int64_t{level})});
}

int GameState::getTotalCrystals() const {
    int total = 0;
    for (const auto& [level, flags] : crystals_)
        total += count(flags);
    logger_.log("TOTAL CRYSTALS: " + numberText(total));
    return total;
}

int GameState::getMaxCrystalType() const {
    // Levels 1 and 2 allow one type, 3 to 5 allow two, and from 6 on all three are allowed.
    if (unlockedLevels_ >= 6)
        return 3;
    return unlockedLevels_ >= 3 ? 2 : 1;
}

// Progression.

int GameState::getNextLevel(int level, const LevelConditions& conditions) const {
    // Without plugged-in records the bests count as 0, so the distance and score gates stay closed
    // unless the caller passes values.
    const auto best = [this](std::string_view type) {
        return records_ ? records_->getBestScore("classic", type) : 0.0;
    };
    double distance = 0;
    double score = 0;
    double crystals = 0;
    // A value passed by the caller takes the place of the stored one, even when it is lower.
    if (conditions.best_distance) {
        distance = *conditions.best_distance;
        logger_.log("gamestate.getNextLevel: ricevuta bestDistance=" + numberText(distance));
    } else {
        distance = best("distance");
    }
    if (conditions.best_score) {
        score = *conditions.best_score;
        logger_.log("gamestate.getNextLevel: ricevuta bestScore=" + numberText(score));
    } else {
        score = best("score");
    }
    if (conditions.crystals_collected) {
        crystals = *conditions.crystals_collected;
        logger_.log("gamestate.getNextLevel: ricevuta crystalsCollected=" + numberText(crystals));
    } else {
        crystals = getTotalCrystals();
    }

    // A level below the highest unlocked one has been passed already, so its gate isn't tested
    // again: with 5 levels unlocked, level 2 leads to 3 whatever the scores.
    if (level < unlockedLevels_)
        return level + 1;
    // Level 1 has no gate and leads to 2. The last level answers TOTAL_LEVELS + 1, a number for
    // which getLevelStatus returns nothing.
    if (level <= 1 || level >= TOTAL_LEVELS)
        return level <= 0 ? 1 : level + 1;
    // A closed gate answers with the same level. At level 2 a distance of 1200 gives 3, and 1199
    // gives 2.
    const auto gate = [&](bool met) { return met ? level + 1 : level; };
    switch (level) {
    case 2:
        return gate(distance >= 1200);
    case 3:
        return gate(crystals >= 4);
    case 4:
        return gate(score >= 2500);
    case 5:
        return gate(distance >= 1700);
    case 6:
        return gate(crystals >= 12);
    case 7:
        return gate(score >= 5000);
    case 8:
        return gate(crystals >= 20);
    case 9:
        return gate(distance >= 3000);
    case 10:
        return gate(score >= 7500);
    case 11:
        // The rank is worked out from the stored records and the held state; values passed in
        // conditions have no effect on it.
        return gate(getPlayerRank().rank >= 12);
    case 12:
        return gate(crystals >= 30);
    case 13:
        return gate(score >= 10000);
    // The early returns leave only levels from 2 to below TOTAL_LEVELS, so this takes those above
    // 13.
    default:
        return gate(getPlayerRank().rank >= 14);
    }
}

Rank GameState::getPlayerRank() const {
    RankRecord record{
        .score = records_ ? records_->getBestScore("classic", "score") : 0.0,
        .discovered = unlockedLevels_,
        .powers = 1,
        .pilots = static_cast<int>(unlockedPilots_.size()),
        .achievements = records_ ? records_->completedAchievements() : std::map<std::string, int>{},
        .modes = simulationLevel_ >= SIMULATION_WEATHER    ? 2
                 : simulationLevel_ >= SIMULATION_DAYNIGHT ? 1
                                                           : 0,
    };
    // The sum starts at 1 and each kind adds its levels above the first. Star at 3, shield at 2
    // and the rest at 1 give 1 + 2 + 1 = 4. The modes above count what simulationLevel_ has
    // reached, not the mode selected.
    for (const auto kind : POWER_KINDS)
        *record.powers += getItemPower(kind) - 1;
    return calcRank(record);
}

// The steps run from weak to strong, and each later one overwrites the earlier: level, night,
// fixed terrain, weather. Level 5 at night in the rain goes from JUNGLEDAY to JUNGLENIGHT and ends
// as RAIN.
std::string GameState::getLoopIndex(int level) const {
    std::string loop = level == 2 || level == 9 ? "MOUNTAIN_LOOP_INDEX"
                       : level == 5             ? "JUNGLEDAY_LOOP_INDEX"
                                                : "FORESTDAY_LOOP_INDEX";
    if (simulationSelected_ >= SIMULATION_DAYNIGHT && sun_) {
        const DateRecord now = clock_.localNow();
        // Night is judged by the clock of the level's world, which is derived from the local time.
        const ClockTime world = worldClock({.hour = now.hour, .min = now.min}, level);
        // The menu's sound widens the day by an hour at each end.
        constexpr int MARGIN = 1;
        // Only the jungle has a night loop of its own; the mountain levels use the forest's.
        if (isNightHour(world.hour, sun_->getSunrise().hour, sun_->getSunset().hour, MARGIN))
            loop = loop == "JUNGLEDAY_LOOP_INDEX" ? "JUNGLENIGHT_LOOP_INDEX"
                                                  : "FORESTNIGHT_LOOP_INDEX";
    }
    // These come after the night step, so swamp and desert levels sound the same by day and by
    // night.
    if (level == 6)
        loop = "SWAMP_LOOP_INDEX";
    else if (level == 3 || level == 4 || level == 8)
        loop = "DESERT_LOOP_INDEX";
    // Weather needs a mode above day and night, and a forecast with a word. Words not listed, such
    // as "clear", leave the loop chosen so far.
    if (simulationSelected_ > SIMULATION_DAYNIGHT && weather_ && weather_->condition) {
        const std::string& word = *weather_->condition;
        if (word == "rain" || word == "showers")
            loop = "RAIN_LOOP_INDEX";
        else if (word == "thunderstorm")
            loop = "STORM_LOOP_INDEX";
        else if (word == "fog")
            loop = "DESERT_LOOP_INDEX";
        else if (word == "hurricane" || word == "dust")
            loop = "WIND_LOOP_INDEX";
    }
    return loop;
}

// Reset.

bool GameState::resetRows() {
    // Joins the ids for the IN list with commas between them only, so 3 and 7 give "3,7".
    const auto ids = [](std::initializer_list<int> list) {
        std::string text;
        for (const int id : list)
            text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    };
    const auto states = [&](int state, std::initializer_list<int> list) {
        database_.exec("UPDATE store_status SET status = " + std::to_string(state) +
                       " WHERE id IN (" + ids(list) + ")");
    };
    // These four events keep their counts through a reset, which is why resetGame reads the table
    // again and doesn't just clear the map.
    database_.exec("DELETE FROM statistics WHERE event_id NOT IN "
                   "('boot_game','purchase_attempt','reset_progress','quit_game')");
    // Level 1 is left out so that a new game has a level to play.
    database_.exec("UPDATE levels_status SET status = 0 WHERE world_id = 1 AND level_id > 1");
    database_.exec("UPDATE levels_status SET crystals = 0 WHERE world_id = 1");
    writeRow(database_, "credit", "0");
    for (const auto row :
         {"saving_boost", "fast_repair", "magnetic_start", "invisible_start", "protected_start"})
        writeRow(database_, row, "0");
    writeRow(database_, "simulation", "0");
    writeRow(database_, "simulation_selected", "0");
    writeRow(database_, "selected_pilot", "1");
    writeRow(database_, "max_in_flight", "1");
    states(ST_LOCKED,
           {STORE_POWERS_DAYNIGHTSIM, STORE_POWERS_LOCALWEATHER, STORE_POWERS_ARMAGEDDON});
    states(ST_LOCKED,
           {STORE_POWERS_MAXI_STAR,    STORE_POWERS_POWER_STAR,   STORE_POWERS_ULTRA_STAR,
            STORE_POWERS_NITRO_STAR,   STORE_POWERS_MAXI_SHIELD,  STORE_POWERS_POWER_SHIELD,
            STORE_POWERS_ULTRA_SHIELD, STORE_POWERS_NITRO_SHIELD, STORE_POWERS_MAXI_CLOAK,
            STORE_POWERS_POWER_CLOAK,  STORE_POWERS_ULTRA_CLOAK,  STORE_POWERS_NITRO_CLOAK,
            STORE_POWERS_MAXI_MAGNET,  STORE_POWERS_POWER_MAGNET, STORE_POWERS_ULTRA_MAGNET,
            STORE_POWERS_NITRO_MAGNET, STORE_POWERS_MAXI_LIFE,    STORE_POWERS_POWER_LIFE,
            STORE_POWERS_ULTRA_LIFE,   STORE_POWERS_NITRO_LIFE});
    states(ST_BUYABLE, {STORE_BONUS_SAVINGBOOST, STORE_BONUS_FASTREPAIR, STORE_BONUS_MAGNETICSTART,
                        STORE_BONUS_PROTECTEDSTART});
    states(ST_UNAVAILABLE, {STORE_BONUS_INVISIBLESTART});
    states(ST_SELECTED, {STORE_PILOTS_ZIBBO});
    states(ST_LOCKED, {STORE_PILOTS_AGNES, STORE_PILOTS_FRED, STORE_PILOTS_RUDI});
    database_.exec("UPDATE social SET status = 0, last_deal = 0");
    // Listeners work inside the same transaction. The first one to return false ends the loop, and
    // resetGame then rolls back the rows changed above as well.
    for (ResetListener* listener : resetListeners_) {
        if (!listener->resetRows(database_))
            return false;
    }
    return true;
}

bool GameState::resetGame() {
    logger_.log("RESETTING ALL GAME DATA!");
    Database::Transaction transaction(database_);
    // The commit is tried only when every row step agreed. Memory hasn't been touched yet, so a
    // failure needs only the rollback.
    if (!resetRows() || !transaction.commit()) {
        transaction.rollback();
        logger_.log("RESET FAILED: THE SAVE IS AS IT WAS");
        return false;
    }
    loadStatistics(true);
    unlockedLevels_ = 1;
    lastLevelPlayed_ = 1;
    unlockedPilots_ = {1};
    selectedPilot_ = 1;
    maxInFlight_ = 1;
    powers_.clear();
    // The flags are zeroed but the entries stay, because setLevelCrystals ignores levels that have
    // no entry.
    for (auto& [level, flags] : crystals_)
        flags = {0, 0, 0};
    credit_ = 0;
    // The counts are set to 0 and not emptied: the rows were just written as 0, so no new read is
    // needed.
    for (Bonus& held : bonuses_)
        held.count = 0;
    simulationLevel_ = 0;
    simulationSelected_ = 0;
    // With both cleared, the first forecast after the reset has nothing to be compared with and
    // raises no weather event.
    weather_.reset();
    weatherWord_.reset();
    // Listeners are told last, so one that reads this object finds the values of the new game.
    for (ResetListener* listener : resetListeners_)
        listener->resetDone();
    return true;
}

} // namespace wobbletrek
