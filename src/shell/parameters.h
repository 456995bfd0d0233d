/// The game's constants: board and level sizes, camera distances, colours, the store's ids and item
/// states, the sky modes and the tuning of a run. Hosts, account ids and secrets are settings.
#pragma once

#include "engine/core/color.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace wobbletrek::parameters {

inline constexpr std::string_view GAME_BUILD = "1.2.2";

inline constexpr int GAME_FPS = 30;
/// One frame, rounded up: the shortest step of the figures' animations.
inline constexpr int MIN_TIMER_CLOCK = (1000 + GAME_FPS - 1) / GAME_FPS;

inline constexpr double GAMEBOARD_HEIGHT = 500;
inline constexpr double GAMEBOARD_WIDTH = 500;
inline constexpr double LEVEL_WIDTH = 1100 * GAMEBOARD_WIDTH;
/// A level's length as the player reads it.
inline constexpr double LEVEL_DISTANCE = 1000;
/// World units to distance units.
inline constexpr double LEVEL_RATIO = LEVEL_DISTANCE * GAMEBOARD_WIDTH / LEVEL_WIDTH;
inline constexpr int TOTAL_LEVELS = 15;
inline constexpr int TOTAL_CRYSTALS = 3;
/// Minutes of clock time between two levels in the day-and-night mode.
inline constexpr int LEVEL_TIME_DIFFERENCE = 60;

inline constexpr double MAX_CAMERA_DISTANCE = GAMEBOARD_HEIGHT * 7.5;
inline constexpr double CAMERA_START_DISTANCE = GAMEBOARD_HEIGHT * 0.75;
inline constexpr double CAMERA_FRIEND_X_STEP = GAMEBOARD_HEIGHT * 0.45;
inline constexpr double CAMERA_FRIEND_Z_STEP = GAMEBOARD_HEIGHT * 0.25;
inline constexpr int MAX_CRASHED_FRIENDS = 16;

inline constexpr int RATING_COUNT = 5;
inline constexpr bool RATING_ENABLED = true;
/// Seconds after which a claimed share deal is offered again.
inline constexpr long SOCIAL_DELAY = 86400;
/// The longest microblog text, in bytes.
inline constexpr std::size_t MAX_TWEET_SIZE = 140;
/// The longest swipe, in milliseconds, that counts as a dash.
inline constexpr double DASH_MAX_DURATION = 750;
inline constexpr std::string_view SCREENSHOT_FILE = "screenshot.jpg";

/// The shortest swipe that counts as a dash: a tenth of the content area's short side.
constexpr double dashLength(double contentWidth, double contentHeight) {
    return std::min(contentWidth * 0.1, contentHeight * 0.1);
}

/// The family of every text object; both names lead to the game's one font.
constexpr std::string_view defaultFontName(std::string_view platform) {
    return platform.find("android") != std::string_view::npos ? "foo" : "Foo";
}

struct Terrain {
    Color color;
    /// The numbers of the masks of the near, distant and far layers.
    int near;
    int distant;
    int far;
};

namespace detail {
constexpr Terrain terrain(int level, Color color) {
    return {color, level, level, level};
}
} // namespace detail

inline constexpr std::array<Terrain, TOTAL_LEVELS> TERRAINS{{
    detail::terrain(1, {30, 70, 0}),
    detail::terrain(2, {50, 0, 75}),
    detail::terrain(3, {100, 75, 0}),
    detail::terrain(4, {100, 25, 0}),
    detail::terrain(5, {0, 75, 30}),
    detail::terrain(6, {0, 0, 100}),
    detail::terrain(7, {100, 20, 50}),
    detail::terrain(8, {20, 25, 0}),
    detail::terrain(9, {150, 60, 0}),
    detail::terrain(10, {0, 50, 100}),
    {{120, 0, 25}, 11, 12, 11},
    {{20, 50, 30}, 12, 11, 12},
    detail::terrain(13, {65, 45, 65}),
    detail::terrain(14, {100, 30, 10}),
    detail::terrain(15, {125, 120, 0}),
}};

inline constexpr std::array<Color, 8> RANK_COLORS{{
    {255, 0, 0},
    {0, 150, 255},
    {255, 50, 150},
    {255, 255, 0},
    {0, 255, 0},
    {255, 150, 0},
    {50, 100, 255},
    {0, 255, 150},
}};

/// By power degree 1 to 6: coins and flowers take their degree's, power-ups their degree + 1's.
inline constexpr std::array<Color, 6> POWER_COLORS{{
    {245, 245, 255},
    {255, 255, 0},
    {255, 100, 255},
    {0, 255, 0},
    {50, 100, 255},
    {255, 140, 40},
}};

