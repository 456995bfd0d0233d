// The loop played in the real window with a pointer: the title, the levels, a run held up until
// it is lost, its results, another attempt, and the window closed; the save keeps the outcome.
#include "journeys/close_window.h"
#include "journeys/process.h"
#include "journeys/states.h"
#include "journeys/virtual_screen.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace wobbletrek::journeys {
namespace {

using namespace std::chrono_literals;

/// The window's size, and its pixels per content unit (the content is 320 units high).
constexpr int WIDTH = 640, HEIGHT = 360;
constexpr double SCALE = HEIGHT / 320.0;

/// Where the buttons stand, in content units, as the driver reports them at this size.
struct Place {
    double x, y;
};
constexpr Place MIDDLE{284, 160};
constexpr Place TITLE_PLAY{284, 230};
constexpr Place LEVELS_PLAY{284, 214};
constexpr Place TRY_AGAIN{45, 275};

/// How many times the log tells of a run's first level being made.
std::size_t levelsMade(const std::string& log) {
    std::size_t count = 0;
    for (std::size_t at = log.find("CREATO LIVELLO numero 1 "); at != std::string::npos;
         at = log.find("CREATO LIVELLO numero 1 ", at + 1))
        ++count;
    return count;
}

class WindowLoop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(screen_.name().empty()) << "Xvfb did not start";
        // A save whose player has done the tutorial: it is too long to play blind.
        const Outcome prepared = run(
            {DRIVE_PROGRAM, "--data", data_.string(),
             scratch_.write("prepare", "until scene app.pages.menu 20000\nuntil ready true 5000\n")
                 .string()},
            scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        ASSERT_EQ(prepared.status, 0) << prepared.err;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(save().c_str(), &db), SQLITE_OK);
        const int done =
            sqlite3_exec(db, "UPDATE configuration SET value = '0' WHERE name = 'tutorial'",
                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(done, SQLITE_OK);
    }

    std::filesystem::path save() const { return data_ / "db.sqlite"; }

    void xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), "xdotool");
        const Outcome outcome = run(std::move(words), scratch_.path(), environment_);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    void click(unsigned long window, Place at) {
        xdotool({"mousemove", "--window", std::to_string(window),
                 std::to_string(std::lround(at.x * SCALE)),
                 std::to_string(std::lround(at.y * SCALE)), "click", "1"});
    }
    /// Waits for the game's window and plays the chosen level from the title; the window, or 0
    /// when none appeared.
    unsigned long toTheLevel(Process& game) {
        const Outcome found = run({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                                   "--name", "^Wobbletrek$"},
                                  scratch_.path(), environment_);
        EXPECT_EQ(found.status, 0) << "no window appeared: " << game.err();
        if (found.status != 0)
            return 0;
        const unsigned long window = std::stoul(found.out);
        // The returning player is offered the day's reward first; a touch collects it.
        std::this_thread::sleep_for(4s);
        click(window, MIDDLE);
        std::this_thread::sleep_for(1500ms);
        click(window, TITLE_PLAY);
        std::this_thread::sleep_for(1500ms);
        click(window, LEVELS_PLAY);
        return window;
    }

    const Scratch scratch_;
    const VirtualScreen screen_{scratch_};
    const std::vector<std::string> environment_{"DISPLAY=" + screen_.name(), "WAYLAND_DISPLAY"};
    const std::filesystem::path data_ = scratch_.path() / "data";
};

