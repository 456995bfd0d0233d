#include "forecast.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace wobbletrek::forecast {

namespace {

constexpr std::array<std::string_view, conditionCount> words = {
    "clear",        "partly_cloudy", "cloudy",    "mostly_cloudy", "rain", "showers",
    "thunderstorm", "fog",           "hurricane", "dust",          "snow",
};

/// How long a spell of each condition lasts, in hours: the shortest and the longest.
struct Spell {
    double shortest;
    double longest;
};
constexpr std::array<Spell, conditionCount> spells = {{
    {6, 30},  // clear
    {3, 14},  // partly cloudy
    {2, 10},  // cloudy
    {2, 8},   // mostly cloudy
    {1, 6},   // rain
    {0.5, 3}, // showers
    {0.5, 2}, // thunderstorm
    {1, 5},   // fog
    {2, 6},   // hurricane
    {1, 5},   // dust
    {2, 10},  // snow
}};

// How likely each condition is to follow another: the sky clouds over before it rains, storms
// come out of heavy cloud or rain, a hurricane only out of a storm or heavy cloud, and after bad
// weather it clears up by way of cloud. Rows are the condition that ends, columns the next one.
// clang-format off
constexpr std::array<std::array<double, conditionCount>, conditionCount> follows = {{
    //  clr  part cldy most rain show thun fog  hurr dust snow
    {{  0,   10,  3,   0,   0,   1,   0,   2,   0,   1,   0 }}, // clear
    {{  8,   0,   6,   2,   0,   2,   0,   1,   0,   1,   0 }}, // partly cloudy
    {{  3,   6,   0,   5,   2,   2,   1,   1,   0,   0,   1 }}, // cloudy
    {{  1,   2,   4,   0,   4,   2,   2,   0,   0.6, 0,   1 }}, // mostly cloudy
    {{  1,   2,   4,   4,   0,   2,   2,   1,   0,   0,   0.5 }}, // rain
    {{  3,   5,   3,   1,   1,   0,   1,   0,   0,   0,   0 }}, // showers
    {{  0,   1,   2,   3,   4,   2,   0,   0,   0.8, 0,   0 }}, // thunderstorm
    {{  6,   5,   3,   1,   0,   0,   0,   0,   0,   0,   0.5 }}, // fog
    {{  0,   0,   1,   3,   4,   1,   1,   0,   0,   0,   0 }}, // hurricane
    {{  6,   5,   1,   0,   0,   0,   0,   0,   0,   0,   0 }}, // dust
    {{  2,   2,   4,   3,   0,   0,   0,   1,   0,   0,   0 }}, // snow
}};
// clang-format on

/// The weather leans with the season: snow and fog in winter, storms and dust in summer. The
/// day of the year runs from 0; the lean is 1 in winter's depth and -1 in summer's height.
double winterness(int day) {
    constexpr double pi = 3.14159265358979323846;
    return std::cos(2 * pi * (day + 10) / 366.0);
}

double seasonal(Condition next, int day) {
    const double winter = winterness(day);
    switch (next) {
    case Condition::snow:
        return std::max(0.15, 1 + 1.5 * winter);
    case Condition::fog:
        return 1 + 0.5 * winter;
    case Condition::thunderstorm:
    case Condition::dust:
        return std::max(0.3, 1 - 0.8 * winter);
    case Condition::hurricane:
        return std::max(0.3, 1 - 0.6 * winter);
    default:
        return 1;
    }
}

/// A condition not seen for a long while grows more likely, so every one of them comes round
/// every few days rather than bunching up in one season.
double overdue(double daysSinceSeen) {
    return 1 + daysSinceSeen * daysSinceSeen * daysSinceSeen;
}

} // namespace

std::string_view word(Condition condition) {
    return words.at(static_cast<std::size_t>(condition));
}

std::uint64_t Random::next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Random::fraction() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

int Random::between(int low, int high) {
    return low + static_cast<int>(fraction() * (high - low + 1));
}

std::vector<Condition> generate(std::uint64_t seed, int slots) {
    Random random(seed);
    std::vector<Condition> table;
    table.reserve(static_cast<std::size_t>(slots));
    std::array<int, conditionCount> lastSeen{};
    Condition now = Condition::clear;
    while (static_cast<int>(table.size()) < slots) {
        const auto& spell = spells.at(static_cast<std::size_t>(now));
        const double hours = spell.shortest + (spell.longest - spell.shortest) * random.fraction();
        const int length = std::max(1, static_cast<int>(std::lround(hours * 3600 / slotSeconds)));
        for (int i = 0; i < length && static_cast<int>(table.size()) < slots; ++i) {
            table.push_back(now);
        }
        const int slot = static_cast<int>(table.size());
        lastSeen.at(static_cast<std::size_t>(now)) = slot;

        std::array<double, conditionCount> weights{};
        double total = 0;
        for (int next = 0; next < conditionCount; ++next) {
            const double base =
                follows.at(static_cast<std::size_t>(now)).at(static_cast<std::size_t>(next));
            const double days =
                static_cast<double>(slot - lastSeen.at(static_cast<std::size_t>(next))) /
                slotsPerDay;
            weights.at(static_cast<std::size_t>(next)) =
                base * seasonal(static_cast<Condition>(next), slot / slotsPerDay) * overdue(days);
            total += weights.at(static_cast<std::size_t>(next));
        }
        double pick = random.fraction() * total;
        int chosen = 0;
        while (chosen < conditionCount - 1 &&
               pick >= weights.at(static_cast<std::size_t>(chosen))) {
            pick -= weights.at(static_cast<std::size_t>(chosen));
            ++chosen;
        }
        now = static_cast<Condition>(chosen);
    }
    return table;
}

std::string render(const std::vector<Condition>& slots) {
    std::string text;
    text.reserve(slots.size() * 20);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        text += fmt::format("{}=\"{}\";\n", slot, word(slots[slot]));
    }
    return text;
}

} // namespace wobbletrek::forecast
