/*
 * Checks the tower rows, the chain of pattern categories and the Populator that ties them
 * together, mostly by drawing many times from seeded generators and comparing what turned up with
 * a table. The free functions are tested by themselves, while Populator adds state: a grid made by
 * init, a difficulty and the chain's current category. init has to succeed before blocks can be
 * had, but setDifficulty may come before or after it. The sampled results rest on the seed and on
 * the order of draws, so one extra draw in the tested code shifts the later ones.
 */
#include "world/populator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace wobbletrek {
namespace {

// The step of a Plan is a fraction of this length: 0.3 at level 1 gives 165000 units to share
// among the row's towers.
constexpr double LEVEL = 550000;
// The least distance between neighbouring towers, and also what a row's width has on top of its
// towers' stretches.
constexpr double M = 1760;

// What a level may draw. Both sets are compared whole, so a listed count or kind that never turns
// up fails just as an unlisted one does.
struct Plan {
    int level;
    double step;
    std::set<int> placed;
    std::set<std::pair<TowerType, int>> kinds;
};

using enum TowerType;

const std::set<std::pair<TowerType, int>> ALL{{missile, 1}, {missile, 2}, {missile, 3},
                                              {laser, 1},   {laser, 2},   {laser, 3}};

TEST(Towers, EachLevelPlacesItsCountsOfItsKindsAtLeastASpacingApart) {
    const Plan table[] = {
        {1, 0.3, {2, 3, 4}, {{missile, 1}}},
        {3, 0.2, {2, 3, 4}, {{laser, 1}}},
        {4, 0.275, {1, 2, 3}, {{missile, 1}, {laser, 1}}},
        {5, 0.125, {3, 4, 6, 7}, {{missile, 1}, {missile, 2}, {missile, 3}}},
        {6, 0.1, {3, 4}, {{laser, 1}, {laser, 2}, {laser, 3}}},
        {7, 0.1, {2, 3, 4, 6}, {{missile, 1}, {missile, 2}, {laser, 1}, {laser, 2}}},
        {8, 0.2, {3, 4}, {{missile, 2}, {missile, 3}, {laser, 2}, {laser, 3}}},
        {9, 0.1, {3, 4, 6, 7}, ALL},
        {10, 0.1, {2, 3, 4, 6, 7, 8}, ALL},
        {12, 0.075, {2, 3, 4, 6}, ALL},
        {13, 0.075, {3, 4, 6, 7}, ALL},
        {14, 0.075, {3, 4, 6, 7, 8}, ALL},
        {15, 0.075, {4, 6, 7, 8}, ALL},
    };
    // One generator serves the whole table, so adding or moving a plan changes the draws of the
    // plans after it.
    Random random(5);
    for (const Plan& plan : table) {
        std::set<int> placed;
        std::set<std::pair<TowerType, int>> kinds;
        for (int n = 0; n < 300; ++n) {
            const auto row = getTowers(plan.level, random);
            ASSERT_TRUE(row) << plan.level;
            const auto& towers = row->towers;
            const int count = static_cast<int>(towers.size());
            placed.insert(count);
            // The length is shared equally: at level 1 with two towers the gap is 165000 / 2 =
            // 82500 and the width 166760.
            const double gap = plan.step * LEVEL / count;
            EXPECT_DOUBLE_EQ(row->width, gap * count + M) << plan.level;
            for (int i = 0; i < count; ++i) {
                const TowerSpec& tower = towers[static_cast<std::size_t>(i)];
                kinds.insert({tower.type, tower.degree});
                EXPECT_EQ(tower.y, 0);
                EXPECT_EQ(tower.family, ItemFamily::tower);
                // Each in its own stretch, jittered by whole units within what keeps the spacing.
                EXPECT_GE(tower.x, M / 2 + i * gap) << plan.level;
                // Stopping M short of the stretch's end keeps the next tower, which can't stand
                // before its own stretch, at least M away. The narrowest gap, 41250 / 8 = 5156.25
                // at levels 14 and 15, still leaves 3396.25 units of play.
                EXPECT_LE(tower.x, M / 2 + i * gap + gap - M) << plan.level;
                const double jitter = tower.x - M / 2 - i * gap;
                // The gap need not be a whole number, so taking it away again can leave a small
                // rounding error.
                EXPECT_NEAR(jitter, std::round(jitter), 1e-6);
                if (i > 0) {
                    EXPECT_GE(tower.x - towers[static_cast<std::size_t>(i - 1)].x, M);
                }
            }
            // The bound above puts the last tower at count * gap - M / 2 at most, which is 1.5 * M
            // less than the width.
            EXPECT_LE(towers.back().x, row->width - 1.5 * M);
        }
        EXPECT_EQ(placed, plan.placed) << plan.level;
        EXPECT_EQ(kinds, plan.kinds) << plan.level;
    }
}

TEST(Towers, TheLaterLevelsFavourStrongerTowers) {
    Random random(8);
    std::map<int, int> degrees;
    for (int n = 0; n < 2000; ++n) {
        const auto row = getTowers(12, random);
        for (const TowerSpec& tower : row->towers)
            ++degrees[tower.degree];
    }
    // A double total keeps the divisions below from cutting the int counts down to 0.
    const double total = degrees[1] + degrees[2] + degrees[3];
    EXPECT_NEAR(degrees[1] / total, 2 / 12.0, 0.02);
    EXPECT_NEAR(degrees[2] / total, 4 / 12.0, 0.02);
    EXPECT_NEAR(degrees[3] / total, 6 / 12.0, 0.02);
}

TEST(Towers, LevelsWithoutTowersGiveAnEmptyRowOfFiniteWidth) {
    Random random(1);
    for (const int level : {2, 11}) {
        const auto row = getTowers(level, random);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->towers.empty());
        // Working the width out through a gap would divide by a count of 0 and end in NaN, so an
        // empty row needs its own way to a bare M.
        EXPECT_TRUE(std::isfinite(row->width));
        EXPECT_DOUBLE_EQ(row->width, M);
    }
}

