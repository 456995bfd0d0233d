/*
 * Moves each enemy through two lives, first as a carrier record in the parallax world and then as
 * a shooter figure in the fire layer. A wave adds carriers; the world's destroy callback marks a
 * shown one as gone, and after a random delay it claims a free row and sends a shooter. The
 * shooter then runs through its own states on timers and positions. `enemiesLoop` drives both
 * lists and erases finished entries last, while `moveCarriers` drifts the carriers separately. The
 * count `aliveEnemies` in the shared records caps how many shooters are out at once.
 */
#include "scenes/game/waves.h"

#include "shell/utils.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::game {
namespace {

/// A carrier shows 0.15 units large whatever its depth.
constexpr double CARRIER_SHOWN_SIZE = 0.15;
constexpr double SHOOTER_SCALE = 0.25;
/// Content units per millisecond.
constexpr double SHOOTER_APPROACH_SPEED = 0.25;
// Slower than the approach: with a content width of 1000, flying in over half a width takes 2000
// ms and leaving over a full width takes 5000 ms.
constexpr double SHOOTER_QUIT_SPEED = 0.2;
// How long a shooter holds its place after firing, in milliseconds, before it turns to leave.
constexpr Millis SHOOT_PERIOD = 500;
constexpr double LOOK_FOCUS = 150;
constexpr Millis SEND_DELAY_MIN = 500;
constexpr Millis SEND_DELAY_MAX = 2500;
/// Carriers start at most three offsets behind the camera; one that falls further back has been
/// outrun, and one this far past the far edge has outrun the camera.
constexpr double REACH_OFFSETS = 4;

// A cloak at level 1 does not count, so shooters still fire at it. Absent power levels are read as
// a default `PowerLevels`.
bool isCloaked(const GameVars& vars) {
    return vars.onCloak && vars.power_levels.value_or(PowerLevels{}).cloak > 1;
}

} // namespace

// Rows count from 1, and the half step back lands on the middle of the band. With a height of 1000
// and six rows a band is 137.5, so row 1 centres on 143.75 and row 6 on 831.25.
double rowCentre(int row, double contentHeight) {
    const double band = 0.825 * contentHeight / enemiesArea.max;
    return 0.075 * contentHeight + (row - 0.5) * band;
}

// The limits split the 40 draws unevenly: 15 give 1000 ms, 8 give 750, 4 give 500, 7 give 300, 4
// give 200 and the last 2 give 100. A draw of 23 waits 750 ms, a draw of 24 waits 500.
Millis waitPeriodFor(int draw) {
    if (draw <= 15)
        return 1000;
    if (draw <= 23)
        return 750;
    if (draw <= 27)
        return 500;
    if (draw <= 34)
        return 300;
    if (draw <= 38)
        return 200;
    return 100;
}

// `content_` reads from `parts_`, not from the moved-from argument, which relies on `parts_` being
// declared before it in the class.
Waves::Waves(WaveParts parts)
    : parts_(std::move(parts)), content_{parts_.figures.display.contentWidth(),
                                         parts_.figures.display.contentHeight()} {}

Waves::~Waves() = default;

bool Waves::hasSpawns() const {
    return !carriers_.empty() || !shooters_.empty();
}

// Dividing by the scaling at the carriers' depth cancels the shrinking that the world applies
// there.
double Waves::carrierHalfSize() const {
    return CARRIER_SHOWN_SIZE / parts_.world.getScaling(enemiesArea.depth);
}

void Waves::createEnemiesWave() {
    const GameVars& vars = parts_.records.gameVars;
    // Levels past the last one reuse the last level's descriptor.
    const WaveDescriptor& wave =
        waveDescriptor(std::min(parameters::TOTAL_LEVELS, vars.current_level));
    // A level with no enemies, or with its range reversed, gets no wave.
    if (wave.min_enemies <= 0 || wave.min_enemies > wave.max_enemies)
        return;
    const int count = parts_.random.random(wave.min_enemies, wave.max_enemies);
    for (int n = 0; n < count; ++n) {
        const int power = parts_.random.random(wave.min_power, wave.max_power);
        // Behind the camera: the carriers drift faster than the hero flies and overtake it.
        const double x = vars.world_X_offset -
                         parts_.random.random(enemiesArea.xoffset, 3 * enemiesArea.xoffset);
        addCarrier(power, x);
    }
}

