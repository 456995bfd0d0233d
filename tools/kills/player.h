/// A player who shops or flies until the game is stopped under them, and what the save says after.
#pragma once

#include "game.h"
#include "save.h"

#include <random>
#include <string>
#include <vector>

namespace wobbletrek::kills {

struct Session {
    /// Stopped from outside, rather than ended by itself.
    bool killed = false;
    /// The start reached the menu and showed the saved credit.
    bool started = false;
    /// What the game showed last of the credit.
    std::optional<std::int64_t> shown;
    /// Purchases confirmed and runs flown.
    int actions = 0;
    int changes = 0;
    int commits = 0;
    std::vector<std::string> problems;
};

/// Starts the game on the save `before` describes and plays until it is stopped or, without a
/// stop, for `actions` actions; then closes it. Tells what went wrong on the way, and that the
/// start showed the credit of `before`.
Session play(const GameOptions& options, Activity activity, StopAt stop, int actions,
             const Snapshot& before, std::mt19937_64& chance);

} // namespace wobbletrek::kills
