// Journeys through the start: a new save, an old one and a doctored one boot through every step,
// leave their settings in the save, and close in order.
#include "journeys/process.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

// Prints one state line, which is why the tests below expect a single answer from a plain boot.
const std::string BOOTED = "until scene app.pages.menu 20000\nstate\n";

/// The rows of a save's configuration table, read as text.
std::map<std::string, std::string> configuration(const std::filesystem::path& save) {
    // Stays empty when the save cannot be opened or has no such table, so callers look for a row
    // before they trust its value, or let `at` throw.
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // Read-only, so that looking at a save that does not exist does not create one.
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // A failed prepare leaves `statement` null; the loop is then skipped, and finalizing null
        // does nothing.
        sqlite3_prepare_v2(db, "SELECT name, value FROM configuration", -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            // An SQL NULL comes back as a null pointer, which a string cannot be built from; it
            // reads as empty text.
            const auto* value = sqlite3_column_text(statement, 1);
            rows[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                value ? reinterpret_cast<const char*>(value) : "";
        }
        sqlite3_finalize(statement);
    }
    // SQLite hands out a handle even for most failed opens, so the close stands outside the
    // branch.
    sqlite3_close(db);
    return rows;
}

/// Runs SQL on a save, as a player's tinkering or an old version would have left it.
void doctor(const std::filesystem::path& save, const std::string& sql) {
    // The function returns void because ASSERT_EQ leaves by a plain `return`. Such a failure ends
    // this function only, and the calling test runs on, marked as failed.
    sqlite3* db = nullptr;
    // Creates the file when there is none, which the old save's test relies on; the folder must
    // already exist.
    ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before SQLite's buffer is freed, and the result is checked only after
    // the close, since a failing ASSERT_EQ would return with the save still open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << message;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// One run of the driver over a data folder that outlives it.
struct Started {
    // The driver has finished by the time the constructor returns, so a test may read or change
    // the save right after it. Two of these over the same scratch folder share one save, and the
    // second is a later start of the same player.
    Started(const Scratch& scratch, const std::string& script,
            std::vector<std::string> extra = {"--device", "android"}) {
        std::vector<std::string> words{DRIVE_PROGRAM, "--data", data(scratch).string(), "--log"};
        // `extra` replaces the default device words rather than adding to them: a test that passes
        // only a language names no device.
        words.insert(words.end(), extra.begin(), extra.end());
        words.push_back(scratch.write("script", script).string());
        outcome = run(words, scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        // Qualified because the member `answers` hides the function of that name here.
        answers = journeys::answers(outcome.out);
        log = logLines(outcome.out);
    }
    static std::filesystem::path data(const Scratch& scratch) { return scratch.path() / "data"; }
    static std::filesystem::path save(const Scratch& scratch) {
        return data(scratch) / "db.sqlite";
    }

    // Matches by the start of a line, for lines whose end varies, such as the number of a boot
    // step; `saw` wants the whole line.
    std::vector<std::string> logged(const std::string& start) const {
        std::vector<std::string> found;
        std::ranges::copy_if(log, std::back_inserter(found),
                             [&](const std::string& line) { return line.starts_with(start); });
        return found;
    }
    bool saw(const std::string& line) const { return std::ranges::find(log, line) != log.end(); }

    Outcome outcome;
    std::vector<nlohmann::json> answers;
    std::vector<std::string> log;
};

TEST(Startup, ANewSaveBootsThroughEveryStepAndKeepsItsSettings) {
    const Scratch scratch;
    const Started first(scratch, BOOTED);
    ASSERT_EQ(first.outcome.status, 0) << first.outcome.err;
    ASSERT_EQ(first.answers.size(), 1u);
    EXPECT_EQ(first.answers[0]["scene"], "app.pages.menu");
    EXPECT_EQ(first.answers[0]["credit"], 0);
    EXPECT_EQ(first.answers[0]["missing"], nlohmann::json::array());
    EXPECT_EQ(first.logged("BOOT STEP #").size(), 16u);
    EXPECT_EQ(first.logged("FIRST INSTALL: RELEASE 1.2.2").size(), 1u);
    for (const char* line :
         {"ANALYTICS ENABLED", "EVENT MANAGER: NEW EVENT: boot_game", "VIBRATION ENABLED",
          "STAR POWER LOADED level #1", "PILOTS UNLOCKED #1"})
        EXPECT_TRUE(first.saw(line)) << line;

    // Read after the driver has exited, so these are the values the run left behind, not those it
    // held in memory.
    const auto rows = configuration(Started::save(scratch));
    for (const auto& [name, value] :
         std::map<std::string, std::string>{{"version", "1.2.2"},
                                            {"first_install_version", "1.2.2"},
                                            {"analytics", "1"},
                                            {"music_volume", "5"},
                                            {"sound_volume", "5"},
                                            {"rating", "1"},
                                            {"vibration", "1"},
                                            {"credit", "0"},
                                            {"selected_pilot", "1"},
                                            {"max_in_flight", "1"},
                                            {"reminders", "1"},
                                            {"tutorial", "1"},
                                            // The menu's loading page took the first tip.
                                            {"last_suggestion", "1"}}) {
        // Checked first because `at` would throw on a missing row, and the name of the setting
        // would not be reported.
        ASSERT_TRUE(rows.contains(name)) << name;
        EXPECT_EQ(rows.at(name), value) << name;
    }
    ASSERT_TRUE(rows.contains("app_id"));
    // The code itself is not known beforehand, so only its length is tested here; the second start
    // must then find the same text.
    const std::string code = rows.at("app_id");
    EXPECT_EQ(code.size(), 32u);

    // The second start finds the save: no first install, and the device keeps its code.
    const Started second(scratch, BOOTED);
    ASSERT_EQ(second.outcome.status, 0) << second.outcome.err;
    EXPECT_TRUE(second.logged("FIRST INSTALL").empty());
    EXPECT_EQ(configuration(Started::save(scratch)).at("app_id"), code);
}

TEST(Startup, AnOldSaveIsUpgradedAndItsProgressLoaded) {
    const Scratch scratch;
    // SQLite creates a missing file but not its folder, and the driver has not run yet to make
    // one.
    std::filesystem::create_directories(Started::data(scratch));
    doctor(Started::save(scratch),
           fileText(std::filesystem::path(SAVE_FIXTURES) / "before-1.1.0.sql"));

    const Started boot(scratch, BOOTED);
    ASSERT_EQ(boot.outcome.status, 0) << boot.outcome.err;
    ASSERT_EQ(boot.answers.size(), 1u);
    EXPECT_EQ(boot.answers[0]["scene"], "app.pages.menu");
    // The credit is checked twice, here as the running game shows it and below as the save keeps
    // it, so the upgrade must neither lose it on loading nor overwrite it.
    EXPECT_EQ(boot.answers[0]["credit"], 12345);
    EXPECT_EQ(boot.answers[0]["missing"], nlohmann::json::array());
    EXPECT_EQ(boot.logged("BOOT STEP #").size(), 16u);
    EXPECT_TRUE(boot.logged("FIRST INSTALL").empty());
    // Two star tiers were owned; five levels open.
    EXPECT_TRUE(boot.saw("STAR POWER LOADED level #3"));
    EXPECT_EQ(boot.logged("LIVELLI SBLOCCATI: #5").size(), 1u) << boot.outcome.out;

    const auto rows = configuration(Started::save(scratch));
    EXPECT_EQ(rows.at("version"), "1.2.2");
    EXPECT_EQ(rows.at("music_volume"), "7");
    EXPECT_EQ(rows.at("credit"), "12345");
    // Every upgrade asks for a rating again.
    EXPECT_EQ(rows.at("rating"), "1");
    // The old save had a tutorial row but no reminders row: both start again at 1.
    EXPECT_EQ(rows.at("reminders"), "1");
    EXPECT_EQ(rows.at("tutorial"), "1");
}

TEST(Startup, StoredSettingsThatAreNoNumbersOrOutOfRangeReadAsTheirDefaults) {
    const Scratch scratch;
    // This first boot fills the configuration table. The UPDATE below changes only rows that
    // exist, so without it there would be nothing to spoil.
    ASSERT_EQ(Started(scratch, BOOTED).outcome.status, 0);
    // Seven settings are spoiled: 99, -3 and 7 are numbers out of range, 1e400 is more than a
    // double can hold, and the other three are no numbers. The ELSE keeps the remaining rows,
    // which would otherwise become NULL.
    doctor(Started::save(scratch),
           "UPDATE configuration SET value = CASE name WHEN 'music_volume' THEN '99' "
           "WHEN 'sound_volume' THEN '-3' WHEN 'selected_pilot' THEN '7' "
           "WHEN 'credit' THEN 'abc' WHEN 'last_suggestion' THEN 'zz' WHEN 'rating' THEN 'x' "
           "WHEN 'simulation_selected' THEN '1e400' ELSE value END");

    const Started boot(scratch, BOOTED);
    ASSERT_EQ(boot.outcome.status, 0) << boot.outcome.err;
    ASSERT_EQ(boot.answers.size(), 1u);
    EXPECT_EQ(boot.answers[0]["scene"], "app.pages.menu");
    EXPECT_EQ(boot.answers[0]["credit"], 0);
    EXPECT_EQ(boot.logged("BOOT STEP #").size(), 16u);
    // One line for each of the seven spoiled rows. A setting added to the UPDATE changes this
    // count too.
    EXPECT_EQ(boot.logged("BAD SETTING ").size(), 7u) << boot.outcome.out;
    EXPECT_TRUE(boot.saw("Character Selected: #1"));
    EXPECT_TRUE(boot.saw("RATING VALUE: 1"));
    EXPECT_TRUE(boot.saw("SIMULATION LEVEL SET TO #0"));
}

TEST(Startup, NoTextIsMissingInAnyLanguage) {
    for (const char* language : {"en", "it", "es", "fr"}) {
        SCOPED_TRACE(language);
        // A new folder for each language makes every pass a first start, with no settings carried
        // over from the language before.
        const Scratch scratch;
        const Started boot(scratch, BOOTED, {"--language", language});
        ASSERT_EQ(boot.outcome.status, 0) << boot.outcome.err;
        ASSERT_EQ(boot.answers.size(), 1u);
        EXPECT_EQ(boot.answers[0]["missing"], nlohmann::json::array());
    }
}

TEST(Startup, ASuspendSchedulesTheRemindersOnlyWhileTheirSwitchIsOn) {
    const Scratch scratch;
    const Started on(scratch, BOOTED + "suspend\nresume\n");
    ASSERT_EQ(on.outcome.status, 0) << on.outcome.err;
    // The suspend, and the one before the exit at the end of the script.
    EXPECT_EQ(on.logged("REMINDER short_notify SCHEDULED").size(), 2u);
    EXPECT_EQ(on.logged("REMINDER long_notify SCHEDULED").size(), 2u);

    // Changes the save that the first start left, so the switch is the setting that this test
    // alters between the two runs.
    doctor(Started::save(scratch), "UPDATE configuration SET value = '0' WHERE name = 'reminders'");
    const Started off(scratch, BOOTED + "suspend\nresume\n");
    ASSERT_EQ(off.outcome.status, 0) << off.outcome.err;
    // The shorter prefix covers the short and the long reminder alike, at the suspend and at the
    // exit.
    EXPECT_TRUE(off.logged("REMINDER ").empty());
}

TEST(Startup, TheExitRunsInOrderOnceTheSaveIsNoLongerNeeded) {
    for (const char* device : {"android", "simulator"}) {
        SCOPED_TRACE(device);
        const Scratch scratch;
        const Started boot(scratch, BOOTED, {"--device", device});
        ASSERT_EQ(boot.outcome.status, 0) << boot.outcome.err;
        const std::vector<std::string> steps = boot.logged("EXIT SEQUENCE: ");
        // One side has to be a std::string: two `const char*` would compare addresses, not text.
        const std::string last = device == std::string("android")
                                     ? "EXIT SEQUENCE: end"
                                     : "EXIT SEQUENCE: simulator stays";
        // Comparing the whole list fixes the order as well as the steps: one that is missing,
        // repeated or out of place fails. Only the last line depends on the device.
        EXPECT_EQ(steps,
                  (std::vector<std::string>{"EXIT SEQUENCE: quit_game", "EXIT SEQUENCE: closeDB",
                                            "EXIT SEQUENCE: mixer", "EXIT SEQUENCE: gameNetwork",
                                            "EXIT SEQUENCE: friends",
                                            "EXIT SEQUENCE: notification listener", last}));
        // The quit is counted in the save before it closes.
        const auto quit = std::ranges::find(boot.log, "EVENT MANAGER: NEW EVENT: quit_game");
        // Iterators into the same log compare by position: an event at index 40 is less than a
        // close at index 45.
        EXPECT_LT(quit, std::ranges::find(boot.log, "DATABASE CLOSE"));
        EXPECT_NE(quit, boot.log.end());
    }
}

} // namespace
} // namespace wobbletrek::journeys