/// Green, blue and red, by crystal kind.
inline constexpr std::array<Color, TOTAL_CRYSTALS> CRYSTAL_COLORS{{
    {90, 230, 60},
    {60, 150, 255},
    {255, 60, 80},
}};

// Store item ids: the rows of the save's `store` table. A power's tiers and the pilots run on.
inline constexpr int STORE_POWERS_DAYNIGHTSIM = 11;
inline constexpr int STORE_POWERS_LOCALWEATHER = 12;
inline constexpr int STORE_POWERS_ARMAGEDDON = 13;
inline constexpr int STORE_POWERS_MAXI_STAR = 21;
inline constexpr int STORE_POWERS_POWER_STAR = 22;
inline constexpr int STORE_POWERS_ULTRA_STAR = 23;
inline constexpr int STORE_POWERS_NITRO_STAR = 24;
inline constexpr int STORE_POWERS_MAXI_SHIELD = 31;
inline constexpr int STORE_POWERS_POWER_SHIELD = 32;
inline constexpr int STORE_POWERS_ULTRA_SHIELD = 33;
inline constexpr int STORE_POWERS_NITRO_SHIELD = 34;
inline constexpr int STORE_POWERS_MAXI_CLOAK = 41;
inline constexpr int STORE_POWERS_POWER_CLOAK = 42;
inline constexpr int STORE_POWERS_ULTRA_CLOAK = 43;
inline constexpr int STORE_POWERS_NITRO_CLOAK = 44;
inline constexpr int STORE_POWERS_MAXI_MAGNET = 51;
inline constexpr int STORE_POWERS_POWER_MAGNET = 52;
inline constexpr int STORE_POWERS_ULTRA_MAGNET = 53;
inline constexpr int STORE_POWERS_NITRO_MAGNET = 54;
inline constexpr int STORE_POWERS_MAXI_LIFE = 61;
inline constexpr int STORE_POWERS_POWER_LIFE = 62;
inline constexpr int STORE_POWERS_ULTRA_LIFE = 63;
inline constexpr int STORE_POWERS_NITRO_LIFE = 64;
inline constexpr int STORE_BONUS_SAVINGBOOST = 91;
inline constexpr int STORE_BONUS_FASTREPAIR = 92;
inline constexpr int STORE_BONUS_MAGNETICSTART = 93;
inline constexpr int STORE_BONUS_PROTECTEDSTART = 94;
inline constexpr int STORE_BONUS_INVISIBLESTART = 95;
inline constexpr int STORE_COIN_PACK1 = 101;
inline constexpr int STORE_COIN_PACK2 = 102;
inline constexpr int STORE_COIN_PACK3 = 103;
inline constexpr int STORE_COIN_PACK4 = 104;
inline constexpr int STORE_COIN_PACK5 = 105;
inline constexpr int STORE_COIN_PACK6 = 106;
inline constexpr int STORE_COIN_PACK7 = 107;
inline constexpr int STORE_PILOTS_ZIBBO = 201;
inline constexpr int STORE_PILOTS_AGNES = 202;
inline constexpr int STORE_PILOTS_FRED = 203;
inline constexpr int STORE_PILOTS_RUDI = 204;
inline constexpr int STORE_PILOTS_KHOR = 205;
inline constexpr int STORE_PILOTS_MEWEE = 206;
inline constexpr int TOTAL_PILOTS = 4;

// Item states. The first four are the codes that stored rows carry.
inline constexpr int ST_SELECTED = 1;
inline constexpr int ST_UNLOCKED = 2;
inline constexpr int ST_LOCKED = 3;
inline constexpr int ST_UNAVAILABLE = 4;
inline constexpr int ST_FULL = 5;
inline constexpr int ST_OWNED = 6;
inline constexpr int ST_BUYABLE = 7;
inline constexpr int ST_INAPP = 8;

// Sky modes: the values of the "simulation" and "simulation_selected" settings.
inline constexpr int SIMULATION_NONE = 0;
inline constexpr int SIMULATION_DAYNIGHT = 1;
inline constexpr int SIMULATION_WEATHER = 2;
inline constexpr int SIMULATION_ARMAGEDDON = 3;

