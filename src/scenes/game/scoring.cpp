/*
 * Turns the counters of an attempt into the shown distance, coins, score and clock offsets, and
 * works out what a first arrival at a level pays. Nearly everything here reads its arguments and
 * returns a value; only applyArrival changes the attempt. An arrival takes two steps: firstArrival
 * lists the pay from a snapshot of the player's state, then applyArrival writes the attempt's
 * share into GameVars. From there gainedCoins and score pick up the bonus coins, and
 * levelPlaceholders can be given the raised powers.
 */
#include "scenes/game/scoring.h"

#include "engine/core/math.h"
#include "scenes/game/tuning.h"
#include "shell/parameters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wobbletrek::game {

namespace p = parameters;

namespace {

/// World units per shown unit's share: one run level reads 1000.
constexpr double SHOWN_PER_UNIT = 0.002 * p::LEVEL_RATIO;
constexpr double MAX_SHOWN_DISTANCE = 10000;

/// What a coin of each tier is worth, and the caps of the coins and crystals of an attempt.
constexpr std::array<double, ITEM_TIERS> COIN_WEIGHTS{0.25, 1, 2, 3, 4, 5};
constexpr double MAX_COIN_POINTS = 1000;
constexpr double CRYSTAL_POINTS_PER_TYPE = 8;
constexpr double MAX_CRYSTAL_POINTS = 50.0 * p::TOTAL_LEVELS;

constexpr double STAR_BOOST_PENALTY = 50;
constexpr double CRYSTAL_SCORE = 50;

constexpr std::array<int, p::TOTAL_LEVELS> COIN_BONUSES{0,    200,  400, 600, 800, 1000, 1200, 1400,
                                                        1600, 2000, 0,   0,   0,   0,    0};

} // namespace

double shownDistance(double units) {
    // The cap comes after the rounding, so flights beyond it all read the same.
    return std::min(MAX_SHOWN_DISTANCE, math::round(units * SHOWN_PER_UNIT));
}

double worldUnits(double shown) {
    // Undoes the scale only: a distance that was rounded or capped does not come back exactly.
    return shown / SHOWN_PER_UNIT;
}

int gainedCoins(const GameVars& vars) {
    double coins = 0;
    // Tiers count from 1 and the table from 0. Ten coins of tier 1 and three of tier 4 give 10 *
    // 0.25 + 3 * 3 = 11.5.
    for (int tier = 1; tier <= ITEM_TIERS; ++tier)
        coins += COIN_WEIGHTS[static_cast<std::size_t>(tier - 1)] *
                 vars.collected_objects.at(ItemType::coin, tier).amount;
    // Capped before the crystals are added, so a full purse of coins leaves the crystals their own
    // allowance.
    coins = std::min(coins, MAX_COIN_POINTS);

    double crystals = 0;
    // Types 1, 2 and 3 are worth 8, 16 and 24, so a level with all three collected adds 48.
    for (int level = 1; level <= p::TOTAL_LEVELS; ++level)
        for (int type = 1; type <= p::TOTAL_CRYSTALS; ++type)
            if (vars.crystals_status.at(level, type).collected)
                crystals += CRYSTAL_POINTS_PER_TYPE * type;
    crystals = std::min(crystals, MAX_CRYSTAL_POINTS);

    // Runs from 0.425 for a start at level 1 to 1.475 at level 15. The arrival bonus is added
    // after the rounding, outside this factor and the credit ratio.
    const double levelFactor = 0.35 + 0.075 * vars.selected_level;
    return static_cast<int>(
               math::round((coins + crystals) * levelFactor * p::COIN_TO_CREDIT_RATIO)) +
           vars.coinBonus;
}

int score(const GameVars& vars, int starBoostsFired, double units) {
    double distance = shownDistance(units);
    // Unlike in gainedCoins, a coin counts 1 whatever its tier. A flower counts 2, and an arrival
    // bonus of 200 coins adds 10 points.
    const double items = vars.collected_objects.amount(ItemType::coin) +
                         2.0 * vars.collected_objects.amount(ItemType::flower) +
                         CRYSTAL_SCORE * vars.crystals_status.collected() + 0.05 * vars.coinBonus;
    // The distance may go negative here and then eats into the items: 30 shown with two boosts
    // becomes -70, and items worth 100 leave 30 before scaling. Only the total is held at 0.
    if (starBoostsFired > 0)
        distance -= STAR_BOOST_PENALTY * starBoostsFired;
    // The factor is exactly 1 for a start at level 1 and grows by 0.11 a level, to 1.99 at level
    // 10.
    const double total = (distance + items) * (0.11 * vars.selected_level + 0.89);
    return static_cast<int>(math::round(std::max(0.0, total)));
}

