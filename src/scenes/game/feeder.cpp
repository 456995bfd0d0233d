/*
 * Stocks the level ahead of the camera through two queues, one for towers and one for the rest. A
 * frame tops up a queue whose buffer has run short, shifts the fetched block or row to world
 * coordinates by a running offset, then hands over the queue heads that the camera has come near.
 * Placeholders are settled only at that hand-over, first as a power-up and failing that as a combo
 * letter, so they depend on the run's state at that moment. Offsets, buffers and counters live in
 * the shared run records. The reset must precede the start, because it wipes the offsets that the
 * start sets.
 */
#include "scenes/game/feeder.h"

#include "progress/progression.h"
#include "scenes/game/tuning.h"
#include "shell/utils.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::game {
namespace {

using WorldItem = wobbletrek::ItemType;

/// The dusk and dawn around the sun that still count as day for the towers and the thinning.
constexpr int TWILIGHT_HOURS = 1;
/// How far an empty tower row moves the feed on, so that it never stalls.
constexpr double EMPTY_ROW_ADVANCE = parameters::LEVEL_WIDTH * 0.025;
/// A crystal is as wide as a power-up: 0.2 of the hero's plane depth.
constexpr double CRYSTAL_SIZE = layoutMetrics.playable_area_depth * 0.2;
/// The share of a level-8 block that the thinning takes at its strongest.
constexpr double THINNED_SHARE = 0.4;
/// The chance that a decided placeholder slot tries a power-up at all.
constexpr double POWER_UP_TRY = 0.2;

// Translates the world's item enum into the run's own enum of the same name. Callers dereference
// the result unchecked, so each kind that candidates() lists needs a case here.
std::optional<ItemType> runType(WorldItem type) {
    switch (type) {
    case WorldItem::star:
        return ItemType::star;
    case WorldItem::shield:
        return ItemType::shield;
    case WorldItem::cloak:
        return ItemType::cloak;
    case WorldItem::magnet:
        return ItemType::magnet;
    case WorldItem::life:
        return ItemType::life;
    default:
        return std::nullopt;
    }
}

// The comparison is strict: the plain day-and-night mode has a clock but ignores the weather.
bool weatherMode(const FeedFacts& facts) {
    return facts.simulationLevel > parameters::SIMULATION_DAYNIGHT;
}

// An empty condition equals no name, so this is false while no weather is held.
bool heldCondition(const FeedFacts& facts, std::string_view condition) {
    return weatherMode(facts) && facts.condition == condition;
}

} // namespace

bool levelNight(const FeedFacts& facts) {
    return isNightHour(facts.hour, facts.sunriseHour, facts.sunsetHour, TWILIGHT_HOURS);
}

int towerDifficulty(int level, const FeedFacts& facts) {
    constexpr int LOW_CREDIT = 3000;
    constexpr int HIGH_CREDIT = 15000;
    switch (level) {
    case 5:
        // Uses >= so that the weather mode, which ranks above day-and-night, follows the clock
        // too.
        if (facts.simulationLevel >= parameters::SIMULATION_DAYNIGHT && levelNight(facts))
            return 3;
        break;
    case 6:
        if (facts.credit < LOW_CREDIT)
            return 7;
        // The bounds belong to the upper band: a credit of 2999 gives 7, 3000 and 14999 give 6,
        // and 15000 gives 4.
        return facts.credit < HIGH_CREDIT ? 6 : 4;
    case 9:
        if (heldCondition(facts, "thunderstorm"))
            return 4;
        break;
    case 10:
        if (heldCondition(facts, "snow"))
            return 6;
        break;
    default:
        break;
    }
    return level;
}

// Returns a multiplier for THINNED_SHARE, not the share itself; 0 leaves the block whole.
double thinningFactor(const FeedFacts& facts) {
    if (facts.simulationLevel < parameters::SIMULATION_DAYNIGHT)
        return 1;
    // An empty condition differs from both names, so in the weather mode it also yields 0.
    if (weatherMode(facts) && facts.condition != "partly_cloudy" && facts.condition != "clear")
        return 0;
    const double midday = facts.sunriseHour + (facts.sunsetHour - facts.sunriseHour) * 0.5;
    // With sunrise at 6 and sunset at 21, midday is 13.5; at hour 12 the distance is 1.5 and the
    // factor 0.2 * 3.5 = 0.7. The cap of 4.99 keeps the factor just above 0 (0.002) however far
    // midday is.
    return 0.2 * (5 - std::min(4.99, std::abs(midday - facts.hour)));
}

double levelProgress(double worldX) {
    return math::mod(worldX, parameters::LEVEL_WIDTH) / parameters::LEVEL_WIDTH * 100;
}

