/*
 * Recognises rectangles that multiply the whole screen and folds their colours into one factor per
 * column and one per row. fullScreenLayer decides whether a rectangle qualifies, and FactorRamp
 * then multiplies in each layer it is given. This works because an upright gradient varies along
 * one axis only, and products of such factors still split into a column part and a row part.
 */
#include "engine/render/multiply.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

// Slack for rounding, used both for matrix entries and for edges in the viewport's units.
constexpr double TOLERANCE = 1e-6;

// Takes a colour channel from 0..255 to 0..1.
double channel(double value) {
    return std::clamp(value / 255, 0.0, 1.0);
}

bool vertical(GradientDirection direction) {
    return direction == GradientDirection::down || direction == GradientDirection::up;
}

/// The gradient's colour at a share of the way from its first colour's edge.
Color along(const Paint& paint, double share) {
    // Pixels whose centres lie beyond the box take the colour of its nearer end.
    return mix(paint.first, paint.second, std::clamp(share, 0.0, 1.0));
}

} // namespace

// A rotation or skew would make the factor depend on both axes, and a zero scale could not be
// inverted later in FactorRamp::multiply, so both are turned down.
std::optional<MultiplyLayer> fullScreenLayer(const DrawState& state, Box box, double cornerRadius,
                                             const Paint& paint, Box viewport) {
    const Transform& t = state.transform;
    const bool upright = std::abs(t.b) < TOLERANCE && std::abs(t.c) < TOLERANCE &&
                         std::abs(t.a) > TOLERANCE && std::abs(t.d) > TOLERANCE;
    if (state.blend != BlendMode::multiply || !state.masks.empty() || cornerRadius > 0 ||
        !upright || box.width <= 0 || box.height <= 0) {
        return std::nullopt;
    }
    // A negative scale swaps the corners, hence the minimum and absolute values: with a = -1 and
    // tx = 800, a box from 0 to 800 maps to 800 and 0, and still covers 0 to 800.
    const Vec2 one = t.apply({box.left, box.top});
    const Vec2 other = t.apply({box.right(), box.bottom()});
    const Box covered{std::min(one.x, other.x), std::min(one.y, other.y), std::abs(other.x - one.x),
                      std::abs(other.y - one.y)};
    if (covered.left > viewport.left + TOLERANCE || covered.top > viewport.top + TOLERANCE ||
        covered.right() < viewport.right() - TOLERANCE ||
        covered.bottom() < viewport.bottom() - TOLERANCE) {
        return std::nullopt;
    }
    return MultiplyLayer{.paint = paint, .alpha = state.alpha, .box = box, .transform = t};
}

// Starts from ones, which change nothing when multiplied. A negative size counts as zero rather
// than turning into a huge unsigned length.
FactorRamp::FactorRamp(PixelSize size)
    : columns(std::max(size.width, 0), Factor{1, 1, 1}),
      rows(std::max(size.height, 0), Factor{1, 1, 1}) {}

void FactorRamp::multiply(const MultiplyLayer& layer, const PixelMapping& mapping) {
    const double a = std::clamp(layer.alpha, 0.0, 1.0);
    const Paint& paint = layer.paint;
    // A single colour goes into the rows whatever its direction. Each layer goes into one axis
    // only, since a pixel takes the product of both and would otherwise be darkened twice.
    const bool across = !vertical(paint.direction) && paint.first != paint.second;
    auto& line = across ? columns : rows;
    const Transform& t = layer.transform;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The colour at the pixel's centre, found from where that centre lies in the layer's box.
        const double centre = static_cast<double>(i) + 0.5;
        double share = 0;
        if (across) {
            const double x = (mapping.toContent({centre, 0}).x - t.tx) / t.a;
            share = (x - layer.box.left) / layer.box.width;
            if (paint.direction == GradientDirection::right) {
                share = 1 - share;
            }
        } else {
            // Undoes the mapping and then the layer's transform. With scale 2, no offset, an
            // identity transform and a box 100 high from 0, row 49 has its centre at 49.5, which
            // is 24.75 in content and a share of 0.2475.
            const double y = (mapping.toContent({0, centre}).y - t.ty) / t.d;
            share = (y - layer.box.top) / layer.box.height;
            if (paint.direction == GradientDirection::up) {
                share = 1 - share;
            }
        }
        const Color c = along(paint, share);
        // With alpha 0.5 and a channel of 51, the factor is 1 - 0.5 + 0.5 * 0.2 = 0.6.
        line[i][0] *= static_cast<float>(1 - a + a * channel(c.r));
        line[i][1] *= static_cast<float>(1 - a + a * channel(c.g));
        line[i][2] *= static_cast<float>(1 - a + a * channel(c.b));
    }
}

// Multiplying axis by axis equals multiplying the full products pixel by pixel. Where the sizes
// differ, entries beyond the shorter ramp keep their values.
void FactorRamp::multiply(const FactorRamp& other) {
    for (std::size_t i = 0; i < columns.size() && i < other.columns.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            columns[i][k] *= other.columns[i][k];
        }
    }
    for (std::size_t i = 0; i < rows.size() && i < other.rows.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            rows[i][k] *= other.rows[i][k];
        }
    }
}

} // namespace wobbletrek
