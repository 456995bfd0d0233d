/*
 * Checks how an event and its datum turn into the name a provider receives, and when that name is
 * sent at all. The naming is a pure function and is checked from a table. The sending goes through
 * Analytics into a provider that records what it is given, while a logger writing to a string
 * shows what was reported instead.
 */
#include "progress/analytics.h"
#include "shell/logger.h"

#include <gtest/gtest.h>

#include <sstream>

namespace wobbletrek {
namespace {

struct Mapped {
    // An empty name stands for an event that has no analytics name.
    std::string_view event;
    EventDatum datum;
    std::optional<std::string> name;
};

TEST(AnalyticsNames, FollowTheFirstWordFoundInTheName) {
    // The suffix differs by event: a 3 becomes "_level_3" after a game over but "_level3" after a
    // capture, and a saving boost pads its 1 to "01".
    const Mapped cases[] = {
        {"game_over", 3.0, "game_over_level_3"},
        {"captured", 3.0, "captured_level3"},
        {"daily_reward", 2.0, "daily_reward_day2"},
        {"saving_boost", 1.0, "saving_boost_used01"},
        {"switch_tutorial", 0.0, "switch_tutorial_status_0"},
        {"first_game_over", 1.0, "first_game_over_level_1"},
        // "weather" without its underscore is not the weather test.
        {"switch_weather", 1.0, "switch_weather_status_1"},
        {"first_store_21", {}, "first_store_21"},
        {"first_switch_reminders", 1.0, "first_switch_reminders_status_1"},
        {"record_score", 4.0, "record_score"},
        {"purchase_attempt", std::string("pack03"), "purchase_attempt_pack03"},
        {"weather_fog", {}, "weather_fog"},
        {"star_power_used", 2.0, "star_power_used_2"},
        {"score", 2500.0, std::nullopt},
        {"coins", 10.0, std::nullopt},
        {"level_reached", 4.0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analyticsName(c.event, c.datum), c.name) << c.event;
}

struct Names : AnalyticsProvider {
    void init(const AnalyticsKeys&) override { ++inits; }
    void logEvent(std::string_view name) override { names.emplace_back(name); }
    int inits = 0;
    std::vector<std::string> names;
};

TEST(Analytics, SendsOnlyOnADeviceAndStartsOnce) {
    Names provider;
    std::ostringstream lines;
    const Logger logger{true, lines};
    Analytics simulator{provider, {}, logger};
    simulator.init(false);
    simulator.logEvent("boot_game", {});
    EXPECT_TRUE(provider.names.empty());
    EXPECT_EQ(lines.str(), "ANALITICHE NON ATTIVE\n");

    // Empties the text, so the last comparison sees just the second object's lines.
    lines.str("");
    Analytics device{provider, {}, logger};
    device.init(true);
    // The provider must not be started again: inits stays at 1.
    device.init(true);
    device.logEvent("boot_game", {});
    device.logEvent("coins", 5.0);
    EXPECT_EQ(provider.inits, 1);
    EXPECT_EQ(provider.names, std::vector<std::string>{"boot_game"});
    EXPECT_EQ(lines.str(), "ANALITICA NON GESTITA: coins    data: 5\n");
}

} // namespace
} // namespace wobbletrek
