/*
 * Works out where an object lies in its parent and in the content area, and passes changes of
 * order and removal on to the parent group. The map in toParent is the base of it all: the
 * conversions chain it up through the parents, and contentBounds sends the corners of the local
 * box through that chain. The reference point enters this map, so changing it also means
 * correcting the position.
 */
#include "engine/display/object.h"

#include "engine/display/canvas.h"
#include "engine/display/group.h"

#include <algorithm>

namespace wobbletrek {
namespace {

Vec2 pointOf(Box box, ReferencePoint point) {
    switch (point) {
    case ReferencePoint::center:
        return box.center();
    case ReferencePoint::topLeft:
        return {box.left, box.top};
    case ReferencePoint::topCenter:
        return {box.center().x, box.top};
    case ReferencePoint::topRight:
        return {box.right(), box.top};
    case ReferencePoint::centerRight:
        return {box.right(), box.center().y};
    case ReferencePoint::bottomRight:
        return {box.right(), box.bottom()};
    case ReferencePoint::bottomCenter:
        return {box.center().x, box.bottom()};
    case ReferencePoint::bottomLeft:
        return {box.left, box.bottom()};
    case ReferencePoint::centerLeft:
        return {box.left, box.center().y};
    }
    return box.center();
}

} // namespace

DisplayObject::~DisplayObject() = default;

void DisplayObject::setReferencePoint(ReferencePoint point) {
    const Vec2 reference = pointOf(localBounds(), point);
    // The picture stays: the position moves by the shift of the anchor as the parent sees it.
    const Transform turn = Transform::of({}, scale_, angle_);
    // The map takes the reference to the position, so the old reference must still be in place
    // here. A 100 by 40 shape centred on its origin, at (200, 100) with scale 2 and no angle, gets
    // the reference (-50, -20) for topLeft and moves to (100, 60), its visible corner.
    position_ = position_ + turn.apply(reference - reference_);
    reference_ = reference;
    anchor_ = point;
}

void DisplayObject::boundsChanged() {
    // The position is left alone, so the anchored point stays put and the shape grows away from
    // it. Until a reference point has been chosen, the reference stays at the origin.
    if (anchor_)
        reference_ = pointOf(localBounds(), *anchor_);
}

void DisplayObject::setMask(Mask mask) {
    mask_ = std::move(mask);
    maskPosition_ = {};
    maskScale_ = {1, 1};
}

Transform DisplayObject::toParent() const {
    // Read from right to left: the reference point goes to (0, 0), scale and angle act there, and
    // the position moves the result into the parent.
    return Transform::of(position_, scale_, angle_) *
           Transform::translation({-reference_.x, -reference_.y});
}

Vec2 DisplayObject::localToContent(Vec2 point) const {
    for (const DisplayObject* object = this; object; object = object->parent_)
        point = object->toParent().apply(point);
    return point;
}

Vec2 DisplayObject::contentToLocal(Vec2 point) const {
    Transform toContent;
    // Each parent's map goes on the left, as it applies after those below it; the whole chain is
    // then inverted once.
    for (const DisplayObject* object = this; object; object = object->parent_)
        toContent = object->toParent() * toContent;
    return toContent.inverse().apply(point);
}

Box DisplayObject::contentBounds() const {
    const Box box = localBounds();
    const Vec2 corners[] = {{box.left, box.top},
                            {box.right(), box.top},
                            {box.left, box.bottom()},
                            {box.right(), box.bottom()}};
    // Under an angle any corner may be the outermost, so all four are compared, starting from
    // limits that the first one replaces.
    Vec2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
    for (const Vec2 corner : corners) {
        const Vec2 point = localToContent(corner);
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

void DisplayObject::toFront() {
    if (parent_)
        parent_->insert(*this);
}

void DisplayObject::toBack() {
    if (parent_)
        parent_->insert(1, *this);
}

void DisplayObject::removeSelf() {
    // The parent may destroy this object during the call, so nothing may touch it afterwards.
    // Without a parent only its life ends, and the memory stays with its owner.
    if (parent_)
        parent_->remove(*this);
    else
        end();
}

void DisplayObject::end() {
    expire();
    touch.clear();
}

} // namespace wobbletrek
