#include "engine/display/canvas.h"

namespace wobbletrek {

Transform Transform::inverse() const {
    const double determinant = a * d - b * c;
    if (determinant == 0)
        // A flattened object covers no area: send every point far away, so nothing hits it.
        return {0, 0, 0, 0, INFINITY, INFINITY};
    const double ia = d / determinant, ib = -b / determinant;
    const double ic = -c / determinant, id = a / determinant;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Transform Transform::of(Vec2 position, Vec2 scale, double degrees) {
    // Clockwise on a screen whose y grows downwards.
    const double cosine = degrees == 0 ? 1 : std::cos(math::rad(degrees));
    const double sine = degrees == 0 ? 0 : std::sin(math::rad(degrees));
    return {cosine * scale.x, sine * scale.x, -sine * scale.y,
            cosine * scale.y, position.x,     position.y};
}

} // namespace wobbletrek
