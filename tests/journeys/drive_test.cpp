/*
 * Runs the driver as a child process on small scripts and judges it by exit status, error text and
 * JSON answers. `Drive` writes the script, waits for the run to end and parses the output, all in
 * its constructor, so `answers` follows the order of the script's `state` and `bench` commands.
 * The status tells the kinds of ending apart: 0 for a finished script, 1 for a failed command, 2
 * for bad options.
 */
#include "journeys/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace wobbletrek::journeys {
namespace {

/// Runs the driver on a script in a fresh data folder, with no display.
struct Drive {
    explicit Drive(const std::string& script, std::vector<std::string> options = {}) {
        std::vector<std::string> words{DRIVE_PROGRAM, "--data", (scratch.path() / "data").string()};
        words.insert(words.end(), options.begin(), options.end());
        // The script's path goes last, after the options.
        words.push_back(scratch.write("script", script).string());
        outcome = run(words, scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        std::istringstream lines(outcome.out);
        // Each line must be JSON: `parse` throws on anything else and so fails the test. Log lines
        // among the answers would not fit here.
        for (std::string line; std::getline(lines, line);)
            answers.push_back(nlohmann::json::parse(line));
    }
    Scratch scratch;
    Outcome outcome;
    std::vector<nlohmann::json> answers;
};

TEST(Drive, BootsAndAnswersEveryKeyOfTheState) {
    // A `#` starts a comment both on a line of its own and after a command.
    const Drive drive("# boot and look\nwait 1000\nstate\nwait 10 # one frame\nstate\n");
    ASSERT_EQ(drive.outcome.status, 0) << drive.outcome.err;
    EXPECT_EQ(drive.outcome.err, "");
    ASSERT_EQ(drive.answers.size(), 2u);
    const nlohmann::json& state = drive.answers[0];
    for (const char* key : {"time", "scene", "page", "ready", "phase", "level", "distance", "score",
                            "coins", "credit", "hero", "widgets", "texts", "alert", "objects",
                            "listeners", "tweens", "timers", "missing"})
        EXPECT_TRUE(state.contains(key)) << key;
    EXPECT_DOUBLE_EQ(state["time"].get<double>(), 1000);
    EXPECT_TRUE(state["widgets"].is_array());
    EXPECT_EQ(state["scene"], "app.pages.boot");
    EXPECT_EQ(state["texts"], nlohmann::json::array());
    EXPECT_GT(state["objects"], 0);
    EXPECT_EQ(state["alert"], nullptr);
    EXPECT_TRUE(state["missing"].is_array());
    // Time moves in whole frames, so `wait 10` costs a full one: 1000 + 33.33 gives about 1033.33
    // ms.
    EXPECT_NEAR(drive.answers[1]["time"].get<double>(), 1000 + 1000.0 / 30, 1e-9);
}

TEST(Drive, PlaysTouchesKeysAndSystemEventsOnAClockThatStopsWhileSuspended) {
    // The three `state` commands stand before the suspension, after 5000 ms of it and 100 ms after
    // the resume. `monkey 40` comes after the last of them, so only the exit status vouches for
    // it.
    const Drive drive("down 100 100\nmove 120 100\nup 140 100\ntap 10 300\nswipe left\n"
                      "swipe right\nkey back\nopen wobbletrek://deal\nstate\nsuspend\nwait 5000\n"
                      "state\nresume\nwait 100\nstate\nmonkey 40\n");
    ASSERT_EQ(drive.outcome.status, 0) << drive.outcome.err;
    ASSERT_EQ(drive.answers.size(), 3u);
    const double before = drive.answers[0]["time"], asleep = drive.answers[1]["time"],
                 after = drive.answers[2]["time"];
    EXPECT_GT(before, 0);
    // Exactly equal: not even one frame may pass while suspended.
    EXPECT_EQ(asleep, before);
    EXPECT_NEAR(after, before + 100, 1000.0 / 30);
}

TEST(Drive, AFailingCommandNamesItsLineAndEndsTheRunAfterTheAnswersBeforeIt) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"state\nfrobnicate 3\nstate\n", "line 2: frobnicate 3: unknown command frobnicate\n"},
        {"state\nwait soon\n", "line 2: wait soon: MS must be a number, not soon\n"},
        {"state\n\n# nothing\nuntil ready true 500\n",
         "line 4: until ready true 500: ready is false, not true, after 500 ms\n"},
        {"state\nuntil colour red 10\n", "line 2: until colour red 10: state has no key colour\n"},
        {"state\npress nothingButton\n",
         "line 2: press nothingButton: no visible, enabled nothingButton after 10000 ms\n"},
        {"state\nswipe up\n", "line 2: swipe up: expected: swipe left|right\n"},
    };
    for (const Case& c : cases) {
        const Drive drive(c.script);
        EXPECT_EQ(drive.outcome.status, 1) << c.script;
        EXPECT_EQ(drive.outcome.err, c.message) << c.script;
        // The `state` before the failure is still answered. The first script has another one after
        // the failing line, which would make two answers if the run went on.
        EXPECT_EQ(drive.answers.size(), 1u) << c.script;
    }
}

TEST(Drive, BenchesEveryFrameAndAnswersItsTimings) {
    const Drive drive("bench 500\n");
    ASSERT_EQ(drive.outcome.status, 0) << drive.outcome.err;
    ASSERT_EQ(drive.answers.size(), 1u);
    const nlohmann::json& bench = drive.answers[0];
    // 500 ms at 30 frames a second.
    EXPECT_EQ(bench["frames"], 15);
    // The times depend on the machine, so only their type, sign and order are checked, not their
    // size.
    for (const char* timing : {"update_ms", "draw_ms"})
        for (const char* figure : {"p50", "p99", "max"}) {
            ASSERT_TRUE(bench[timing][figure].is_number()) << timing << figure;
            EXPECT_GE(bench[timing][figure].get<double>(), 0);
        }
    EXPECT_LE(bench["draw_ms"]["p50"].get<double>(), bench["draw_ms"]["max"].get<double>());
    for (const char* figure : {"cpu_ms", "draw_calls", "fill_ms"})
        EXPECT_TRUE(bench[figure].is_number()) << figure;
}

TEST(Drive, RefusesBadOptionsWithOneLine) {
    const Scratch scratch;
    // The first three give a known kind of option a value it cannot take; the last is no option at
    // all.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {DRIVE_PROGRAM, "--size", "wide"},
             {DRIVE_PROGRAM, "--date", "yesterday"},
             {DRIVE_PROGRAM, "--device", "toaster"},
             {DRIVE_PROGRAM, "--colour"},
         }) {
        const Outcome outcome = run(words, scratch.path());
        EXPECT_EQ(outcome.status, 2) << words[1];
        // Counting line breaks checks that there is one message and that its line is ended.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
    // What is no settings file stops the start the same way, whatever it would cost to read.
    for (const std::string& settings : {scratch.path().string(), std::string("/dev/zero")}) {
        const Outcome outcome = run(
            {DRIVE_PROGRAM, "--data", (scratch.path() / "data").string(), "--settings", settings},
            scratch.path());
        EXPECT_NE(outcome.status, 0) << settings;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(outcome.err.rfind("wobbletrek-drive: " + settings + ": ", 0), 0u) << outcome.err;
    }
}

} // namespace
} // namespace wobbletrek::journeys
