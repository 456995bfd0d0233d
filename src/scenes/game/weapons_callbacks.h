/// The game's answers to the foes' weapons: where to aim, what a weapon's point touches, and the
/// damage of a hit on the hero.
#pragma once

#include "actors/weapons.h"
#include "engine/core/callback.h"
#include "scenes/game/damage.h"
#include "scenes/game/powers.h"
#include "scenes/game/wingmen.h"

#include <optional>
#include <string_view>

namespace wobbletrek::game {

/// The signed distance of a point from the whole line through `origin` at `angle` degrees (the
/// beam's rotation: clockwise, 0 pointing right), on both sides of the origin.
double beamDistance(Vec2 point, Vec2 origin, double angle);

/// Lives as long as the attempt's weapons may call; the callbacks end with it.
class WeaponAnswers : public Owner {
public:
    /// A figure is touched within this of a weapon's point, or of a beam's line.
    static constexpr double hitRadius = parameters::GAMEBOARD_WIDTH * 0.065;
    /// How near a beam's line a wingman is scorched while the beam seeks the hero.
    static constexpr double beamReach = 30;

    WeaponAnswers(Crew& crew, Wingmen& wingmen, Damage& damage);

    /// The hero (flag hero), or the first wingman in formation order that is nearer the weapon
    /// than the hero (flag wingman); nothing without a hero figure. A full beam ("laser" with an
    /// angle) scorches every wingman near its line instead.
    SeekAnswer seek(std::string_view kind, Vec2 at, std::optional<double> angle);
    /// The hero, whose damage the caller then deals through `hit`, or else a wingman, whose
    /// damage is dealt here.
    Struck check(Vec2 at, std::string_view kind, std::optional<double> angle);
    void hit(Vec2 at, double damage, std::string_view kind, std::optional<double> angle);

    WeaponCallbacks callbacks();

private:
    /// The distance that a kind measures; none for a kind that touches nothing.
    static std::optional<double> reach(Vec2 figure, Vec2 at, std::string_view kind,
                                       std::optional<double> angle);

    Crew& crew_;
    Wingmen& wingmen_;
    Damage& damage_;
};

} // namespace wobbletrek::game