std::optional<int> levelCoinBonus(int level) {
    if (level < 1 || level > p::TOTAL_LEVELS)
        return std::nullopt;
    // A level without a bonus, such as 1 or 11, gives 0 and not an empty result, which is kept for
    // levels outside the table.
    return COIN_BONUSES[static_cast<std::size_t>(level - 1)];
}

LevelConditions levelConditions(const GameVars& vars, int count, const Bests& bests) {
    // The distance flown so far comes on top of the distance at the end of the stretch: the
    // level gates have always been read that way, so they are kept so.
    const double atEnd =
        shownDistance(vars.distance_covered + (count - vars.selected_level + 1) * p::LEVEL_WIDTH);
    // Starting at level 3, a count of 4 adds two level widths to the distance flown. The score and
    // crystals are handed on from the bests as they are.
    return {.best_distance = std::max(atEnd, bests.distance),
            .best_score = bests.score,
            .crystals_collected = static_cast<double>(bests.totalCrystals)};
}

int levelPlaceholders(const std::optional<PowerLevels>& powers) {
    if (!powers)
        return placeholdersBase;
    // Level 1 of a power takes nothing. Star at 3 and life at 2 take three, leaving 17 of 20; all
    // five at 5 would take all 20, so the minimum applies.
    const int taken = (powers->star - 1) + (powers->shield - 1) + (powers->cloak - 1) +
                      (powers->magnet - 1) + (powers->life - 1);
    return std::max(placeholdersBase - taken, placeholdersMin);
}

bool passedLevelEnd(double worldX, int count) {
    // Run levels count from 1, so the first starts at x 0. A camera exactly on the boundary has
    // not passed it.
    return worldX - (count - 1) * p::LEVEL_WIDTH > p::LEVEL_WIDTH;
}

int worldTimeOffset(int selectedLevel, double shown) {
    // Starting at level 3 with half a level flown gives 2.5 levels, or 150 minutes at an hour
    // each.
    return static_cast<int>(
        math::round((selectedLevel - 1 + shown / p::LEVEL_DISTANCE) * p::LEVEL_TIME_DIFFERENCE));
}

ClockTime splitOffset(int minutes) {
    // Rounding down keeps the minutes from 0 to 59 even for a negative offset: 150 gives 2 h 30,
    // and -30 gives hour -1 with 30 minutes.
    const int hours = static_cast<int>(std::floor(minutes / 60.0));
    return {.hour = hours, .min = minutes - hours * 60};
}

int delayedHour(int hour, int minutes, ClockTime delay) {
    // The remainder carries the hour over midnight. At 23:50 with a delay of 2 h 30, the hour
    // becomes 1, and the 80 minutes together move it on to 2.
    int shown = math::mod(hour + delay.hour, 24);
    for (int left = minutes + delay.min; left > 60; left -= 60)
        shown = math::mod(shown + 1, 24);
    return shown;
}

