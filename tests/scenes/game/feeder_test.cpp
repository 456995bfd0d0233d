/*
 * Checks how the object feeder turns blocks and rows from a source into placed items and towers. A
 * scripted source supplies the input, the feeder moves it to world positions and holds it in two
 * queues, and populate() hands over to a recording target whatever the camera can reach;
 * placeholders go to that target directly. The run records are shared: tests set level, camera and
 * crystal counts there, and read back the offsets and buffers that the feeder advances. Free
 * functions for tower difficulty, night and crystal chance are tested on their own, without the
 * fixture.
 */
#include "scenes/game/feeder.h"
#include "scenes/game/tuning.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::game {
namespace {

using WorldItem = wobbletrek::ItemType;

/// Hands out the blocks and rows a test lays down, then empty ones.
struct ScriptedSource : FeedSource {
    std::optional<CollectableBlock> getBlock(int level) override {
        // Logged before the script is consulted, so the vector's size is the number of fetches,
        // including those answered with an empty block.
        blockLevels.push_back(level);
        // A spent script still answers with a width, so the feed keeps advancing: 1000 plus the
        // 875 gap makes 1875 a call.
        if (blocks.empty())
            return CollectableBlock{.width = 1000};
        CollectableBlock next = blocks.front();
        blocks.pop_front();
        return next;
    }
    std::optional<TowerRow> getTowers(int difficulty) override {
        difficulties.push_back(difficulty);
        if (rows.empty())
            return TowerRow{};
        TowerRow next = rows.front();
        rows.pop_front();
        return next;
    }
    std::deque<CollectableBlock> blocks;
    std::deque<TowerRow> rows;
    std::vector<int> blockLevels;
    std::vector<int> difficulties;
};

// Keeps everything in order of arrival and is never emptied by itself, so sizes read after several
// calls are running totals.
struct RecordingTarget : FeedTarget {
    void addCollectable(const PopulatorItem& item) override { collectables.push_back(item); }
    void addTower(const TowerSpec& tower) override { towers.push_back(tower); }
    std::vector<PopulatorItem> collectables;
    std::vector<TowerSpec> towers;
};

PopulatorItem coin(double x, double y) {
    return {.x = x, .y = y, .type = WorldItem::coin, .family = ItemFamily::collectable};
}
PopulatorItem placeholder(double x) {
    return {.x = x, .y = 0, .type = WorldItem::placeholder, .family = ItemFamily::placeholder};
}

struct Feeder : ::testing::Test {
    Feeder() {
        // No crystals unless a test asks for them.
        records.gameVars.spawnedCrystals = parameters::TOTAL_CRYSTALS;
        // Places both feeds at their start offsets; the expected positions below are all counted
        // from there.
        feeder.start(0);
    }
    // Declaration order matters: members are built top to bottom, and the feeder, which is given
    // the others, has to come last.
    RunRecords records;
    ScriptedSource source;
    RecordingTarget target;
    Random random{3};
    FeedFacts facts;
    std::vector<std::string> logged;
    // Facts come through a callback, so a test can replace them between two fetches and the next
    // fetch sees the new ones.
    ObjectFeeder feeder{records,
                        source,
                        random,
                        target,
                        [this] { return facts; },
                        [this](std::string_view line) { logged.emplace_back(line); }};
};

// The start offsets: 10 and 40 board widths ahead, times the populating ratio of 1.5.
constexpr double OBJECTS_START = 7500;
// A board width is 500 here: 500 × 40 × 1.5 = 30000, and likewise 500 × 10 × 1.5 = 7500 for
// objects.
constexpr double TOWERS_START = 30000;
constexpr double BLOCK_GAP = 875;

TEST_F(Feeder, PlacesABlockAtTheOffsetFlipsItsHeightAndSortsItKeepingTies) {
    // The first block is deliberately out of order. Its two coins at x 50 share a position, so the
    // one listed first, with y 2500, must stay ahead of the one with y 1000.
    source.blocks = {
        {.width = 1000, .objects = {coin(100, 0), coin(50, 2500), coin(50, 1000)}},
        {.width = 400, .objects = {coin(0, 500)}},
    };
    feeder.getNextCollectables();
    feeder.getNextCollectables();
    // Band floor 450, height 2500: a block's top row (y 0) flies at 2950.
    const std::vector<std::pair<double, double>> expected = {
        {7550, 450}, {7550, 1950}, {7600, 2950}, {OBJECTS_START + 1000 + BLOCK_GAP, 2450}};
    std::vector<std::pair<double, double>> queued;
    for (const PopulatorItem& item : feeder.objectsToAdd())
        queued.emplace_back(item.x, item.y);
    EXPECT_EQ(queued, expected);
    // 7500 + 1875 + 1275 = 10650. The offset counts from the world's origin, while the buffer
    // below holds only the 3150 added since the start.
    EXPECT_DOUBLE_EQ(records.populatingVars.objects_offset,
                     OBJECTS_START + 1000 + BLOCK_GAP + 400 + BLOCK_GAP);
    EXPECT_DOUBLE_EQ(records.populatingVars.objects_buffer, 1000 + 400 + 2 * BLOCK_GAP);
}

TEST_F(Feeder, FetchesOneBlockAndOneRowAFrameUntilBothStocksAreFull) {
    // 1875 of objects and 20000 of towers a frame: 15000 takes 8 frames, 90000 takes 5.
    for (int n = 0; n < 8; ++n)
        source.rows.push_back({.towers = {{.x = 0}, {.x = 10000}}, .width = 20000});
    // Twelve frames outlast the eight that the objects need, so the counts also show that fetching
    // stops.
    for (int frame = 0; frame < 12; ++frame)
        feeder.update();
    EXPECT_EQ(source.blockLevels.size(), 8U);
    EXPECT_EQ(source.difficulties.size(), 5U);
    // A stock of exactly 15000 counts as full, as a ninth fetch would have made it 16875.
    EXPECT_DOUBLE_EQ(records.populatingVars.objects_buffer, 15000);
    // The stock is compared before a fetch and the row is then taken whole: 80000 is still short
    // of 90000, so a fifth row carries it to 100000.
    EXPECT_DOUBLE_EQ(records.populatingVars.towers_buffer, 100000);
}

TEST_F(Feeder, SpacesTowerRowsByTheirWidthAndAnEmptyRowByTheFeedsOwnStep) {
    source.rows = {
        {.towers = {{.x = 0, .type = TowerType::laser}, {.x = 10000}}, .width = 20000},
        // An empty row is only its margin wide; that width is not what the feed moves by.
        {.towers = {}, .width = 777},
        {.towers = {{.x = 500, .degree = 3}}, .width = 9000},
    };
    for (int n = 0; n < 3; ++n)
        feeder.getNextTowers();
    // 30000 + 20000 + 13750 = 63750, so the last tower, at 500 in its row, stands at 64250.
    const double afterEmpty = TOWERS_START + 20000 + 13750;
    std::vector<std::pair<double, double>> placed;
    for (const TowerSpec& tower : feeder.towersToAdd())
        placed.emplace_back(tower.x, tower.y);
    const std::vector<std::pair<double, double>> expected = {
        {TOWERS_START, 600}, {TOWERS_START + 10000, 600}, {afterEmpty + 500, 600}};
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(feeder.towersToAdd().front().type, TowerType::laser);
    EXPECT_DOUBLE_EQ(records.populatingVars.towers_offset, afterEmpty + 9000);
    EXPECT_DOUBLE_EQ(records.populatingVars.towers_buffer, 20000 + 13750 + 9000);
}

TEST_F(Feeder, InsertsOnlyWhatTheCameraHasComeWithinReachOf) {
    // With the feed starting at 7500 these coins land at 7500, 11250 and 11251: the second exactly
    // on the limit, the third one unit beyond. The towers below straddle 67500 in the same way.
    source.blocks = {{.width = 10000, .objects = {coin(0, 0), coin(3750, 0), coin(3751, 0)}}};
    source.rows = {{.towers = {{.x = 0}, {.x = 37500}, {.x = 37501}}, .width = 40000}};
    feeder.getNextCollectables();
    feeder.getNextTowers();
    // Reach: 11250 for objects, 67500 for towers.
    feeder.populate();
    ASSERT_EQ(target.collectables.size(), 2U);
    EXPECT_DOUBLE_EQ(target.collectables.back().x, 11250);
    ASSERT_EQ(target.towers.size(), 2U);
    EXPECT_DOUBLE_EQ(target.towers.back().x, 67500);
    // One unit of camera movement is enough to bring in the last coin and the last tower.
    records.gameVars.world_X_offset = 1;
    feeder.populate();
    // Two plus one: what was inserted by the first call has left the queue and isn't inserted
    // again.
    EXPECT_EQ(target.collectables.size(), 3U);
    EXPECT_EQ(target.towers.size(), 3U);
    EXPECT_TRUE(feeder.objectsToAdd().empty());
}

TEST_F(Feeder, LevelFiveFliesMissileTowersOnly) {
    records.gameVars.current_level = 5;
    facts = {.simulationLevel = parameters::SIMULATION_DAYNIGHT, .hour = 2};
    source.rows = {{.towers = {{.x = 0, .type = TowerType::laser}}, .width = 100}};
    feeder.getNextTowers();
    // The source is asked for the bent difficulty, 3 at night, and not for level 5 itself.
    EXPECT_EQ(source.difficulties, std::vector<int>{3});
    EXPECT_EQ(feeder.towersToAdd().front().type, TowerType::missile);
}

TEST(TowerDifficulty, BendsByClockCreditAndWeather) {
    const int day = parameters::SIMULATION_DAYNIGHT;
    const int weather = parameters::SIMULATION_WEATHER;
    // Rows come in near pairs that differ in one condition. Credit at level 6 changes the result
    // at 3000 and at 15000, each limit belonging to the band above it; the clock and the weather
    // count only under their own simulation level.
    const struct {
        int level;
        FeedFacts facts;
        int expected;
    } cases[] = {
        {5, {.simulationLevel = day, .hour = 2}, 3},
        {5, {.simulationLevel = day, .hour = 12}, 5},
        {5, {.hour = 2}, 5},
        {6, {.credit = 2999}, 7},
        {6, {.credit = 3000}, 6},
        {6, {.credit = 14999}, 6},
        {6, {.credit = 15000}, 4},
        {9, {.simulationLevel = weather, .condition = "thunderstorm"}, 4},
        {9, {.simulationLevel = day, .condition = "thunderstorm"}, 9},
        {10, {.simulationLevel = weather, .condition = "snow"}, 6},
        {11, {.simulationLevel = weather, .condition = "snow"}, 11},
    };
    for (const auto& one : cases)
        EXPECT_EQ(towerDifficulty(one.level, one.facts), one.expected) << one.level;
}

TEST(LevelNight, StaysDayAtNoonWhenTheDuskWrapsPastMidnight) {
    // A sunset at 23 puts the end of dusk at 0: noon is still day, the small hours night.
    EXPECT_FALSE(levelNight({.hour = 12, .sunriseHour = 6, .sunsetHour = 23}));
    // Hour 3 is before sunrise at 6, which makes it night whatever the dusk does.
    EXPECT_TRUE(levelNight({.hour = 3, .sunriseHour = 6, .sunsetHour = 23}));
    // The hour of sunset itself is still day; with sunset at 21, in the next check, 23 is well
    // past dusk.
    EXPECT_FALSE(levelNight({.hour = 23, .sunriseHour = 6, .sunsetHour = 23}));
    EXPECT_TRUE(levelNight({.hour = 23, .sunriseHour = 6, .sunsetHour = 21}));
}

TEST_F(Feeder, LevelEightLosesFortyPercentWithoutTheSimulationAndNoneInTheRain) {
    records.gameVars.current_level = 8;
    CollectableBlock ten{.width = 100};
    for (int n = 0; n < 10; ++n)
        ten.objects.push_back(coin(n, 0));
    source.blocks = {ten, ten};
    feeder.getNextCollectables();
    // Ten coins less forty percent leaves six.
    EXPECT_EQ(feeder.objectsToAdd().size(), 6U);
    facts = {.simulationLevel = parameters::SIMULATION_WEATHER, .condition = "rain"};
    feeder.getNextCollectables();
    // The six from before are still queued, since populate() isn't called, and all ten of the
    // second block join them.
    EXPECT_EQ(feeder.objectsToAdd().size(), 16U);
}

TEST_F(Feeder, PlacesAMissingCrystalOnceTheLevelHasPassedItsShare) {
    // Undoes the fixture's setting, under which all crystals count as already spawned.
    records.gameVars.spawnedCrystals = 0;
    records.gameVars.plannedCrystals = {2, 1, 3};
    // 34 percent is just past the first crystal's share of 33.3, where the chance is 1, so the
    // outcome doesn't hang on the random roll.
    records.gameVars.world_X_offset = parameters::LEVEL_WIDTH * 0.34;
    source.blocks = {{.width = 1000, .objects = {coin(0, 0)}}};
    feeder.getNextCollectables();
    ASSERT_EQ(feeder.objectsToAdd().size(), 2U);
    const PopulatorItem& crystal = feeder.objectsToAdd().back();
    EXPECT_EQ(crystal.type, WorldItem::crystal);
    // The degree is the first entry of plannedCrystals, picked by the number spawned so far.
    EXPECT_EQ(crystal.degree, 2);
    EXPECT_EQ(crystal.targetLevel, 1);
    // Half a crystal past the block's end and gap; then a crystal and a gap more.
    const double blockEnd = OBJECTS_START + 1000 + BLOCK_GAP;
    // A crystal is 200 wide: with the block ending at 9375 its centre is at 9475, and the offset
    // moves on to 9375 + 200 + 875 = 10450.
    EXPECT_DOUBLE_EQ(crystal.x, blockEnd + 100);
    EXPECT_GE(crystal.y, 450);
    EXPECT_LE(crystal.y, 2950);
    EXPECT_DOUBLE_EQ(records.populatingVars.objects_offset, blockEnd + 200 + BLOCK_GAP);
    EXPECT_EQ(records.gameVars.spawnedCrystals, 1);
}

TEST_F(Feeder, LogsTheTowersDifficultyAndEachRollForACrystal) {
    records.gameVars.current_level = 6;
    facts.credit = 2999;
    feeder.getNextTowers();
    EXPECT_EQ(logged, std::vector<std::string>{"Tower difficulty: targetLevel=7"});

    // Drops the difficulty line so that the indices below start at the first crystal roll.
    logged.clear();
    records.gameVars.current_level = 1;
    records.gameVars.spawnedCrystals = 0;
    records.gameVars.plannedCrystals = {2, 1, 3};
    records.gameVars.world_X_offset = parameters::LEVEL_WIDTH * 0.5;
    // No blocks are scripted, yet both calls still roll: an empty block doesn't hold a crystal
    // back. The first call creates one, which makes the second roll for crystal #1.
    feeder.getNextCollectables();
    feeder.getNextCollectables();
    // Halfway: past the first crystal's third, and e^(-(50 - 66.67)^2 / 200) for the second.
    ASSERT_GE(logged.size(), 3U);
    // A roll is numbered from 0 but a created crystal from 1, so #0 here and #1 in the next line
    // are the same crystal.
    EXPECT_EQ(logged[0], "cristallo #0: progress=50 spawnProb=1");
    EXPECT_EQ(logged[1], "cristallo #1 tipo #2 creato!");
    EXPECT_EQ(logged[2], "cristallo #1: progress=50 spawnProb=0.2493522087773");
}

// Shares lie at 33.3, 66.7 and 100 percent for indices 0 to 2. Ten points short of a share gives
// e^(-100 / 200) = 0.6065, as for 90 percent and index 2.
TEST(CrystalChance, IsABellAroundEachShareAndCertainPastIt) {
    EXPECT_DOUBLE_EQ(crystalChance(100.0 / 3, 0), 1);
    EXPECT_DOUBLE_EQ(crystalChance(40, 0), 1);
    EXPECT_NEAR(crystalChance(100.0 / 3 - 10, 0), std::exp(-0.5), 1e-12);
    EXPECT_NEAR(crystalChance(90, 2), 0.6065, 1e-4);
    // Progress is counted within the current level: the two whole widths drop out and a quarter
    // remains.
    EXPECT_DOUBLE_EQ(levelProgress(parameters::LEVEL_WIDTH * 2.25), 25);
}

TEST_F(Feeder, TurnsPlaceholdersIntoComboLettersInOrderAndFarEnoughApart) {
    // With a power running no power-up is placed, so every placeholder may become a letter.
    records.gameVars.onPower = true;
    // 25000 is only 5000 past the first letter and is skipped; steps of 10001 are far enough.
    // 70005 would be far enough too, but the set of five is already complete.
    const double xs[] = {20000, 25000, 30001, 40002, 50003, 60004, 70005};
    for (double x : xs)
        feeder.addPlaceholder(placeholder(x));
    std::vector<std::pair<double, int>> letters;
    for (const PopulatorItem& item : target.collectables) {
        EXPECT_EQ(item.type, WorldItem::combo);
        letters.emplace_back(item.x, item.degree);
    }
    const std::vector<std::pair<double, int>> expected = {
        {20000, 1}, {30001, 2}, {40002, 3}, {50003, 4}, {60004, 5}};
    EXPECT_EQ(letters, expected);
    // A full set pushes the next one at least 0.75 level widths further on.
    EXPECT_EQ(records.gameVars.comboCreated, 1);
    EXPECT_GE(records.gameVars.nextComboBlock, 2 * 0.75 * parameters::LEVEL_WIDTH * 0.5);

    // With nextComboBlock back at 0 and the placeholder far away, neither position nor spacing can
    // refuse the letter; the completed combo does.
    records.gameVars.completedCombo = 1;
    records.gameVars.nextComboBlock = 0;
    feeder.addPlaceholder(placeholder(1e7));
    EXPECT_EQ(target.collectables.size(), expected.size());
}

TEST_F(Feeder, NeverPlacesAPowerUpInALevelsFirstSlotNorAFirstTierCloak) {
    // Tier 2 cloak, so it is a candidate; the first slot is still never a power-up.
    records.gameVars.power_levels = PowerLevels{.cloak = 2};
    // A completed combo keeps letters out, so anything that reaches the target is a power-up.
    records.gameVars.completedCombo = 1;
    int placed = 0;
    for (int n = 0; n < 200; ++n) {
        // Rewritten every round, so that placements noted in one round can't limit the next.
        records.placeholdersVars = {.maxInLevel = 20};
        // With 20 slots a level each spans 5 percent: 0.04 falls in the first slot, and the 0.09
        // used further down in the second.
        records.gameVars.world_X_offset = 0.04 * parameters::LEVEL_WIDTH;
        feeder.addPlaceholder(placeholder(0));
        placed += static_cast<int>(target.collectables.size());
        target.collectables.clear();
    }
    EXPECT_EQ(placed, 0);

    records.gameVars.power_levels = PowerLevels{.cloak = 1};
    std::vector<WorldItem> kinds;
    for (int n = 0; n < 400; ++n) {
        records.placeholdersVars = {.spawned = {{}}, .maxInLevel = 20};
        records.gameVars.world_X_offset = 0.09 * parameters::LEVEL_WIDTH;
        feeder.addPlaceholder(placeholder(0));
        for (const PopulatorItem& item : target.collectables)
            kinds.push_back(item.type);
        target.collectables.clear();
    }
    // Guards the check below, which would pass trivially if no power-up had been placed at all.
    EXPECT_FALSE(kinds.empty());
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), WorldItem::cloak), 0);
}

} // namespace
} // namespace wobbletrek::game
