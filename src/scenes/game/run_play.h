/// The run's rules plugged into the running scene: the pickups, powers, damage, wingmen and the
/// answers to the foes' weapons, over the scene's crew, with the scene as their stage and the
/// saved progress as their purse.
#pragma once

#include "scenes/game/damage.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/pickups.h"
#include "scenes/game/powers.h"
#include "scenes/game/start_bonus_panel.h"
#include "scenes/game/weapons_callbacks.h"
#include "scenes/game/wingmen.h"

#include <memory>

namespace wobbletrek::game {

/// What the rules ask of the scene: its clock, sounds, HUD, figures and effects.
class SceneStage : public Stage {
public:
    explicit SceneStage(GameScene& scene) : scene_(scene) {}
    void setBonusPanel(StartBonusPanel* panel) { bonusPanel_ = panel; }

    Millis now() const override { return scene_.now(); }
    void playSound(std::string_view id, const Cue& cue) override;
    void log(std::string_view line) override;
    std::string text(std::string_view key) const override;

    void showEnergy(double fraction) override;
    void showStarMeter(double progress) override;
    void showCoins() override;
    void setCrystalSlot(int type, int slot) override;
    void breatheCrystal(int slot, bool on) override;
    void suggest(std::string_view textKey, Millis duration) override;
    void gestureHint(std::string_view gesture, Millis duration) override;

    void engageTowers() override;
    void freezeTowers() override;
    void explodeFoes() override;
    void createFriend(int pilot, double xOffset) override { scene_.createFriend(pilot, xOffset); }
    void spinOut(Figure& figure, std::function<void()> done) override {
        scene_.spinOut(figure, std::move(done));
    }
    void removeFigure(Figure& figure) override { scene_.removeFigure(figure); }
    void emitExplosion(Vec2 at) override { scene_.emitExplosion(at); }
    void setMothershipExpression(std::string_view name) override;
    void justLoose() override { scene_.justLoose(); }
    void damageFlash() override { scene_.damageFlash(); }
    void crystalBurst(int type) override;
    double airDensity() const override;
    double lightIntensity() const override;

    void startBonusPanelUsed() override;
    void pauseEscape() override;
    void resumeEscape() override;
    void ask(const Question& question,
             std::function<void(std::optional<int> button)> answer) override;

private:
    GameScene& scene_;
    StartBonusPanel* bonusPanel_ = nullptr;
};

/// The saved progress as the pickups and start bonuses read and write it.
class SavedPurse : public Purse {
public:
    explicit SavedPurse(Services& services) : services_(services) {}

    std::int64_t credit() const override;
    void setCredit(std::int64_t credit) override;
    int bonusAmount(int storeId) const override;
    void setBonusAmount(int storeId, int amount) override;
    int price(int storeId) const override;
    int itemPower(std::string_view kind) const override;
    std::optional<int> statistic(std::string_view name) const override;
    int pilotStat(int pilot, std::string_view stat) const override;
    void updateAchievement(std::string_view id, int percent) override;

private:
    Services& services_;
};

/// Owns the rules of one scene visit; they work on the scene's records and crew.
class RunPlay : public PowersPart {
public:
    explicit RunPlay(GameScene& scene);

    void setCharacterPhase(PowerFlag kind, bool on) override;
    void collisionDetection(const FrameEvent& event) override;
    void crystalAnimation(int type) override;
    void newAttempt() override;
    void escapeFrame(std::optional<double> p) override;

    Powers& powers() { return powers_; }
    Wingmen& wingmen() { return wingmen_; }
    Damage& damage() { return damage_; }
    WeaponAnswers& weapons() { return weapons_; }
    StartBonusPanel& bonusPanel() { return *bonusPanel_; }

private:
    GameScene& scene_;
    SceneStage stage_;
    SavedPurse purse_;
    Powers powers_;
    Wingmen wingmen_;
    Damage damage_;
    Pickups pickups_;
    WeaponAnswers weapons_;
    std::unique_ptr<StartBonusPanel> bonusPanel_;
};

/// The scene's guarded weapon callbacks end here: the crew is seated before each answer.
class RunWeapons : public WeaponsPart {
public:
    RunWeapons(GameScene& scene, RunPlay& play) : scene_(scene), play_(play) {}

    SeekAnswer seek(std::string_view kind, Vec2 at, std::optional<double> angle) override;
    Struck check(Vec2 at, std::string_view kind, std::optional<double> angle) override;
    void hit(Vec2 at, double damage, std::string_view kind, std::optional<double> angle) override;

private:
    GameScene& scene_;
    RunPlay& play_;
};

} // namespace wobbletrek::game
