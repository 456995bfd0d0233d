/*
 * Answers a foe's weapon on where to aim, whether its point or beam touches someone, and what a
 * hit on the hero costs. The functions seek, check and hit are bound together by callbacks() into
 * the set that the weapons call. Both seek and check read the crew's live figures and pass a
 * wingman's damage to Wingmen by pilot number, which can shorten the very list being read. The
 * hero's damage goes only through hit, after check has answered Struck::hero.
 */
#include "scenes/game/weapons_callbacks.h"

#include "shell/parameters.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace wobbletrek::game {

namespace {
bool contains(std::string_view kind, std::string_view word) {
    return kind.find(word) != std::string_view::npos;
}

double distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

// The angle is negated and brought into 0 to 360, then turned into a slope. At 45 degrees from (0,
// 0) the slope is -1, so (10, 10) gives 0 and (10, 0) gives about -7.07. The sign only tells the
// side of the line, so callers that want nearness take the absolute value.
double beamDistance(Vec2 point, Vec2 origin, double angle) {
    const double dx = point.x - origin.x;
    const double dy = point.y - origin.y;
    const double degrees = std::fmod(std::fmod(360 - angle, 360) + 360, 360);
    const double t = std::tan(degrees * std::numbers::pi / 180);
    return (dy + t * dx) / std::sqrt(1 + t * t);
}

WeaponAnswers::WeaponAnswers(Crew& crew, Wingmen& wingmen, Damage& damage)
    : crew_(crew), wingmen_(wingmen), damage_(damage) {}

std::optional<double> WeaponAnswers::reach(Vec2 figure, Vec2 at, std::string_view kind,
                                           std::optional<double> angle) {
    // Tested first, so a kind that holds both words is measured as a missile.
    if (contains(kind, "missile"))
        return distance(figure, at);
    if (contains(kind, "laser"))
        return std::abs(beamDistance(figure, at, angle.value_or(0)));
    return std::nullopt;
}

SeekAnswer WeaponAnswers::seek(std::string_view kind, Vec2 at, std::optional<double> angle) {
    const Figure* hero = crew_.hero.figure;
    if (!hero)
        return {};
    SeekAnswer answer{.target = hero->position(), .flag = Struck::hero};
    if (!crew_.anyWingmanAlive())
        return answer;
    // Only the exact kind "laser" scorches; a longer name that contains the word picks a target
    // here, though check measures it as a beam.
    if (kind != "laser") {
        const double heroDistance = distance(answer.target, at);
        for (const Flyer& wingman : crew_.wingmen) {
            if (!wingman.figure || !wingman.record.isAlive)
                continue;
            const Vec2 place = wingman.figure->position();
            // The first nearer wingman wins, not the nearest: with the hero 300 away and wingmen
            // at 250 and then 100, the aim goes to the one at 250.
            if (distance(place, at) < heroDistance)
                return {.target = place, .flag = Struck::wingman};
        }
        return answer;
    }
    if (!angle)
        return answer;
    // Gathered first: a scorched wingman may leave the flight at once.
    std::vector<int> scorched;
    for (const Flyer& wingman : crew_.wingmen)
        if (wingman.figure && wingman.record.isAlive &&
            std::abs(beamDistance(wingman.figure->position(), at, *angle)) <= beamReach)
            scorched.push_back(wingman.record.pilot);
    // One call takes 1 / GAME_FPS, so GAME_FPS calls add up to 1 energy.
    for (int pilot : scorched)
        wingmen_.damage(pilot, 1.0 / parameters::GAME_FPS, WingmanHit::seek);
    return answer;
}

Struck WeaponAnswers::check(Vec2 at, std::string_view kind, std::optional<double> angle) {
    if (const Figure* hero = crew_.hero.figure) {
        const auto measured = reach(hero->position(), at, kind, angle);
        if (measured && *measured <= hitRadius) {
            damage_.log("CHAR COLPITO!");
            return Struck::hero;
        }
    }
    if (!crew_.anyWingmanAlive())
        return Struck::nothing;
    for (const Flyer& wingman : crew_.wingmen) {
        if (!wingman.figure || !wingman.record.isAlive)
            continue;
        const auto measured = reach(wingman.figure->position(), at, kind, angle);
        if (!measured || *measured > hitRadius)
            continue;
        damage_.log("PILOTA COLPITO!");
        const double amount = contains(kind, "missile") ? 1.0 : 1.0 / parameters::GAME_FPS;
        // This may erase the wingman from the list being walked, so the loop must end here and
        // `wingman` must not be read afterwards.
        wingmen_.damage(wingman.record.pilot, amount, WingmanHit::check);
        return Struck::wingman;
    }
    return Struck::nothing;
}

void WeaponAnswers::hit(Vec2 /*at*/, double damage, std::string_view kind,
                        std::optional<double> /*angle*/) {
    damage_.onHitCharacter(damage, kind);
}

WeaponCallbacks WeaponAnswers::callbacks() {
    WeaponAnswers* self = this;
    return {
        .seek = guarded([self](std::string_view kind, Vec2 at, std::optional<double> angle) {
            return self->seek(kind, at, angle);
        }),
        .check = guarded([self](Vec2 at, std::string_view kind, std::optional<double> angle) {
            return self->check(at, kind, angle);
        }),
        .hit = guarded([self](Vec2 at, double damage, std::string_view kind,
                              std::optional<double> angle) { self->hit(at, damage, kind, angle); }),
    };
}

} // namespace wobbletrek::game
