/// The feed plugged into the running scene: the populator's blocks and rows become world records
/// of collectables and towers, the collectables as figures that the pickups can take.
#pragma once

#include "engine/core/random.h"
#include "scenes/game/feeder.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/pickups.h"
#include "scenes/game/run_towers.h"
#include "shell/sprites.h"
#include "shell/translation.h"
#include "world/effects.h"
#include "world/populator.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace wobbletrek::game {

/// A collectable's figure in the world: its turning clip, and a crystal's ray lights or a combo
/// letter's number.
class ItemFigure : public Group, public Collectable {
public:
    ItemFigure(const SpriteSheet& sheet, wobbletrek::ItemType type, int power, Color baseColor);

    Vec2 position() const override { return localToContent(); }
    void hide() override { setVisibility(false); }
    /// A coin takes the colour of another tier and turns.
    void changePower(int tier) override;

    Color baseColor() const { return baseColor_; }
    /// Sizes the pictures so that the figure spans twice `half` at the world's scale 1.
    void fit(double half);
    /// A crystal's halo, behind its clip.
    void addRaylights(Display& display, Random& random, Color color);
    /// A combo letter's number, over its clip.
    void addLetter(Translation& translation, int index);

    void pause() override;
    void resume() override;
    void dispose() override;

private:
    wobbletrek::ItemType type_;
    Color baseColor_;
    SpriteClip* clip_ = nullptr;
    Group* letter_ = nullptr;
    Raylights* rays_ = nullptr;
};

/// The item sheets of the scene, by the item each one shows.
class ItemSheets {
public:
    explicit ItemSheets(const SpriteManager& sprites);
    const SpriteSheet* sheet(wobbletrek::ItemType type) const;
    void dispose();

private:
    std::map<wobbletrek::ItemType, SpriteSheet> sheets_;
};

/// The collectables the world shows now, as the pickups take them.
std::vector<Collectable*> liveCollectables(const ParallaxWorld& world);

/// Owns the populator, the feed and the towers' kit for one scene visit.
class RunFeed : public FeederPart, public FeedTarget, public Owner {
public:
    RunFeed(GameScene& scene, ParticleSink& particles);
    ~RunFeed() override;

    void update() override { feeder_.update(); }
    void reset() override { feeder_.reset(); }
    void setDifficulty(int difficulty) override { populator_.setDifficulty(difficulty); }

    void addCollectable(const PopulatorItem& item) override;
    void addTower(const TowerSpec& tower) override;

    ObjectFeeder& feeder() { return feeder_; }

private:
    struct Motion;
    FeedFacts facts() const;
    /// The figure of an item, or none while its own power runs or for an unknown kind.
    DisplayObject* makeItem(Group& parent, wobbletrek::ItemType type, int degree, double half);
    void step(WorldObject& record, Motion& motion);
    /// Pulls the item towards the hero while the magnet runs; moves the record.
    void pull(WorldObject& record, Motion& motion, Vec2 item, Vec2 hero, Millis now);

    GameScene& scene_;
    Populator populator_;
    PopulatorSource source_;
    ItemSheets sheets_;
    TowerMaker towers_;
    ObjectFeeder feeder_;
};

} // namespace wobbletrek::game