double crystalChance(double progress, int spawnedCrystals) {
    // Crystal n of the level is centred on n equal shares of it, so the last one is centred on 100
    // and its chance nears 1 only at the level's end.
    const double centre = 100.0 * (spawnedCrystals + 1) / parameters::TOTAL_CRYSTALS;
    if (progress - centre > 0)
        return 1;
    // Ten points short of the centre gives exp(-0.5), about 0.61; twenty points short gives
    // exp(-2), about 0.14.
    return std::exp(-(progress - centre) * (progress - centre) / 200);
}

// populate() looks only at the head of the queue, so an item out of order would hold back nearer
// ones behind it.
void sortObjects(std::vector<PopulatorItem>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const PopulatorItem& a, const PopulatorItem& b) { return a.x < b.x; });
}

ObjectFeeder::ObjectFeeder(RunRecords& records, FeedSource& source, Random& random,
                           FeedTarget& target, std::function<FeedFacts()> facts, LogSink log)
    : records_(records), source_(source), random_(random), target_(target),
      facts_(std::move(facts)), log_(std::move(log)) {}

void ObjectFeeder::log(const std::string& line) const {
    if (log_)
        log_(line);
}

void ObjectFeeder::update() {
    const PopulatingVars& feed = records_.populatingVars;
    if (feed.objects_buffer < layoutMetrics.objects_populating_min_distance)
        getNextCollectables();
    if (feed.towers_buffer < layoutMetrics.towers_populating_min_distance)
        getNextTowers();
    // Runs after the refills, so that anything fetched within reach is inserted in the same frame.
    populate();
}

void ObjectFeeder::populate() {
    const double camera = records_.gameVars.world_X_offset;
    // There is no lower bound on x: an item that the camera has already passed is still handed
    // over rather than blocking the queue.
    while (!objectsToAdd_.empty() &&
           objectsToAdd_.front().x <= camera + layoutMetrics.objects_inserting_min_distance) {
        // Copied before the pop, which destroys the queued element.
        const PopulatorItem item = objectsToAdd_.front();
        objectsToAdd_.pop_front();
        if (item.family == ItemFamily::collectable)
            target_.addCollectable(item);
        else if (item.family == ItemFamily::placeholder)
            addPlaceholder(item);
        else
            log("UNKNOWN OBJECT: type=" + std::string(itemTypeName(item.type)) +
                " family=" + std::string(itemFamilyName(item.family)));
    }
    while (!towersToAdd_.empty() &&
           towersToAdd_.front().x <= camera + layoutMetrics.towers_inserting_min_distance) {
        const TowerSpec tower = towersToAdd_.front();
        towersToAdd_.pop_front();
        if (tower.family == ItemFamily::tower)
            target_.addTower(tower);
        else
            log("UNKNOWN TOWER: type=" +
                std::string(tower.type == TowerType::laser ? "laser" : "missile") +
                " family=" + std::string(itemFamilyName(tower.family)));
    }
}

void ObjectFeeder::getNextTowers() {
    PopulatingVars& feed = records_.populatingVars;
    const int level = records_.gameVars.current_level;
    const int target = towerDifficulty(level, facts_());
    log("Tower difficulty: targetLevel=" + utils::numberText(target));
    std::optional<TowerRow> row = source_.getTowers(target);
    if (!row || row->towers.empty()) {
        // The empty row's own width is only its margin; the feed keeps its own pace.
        feed.towers_offset += EMPTY_ROW_ADVANCE;
        feed.towers_buffer += EMPTY_ROW_ADVANCE;
        return;
    }
    for (TowerSpec& tower : row->towers) {
        // A row counts x from its own start; the offset is the world position where this row
        // begins.
        tower.x += feed.towers_offset;
        tower.y = layoutMetrics.tower_hoffset;
        // Level 5 flies missiles only, whatever difficulty its clock picked.
        if (level == 5)
            tower.type = TowerType::missile;
        towersToAdd_.push_back(tower);
    }
    // Offset and buffer grow by the same amount: the first says where the next row starts, the
    // second how much is stocked, which update() compares with its minimum.
    feed.towers_offset += row->width;
    feed.towers_buffer += row->width;
}

