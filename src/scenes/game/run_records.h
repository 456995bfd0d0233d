/// The records of one attempt at a run: its phase, the flight, the chase, pickups, powers, combo,
/// crystals and counters, as plain data that the run's classes share and its rules compute on.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "progress/gamestate.h"
#include "shell/parameters.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::game {

/// The codes are those the driver and the saved statistics know.
enum class GamePhase {
    touchtostart = 0,
    escaping = 1,
    playing = 2,
    captured = 3,
    destroyed = 4,
    paused = 5,
    gameover = 6,
    tutorial = 7,
};

/// What a collectable is. The first seven have tiers in the tuning tables; crystals are only
/// counted.
enum class ItemType { coin, flower, star, shield, cloak, magnet, life, crystal };
inline constexpr int ITEM_TYPES = 8;
inline constexpr int ITEM_TIERS = 6;

/// The powers the hero can have on at once; the combo is not counted as a power.
enum class PowerFlag { boost, combo, shield, cloak, magnet };

enum class DeathCause { captured, destroyed };

/// The power levels 1 to 5 of the five power kinds, as the store's tiers give them.
struct PowerLevels {
    int star = 1;
    int shield = 1;
    int cloak = 1;
    int magnet = 1;
    int life = 1;

    /// 1 for a type that is not a power.
    int level(ItemType type) const;
    void setLevel(ItemType type, int value);
};

/// One tier's pickups in this attempt. The time is that of the last pickup whose effect still
/// runs; none once it has run out.
struct Pickup {
    int amount = 0;
    std::optional<Millis> timestamp;
};

/// Pickups by type and tier 1 to 6.
struct CollectedObjects {
    std::array<std::array<Pickup, ITEM_TIERS>, ITEM_TYPES> byType{};

    Pickup& at(ItemType type, int tier);
    const Pickup& at(ItemType type, int tier) const;
    /// Every tier of a type taken together.
    int amount(ItemType type) const;
};

struct CrystalStatus {
    bool collected = false;
    bool used = false;
};

/// By level 1 to 15 and crystal type 1 to 3.
struct CrystalsStatus {
    std::array<std::array<CrystalStatus, parameters::TOTAL_CRYSTALS>, parameters::TOTAL_LEVELS>
        levels{};

    CrystalStatus& at(int level, int type);
    const CrystalStatus& at(int level, int type) const;
    /// The level's flags as the save keeps them: 1 for each collected type.
    CrystalFlags flags(int level) const;
    int collected() const;
};

/// The crystal powers now running, and the world's air and light as they were before the first.
struct CrystalPowers {
    std::optional<Millis> regenerationStartTime;
    std::optional<Millis> regenerationEndTime;
    std::optional<Millis> freezeStartTime;
    std::optional<Millis> freezeEndTime;
    std::optional<Millis> explodeStartTime;
    std::optional<std::vector<Color>> airColors;
    std::optional<double> airDensity;
    std::optional<double> lightIntensity;
};

/// The record of the attempt.
struct GameVars {
    GamePhase game_phase = GamePhase::touchtostart;
    GamePhase previous_phase = GamePhase::touchtostart;

    int selected_level = 1;
    /// The run level (a LEVEL_WIDTH stretch of the world, from 1) the camera is in.
    int count_levels = 1;
    int old_level = 1;
    /// The level shown in the current stretch; it may pass 15.
    int current_level = 1;
    int next_level = 1;
    /// Minutes the world's clock runs ahead.
    int time_offset = 0;

    double world_X_offset = 0;
    double world_Y_offset = 0;
    double world_Z_offset = 0;
    double friends_X_offset = 0;
    double friends_Y_offset = 0;
    double friends_Z_offset = 0;

    /// World units flown in the attempt, the escape included.
    double distance_covered = 0;
    Millis last_loop_update = 0;
    Millis game_start_time = 0;

    double mothership_speed = parameters::MOTHERSHIP_START_SPEED;
    /// Per millisecond, per millisecond.
    double mothership_acceleration = parameters::MOTHERSHIP_ACCELERATION;
    double character_speed = parameters::CHARACTER_START_SPEED;

    /// Filled when the scene is entered; none before, which the first placeholder budget reads.
    std::optional<PowerLevels> power_levels;
    CrystalsStatus crystals_status;
    CrystalPowers crystalPowers;
    CollectedObjects collected_objects;

    bool isScoreRecord = false;
    bool isDistanceRecord = false;
    bool isImpulsing = false;
    bool onPower = false;
    bool onCrystal = false;
    bool onBoost = false;
    bool onShield = false;
    bool onCloak = false;
    bool onMagnet = false;
    bool onCombo = false;

    // The combo: letters placed by the feeder, letters collected by the pickups.
    std::optional<Millis> comboStartTimestamp;
    int comboCreated = 0;
    int comboCounter = 0;
    double nextComboBlock = 0;
    int collectedCombo = 0;
    int completedCombo = 0;
    int lastComboIndex = 0;
    std::optional<Millis> lastComboTime;
    double lastComboOffset = 0;

