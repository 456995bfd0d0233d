/// The first flight a player makes: ten steps that teach the touch and both swipes on the run's
/// own level, with the hand showing each gesture, and then hand over to an ordinary run.
#pragma once

#include "actors/character.h"
#include "engine/core/callback.h"
#include "engine/core/events.h"
#include "scenes/game/gesture_hints.h"
#include "scenes/game/suggestion.h"
#include "world/populator.h"

#include <deque>
#include <memory>
#include <string>

namespace wobbletrek::game {

class Collectable;
class GameScene;

/// The script's steps. Each waits for one thing the player does; `done` is the end.
enum class TutorialStep {
    start = 0,
    lift = 1,
    coins = 2,
    boost = 3,
    boostEnds = 4,
    flowers = 5,
    towers = 6,
    crystals = 7,
    crystalPower = 8,
    repair = 9,
    done = 10,
};

/// Owns the hand, its hints and the advice text, which the ordinary run uses too, and runs the
/// script while the phase is `tutorial`. The tutorial feeds its own items and cannot be lost.
class Tutorial : public Owner {
public:
    /// `rings` makes the hand's rings. The hand and the text go into `overlay`, on top.
    Tutorial(GameScene& scene, Group& overlay, ParticleSink& rings);

    /// The frame step of the phase `tutorial`.
    void tutorialLoop(const FrameEvent& event);
    /// A touch ended in the tutorial: `swipe` as the scene classified it (-1 none, 0 left).
    void released(int swipe);
    /// A new attempt: what was queued and not yet placed goes.
    void reset();

    TutorialStep step() const;
    const std::deque<PopulatorItem>& objectsToAdd() const { return objectsToAdd_; }
    const std::deque<TowerSpec>& towersToAdd() const { return towersToAdd_; }
    GestureHints& hints() { return hints_; }
    SuggestionText& suggestion() { return suggestion_; }

    /// The key of text n: "tutorial_screen_" and n in three digits.
    static std::string textKey(int n);

private:
    void script(Millis t, Millis dt);
    void advance(TutorialStep to);
    void show(int text);
    void feedCollectable(wobbletrek::ItemType type, int gapLeast, int gapMost, int degreeLeast,
                         int degreeMost, int sizeLeast, int sizeMost);
    void feedTower(int gapLeast, int gapMost);
    void populate();
    void pickups();
    void take(Collectable& item);
    void finish();
    double energyRatio() const;

    GameScene& scene_;
    GestureHand hand_;
    GestureHints hints_;
    SuggestionText suggestion_;
    /// Placed once the camera comes near; in ascending x.
    std::deque<PopulatorItem> objectsToAdd_;
    std::deque<TowerSpec> towersToAdd_;
};

} // namespace wobbletrek::game
