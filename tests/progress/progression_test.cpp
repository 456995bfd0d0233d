/*
 * Checks the rules that turn a player's record into rank points, decide which hours are night, and
 * shift the clock by level. The functions are called directly with plain values, so no save or
 * fixture is needed. The tables keep to the edges, where an off-by-one would show.
 */
#include "progress/progression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace wobbletrek {
namespace {

TEST(CalcRank, CountsEachPartOfTheRecord) {
    // Counts of one earn nothing: the first find, power and pilot are what a player starts from.
    const RankRecord beginner{.score = 0, .discovered = 1, .powers = 1, .pilots = 1};
    EXPECT_EQ(calcRank(beginner), (Rank{.rank = 1, .points = 0}));

    // 3 T(10) + 2 T(5) + 4 + 50 + 80.
    const RankRecord seasoned{
        .score = 8000,
        .discovered = 11,
        .powers = 6,
        .pilots = 2,
        .achievements = {{"untouchable", 5}, {"goldrush", 15}, {"theclan", 30}}};
    // 165 + 30 + 4 + 50 + 80 = 329. The 50 is the sum of the achievement values, 5 + 15 + 30, and
    // the 80 is 8000 / 100.
    EXPECT_EQ(calcRank(seasoned), (Rank{.rank = 12, .points = 329}));

    EXPECT_EQ(calcRank({}), (Rank{.rank = 1, .points = 0}));
}

// Pairs sit on either side of a threshold: 320 points is still rank 11, 321 is rank 12. The last
// score is worth 10,000,000,000 points, more than a 32-bit int holds, and must still give rank 20.
TEST(CalcRank, RanksBeginAtTheirLeastPoints) {
    struct Case {
        double score;
        int rank;
    };
    // Points from the score alone: 100 score units are one point.
    for (const Case& c : {Case{1200, 1}, Case{1300, 2}, Case{5300, 5}, Case{20400, 10},
                          Case{32000, 11}, Case{32100, 12}, Case{49600, 14}, Case{1e12, 20}}) {
        EXPECT_EQ(calcRank({.score = c.score}).rank, c.rank) << c.score;
    }
}

// Both widened bounds are themselves outside the night: sunset 20 with margin 1 excludes 21, and
// sunrise 6 excludes 5, leaving 22 to 4.
TEST(NightHour, IsTheSpanFromSunsetToSunriseAroundTheClock) {
    struct Case {
        int sunrise;
        int sunset;
        int margin;
        std::vector<int> night;
    };
    const Case cases[] = {
        {6, 20, 1, {22, 23, 0, 1, 2, 3, 4}},
        // A sunset in the last hour: the widened bound wraps past midnight.
        {5, 23, 1, {1, 2, 3}},
        // A sunrise in the first hour.
        {0, 20, 1, {22}},
        {6, 20, 2, {23, 0, 1, 2, 3}},
        // The sun never sets: no night.
        {0, 23, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> night;
        for (int hour = 0; hour < 24; ++hour) {
            if (isNightHour(hour, c.sunrise, c.sunset, c.margin))
                night.push_back(hour);
        }
        std::ranges::sort(night);
        auto expected = c.night;
        // The cases list hours from evening on, while the loop collects them from 0 up, so both
        // are sorted before comparing.
        std::ranges::sort(expected);
        EXPECT_EQ(night, expected) << c.sunrise << " " << c.sunset << " " << c.margin;
        EXPECT_FALSE(isNightHour(12, c.sunrise, c.sunset, c.margin)) << "noon";
    }
}

TEST(LevelDelay, AddsAnHourPerLevel) {
    EXPECT_EQ(getLevelDelay(1), (ClockTime{0, 0}));
    EXPECT_EQ(getLevelDelay(15), (ClockTime{14, 0}));
    // Level 4 adds three hours: 22:30 becomes 25:30, which wraps to 1:30.
    EXPECT_EQ(worldClock({.hour = 22, .min = 30}, 4), (ClockTime{1, 30}));
}

} // namespace
} // namespace wobbletrek
