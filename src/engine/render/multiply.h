/// Full-screen multiply layers folded into per-pixel factors, so that many draw as one or as none.
#pragma once

#include "engine/core/color.h"
#include "engine/display/canvas.h"
#include "engine/display/object.h"
#include "engine/render/context.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace wobbletrek {

/// How content units land on the pixels of a target: pixel = content * scale + offset.
struct PixelMapping {
    double scale = 1;
    Vec2 offset;

    Vec2 toPixels(Vec2 content) const { return content * scale + offset; }
    Vec2 toContent(Vec2 pixel) const { return (pixel - offset) * (1 / scale); }
};

/// A rectangle drawn with the multiply blend that covers the whole content area, unmasked and
/// upright, so that its factor at a pixel depends on one axis alone.
struct MultiplyLayer {
    Paint paint;
    double alpha = 1;
    Box box;
    Transform transform;
};

/// The layer, when a rectangle drawn so is one; nothing when it must be drawn as it stands.
std::optional<MultiplyLayer> fullScreenLayer(const DrawState& state, Box box, double cornerRadius,
                                             const Paint& paint, Box viewport);

/// What a multiply layer does to the colour under it: the factor 1 - a + a * c per channel.
using Factor = std::array<float, 3>;

/// The product of several layers' factors at each pixel, split by axis: the factor at (x, y) is
/// columns[x] times rows[y], each row and column counted from the top left.
struct FactorRamp {
    std::vector<Factor> columns;
    std::vector<Factor> rows;

    FactorRamp(PixelSize size);
    void multiply(const MultiplyLayer& layer, const PixelMapping& mapping);
    void multiply(const FactorRamp& other);
};

} // namespace wobbletrek
