/// The wingmen of the flight: the damage they take, their spin-out, the lead they take over when
/// the hero is destroyed, and those that a life brings back.
#pragma once

#include "scenes/game/powers.h"
#include "scenes/game/run_records.h"

namespace wobbletrek::game {

/// How a wingman was reached: a beam's seek blows it up where it flies.
enum class WingmanHit { check, seek };

class Wingmen {
public:
    Wingmen(RunRecords& records, Crew& crew, Stage& stage, Powers& powers, Purse& purse);

    /// Takes energy from the wingman flying `pilot`. Under a shield or a combo it survives at no
    /// energy; otherwise at none it spins out and then leaves the flight.
    void damage(int pilot, double damage, WingmanHit how);

    /// Hands the lead to the first wingman alive with a figure, when there is one.
    void switchCharacter();

    /// Wingmen alive with a figure.
    int getFriendPilotsAmount() const { return crew_.flyingWingmen(); }

    /// Brings back one pilot of the team, or all (`all`), who is neither leading nor flying.
    /// Answers how many came back.
    int bringBack(bool all);

private:
    void remove(int pilot);

    RunRecords& records_;
    Crew& crew_;
    Stage& stage_;
    Powers& powers_;
    Purse& purse_;
};

} // namespace wobbletrek::game