    std::optional<Millis> boostStartTimestamp;
    /// The star meter, 0 to 1.
    double boostProgress = 0;

    double pilotStartEnergy = 0;
    double pilot_energy = 0;
    std::optional<DeathCause> deathCause;
    /// World units covered by the escape.
    double initialBoostDistance = 0;
    /// Coins paid for first arrivals at levels, credited with the rest at the end.
    int coinBonus = 0;
    bool scoreShared = false;
    bool actionShared = false;
    bool facebookScoreShared = false;
    bool twitterScoreShared = false;

    int spawnedCrystals = 0;
    /// The crystal types of the current level in the order they are placed.
    std::vector<int> plannedCrystals;
    int coin_sequence_amount = 0;
    /// The ambient loop playing; none before the first.
    std::optional<std::string> current_loop_index;
    int level_repeated = 0;
    int savingBoostUsed = 0;
    int fastRepairUsed = 0;
    double shieldAbsorbedDamage = 0;

    bool onTutorial = false;
    int tutorialStep = 0;
    double tutorialCounter = 0;
    std::vector<int> flightTeam;
    /// Shield, cloak or magnet, taken in the escape and started with play.
    std::optional<ItemType> startBonusType;

    bool sponsoredSocialEnabled = true;
    int musicLevel = 0;
    int soundLevel = 0;
    /// A first arrival's free sky mode, owned once the attempt restarts or the run is left; a run
    /// lost before that gets it from the repair at the next start.
    bool daynightToUnlock = false;
    bool weatherToUnlock = false;
};

/// The attempt's achievement flags.
struct AchievementVars {
    bool neverDamaged = true;
    int starPowerUsed = 0;
    bool fastAndZibbus = true;
    bool neverTouched = true;
    bool farfaraway = false;
    bool unstoppable = false;
};

/// The leader's flight, from its agility.
struct PhysicsVars {
    double gravity = 18.5;
    double scale = 3.5;
    double acceleration = 18.5 * 3.5;
    double impulse = 18.5 * 2.35;
    double real_impulse = 18.5 * 2.35 * 3.5;
    double impact_min_distance = 22;
    double object_default_radius = 10;
};

/// A placeholder slot of the level passed so far: the power placed there, or none for a dummy.
struct PlaceholderSlot {
    std::optional<ItemType> power;
};

struct PlaceholdersVars {
    std::vector<PlaceholderSlot> spawned;
    int maxInLevel = 20;
};

/// The wave schedule; the carriers and shooters themselves belong to the waves.
struct EnemiesVars {
    Millis next_wave = 0;
    int aliveEnemies = 0;
};

/// What the feeder has queued ahead, in world units; the queues themselves belong to the feeder.
struct PopulatingVars {
    double objects_buffer = 0;
    double towers_buffer = 0;
    double objects_offset = 0;
    double towers_offset = 0;
};

/// The escape's course and the damage flash.
struct AnimationVars {
    std::optional<Millis> start_damage_animation;
    Millis updateEscape_start_time = 0;
    double updateEscape_startX = 0;
    double updateEscape_touchEndX = 0;
    double updateEscape_startY = 0;
    double updateEscape_touchEndY = 0;
    double updateEscape_startZ = 0;
    double updateEscape_endZ = 0;
    bool updateEscape_mothershipAngry = false;
    Millis updateEscape_last_update = 0;
};

struct SimulationVars {
    int simulationLevel = 0;
    std::optional<WeatherCondition> weatherCondition;
};

/// One touch of the leader, replayed by the wingmen: none as the stop while the finger is down.
struct Impulse {
    Millis start = 0;
    std::optional<Millis> stop;
};

/// What a wingman's flight needs; its figure is the scene's.
struct FriendPilot {
    double x = 0;
    double y = 0;
    /// Its place in the formation behind and beside the hero.
    double xOffset = 0;
    double yOffset = 0;
    /// How much later it replays the leader's touches.
    Millis delay = 0;
    std::vector<Impulse> impulseQueue;
    double yVelocity = 0;
    int position = 1;
    int pilot = 1;
    bool isAlive = true;
    double friendEnergy = 0;
    bool created = false;
};

/// Everything a reset prepares, held together so that the run's classes can share it.
struct RunRecords {
    GameVars gameVars;
    AchievementVars achievementVars;
    PhysicsVars physicsVars;
    PlaceholdersVars placeholdersVars;
    EnemiesVars enemiesVars;
    PopulatingVars populatingVars;
    AnimationVars animationVars;
    SimulationVars simulationVars;
    /// The pilot now leading and its cruising speed.
    int leaderPilot = 1;
    double baseSpeed = parameters::CHARACTER_START_SPEED;
};

/// Changes the phase and remembers the one before; the phase already current changes nothing.
void setPhase(GameVars& vars, GamePhase phase);

/// Whether any of boost, shield, cloak and magnet is on.
bool anyPower(const GameVars& vars);

} // namespace wobbletrek::game
