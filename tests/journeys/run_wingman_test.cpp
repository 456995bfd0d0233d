// A team of two flown through the driver: the wingman joins once the player touches, and when the
// hero is destroyed the wingman takes the lead and the attempt goes on.
#include "journeys/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

const std::string TODAY = "2026-06-21T12:30:00Z";

/// A returning player who owns a second pilot and has passed the first five levels, so that the
/// repair at start keeps a team of two.
const std::string TEAM_OF_TWO = "UPDATE configuration SET value = '0' WHERE name = 'tutorial';"
                                "UPDATE configuration SET value = '1782045000' "
                                "WHERE name = 'daily_reward_time';"
                                "UPDATE store_status SET status = 6 WHERE id = 202;"
                                "UPDATE configuration SET value = '2' WHERE name = 'max_in_flight';"
                                "UPDATE levels_status SET status = 1 WHERE level_id <= 5;";

const std::string INTO_THE_RUN = "until scene app.pages.menu 20000\nuntil ready true 15000\n"
                                 "press playButton\nuntil page 3 5000\nuntil ready true 15000\n"
                                 "press playButton\nuntil page 4 5000\n"
                                 "until scene app.pages.game 20000\nuntil ready true 10000\n";

std::vector<nlohmann::json> answers(const std::string& out) {
    std::vector<nlohmann::json> states;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{"))
            states.push_back(nlohmann::json::parse(line));
    return states;
}

std::string configuration(const std::filesystem::path& save, const std::string& name) {
    std::string value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "SELECT value FROM configuration WHERE name = '" + name + "'";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(statement, 0))
                value = reinterpret_cast<const char*>(text);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

TEST(RunWingmanJourney, AWingmanJoinsOnTheFirstTouchesAndTakesTheLeadWhenTheHeroIsLost) {
    const Scratch scratch;
    const std::filesystem::path data = scratch.path() / "data";
    const auto drive = [&](const std::string& name, const std::string& script) {
        return run({DRIVE_PROGRAM, "--data", data.string(), "--seed", "7", "--date", TODAY,
                    scratch.write(name, script).string()},
                   scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    };
    const Outcome laid =
        drive("layout", "until scene app.pages.menu 20000\nuntil ready true 15000\n");
    ASSERT_EQ(laid.status, 0) << laid.err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "db.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, TEAM_OF_TWO.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // A wingman replays the player's touches; left alone after the start it would wait far
    // behind, so the expert flies first. Then nobody touches and the hero sinks into every hit.
    std::string script = INTO_THE_RUN + "fly 8000 expert\nstate\n";
    for (int i = 0; i < 12; ++i)
        script += "fly 2000 idle\nstate\n";
    const Outcome outcome = drive("script", script);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<nlohmann::json> states = answers(outcome.out);
    ASSERT_EQ(states.size(), 13u) << outcome.out;

    EXPECT_EQ(states[0]["phase"], "playing");
    ASSERT_EQ(states[0]["wingmen"], 1) << "the second pilot never joined";

    // The first moment without a wingman is the moment the lead changed hands: the attempt goes
    // on with a leader on the screen whose energy is its own, fuller than the lost hero's.
    std::size_t changed = 1;
    while (changed < states.size() && states[changed]["wingmen"] == 1)
        ++changed;
    ASSERT_LT(changed, states.size()) << "the hero was never lost";
    const nlohmann::json &before = states[changed - 1], &after = states[changed];
    EXPECT_EQ(before["phase"], "playing");
    EXPECT_EQ(after["phase"], "playing");
    EXPECT_EQ(after["wingmen"], 0);
    EXPECT_FALSE(after["hero"].is_null());
    EXPECT_GT(after["energy"].get<double>(), before["energy"].get<double>());
    EXPECT_GT(after["distance"].get<double>(), before["distance"].get<double>());

    // With nobody left to take over, the next loss ends the attempt.
    EXPECT_EQ(states.back()["phase"], "destroyed");
    EXPECT_EQ(states.back()["wingmen"], 0);
    EXPECT_EQ(configuration(data / "db.sqlite", "max_in_flight"), "2");
    EXPECT_EQ(states.back()["missing"], nlohmann::json::array());
}

} // namespace
} // namespace wobbletrek::journeys
