/// What a save holds of coins and goods, read straight from its file, and the rules by which a
/// save is sound and two saves, one after the other, agree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::kills {

/// The save as the next start finds it.
struct Snapshot {
    /// The file opened and answered; `problems` says why not.
    bool read = false;
    /// A journal of an unfinished commit lay beside the file before it was opened.
    bool hotJournal = false;
    bool integrity = false;
    std::optional<std::int64_t> credit;
    std::string creditText;
    /// Store id to state.
    std::map<int, int> status;
    /// Store id to its own coin price (a coin pack: the coins it grants) and prerequisite.
    std::map<int, std::int64_t> price;
    std::map<int, int> depend;
    /// Level to unlocked, and level to coin price.
    std::map<int, bool> unlocked;
    std::map<int, std::int64_t> levelPrice;
    /// Start bonus store id to units held; a row that is no whole number is missing here.
    std::map<int, std::int64_t> units;
    int maxInFlight = 1;
    int selectedPilot = 1;
    /// The day's reward: when it was last collected, and the day of the streak that comes next.
    std::string dailyTime;
    int dailyDay = 1;
    /// Product to the receipts recorded for it.
    std::map<std::string, int> receipts;
    std::vector<std::string> problems;
};

Snapshot readSave(const std::filesystem::path& file);

/// Sets the credit of a save no program has open.
bool writeCredit(const std::filesystem::path& file, std::int64_t credit);

/// What happened between two snapshots.
enum class Activity {
    /// Only the store and the level page: every change of coins is a price or a coin pack.
    shopping,
    /// Runs: coins only come in, and start bonuses may be used up.
    flying,
};

/// Why the save is not sound on its own: empty when it is.
std::vector<std::string> soundness(const Snapshot& save);

/// Why `after` does not follow from `before` by the activity: empty when it does. `shown` is the
/// last credit the game showed before it was stopped; what it showed was already kept.
std::vector<std::string> agreement(const Snapshot& before, const Snapshot& after, Activity activity,
                                   std::optional<std::int64_t> shown);

/// The highest level unlocked.
int levelsUnlocked(const Snapshot& save);

} // namespace wobbletrek::kills
