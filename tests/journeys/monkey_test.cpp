// The monkey: a few seeds of random play through the real game, every pairing of device, save and
// sandbox among them; and the judge itself, against stand-in drivers that misbehave on purpose.
#include "journeys/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace wobbletrek::journeys {
namespace {

/// Enough moves to leave the title and come back a few times, few enough for every build.
constexpr int MOVES = 300;

class MonkeySeed : public testing::TestWithParam<int> {};

TEST_P(MonkeySeed, PlaysAtRandomWithoutAReportAndLeavesAWayBackToTheTitle) {
    const Scratch scratch;
    const Outcome outcome =
        run({MONKEY_PROGRAM, "--first", std::to_string(GetParam()), "--seeds", "1", "--actions",
             std::to_string(MOVES), "--out", scratch.path().string(), "--timeout", "100"},
            scratch.path());
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find(": ok, "), std::string::npos) << outcome.out;
}

// Eight seeds in a row: android and ios, new and rich saves, with and without the sandbox; then
// two on a hostile save, one offline as an Android phone and one with the sandbox as an iPhone.
INSTANTIATE_TEST_SUITE_P(EveryPairing, MonkeySeed, testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 11, 14));

// The back key on the title closes the game, and seed 1 finds it in its first move: the monkey
// must go on playing for all of its moves instead.
TEST(Monkey, NeverClosesTheGameFromTheTitle) {
    const Scratch scratch;
    const auto script = scratch.write("script", "until scene app.pages.menu 30000\n"
                                                "until ready true 10000\nmonkey 30\nstate\n"
                                                "wait 1000\nstate\n");
    const Outcome outcome = run({DRIVE_PROGRAM, "--data", (scratch.path() / "data").string(),
                                 "--seed", "1", script.string()},
                                scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto newline = outcome.out.find('\n');
    ASSERT_NE(newline, std::string::npos) << outcome.out;
    const double before = nlohmann::json::parse(outcome.out.substr(0, newline))["time"];
    const double after = nlohmann::json::parse(outcome.out.substr(newline + 1))["time"];
    EXPECT_NEAR(after - before, 1000, 1000.0 / 30) << "a closed game's clock stands still";
}

/// A stand-in driver: answers `state` with a line and does `monkey` as told.
std::string standIn(const std::string& state, const std::string& onMonkey) {
    return "#!/bin/sh\nwhile read -r verb rest; do\n  case \"$verb\" in\n"
           "    state) echo '" +
           state + "' ;;\n    monkey) " + onMonkey + " ;;\n  esac\ndone\n";
}

const std::string TITLE = R"({"scene":"app.pages.menu","page":1,"ready":true,"phase":null,)"
                          R"("alert":null,"widgets":[],"time":1000,"coins":0,"credit":)";

TEST(Monkey, TheJudgeFailsASeedForEachKindOfFault) {
    struct Case {
        const char* fault;
        std::string driver;
        const char* verdict;
    };
    const Case cases[] = {
        {"negative credit", standIn(TITLE + "-5}", "true"), "negative credit -5"},
        {"a sanitizer's report",
         standIn(TITLE + "0}",
                 "echo '==7==ERROR: AddressSanitizer: heap-use-after-free' >&2; exit 1"),
         "sanitizer: ==7==ERROR: AddressSanitizer: heap-use-after-free"},
        {"a hang", standIn(TITLE + "0}", "sleep 60"), "hung"},
        {"no way back",
         standIn(R"({"scene":"app.pages.game","page":null,"ready":true,"phase":"playing",)"
                 R"("alert":null,"widgets":[],"time":1000,"coins":0,"credit":0})",
                 "true"),
         "no way back to the title"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.fault);
        const Scratch scratch;
        const auto driver = scratch.write("driver", each.driver);
        std::filesystem::permissions(driver, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        const Outcome outcome =
            run({MONKEY_PROGRAM, "--seeds", "1", "--actions", "10", "--drive", driver.string(),
                 "--out", scratch.path().string(), "--timeout", "3"},
                scratch.path());
        EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find("FAILED"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find(each.verdict), std::string::npos) << outcome.out;
    }
}

} // namespace
} // namespace wobbletrek::journeys
