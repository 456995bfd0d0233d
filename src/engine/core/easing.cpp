/*
 * Builds every curve but the linear one from a few shapes that map a share of time to a share of
 * the way. The helpers out() and inOut() turn a shape into its mirrored and two-sided forms. Each
 * public function divides elapsed by duration, applies the curve, then scales by change and adds
 * begin. The duration must not be zero, and the time is not clamped to the span.
 */
#include "engine/core/easing.h"

#include "engine/core/math.h"

namespace wobbletrek::easing {
namespace {

// A shape maps the share of the time, 0 to 1, to the share of the way, starting slowly.
using Shape = double (*)(double);

double square(double t) {
    return t * t;
}
double cube(double t) {
    return t * t * t;
}
// The bare power would start at 2^-10, about 0.001; the test makes the start exactly 0.
double exponential(double t) {
    return t <= 0 ? 0 : std::exp2(10 * (t - 1));
}

// Negative until t is about 0.63, so the motion first backs away: t = 0.5 gives about -0.088. It
// still ends at exactly 1.
double back(double t) {
    constexpr double OVERSHOOT = 1.70158;
    return t * t * ((OVERSHOOT + 1) * t - OVERSHOOT);
}

// The cosine is 1 at t = 1, so the swings, which grow with the exponential, end exactly on the
// target.
double elastic(double t) {
    constexpr double PERIOD = 0.45;
    return exponential(t) * std::cos((t - 1) * 2 * math::pi / PERIOD);
}

/// Parabolas side by side, each half as wide and a quarter as high as the next; the last is cut
/// off at its top.
double bounce(double t) {
    // Whole parabolas of width 0.25, 0.5 and 1, plus half of one 2 wide.
    constexpr double TOTAL_WIDTH = 2.75;
    double x = t * TOTAL_WIDTH;
    double halfWidth = 0.125;
    // Finds the parabola that holds x and makes x relative to its left edge. For t = 0.5, x goes
    // 1.375, 1.125, 0.625 with halfWidth 0.5, giving 0.625 * 0.375, about 0.234. The limit on
    // halfWidth stops at the last parabola.
    while (x > 2 * halfWidth && halfWidth < 1) {
        x -= 2 * halfWidth;
        halfWidth *= 2;
    }
    return x * (2 * halfWidth - x);
}

// Reverses both time and value, so the slow start becomes a slow end: square at 0.25 gives 1 -
// 0.5625 = 0.4375.
double out(Shape shape, double t) {
    return 1 - shape(1 - t);
}
// Each half covers half the way at double speed. The halves meet at 0.5 because every shape
// reaches 1 at t = 1.
double inOut(Shape shape, double t) {
    return t < 0.5 ? shape(2 * t) / 2 : 1 - shape(2 - 2 * t) / 2;
}

} // namespace

double linear(double elapsed, double duration, double begin, double change) {
    return begin + change * elapsed / duration;
}

double inQuad(double elapsed, double duration, double begin, double change) {
    return begin + change * square(elapsed / duration);
}

double outQuad(double elapsed, double duration, double begin, double change) {
    return begin + change * out(square, elapsed / duration);
}

double inOutQuad(double elapsed, double duration, double begin, double change) {
    return begin + change * inOut(square, elapsed / duration);
}

double inExpo(double elapsed, double duration, double begin, double change) {
    return begin + change * exponential(elapsed / duration);
}

double outExpo(double elapsed, double duration, double begin, double change) {
    return begin + change * out(exponential, elapsed / duration);
}

double inOutExpo(double elapsed, double duration, double begin, double change) {
    return begin + change * inOut(exponential, elapsed / duration);
}

double easeIn(double elapsed, double duration, double begin, double change) {
    return begin + change * cube(elapsed / duration);
}

double easeOut(double elapsed, double duration, double begin, double change) {
    return begin + change * out(cube, elapsed / duration);
}

double easeInOut(double elapsed, double duration, double begin, double change) {
    return begin + change * inOut(cube, elapsed / duration);
}

double inBack(double elapsed, double duration, double begin, double change) {
    return begin + change * back(elapsed / duration);
}

double outBack(double elapsed, double duration, double begin, double change) {
    return begin + change * out(back, elapsed / duration);
}

double outBounce(double elapsed, double duration, double begin, double change) {
    return begin + change * out(bounce, elapsed / duration);
}

double inOutElastic(double elapsed, double duration, double begin, double change) {
    return begin + change * inOut(elastic, elapsed / duration);
}

} // namespace wobbletrek::easing
