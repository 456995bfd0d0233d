// A flight of recording figures over a stage with a hand-set clock, for the run's rules.
#pragma once

#include "scenes/game/damage.h"
#include "scenes/game/pickups.h"
#include "scenes/game/powers.h"
#include "scenes/game/weapons_callbacks.h"
#include "scenes/game/wingmen.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::game::testing {

/// Notes what it is asked to show.
class RecordingFigure : public Figure {
public:
    explicit RecordingFigure(Vec2 at = {}) : at(at) {}

    // Reads the same field moveTo writes, so a figure sent to another place is measured there from
    // then on.
    Vec2 position() const override { return at; }
    // A start keeps the duration and a stop empties it, so a set value means the effect is showing
    // and tells how long it was asked to run. Nothing here ends it by time.
    void startShield(Millis d) override { shieldFor = d; }
    void stopShield() override { shieldFor.reset(); }
    void startCloak(Millis d) override { cloakFor = d; }
    void stopCloak() override { cloakFor.reset(); }
    void startMagnet(Millis d) override { magnetFor = d; }
    void stopMagnet() override { magnetFor.reset(); }
    void startCombo(Millis d) override { comboFor = d; }
    void stopCombo() override { comboFor.reset(); }
    void stopBoost() override { ++boostStops; }
    void startCrystal(Color c) override { crystal = c; }
    void stopCrystal() override { crystal.reset(); }
    void stopRegeneration() override { ++regenerationStops; }
    void lifeCollected() override { ++lives; }
    void speak(std::string_view v) override { voices.emplace_back(v); }
    void onHit(double) override { ++hits; }
    void onProtectedHit(double) override { ++protectedHits; }
    void destroyed() override { isDestroyed = true; }
    void setSpeed(double s) override { speed = s; }
    void moveTo(Vec2 p) override { at = p; }

    Vec2 at;
    std::optional<Millis> shieldFor, cloakFor, magnetFor, comboFor;
    std::optional<Color> crystal;
    int boostStops = 0, regenerationStops = 0, lives = 0, hits = 0, protectedHits = 0;
    std::vector<std::string> voices;
    bool isDestroyed = false;
    std::optional<double> speed;
};

/// A stage whose clock the test sets; spin-outs and questions wait until the test ends them.
class RecordingStage : public Stage {
public:
    // Moves only when a test assigns `clock`, so times taken during a call can be compared
    // exactly.
    Millis now() const override { return clock; }
    void playSound(std::string_view id, const Cue& cue) override {
        sounds.push_back({std::string(id), cue});
    }
    void showEnergy(double fraction) override { energy = fraction; }
    void showStarMeter(double progress) override { starMeter = progress; }
    void setCrystalSlot(int type, int slot) override { slots[slot] = type; }
    void breatheCrystal(int slot, bool on) override { breathing[slot] = on; }
    void suggest(std::string_view key, Millis) override { suggestions.emplace_back(key); }
    void gestureHint(std::string_view gesture, Millis d) override {
        hints.push_back({std::string(gesture), d});
    }
    void engageTowers() override { ++engaged; }
    void freezeTowers() override { ++frozen; }
    void explodeFoes() override { ++explosions; }
    // Notes the request first and then runs the hook, if one is set, which lets a test add the
    // wingman before the call returns.
    void createFriend(int pilot, double xOffset) override {
        created.push_back({pilot, xOffset});
        if (onCreate)
            onCreate(pilot);
    }
    // Holds `done` back until endSpinOuts, so whatever the rules do when a spin-out completes has
    // not happened before that.
    void spinOut(Figure& figure, std::function<void()> done) override {
        spinning.push_back({&figure, std::move(done)});
    }
    // Only notes the pointer. The figure itself lives on in the Flight, so tests can still read
    // it.
    void removeFigure(Figure& figure) override { removed.push_back(&figure); }
    void emitExplosion(Vec2 at) override { blasts.push_back(at); }
    void setMothershipExpression(std::string_view name) override { mothership = name; }
    void justLoose() override { ++lost; }
    void damageFlash() override { ++flashes; }
    void crystalBurst(int type) override { bursts.push_back(type); }
    void log(std::string_view line) override { logged.emplace_back(line); }
    double airDensity() const override { return 0.4; }
    double lightIntensity() const override { return 0.7; }
    void pauseEscape() override { paused = true; }
    void resumeEscape() override { paused = false; }
    // Keeps each question but only the newest answer callback: a second question replaces the
    // first one's.
    void ask(const Question& q, std::function<void(std::optional<int>)> answer) override {
        questions.push_back(q);
        pendingAnswer = std::move(answer);
    }

    /// Ends every spin-out now running.
    void endSpinOuts() {
        // Takes the list away before running it: a `done` that starts another spin-out then adds
        // to the emptied member, neither upsetting this loop nor being ended in the same round.
        auto ending = std::move(spinning);
        spinning.clear();
        for (auto& [figure, done] : ending)
            done();
    }
    bool playedSound(std::string_view id) const {
        for (const auto& [name, cue] : sounds)
            if (name == id)
                return true;
        return false;
    }
    // Searches from the newest back, so a repeated sound gives its latest cue. Throws when the
    // sound was never played. The reference points into `sounds`, and the next playSound may
    // invalidate it.
    const Cue& lastCue(std::string_view id) const {
        for (auto it = sounds.rbegin(); it != sounds.rend(); ++it)
            if (it->first == id)
                return it->second;
        throw std::logic_error("no such sound");
    }

