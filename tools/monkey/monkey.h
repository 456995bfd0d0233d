/// One seed of random play: the driver's monkey, then a way back to the title, then a new start.
#pragma once

#include <filesystem>
#include <string>

namespace wobbletrek::monkey {

enum class Save { fresh, rich, hostile };

/// What a seed plays as; the seed alone decides it, so that a seed repeats.
struct Plan {
    long seed = 1;
    std::string device = "android";
    Save save = Save::fresh;
    bool sandbox = false;
    int actions = 5000;
};

/// The seed's bits choose the device, the save and the sandbox, so that any eight seeds in a
/// row cover every pairing.
Plan planFor(long seed, int actions);
std::string describe(const Plan& plan);

struct Setup {
    std::filesystem::path drive;
    std::filesystem::path sandbox;
    /// Each seed gets a folder here, kept when the seed fails.
    std::filesystem::path out;
    /// Real seconds a seed may take in all.
    double timeout = 900;
    bool keep = false;
};

struct Verdict {
    bool passed = false;
    /// Why it failed, or a note on a pass.
    std::string reason;
    int moves = 0;
    double virtualSeconds = 0;
    double seconds = 0;
    long peakKib = 0;
    long lowestCredit = 0;
};

Verdict play(const Plan& plan, const Setup& setup);

} // namespace wobbletrek::monkey
