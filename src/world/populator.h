/// Decides what the run places next ahead of the hero: the next block of collectables, drawn
/// along a chain of pattern categories, and the next row of towers of the level.
#pragma once

#include "engine/core/random.h"
#include "world/compositions.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// The two kinds of ground tower, by the numbers that a tower is made with.
enum class TowerType { missile = 1, laser = 2 };

/// One tower of a row.
struct TowerSpec {
    /// From the row's start, in world units.
    double x = 0;
    /// The run sets the height.
    double y = 0;
    TowerType type = TowerType::missile;
    ItemFamily family = ItemFamily::tower;
    /// The tower's power, 1 to 3.
    int degree = 1;

    friend bool operator==(const TowerSpec&, const TowerSpec&) = default;
};

struct TowerRow {
    /// In order of x; none on levels without towers.
    std::vector<TowerSpec> towers;
    /// The stretch of the level that the row takes, in world units.
    double width = 0;

    friend bool operator==(const TowerRow&, const TowerRow&) = default;
};

/// The band that blocks are laid on, as the run measures it.
struct PopulatorBand {
    double height = 0;
    double cellSize = 0;
};

/// One kind of tower that a level may place.
struct TowerKind {
    TowerType type;
    int degree;
};

/// What a level's towers are drawn from.
struct TowerPlan {
    std::vector<TowerKind> kinds;
    int least = 0;
    int most = 0;
    /// The stretch over which a row spreads, as a fraction of the level's width.
    double step = 0;
};

/// The plan of a level from 1 to the last.
const TowerPlan& towerPlan(int level);

/// The patterns that a category of a difficulty's class draws from; a name listed twice is
/// twice as likely.
std::span<const std::string_view> patternSet(int difficultyClass, int category);

/// The category after `from`, for a fraction in [0, 1): the simple patterns come most often, and
/// two of the showy third kind never follow each other.
int nextCategory(int from, double f);

/// The least distance between two towers, which is also the margin added to a row's width.
double towerSpacing();

/// A row for a level from 1 on (the last level's plan beyond it); none below. A level without
/// towers gets an empty row, only the margin wide.
std::optional<TowerRow> getTowers(int level, Random& random);

/// Holds the grid, the difficulty and the category chain, which runs on from one run to the next.
class Populator {
public:
    /// Lays the grid into whole rows of cells over the band's height. A band that does not hold
    /// a whole row is refused, and the populator stays as it was.
    bool init(PopulatorBand band);
    /// Takes a new difficulty, which picks the pattern class and the patterns' variants.
    void setDifficulty(int difficulty);

    /// The name of the next block's pattern; moves the category chain on.
    std::string_view nextComposition(Random& random);
    /// The next block for the level; none before `init`.
    std::optional<CollectableBlock> getBlock(int level, Random& random);
    std::optional<TowerRow> getTowers(int level, Random& random) const {
        return wobbletrek::getTowers(level, random);
    }

    int category() const { return category_; }
    int difficulty() const { return difficulty_; }
    /// None before `init`.
    const std::optional<Compositions>& compositions() const { return compositions_; }

private:
    int category_ = 1;
    int difficulty_ = 1;
    std::optional<Compositions> compositions_;
};

} // namespace wobbletrek
