// A team of two flown through the driver: the wingman joins once the player touches, and when the
// hero is destroyed the wingman takes the lead and the attempt goes on.
#include "journeys/prepared_save.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

/// A returning player who owns a second pilot and has passed the first five levels, so that the
/// repair at start keeps a team of two.
const std::string TEAM_OF_TWO = returningPlayer() + configurationRow("max_in_flight", "2") +
                                "UPDATE store_status SET status = 6 WHERE id = 202;"
                                "UPDATE levels_status SET status = 1 WHERE level_id <= 5;";

TEST(RunWingmanJourney, AWingmanJoinsOnTheFirstTouchesAndTakesTheLeadWhenTheHeroIsLost) {
    const Scratch scratch;
    const PreparedSave save(scratch, "data", TEAM_OF_TWO);
    // A wingman replays the player's touches; left alone after the start it would wait far
    // behind, so the expert flies first. Then nobody touches and the hero sinks into every hit.
    std::string script = INTO_THE_RUN + "fly 8000 expert\nstate\n";
    for (int i = 0; i < 12; ++i)
        script += "fly 2000 idle\nstate\n";
    const Outcome outcome = save.fly(script);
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
    EXPECT_EQ(configuration(save.data(), "max_in_flight"), "2");
    EXPECT_EQ(states.back()["missing"], nlohmann::json::array());
}

} // namespace
} // namespace wobbletrek::journeys
