/// Colours, and what a display object can be painted with.
#pragma once

namespace wobbletrek {

/// Channels run from 0 to 255 and keep their fractions; drawing clamps them.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;

    friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color WHITE{255, 255, 255};
inline constexpr Color BLACK{0, 0, 0};

constexpr Color mix(Color from, Color to, double share) {
    return {from.r + (to.r - from.r) * share, from.g + (to.g - from.g) * share,
            from.b + (to.b - from.b) * share};
}

/// `down` has the first colour at the top and `up` at the bottom. The sideways words name the side
/// of the first colour: `left` starts at the left edge, `right` at the right.
enum class GradientDirection { down, up, left, right };

/// A plain colour, or a linear gradient across an object's own bounds.
struct Paint {
    constexpr Paint(Color plain = WHITE) : first(plain), second(plain) {}
    constexpr Paint(double r, double g, double b) : Paint(Color{r, g, b}) {}
    constexpr Paint(Color from, Color to, GradientDirection towards)
        : first(from), second(to), direction(towards) {}

    friend constexpr bool operator==(const Paint&, const Paint&) = default;

    Color first;
    Color second;
    GradientDirection direction = GradientDirection::down;
};

constexpr Paint newGradient(Color first, Color second,
                            GradientDirection direction = GradientDirection::down) {
    return {first, second, direction};
}

} // namespace wobbletrek
