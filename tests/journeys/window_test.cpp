/*
 * Starts the real game against X servers of the tests' own and checks how it ends: asked to close,
 * with its window destroyed, by a signal, and with no display at all. Each run works in its own
 * scratch folder, so its save and its instance socket begin anew. The window tests start the
 * server, then the game with DISPLAY naming that server, then search for the window by its title;
 * the id found there is what the click and the closing aim at. The exit status and the error
 * output then tell whether the game ended in order.
 */
#include "journeys/close_window.h"
#include "journeys/process.h"
#include "journeys/states.h"
#include "journeys/virtual_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <thread>

namespace wobbletrek::journeys {
namespace {

/// Waits up to half a minute for the game's boot to reach its end, which its save records.
bool bootedWithin(const std::filesystem::path& save, Process& game) {
    const auto booted = [&] {
        return firstValue(save, "SELECT amount FROM statistics WHERE event_id = 'boot_game'") ==
               "1";
    };
    // 300 pauses of 100 ms make the half minute, with the time of the queries on top. A game that
    // has ended stops the wait early, since it can no longer write the row.
    for (int tries = 0; tries < 300 && !booted() && game.running(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Asked once more, because the row may have been written during the last pause or just before
    // the game ended.
    return booted();
}

TEST(Window, OpensTakesAClickAndClosesCleanly) {
    const Scratch scratch;
    // Declared before the game's process, so it is destroyed after it and the server outlasts the
    // game even when an assertion leaves the test early.
    const VirtualScreen screen(scratch);
    ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
    // The bare name carries no value: the last test passes both names this way to run with no
    // display, and here Wayland's alone is left bare.
    const std::vector<std::string> environment{"DISPLAY=" + screen.name(), "WAYLAND_DISPLAY"};

    Process game({GAME_PROGRAM, "--data", (scratch.path() / "data").string(), "--size", "640x360"},
                 scratch.path(), environment);
    // The search waits for a visible window whose whole title matches; timeout ends it after 30
    // seconds with a status other than 0, which the next assertion reports with the game's errors.
    const Outcome found = run(
        {"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Wobbletrek$"},
        scratch.path(), environment);
    ASSERT_EQ(found.status, 0) << "no window appeared: " << game.err();
    const unsigned long window = std::stoul(found.out);

    const Outcome clicked = run(
        {"xdotool", "mousemove", "--window", std::to_string(window), "320", "180", "click", "1"},
        scratch.path(), environment);
    EXPECT_EQ(clicked.status, 0) << clicked.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(game.running()) << game.err();

    ASSERT_TRUE(askToClose(screen.name(), window));
    EXPECT_EQ(game.wait(20), 0) << game.err();
    EXPECT_EQ(game.err().find("wobbletrek:"), std::string::npos) << game.err();
}

TEST(Window, DestroyedByAnotherProgramItEndsAsIfClosedAndKeepsTheSave) {
    const Scratch scratch;
    const VirtualScreen screen(scratch);
    ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
    const std::vector<std::string> environment{"DISPLAY=" + screen.name(), "WAYLAND_DISPLAY"};
    const std::filesystem::path data = scratch.path() / "data";

    Process game({GAME_PROGRAM, "--data", data.string(), "--size", "640x360"}, scratch.path(),
                 environment);
    const Outcome found = run(
        {"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Wobbletrek$"},
        scratch.path(), environment);
    ASSERT_EQ(found.status, 0) << "no window appeared: " << game.err();
    // Once the save stands, the window goes while the game draws into it.
    const std::filesystem::path save = data / "db.sqlite";
    ASSERT_TRUE(bootedWithin(save, game)) << game.err();
    ASSERT_TRUE(game.running()) << game.err();

    // Destroys the window outright, with no request to the game first.
    const Outcome destroyed = run({"xdotool", "windowclose", std::to_string(std::stoul(found.out))},
                                  scratch.path(), environment);
    ASSERT_EQ(destroyed.status, 0) << destroyed.err;
    EXPECT_EQ(game.wait(20), 0) << game.err();
    // Xlib's default handler prints a line starting with X Error and ends the program, so drawing
    // into the destroyed window must not have reached it.
    EXPECT_EQ(game.err().find("X Error"), std::string::npos) << game.err();
    // The exit went its whole way: its event reached the save.
    EXPECT_EQ(firstValue(save, "SELECT amount FROM statistics WHERE event_id = 'quit_game'"), "1");
}

TEST(Window, ASecondLaunchHandsOverAndATermOrHangUpSignalEndsTheFirstCleanly) {
    // A hang-up, the terminal gone, ends the game as a request to stop does.
    for (const int stop : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop));
        // Made anew for each signal, so bootedWithin waits for this round's boot and does not find
        // the row of the round before.
        const Scratch scratch;
        const VirtualScreen screen(scratch);
        ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
        const std::vector<std::string> environment{"DISPLAY=" + screen.name(), "WAYLAND_DISPLAY"};
        const std::filesystem::path data = scratch.path() / "data";

        Process first({GAME_PROGRAM, "--data", data.string(), "--size", "640x360", "--log"},
                      scratch.path(), environment);
        const Outcome found = run({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                                   "--name", "^Wobbletrek$"},
                                  scratch.path(), environment);
        ASSERT_EQ(found.status, 0) << "no window appeared: " << first.err();

        const Outcome second = run({GAME_PROGRAM, "--data", data.string(), "wobbletrek://deal"},
                                   scratch.path(), environment);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_TRUE(first.running());
        ASSERT_TRUE(std::filesystem::exists(data / "instance.sock"));
        // The ending the exit names is known once the boot has gone its whole way.
        ASSERT_TRUE(bootedWithin(data / "db.sqlite", first)) << first.err();

        first.signal(stop);
        EXPECT_EQ(first.wait(20), 0) << first.err();
        EXPECT_EQ(first.err().find("wobbletrek:"), std::string::npos) << first.err();
        const std::string log = first.out();
        // The last such line counts, and the line break in the comparison below makes end the
        // whole name and not the start of a longer one.
        const std::size_t last = log.rfind("EXIT SEQUENCE: ");
        ASSERT_NE(last, std::string::npos) << log;
        EXPECT_TRUE(log.substr(last).starts_with("EXIT SEQUENCE: end\n")) << log.substr(last);
        EXPECT_FALSE(std::filesystem::exists(data / "instance.sock"));
    }
}

TEST(Window, WithoutADisplayTheGameSaysSoInOneLine) {
    const Scratch scratch;
    const Outcome outcome = run({GAME_PROGRAM, "--data", (scratch.path() / "data").string()},
                                scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_NE(outcome.status, 0);
    EXPECT_TRUE(outcome.err.starts_with("wobbletrek: no display")) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

} // namespace
} // namespace wobbletrek::journeys