TEST(Towers, OnlyLevelsFromOneOnHaveRowsAndTheLastPlanGoesOn) {
    Random random(1);
    EXPECT_EQ(getTowers(0, random), std::nullopt);
    EXPECT_EQ(getTowers(-3, random), std::nullopt);
    // Two generators with one seed run in step. Level 20 must therefore draw the same values, and
    // as many of them, as level 15 to stay equal over 20 rounds.
    Random beyond(4);
    Random last(4);
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(getTowers(20, beyond), getTowers(15, last));
    EXPECT_DOUBLE_EQ(towerSpacing(), M);
}

TEST(Categories, TheChainMovesByItsTable) {
    struct Step {
        int from;
        double f;
        int to;
    };
    // A bound belongs to the lower share: from 1, an f of 0.5 stays and 0.51 goes to 2. From 3
    // even 0.999 goes to 2, so 3 doesn't follow itself.
    for (const Step& step : {Step{1, 0.5, 1},
                             {1, 0.51, 2},
                             {1, 0.8, 2},
                             {1, 0.81, 3},
                             {2, 0.7, 1},
                             {2, 0.75, 2},
                             {2, 0.81, 3},
                             {3, 0.9, 1},
                             {3, 0.95, 2},
                             {3, 0.999, 2}})
        EXPECT_EQ(nextCategory(step.from, step.f), step.to) << step.from << " " << step.f;

    Populator populator;
    ASSERT_TRUE(populator.init({.height = 2500, .cellSize = 437.5}));
    Random random(2);
    // Sized 4 so that categories 1 to 3 serve as indices without a shift.
    int moves[4][4] = {};
    for (int n = 0; n < 6000; ++n) {
        // Read before the draw, because nextComposition moves the chain on.
        const int from = populator.category();
        populator.nextComposition(random);
        ++moves[from][populator.category()];
    }
    EXPECT_EQ(moves[3][3], 0);
    EXPECT_GT(moves[3][2], 0);
    const double fromTwo = moves[2][1] + moves[2][2] + moves[2][3];
    EXPECT_NEAR(moves[2][1] / fromTwo, 0.7, 0.04);
}

TEST(Populator, EveryCompositionIsReachable) {
    std::set<std::string_view> listed;
    for (int difficultyClass = 1; difficultyClass <= 4; ++difficultyClass)
        for (int category = 1; category <= 3; ++category)
            for (const std::string_view name : patternSet(difficultyClass, category)) {
                EXPECT_TRUE(findComposition(name)) << name;
                listed.insert(name);
            }
    // A name may stand in several sets, and the std::set counts it once. As each name was also
    // found, equal sizes mean that no composition is missing from the lists.
    EXPECT_EQ(listed.size(), Compositions::getDescriptors().size());

    Populator populator;
    ASSERT_TRUE(populator.init({.height = 2500, .cellSize = 437.5}));
    Random random(3);
    std::set<std::string_view> drawn;
    for (int difficulty = 1; difficulty <= 4; ++difficulty) {
        populator.setDifficulty(difficulty);
        for (int n = 0; n < 500; ++n)
            drawn.insert(populator.nextComposition(random));
    }
    EXPECT_EQ(drawn, listed);
}

