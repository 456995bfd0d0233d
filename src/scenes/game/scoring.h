/// The numbers of a run: the distance the player reads, the coins and the score of an attempt, the
/// conditions that decide the next level, the placeholder budget of a level, the world's clock,
/// and what a first arrival at a level pays.
#pragma once

#include "engine/core/color.h"
#include "progress/gamestate.h"
#include "progress/progression.h"
#include "scenes/game/run_records.h"

#include <optional>
#include <string_view>
#include <vector>

namespace wobbletrek::game {

/// The distance the player reads: world units / 550, rounded, at most 10000.
double shownDistance(double units);
/// The world units of a shown distance.
double worldUnits(double shown);

/// The coins of the attempt: pickups and crystals weighed, scaled by the starting level and the
/// credit ratio, plus the first-arrival bonuses as they are.
int gainedCoins(const GameVars& vars);

/// The score of an attempt that has flown `units`: distance and pickups, less 50 a star boost,
/// scaled by the starting level; never below 0.
int score(const GameVars& vars, int starBoostsFired, double units);
inline int score(const GameVars& vars, int starBoostsFired) {
    return score(vars, starBoostsFired, vars.distance_covered);
}

/// The coins of a first arrival at a level; nothing outside 1 to 15.
std::optional<int> levelCoinBonus(int level);

/// The saved bests that the level conditions start from.
struct Bests {
    double score = 0;
    double distance = 0;
    int totalCrystals = 0;
};

/// The conditions met at the end of run level `count`: the distance there, with what this attempt
/// has flown added on top of it, or the best distance when that is larger.
LevelConditions levelConditions(const GameVars& vars, int count, const Bests& bests);

/// The placeholder budget of a level: each power level above 1 takes one from 20, down to 5.
/// Before the powers are known (the first reset of a visit) it is 20.
int levelPlaceholders(const std::optional<PowerLevels>& powers);

/// Whether the camera has passed the end of run level `count`.
bool passedLevelEnd(double worldX, int count);

/// Minutes the world's clock runs ahead: an hour per level started after the first, and an hour
/// per level of distance flown.
int worldTimeOffset(int selectedLevel, double shown);
/// The offset split into whole hours and rounded minutes.
ClockTime splitOffset(int minutes);
/// The hour that the daylight of a level is judged at: the local hour moved on by the level's
/// delay, and one hour more for each 60 of the minutes together while they exceed 60.
int delayedHour(int hour, int minutes, ClockTime delay);

/// A banner announcing a reward.
struct RewardBanner {
    std::string_view text;
    Color color;
    Color iconColor;
};

inline constexpr std::string_view LAND_ICON =
    "media/images/universal/notifications/icons/land_icon.png";
inline constexpr std::string_view COIN_ICON =
    "media/images/universal/notifications/icons/coin_icon.png";
inline constexpr std::string_view COIN_BONUS_BANNER = "notification_coin_bonus_banner";
inline constexpr std::string_view COIN_BONUS_PLACEHOLDER = "__COINS_AMOUNT__";
inline constexpr Color COIN_BONUS_COLOR{255, 255, 150};
inline constexpr Color COIN_ICON_COLOR{255, 255, 0};

enum class RewardKind {
    daynightMode,
    weatherMode,
    blueCrystal,
    maxiShield,
    secondPilot,
    firstFlightTeam,
    redCrystal,
    maxiMagnet,
    maxiCloak,
    secondFlightTeam,
    maxiLife,
};

/// One reward of a first arrival, besides its coins.
struct LevelReward {
    RewardKind kind;
    /// A store item given for free.
    std::optional<int> storeItem;
    /// The power whose level in the attempt rises to 2.
    std::optional<ItemType> power;
    /// The new size of the flight team, used from the next attempt.
    std::optional<int> teamSize;
    std::optional<RewardBanner> banner;
};

/// What the run knows when it first reaches a level.
struct ArrivalState {
    int unlockedLevels = 1;
    int simulationLevel = 0;
    PowerLevels powers;
    int unlockedPilots = 1;
    int maxInFlight = 1;
    /// The energy bar's fraction, 0 to 1.
    double energyFraction = 1;
    int wingmenAlive = 0;
};

struct FirstArrival {
    int level = 1;
    int coinBonus = 0;
    std::vector<LevelReward> rewards;
    /// Achievements completed by the arrival.
    std::vector<std::string_view> achievements;
};

/// What reaching `level` pays when it has not been reached before; nothing when it has, or when
/// it lies past the last level.
std::optional<FirstArrival> firstArrival(int level, const ArrivalState& state);

/// The arrival's share of the attempt: its coins, the raised powers and the sky modes that wait
/// for the restart.
void applyArrival(const FirstArrival& arrival, GameVars& vars);

} // namespace wobbletrek::game
