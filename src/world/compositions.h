/// The eighteen block patterns of collectables, each a generator over the band's grid that draws
/// its value tiers, kinds and movements from the game's random source, scaled by the level.
#pragma once

#include "engine/core/random.h"
#include "world/shapes.h"

#include <array>
#include <optional>
#include <string_view>

namespace wobbletrek {

/// The grid of cells over the band, and the difficulty that picks each pattern's variant.
struct BlockGrid {
    int rows = 5;
    /// One cell's side, in world units.
    double cell = 500;
    int difficulty = 1;

    /// The band's height.
    constexpr double height() const { return rows * cell; }
    /// Which of `variants` variants the difficulty picks, from 1.
    constexpr int difficultyClass(int variants) const {
        return math::mod(difficulty - 1, variants) + 1;
    }
};

/// Makes one fresh block for a level.
using Generator = CollectableBlock (*)(const BlockGrid& grid, Random& random, int level);

struct CompositionDescriptor {
    std::string_view name;
    Generator generator;
};

CollectableBlock generateRandom(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateStar(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateVoid(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateWaves(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateAtom(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateTunnel(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateVBlock(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateHBlock(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateArrow(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateZibbo(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateLogo(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateAmplifier(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateStripes(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateLines(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateCross(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateDoubleRandom(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateBigWand(const BlockGrid& grid, Random& random, int level);
CollectableBlock generateBigWave(const BlockGrid& grid, Random& random, int level);

inline constexpr std::array<CompositionDescriptor, 18> COMPOSITIONS{{
    {"random", generateRandom},
    {"star", generateStar},
    {"void", generateVoid},
    {"waves", generateWaves},
    {"atom", generateAtom},
    {"tunnel", generateTunnel},
    {"vblock", generateVBlock},
    {"hblock", generateHBlock},
    {"arrow", generateArrow},
    {"zibbo", generateZibbo},
    {"logo", generateLogo},
    {"amplifier", generateAmplifier},
    {"stripes", generateStripes},
    {"lines", generateLines},
    {"cross", generateCross},
    {"doublerandom", generateDoubleRandom},
    {"bigwand", generateBigWand},
    {"bigwave", generateBigWave},
}};

/// The generator of that name, or none.
std::optional<Generator> findComposition(std::string_view name);

/// A threshold of a tier ladder lowered by the level, so higher tiers come up more often:
/// p * (1 - 0.02 * (level - 1)).
double adaptProb(double p, int level);

/// The movement that a block, or a slot of the random patterns, gives its collectables; none at
/// all now and then from level 5 on.
std::optional<Behavior> pickBehavior(Random& random, int level);

/// The grid and difficulty that the patterns are laid on; the generators hold no state of their
/// own, so every call builds a fresh block.
class Compositions {
public:
    Compositions(int rows, double cellSize, std::optional<int> difficulty = std::nullopt)
        : grid_{.rows = rows, .cell = cellSize, .difficulty = difficulty.value_or(1)} {}

    /// Keeps the difficulty unless it is given and above 0.
    void setDifficulty(std::optional<int> difficulty) {
        if (difficulty && *difficulty > 0)
            grid_.difficulty = *difficulty;
    }
    const BlockGrid& grid() const { return grid_; }
    static const std::array<CompositionDescriptor, 18>& getDescriptors() { return COMPOSITIONS; }

    /// One block of the named pattern, or none for a name that is not one.
    std::optional<CollectableBlock> generate(std::string_view name, Random& random,
                                             int level) const;

private:
    BlockGrid grid_;
};

} // namespace wobbletrek
