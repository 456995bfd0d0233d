/*
 * Makes tower figures for the feed and passes commands to those already in the world. A new tower
 * freezes, stands by or engages as it is made; later commands reach it through the world's
 * "towers" group.
 */
#include "scenes/game/run_towers.h"

#include "actors/towers.h"

namespace wobbletrek::game {
namespace {

constexpr const char* TOWERS = "towers";

template <class Function>
void eachTower(ParallaxWorld& world, Function function) {
    // A missing group means nothing to do; a record with no figure, or one that is not a Tower, is
    // passed over.
    if (const auto records = world.getGroup(TOWERS))
        for (WorldObject* record : *records)
            if (auto* tower = dynamic_cast<Tower*>(record->displayObject()))
                function(*tower);
}

} // namespace

TowerMaker::TowerMaker(FigureServices services, ParticleSink& particles, double scale)
    : kit_(std::make_unique<TowerKit>(std::move(services), particles, scale)) {}

// Defined here because the header only declares TowerKit, and the unique_ptr needs the whole type
// to delete it.
TowerMaker::~TowerMaker() = default;

DisplayObject* TowerMaker::make(Group& parent, TowerType type, int power, WeaponCallbacks callbacks,
                                const TowerStart& start) {
    std::unique_ptr<Tower> made = kit_->newTower(
        {.type = static_cast<int>(type), .power = power, .callbacks = std::move(callbacks)});
    if (!made)
        return nullptr;
    Tower& tower = parent.adopt(std::move(made));
    tower.setReferencePoint(ReferencePoint::center);
    // The freeze is tested first, so a tower made under both a freeze and a cloak never engages
    // here.
    if (start.frozen) {
        tower.freeze();
    } else if (start.cloak) {
        // A weak cloak hides from nothing, a middling one from the missiles only.
        const int level = *start.cloak;
        // At level 3 a laser tower engages and the other kind waits; at 4 or 5 both wait for
        // engageTowers.
        if (level <= 2 || (level == 3 && tower.data().type == TowerType::laser))
            tower.engage();
    } else {
        tower.engage();
    }
    return &tower;
}

void TowerMaker::dispose() {
    kit_->dispose();
}

void engageTowers(ParallaxWorld& world) {
    eachTower(world, [](Tower& tower) {
        if (!tower.engaged() && !tower.data().frozen && !tower.data().exploded)
            tower.engage();
    });
}

void freezeTowers(ParallaxWorld& world) {
    eachTower(world, [](Tower& tower) { tower.freeze(); });
}

void explodeTowers(ParallaxWorld& world) {
    eachTower(world, [](Tower& tower) { tower.explode(); });
}

} // namespace wobbletrek::game
