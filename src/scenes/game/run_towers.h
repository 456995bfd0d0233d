/// The towers of the run as the feed places them and the crystal powers and the cloak reach them.
/// Kept apart from the feed, whose rows name the tower kinds in a table of their own.
#pragma once

#include "actors/character.h"
#include "actors/weapons.h"
#include "world/parallax.h"
#include "world/populator.h"

#include <memory>
#include <optional>

namespace wobbletrek {
class TowerKit;
} // namespace wobbletrek

namespace wobbletrek::game {

/// What holds a new tower back when it comes into view.
struct TowerStart {
    /// A freeze runs: the tower stands frozen for good.
    bool frozen = false;
    /// The cloak's power level while it runs.
    std::optional<int> cloak;
};

/// Holds both towers' sheets for the scene and makes the towers' figures.
class TowerMaker {
public:
    TowerMaker(FigureServices services, ParticleSink& particles, double scale);
    ~TowerMaker();

    /// A tower of power 1 to 3 in `parent`, engaged unless held back; none without its sheet.
    DisplayObject* make(Group& parent, TowerType type, int power, WeaponCallbacks callbacks,
                        const TowerStart& start);
    void dispose();

private:
    std::unique_ptr<TowerKit> kit_;
};

/// Every tower in view that stood by engages (the cloak ended).
void engageTowers(ParallaxWorld& world);
/// Every tower in view freezes.
void freezeTowers(ParallaxWorld& world);
/// Every tower in view blows up.
void explodeTowers(ParallaxWorld& world);

} // namespace wobbletrek::game
