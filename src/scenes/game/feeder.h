/// Keeps the stretch of world ahead of the camera stocked during play: fetches blocks of
/// collectables and rows of towers, places them along the level, and hands each to the world
/// once the camera comes near it.
#pragma once

#include "engine/core/random.h"
#include "engine/system/phone.h"
#include "scenes/game/run_records.h"
#include "world/populator.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::game {

/// What the feed's choices read of the world outside the run, asked afresh for each choice.
struct FeedFacts {
    int simulationLevel = parameters::SIMULATION_NONE;
    /// The held weather condition, in the weather mode.
    std::optional<std::string> condition;
    std::int64_t credit = 0;
    /// The hour of the level's clock: the local time moved on by the level's delay.
    int hour = 12;
    int sunriseHour = 6;
    int sunsetHour = 21;
};

/// Whether the level's clock shows night, with an hour of dusk and dawn around the sun.
bool levelNight(const FeedFacts& facts);
/// The difficulty that a level's tower rows are drawn at; some levels bend it by the clock, the
/// credit or the weather.
int towerDifficulty(int level, const FeedFacts& facts);
/// How much of the fixed share a level-8 block loses, 0 to 1: all at midday or without the
/// simulation, little far from midday, none in bad weather.
double thinningFactor(const FeedFacts& facts);
/// The percentage of the current level behind the camera.
double levelProgress(double worldX);
/// The chance that the next crystal comes with this block: a bell around its share of the level,
/// certain once that share is passed.
double crystalChance(double progress, int spawnedCrystals);

/// Where the feed puts what it has decided on; the scene makes the world records.
class FeedTarget {
public:
    virtual ~FeedTarget() = default;
    /// A coin, flower, crystal, power-up or combo letter at its world place.
    virtual void addCollectable(const PopulatorItem& item) = 0;
    virtual void addTower(const TowerSpec& tower) = 0;
};

/// Where the feed's blocks and rows come from.
class FeedSource {
public:
    virtual ~FeedSource() = default;
    virtual std::optional<CollectableBlock> getBlock(int level) = 0;
    virtual std::optional<TowerRow> getTowers(int difficulty) = 0;
};

/// The populator, drawing from the game's random source.
class PopulatorSource : public FeedSource {
public:
    PopulatorSource(Populator& populator, Random& random)
        : populator_(populator), random_(random) {}
    std::optional<CollectableBlock> getBlock(int level) override {
        return populator_.getBlock(level, random_);
    }
    std::optional<TowerRow> getTowers(int difficulty) override {
        return populator_.getTowers(difficulty, random_);
    }

private:
    Populator& populator_;
    Random& random_;
};

/// Owns the two queues; reads and writes the feed's fields of the run records.
class ObjectFeeder {
public:
    /// `log` hears the feed's choices: the towers' difficulty and each roll for a crystal.
    ObjectFeeder(RunRecords& records, FeedSource& source, Random& random, FeedTarget& target,
                 std::function<FeedFacts()> facts, LogSink log = {});

    /// Once a playing frame, after the camera has moved: fetches at most one block and one row,
    /// then inserts what is due.
    void update();
    /// Inserts the head of each queue while it lies within reach of the camera.
    void populate();
    void getNextCollectables();
    void getNextTowers();
    /// Decides what a placeholder becomes: a power-up, a combo letter or nothing.
    void addPlaceholder(PopulatorItem item);
    /// The start of an attempt: both feeds begin ahead of the camera.
    void start(double worldX);
    /// The reset of an attempt: offsets, buffers and queues empty.
    void reset();

    const std::deque<PopulatorItem>& objectsToAdd() const { return objectsToAdd_; }
    const std::deque<TowerSpec>& towersToAdd() const { return towersToAdd_; }

private:
    std::vector<wobbletrek::ItemType> candidates() const;
    bool placePowerUp(PopulatorItem& item);
    void placeComboLetter(PopulatorItem item);
    void log(const std::string& line) const;

    RunRecords& records_;
    FeedSource& source_;
    Random& random_;
    FeedTarget& target_;
    std::function<FeedFacts()> facts_;
    LogSink log_;
    /// In ascending x within each block.
    std::deque<PopulatorItem> objectsToAdd_;
    std::deque<TowerSpec> towersToAdd_;
};

/// Sorts by ascending x; items of equal x keep their order.
void sortObjects(std::vector<PopulatorItem>& items);

} // namespace wobbletrek::game
