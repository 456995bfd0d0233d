/// Makes the year of weather that the game reads as its forecast: spells of one condition
/// after another, drawn from a fixed seed so that every build writes the same table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::forecast {

enum class Condition {
    clear,
    partlyCloudy,
    cloudy,
    mostlyCloudy,
    rain,
    showers,
    thunderstorm,
    fog,
    hurricane,
    dust,
    snow,
};

inline constexpr int conditionCount = 11;

/// One forecast slot lasts 20 minutes; a leap year has 366 days of 72 slots.
inline constexpr int slotSeconds = 1200;
inline constexpr int slotsPerDay = 86400 / slotSeconds;
inline constexpr int leapYearSlots = 366 * slotsPerDay;

/// The word the game's weather reads for a condition ("partly_cloudy").
std::string_view word(Condition condition);

/// A small, fixed pseudo-random source (SplitMix64), so the table does not depend on the
/// standard library's engines or distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    /// A number in [0, 1).
    double fraction();
    /// A whole number from low to high, both included.
    int between(int low, int high);

private:
    std::uint64_t state_;
};

/// The condition of every slot, from slot 0 (1 January, 00:00) on.
std::vector<Condition> generate(std::uint64_t seed, int slots = leapYearSlots);

/// The table as the game reads it: one line a slot, `12="rain";`.
std::string render(const std::vector<Condition>& slots);

} // namespace wobbletrek::forecast
