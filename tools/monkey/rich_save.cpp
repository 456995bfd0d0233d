#include "rich_save.h"

#include <sqlite3.h>

namespace wobbletrek::monkey {
namespace {

/// The rows as the game itself would leave them: a tier is owned only after the one it depends
/// on, the next tier of each owned one is for sale, and a player past level 4 has been given
/// both sky modes and the largest team.
constexpr const char* RICH_ROWS = R"(
BEGIN;
UPDATE configuration SET value = CASE name
    WHEN 'credit' THEN '250000'
    WHEN 'max_in_flight' THEN '3'
    WHEN 'tutorial' THEN '0'
    WHEN 'simulation' THEN '2'
    WHEN 'simulation_selected' THEN '2'
    WHEN 'saving_boost' THEN '2'
    WHEN 'fast_repair' THEN '1'
    WHEN 'magnetic_start' THEN '1'
    WHEN 'protected_start' THEN '1'
    ELSE value END;
UPDATE store_status SET status = 6 WHERE id IN (11, 12, 21, 22, 31, 41, 51, 61, 62, 202, 204);
UPDATE store_status SET status = 7 WHERE id IN (23, 32, 42, 52, 63);
UPDATE levels_status SET status = 1, crystals = level_id % 4 WHERE world_id = 1 AND level_id <= 12;
UPDATE achievements_status SET percentComplete = 100, isCompleted = 1 WHERE id IN (10, 13, 15, 28);
UPDATE achievements_status SET percentComplete = 40 WHERE id IN (12, 17);
COMMIT;
)";

/// What a damaged or tampered save may hold on top: a credit at the largest whole number, two
/// tiers that need each other, and prices no credit reaches or below nothing.
constexpr const char* HOSTILE_ROWS = R"(
BEGIN;
UPDATE configuration SET value = '9223372036854775807' WHERE name = 'credit';
UPDATE store SET depend = 34 WHERE id = 33;
UPDATE store SET depend = 33 WHERE id = 34;
UPDATE store SET price = 9223372036854775807 WHERE id = 203;
UPDATE store SET price = -9223372036854775808 WHERE id IN (53, 43);
UPDATE levels SET price = -9223372036854775808 WHERE world_id = 1 AND level_id = 14;
COMMIT;
)";

bool apply(const std::filesystem::path& save, const char* rows) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, rows, nullptr, nullptr, nullptr) == SQLITE_OK;
    done = sqlite3_changes(db) > 0 && done;
    sqlite3_close(db);
    return done;
}

} // namespace

bool enrich(const std::filesystem::path& save, bool hostile) {
    return apply(save, RICH_ROWS) && (!hostile || apply(save, HOSTILE_ROWS));
}

} // namespace wobbletrek::monkey