void Waves::addCarrier(int power, double x) {
    const double s = carrierHalfSize();
    const double y = parts_.random.random(0.5 * enemiesArea.yoffset, enemiesArea.yoffset);
    // The index is kept rather than a reference, because a later `push_back` may move the carriers
    // in memory.
    const std::size_t place = carriers_.size();
    carriers_.push_back({.power = power, .x = x, .y = y});
    // The record outlives no carrier: both callbacks find theirs by the record it holds.
    auto find = [this](const WorldObject* record) -> Carrier* {
        // A search at call time stays right after carriers have been erased or moved within the
        // vector; it gives null once the carrier has been dropped.
        for (Carrier& carrier : carriers_)
            if (carrier.object.get() == record)
                return &carrier;
        return nullptr;
    };
    WorldObject* record = parts_.world.addObject({
        .create = owner_.guarded([this, power, s](Group& parent) -> DisplayObject* {
            Group& figure = parent.add<Group>();
            figure.add<Enemy>(parts_.figures, EnemyOptions{.type = power, .scale = s});
            return &figure;
        }),
        .x = x,
        .y = y,
        .z = enemiesArea.depth,
        .xMin = x - s,
        .xMax = x + s,
        .yMin = y - s,
        .yMax = y + s,
        .group = GROUP,
        .lifecycle = 1,
    });
    // If the world gave no record this stays empty, and `outOfReach` then lets the carrier be
    // dropped at the next `dropFinished`.
    carriers_[place].object = record;
    // The world takes the figure down when the carrier leaves the view; the carrier then waits
    // to send. Set after the record exists, so that the callback knows which carrier it is.
    if (record)
        record->destroy = owner_.guarded([record, find] {
            if (Carrier* carrier = find(record)) {
                // The cast holds because the create callback above returns a `Group`.
                if (DisplayObject* figure = record->displayObject())
                    for (DisplayObject* child : static_cast<Group*>(figure)->children())
                        child->dispose();
                // Only a flying carrier changes, so a late takedown cannot send a waiting or
                // finished one back to the start of its delay.
                if (carrier->phase == CarrierPhase::flying)
                    carrier->phase = CarrierPhase::gone;
            }
        });
}

void Waves::moveCarriers(const FrameEvent& event, Millis dt) {
    // This is a step added to y on each call, not an offset from a base line; summed over the
    // frames it makes the carrier rise and sink with a period of about 2.5 seconds.
    const double bob =
        enemiesArea.yoffset * 0.001 * std::sin(0.0025 * static_cast<double>(event.time));
    for (Carrier& carrier : carriers_) {
        if (carrier.removed)
            continue;
        carrier.x += enemiesArea.speed * static_cast<double>(dt) * 2;
        carrier.y -= bob;
        // The carrier's own x and y advance even when the record has gone.
        if (WorldObject* record = carrier.object.get())
            record->move(carrier.x, carrier.y);
    }
}

void Waves::enemiesLoop(const FrameEvent& event) {
    const Millis now = event.time;
    // The first call, and the first after a reset, steps by 0; otherwise the whole clock reading
    // would count as one frame and throw the shooters across the screen.
    const Millis dt = lastLoop_ > 0 ? now - lastLoop_ : 0;
    lastLoop_ = now;
    // A shooter sent here takes its first step in the same frame. Erasing comes last, so neither
    // loop loses entries while walking its vector.
    stepCarriers(now);
    stepShooters(now, dt);
    dropFinished();
}

void Waves::stepCarriers(Millis now) {
    EnemiesVars& enemies = parts_.records.enemiesVars;
    for (Carrier& carrier : carriers_) {
        if (carrier.phase == CarrierPhase::done)
            continue;
        // Tested before the phase, so a carrier hit by `explodeAll` ends here even if its takedown
        // has just marked it gone, and sends nothing.
        if (carrier.removed) {
            carrier.phase = CarrierPhase::done;
        } else if (carrier.phase == CarrierPhase::gone) {
            // The delay is drawn once, on leaving `gone`. At 10000 with a draw of 800 the carrier
            // may send from the first frame later than 10800, provided fewer than the maximum are
            // alive.
            carrier.phase = CarrierPhase::waiting;
            carrier.spawnAt = now + parts_.random.random(SEND_DELAY_MIN, SEND_DELAY_MAX);
        } else if (carrier.phase == CarrierPhase::waiting && carrier.spawnAt < now &&
                   enemies.aliveEnemies < enemiesArea.max) {
            // With every row held the carrier tries again next frame.
            if (const std::optional<int> row = freeRow())
                send(carrier, *row, now);
        }
    }
}