namespace {

constexpr Color GREEN{0, 255, 0};
constexpr Color YELLOW{255, 255, 0};
constexpr Color WHITE{255, 255, 255};
/// The colour of power level 2.
constexpr Color MAXI_COLOR = p::POWER_COLORS[2];

// Callers first check that the power is at level 1 or lower, because applyArrival sets a fixed
// level 2 and would otherwise lower a better one.
LevelReward maxiPower(RewardKind kind, int storeItem, ItemType power, std::string_view text) {
    return {.kind = kind,
            .storeItem = storeItem,
            .power = power,
            .banner = RewardBanner{text, MAXI_COLOR, YELLOW}};
}

LevelReward flightTeam(RewardKind kind, int size, std::string_view text) {
    return {.kind = kind, .teamSize = size, .banner = RewardBanner{text, GREEN, YELLOW}};
}

// Most rewards are skipped when the state shows that the player already has them; the crystal
// rewards at 3 and 6 come without a check. A level with no case gives an empty list.
std::vector<LevelReward> rewardsOf(int level, const ArrivalState& state) {
    std::vector<LevelReward> rewards;
    const PowerLevels& powers = state.powers;
    switch (level) {
    case 2:
        if (state.simulationLevel < p::SIMULATION_DAYNIGHT)
            rewards.push_back(
                {.kind = RewardKind::daynightMode,
                 .banner = RewardBanner{"notification_bonus_daynight_banner", GREEN, YELLOW}});
        break;
    case 3:
        if (state.simulationLevel < p::SIMULATION_WEATHER)
            rewards.push_back(
                {.kind = RewardKind::weatherMode,
                 .banner = RewardBanner{"notification_bonus_weather_banner", GREEN, YELLOW}});
        rewards.push_back({.kind = RewardKind::blueCrystal,
                           .banner = RewardBanner{
                               "notification_bonus_bluecrystal_banner", {50, 150, 255}, WHITE}});
        break;
    case 4:
        if (powers.shield <= 1)
            rewards.push_back(maxiPower(RewardKind::maxiShield, p::STORE_POWERS_MAXI_SHIELD,
                                        ItemType::shield, "notification_bonus_maxishield_banner"));
        break;
    case 5:
        // This reward has no banner, so code that shows banners must allow for none. The pilot and
        // the flight team are checked separately, and both can come from one arrival.
        if (state.unlockedPilots < 2)
            rewards.push_back({.kind = RewardKind::secondPilot, .storeItem = p::STORE_PILOTS_FRED});
        if (state.maxInFlight < 2)
            rewards.push_back(flightTeam(RewardKind::firstFlightTeam, 2,
                                         "notification_bonus_firstflightteam_banner"));
        break;
    case 6:
        rewards.push_back(
            {.kind = RewardKind::redCrystal,
             .banner = RewardBanner{"notification_bonus_redcrystal_banner", {255, 50, 0}, WHITE}});
        break;
    case 7:
        if (powers.magnet <= 1)
            rewards.push_back(maxiPower(RewardKind::maxiMagnet, p::STORE_POWERS_MAXI_MAGNET,
                                        ItemType::magnet, "notification_bonus_maximagnet_banner"));
        break;
    case 8:
        if (powers.cloak <= 1)
            rewards.push_back(maxiPower(RewardKind::maxiCloak, p::STORE_POWERS_MAXI_CLOAK,
                                        ItemType::cloak, "notification_bonus_maxicloak_banner"));
        break;
    case 9:
        if (state.maxInFlight < 3)
            rewards.push_back(flightTeam(RewardKind::secondFlightTeam, 3,
                                         "notification_bonus_secondflightteam_banner"));
        break;
    case 10:
        if (powers.life <= 1)
            rewards.push_back(maxiPower(RewardKind::maxiLife, p::STORE_POWERS_MAXI_LIFE,
                                        ItemType::life, "notification_bonus_maxilife_banner"));
        break;
    default:
        break;
    }
    return rewards;
}

} // namespace

std::optional<FirstArrival> firstArrival(int level, const ArrivalState& state) {
    // A level up to unlockedLevels has already been reached, so it pays neither coins nor
    // achievements again.
    if (level <= state.unlockedLevels || level > p::TOTAL_LEVELS)
        return std::nullopt;
    FirstArrival arrival{.level = level, .coinBonus = levelCoinBonus(level).value_or(0)};
    if (level == 3)
        arrival.achievements.push_back("mirage");
    if (level == 5)
        arrival.achievements.push_back("welcometothejungle");
    // This and the wingmen's achievement depend on the state at any first arrival, not on the
    // level, so one arrival can complete several.
    if (state.energyFraction < 0.1)
        arrival.achievements.push_back("thesurvivor");
    if (state.wingmenAlive >= 2)
        arrival.achievements.push_back("theclan");
    arrival.rewards = rewardsOf(level, state);
    return arrival;
}

void applyArrival(const FirstArrival& arrival, GameVars& vars) {
    // The coins add up, so apply an arrival once: a second call would pay them again, while the
    // flags and power levels would only be set to the same values. Store items, team sizes and
    // achievements are not handled here.
    vars.coinBonus += arrival.coinBonus;
    for (const LevelReward& reward : arrival.rewards) {
        if (reward.kind == RewardKind::daynightMode)
            vars.daynightToUnlock = true;
        if (reward.kind == RewardKind::weatherMode)
            vars.weatherToUnlock = true;
        if (reward.power) {
            // With no levels recorded yet, the rest start at 1. Raising one power from 1 to 2 also
            // takes one from the budget that levelPlaceholders gives.
            PowerLevels powers = vars.power_levels.value_or(PowerLevels{});
            powers.setLevel(*reward.power, 2);
            vars.power_levels = powers;
        }
    }
}

} // namespace wobbletrek::game
