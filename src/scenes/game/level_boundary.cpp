// The run's level boundaries and its end: what the scene decides and saves when the camera
// passes the end of a run level, and when an attempt is over.

#include "scenes/game/attempt.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/hud.h"
#include "scenes/game/level_banner.h"
#include "scenes/game/outcome.h"
#include "scenes/game/pause_page.h"
#include "scenes/game/powers.h"
#include "scenes/game/scoring.h"
#include "scenes/game/tuning.h"
#include "scenes/game/tutorial.h"
#include "scenes/services.h"
#include "shell/utils.h"

namespace wobbletrek::game {
namespace {

namespace p = parameters;

/// The level whose daylight the "slightly mad" flight must see.
constexpr int DAYLIGHT_LEVEL = 5;

// Holds references to the four services, not copies, so the save functions that take it work on
// the scene's own progress.
ProgressAccess progressOf(Services& s) {
    return {.database = s.database,
            .gamestate = s.gamestate,
            .scoreboard = s.scoreboard,
            .store = s.store};
}

} // namespace

// Runs when a stretch of the flight ends. The steps down to the shift of current_level still speak
// of the level being left, and the steps after it of the level being entered, so moving a step
// across that point changes its meaning.
void GameScene::crossLevel() {
    GameVars& v = vars();
    Services& s = services_;
    // count_levels numbers the stretches flown, while current_level names the level shown, which
    // may come twice in a row. With count_levels at 4, stretch 4 is deleted, the count becomes 5,
    // and stretch 6 is built further down.
    world_->deleteLevel(v.count_levels);
    v.count_levels += 1;
    // Must be asked before the shift below: equal numbers mean that the condition for moving on
    // was not met and the same level follows. Only a real change of level resets the crystal
    // indicator.
    if (v.next_level != v.current_level) {
        if (auto* hud = dynamic_cast<Hud*>(hud_.get()))
            hud->crystalIndicator().reset();
    } else {
        v.level_repeated += 1;
        // The level comes again: the player is told what the next one asks for.
        if (tutorial_)
            tutorial_->suggestion().showCondition(s.translation.getLocalizedString(
                "level_description_01_" +
                utils::normalizeNumber(math::mod(v.current_level, p::TOTAL_LEVELS) + 1, 2)));
    }

    // current_level is still the level just finished here, so the achievement is judged on leaving
    // the level, with neither boost used so far.
    if (v.current_level == DAYLIGHT_LEVEL && v.savingBoostUsed <= 0 && v.fastRepairUsed <= 0) {
        bool daylight = true;
        // Below this simulation level the flight counts as being in daylight and no clock or
        // position is read.
        if (records_.simulationVars.simulationLevel >= p::SIMULATION_DAYNIGHT) {
            const DateRecord local = s.engine.clock().localNow();
            const ClockTime delay = s.gamestate.levelDelay(DAYLIGHT_LEVEL);
            const int hour = delayedHour(local.hour, local.min, delay);
            const GeoPosition at = s.whereabouts.getGPSPosition();
            // Only whole hours are compared, and strictly. With sunrise in hour 6 and sunset in
            // hour 18, the hours 7 to 17 count as day, while 6 and 18 do not.
            daylight = hour < s.weather.getSunset(at.latitude, at.longitude).hour &&
                       hour > s.weather.getSunrise(at.latitude, at.longitude).hour;
        }
        if (daylight)
            s.achievements.updateAchievement("slightlymad", 100);
    }

    // Each level is decided a stretch ahead; the distance flown counts into both conditions.
    const Bests& bests = runStart().bests;
    // The order matters, as each value is handed down before it is overwritten. With current 2 and
    // next 3, old becomes 2, current becomes 3, and the new next is decided starting from 3.
    v.old_level = v.current_level;
    v.current_level = v.next_level;
    v.next_level =
        s.gamestate.getNextLevel(v.current_level, levelConditions(v, v.count_levels, bests));
    // A look one stretch further, with the count raised by one to match. It is not kept: the next
    // crossing decides again, with the distance flown by then.
    const int far =
        s.gamestate.getNextLevel(v.next_level, levelConditions(v, v.count_levels + 1, bests));
    s.log("CREO NUOVO LIVELLO: gameVars.current_level=" + utils::numberText(v.current_level) +
          " gameVars.next_level=" + utils::numberText(v.next_level) +
          " far_level=" + utils::numberText(far));
    // The stretch now entered was built at an earlier point; this one lies beyond it, and is built
    // from its own level and the one expected after it.
    world_->createLevel(v.count_levels + 1, v.next_level, far);

    // Crystals and placeholders are counted per stretch, so the counters, the plan and the limit
    // start afresh even when the level repeats.
    v.spawnedCrystals = 0;
    v.plannedCrystals = planCrystals(runStart().maxCrystalType, s.engine.random());
    records_.placeholdersVars.spawned.clear();
    records_.placeholdersVars.maxInLevel = levelPlaceholders(v.power_levels);
    s.log("LEVEL MAX PLACEHOLDERS --> #" + utils::numberText(records_.placeholdersVars.maxInLevel));
    pausePage_->update();
    const std::string loop = s.gamestate.getLoopIndex(v.current_level);
    // A level with no loop of its own, or with the one already playing, leaves the music running
    // without a restart.
    if (!loop.empty() && loop != v.current_loop_index) {
        s.mixer.play(loop, {.channel = "ambient", .loops = SoundOptions::FOREVER});
        v.current_loop_index = loop;
    }
    // Difficulty follows the number of stretches flown, not the level's number, so a repeated
    // level still moves it on.
    if (feeder_)
        feeder_->setDifficulty(v.count_levels);

    // Tested after the shift, so it concerns the level just entered. A saved arrival raises the
    // unlocked count, which keeps the same level from arriving twice; levels past the last one
    // never arrive.
    if (v.current_level > s.gamestate.getUnlockedLevels() && v.current_level <= p::TOTAL_LEVELS)
        firstArrival();
    stretchAchievements();
}

// Works in three steps: the arrival is worked out as plain data, then saved, and only then applied
// to the run and announced. Nothing the player sees or earns may come before the save.
void GameScene::firstArrival() {
    GameVars& v = vars();
    Services& s = services_;
    // A pilot with no recorded starting energy gives 0 rather than a division by zero. Energy 30
    // from a start of 40 gives 0.75.
    const double energy = v.pilotStartEnergy > 0 ? v.pilot_energy / v.pilotStartEnergy : 0;
    // The qualification is needed: inside this method the plain name would find the member itself,
    // not the free function.
    const std::optional<FirstArrival> arrival = game::firstArrival(
        v.current_level,
        {.unlockedLevels = s.gamestate.getUnlockedLevels(),
         .simulationLevel = records_.simulationVars.simulationLevel,
         .powers = v.power_levels.value_or(PowerLevels{}),
         .unlockedPilots = static_cast<int>(s.gamestate.getUnlockedPilots().size()),
         .maxInFlight = s.gamestate.getMaxInFlight(),
         .energyFraction = energy,
         .wingmenAlive = crew_->flyingWingmen()});
    if (!arrival)
        return;
    // The unlock, the free item and the larger team are kept together or not at all; a save
    // that refused them pays nothing, and the level stays to be reached again.
    if (!saveFirstArrival(*arrival, progressOf(s))) {
        s.log("LIVELLO NON SALVATO #" + utils::numberText(arrival->level));
        return;
    }
    applyArrival(*arrival, v);
    s.events.notify("level_reached", EventDatum{static_cast<double>(arrival->level)});
    // Posted only for a level whose descriptor exists and carries an identifier for the network.
    if (const auto level = s.store.getLevelDescriptor(arrival->level);
        level && !level->facebook_id.empty()) {
        s.log("Posting new unlocked level #" + utils::numberText(arrival->level) +
              " on Facebook...");
        s.facebook.execGraph({.target = "me/wobbletrek:unlock",
                              .method = "POST",
                              .parameters = {{"level", level->facebook_id}}},
                             {}, ExecMode::queued, AccessType::app);
    }
    if (levelBanner_)
        levelBanner_->show(arrival->level);
    for (std::string_view achievement : arrival->achievements)
        s.achievements.updateAchievement(achievement, 100);
    // The banners come to rest under the HUD's top row, clear of the chase bar and the slots.
    double top = 0;
    // Without a Hud the cast yields null and the notices stay at the top edge, at 0.
    if (auto* hud = dynamic_cast<Hud*>(hud_.get()))
        top = hud->topRowBottom() + hudMargin(content_.height);
    if (arrival->coinBonus > 0)
        s.notifications.notify(utils::replace(s.translation.getLocalizedString(COIN_BONUS_BANNER),
                                              COIN_BONUS_PLACEHOLDER,
                                              std::to_string(arrival->coinBonus)),
                               {.color = COIN_BONUS_COLOR,
                                .icon = std::string(COIN_ICON),
                                .iconColor = COIN_ICON_COLOR,
                                .top = top});
    // A reward without a banner is still given by the save above; it is only not announced.
    for (const LevelReward& reward : arrival->rewards)
        if (reward.banner)
            s.notifications.notify(s.translation.getLocalizedString(reward.banner->text),
                                   {.color = reward.banner->color,
                                    .icon = std::string(LAND_ICON),
                                    .iconColor = reward.banner->iconColor,
                                    .top = top});
}

// Called at each crossing after the shift, so current_level is the level being entered:
// "untouchable" is first possible on entering level 4. The same achievement may be reported again
// at later crossings.
void GameScene::stretchAchievements() {
    const GameVars& v = vars();
    const AchievementVars& a = records_.achievementVars;
    Achievements& achievements = services_.achievements;
    if (a.neverDamaged && v.current_level > 3)
        achievements.updateAchievement("untouchable", 100);
    if (a.starPowerUsed <= 0 && v.savingBoostUsed <= 0 && v.fastRepairUsed <= 0)
        achievements.updateAchievement("niceandslow", 100);
    if (a.fastAndZibbus)
        achievements.updateAchievement("fastandzibbus", 100);
    if (a.neverTouched)
        achievements.updateAchievement("blinddate", 100);
    // One past the last level means that the whole set has been flown through.
    if (v.current_level == p::TOTAL_LEVELS + 1)
        achievements.updateAchievement("aroundtheworld", 100);
}

// Closes the attempt once and tells the rest of the game about it. False covers two cases: the
// attempt is not in a phase that can end, or its outcome could not be saved. In both, no
// achievement or event goes out.
bool GameScene::gameOver() {
    Services& s = services_;
    const std::optional<RunOutcome> outcome =
        finishRun(vars(), records_.achievementVars, runStart().bests, now());
    if (!outcome)
        return false;
    s.phone.setIdleTimer(true);
    if (!saveRunOutcome(*outcome, progressOf(s))) {
        s.log("PARTITA NON SALVATA");
        return false;
    }
    for (const AchievementUpdate& update : outcome->achievements)
        s.achievements.updateAchievement(update.identifier, update.percent);
    // Must follow the save, which puts this run's crystals into the game state; read earlier, the
    // total would lack them.
    s.achievements.updateAchievement("crystallator",
                                     crystallatorPercent(s.gamestate.getTotalCrystals()));
    for (const GameEvent& event : outcome->events)
        s.events.notify(event.name, event.datum ? EventDatum{*event.datum} : EventDatum{});
    return true;
}

} // namespace wobbletrek::game
