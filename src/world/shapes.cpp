/*
 * Each figure becomes a list of items by running a counter and computing every position afresh
 * from it, so rounding does not add up along a line. Bars and sine lines get their count from
 * itemsAlong; rings are given theirs.
 */
#include "world/shapes.h"

#include <cmath>

namespace wobbletrek::shapes {
namespace {

/// Products of fractional steps land a hair beside the whole count they stand for.
constexpr double COUNT_TOLERANCE = 1e-9;

PopulatorItem placed(int degree, ItemSize size, Vec2 at) {
    return {.degree = degree, .size = size, .x = at.x, .y = at.y};
}

} // namespace

int itemsAlong(double range, double step) {
    if (!(range > 0) || !(step > 0))
        return 0;
    // The far end stays free: range 10 at step 5 gives items at 0 and 5. A quotient of
    // 3.0000000000000004 still counts 3, not 4.
    return static_cast<int>(std::ceil(range / step - COUNT_TOLERANCE));
}

std::vector<PopulatorItem> single(int degree, ItemSize size, Vec2 at) {
    return {placed(degree, size, at)};
}

std::vector<PopulatorItem> circular(int degree, ItemSize size, const RingShape& ring) {
    std::vector<PopulatorItem> items;
    if (ring.amount <= 0)
        return items;
    items.reserve(static_cast<std::size_t>(ring.amount));
    for (int k = 0; k < ring.amount; ++k) {
        // Four items over 360 stand at 0, 90, 180 and 270 from the rotation; dividing by amount
        // keeps the last off the first.
        const double angle = ring.rotation + k * ring.delta / ring.amount;
        items.push_back(placed(degree, size, ring.center + math::direction(angle) * ring.radius));
    }
    return items;
}

std::vector<PopulatorItem> linear(int degree, ItemSize size, const BarShape& bar) {
    std::vector<PopulatorItem> items;
    const int count = itemsAlong(bar.range, bar.step);
    const Vec2 along = math::direction(bar.angle);
    for (int k = 0; k < count; ++k)
        items.push_back(placed(degree, size, bar.start + along * (k * bar.step)));
    return items;
}

std::vector<PopulatorItem> sinusoidal(int degree, ItemSize size, const SineShape& line) {
    std::vector<PopulatorItem> items;
    if (!(line.step > 0))
        return items;
    const double step = size == ItemSize::big ? line.step * 2 : line.step;
    const int count = itemsAlong(line.range, step);
    const Vec2 along = math::direction(line.angle);
    const Vec2 across{-along.y, along.x};
    for (int k = 0; k < count; ++k) {
        const double u = k * step;
        // The sine makes its oscillations over the whole range: with 1 and phase 0, a quarter of
        // the way along is the peak.
        const double v = line.amplitude *
                         std::sin(math::rad(line.oscillations * 360 * u / line.range + line.phase));
        items.push_back(placed(degree, size, line.start + along * u + across * v));
    }
    return items;
}

} // namespace wobbletrek::shapes
