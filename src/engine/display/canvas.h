/// What the display tree draws onto: the renderer, or a recorder in a test.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"

#include <span>

namespace wobbletrek {

class Texture;
class MaskImage;
struct TextLayout;
enum class BlendMode;

/// An affine map from an object's own coordinates to content units: x' = a x + c y + tx and
/// y' = b x + d y + ty.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// This map after `inner`: first `inner`, then this.
    constexpr Transform operator*(const Transform& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    Transform inverse() const;
    static constexpr Transform translation(Vec2 by) { return {1, 0, 0, 1, by.x, by.y}; }
    static Transform of(Vec2 position, Vec2 scale, double degrees);
};

/// A mask in force: its picture, and the map from content units to the mask's pixels.
struct MaskState {
    const MaskImage* image = nullptr;
    Transform contentToPixels;
};

/// How one piece is drawn: where, how opaque (the product of its groups'), how it blends and
/// which masks of it and its groups clip it, outermost first.
struct DrawState {
    Transform transform;
    double alpha = 1;
    BlendMode blend{};
    std::span<const MaskState> masks;
};

/// Everything that the display tree puts on the screen. Boxes are in the object's own coordinates;
/// the canvas makes the edges smooth and leaves out what falls outside the screen.
class Canvas {
public:
    virtual ~Canvas() = default;

    /// The content area, and how many device pixels make one unit of it (for sharp text).
    virtual Box viewport() const = 0;
    virtual double pixelsPerUnit() const = 0;

    virtual void fillRect(const DrawState& state, Box box, double cornerRadius,
                          const Paint& paint) = 0;
    /// The outline straddles the edge of the box.
    virtual void strokeRect(const DrawState& state, Box box, double cornerRadius, double width,
                            Color color) = 0;
    virtual void fillEllipse(const DrawState& state, Box box, const Paint& paint) = 0;
    virtual void strokeEllipse(const DrawState& state, Box box, double width, Color color) = 0;
    virtual void drawLine(const DrawState& state, Vec2 from, Vec2 to, double width,
                          Color color) = 0;
    /// The part `source` of the texture, in its pixels, stretched over `box` and multiplied by the
    /// tint.
    virtual void drawImage(const DrawState& state, const Texture& texture, Box source, Box box,
                           const Paint& tint) = 0;
    virtual void drawText(const DrawState& state, const TextLayout& layout, const Paint& paint) = 0;
};

} // namespace wobbletrek