void ObjectFeeder::getNextCollectables() {
    PopulatingVars& feed = records_.populatingVars;
    GameVars& vars = records_.gameVars;
    std::optional<CollectableBlock> block = source_.getBlock(vars.current_level);
    // Without a block the width is 0, yet the feed still moves on by the minimum distance below,
    // so a source with nothing to give cannot hold it in place.
    const double width = block ? block->width : 0;
    if (block && !block->objects.empty()) {
        std::vector<PopulatorItem>& objects = block->objects;
        for (PopulatorItem& item : objects) {
            item.x += feed.objects_offset;
            // Blocks count y down from the band's top; the world counts it up.
            item.y =
                layoutMetrics.playable_area_hoffset + layoutMetrics.playable_area_height - item.y;
        }
        if (vars.current_level == 8) {
            const double f = thinningFactor(facts_());
            if (f > 0) {
                // A block of 50 objects at factor 0.7 loses round(50 * 0.4 * 0.7) = 14.
                const auto drop = static_cast<int>(
                    math::round(static_cast<double>(objects.size()) * THINNED_SHARE * f));
                for (int n = 0; n < drop && !objects.empty(); ++n) {
                    // The pick counts from 1, hence the minus one for the index. The upper bound
                    // is read again each round because the list shrinks.
                    const int pick = random_.random(1, static_cast<double>(objects.size()));
                    objects.erase(objects.begin() + (pick - 1));
                }
            }
        }
        sortObjects(objects);
        objectsToAdd_.insert(objectsToAdd_.end(), objects.begin(), objects.end());
    }
    feed.objects_offset += width + layoutMetrics.collectable_block_min_distance;
    feed.objects_buffer += width + layoutMetrics.collectable_block_min_distance;

    if (vars.spawnedCrystals >= parameters::TOTAL_CRYSTALS)
        return;
    // Progress is measured at the camera, not at the feed's offset, so the roll follows how far
    // the player has come and not where the crystal will stand.
    const double progress = levelProgress(vars.world_X_offset);
    const double chance = crystalChance(progress, vars.spawnedCrystals);
    log("cristallo #" + utils::numberText(vars.spawnedCrystals) +
        ": progress=" + utils::numberText(progress) + " spawnProb=" + utils::numberText(chance));
    // A failed roll changes nothing; the next block rolls again with a chance that has grown with
    // the progress.
    if (random_.random() > chance)
        return;
    // Counted when queued, not when collected, so a missed crystal is not offered again by this
    // roll.
    vars.spawnedCrystals += 1;
    const auto planned = static_cast<std::size_t>(vars.spawnedCrystals - 1);
    // The plan is indexed from 0, so the first crystal reads entry 0; a plan that is too short
    // falls back to type 1.
    const int type = planned < vars.plannedCrystals.size() ? vars.plannedCrystals[planned] : 1;
    // The offset already lies past the block just queued, so appending keeps the queue in
    // ascending x. The target level wraps after TOTAL_LEVELS: that level keeps its number and the
    // next one becomes 1.
    objectsToAdd_.push_back({
        .degree = type,
        .x = feed.objects_offset + CRYSTAL_SIZE / 2,
        .y = layoutMetrics.playable_area_hoffset +
             random_.random(0, layoutMetrics.playable_area_height),
        .type = WorldItem::crystal,
        .family = ItemFamily::collectable,
        .targetLevel = math::mod(vars.current_level - 1, parameters::TOTAL_LEVELS) + 1,
    });
    feed.objects_offset += CRYSTAL_SIZE + layoutMetrics.collectable_block_min_distance;
    feed.objects_buffer += CRYSTAL_SIZE + layoutMetrics.collectable_block_min_distance;
    log("cristallo #" + utils::numberText(vars.spawnedCrystals) + " tipo #" +
        utils::numberText(type) + " creato!");
}

// Builds a weighted list: each kind appears powerSlots times, so taking the front after a shuffle
// draws kinds in proportion to their slots. While a power runs the list is empty, which keeps
// placePowerUp() from placing one.
std::vector<WorldItem> ObjectFeeder::candidates() const {
    const GameVars& vars = records_.gameVars;
    if (vars.onPower)
        return {};
    const PowerLevels levels = vars.power_levels.value_or(PowerLevels{});
    std::vector<WorldItem> list;
    for (WorldItem kind : {WorldItem::star, WorldItem::shield, WorldItem::cloak, WorldItem::magnet,
                           WorldItem::life}) {
        const ItemType type = *runType(kind);
        // A first-tier cloak is not worth a slot.
        if (type == ItemType::cloak && levels.cloak <= 1)
            continue;
        list.insert(list.end(), static_cast<std::size_t>(powerSlots(type)), kind);
    }
    return list;
}

