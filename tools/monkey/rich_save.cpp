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

} // namespace

bool enrich(const std::filesystem::path& save) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, RICH_ROWS, nullptr, nullptr, nullptr) == SQLITE_OK;
    done = sqlite3_changes(db) > 0 && done;
    sqlite3_close(db);
    return done;
}

} // namespace wobbletrek::monkey