TEST(Populator, TheRunsBandMakesFiveRowsOfCells) {
    Populator populator;
    Random random(1);
    EXPECT_EQ(populator.getBlock(1, random), std::nullopt);
    ASSERT_TRUE(populator.init({.height = 2500, .cellSize = 0.175 * 2500}));
    const BlockGrid& grid = populator.compositions()->grid();
    EXPECT_EQ(grid.rows, 5);
    // 2500 / 437.5 is about 5.7, cut to 5 rows; the cell then grows to 2500 / 5 = 500 so that the
    // rows fill the height.
    EXPECT_DOUBLE_EQ(grid.cell, 500);
    EXPECT_DOUBLE_EQ(populator.compositions()->generate("zibbo", random, 1)->width, 16.5 * 500);
    EXPECT_DOUBLE_EQ(populator.compositions()->generate("random", random, 1)->width, 40 * 500);
    const auto block = populator.getBlock(3, random);
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->objects.empty());
}

TEST(Populator, ABandWithoutAWholeRowLeavesItAsItWas) {
    Populator populator;
    // None of these yields a whole row: 100 / 437.5 is below one, and 2500 / INFINITY is 0.
    for (const PopulatorBand band : {PopulatorBand{.height = 2500, .cellSize = 0},
                                     {.height = 2500, .cellSize = -1},
                                     {.height = 100, .cellSize = 437.5},
                                     {.height = NAN, .cellSize = 437.5},
                                     {.height = 2500, .cellSize = INFINITY}})
        EXPECT_FALSE(populator.init(band));
    EXPECT_FALSE(populator.compositions());

    ASSERT_TRUE(populator.init({.height = 1200, .cellSize = 250}));
    // A refused band must leave the earlier grid alone: 1200 / 250 = 4.8 gave 4 rows of 300.
    EXPECT_FALSE(populator.init({.height = 2500, .cellSize = 0}));
    EXPECT_EQ(populator.compositions()->grid().rows, 4);
    EXPECT_DOUBLE_EQ(populator.compositions()->grid().cell, 300);
}

TEST(Populator, TheDifficultyReachesThePatternsAndTheChainRunsOn) {
    Populator populator;
    // There is no grid yet, so the populator has to keep the difficulty until init makes one.
    populator.setDifficulty(3);
    ASSERT_TRUE(populator.init({.height = 2500, .cellSize = 437.5}));
    EXPECT_EQ(populator.compositions()->grid().difficulty, 3);
    Random random(6);
    // Four crosses at the third difficulty.
    EXPECT_EQ(populator.compositions()->generate("cross", random, 1)->objects.size(), 36u);

    // Brings the chain to a known category, so that the check after the second init can show it
    // was kept.
    while (populator.category() != 2)
        populator.nextComposition(random);
    populator.setDifficulty(4);
    populator.setDifficulty(4);
    EXPECT_EQ(populator.compositions()->grid().difficulty, 4);
    ASSERT_TRUE(populator.init({.height = 2500, .cellSize = 437.5}));
    EXPECT_EQ(populator.category(), 2);
    EXPECT_EQ(populator.compositions()->grid().difficulty, 4);
}

TEST(Populator, TheSameSeedHandsOutTheSameRun) {
    // Each run gets a fresh Populator, since the category carries over from call to call and would
    // make a second run start elsewhere.
    const auto run = [](std::uint64_t seed) {
        Populator populator;
        populator.init({.height = 2500, .cellSize = 437.5});
        Random random(seed);
        std::vector<CollectableBlock> blocks;
        std::vector<TowerRow> rows;
        for (int level = 1; level <= 15; ++level) {
            populator.setDifficulty(level);
            for (int n = 0; n < 4; ++n) {
                // Dereferencing needs a value: init came first, and getTowers gives a row at each
                // level from 1 on, even an empty one.
                blocks.push_back(*populator.getBlock(level, random));
                rows.push_back(*populator.getTowers(level, random));
            }
        }
        return std::pair{blocks, rows};
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

} // namespace
} // namespace wobbletrek
