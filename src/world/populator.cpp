/*
 * Tower rows and collectable blocks come from two fixed tables and draws on the caller's random
 * source. getTowers reads a level's plan, settles how many towers fit and spreads them over a
 * stretch. For blocks, init builds the grid, nextComposition moves the stored category on and
 * names a pattern, and getBlock has the grid generate it. Category and difficulty persist between
 * calls.
 */
#include "world/populator.h"

#include "shell/parameters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wobbletrek {
namespace {

using parameters::LEVEL_RATIO;
using parameters::LEVEL_WIDTH;
using parameters::TOTAL_LEVELS;
using enum TowerType;

constexpr int PATTERN_CLASSES = 4;

using Names = std::vector<std::string_view>;

// Built on the first call and kept until the program ends, because the spans that patternSet
// returns point into these vectors.
const std::array<std::array<Names, 3>, PATTERN_CLASSES>& patternSets() {
    static const std::array<std::array<Names, 3>, PATTERN_CLASSES> sets{{
        {{{"random", "doublerandom", "doublerandom"},
          {"stripes", "tunnel", "lines", "cross", "amplifier"},
          {"zibbo", "star", "atom", "vblock", "bigwave", "logo"}}},
        {{{"random", "doublerandom"},
          {"stripes", "tunnel", "lines", "cross"},
          {"zibbo", "void", "atom", "hblock", "arrow", "bigwand", "logo"}}},
        {{{"random", "random", "doublerandom"},
          {"waves", "tunnel", "lines", "cross", "amplifier"},
          {"zibbo", "star", "void", "atom", "hblock", "arrow", "logo"}}},
        {{{"random", "random", "random", "doublerandom"},
          {"stripes", "waves", "tunnel", "cross"},
          {"star", "void", "vblock", "hblock", "arrow", "logo", "zibbo"}}},
    }};
    return sets;
}

std::vector<TowerKind> allSix() {
    return {{missile, 1}, {missile, 2}, {missile, 3}, {laser, 1}, {laser, 2}, {laser, 3}};
}

/// All six, with power 2 twice and power 3 three times as likely as power 1.
std::vector<TowerKind> theTwelve() {
    std::vector<TowerKind> kinds = allSix();
    kinds.insert(kinds.end(),
                 {{missile, 2}, {missile, 3}, {laser, 2}, {laser, 3}, {missile, 3}, {laser, 3}});
    return kinds;
}

// Row k, from 0, serves level k + 1 and reads kinds, least, most, step. The second and eleventh
// levels have a count of 0, so getTowers gives them a row of margin alone.
const std::array<TowerPlan, TOTAL_LEVELS>& towerPlans() {
    static const std::array<TowerPlan, TOTAL_LEVELS> plans{{
        {{{missile, 1}}, 2, 4, 0.3},
        {{}, 0, 0, 0.3},
        {{{laser, 1}}, 2, 4, 0.2},
        {{{missile, 1}, {laser, 1}}, 1, 3, 0.275},
        {{{missile, 1}, {missile, 2}, {missile, 3}}, 3, 6, 0.125},
        {{{laser, 1}, {laser, 2}, {laser, 3}}, 3, 4, 0.1},
        {{{missile, 1}, {missile, 2}, {laser, 1}, {laser, 2}}, 2, 5, 0.1},
        {{{missile, 2}, {missile, 3}, {laser, 2}, {laser, 3}}, 3, 4, 0.2},
        {allSix(), 3, 6, 0.1},
        {allSix(), 2, 7, 0.1},
        {theTwelve(), 0, 0, 0.075},
        {theTwelve(), 2, 5, 0.075},
        {theTwelve(), 3, 6, 0.075},
        {theTwelve(), 3, 7, 0.075},
        {theTwelve(), 4, 7, 0.075},
    }};
    return plans;
}

} // namespace

const TowerPlan& towerPlan(int level) {
    return towerPlans()[static_cast<std::size_t>(std::clamp(level, 1, TOTAL_LEVELS) - 1)];
}

