/// Bringing a save written by an earlier version to the current layout and content, and the
/// repairs that run at every start.
#pragma once

#include "engine/system/files.h"
#include "shell/database.h"
#include "shell/logger.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// The hosts of the object addresses, and the achievements' ids on the game network of the
/// Android store; the deployment's settings, with these defaults.
struct SaveHosts {
    std::string object = "wobbletrek.example";
    std::string legacyObject = "old.wobbletrek.example";
    /// By achievement identifier. A missing one is taken from the shipped file.
    std::map<std::string, std::string, std::less<>> googlePlay;
};

struct DatabaseStep {
    Database& database;
    const Files& files;
    const Logger& logger;
    SaveHosts hosts;
    /// No save was there before this start.
    bool firstInstall = false;
};

inline constexpr std::string_view SHIPPED_DATABASE = "app/database/db.sqlite";
inline constexpr std::string_view SAVE_DATABASE = "db.sqlite";
/// The social network's action queue in the documents folder.
inline constexpr std::string_view QUEUE_FILE = "fbqueue.json";

/// 100000 a + 1000 b + 10 c for the first three runs of digits of a version text.
int dbStringToNumber(std::string_view version);

/// The boot step: opens the save (placing it on a first run), upgrades an older one and runs the
/// repairs. Returns how the file was loaded.
DatabaseLoad loadDatabase(DatabaseStep& step);

/// Runs every upgrade step above `oldVersion` and the closing updates as one transaction, and
/// writes the social-network queue once it is kept. False when it was undone.
bool updateDatabase(DatabaseStep& step, std::string_view oldVersion);

/// Owns the sky modes that the unlocked levels grant. `weatherLevel` differs by caller: 4 at every
/// start and in the upgrade to 1.1.0, 3 in the upgrade to 1.1.5.
enum class SaveLayout { beforeSplit, current };
void unlockRepair(Database& database, int weatherLevel, SaveLayout layout);
/// Sets `max_in_flight` from the unlocked levels.
void flightTeamRepair(Database& database, SaveLayout layout);

} // namespace wobbletrek