    Millis clock = 100000;
    std::vector<std::pair<std::string, Cue>> sounds;
    // Empty until first shown, which tells "never shown" from a shown 0.
    std::optional<double> energy, starMeter;
    std::map<int, int> slots;
    std::map<int, bool> breathing;
    std::vector<std::string> suggestions;
    std::vector<std::string> logged;
    std::vector<std::pair<std::string, Millis>> hints;
    int engaged = 0, frozen = 0, explosions = 0, lost = 0, flashes = 0;
    std::vector<std::pair<int, double>> created;
    std::function<void(int)> onCreate;
    std::vector<std::pair<Figure*, std::function<void()>>> spinning;
    std::vector<Figure*> removed;
    std::vector<Vec2> blasts;
    std::string mothership;
    std::vector<int> bursts;
    bool paused = false;
    std::vector<Question> questions;
    std::function<void(std::optional<int>)> pendingAnswer;
};

// Money, prices and stats held in maps that the test fills. Reads go through find and never add an
// entry, and a missing key has its own default: 0 for a bonus or a pilot's stat, 500 for a price,
// 1 for an item's power.
class MemoryPurse : public Purse {
public:
    std::int64_t credit() const override { return coins; }
    void setCredit(std::int64_t c) override { coins = c; }
    int bonusAmount(int id) const override {
        const auto it = bonuses.find(id);
        return it == bonuses.end() ? 0 : it->second;
    }
    void setBonusAmount(int id, int amount) override { bonuses[id] = amount; }
    int price(int id) const override {
        const auto it = prices.find(id);
        return it == prices.end() ? 500 : it->second;
    }
    int itemPower(std::string_view kind) const override {
        const auto it = powers.find(std::string(kind));
        return it == powers.end() ? 1 : it->second;
    }
    // A missing statistic is nullopt, not 0, so the caller can tell the two apart.
    std::optional<int> statistic(std::string_view name) const override {
        const auto it = statistics.find(std::string(name));
        return it == statistics.end() ? std::nullopt : std::optional(it->second);
    }
    int pilotStat(int pilot, std::string_view stat) const override {
        const auto it = stats.find({pilot, std::string(stat)});
        return it == stats.end() ? 0 : it->second;
    }
    void updateAchievement(std::string_view id, int percent) override {
        achievements[std::string(id)] = percent;
    }

    std::int64_t coins = 0;
    std::map<int, int> bonuses;
    std::map<int, int> prices;
    std::map<std::string, int> powers;
    std::map<std::string, int> statistics;
    std::map<std::pair<int, std::string>, int> stats;
    std::map<std::string, int> achievements;
};

/// The hero, pilot 1, at (400, 160) with full energy 3, playing; wingmen are added by the test.
struct Flight {
    Flight() {
        records.gameVars.game_phase = GamePhase::playing;
        // The levels are optional, and tests write through -> without checking, so a value has to
        // be here.
        records.gameVars.power_levels = PowerLevels{};
        records.gameVars.pilotStartEnergy = 3;
        records.gameVars.pilot_energy = 3;
        records.gameVars.flightTeam = {1};
        // The crew points at the member `hero`, so a copied Flight would still use the figure of
        // the first one.
        crew.hero = {.record = {.pilot = 1}, .figure = &hero};
    }

    /// A wingman of `pilot` at `at` with `energy`.
    RecordingFigure& addWingman(int pilot, Vec2 at, double energy = 3) {
        // `figures` owns it and the crew only points to it. Each figure has its own allocation and
        // is not dropped when its wingman leaves the crew, so the returned reference holds as long
        // as the Flight does.
        figures.push_back(std::make_unique<RecordingFigure>(at));
        crew.wingmen.push_back({.record = {.pilot = pilot, .isAlive = true, .friendEnergy = energy},
                                .figure = figures.back().get()});
        if (std::ranges::find(records.gameVars.flightTeam, pilot) ==
            records.gameVars.flightTeam.end())
            records.gameVars.flightTeam.push_back(pilot);
        return *figures.back();
    }
    // Look the flyer up afresh after each hit rather than keeping the reference, because the list
    // changes when a wingman takes the lead or leaves. Throws once the pilot is no longer in it.
    Flyer& wingman(int pilot) {
        for (Flyer& flyer : crew.wingmen)
            if (flyer.record.pilot == pilot)
                return flyer;
        throw std::logic_error("no such wingman");
    }

    GameVars& vars() { return records.gameVars; }

    // Members are built in this order and destroyed in reverse. The rules objects take the
    // records, crew, stage and purse, and later ones take earlier ones (Damage needs Wingmen,
    // which needs Powers), so moving one up would hand it something not yet built.
    RunRecords records;
    RecordingFigure hero{{400, 160}};
    std::deque<std::unique_ptr<RecordingFigure>> figures;
    Crew crew;
    RecordingStage stage;
    MemoryPurse purse;
    // A fixed seed repeats the same draws on each run.
    Random random{7};
    Powers powers{records, crew, stage, purse, random};
    Wingmen wingmen{records, crew, stage, powers, purse};
    Damage damage{records, crew, stage, powers, wingmen, purse};
    Pickups pickups{records, crew, stage, powers, wingmen, purse};
    WeaponAnswers weapons{crew, wingmen, damage};
};

} // namespace wobbletrek::game::testing
