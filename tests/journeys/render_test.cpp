// The game's pages drawn with the programs made for each piece against the general program, in the
// same process and the same frame: the pictures must stay those of the general one.
#include "journeys/prepared_save.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace wobbletrek::journeys {
namespace {

struct Page {
    const char* what;
    std::string script;
    std::string date;
    /// Made to the save of a returning player.
    std::string changes;
};

/// The day-and-night mode bought and chosen.
const std::string DAY_AND_NIGHT = "UPDATE store_status SET status = 6 WHERE id = 11;" +
                                  configurationRow("simulation", "1") +
                                  configurationRow("simulation_selected", "1");

TEST(Render, EveryPageLooksAsTheGeneralProgramDrawsIt) {
    const std::string title = LAY_OUT_THE_SAVE;
    const std::string intoTheRun = INTO_THE_RUN + "wait 1500\nfly 1500 casual\n";
    const std::vector<Page> pages{
        {"the title", title + "compare\n", TODAY},
        {"the levels",
         title + "press playButton\nuntil page 3 5000\nuntil ready true 15000\n"
                 "compare\nswipe left\nwait 1000\ncompare\n",
         TODAY},
        {"the store",
         title + "press storeButton\nuntil page 5 5000\nuntil ready true 15000\n"
                 "compare\n",
         TODAY},
        {"a run by day", intoTheRun + "compare\n", TODAY},
        {"a run at night", intoTheRun + "compare\n", "2026-06-21T23:30:00Z", DAY_AND_NIGHT},
    };
    for (const Page& page : pages) {
        Scratch scratch;
        const PreparedSave save(scratch, "save", returningPlayer() + page.changes);
        const Outcome outcome =
            run({DRIVE_PROGRAM, "--data", save.data().string(), "--seed", "7", "--date", page.date,
                 scratch.write("script", page.script).string()},
                scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        ASSERT_EQ(outcome.status, 0) << page.what << ": " << outcome.err;
        std::istringstream lines(outcome.out);
        int answers = 0;
        for (std::string line; std::getline(lines, line); ++answers) {
            const nlohmann::json apart = nlohmann::json::parse(line);
            EXPECT_LE(apart["worst"].get<int>(), 2) << page.what << ": " << line;
            EXPECT_GT(apart["bytes"].get<long>(), 0) << page.what;
        }
        EXPECT_GT(answers, 0) << page.what;
    }
}

} // namespace
} // namespace wobbletrek::journeys
