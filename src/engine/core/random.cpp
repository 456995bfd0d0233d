/*
 * Advances a 64-bit state and scrambles it into a fraction, which the ranged overload stretches
 * over whole numbers.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {

double Random::random() {
    // SplitMix64; its top 53 bits fill a double.
    std::uint64_t bits = state_ += 0x9e3779b97f4a7c15;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111eb;
    return static_cast<double>((bits ^ (bits >> 31)) >> 11) * 0x1p-53;
}

int Random::random(double least, double most) {
    const double low = std::trunc(std::min(least, most));
    const double high = std::trunc(std::max(least, most));
    // The added 1 makes the upper bound reachable: for 1 to 6, a fraction of 0.99 gives 1 +
    // floor(5.94) = 6.
    return static_cast<int>(low + std::floor(random() * (high - low + 1)));
}

} // namespace wobbletrek
