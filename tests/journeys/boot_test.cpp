/*
 * Runs the driver program on short scripts and judges the boot from what it prints. `Booted` does
 * the whole run in its constructor and sorts the output into JSON answers, one for each `state`
 * command, and log lines, which `logged` filters by their beginning. The tests check the exit
 * status and the number of answers before reading any of them.
 */
#include "journeys/process.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

// The number of steps the boot must log; it has to change along with the boot's own sequence.
constexpr int ENTRIES = 16;

/// The driver's answers, and the log lines printed among them.
struct Booted {
    Booted(const std::string& script, const std::string& device) {
        // Local to the constructor, so the tests can use only what is copied into the members
        // here.
        const Scratch scratch;
        outcome = run({DRIVE_PROGRAM, "--data", (scratch.path() / "data").string(), "--device",
                       device, "--log", scratch.write("script", script).string()},
                      scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        answers = journeys::answers(outcome.out);
        log = logLines(outcome.out);
    }
    /// The lines that start with `start`, in order.
    std::vector<std::string> logged(const std::string& start) const {
        std::vector<std::string> found;
        for (const std::string& line : log)
            if (line.starts_with(start))
                found.push_back(line);
        return found;
    }
    Outcome outcome;
    std::vector<nlohmann::json> answers;
    std::vector<std::string> log;
};

TEST(Boot, EveryDeviceBootsThroughAllEntriesToTheSceneAfterTheBoot) {
    for (const char* device : {"android", "ios", "desktop", "simulator"}) {
        SCOPED_TRACE(device);
        // The first `state` comes before any waiting and so sees the boot scene. Each `until`
        // gives up after its limit in milliseconds, which would end the run with a failure.
        const Booted boot("state\nuntil scene app.pages.menu 20000\nuntil ready true 5000\nstate\n",
                          device);
        ASSERT_EQ(boot.outcome.status, 0) << boot.outcome.err;
        ASSERT_EQ(boot.answers.size(), 2u);
        EXPECT_EQ(boot.answers[0]["scene"], "app.pages.boot");
        EXPECT_EQ(boot.answers[0]["ready"], false);
        const nlohmann::json& after = boot.answers[1];
        EXPECT_EQ(after["scene"], "app.pages.menu");
        EXPECT_EQ(after["ready"], true);
        EXPECT_EQ(after["page"], 1) << "the title page first";
        EXPECT_EQ(after["missing"], nlohmann::json::array());

        // The records come together at the exit, after the pause's own line.
        const std::vector<std::string> steps = boot.logged("BOOT STEP #");
        // Fatal on a wrong count, so the indexing below stays in range.
        ASSERT_EQ(steps.size(), std::size_t(ENTRIES)) << boot.outcome.out;
        // Steps count from 1 and the vector from 0. The ` at ` after the number keeps step 1 from
        // matching 10 to 16.
        for (int n = 1; n <= ENTRIES; ++n)
            EXPECT_TRUE(
                steps[std::size_t(n - 1)].starts_with("BOOT STEP #" + std::to_string(n) + " at "))
                << steps[std::size_t(n - 1)];
        const auto pause = std::ranges::find(boot.log, "bootwait...");
        // If the pause's line were absent, its iterator would be the end of the log and the
        // comparison would fail.
        EXPECT_LT(pause, std::ranges::find(boot.log, steps.front()));
    }
}

TEST(Boot, ATapSkipsTheIntroVideo) {
    // The video runs for seconds; skipped, the boot is over in about one.
    const Booted boot("wait 300\nstate\ntap 100 100\nuntil scene app.pages.menu 1500\n", "ios");
    ASSERT_EQ(boot.outcome.status, 0) << boot.outcome.err;
    ASSERT_EQ(boot.answers.size(), 1u);
    EXPECT_EQ(boot.answers[0]["scene"], "app.pages.boot");
    // The first step must be logged at 0.3 and a fraction, in seconds, which ties it to the tap
    // after 300 ms.
    const std::vector<std::string> steps = boot.logged("BOOT STEP #1 at 0.3");
    EXPECT_EQ(steps.size(), 1u) << boot.outcome.out;
}

} // namespace
} // namespace wobbletrek::journeys
