/// An hour of play in one game: page tours and runs, with what it holds measured at each return
/// to the title, where everything a visit made must be gone again.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace wobbletrek::soak {

struct Setup {
    std::filesystem::path drive;
    std::filesystem::path out;
    /// Virtual minutes of play, and returns to the title, that the soak reaches at least.
    double minutes = 60;
    int returns = 30;
    /// A frame's cost is measured by `bench` this often, in returns, and at the last.
    int benchEvery = 5;
    /// Real seconds that one command may take.
    double patience = 600;
};

/// What stood at the title on one return.
struct Visit {
    int number = 0;
    std::string route;
    double virtualSeconds = 0;
    /// The least and the most `objects`, `listeners`, `tweens` and `timers` of a few looks: the
    /// title's idle effects come and go.
    std::vector<int> counts, highest;
    /// The levels open and the crystals found in each, as the save holds them: the menu's
    /// pages show both, so only returns with the same progress can show the same counts.
    std::string progress;
    long residentKib = 0;
    /// `update_ms` p50, and `draw_ms` p50 in multiples of `fill_ms`, when the return was
    /// benched: the renderer shares the processor, so its time is held to a yardstick of the
    /// same moment.
    std::optional<double> updateMs, drawFills;
    /// `draw_calls`: the one figure of a frame's cost that no other load on the machine moves.
    std::optional<double> drawCalls;
};

struct Report {
    std::vector<Visit> visits;
    std::vector<std::string> faults;
};

Report soak(const Setup& setup);

/// The faults that the visits show: counts outside those of the first return by the same route
/// with the same progress, memory or a frame's cost that grew from the early returns to the late
/// ones.
std::vector<std::string> judge(const std::vector<Visit>& visits);

} // namespace wobbletrek::soak
