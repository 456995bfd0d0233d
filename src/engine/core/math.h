/// The game's arithmetic: what <cmath> lacks or does otherwise, and the small geometric types.
#pragma once

#include <cmath>
#include <concepts>
#include <numbers>

namespace wobbletrek {

/// A span, or a reading of the application clock, in milliseconds.
using Millis = double;

struct Vec2 {
    double x = 0;
    double y = 0;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, double factor) { return {a.x * factor, a.y * factor}; }
    friend constexpr bool operator==(Vec2, Vec2) = default;
    double length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
    double width = 0;
    double height = 0;

    friend constexpr bool operator==(Size, Size) = default;
};

/// An upright rectangle; y grows downwards.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    constexpr double right() const { return left + width; }
    constexpr double bottom() const { return top + height; }
    constexpr Vec2 center() const { return {left + width / 2, top + height / 2}; }
    constexpr bool contains(Vec2 point) const {
        return point.x >= left && point.x <= right() && point.y >= top && point.y <= bottom();
    }
    friend constexpr bool operator==(Box, Box) = default;
};

namespace math {

using std::numbers::e;
using std::numbers::pi;

constexpr double rad(double degrees) {
    return degrees * pi / 180;
}
constexpr double deg(double radians) {
    return radians * 180 / pi;
}

/// The nearest whole number; halves go up.
inline double round(double value) {
    // Adding the half first would carry the largest fraction below a half, and odd numbers past
    // 2^52, to the next whole number.
    const double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

/// The floored remainder, which has the sign of the divisor.
inline double mod(double value, double divisor) {
    return value - std::floor(value / divisor) * divisor;
}
template <std::integral Whole>
constexpr Whole mod(Whole value, Whole divisor) {
    const Whole rest = value % divisor;
    return rest != 0 && (rest < 0) != (divisor < 0) ? rest + divisor : rest;
}

/// The point at distance 1 in a direction: 0 degrees is to the right, 90 down the screen.
inline Vec2 direction(double degrees) {
    return {std::cos(rad(degrees)), std::sin(rad(degrees))};
}

} // namespace math
} // namespace wobbletrek
