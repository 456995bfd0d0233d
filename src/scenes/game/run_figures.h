/// The flight's members as the run's rules see them: a Character figure that the world shows for a
/// record, answered through the rules' `Figure`.
#pragma once

#include "actors/character.h"
#include "engine/core/callback.h"
#include "scenes/game/powers.h"
#include "world/parallax.h"

namespace wobbletrek::game {

/// Stands for one pilot's world record. Its Character exists only while the world shows the
/// record; without one every call does nothing.
class FlyerFigure : public Figure {
public:
    FlyerFigure(ParallaxWorld& world, WorldObject& record, int pilot);

    int pilot() const { return pilot_; }
    WorldObject* record() const { return record_.get(); }
    Character* character() const;
    bool shown() const { return character() != nullptr; }

    /// The figure plays its spin-out.
    bool spinning = false;
    /// It spins out after leaving the crew; a new member may fly the same pilot meanwhile.
    bool retired = false;

    Vec2 position() const override;
    void startShield(Millis duration) override;
    void stopShield() override;
    void startCloak(Millis duration) override;
    void stopCloak() override;
    void startMagnet(Millis duration) override;
    void stopMagnet() override;
    void startCombo(Millis duration) override;
    void stopCombo() override;
    void stopBoost() override;
    void startCrystal(Color color) override;
    void stopCrystal() override;
    void stopRegeneration() override;
    void lifeCollected() override;
    void speak(std::string_view voice) override;
    void onHit(double damage) override;
    void onProtectedHit(double damage) override;
    void destroyed() override;
    void setSpeed(double speed) override;
    /// A content position turned back into the world at the record's depth.
    void moveTo(Vec2 position) override;

private:
    ParallaxWorld* world_;
    Weak<WorldObject> record_;
    int pilot_;
};

} // namespace wobbletrek::game
