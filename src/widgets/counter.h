/// Shows a number with one image per digit, and a dimmed placeholder in the leading positions
/// that the number does not reach.
#pragma once

#include "widgets/kit.h"

#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

struct CounterOptions {
    /// The folder of "n0.png" to "n9.png" and "default.png".
    std::string imgPath;
    /// Below 1 gives the default.
    int digits = 5;
    std::optional<Color> color;
};

/// Every image is built at the start: an update only switches the visibility of the digits that
/// changed, and a repeated value costs one comparison.
class Counter : public Group {
public:
    static constexpr int DEFAULT_DIGITS = 5;
    static constexpr Size DIGIT_SIZE{11, 15};

    Counter(Display& display, CounterOptions options);

    /// Only placeholders, until a number reaches their positions.
    void resetCounter();
    /// Fractions are cut. A position that has shown a digit keeps showing digits until the next
    /// reset, so a number that falls back shows leading zeros.
    void updateCounter(double value);

    int digitCount() const { return static_cast<int>(positions_.size()); }
    /// What position `place` (1, the units, first) shows: its digit, or none for the placeholder.
    std::optional<int> shown(int place) const;

private:
    struct Position {
        std::vector<DisplayObject*> digits;
        DisplayObject* placeholder = nullptr;
        /// The digit shown; 0 right after a reset stands for the placeholder.
        int digit = 0;
    };

    std::vector<Position> positions_;
    std::optional<long long> last_;
};

} // namespace wobbletrek
