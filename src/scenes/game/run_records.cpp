/*
 * Reads and updates the run's plain records: power levels, collected items, crystals and the game
 * phase. Callers count tiers, levels and crystal types from 1, and the lookups turn these into
 * array positions. Numbers out of range are clamped to the nearest end instead of failing.
 */
#include "scenes/game/run_records.h"

#include <algorithm>

namespace wobbletrek::game {

int PowerLevels::level(ItemType type) const {
    switch (type) {
    case ItemType::star:
        return star;
    case ItemType::shield:
        return shield;
    case ItemType::cloak:
        return cloak;
    case ItemType::magnet:
        return magnet;
    case ItemType::life:
        return life;
    default:
        return 1;
    }
}

// Kinds without a level of their own are ignored here and read back as 1 from level(), whatever
// was set.
void PowerLevels::setLevel(ItemType type, int value) {
    switch (type) {
    case ItemType::star:
        star = value;
        break;
    case ItemType::shield:
        shield = value;
        break;
    case ItemType::cloak:
        cloak = value;
        break;
    case ItemType::magnet:
        magnet = value;
        break;
    case ItemType::life:
        life = value;
        break;
    default:
        break;
    }
}

namespace {
// Tier 1 maps to index 0; tier 0 does too, and a tier above ITEM_TIERS shares the last slot. A
// write through at() with a wrong tier therefore lands in a neighbouring tier's count.
std::size_t tierIndex(int tier) {
    return static_cast<std::size_t>(std::clamp(tier, 1, ITEM_TIERS) - 1);
}
std::size_t fromOne(int number, int count) {
    return static_cast<std::size_t>(std::clamp(number, 1, count) - 1);
}
} // namespace

Pickup& CollectedObjects::at(ItemType type, int tier) {
    return byType[static_cast<std::size_t>(type)][tierIndex(tier)];
}

const Pickup& CollectedObjects::at(ItemType type, int tier) const {
    return byType[static_cast<std::size_t>(type)][tierIndex(tier)];
}

// Sums the item's count over its tiers.
int CollectedObjects::amount(ItemType type) const {
    int total = 0;
    for (const Pickup& pickup : byType[static_cast<std::size_t>(type)])
        total += pickup.amount;
    return total;
}

CrystalStatus& CrystalsStatus::at(int level, int type) {
    return levels[fromOne(level, parameters::TOTAL_LEVELS)]
                 [fromOne(type, parameters::TOTAL_CRYSTALS)];
}

const CrystalStatus& CrystalsStatus::at(int level, int type) const {
    return levels[fromOne(level, parameters::TOTAL_LEVELS)]
                 [fromOne(type, parameters::TOTAL_CRYSTALS)];
}

// Crystal type 3 fills result[2], with 1 for collected and 0 otherwise.
CrystalFlags CrystalsStatus::flags(int level) const {
    CrystalFlags result{};
    for (int type = 1; type <= parameters::TOTAL_CRYSTALS; ++type)
        result[static_cast<std::size_t>(type - 1)] = at(level, type).collected ? 1 : 0;
    return result;
}

int CrystalsStatus::collected() const {
    int total = 0;
    for (const auto& level : levels)
        total += static_cast<int>(
            std::ranges::count_if(level, [](const CrystalStatus& s) { return s.collected; }));
    return total;
}

void setPhase(GameVars& vars, GamePhase phase) {
    // Setting the current phase again must not touch previous_phase: after A, B, B it still holds
    // A, where a plain assignment would leave B in both.
    if (phase == vars.game_phase)
        return;
    vars.previous_phase = vars.game_phase;
    vars.game_phase = phase;
}

// Only these four flags count; any other state in the vars leaves the answer unchanged.
bool anyPower(const GameVars& vars) {
    return vars.onBoost || vars.onShield || vars.onCloak || vars.onMagnet;
}

} // namespace wobbletrek::game
