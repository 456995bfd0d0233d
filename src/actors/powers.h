/// The timings and colours of the hero's power-up visuals: how often each one pops, how long a pop
/// lasts, and the colours of the star boost and the combo trail.
#pragma once

#include "actors/character.h"
#include "engine/core/color.h"

#include <array>
#include <optional>
#include <string_view>

namespace wobbletrek {

inline constexpr Millis CRYSTAL_PERIOD = 100;
/// A shield pop lasts three periods, and the flash of a protected hit one.
inline constexpr Millis SHIELD_PERIOD = 400;
/// Cloak and crystal pops last ten cloak periods.
inline constexpr Millis CLOAK_PERIOD = 75;
/// A magnet pop lasts five periods.
inline constexpr Millis MAGNET_PERIOD = 250;
inline constexpr Millis REGENERATION_PERIOD = 75;
inline constexpr Millis LIFE_BURST = 500;
inline constexpr int LIFE_HEARTS = 10;

/// The combo trail picks its colours from these at random, at every tick.
inline constexpr std::array<Color, 6> COMBO_COLORS{{
    {255, 50, 0},
    {0, 255, 0},
    {50, 150, 255},
    {255, 100, 255},
    {255, 255, 0},
    {0, 255, 255},
}};

/// The two boost engines' colours and the colours they shift towards.
struct BoostColors {
    Color engine1;
    Color variation1;
    Color engine2;
    Color variation2;
};

/// By the star's power level, 1 to 5; none for any other.
std::optional<BoostColors> boostColors(int starLevel);

/// The colour of a power's visuals at a level, 1 to 5: the entry after that level's.
Color levelPowerColor(int level);

/// One of the visuals that pop at a fixed period until their time is up: shield, cloak, magnet.
struct Character::TimedVisual {
    std::string_view kind;
    PowerKind power;
    Millis period;
    std::string_view loop;
    std::string_view sound;
    bool* flag;
    /// Pops before the visual ends by itself.
    int ticks = 0;
    /// Ticks so far, none before the first.
    std::optional<int> counter;
    /// When the next tick may come; kept across activations.
    std::optional<Millis> nextUpdate;
};

} // namespace wobbletrek
