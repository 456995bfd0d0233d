/*
 * Flies the tutorial in place of a normal run and leads the player through its steps, using the
 * scene's own records. Each frame tutorialLoop moves the hero, mothership and world, lets script
 * check whether the step is over, then puts queued items into the world and tests for pickups.
 * Steps change through advance, called from script, from released and when the hero reaches the
 * ceiling. The step number and tutorialCounter live in the scene's variables, and the counter
 * changes meaning with the step: swipes, items taken, or a start time.
 */
#include "scenes/game/tutorial.h"

#include "scenes/game/combo.h"
#include "scenes/game/feeder.h"
#include "scenes/game/flight.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/hud.h"
#include "scenes/game/pickups.h"
#include "scenes/game/scoring.h"
#include "scenes/game/tuning.h"
#include "scenes/services.h"

#include <algorithm>
#include <cstdio>

namespace wobbletrek::game {
namespace {

using WorldItem = wobbletrek::ItemType;
namespace p = parameters;

constexpr std::string_view NOTIFICATION = "NOTIFICATION_SOUND_INDEX";
/// The hits of the towers step: it ends once they have taken a quarter of the energy.
constexpr double HIT_RATIO = 0.75;
/// The tutorial cannot be lost: the energy never falls below this share.
constexpr double LEAST_ENERGY = 0.25;
// Compared with tutorialCounter in the flowers step, and take raises that for an item of any type.
constexpr int COINS_TO_TAKE = 10;
constexpr int CRYSTALS_TO_TAKE = 3;
constexpr Millis REPAIR_TIME = 5000;
constexpr Millis FLASH_TIME = 1000;
/// How far ahead of the camera the items of a step start, in screen widths.
constexpr double ITEMS_AHEAD = 10;
constexpr double TOWERS_AHEAD = 30;
/// The mothership keeps at least this far behind the hero.
constexpr double SHIP_BEHIND = 1000;
/// A share of the star meter per ms while the coins step waits for it to fill.
constexpr double METER_FILL = 0.00001;
// A tier 5 coin adds a tenth of the meter.
constexpr double METER_PER_COIN_TIER = 0.02;
constexpr double FOE_LOOK = 0.2;

} // namespace

Tutorial::Tutorial(GameScene& scene, Group& overlay, ParticleSink& rings)
    : scene_(scene),
      hand_(scene.services().engine.display(), overlay, scene.services().engine.runtime()),
      hints_(scene.services().engine.runtime(), scene.services().engine.display(), hand_, rings),
      suggestion_(scene.services().engine.display(), overlay, scene.services().translation,
                  scene.services().transition, scene.services().engine.runtime().timers) {}

// Number 1 gives "tutorial_screen_001_text".
std::string Tutorial::textKey(int n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", n);
    return "tutorial_screen_" + std::string(digits) + "_text";
}

// The stored number is clamped before the cast, so a value outside 0 to 10 becomes the first or
// last step.
TutorialStep Tutorial::step() const {
    return static_cast<TutorialStep>(std::clamp(scene_.vars().tutorialStep, 0, 10));
}

// A starting energy of 0 counts as full, which avoids the division.
double Tutorial::energyRatio() const {
    const GameVars& v = scene_.vars();
    return v.pilotStartEnergy > 0 ? v.pilot_energy / v.pilotStartEnergy : 1;
}

// Drops what is queued but not yet in the world; the step and its counter are left alone.
void Tutorial::reset() {
    objectsToAdd_.clear();
    towersToAdd_.clear();
    hints_.stopAnimation();
}

void Tutorial::tutorialLoop(const FrameEvent& event) {
    RunRecords& r = scene_.records();
    GameVars& v = r.gameVars;
    const Millis t = event.time;
    // A frame at the same or an earlier time is dropped, so dt is above 0 in everything below.
    if (t <= v.last_loop_update)
        return;
    const Millis dt = t - v.last_loop_update;
    HudPart* hud = scene_.hud();
    Character* figure = scene_.hero();
    Mothership* ship = scene_.mothership();

    const SpeedReport speed =
        updateSpeedAndPowers(v, {.baseSpeed = r.baseSpeed, .now = scene_.now(), .dt = dt});
    if (figure && speed.boostIntensity)
        figure->setBoostIntensity(*speed.boostIntensity);
    for (PowerFlag flag : speed.switchOff)
        scene_.switchPower(flag, false);
    if (speed.boostEnded && ship)
        ship->setExpression(Expression::angry);
    if (figure)
        figure->speed = v.character_speed;
    if (step() < TutorialStep::coins)
        v.mothership_speed = p::MOTHERSHIP_START_SPEED;

    // Raised before the HUD and the script read it. The floor of 0.25 lies under the 0.75 that
    // ends the towers step, so that step can still be completed.
    v.pilot_energy = std::max(v.pilot_energy, LEAST_ENERGY * v.pilotStartEnergy);
    if (hud)
        hud->updateEnergy(energyRatio());

    const double dx = v.character_speed * dt;
    v.world_X_offset += dx;
    v.world_Y_offset = 0;
    v.world_Z_offset = -p::CAMERA_START_DISTANCE;
    v.friends_X_offset = v.friends_Y_offset = v.friends_Z_offset = 0;
    v.distance_covered += dx;
    // The buffers measure how much fed stretch still lies ahead: flying uses it up here, and
    // script feeds more once it falls below the populating distance.
    r.populatingVars.objects_buffer -= dx;
    r.populatingVars.towers_buffer -= dx;

    WorldObject* heroRecord = scene_.heroObject();
    WorldObject* shipRecord = scene_.mothershipObject();
    bool ceiling = false;
    if (heroRecord) {
        const Body body =
            flyHero(r.physicsVars, {.y = heroRecord->y, .yVelocity = scene_.heroVelocity()},
                    v.isImpulsing, dt);
        scene_.setHeroVelocity(body.yVelocity);
        ceiling = body.y >= characterArea.ceiling();
        heroRecord->move(v.world_X_offset + characterArea.xoffset, body.y);
    }
    // Second way out of the lift step, besides the counted swipes in released.
    if (ceiling && step() == TutorialStep::lift)
        advance(TutorialStep::coins);

    // Without both records the lead stays full, so the figures do not turn to each other.
    double lead = 1;
    if (heroRecord && shipRecord) {
        shipRecord->move(shipRecord->x + v.mothership_speed * dt, shipRecord->y);
        // The tutorial hero cannot be caught: the mothership never comes within reach.
        const double heroX = heroRecord->x;
        // Keeps the ship between two limits: lagging too far, it is pulled up to exactly
        // max_distance; coming too near, it is pushed back. With the hero at 5000, a ship at 4500
        // goes back to 4000. The lead is taken after this correction, so the HUD shows the
        // corrected gap.
        if (heroX + mothershipArea.xoffset - shipRecord->x > mothershipArea.max_distance)
            shipRecord->move(heroX + mothershipArea.xoffset - mothershipArea.max_distance,
                             shipRecord->y);
        else if (shipRecord->x > heroX - SHIP_BEHIND)
            shipRecord->move(heroX - SHIP_BEHIND, shipRecord->y);
        lead = leadFraction(heroX, shipRecord->x);
    }
    if (hud) {
        hud->updateDistance(shownDistance(v.distance_covered));
        hud->updateProgress(lead);
    }
    if (figure) {
        const Size content = scene_.content();
        // Under a fifth of the full lead the two look at each other; otherwise the hero looks
        // towards the middle of the right edge.
        if (ship && lead < FOE_LOOK) {
            ship->lookAt(figure->localToContent(), lookAtDepth);
            figure->lookAt(ship->localToContent(), lookAtDepth);
        } else {
            figure->lookAt({content.width, content.height / 2}, lookAtDepth);
        }
    }

    // The level flown over and over: its stretch is built again ahead.
    if (World* world = scene_.world();
        world && v.world_X_offset - (v.count_levels - 1) * p::LEVEL_WIDTH > p::LEVEL_WIDTH) {
        // With count_levels at 1, passing one LEVEL_WIDTH deletes stretch 1, raises the count to 2
        // and builds stretch 3, so the stretch being entered is left untouched. The deletion must
        // come before the increment, as it uses the old number.
        world->deleteLevel(v.count_levels);
        v.count_levels += 1;
        v.old_level = v.current_level;
        v.next_level = v.current_level;
        world->createLevel(v.count_levels + 1, v.current_level, v.current_level);
    }

    // Runs after the buffers have shrunk and before populate, so an item queued now can enter the
    // world in this same frame.
    script(t, dt);

    const RegenerationStep regeneration = regenerate(v, t);
    if (regeneration.energyChanged && hud)
        hud->updateEnergy(energyRatio());
    if (regeneration.stopped && figure)
        figure->stopRegeneration();

    populate();
    pickups();
}

// Checks the end of the current step first and feeds only if it goes on, at most one item or tower
// a frame.
void Tutorial::script(Millis t, Millis dt) {
    GameVars& v = scene_.vars();
    const PopulatingVars& feed = scene_.records().populatingVars;
    const bool objectsLow = feed.objects_buffer < layoutMetrics.objects_populating_min_distance;
    switch (step()) {
    case TutorialStep::start:
        advance(TutorialStep::lift);
        break;
    case TutorialStep::lift:
        break;
    case TutorialStep::coins:
        // The meter also fills by itself, so the step ends even if no coin is caught: from empty
        // it takes 100,000 ms, less whatever coins add.
        v.boostProgress = std::min(1.0, v.boostProgress + METER_FILL * dt);
        if (HudPart* hud = scene_.hud())
            hud->updatePower(v.boostProgress, v.boostProgress >= 1);
        if (v.boostProgress >= 1) {
            advance(TutorialStep::boost);
            break;
        }
        // Gaps of 50 to 150, degrees 1 to 5 and sizes 0 to 2.
        if (objectsLow)
            feedCollectable(WorldItem::coin, 50, 150, 1, 5, 0, 2);
        break;
    case TutorialStep::boost:
        // This step and the next wait for onBoost to go on and then off again; neither feeds
        // anything.
        if (v.onBoost)
            advance(TutorialStep::boostEnds);
        break;
    case TutorialStep::boostEnds:
        if (!v.onBoost)
            advance(TutorialStep::flowers);
        break;
    case TutorialStep::flowers:
        if (v.tutorialCounter >= COINS_TO_TAKE) {
            advance(TutorialStep::towers);
            break;
        }
        if (objectsLow)
            feedCollectable(WorldItem::flower, 500, 1500, 2, 5, 0, 2);
        break;
    case TutorialStep::towers:
        // Ends on energy lost, not on a number of hits.
        if (energyRatio() <= HIT_RATIO) {
            advance(TutorialStep::crystals);
            break;
        }
        if (feed.towers_buffer < layoutMetrics.towers_populating_min_distance)
            feedTower(2000, 10000);
        break;
    case TutorialStep::crystals:
        if (v.tutorialCounter >= CRYSTALS_TO_TAKE) {
            advance(TutorialStep::crystalPower);
            break;
        }
        if (objectsLow)
            feedCollectable(WorldItem::crystal, 2000, 5000, 1, 1, 1, 1);
        break;
    // Nothing to check per frame: released ends this step.
    case TutorialStep::crystalPower:
        break;
    case TutorialStep::repair:
        // Here the counter holds the time at which advance began the repair.
        if (t - v.tutorialCounter >= REPAIR_TIME)
            advance(TutorialStep::done);
        break;
    case TutorialStep::done:
        break;
    }
}

void Tutorial::released(int swipe) {
    GameVars& v = scene_.vars();
    // The order of the conditions matters: the counter goes up only for a -1 swipe during the lift
    // step, and reaching 3 ends it. In other steps the counter belongs to items or times and must
    // not be touched.
    if (swipe == 0 && step() == TutorialStep::crystalPower)
        advance(TutorialStep::repair);
    else if (swipe == -1 && step() == TutorialStep::lift && ++v.tutorialCounter >= 3)
        advance(TutorialStep::coins);
}

void Tutorial::show(int text) {
    suggestion_.showSuggestion(scene_.services().translation.getLocalizedString(textKey(text)));
}

// Does everything a step needs on entry: stores the number, plays the notice unless the step is
// silent, then sets up text, hint, counter and feed. Entering done starts the ending at once.
void Tutorial::advance(TutorialStep to) {
    Services& s = scene_.services();
    GameVars& v = scene_.vars();
    PopulatingVars& feed = scene_.records().populatingVars;
    const double ahead = v.world_X_offset;
    const double W = scene_.content().width;
    v.tutorialStep = static_cast<int>(to);
    const bool silent =
        to == TutorialStep::lift || to == TutorialStep::boostEnds || to == TutorialStep::done;
    if (!silent)
        s.mixer.play(std::string(NOTIFICATION));
    // Text numbers do not follow the order of the steps: boost shows 5, flowers 4 and towers 3.
    switch (to) {
    case TutorialStep::lift:
        show(1);
        hints_.startAnimation("touch");
        break;
    case TutorialStep::coins:
        hints_.stopAnimation();
        show(2);
        // Restarts the feed ahead of the camera. The offset stands still while nothing is fed, so
        // without this new items could be placed where the hero has already flown. On a screen 480
        // wide they start 4800 ahead.
        feed.objects_offset = ahead + ITEMS_AHEAD * W;
        break;
    case TutorialStep::boost:
        // Removes only coins still queued; those already in the world stay and can be taken.
        objectsToAdd_.clear();
        hints_.startAnimation("dashRight");
        show(5);
        break;
    case TutorialStep::boostEnds:
        hints_.stopAnimation();
        break;
    case TutorialStep::flowers:
        show(4);
        v.tutorialCounter = 0;
        feed.objects_offset = ahead + ITEMS_AHEAD * W;
        break;
    case TutorialStep::towers:
        // Leaves the queue empty for the crystals step, whose items must not wait behind leftover
        // flowers.
        objectsToAdd_.clear();
        v.tutorialCounter = 0;
        feed.towers_offset = ahead + TOWERS_AHEAD * W;
        show(3);
        break;
    case TutorialStep::crystals:
        towersToAdd_.clear();
        v.tutorialCounter = 0;
        feed.objects_offset = ahead + ITEMS_AHEAD * W;
        show(6);
        break;
    case TutorialStep::crystalPower:
        objectsToAdd_.clear();
        hints_.startAnimation("dashLeft");
        v.tutorialCounter = scene_.now();
        show(8);
        break;
    case TutorialStep::repair:
        // Switches the counter from counting to a start time, which script compares with the frame
        // time.
        v.tutorialCounter = scene_.now();
        if (Character* figure = scene_.hero())
            figure->stopCrystal();
        scene_.crystalAnimation(1);
        if (Character* figure = scene_.hero())
            figure->startRegeneration();
        show(9);
        hints_.stopAnimation();
        break;
    case TutorialStep::done:
        finish();
        break;
    case TutorialStep::start:
        break;
    }
}

void Tutorial::feedCollectable(WorldItem type, int gapLeast, int gapMost, int degreeLeast,
                               int degreeMost, int sizeLeast, int sizeMost) {
    Random& random = scene_.services().engine.random();
    PopulatingVars& feed = scene_.records().populatingVars;
    const double gap = random.random(gapLeast, gapMost);
    const int degree = random.random(degreeLeast, degreeMost);
    const int size = random.random(sizeLeast, sizeMost);
    // Picks a height inside the playable band, measured down from its top edge.
    const double y = layoutMetrics.playable_area_hoffset + layoutMetrics.playable_area_height -
                     random.random(0, layoutMetrics.playable_area_height);
    objectsToAdd_.push_back({.degree = degree,
                             .size = static_cast<ItemSize>(size),
                             .x = gap + feed.objects_offset,
                             .y = y,
                             .type = type,
                             .family = ItemFamily::collectable});
    // The offset is where the next gap starts and the buffer is the length fed, so both must grow
    // by the same amount. From an offset of 4800 a gap of 100 puts the item at 4900, and the next
    // gap starts two cells beyond it.
    feed.objects_offset += gap + layoutMetrics.collectable_block_min_distance;
    feed.objects_buffer += gap + layoutMetrics.collectable_block_min_distance;
}

void Tutorial::feedTower(int gapLeast, int gapMost) {
    Random& random = scene_.services().engine.random();
    PopulatingVars& feed = scene_.records().populatingVars;
    const double gap = random.random(gapLeast, gapMost);
    const int degree = random.random(1, 3);
    towersToAdd_.push_back({.x = gap + feed.towers_offset,
                            .y = 0,
                            .type = TowerType::missile,
                            .family = ItemFamily::tower,
                            .degree = degree});
    // Towers use the same minimum spacing as collectables but keep their own offset and buffer.
    feed.towers_offset += gap + layoutMetrics.collectable_block_min_distance;
    feed.towers_buffer += gap + layoutMetrics.collectable_block_min_distance;
}

// Looks only at the front of each queue, which works because items are queued in rising x. Without
// a target the queues simply wait.
void Tutorial::populate() {
    FeedTarget* target = scene_.feedTarget();
    if (!target)
        return;
    const double camera = scene_.vars().world_X_offset;
    while (!objectsToAdd_.empty() &&
           objectsToAdd_.front().x <= camera + layoutMetrics.objects_inserting_min_distance) {
        // Copied, since pop_front destroys the queued element before the target receives it.
        const PopulatorItem item = objectsToAdd_.front();
        objectsToAdd_.pop_front();
        target->addCollectable(item);
    }
    while (!towersToAdd_.empty() &&
           towersToAdd_.front().x <= camera + layoutMetrics.towers_inserting_min_distance) {
        const TowerSpec tower = towersToAdd_.front();
        towersToAdd_.pop_front();
        target->addTower(tower);
    }
}

void Tutorial::pickups() {
    Character* figure = scene_.hero();
    World* world = scene_.world();
    if (!figure || !world)
        return;
    const auto records = world->parallax().getGroup("collectable");
    if (!records)
        return;
    const double reach = scene_.records().physicsVars.impact_min_distance;
    // The point tested lies one reach to the left of the hero's position.
    const Vec2 nose = figure->localToContent() - Vec2{reach, 0};
    for (WorldObject* record : *records) {
        auto* item = dynamic_cast<Collectable*>(record->displayObject());
        // Taken items are skipped by their flag, so one that is still in the group cannot count
        // twice.
        if (!item || item->collected || !item->kind || !item->kind->type || !item->radius)
            continue;
        const Vec2 at = item->position();
        // With a reach of 10 and a radius of 15, an item is taken at a distance of 35 or less.
        if (std::hypot(nose.x - at.x, nose.y - at.y) <= *item->radius + 2 * reach)
            take(*item);
    }
}

// Marks the item, books it in the records, then plays the effect of its type. The booking differs
// during a boost: the meter stays as it is and stars are not added to the amounts.
void Tutorial::take(Collectable& item) {
    Services& s = scene_.services();
    GameVars& v = scene_.vars();
    HudPart* hud = scene_.hud();
    const ItemType type = *item.kind->type;
    const int tier = std::clamp(item.power, 1, ITEM_TIERS);
    const Millis now = scene_.now();
    item.hide();
    item.collected = true;
    v.tutorialCounter += 1;
    Pickup& pickup = v.collected_objects.at(type, tier);
    std::optional<Millis> previous;
    if (v.onBoost) {
        if (type != ItemType::star) {
            pickup.amount += 1;
            pickup.timestamp = now;
        }
    } else {
        if (type == ItemType::star)
            v.boostProgress = 1;
        if (type == ItemType::coin) {
            // Must be read before the timestamp is overwritten below, because coinStep needs the
            // time of the coin before this one. During a boost it stays empty.
            previous = pickup.timestamp;
            v.boostProgress = std::min(1.0, v.boostProgress + METER_PER_COIN_TIER * tier);
        }
        if ((type == ItemType::star || type == ItemType::coin) && hud)
            hud->updatePower(v.boostProgress, v.boostProgress >= 1);
        pickup.amount += 1;
        pickup.timestamp = now;
    }
    if (hud)
        hud->updateCoins(gainedCoins(v));

    switch (type) {
    case ItemType::crystal: {
        if (tier > p::TOTAL_CRYSTALS)
            break;
        // Wraps the level into 1 to TOTAL_LEVELS, so the level after the last counts as 1 again.
        const int level = math::mod(v.current_level - 1, p::TOTAL_LEVELS) + 1;
        // The crystal indicator belongs to Hud, not to HudPart; another kind of HUD, or none,
        // gives null and only the display is skipped.
        auto* shown = dynamic_cast<Hud*>(hud);
        if (shown)
            shown->crystalIndicator().setCrystal(tier, true, 1);
        v.crystals_status.at(level, tier) = {.collected = true, .used = false};
        s.mixer.play("CRYSTAL_SOUND_INDEX", {.pitch = 2});
        Character* figure = scene_.hero();
        // A crystal already at work is stopped before the new one starts on the figure.
        if (v.onCrystal && figure)
            figure->stopCrystal();
        v.onCrystal = true;
        if (shown)
            shown->crystalIndicator().onCrystal(tier, true);
        if (figure) {
            const Color c = p::crystalColor(tier).value_or(WHITE);
            figure->startCrystal({c.r, c.g, c.b});
        }
        break;
    }
    case ItemType::coin:
        v.coin_sequence_amount = coinStep(v.coin_sequence_amount, previous, now);
        s.mixer.play("COIN_SOUND_INDEX",
                     {.channel = "coins", .pitch = coinPitch(v.coin_sequence_amount)});
        break;
    case ItemType::flower:
        if (!v.onBoost)
            s.mixer.play("FLOWER_SOUND_INDEX");
        break;
    case ItemType::star:
        if (!v.onBoost)
            s.mixer.play(std::string(NOTIFICATION), {.pitch = 1.8});
        break;
    default:
        break;
    }
}

// Input goes off first, so nothing can be pressed while the curtain closes. The closing work is
// kept in one action, run when the fade ends.
void Tutorial::finish() {
    Services& s = scene_.services();
    scene_.vars().tutorialCounter = 0;
    scene_.setTouchEnabled(false);
    scene_.buttons().disable();
    DisplayObject* curtain = scene_.flashCurtain();
    Action end = guarded([this] {
        Services& services = scene_.services();
        services.mixer.pause("music01");
        services.mixer.pause("music02");
        suggestion_.showSuggestion("");
        // The switch goes off both in the save and in memory before the restart, so the new game
        // does not find the tutorial still on.
        services.database.exec("UPDATE configuration SET value = ? WHERE name = 'tutorial'",
                               {std::int64_t{0}});
        services.gamestate.setSwitchState("tutorial", 0);
        scene_.restartGame();
    });
    // With no curtain, or if the transition does not start, the closing work runs at once;
    // otherwise the game would stay here with its input off.
    if (!curtain ||
        !s.transition.to(
            *curtain,
            {.time = FLASH_TIME, .alpha = 1, .transition = easing::inOutQuad, .onComplete = end}))
        end();
}

} // namespace wobbletrek::game
