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

TEST(Desktop, FullScreenTakesTheScreensShapeAsFarAsTheWidestContent) {
    const struct {
        const char* screen;
        /// The bars that the content area leaves: none at 4:3; at 2.37:1, what lies beyond 2.2:1.
        int leftBar;
    } screens[] = {{"1600x1200x24", 0}, {"2560x1080x24", (2560 - 1080 * 22 / 10) / 2}};
    for (const auto& each : screens) {
        SCOPED_TRACE(each.screen);
        const Scratch scratch;
        const VirtualScreen screen(scratch, each.screen);
        ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
        const std::vector<std::string> environment{"DISPLAY=" + screen.name(), "WAYLAND_DISPLAY"};
        const std::filesystem::path data = scratch.path() / "data";
        Process game({GAME_PROGRAM, "--data", data.string(), "--fullscreen"}, scratch.path(),
                     environment);
        const auto booted = [&] {
            return firstValue(data / "db.sqlite",
                              "SELECT amount FROM statistics WHERE event_id = 'boot_game'") == "1";
        };
        for (int tries = 0; tries < 300 && !booted() && game.running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(booted()) << game.err();
        // The title page comes in over the first seconds: on a loaded machine, later.
        const auto filled = [&](const LitLines& lit) {
            return !lit.columns.empty() && lit.topBar() == 0 && lit.rows.back() &&
                   std::abs(lit.leftBar() - each.leftBar) <= 1 &&
                   lit.columns[lit.columns.size() - static_cast<std::size_t>(each.leftBar) - 2];
        };
        LitLines lit = litLines(screen.name());
        for (int tries = 0; tries < 60 && !filled(lit) && game.running(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            lit = litLines(screen.name());
        }
        ASSERT_FALSE(lit.columns.empty());
        EXPECT_EQ(lit.topBar(), 0);
        EXPECT_TRUE(lit.rows.back());
        // The scaled content's width is rounded to the pixel.
        EXPECT_NEAR(lit.leftBar(), each.leftBar, 1);
        EXPECT_TRUE(filled(lit));
        game.signal(SIGTERM);
        EXPECT_EQ(game.wait(20), 0) << game.err();
    }
}

} // namespace
} // namespace wobbletrek::journeys
