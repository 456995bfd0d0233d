/// The game's one source of chance: the same seed gives the same run on every machine.
#pragma once

#include <cstdint>

namespace wobbletrek {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    void randomseed(std::uint64_t seed) { state_ = seed; }

    /// A fraction in [0, 1).
    double random();
    /// A whole number from 1 to `most`.
    int random(double most) { return random(1, most); }
    /// A whole number between the bounds, both included, in either order, without their fractions.
    int random(double least, double most);

private:
    std::uint64_t state_;
};

} // namespace wobbletrek