TEST_F(WindowLoop, ARunHeldUpUntilLostShowsItsResultsAgainAndClosesWithItsOutcomeSaved) {
    Process game({GAME_PROGRAM, "--data", data_.string(), "--size",
                  std::to_string(WIDTH) + "x" + std::to_string(HEIGHT), "--log"},
                 scratch_.path(), environment_);
    const unsigned long window = toTheLevel(game);
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(5s);
    ASSERT_TRUE(game.running()) << game.err();

    // A touch starts the run; the button held down lifts the hero into harm's way until the run
    // is lost and its outcome written.
    click(window, MIDDLE);
    std::this_thread::sleep_for(300ms);
    xdotool({"mousedown", "1"});
    // The window's clock is the wall's: on a loaded machine the frames, and so the run, slow down.
    const auto give_up = std::chrono::steady_clock::now() + 120s;
    while (firstValue(save(), "SELECT count(*) FROM scores") == "0" &&
           std::chrono::steady_clock::now() < give_up && game.running())
        std::this_thread::sleep_for(500ms);
    xdotool({"mouseup", "1"});
    const std::string score =
        firstValue(save(), "SELECT value FROM scores WHERE name = 'classic' AND type = 'score'");
    ASSERT_FALSE(score.empty()) << "the run was not lost in time: " << game.out();
    EXPECT_GT(std::stod(score), 0);
    const std::string credit =
        firstValue(save(), "SELECT value FROM configuration WHERE name = 'credit'");
    EXPECT_GT(std::stoll(credit), 0) << "the daily reward and the run's coins";

    // The results count up, then their button starts another attempt in the same scene, whose
    // level is made anew.
    std::this_thread::sleep_for(6s);
    const std::size_t levelsBefore = levelsMade(game.out());
    click(window, TRY_AGAIN);
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(game.running()) << game.err();
    EXPECT_EQ(levelsMade(game.out()), levelsBefore + 1) << "no new attempt";

    ASSERT_TRUE(askToClose(screen_.name(), window));
    EXPECT_EQ(game.wait(20), 0) << game.err();
    EXPECT_EQ(game.err().find("wobbletrek:"), std::string::npos) << game.err();
    EXPECT_EQ(
        firstValue(save(), "SELECT value FROM scores WHERE name = 'classic' AND type = 'score'"),
        score);
    EXPECT_EQ(firstValue(save(), "SELECT value FROM configuration WHERE name = 'credit'"), credit);
}

TEST_F(WindowLoop, KeysAloneStartARunAndHoldTheHeroUpUntilItIsLost) {
    Process game({GAME_PROGRAM, "--data", data_.string(), "--size",
                  std::to_string(WIDTH) + "x" + std::to_string(HEIGHT), "--log"},
                 scratch_.path(), environment_);
    // The menu takes no keys: the pointer brings the player to the run, and stays over the
    // window, which so has the keyboard.
    const unsigned long window = toTheLevel(game);
    ASSERT_NE(window, 0u);
    const auto give_up = std::chrono::steady_clock::now() + 120s;
    while (levelsMade(game.out()) == 0 && std::chrono::steady_clock::now() < give_up &&
           game.running())
        std::this_thread::sleep_for(500ms);
    ASSERT_EQ(levelsMade(game.out()), 1u) << game.err();

    // The climb key starts the run as a touch would, once the scene takes touches: until then
    // it is pressed again. Play begins when the escape is over.
    const auto played = [&] {
        return game.out().find("cristallo #0: progress=") != std::string::npos;
    };
    ASSERT_FALSE(played());
    while (!played() && std::chrono::steady_clock::now() < give_up && game.running()) {
        xdotool({"key", "space"});
        for (int tries = 0; tries < 10 && !played(); ++tries)
            std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(played()) << "the key did not start the run: " << game.err();

    xdotool({"keydown", "space"});
    while (firstValue(save(), "SELECT count(*) FROM scores") == "0" &&
           std::chrono::steady_clock::now() < give_up && game.running())
        std::this_thread::sleep_for(500ms);
    xdotool({"keyup", "space"});
    const std::string score =
        firstValue(save(), "SELECT value FROM scores WHERE name = 'classic' AND type = 'score'");
    ASSERT_FALSE(score.empty()) << "the run was not lost in time: " << game.out();
    EXPECT_GT(std::stod(score), 0);

    ASSERT_TRUE(askToClose(screen_.name(), window));
    EXPECT_EQ(game.wait(20), 0) << game.err();
    EXPECT_EQ(game.err().find("wobbletrek:"), std::string::npos) << game.err();
}

} // namespace
} // namespace wobbletrek::journeys
