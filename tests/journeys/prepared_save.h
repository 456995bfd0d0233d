/// Saves that a journey prepares before it plays: laid out by the game itself, then changed row
/// by row, and read back the same way; with the way into a run and the state lines of a script.
#pragma once

#include "journeys/process.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {

/// Starts the game once so that it lays out its save, and leaves it on the title.
inline const std::string LAY_OUT_THE_SAVE =
    "until scene app.pages.menu 20000\nuntil ready true 15000\n";

/// From the title through the levels and the loading page into a run that takes its first touch.
inline const std::string INTO_THE_RUN =
    "until scene app.pages.menu 20000\nuntil ready true 15000\n"
    "press playButton\nuntil page 3 5000\nuntil ready true 15000\n"
    "press playButton\nuntil page 4 5000\n"
    "until scene app.pages.game 20000\nuntil ready true 10000\n";

/// The day that every journey here starts on, and the same moment as the save keeps it.
inline const std::string TODAY = "2026-06-21T12:30:00Z";
inline constexpr const char* TODAY_SECONDS = "1782045000";

/// A player who has seen the tutorial and taken today's reward: the title leads straight on and
/// every run starts as an ordinary one.
inline std::string returningPlayer() {
    return std::string("UPDATE configuration SET value = '0' WHERE name = 'tutorial';"
                       "UPDATE configuration SET value = '") +
           TODAY_SECONDS + "' WHERE name = 'daily_reward_time';";
}

inline std::string configurationRow(const std::string& name, const std::string& value) {
    return "UPDATE configuration SET value = '" + value + "' WHERE name = '" + name + "';";
}

inline std::string configuration(const std::filesystem::path& data, const std::string& name) {
    return firstValue(data / "db.sqlite",
                      "SELECT value FROM configuration WHERE name = '" + name + "'");
}

/// A save in a scratch folder that the game has laid out and the test has then changed.
class PreparedSave {
public:
    PreparedSave(const Scratch& scratch, const std::string& name, const std::string& changes)
        : scratch_(scratch), data_(scratch.path() / name) {
        const Outcome laid = run({DRIVE_PROGRAM, "--data", data_.string(), "--date", TODAY,
                                  scratch.write(name + "-layout", LAY_OUT_THE_SAVE).string()},
                                 scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(laid.status, 0) << laid.err;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((data_ / "db.sqlite").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, changes.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    const std::filesystem::path& data() const { return data_; }

    /// Runs a script over the save with a fixed seed and date.
    Outcome fly(const std::string& script, const std::string& seed = "7") const {
        return run({DRIVE_PROGRAM, "--data", data_.string(), "--seed", seed, "--date", TODAY,
                    scratch_.write("script", script).string()},
                   scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    }

private:
    const Scratch& scratch_;
    std::filesystem::path data_;
};

} // namespace wobbletrek::journeys
