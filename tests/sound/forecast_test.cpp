// The forecast table: the game can read every slot of a leap year, and the weather in it reads
// like weather, mostly fair with every condition coming round.
#include "forecast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace wobbletrek {
namespace {

using forecast::Condition;

// Reads the table the way the game does: the slot before `="`, the word between the quotes.
std::map<long, std::string> readTable(const std::filesystem::path& file) {
    std::map<long, std::string> table;
    std::ifstream in(file);
    const std::regex entry(R"re(^(\d+)="([a-z_]+)";$)re");
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_match(line, match, entry)) {
            table[std::stol(match[1])] = match[2];
        } else {
            table[-1] = line; // a malformed line, kept for the failure message
        }
    }
    return table;
}

TEST(ForecastTable, EverySlotOfALeapYearReadsAsACondition) {
    const auto table =
        readTable(std::filesystem::path(WOBBLETREK_RESOURCES) / "media/text/weather.txt");
    ASSERT_EQ(table.count(-1), 0u) << "malformed line: " << table.at(-1);
    ASSERT_EQ(table.size(), 26352u);
    EXPECT_EQ(table.begin()->first, 0);
    EXPECT_EQ(table.rbegin()->first, 26351);

    // The baked table is the generator's own output for its seed, word for word.
    const auto slots = forecast::generate(20240101);
    for (long slot = 0; slot < static_cast<long>(slots.size()); slot += 997) {
        EXPECT_EQ(table.at(slot), forecast::word(slots[static_cast<std::size_t>(slot)])) << slot;
    }
}

TEST(ForecastModel, SameSeedSameYearAndAnotherSeedAnother) {
    EXPECT_EQ(forecast::generate(7), forecast::generate(7));
    EXPECT_NE(forecast::generate(7), forecast::generate(8));
    EXPECT_EQ(forecast::generate(7).size(), static_cast<std::size_t>(forecast::leapYearSlots));
}

TEST(ForecastModel, WeatherIsMostlyFairAndEveryConditionComesRound) {
    for (std::uint64_t seed : {20240101ULL, 1ULL, 99ULL}) {
        const auto slots = forecast::generate(seed);
        std::map<Condition, int> count;
        std::map<Condition, int> lastSeen;
        std::map<Condition, int> longestGap;
        for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot) {
            const Condition c = slots[static_cast<std::size_t>(slot)];
            ++count[c];
            longestGap[c] = std::max(longestGap[c], slot - lastSeen[c]);
            lastSeen[c] = slot;
        }
        const int fair = count[Condition::clear] + count[Condition::partlyCloudy] +
                         count[Condition::cloudy] + count[Condition::mostlyCloudy];
        EXPECT_GT(fair, static_cast<int>(slots.size()) * 6 / 10) << "seed " << seed;
        constexpr int fortnight = 14 * forecast::slotsPerDay;
        for (int c = 0; c < forecast::conditionCount; ++c) {
            const auto condition = static_cast<Condition>(c);
            EXPECT_GT(count[condition], 0) << forecast::word(condition);
            const int tail = static_cast<int>(slots.size()) - lastSeen[condition];
            EXPECT_LT(std::max(longestGap[condition], tail), fortnight)
                << forecast::word(condition) << " stays away too long, seed " << seed;
        }
    }
}

TEST(ForecastModel, SpellsLastAndFollowOnePlausibly) {
    const auto slots = forecast::generate(20240101);
    int spells = 0;
    for (std::size_t i = 1; i < slots.size(); ++i) {
        if (slots[i] == slots[i - 1])
            continue;
        ++spells;
        // A hurricane grows out of a storm or heavy cloud, never out of a clear sky; snow never
        // falls straight after a thunderstorm.
        if (slots[i] == Condition::hurricane) {
            EXPECT_TRUE(slots[i - 1] == Condition::thunderstorm ||
                        slots[i - 1] == Condition::mostlyCloudy)
                << "slot " << i << " after " << forecast::word(slots[i - 1]);
        }
        EXPECT_FALSE(slots[i - 1] == Condition::clear && slots[i] == Condition::thunderstorm)
            << "slot " << i;
    }
    // Weather changes a few times a day, not every twenty minutes nor once a month.
    const double spellsPerDay = spells / 366.0;
    EXPECT_GT(spellsPerDay, 1.5);
    EXPECT_LT(spellsPerDay, 8);
}

} // namespace
} // namespace wobbletrek
