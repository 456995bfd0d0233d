/// What a journey reads back: the state lines among a driver's answers, and a value of the save.
#pragma once

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {

/// The lines of `state` among what the driver printed, in order.
inline std::vector<nlohmann::json> answers(const std::string& out) {
    std::vector<nlohmann::json> states;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{"))
            states.push_back(nlohmann::json::parse(line));
    return states;
}

/// The other lines of what the driver printed: its log, when it was asked for one.
inline std::vector<std::string> logLines(const std::string& out) {
    std::vector<std::string> log;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("{"))
            log.push_back(line);
    return log;
}

/// The first column of the first row that `sql` selects from the save, or nothing.
inline std::string firstValue(const std::filesystem::path& save, const std::string& sql) {
    std::string value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The game may be writing it: wait a little for its lock.
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(statement, 0))
                value = reinterpret_cast<const char*>(text);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

/// Runs `sql` over the save, a change as well as a question, and gives the first column of every
/// row it answers, as text.
inline std::vector<std::string> saveColumn(const std::filesystem::path& save,
                                           const std::string& sql) {
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* value = sqlite3_column_text(statement, 0);
            values.emplace_back(value ? reinterpret_cast<const char*>(value) : "");
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

} // namespace wobbletrek::journeys
