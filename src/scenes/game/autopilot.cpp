#include "scenes/game/autopilot.h"

#include "actors/towers.h"
#include "actors/weapons.h"

#include <cmath>

namespace wobbletrek::game {
namespace {

/// The expert dodges a missile heading within this distance of the hero and at most this far
/// off, and stands clear of a beam's line by this much.
constexpr double DODGE_LOOKAHEAD = 200;
constexpr double DODGE_MISSILE_MARGIN = 4 * HIT_RADIUS;
constexpr double DODGE_BEAM_MARGIN = 4 * HIT_RADIUS;

/// Which way the hero should move on the screen to get out of the way of the most pressing shot:
/// +1 down, -1 up, nothing while no shot is coming. A missile is judged by its line of flight, a
/// beam, warming up or firing, by its line from the mouth.
struct Threat {
    double urgency;
    int away;
};

/// How far a point lies off the line of a beam from `origin` at `angle` degrees, signed.
double offBeam(Vec2 point, Vec2 origin, double angle) {
    const double tangent = std::tan(math::rad(math::mod(360 - angle, 360.0)));
    return (point.y - origin.y + tangent * (point.x - origin.x)) / std::sqrt(1 + tangent * tangent);
}

void gatherThreats(const Group& group, Vec2 hero, std::optional<Threat>& worst) {
    const auto keep = [&](double urgency, int away) {
        if (!worst || urgency < worst->urgency)
            worst = Threat{urgency, away};
    };
    for (const DisplayObject* child : group.children()) {
        if (const auto* missile = dynamic_cast<const Missile*>(child)) {
            if (missile->removed() || missile->paused())
                continue;
            const Vec2 at = missile->localToContent();
            const Vec2 heading = math::direction(missile->shootAngle());
            const Vec2 to{hero.x - at.x, hero.y - at.y};
            const double along = to.x * heading.x + to.y * heading.y;
            const double off = to.y * heading.x - to.x * heading.y;
            if (along < -HIT_RADIUS || along > DODGE_LOOKAHEAD ||
                std::abs(off) > DODGE_MISSILE_MARGIN)
                continue;
            // Moving down by dy moves the hero off the line by dy times heading.x; a shot dead on
            // is climbed away from, the towers standing below.
            const double side = off * heading.x;
            keep(along, side > 0 ? 1 : -1);
            continue;
        }
        if (const auto* beam = dynamic_cast<const LaserBeam*>(child)) {
            if (beam->removed() || beam->paused())
                continue;
            const Vec2 at = beam->localToContent();
            const double off = offBeam(hero, at, beam->getAngle());
            if (std::abs(off) > DODGE_BEAM_MARGIN)
                continue;
            // A beam is more pressing the nearer its line; moving down moves the hero to +off.
            keep(std::abs(off) - DODGE_LOOKAHEAD, off >= 0 ? 1 : -1);
            continue;
        }
        if (const auto* inner = dynamic_cast<const Group*>(child))
            gatherThreats(*inner, hero, worst);
    }
}

} // namespace

std::optional<int> shotToDodge(const Group& root, Vec2 hero) {
    std::optional<Threat> worst;
    gatherThreats(root, hero, worst);
    if (!worst)
        return std::nullopt;
    return worst->away;
}

} // namespace wobbletrek::game