// The tuning of a run.
inline constexpr double CHARACTER_START_SPEED = 5;
inline constexpr double CHARACTER_MAX_SPEED = 120;
inline constexpr double MOTHERSHIP_START_SPEED = 4;
inline constexpr double MOTHERSHIP_MAX_SPEED = 20;
inline constexpr double MOTHERSHIP_ACCELERATION = 0.00015;
/// The speed at which the figures' animations run at their own pace.
inline constexpr double WORLD_SPEED = 7;
inline constexpr int COMBO_OBJECTS = 5;
inline constexpr double COMBO_DISTANCE = 10000;
inline constexpr double COMBO_TIMEOUT = 10000;
inline constexpr double COMBO_DURATION = 6000;
inline constexpr double COMBO_SPEED = 12;
inline constexpr double COMBO_COINPOWER_DURATION = 5000;
inline constexpr double START_BONUS_TIME_ADDITION = 5000;
inline constexpr double COIN_TO_CREDIT_RATIO = 6;
/// The most units of one bonus that the player can hold.
inline constexpr int MAX_CONSUMABLE = 3;
/// What a tween sets in place of a scale of 0.
inline constexpr double MIN_SCALE = 0.001;

// The reminders: coins granted, and seconds from suspend.
inline constexpr int SHORT_NOTIFICATION_REWARD = 25;
inline constexpr int LONG_NOTIFICATION_REWARD = 100;
inline constexpr long SHORT_NOTIFICATION_DELAY = 86400;
inline constexpr long LONG_NOTIFICATION_DELAY = 3 * 86400;

// The pacing of interstitial adverts: every so many loading pages, waiting so many milliseconds.
inline constexpr int INTERSTITIALS_STEPS = 3;
inline constexpr double INTERSTITIALS_TIMEOUT = 20000;

struct PilotInfo {
    int pilot;
    /// The level whose landscape the pilot's store block shows.
    int level;
    Color color;
    std::string_view start_expression;
    std::string_view select_expression;
    std::string_view select_voice;
};

/// A pilot's strengths against the hero's, from -2 to 2.
struct PilotStats {
    int speed = 0;
    int agility = 0;
    int energy = 0;
    int shield = 0;

    /// 0 for a name that is not a stat.
    constexpr int stat(std::string_view name) const {
        if (name == "speed")
            return speed;
        if (name == "agility")
            return agility;
        if (name == "energy")
            return energy;
        return name == "shield" ? shield : 0;
    }
};

inline constexpr std::array<std::string_view, 4> PILOT_STAT_NAMES{"speed", "agility", "energy",
                                                                  "shield"};

/// By pilot number: Zibbo, Agnes, Fred and Rudi.
inline constexpr std::array<PilotInfo, TOTAL_PILOTS> PILOTS_INFO{{
    {1, 1, {110, 215, 40}, "happy", "wow", "voiceA"},
    {2, 7, {255, 90, 160}, "calm", "shy", "voiceB"},
    {3, 4, {255, 150, 30}, "serious", "happy", "voiceC"},
    {4, 11, {70, 140, 255}, "relaxed", "evil", "voiceD"},
}};

inline constexpr std::array<PilotStats, TOTAL_PILOTS> PILOTS_STATS{{
    {.speed = 0, .agility = 0, .energy = 0, .shield = 0},
    {.speed = -1, .agility = 2, .energy = -1, .shield = 1},
    {.speed = 1, .agility = -1, .energy = 2, .shield = -1},
    {.speed = 2, .agility = 1, .energy = -2, .shield = 0},
}};

namespace detail {
template <class T, std::size_t N>
constexpr std::optional<T> fromOne(const std::array<T, N>& table, int number) {
    if (number < 1 || number > static_cast<int>(N))
        return std::nullopt;
    return table[static_cast<std::size_t>(number - 1)];
}
} // namespace detail

/// The tables count from 1, as levels, pilots, degrees and crystal kinds do.
constexpr std::optional<Terrain> terrain(int level) {
    return detail::fromOne(TERRAINS, level);
}
constexpr std::optional<Color> powerColor(int degree) {
    return detail::fromOne(POWER_COLORS, degree);
}
constexpr std::optional<Color> crystalColor(int kind) {
    return detail::fromOne(CRYSTAL_COLORS, kind);
}
constexpr std::optional<PilotInfo> pilotInfo(int pilot) {
    return detail::fromOne(PILOTS_INFO, pilot);
}
constexpr std::optional<PilotStats> pilotStats(int pilot) {
    return detail::fromOne(PILOTS_STATS, pilot);
}
/// The colour of the n-th rank name, from 0, used in turn.
constexpr Color rankColor(int n) {
    return RANK_COLORS[static_cast<std::size_t>(((n % 8) + 8) % 8)];
}

/// The power level of a tier's store id, 2 to 5, and the pilot number of a pilot's.
constexpr int powerLevel(int storeId, int maxiId) {
    return storeId - maxiId + 2;
}
constexpr int pilotNumber(int storeId) {
    return storeId - STORE_PILOTS_ZIBBO + 1;
}

} // namespace wobbletrek::parameters
