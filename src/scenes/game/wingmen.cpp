#include "scenes/game/wingmen.h"

#include "scenes/game/flight.h"
#include "scenes/game/tuning.h"
#include "shell/parameters.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::game {

namespace p = parameters;

namespace {
constexpr std::string_view DESTROYED_SOUND = "CHARDESTROYED_SOUND_INDEX";

Flyer* byPilot(Crew& crew, int pilot) {
    const auto found = std::ranges::find_if(
        crew.wingmen, [pilot](const Flyer& flyer) { return flyer.record.pilot == pilot; });
    return found == crew.wingmen.end() ? nullptr : &*found;
}
} // namespace

Wingmen::Wingmen(RunRecords& records, Crew& crew, Stage& stage, Powers& powers, Purse& purse)
    : records_(records), crew_(crew), stage_(stage), powers_(powers), purse_(purse) {}

void Wingmen::remove(int pilot) {
    const auto found = std::ranges::find_if(
        crew_.wingmen, [pilot](const Flyer& flyer) { return flyer.record.pilot == pilot; });
    if (found == crew_.wingmen.end())
        return;
    Figure* figure = found->figure;
    crew_.wingmen.erase(found);
    if (figure)
        stage_.removeFigure(*figure);
}

void Wingmen::damage(int pilot, double damage, WingmanHit how) {
    Flyer* wingman = byPilot(crew_, pilot);
    if (!wingman || !wingman->record.isAlive)
        return;
    FriendPilot& record = wingman->record;
    record.friendEnergy = std::max(0.0, record.friendEnergy - damage);
    const GameVars& vars = records_.gameVars;
    if (vars.onShield || vars.onCombo) {
        if (wingman->figure)
            wingman->figure->onProtectedHit(1);
        return;
    }
    if (record.friendEnergy > 0)
        return;
    Figure* figure = wingman->figure;
    if (!figure) {
        remove(pilot);
        return;
    }
    if (how == WingmanHit::seek)
        stage_.emitExplosion(figure->position());
    figure->destroyed();
    stage_.playSound(DESTROYED_SOUND, {});
    record.isAlive = false;
    // Looked up again by its pilot at the end: others may have left the list meanwhile.
    stage_.spinOut(*figure, [this, pilot] { remove(pilot); });
}

void Wingmen::switchCharacter() {
    const auto next = std::ranges::find_if(
        crew_.wingmen, [](const Flyer& flyer) { return flyer.figure && flyer.record.isAlive; });
    if (next == crew_.wingmen.end())
        return;
    Flyer leader = *next;
    crew_.wingmen.erase(next);

    GameVars& vars = records_.gameVars;
    const Flyer previous = crew_.hero;
    leader.figure->setSpeed(vars.character_speed);
    leader.record.yVelocity = previous.record.yVelocity;
    const Vec2 place =
        previous.figure ? previous.figure->position() : Vec2{previous.record.x, previous.record.y};
    leader.record.x = previous.record.x;
    leader.record.y = previous.record.y;
    leader.figure->moveTo(place);

    // The crew is whole again before anything can call out: switching the powers off below
    // engages the towers, whose aim makes the scene seat its crew afresh, and a pilot then in
    // neither place would lose its figure.
    crew_.hero = leader;
    if (Figure* figure = previous.figure) {
        // The powers end with the old leader's figure, as they do with the flight's below.
        figure->stopBoost();
        figure->stopShield();
        figure->stopCloak();
        figure->stopMagnet();
        stage_.emitExplosion(figure->position());
        figure->destroyed();
        stage_.playSound(DESTROYED_SOUND, {});
        stage_.spinOut(*figure, [this, figure] { stage_.removeFigure(*figure); });
    }

    const int pilot = leader.record.pilot;
    const int agility = purse_.pilotStat(pilot, "agility");
    const PhysicsVars physics = physicsFor(agility);
    records_.physicsVars.gravity = physics.gravity;
    records_.physicsVars.acceleration = physics.acceleration;
    records_.physicsVars.impulse = physics.impulse;
    records_.physicsVars.real_impulse = physics.real_impulse;
    vars.pilotStartEnergy = startEnergyFor(purse_.pilotStat(pilot, "energy"));
    vars.pilot_energy = leader.record.friendEnergy;
    records_.baseSpeed = baseSpeedFor(purse_.pilotStat(pilot, "speed"));
    vars.character_speed = records_.baseSpeed;
    records_.leaderPilot = pilot;
    stage_.showEnergy(vars.pilotStartEnergy > 0 ? vars.pilot_energy / vars.pilotStartEnergy : 0);

    // A running combo goes on with the new leader.
    for (PowerFlag power :
         {PowerFlag::boost, PowerFlag::shield, PowerFlag::cloak, PowerFlag::magnet})
        powers_.setCharacterPhase(power, false);

    if (!vars.onCrystal)
        return;
    // The glow of a crystal waiting to be spent goes out; the crystal itself stays unspent.
    for (int level = vars.current_level; level >= 1; --level) {
        const int wrapped = (level - 1) % p::TOTAL_LEVELS + 1;
        for (int type = p::TOTAL_CRYSTALS; type >= 1; --type) {
            const CrystalStatus& status = vars.crystals_status.at(wrapped, type);
            if (status.collected && !status.used) {
                vars.onCrystal = false;
                stage_.breatheCrystal(type, false);
                if (crew_.hero.figure)
                    crew_.hero.figure->stopCrystal();
                return;
            }
        }
    }
}

int Wingmen::bringBack(bool all) {
    const GameVars& vars = records_.gameVars;
    int brought = 0;
    for (std::size_t index = 0; index < vars.flightTeam.size(); ++index) {
        const int pilot = vars.flightTeam[index];
        // A pilot who leads or still flies, even one spinning out, is not brought back twice.
        if (pilot == crew_.hero.record.pilot || byPilot(crew_, pilot))
            continue;
        const double position = static_cast<double>(index + 1);
        stage_.createFriend(pilot, -p::GAMEBOARD_WIDTH * 100 * std::pow(2.5, position));
        ++brought;
        if (!all)
            break;
    }
    return brought;
}

} // namespace wobbletrek::game
