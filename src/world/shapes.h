/// Lays collectables out along simple figures (a point, a ring or arc, a bar, a sine line) on the
/// band in which the hero flies.
#pragma once

#include "engine/core/math.h"

#include <optional>
#include <string_view>
#include <vector>

namespace wobbletrek {

enum class ItemSize { small = 0, normal = 1, big = 2 };

/// What an item becomes in the world. Blocks hold coins, flowers and placeholders; the run turns
/// placeholders into the others.
enum class ItemType {
    coin,
    flower,
    placeholder,
    star,
    shield,
    cloak,
    magnet,
    life,
    crystal,
    combo
};

enum class ItemFamily { collectable, placeholder, tower, unknown };

/// How a collectable moves once it is in the world; `normal` keeps it still.
enum class Behavior { normal, move1, move2, move3, move4, avoid, levitate };

/// The family that the run sorts an item by: coins, flowers and stars are collected, a
/// placeholder is decided later, anything else is not the block's to place.
constexpr ItemFamily familyOf(ItemType type) {
    switch (type) {
    case ItemType::coin:
    case ItemType::flower:
    case ItemType::star:
        return ItemFamily::collectable;
    case ItemType::placeholder:
        return ItemFamily::placeholder;
    default:
        return ItemFamily::unknown;
    }
}

/// The names the logs give types and families.
constexpr std::string_view itemTypeName(ItemType type) {
    constexpr std::string_view NAMES[] = {"coin",  "flower", "placeholder", "star",    "shield",
                                          "cloak", "magnet", "life",        "crystal", "combo"};
    return NAMES[static_cast<int>(type)];
}
constexpr std::string_view itemFamilyName(ItemFamily family) {
    constexpr std::string_view NAMES[] = {"collectable", "placeholder", "tower", "unknown"};
    return NAMES[static_cast<int>(family)];
}

/// One collectable or placeholder of a block.
struct PopulatorItem {
    /// Value tier, 1 to 6.
    int degree = 1;
    ItemSize size = ItemSize::normal;
    /// From the block's left edge, in world units.
    double x = 0;
    /// Downward from the top of the band: 0 is its top edge, the band's height its bottom.
    double y = 0;
    ItemType type = ItemType::coin;
    ItemFamily family = ItemFamily::collectable;
    /// Placeholders never have one.
    std::optional<Behavior> behavior;
    /// The level whose crystal it is, fixed when the crystal is planned.
    std::optional<int> targetLevel;

    friend bool operator==(const PopulatorItem&, const PopulatorItem&) = default;
};

/// A patterned group of items, laid out from x = 0 over `width` world units.
struct CollectableBlock {
    double width = 0;
    std::vector<PopulatorItem> objects;

    friend bool operator==(const CollectableBlock&, const CollectableBlock&) = default;
};

/// Angles are in degrees; 0 runs right and 90 down the band.
struct RingShape {
    int amount = 0;
    Vec2 center;
    double radius = 0;
    double rotation = 0;
    /// The arc that the items share: 360 closes the ring with even spacing.
    double delta = 360;
};

struct BarShape {
    Vec2 start;
    double range = 0;
    double step = 0;
    double angle = 0;
};

struct SineShape {
    Vec2 start;
    double range = 0;
    double step = 0;
    double angle = 0;
    /// Across the line, in world units.
    double amplitude = 0;
    double oscillations = 1;
    double phase = 0;
};

/// Each gives a fresh list of items with degree, size and position set, and an empty one when
/// an amount, a range or a step is not above 0.
namespace shapes {

std::vector<PopulatorItem> single(int degree, ItemSize size, Vec2 at);
/// Item k at the angle rotation + k * delta / amount.
std::vector<PopulatorItem> circular(int degree, ItemSize size, const RingShape& ring);
/// ceil(range / step) items, from the start on, a step apart.
std::vector<PopulatorItem> linear(int degree, ItemSize size, const BarShape& bar);
/// As a bar, swung across by the sine; big items take twice the step.
std::vector<PopulatorItem> sinusoidal(int degree, ItemSize size, const SineShape& line);

/// How many items a line of that range holds at that step. A range that is a whole number of
/// steps, short of rounding, gives that number.
int itemsAlong(double range, double step);

} // namespace shapes
} // namespace wobbletrek
