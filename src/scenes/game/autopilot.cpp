#include "scenes/game/autopilot.h"

#include "actors/towers.h"
#include "actors/weapons.h"
#include "engine/core/runtime.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wobbletrek::game {
namespace {

/// The expert dodges a missile heading within this distance of the hero and at most this far
/// off. It foresees where a beam will sweep over this many frames, its finger held down, lifted or
/// holding its height, and keeps this far from the beam's line on every one of those ways.
constexpr double DODGE_LOOKAHEAD = 200;
constexpr double DODGE_MISSILE_MARGIN = 4 * HIT_RADIUS;
constexpr int FORESIGHT = FRAMES_PER_SECOND;
constexpr double BEAM_REACH = 1.5 * HIT_RADIUS;
/// A beam that turns stops while its target is this near its line.
constexpr double BEAM_HOLD = 0.1 * HIT_RADIUS;

struct Threat {
    double urgency;
    int away;
};

using Path = std::array<Vec2, FORESIGHT + 1>;

/// How far a point lies off the line of a beam from `origin` at `angle` degrees, signed.
double offBeam(Vec2 point, Vec2 origin, double angle) {
    const double tangent = std::tan(math::rad(math::mod(360 - angle, 360.0)));
    return (point.y - origin.y + tangent * (point.x - origin.x)) / std::sqrt(1 + tangent * tangent);
}

/// Where the hero will be in each of the next frames with its finger held down, lifted, or, with
/// no change of speed, holding its height.
Path heroPath(const Outlook& outlook, std::optional<bool> climbing) {
    Path path;
    Vec2 at = outlook.hero;
    double speed = climbing ? outlook.speed : 0;
    path[0] = at;
    for (int frame = 1; frame <= FORESIGHT; ++frame) {
        if (climbing)
            speed += *climbing ? outlook.climb : outlook.fall;
        at.y += speed;
        if (at.y < outlook.top || at.y > outlook.bottom) {
            at.y = std::clamp(at.y, outlook.top, outlook.bottom);
            speed = 0;
        }
        path[frame] = at;
    }
    return path;
}

/// How badly a beam burns a hero flying `path`: its frames of full beam within reach, the near
/// ones weighing up to twice the far ones. The beam is played forward as it will burn: it fires
/// at the end of its warm-up, swells, holds and fades, turns at powers 2 and 3 while its target
/// is off its line, and drifts with the ground.
double burn(const LaserBeam& beam, const Path& path, Vec2 drift) {
    const TowerData& data = beam.data();
    const Vec2 origin = beam.localToContent();
    std::optional<double> angle;
    if (beam.phase() == LaserBeam::Phase::fire)
        angle = beam.getAngle();
    double harm = 0;
    for (int frame = 0; frame <= FORESIGHT; ++frame) {
        const Millis age = beam.age() + frame * FRAME_TIME;
        const Vec2 at = origin + drift * frame;
        if (!angle) {
            if (age >= 0)
                angle = beam.firingAngle(at);
            continue;
        }
        const double envelope = std::pow(2 * age / data.laserDuration - 1, 5) + 0.5;
        if (envelope >= 1)
            break;
        if (envelope < 0.2 || envelope > 0.8)
            continue;
        const double off = offBeam(path[frame], at, *angle);
        if (std::abs(off) <= BEAM_REACH)
            harm += 2 - static_cast<double>(frame) / FORESIGHT;
        if (data.power >= 2 && std::abs(off) > BEAM_HOLD)
            *angle = math::mod(*angle + data.laserSpeed * 0.1, 360.0);
    }
    return harm;
}

/// The hero's ways ahead, and how badly the beams burn each.
struct Ways {
    Path climbing, falling, holding;
    double climbingBurn = 0, fallingBurn = 0, holdingBurn = 0;
};

void gatherThreats(const Group& group, const Outlook& outlook, std::optional<Threat>& missile,
                   Ways& ways) {
    const Vec2 hero = outlook.hero;
    for (const DisplayObject* child : group.children()) {
        if (const auto* shot = dynamic_cast<const Missile*>(child)) {
            if (shot->removed() || shot->paused())
                continue;
            const Vec2 at = shot->localToContent();
            const Vec2 heading = math::direction(shot->shootAngle());
            const Vec2 to{hero.x - at.x, hero.y - at.y};
            const double along = to.x * heading.x + to.y * heading.y;
            const double off = to.y * heading.x - to.x * heading.y;
            if (along < -HIT_RADIUS || along > DODGE_LOOKAHEAD ||
                std::abs(off) > DODGE_MISSILE_MARGIN)
                continue;
            // Moving down by dy moves the hero off the line by dy times heading.x; a shot dead on
            // is climbed away from, the towers standing below.
            const double side = off * heading.x;
            if (!missile || along < missile->urgency)
                missile = Threat{along, side > 0 ? 1 : -1};
            continue;
        }
        if (const auto* beam = dynamic_cast<const LaserBeam*>(child)) {
            if (beam->removed() || beam->paused())
                continue;
            ways.climbingBurn += burn(*beam, ways.climbing, outlook.drift);
            ways.fallingBurn += burn(*beam, ways.falling, outlook.drift);
            ways.holdingBurn += burn(*beam, ways.holding, outlook.drift);
            continue;
        }
        if (const auto* inner = dynamic_cast<const Group*>(child))
            gatherThreats(*inner, outlook, missile, ways);
    }
}

} // namespace

std::optional<Dodge> shotToDodge(const Group& root, const Outlook& outlook) {
    Ways ways{.climbing = heroPath(outlook, true),
              .falling = heroPath(outlook, false),
              .holding = heroPath(outlook, std::nullopt)};
    std::optional<Threat> missile;
    gatherThreats(root, outlook, missile, ways);
    // A beam outweighs a missile: it burns for as long as the hero stays in it. Any way that it
    // would burn makes the hero take the way it burns least, the way it moves when both are
    // clean or alike, climbing from a standstill.
    if (ways.climbingBurn > 0 || ways.fallingBurn > 0 || ways.holdingBurn > 0) {
        if (ways.climbingBurn == ways.fallingBurn)
            return Dodge{outlook.speed > 0 ? 1 : -1, true};
        return Dodge{ways.climbingBurn < ways.fallingBurn ? -1 : 1, true};
    }
    if (missile)
        return Dodge{missile->away, false};
    return std::nullopt;
}

} // namespace wobbletrek::game