// Changes the item only when it becomes a power-up and returns true; on false the caller can still
// turn the untouched item into a letter.
bool ObjectFeeder::placePowerUp(PopulatorItem& item) {
    GameVars& vars = records_.gameVars;
    PlaceholdersVars& slots = records_.placeholdersVars;
    std::vector<WorldItem> list = candidates();
    const double progress = levelProgress(vars.world_X_offset);
    // The level is cut into maxInLevel equal slots, in percent. With 4 slots the width is 25, and
    // a progress of 60 falls in slot 2.
    const double width = 100.0 / slots.maxInLevel;
    const auto slot = static_cast<std::size_t>(std::floor(progress / width));
    // More entries than the slot's index means that this slot has been decided, and each slot is
    // decided once.
    if (slots.spawned.size() > slot)
        return false;
    // Slots passed without a decision count as empty.
    slots.spawned.resize(slot, PlaceholderSlot{});
    const auto entries = static_cast<double>(slots.spawned.size());
    // The list now holds exactly `slot` entries, so the bell is centred on the end of the current
    // slot. With 4 slots, progress 60 is 15 short of 75 and gives exp(-225 / 50), about 0.01;
    // progress 70 gives exp(-25 / 50), about 0.61.
    const double offCentre = progress - width * (entries + 1);
    // Returning here leaves the slot open, so a later placeholder in it may roll again.
    if (list.empty() ||
        std::exp(-offCentre * offCentre / (200.0 / slots.maxInLevel)) < random_.random())
        return false;

    PlaceholderSlot choice;
    if (random_.random() > POWER_UP_TRY) {
        utils::shuffle(list, random_);
        // The list is empty only in the level's first slot, which therefore never yields a
        // power-up.
        if (!slots.spawned.empty()) {
            const WorldItem kind = list.front();
            const ItemType type = *runType(kind);
            const int level = vars.power_levels.value_or(PowerLevels{}).level(type);
            const auto placed =
                std::count_if(slots.spawned.begin(), slots.spawned.end(),
                              [&](const PlaceholderSlot& s) { return s.power == type; });
            // With one of this type already placed and two collected at the current tier, the
            // chance is 100 - 10 - 40 = 50 percent. It can fall below 0, hence the clamp in the
            // test.
            const double chance = 100 - 10.0 * static_cast<double>(placed) -
                                  20.0 * vars.collected_objects.at(type, level).amount;
            if (std::max(chance, 0.0) / 100 > random_.random()) {
                item.type = kind;
                item.family = ItemFamily::collectable;
                item.degree = level;
                target_.addCollectable(item);
                choice.power = type;
            }
        }
    }
    // Recorded even when empty, which closes the slot to later placeholders.
    slots.spawned.push_back(choice);
    return choice.power.has_value();
}

// A letter needs a place beyond the current block and more than COMBO_DISTANCE past the last
// letter, and none comes once a combo has been completed.
void ObjectFeeder::placeComboLetter(PopulatorItem item) {
    GameVars& vars = records_.gameVars;
    if (vars.completedCombo > 0 || item.x <= vars.nextComboBlock ||
        item.x - vars.lastComboOffset <= parameters::COMBO_DISTANCE)
        return;
    // Cycles from 1 to COMBO_OBJECTS: with five letters, 4 leads to 5 and 5 back to 1. The degree
    // below tells which letter it is.
    vars.comboCounter = vars.comboCounter % parameters::COMBO_OBJECTS + 1;
    item.type = WorldItem::combo;
    item.family = ItemFamily::collectable;
    item.degree = vars.comboCounter;
    target_.addCollectable(item);
    vars.lastComboOffset = item.x;
    log("gameVars.lastComboOffset = " + utils::numberText(vars.lastComboOffset));
    if (vars.comboCounter >= parameters::COMBO_OBJECTS) {
        vars.comboCreated += 1;
        // The pause grows with every finished set: the first adds 2 * 0.75 = 1.5 level widths
        // times a factor from 0.5 to 1, the second 2.25. It is added to the previous block
        // position, not to the letter's place.
        vars.nextComboBlock += (vars.comboCreated + 1) * 0.75 * parameters::LEVEL_WIDTH *
                               (0.5 + 0.5 * random_.random());
        log("gameVars.nextComboBlock = " + utils::numberText(vars.nextComboBlock));
    }
}

void ObjectFeeder::addPlaceholder(PopulatorItem item) {
    if (!placePowerUp(item))
        placeComboLetter(item);
}

// Sets the offsets only; the buffers and queues are expected to be empty from reset().
void ObjectFeeder::start(double worldX) {
    records_.populatingVars.objects_offset = worldX + layoutMetrics.objects_start_offset;
    records_.populatingVars.towers_offset = worldX + layoutMetrics.towers_start_offset;
}

void ObjectFeeder::reset() {
    records_.populatingVars = {};
    // Items left queued would otherwise turn up in the next attempt at their old world positions.
    objectsToAdd_.clear();
    towersToAdd_.clear();
}

} // namespace wobbletrek::game