std::span<const std::string_view> patternSet(int difficultyClass, int category) {
    const auto& set =
        patternSets()[static_cast<std::size_t>(math::mod(difficultyClass - 1, PATTERN_CLASSES))];
    return set[static_cast<std::size_t>(std::clamp(category, 1, 3) - 1)];
}

// After category 1 the odds are 0.5, 0.3 and 0.2; after 2 they are 0.7, 0.1 and 0.2; after 3 they
// are 0.9 and 0.1. So f = 0.75 leads from 1 to 2, keeps 2 at 2 and sends 3 to 1.
int nextCategory(int from, double f) {
    switch (from) {
    case 2:
        return f <= 0.7 ? 1 : f <= 0.8 ? 2 : 3;
    case 3:
        return f <= 0.9 ? 1 : 2;
    default:
        return f <= 0.5 ? 1 : f <= 0.8 ? 2 : 3;
    }
}

double towerSpacing() {
    return LEVEL_WIDTH * 0.0032;
}

std::optional<TowerRow> getTowers(int level, Random& random) {
    if (level <= 0)
        return std::nullopt;
    const TowerPlan& plan = towerPlan(level);
    const double spacing = towerSpacing();
    int count = plan.least < plan.most ? random.random(plan.least, plan.most) : plan.least;
    // Counts are tuned in distance units; a row stands on world units.
    count = static_cast<int>(math::round(count / LEVEL_RATIO));
    // A level without towers has an empty row, only its margin wide.
    if (count <= 0 || plan.kinds.empty())
        return TowerRow{.width = spacing};

    const double stretch = plan.step * LEVEL_WIDTH;
    double gap = stretch / count;
    // Too many towers for the stretch: they close up to the least gap and the count drops to what
    // fits. A step of 0.075 holds floor(0.075 / 0.0032) = 23.
    if (gap < spacing) {
        gap = spacing;
        count = static_cast<int>(std::floor(stretch / spacing));
    }
    // Each tower may slide right by the slack beyond the least gap. Even when one slides fully and
    // the next not at all, gap - jitter = spacing still lies between them, so x stays in ascending
    // order.
    const double jitter = gap > spacing ? gap - spacing : 0;
    TowerRow row{.width = gap * count + spacing};
    for (int i = 1; i <= count; ++i) {
        const TowerKind& kind = plan.kinds[static_cast<std::size_t>(
            random.random(static_cast<double>(plan.kinds.size())) - 1)];
        row.towers.push_back({.x = spacing / 2 + (i - 1) * gap + random.random(0, jitter),
                              .type = kind.type,
                              .degree = kind.degree});
    }
    return row;
}

bool Populator::init(PopulatorBand band) {
    if (!std::isfinite(band.height) || !std::isfinite(band.cellSize) || !(band.cellSize > 0))
        return false;
    // Whole rows fill the band exactly because the cell grows: height 10 with cells of 3 gives 3
    // rows of 10 / 3.
    const double rows = std::floor(band.height / band.cellSize);
    if (!(rows >= 1))
        return false;
    // Passing difficulty_ keeps a setting made before init. A second init replaces the grid but
    // not the category chain.
    compositions_.emplace(static_cast<int>(rows), band.height / rows, difficulty_);
    return true;
}

void Populator::setDifficulty(int difficulty) {
    if (difficulty == difficulty_)
        return;
    difficulty_ = difficulty;
    if (compositions_)
        compositions_->setDifficulty(difficulty);
}

std::string_view Populator::nextComposition(Random& random) {
    const int difficultyClass = math::mod(difficulty_ - 1, PATTERN_CLASSES) + 1;
    category_ = nextCategory(category_, random.random());
    const auto names = patternSet(difficultyClass, category_);
    return names[static_cast<std::size_t>(random.random(static_cast<double>(names.size())) - 1)];
}

std::optional<CollectableBlock> Populator::getBlock(int level, Random& random) {
    // Returns before any draw, so the category chain and the random sequence stay where they were.
    if (!compositions_)
        return std::nullopt;
    return compositions_->generate(nextComposition(random), random, level);
}

} // namespace wobbletrek
