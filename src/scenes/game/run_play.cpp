/*
 * Joins the run's rules to the scene in both directions. The scene enters through RunPlay and
 * RunWeapons, which seat the crew before handing over to the powers, pickups or weapon answers.
 * The rules reach back out through SceneStage, for sounds, HUD, world and dialogs, and through
 * SavedPurse, for the saved progress. The stage looks up the HUD, tutorial, world and waves at
 * each call, and a request whose part is absent is skipped or answered with a default.
 */
#include "scenes/game/run_play.h"

#include "scenes/game/hud.h"
#include "scenes/game/run_feed.h"
#include "scenes/game/run_towers.h"
#include "scenes/game/scoring.h"
#include "scenes/game/tutorial.h"
#include "scenes/game/waves.h"
#include "scenes/services.h"

namespace wobbletrek::game {

// The stage.

void SceneStage::playSound(std::string_view id, const Cue& cue) {
    Services& s = scene_.services();
    SoundOptions options{.pitch = cue.pitch};
    // An empty channel leaves the default of SoundOptions in place.
    if (!cue.channel.empty())
        options.channel = cue.channel;
    if (cue.loop)
        options.loops = SoundOptions::FOREVER;
    if (cue.delay <= 0) {
        s.mixer.play(std::string(id), options);
        return;
    }
    // The timer fires after this call has returned, so the callback owns a copy of the id; the
    // string_view could point at freed text by then.
    s.engine.runtime().timers.performWithDelay(
        cue.delay,
        scene_.guarded([&s, sound = std::string(id), options] { s.mixer.play(sound, options); }));
}

void SceneStage::log(std::string_view line) {
    scene_.services().log(std::string(line));
}

std::string SceneStage::text(std::string_view key) const {
    return scene_.services().translation.getLocalizedString(key);
}

void SceneStage::showEnergy(double fraction) {
    if (HudPart* hud = scene_.hud())
        hud->updateEnergy(fraction);
}

// The second argument turns true once progress reaches 1, so 0.99 still counts as not full.
void SceneStage::showStarMeter(double progress) {
    if (HudPart* hud = scene_.hud())
        hud->updatePower(progress, progress >= 1);
}

void SceneStage::showCoins() {
    if (HudPart* hud = scene_.hud())
        hud->updateCoins(gainedCoins(scene_.vars()));
}

// The crystal indicator is reached through the concrete Hud, not through HudPart, so a null or
// different HUD part makes the cast fail and the call does nothing.
void SceneStage::setCrystalSlot(int type, int slot) {
    if (auto* hud = dynamic_cast<Hud*>(scene_.hud()))
        hud->crystalIndicator().setCrystal(type, true, slot);
}

void SceneStage::breatheCrystal(int slot, bool on) {
    if (auto* hud = dynamic_cast<Hud*>(scene_.hud()))
        hud->crystalIndicator().onCrystal(slot, on);
}

// The advice text and the hand belong to the tutorial, which the ordinary run borrows them from.
void SceneStage::suggest(std::string_view textKey, Millis duration) {
    if (Tutorial* tutorial = scene_.tutorial())
        tutorial->suggestion().showSuggestion(text(textKey), duration);
}

void SceneStage::gestureHint(std::string_view gesture, Millis duration) {
    if (Tutorial* tutorial = scene_.tutorial())
        tutorial->hints().startAnimation(gesture, duration);
}

void SceneStage::engageTowers() {
    // The game:: prefix is required: inside this method the plain name finds the member, which
    // takes no argument and hides the free function.
    if (World* world = scene_.world())
        game::engageTowers(world->parallax());
}

void SceneStage::freezeTowers() {
    if (World* world = scene_.world())
        game::freezeTowers(world->parallax());
}

// Towers and waves are handled independently, so a missing world does not keep the waves from
// exploding.
void SceneStage::explodeFoes() {
    if (World* world = scene_.world())
        explodeTowers(world->parallax());
    if (auto* waves = dynamic_cast<Waves*>(scene_.waves()))
        waves->explodeAll();
}

void SceneStage::setMothershipExpression(std::string_view name) {
    if (Mothership* ship = scene_.mothership())
        ship->setExpression(expressionNamed(name));
}

// The type makes no difference: each crystal gives the same explosion at the hero, and none
// appears while the hero has no screen position.
void SceneStage::crystalBurst(int type) {
    (void)type;
    if (const auto at = scene_.heroOnScreen())
        scene_.emitExplosion(*at);
}

// Without a world the density is 1, as is the light intensity below, so the rules get a usable
// number either way.
double SceneStage::airDensity() const {
    World* world = scene_.world();
    return world ? world->parallax().getAirDensity() : 1;
}

double SceneStage::lightIntensity() const {
    World* world = scene_.world();
    return world ? world->parallax().getLightIntensity() : 1;
}

void SceneStage::startBonusPanelUsed() {
    if (bonusPanel_)
        bonusPanel_->disable();
}

// While the player is asked to buy a bonus the row does not answer; the next escape frame
// enables it again unless one was taken.
void SceneStage::pauseEscape() {
    if (bonusPanel_)
        bonusPanel_->disable();
    scene_.holdEscape(true);
}

void SceneStage::resumeEscape() {
    scene_.holdEscape(false);
}

// The rules receive the clicked index less one: index 1 arrives as 0 and index 2 as 1. An index
// below 1, or an action other than a click, arrives as nullopt.
void SceneStage::ask(const Question& question,
                     std::function<void(std::optional<int> button)> answer) {
    scene_.services().engine.alerts().show(
        question.title, question.message, question.buttons,
        scene_.guarded([answer = std::move(answer)](const AlertEvent& event) {
            // A dismissal declines, as the first button does.
            if (event.action == AlertEvent::Action::clicked && event.index >= 1)
                answer(event.index - 1);
            else
                answer(std::nullopt);
        }));
}

// The purse.

std::int64_t SavedPurse::credit() const {
    return services_.gamestate.getCredit();
}

void SavedPurse::setCredit(std::int64_t credit) {
    services_.gamestate.setCredit(credit);
}

int SavedPurse::bonusAmount(int storeId) const {
    return services_.gamestate.getBonusAmount(storeId);
}

void SavedPurse::setBonusAmount(int storeId, int amount) {
    services_.gamestate.setBonusAmount(storeId, amount);
}

// An item the store does not know costs 0, the same answer as for a free one.
int SavedPurse::price(int storeId) const {
    const auto item = services_.store.getItemDescriptor(storeId);
    return item ? static_cast<int>(item->price) : 0;
}

int SavedPurse::itemPower(std::string_view kind) const {
    return services_.gamestate.getItemPower(kind);
}

// A statistic that was never recorded gives nullopt, which keeps it apart from one recorded as 0;
// pilotStat() below merges the two cases into 0.
std::optional<int> SavedPurse::statistic(std::string_view name) const {
    const StatisticsMap& statistics = services_.gamestate.getStatistics();
    const auto found = statistics.find(name);
    if (found == statistics.end())
        return std::nullopt;
    return static_cast<int>(found->second.amount);
}

int SavedPurse::pilotStat(int pilot, std::string_view stat) const {
    return services_.gamestate.getPilotStat(pilot, stat).value_or(0);
}

void SavedPurse::updateAchievement(std::string_view id, int percent) {
    services_.achievements.updateAchievement(id, percent);
}

// The rules.

RunPlay::RunPlay(GameScene& scene)
    : scene_(scene), stage_(scene), purse_(scene.services()),
      powers_(scene.records(), scene.crew(), stage_, purse_, scene.services().engine.random()),
      wingmen_(scene.records(), scene.crew(), stage_, powers_, purse_),
      damage_(scene.records(), scene.crew(), stage_, powers_, wingmen_, purse_),
      pickups_(scene.records(), scene.crew(), stage_, powers_, wingmen_, purse_),
      weapons_(scene.crew(), wingmen_, damage_),
      bonusPanel_(std::make_unique<StartBonusPanel>(scene.services(), *scene.layers().overlay,
                                                    scene.buttons(), powers_)) {
    // The panel needs powers_, and powers_ needs the stage, so the stage is built first and gets
    // the panel's pointer only here. Until then the pointer is null, which the stage's methods
    // check for. The member order in the class fixes this sequence.
    stage_.setBonusPanel(bonusPanel_.get());
    bonusPanel_->update(scene.vars().onTutorial);
}

void RunPlay::newAttempt() {
    bonusPanel_->update(scene_.vars().onTutorial);
}

// Without a value the row is disabled and also hidden. With one, enable() runs again on each call,
// which is how a row that the stage disabled comes back.
void RunPlay::escapeFrame(std::optional<double> p) {
    if (!p) {
        bonusPanel_->disable();
        bonusPanel_->hide();
        return;
    }
    bonusPanel_->enable();
    bonusPanel_->escapeFrame(*p);
}

// The crew is seated first because the powers were built on that same crew and act on it.
void RunPlay::setCharacterPhase(PowerFlag kind, bool on) {
    scene_.seatCrew();
    powers_.setCharacterPhase(kind, on);
}

void RunPlay::collisionDetection(const FrameEvent&) {
    World* world = scene_.world();
    if (!world)
        return;
    scene_.seatCrew();
    // The list holds plain pointers to figures of the world, so it is gathered anew for each check
    // and dropped when the call ends.
    const std::vector<Collectable*> items = liveCollectables(world->parallax());
    pickups_.collisionDetection(items);
    scene_.seatCrew();
}

void RunPlay::crystalAnimation(int type) {
    scene_.seatCrew();
    powers_.crystalAnimation(type);
}

// The weapons.

SeekAnswer RunWeapons::seek(std::string_view kind, Vec2 at, std::optional<double> angle) {
    scene_.seatCrew();
    // The answer is kept in a local so that the crew can be seated a second time, after the rules
    // have run and before the caller goes on. check() follows the same order.
    const SeekAnswer answer = play_.weapons().seek(kind, at, angle);
    scene_.seatCrew();
    return answer;
}

Struck RunWeapons::check(Vec2 at, std::string_view kind, std::optional<double> angle) {
    scene_.seatCrew();
    const Struck struck = play_.weapons().check(at, kind, angle);
    scene_.seatCrew();
    return struck;
}

// Gives no result, but the crew is still seated on both sides of the damage, as in the two queries
// above.
void RunWeapons::hit(Vec2 at, double damage, std::string_view kind, std::optional<double> angle) {
    scene_.seatCrew();
    play_.weapons().hit(at, damage, kind, angle);
    scene_.seatCrew();
}

} // namespace wobbletrek::game
