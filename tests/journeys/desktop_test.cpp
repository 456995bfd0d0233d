// The game on a desktop's screens: full screen in the screen's shape.
#include "journeys/process.h"
#include "journeys/screen_picture.h"
#include "journeys/states.h"
#include "journeys/virtual_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace wobbletrek::journeys {
namespace {

// For each shape, starts a virtual screen, runs the game on it and looks at which rows and columns
// of the screen are lit. A bar would show as a dark line at an edge.
TEST(Desktop, FullScreenTakesTheScreensShapeWithNoBar) {
    // 4:3 and 21:9, the narrowest screen and a wide one.
    for (const char* shape : {"1600x1200x24", "2560x1080x24"}) {
        SCOPED_TRACE(shape);
        const Scratch scratch;
        const VirtualScreen screen(scratch, shape);
        ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
        const std::vector<std::string> environment{"DISPLAY=" + screen.name(), "WAYLAND_DISPLAY"};
        const std::filesystem::path data = scratch.path() / "data";
        Process game({GAME_PROGRAM, "--data", data.string(), "--fullscreen"}, scratch.path(),
                     environment);
        // The game is a process of its own, so its boot is seen from outside, through the count it
        // keeps in its database.
        const auto booted = [&] {
            return firstValue(data / "db.sqlite",
                              "SELECT amount FROM statistics WHERE event_id = 'boot_game'") == "1";
        };
        // Up to 300 tries 100 ms apart, at least 30 seconds in all, but no longer than the game
        // lives.
        for (int tries = 0; tries < 300 && !booted() && game.running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(booted()) << game.err();
        // The title page comes in over the first seconds: on a loaded machine, later.
        const auto filled = [&](const LitLines& lit) {
            // The check for emptiness comes first, since `back()` needs an element.
            return !lit.columns.empty() && lit.topBar() == 0 && lit.rows.back() &&
                   lit.leftBar() == 0 && lit.columns.back();
        };
        LitLines lit = litLines(screen.name());
        for (int tries = 0; tries < 60 && !filled(lit) && game.running(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            lit = litLines(screen.name());
        }
        ASSERT_FALSE(lit.columns.empty());
        // The edges are checked one by one, so a failure tells which side has the bar.
        EXPECT_EQ(lit.topBar(), 0);
        EXPECT_TRUE(lit.rows.back());
        EXPECT_EQ(lit.leftBar(), 0);
        EXPECT_TRUE(filled(lit));
        game.signal(SIGTERM);
        // Status 0 shows that the game ended in order: left to its default, SIGTERM would kill the
        // process.
        EXPECT_EQ(game.wait(20), 0) << game.err();
    }
}

} // namespace
} // namespace wobbletrek::journeys
