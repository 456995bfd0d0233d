/// The fixed tuning of a run: the planes of the actors, the waves of each level, what each
/// collectable tier gives, the crystal powers, the layout of the feed and the scene's scalars.
#pragma once

#include "engine/core/math.h"
#include "scenes/game/run_records.h"
#include "shell/parameters.h"

#include <array>
#include <optional>
#include <vector>

namespace wobbletrek::game {

/// The hero's plane: a band of flight between the floor and the ceiling.
struct CharacterArea {
    double depth = parameters::GAMEBOARD_HEIGHT * 2;
    /// How far ahead of the camera the hero flies.
    double xoffset = depth * 0.75;
    double yoffset = depth * 0.5;
    double area_height = depth * 2.5;
    /// The energy of a pilot whose energy stat is 0.
    double base_energy = 3;

    constexpr double floor() const { return yoffset; }
    constexpr double ceiling() const { return yoffset + area_height; }
};
inline constexpr CharacterArea characterArea{};

struct MothershipArea {
    double depth = parameters::GAMEBOARD_HEIGHT * 50;
    double xoffset = depth * 0.5;
    double yoffset = depth * 1.5;
    /// The largest lead the hero can hold.
    double max_distance = parameters::LEVEL_WIDTH * 0.2;
};
inline constexpr MothershipArea mothershipArea{};

/// The waves of one level; a level without waves has all -1.
struct WaveDescriptor {
    Millis min_delay;
    Millis max_delay;
    int min_enemies;
    int max_enemies;
    int min_power;
    int max_power;

    /// Whether the level sends waves at all.
    constexpr bool hasWaves() const { return min_delay > 0 && min_delay < max_delay; }
};

struct EnemiesArea {
    double depth = parameters::GAMEBOARD_HEIGHT * 25;
    double xoffset = depth * 1.75;
    double yoffset = depth * 1.5;
    /// How fast the carriers drift.
    double speed = 12;
    /// The most shooting enemies at once, and the rows of the screen they use.
    int max = 6;
};
inline constexpr EnemiesArea enemiesArea{};

/// Levels above the table fly the last row.
const WaveDescriptor& waveDescriptor(int level);

/// What a pickup of one tier does: how long its effect runs and how fast it throws the hero.
struct ItemTier {
    Millis duration;
    /// A multiple of the cruising speed, fading to nothing over the duration.
    double speedratio;
};

/// Coins and flowers have tiers 1 to 6 by their power, the five powers 1 to 5 by their level.
/// Nothing for crystals and tiers outside those.
std::optional<ItemTier> itemTier(ItemType type, int tier);

/// How many entries each power puts into the feeder's draw of placeholders.
int powerSlots(ItemType power);

struct CrystalPowerSettings {
    Millis regeneration_duration = 15000;
    /// A share of the full energy per frame.
    double regeneration_ratio = 0.003 * (30.0 / parameters::GAME_FPS);
    Millis freeze_duration = 10000;
};
inline constexpr CrystalPowerSettings crystalPowerSettings{};

/// Depths, cells and feed distances that follow from the board.
struct LayoutMetrics {
    double playable_area_depth = characterArea.depth;
    double playable_area_hoffset = playable_area_depth * 0.45;
    double playable_area_height = characterArea.area_height;
    double tower_area_depth = playable_area_depth * 6;
    double tower_scale = tower_area_depth * 0.006;
    double tower_hoffset = tower_area_depth * 0.1;
    double cell_size = playable_area_height * 0.175;
    double camera_populating_ratio =
        (parameters::CAMERA_START_DISTANCE / parameters::GAMEBOARD_HEIGHT) * 2;
    double collectable_block_min_distance = cell_size * 2;
    double objects_populating_min_distance = playable_area_depth * camera_populating_ratio * 10;
    double objects_inserting_min_distance =
        objects_populating_min_distance * camera_populating_ratio * 0.5;
    double objects_start_offset = parameters::GAMEBOARD_WIDTH * 10 * camera_populating_ratio;
    double towers_populating_min_distance = tower_area_depth * 10 * camera_populating_ratio;
    double towers_inserting_min_distance =
        towers_populating_min_distance * 0.5 * camera_populating_ratio;
    double towers_start_offset = parameters::GAMEBOARD_WIDTH * 40 * camera_populating_ratio;
    double enemies_start_offset = parameters::GAMEBOARD_WIDTH * 100 * camera_populating_ratio;
};
inline constexpr LayoutMetrics layoutMetrics{};

/// The colour of a player rank 1 to 20: the rank colours taken in turn from the second.
Color rankColor(int rank);

// The scene's scalars.
/// The placeholder budget of a level before the powers' levels take from it, and its least.
inline constexpr int placeholdersBase = 20;
inline constexpr int placeholdersMin = 5;
inline constexpr Millis damageFlashDuration = 250;
inline constexpr Millis escapeDuration = 6000;
/// The escape's length at star level 1.
inline constexpr double initialBoostUnit = parameters::LEVEL_WIDTH * 0.05;
inline constexpr Millis lightningMin = 1000;
inline constexpr Millis lightningUnit = 2000;
/// How deep the figures look when they look at each other.
inline constexpr double lookAtDepth = (mothershipArea.depth - characterArea.depth) * 0.01;
inline constexpr int itemFrameCount = 30;

/// The frames of an item shown on a button beside its words: it rocks a few frames either side
/// of its face and never turns edge-on, where it would read as a bar.
inline std::vector<int> rockingItemFrames() {
    return {1,
            2,
            3,
            4,
            4,
            3,
            2,
            1,
            itemFrameCount,
            itemFrameCount - 1,
            itemFrameCount - 2,
            itemFrameCount - 3,
            itemFrameCount - 3,
            itemFrameCount - 2,
            itemFrameCount - 1};
}

/// The margin of the HUD's widgets and texts on a content area of that height.
constexpr double hudMargin(double contentHeight) {
    return contentHeight / 100;
}

} // namespace wobbletrek::game
