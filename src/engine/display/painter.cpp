/*
 * Draws a display tree by a recursive walk that carries transform, opacity and blend mode down by
 * value, and masks on a shared stack. Groups paint nothing themselves; other objects are tested
 * against the canvas's viewport and then either painted or counted as skipped. Canvas, viewport
 * and mask stack are set up for each walk, so walk and onCanvas rely on drawMore having run first.
 */
#include "engine/display/painter.h"

#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/texture.h"

#include <algorithm>

namespace wobbletrek {
namespace {

/// Masks seldom nest deeper than this; more only costs one allocation.
constexpr std::size_t USUAL_MASK_DEPTH = 8;

} // namespace

Transform maskToPixels(const DisplayObject& object, const Transform& toContent) {
    const MaskImage& image = *object.getMask();
    // Maps mask pixels to the object: centre the image, scale it, then move it to the mask's
    // position. A 64 by 32 mask at scale 2 and position (0, 0) puts pixel (32, 16) on the origin
    // and pixel (64, 32) at (64, 32). The inverse answers which pixel covers a given point. The
    // object must have a mask.
    const Transform toObject =
        Transform::translation(object.getMaskPosition()) *
        Transform::of({}, {object.getMaskScaleX(), object.getMaskScaleY()}, 0) *
        Transform::translation({-image.width() / 2.0, -image.height() / 2.0});
    return (toContent * toObject).inverse();
}

Painter::Painter() {
    masks_.reserve(USUAL_MASK_DEPTH);
}

void Painter::draw(const DisplayObject& root, Canvas& canvas, const Transform& base) {
    drawn_ = skipped_ = 0;
    drawMore(root, canvas, base);
}

void Painter::drawMore(const DisplayObject& root, Canvas& canvas, const Transform& base) {
    canvas_ = &canvas;
    view_ = canvas.viewport();
    masks_.clear();
    walk(root, base, 1, BlendMode::normal);
    canvas_ = nullptr;
}

bool Painter::onCanvas(const DisplayObject& object, const Transform& toCanvas) const {
    Box box = object.localBounds();
    if (const auto* shape = dynamic_cast<const Shape*>(&object)) {
        // Half the stroke lies outside the shape's bounds: a stroke of 10 widens a box of 100 to
        // 110.
        const double margin = shape->getStrokeWidth() / 2;
        box = {box.left - margin, box.top - margin, box.width + 2 * margin,
               box.height + 2 * margin};
    }
    const Vec2 corners[] = {
        toCanvas.apply({box.left, box.top}), toCanvas.apply({box.right(), box.top}),
        toCanvas.apply({box.left, box.bottom()}), toCanvas.apply({box.right(), box.bottom()})};
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const Vec2 corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    // The upright box around a turned object is larger than the object, so some pieces that miss
    // the canvas are still painted. Touching the edge counts as on it.
    return right >= view_.left && left <= view_.right() && bottom >= view_.top &&
           top <= view_.bottom();
}

void Painter::walk(const DisplayObject& object, const Transform& parent, double alpha,
                   BlendMode blend) {
    // Leaves before any mask is pushed, which keeps pushes and pops paired. A hidden group takes
    // all its children with it, and none of them enter the counts.
    if (!object.drawn())
        return;
    const Transform toCanvas = parent * object.toParent();
    // Opacities multiply: a child at 0.5 in a group at 0.5 is drawn at 0.25.
    const double opacity = alpha * std::clamp(object.alpha_, 0.0, 1.0);
    // Normal means inherit, so a child cannot return to normal blending inside a group that adds
    // or multiplies.
    if (object.blendMode_ != BlendMode::normal)
        blend = object.blendMode_;
    const bool masked = object.mask_ != nullptr;
    if (masked)
        masks_.push_back({object.mask_.get(), maskToPixels(object, toCanvas)});

    if (const auto* group = dynamic_cast<const Group*>(&object)) {
        // Indices, not iterators: a canvas never changes the tree, but this costs nothing.
        for (std::size_t i = 0; i < group->children_.size(); ++i)
            walk(*group->children_[i], toCanvas, opacity, blend);
    } else if (onCanvas(object, toCanvas)) {
        ++drawn_;
        // The span holds this object's mask and those of its ancestors, outermost first. It views
        // the live stack, so it is good only during the paint call.
        object.paint(*canvas_, {.transform = toCanvas,
                                .alpha = opacity,
                                .blend = blend,
                                .masks = std::span<const MaskState>(masks_)});
    } else {
        ++skipped_;
    }

    if (masked)
        masks_.pop_back();
}

} // namespace wobbletrek
