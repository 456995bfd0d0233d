/*
 * Holds the tables of waves and item tiers and the lookups that guard every index into them.
 * Out-of-range levels are clamped to a row, whereas unknown item tiers give an empty result that
 * callers must check.
 */
#include "scenes/game/tuning.h"

#include <algorithm>

namespace wobbletrek::game {

namespace {

// A min_delay of -1 is what makes hasWaves false.
constexpr WaveDescriptor NO_WAVES{-1, -1, -1, -1, -1, -1};

constexpr std::array<WaveDescriptor, parameters::TOTAL_LEVELS> WAVES{{
    NO_WAVES,
    {10000, 20000, 2, 4, 1, 2},
    NO_WAVES,
    {10000, 20000, 4, 8, 1, 3},
    NO_WAVES,
    {15000, 30000, 2, 5, 3, 6},
    {4000, 10000, 3, 6, 3, 5},
    {20000, 30000, 4, 8, 1, 6},
    {10000, 20000, 5, 10, 1, 6},
    {10000, 20000, 6, 12, 1, 6},
    {5000, 10000, 8, 14, 2, 6},
    {10000, 25000, 4, 14, 1, 5},
    {2000, 6000, 5, 10, 4, 6},
    {2000, 6000, 5, 10, 4, 6},
    {2000, 6000, 5, 10, 4, 6},
}};

/// A tier the type does not have.
constexpr ItemTier NONE{-1, -1};

// Rows are picked by the numeric value of ItemType, so their order must follow that enum.
constexpr std::array<std::array<ItemTier, ITEM_TIERS>, 7> TIERS{{
    // coin
    {{{1000, 2}, {1000, 2}, {1000, 2}, {1000, 2}, {1000, 2}, {1000, 2}}},
    // flower
    {{{1000, 1}, {1000, 5}, {1500, 5}, {2000, 5}, {2500, 5}, {3000, 5}}},
    // star: the boost's length and speed by star level; a star pickup gives no burst
    {{{6000, 10}, {6000, 11.5}, {6000, 13.5}, {6000, 15}, {6000, 18}, NONE}},
    // shield
    {{{5000, 1}, {8000, 1}, {12000, 1}, {12000, 1}, {12000, 1}, NONE}},
    // cloak
    {{{5000, 1}, {8000, 1}, {12000, 1}, {12000, 1}, {12000, 1}, NONE}},
    // magnet
    {{{5000, 1}, {8000, 1}, {8000, 1}, {12000, 1}, {12000, 1}, NONE}},
    // life
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, NONE}},
}};

} // namespace

const WaveDescriptor& waveDescriptor(int level) {
    // Level 0 or below reads the first row.
    return WAVES[static_cast<std::size_t>(std::clamp(level, 1, parameters::TOTAL_LEVELS) - 1)];
}

std::optional<ItemTier> itemTier(ItemType type, int tier) {
    const auto row = static_cast<std::size_t>(type);
    // A negative type turns into a huge row number and is refused here too.
    if (row >= TIERS.size() || tier < 1 || tier > ITEM_TIERS)
        return std::nullopt;
    const ItemTier& entry = TIERS[row][static_cast<std::size_t>(tier - 1)];
    // Only negative durations mean a missing tier; life's 0 is a valid entry.
    if (entry.duration < 0)
        return std::nullopt;
    return entry;
}

int powerSlots(ItemType power) {
    switch (power) {
    // The star fills two of the six entries that the five powers add up to.
    case ItemType::star:
        return 2;
    case ItemType::shield:
    case ItemType::cloak:
    case ItemType::magnet:
    case ItemType::life:
        return 1;
    default:
        return 0;
    }
}

Color rankColor(int rank) {
    return parameters::rankColor(rank);
}

} // namespace wobbletrek::game