// A row stays taken until its shooter is removed, so one that is still leaving blocks it.
// Shuffling the free rows makes the front one a random pick.
std::optional<int> Waves::freeRow() {
    std::vector<int> rows;
    for (int row = 1; row <= enemiesArea.max; ++row) {
        const bool taken = std::any_of(shooters_.begin(), shooters_.end(), [row](const Shooter& s) {
            return s.position == row && s.status != ShooterStatus::removed;
        });
        if (!taken)
            rows.push_back(row);
    }
    utils::shuffle(rows, parts_.random);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

void Waves::send(Carrier& carrier, int row, Millis now) {
    carrier.phase = CarrierPhase::done;
    carrier.position = row;
    const double W = content_.width;
    Shooter shooter{
        .power = carrier.power,
        .position = row,
        .startX = 0.85 * W,
        .startY = rowCentre(row, content_.height),
        .startT = now,
        .waitPeriod = waitPeriodFor(parts_.random.random(1, 40)),
    };
    // Starts at 1.35 widths, beyond the right edge, and flies left to its place at 0.85.
    shooter.x = shooter.startX + 0.5 * W;
    shooter.y = shooter.startY;
    Enemy& figure =
        parts_.layer.add<Enemy>(parts_.figures, EnemyOptions{.type = carrier.power,
                                                             .scale = SHOOTER_SCALE,
                                                             .particleLayer = &parts_.layer,
                                                             .callbacks = parts_.callbacks});
    figure.setPosition(shooter.x, shooter.y);
    figure.setExpression(Expression::intimidating);
    figure.setDirection(Facing::left);
    shooter.figure = figure;
    shooters_.push_back(shooter);
    // Counted at once, so the next carrier in the same `stepCarriers` pass already sees the new
    // total.
    parts_.records.enemiesVars.aliveEnemies += 1;
}

void Waves::stepShooters(Millis now, Millis dt) {
    const double W = content_.width;
    const double H = content_.height;
    const auto elapsed = [now](Millis since) { return static_cast<double>(now - since); };
    for (auto it = shooters_.rbegin(); it != shooters_.rend(); ++it) {
        Shooter& s = *it;
        Enemy* figure = s.figure.get();
        switch (s.status) {
        case ShooterStatus::approaching:
            if (s.x <= s.startX) {
                // The last step may overshoot, so x is set exactly to the place the hover sways
                // around.
                s.x = s.startX;
                s.status = ShooterStatus::waiting;
                s.startWait = now;
                if (figure)
                    figure->setExpression(Expression::happy);
            } else {
                s.x -= static_cast<double>(dt) * SHOOTER_APPROACH_SPEED;
            }
            break;
        case ShooterStatus::waiting:
            if (now - s.startWait > s.waitPeriod) {
                s.status = ShooterStatus::shooting;
                s.startShoot = now;
                if (figure) {
                    figure->setExpression(Expression::angry);
                    // A strong cloak hides the hero: the saucer goes through the motions only.
                    if (!isCloaked(parts_.records.gameVars))
                        figure->shoot({-s.x, s.y});
                }
            } else {
                // A sway of half a percent of the width to either side; x then stays where it is
                // while the shooter is firing.
                s.x = s.startX + 0.005 * W * std::sin(0.005 * elapsed(s.startT));
            }
            break;
        case ShooterStatus::shooting:
            if (now - s.startShoot > SHOOT_PERIOD) {
                s.status = ShooterStatus::quitting;
                if (figure)
                    figure->setExpression(Expression::wow);
            }
            break;
        case ShooterStatus::quitting:
            // Leaves to the right until a full width past its hover place, then is taken down in
            // the next frame.
            if (s.x >= s.startX + W)
                s.status = ShooterStatus::removing;
            else
                s.x += static_cast<double>(dt) * SHOOTER_QUIT_SPEED;
            break;
        case ShooterStatus::removing:
            removeShooter(s);
            break;
        case ShooterStatus::removed:
            break;
        }
        // With its figure lost a shooter still runs through its states, so its row and its share
        // of `aliveEnemies` are given back. A shooter removed just above must not have its figure
        // touched again.
        if (s.status == ShooterStatus::removed || !figure)
            continue;
        // Computed from the row centre each time, so it does not drift: with a height of 1000 it
        // moves 25 either way, well inside a band of 137.5.
        if (s.status != ShooterStatus::removing)
            s.y = s.startY + 0.025 * H * std::sin(0.003 * elapsed(s.startT));
        figure->setPosition(s.x, s.y);
        const std::optional<Vec2> hero = parts_.hero ? parts_.hero() : std::nullopt;
        // Without a hero position the shooter looks level to the left, at x 0 on its own height.
        figure->lookAt(hero.value_or(Vec2{0, s.y}), LOOK_FOCUS);
    }
    // The missiles of the layer go once they have faded out.
    for (DisplayObject* child : parts_.layer.children()) {
        // The layer holds the shooters' figures too; the cast picks out the missiles.
        auto* missile = dynamic_cast<Missile*>(child);
        if (missile && missile->getTransparency() <= 0) {
            missile->dispose();
            missile->removeSelf();
        }
    }
}

void Waves::removeShooter(Shooter& shooter) {
    if (Enemy* figure = shooter.figure.get()) {
        figure->dispose();
        figure->removeSelf();
    }
    shooter.status = ShooterStatus::removed;
    EnemiesVars& enemies = parts_.records.enemiesVars;
    // The floor matters when a reset follows `explodeAll` before the next `dropFinished`: the
    // count is already 0 and the marked shooters are still listed.
    enemies.aliveEnemies = std::max(0, enemies.aliveEnemies - 1);
}

bool Waves::outOfReach(const Carrier& carrier) const {
    if (carrier.phase != CarrierPhase::flying)
        return false;
    const WorldObject* record = carrier.object.get();
    if (!record)
        return true;
    // A carrier that has been shown is left to the destroy callback, which starts its sending.
    if (record->births() > 0)
        return false;
    const Vec3 camera = parts_.world.getCameraPosition();
    // The width of the view in world units at the carriers' depth.
    const double span = content_.width / parts_.world.getScaling(enemiesArea.depth - camera.z);
    // With an offset of 10, carriers start 10 to 30 behind the camera and are given up beyond 40,
    // so a fresh one is not dropped at once.
    const double reach = REACH_OFFSETS * enemiesArea.xoffset;
    return record->xMax < camera.x - reach || record->xMin > camera.x + span + reach;
}

void Waves::dropFinished() {
    std::erase_if(carriers_, [this](const Carrier& carrier) {
        if (carrier.phase == CarrierPhase::done)
            return true;
        if (!outOfReach(carrier))
            return false;
        // The record goes with its carrier; left in the world, it would have nothing to move it.
        if (const WorldObject* record = carrier.object.get())
            parts_.world.removeObject(record->id());
        return true;
    });
    std::erase_if(shooters_, [](const Shooter& s) { return s.status == ShooterStatus::removed; });
}

void Waves::explodeAll() {
    for (Carrier& carrier : carriers_) {
        // Carriers and shooters are only marked here, and the next `enemiesLoop` erases them.
        carrier.removed = true;
        if (const WorldObject* record = carrier.object.get())
            parts_.world.removeObject(record->id());
    }
    for (Shooter& shooter : shooters_) {
        if (Enemy* figure = shooter.figure.get()) {
            figure->explode();
            figure->dispose();
            figure->removeSelf();
        }
        shooter.status = ShooterStatus::removed;
    }
    parts_.records.enemiesVars.aliveEnemies = 0;
}

void Waves::reset() {
    // Records are removed while the carriers still hold them; after the clear there would be no
    // way to reach them from here.
    for (Carrier& carrier : carriers_)
        if (const WorldObject* record = carrier.object.get())
            parts_.world.removeObject(record->id());
    carriers_.clear();
    for (Shooter& shooter : shooters_)
        removeShooter(shooter);
    shooters_.clear();
    // Missiles go whether or not they have faded, so none carries over into the next attempt.
    for (DisplayObject* child : parts_.layer.children())
        if (dynamic_cast<Missile*>(child)) {
            child->dispose();
            child->removeSelf();
        }
    parts_.records.enemiesVars.next_wave = 0;
    parts_.records.enemiesVars.aliveEnemies = 0;
    lastLoop_ = 0;
}

void Waves::pause() {
    for (DisplayObject* child : parts_.layer.children())
        child->pause();
}

void Waves::resume() {
    for (DisplayObject* child : parts_.layer.children())
        child->resume();
}

} // namespace wobbletrek::game
