/// The hero's powers: switching them on and off with their exclusions, the combo, the start
/// bonuses of the escape and the three crystal powers, over the run's records and a stage that
/// the scene answers.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "scenes/game/run_records.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::game {

/// What the run's rules ask of a flying figure, the hero's or a wingman's. The scene answers it
/// with its Character figures; a test with a recorder.
class Figure {
public:
    virtual ~Figure() = default;
    /// In content units.
    virtual Vec2 position() const = 0;
    virtual void startShield(Millis duration) = 0;
    virtual void stopShield() = 0;
    virtual void startCloak(Millis duration) = 0;
    virtual void stopCloak() = 0;
    virtual void startMagnet(Millis duration) = 0;
    virtual void stopMagnet() = 0;
    virtual void startCombo(Millis duration) = 0;
    virtual void stopCombo() = 0;
    virtual void stopBoost() = 0;
    virtual void startCrystal(Color color) = 0;
    virtual void stopCrystal() = 0;
    virtual void stopRegeneration() = 0;
    virtual void lifeCollected() = 0;
    virtual void speak(std::string_view voice) = 0;
    virtual void onHit(double damage) = 0;
    virtual void onProtectedHit(double damage) = 0;
    virtual void destroyed() = 0;
    /// Takes the leader's speed when a wingman takes over.
    virtual void setSpeed(double speed) = 0;
    virtual void moveTo(Vec2 position) = 0;
};

/// A member of the flight: its pilot, its flight record and its figure, none while it has none.
struct Flyer {
    FriendPilot record;
    Figure* figure = nullptr;
};

/// The hero and the wingmen in their formation order.
struct Crew {
    Flyer hero;
    std::vector<Flyer> wingmen;

    /// Wingmen alive with a figure.
    int flyingWingmen() const;
    bool anyWingmanAlive() const;
};

/// How a sound is played.
struct Cue {
    std::string channel;
    double pitch = 1;
    Millis delay = 0;
    bool loop = false;
};

/// A question put to the player with two buttons; the answer is the index of the button pressed
/// (0 or 1), none when the alert was dismissed without one.
struct Question {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

/// What the run's rules ask of the scene: the clock, sounds, the HUD, the world's figures and the
/// effects. Everything but the clock may be ignored, which is what a test mostly does.
class Stage {
public:
    virtual ~Stage() = default;
    virtual Millis now() const = 0;

    virtual void playSound(std::string_view /*id*/, const Cue& /*cue*/) {}
    virtual void log(std::string_view /*line*/) {}
    virtual std::string text(std::string_view key) const { return std::string(key); }

    // The HUD.
    virtual void showEnergy(double /*fraction*/) {}
    virtual void showStarMeter(double /*progress*/) {}
    virtual void showCoins() {}
    virtual void setCrystalSlot(int /*type*/, int /*slot*/) {}
    virtual void breatheCrystal(int /*slot*/, bool /*on*/) {}
    virtual void startBonusPanelUsed() {}
    virtual void suggest(std::string_view /*textKey*/, Millis /*duration*/) {}
    virtual void gestureHint(std::string_view /*gesture*/, Millis /*duration*/) {}

    // The world.
    /// Towers held back by the cloak start.
    virtual void engageTowers() {}
    virtual void freezeTowers() {}
    /// Every shooting enemy, tower and wave carrier that can blow up does.
    virtual void explodeFoes() {}
    /// Makes a wingman of a pilot at that distance behind the hero.
    virtual void createFriend(int /*pilot*/, double /*xOffset*/) {}
    /// The spin-out of a destroyed figure; `done` runs when it ends.
    virtual void spinOut(Figure& /*figure*/, std::function<void()> done) { done(); }
    /// The figure leaves the world.
    virtual void removeFigure(Figure& /*figure*/) {}
    virtual void emitExplosion(Vec2 /*at*/) {}
    virtual void setMothershipExpression(std::string_view /*name*/) {}
    /// The run is lost.
    virtual void justLoose() {}
    /// Starts the damage flash, or starts it again.
    virtual void damageFlash() {}
    /// The particle bursts and the name of a crystal power.
    virtual void crystalBurst(int /*type*/) {}
    /// The world's air density and light intensity.
    virtual double airDensity() const { return 1; }
    virtual double lightIntensity() const { return 1; }

    // The escape, paused while the player is asked to buy a start bonus.
    virtual void pauseEscape() {}
    virtual void resumeEscape() {}
    virtual void ask(const Question& /*question*/,
                     std::function<void(std::optional<int> button)> answer) {
        answer(std::nullopt);
    }
};

/// What the pickups and start bonuses read of the saved progress and write back.
class Purse {
public:
    virtual ~Purse() = default;
    virtual std::int64_t credit() const = 0;
    virtual void setCredit(std::int64_t credit) = 0;
    virtual int bonusAmount(int storeId) const = 0;
    virtual void setBonusAmount(int storeId, int amount) = 0;
    /// The price in coins of a store item.
    virtual int price(int storeId) const = 0;
    virtual int itemPower(std::string_view kind) const = 0;
    /// The amount of a statistics entry, none when it is missing.
    virtual std::optional<int> statistic(std::string_view name) const = 0;
    virtual int pilotStat(int pilot, std::string_view stat) const = 0;
    virtual void updateAchievement(std::string_view id, int percent) = 0;
};

/// One start bonus as the HUD's panel shows it.
struct StartBonus {
    int storeId = 0;
    ItemType power = ItemType::magnet;
    Color color;
    bool active = false;
    /// Units owned when the bonuses were read: taking one costs no coins.
    bool owned = false;
    int price = 0;
};

/// The three start bonuses: magnetic, hidden and protected.
struct StartBonuses {
    StartBonus magnetic;
    StartBonus hidden;
    StartBonus protection;
};

/// Switches the hero's powers and runs the combo, the start bonuses and the crystal powers.
class Powers {
public:
    Powers(RunRecords& records, Crew& crew, Stage& stage, Purse& purse, Random& random);

    /// Sets a power's flag with its exclusions and stops the visuals of a power switched off;
    /// the caller starts those of a power switched on.
    void setCharacterPhase(PowerFlag kind, bool on);
    void comboCompleted();

    StartBonuses getStartBonuses() const;
    /// Takes a start bonus once per attempt: an owned unit, or bought after asking the player.
    void takeStartBonus(const StartBonus& bonus);
    /// Cleared for a new attempt.
    bool startBonusUsed() const { return startBonusUsed_; }
    void newAttempt() { startBonusUsed_ = false; }

    /// Starts crystal power 1 (regeneration), 2 (freeze) or 3 (explosion); nothing for another.
    void crystalAnimation(int type);

    /// The duration of a power at a tier.
    static Millis duration(ItemType power, int tier);

private:
    void loadStartBonus(const StartBonus& bonus);
    void stopOnCrew(void (Figure::*stop)());
    /// Ends a power that gives way to another, and says so in the log.
    void switchOff(bool running, PowerFlag kind, std::string_view name);

    RunRecords& records_;
    Crew& crew_;
    Stage& stage_;
    Purse& purse_;
    Random& random_;
    bool startBonusUsed_ = false;
};

} // namespace wobbletrek::game
