// Journeys online: the game against the sandbox that a test starts on a free port, and the same
// game without settings, which must not reach any host at all.
#include "journeys/process.h"
#include "journeys/sandbox.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace wobbletrek::journeys {
namespace {

/// One run of the driver over a data folder that outlives it.
struct Drive {
    Drive(const Scratch& scratch, const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> words{DRIVE_PROGRAM, "--data", data(scratch).string(), "--log"};
        words.insert(words.end(), extra.begin(), extra.end());
        words.push_back(scratch.write("script", script).string());
        outcome = run(words, scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        log = logLines(outcome.out);
    }
    static std::filesystem::path data(const Scratch& scratch) { return scratch.path() / "data"; }
    bool logged(const std::string& start) const {
        return std::ranges::any_of(
            log, [&](const std::string& line) { return line.starts_with(start); });
    }
    Outcome outcome;
    std::vector<std::string> log;
};

std::filesystem::path find(const std::filesystem::path& folder, const std::string& name) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            return entry.path();
    return {};
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string BOOT_SUSPEND_RESUME =
    "until scene app.pages.menu 20000\nsuspend\nwait 1000\nresume\nwait 1000\n";

TEST(Online, WithoutSettingsTheGameReachesNoHostWhileASandboxListens) {
    const Scratch scratch;
    const Sandbox sandbox(scratch);
    ASSERT_NE(sandbox.port(), 0);
    const Drive drive(scratch, BOOT_SUSPEND_RESUME);
    ASSERT_EQ(drive.outcome.status, 0) << drive.outcome.err;
    EXPECT_EQ(sandbox.requests(), nlohmann::json::array());
    EXPECT_FALSE(drive.logged("PUSH REGISTRATION REQUESTED"));
}

TEST(Online, AStartRegistersForPushOnceADay) {
    const Scratch scratch;
    const Sandbox sandbox(scratch);
    ASSERT_NE(sandbox.port(), 0);
    const Drive drive(scratch, BOOT_SUSPEND_RESUME,
                      {"--settings", sandbox.settings().string(), "--device", "android"});
    ASSERT_EQ(drive.outcome.status, 0) << drive.outcome.err;
    EXPECT_TRUE(drive.logged("PUSH REGISTRATION REQUESTED"));

    const auto registrations = sandbox.requestsTo("/json/1.3/registerDevice");
    ASSERT_EQ(registrations.size(), 1u) << sandbox.requests().dump();
    EXPECT_EQ(registrations[0]["status"], 200);
    EXPECT_EQ(sandbox.activity("registrations").size(), 1u);
    EXPECT_FALSE(sandbox.requestsTo("/time.php").empty());

    const auto save = find(Drive::data(scratch), "db.sqlite");
    const std::string token = fileText(find(Drive::data(scratch), "push_token"));
    EXPECT_EQ(saveColumn(save, "SELECT value FROM configuration WHERE name = "
                               "'push_notification_token'"),
              (std::vector<std::string>{token}));
    // The reminders wait for the game scene, which enables them; a suspend before it keeps none.
    EXPECT_EQ(saveColumn(save, "SELECT name FROM notifications"), (std::vector<std::string>{}));

    // A second start within a day keeps the registration it has.
    const Drive again(scratch, BOOT_SUSPEND_RESUME,
                      {"--settings", sandbox.settings().string(), "--device", "android"});
    ASSERT_EQ(again.outcome.status, 0) << again.outcome.err;
    EXPECT_EQ(sandbox.requestsTo("/json/1.3/registerDevice").size(), 1u);
}

} // namespace
} // namespace wobbletrek::journeys
