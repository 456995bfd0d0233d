/*
 * Keeps the ownership side of the display tree: a group holds its children through unique
 * pointers, and each child points back to the group that holds it. The private attach and release
 * change both links together, and moves and removals go through release. A move puts the released
 * object straight into its new list, while a removal first ends its life and then passes it to
 * bury, which looks for a stage at the root to keep it.
 */
#include "engine/display/group.h"

#include "engine/display/canvas.h"
#include "engine/display/display.h"

#include <algorithm>

namespace wobbletrek {

Group::Group() = default;
Group::~Group() = default;

void Group::attach(std::unique_ptr<DisplayObject> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
}

// The climb starts at this group itself, so a group counts as within itself. That lets insert
// refuse both a group put into itself and one put into its own descendant, which would make a
// cycle of owners.
bool Group::isWithin(const DisplayObject& other) const {
    for (const DisplayObject* object = this; object; object = object->parent_)
        if (object == &other)
            return true;
    return false;
}

std::unique_ptr<DisplayObject> Group::release(DisplayObject& child) {
    const auto found =
        std::ranges::find_if(children_, [&](const auto& own) { return own.get() == &child; });
    if (found == children_.end())
        return nullptr;
    // The pointer has to be moved out before the erase, which would otherwise destroy the child.
    auto object = std::move(*found);
    children_.erase(found);
    object->parent_ = nullptr;
    return object;
}

void Group::insert(DisplayObject& child) {
    insert(numChildren() + 1, child);
}

void Group::insert(int place, DisplayObject& child) {
    // Only what a group owns can move, and a group cannot go into itself.
    if (!child.parent_ || isWithin(child))
        return;
    auto object = child.parent_->release(child);
    if (!object)
        return;
    // The clamp comes after the release, when a child moved within its own group has already left
    // the list. With three children, insert asks for place 4, two remain, and index 3 becomes 2,
    // the top. Places below 1 mean the lowest.
    const auto index = std::clamp<std::ptrdiff_t>(place - 1, 0, std::ssize(children_));
    object->parent_ = this;
    children_.insert(children_.begin() + index, std::move(object));
}

void Group::remove(DisplayObject& child) {
    auto object = release(child);
    if (!object)
        return;
    // Release has already cleared the object's parent, so bury is called on this group, whose
    // chain still leads to the root.
    object->end();
    bury(std::move(object));
}

void Group::remove(int place) {
    if (place >= 1 && place <= numChildren())
        remove(child(place));
}

void Group::removeAll() {
    while (!children_.empty())
        remove(*children_.back());
}

void Group::end() {
    for (const auto& child : children_)
        child->end();
    DisplayObject::end();
}

void Group::bury(std::unique_ptr<DisplayObject> object) {
    DisplayObject* root = this;
    while (root->parent_)
        root = root->parent_;
    if (auto* stage = dynamic_cast<Stage*>(root))
        stage->bury(std::move(object));
    // Outside a stage no touch is under way; what emits events elsewhere outlives its own
    // listeners.
}

int Group::numChildren() const {
    return static_cast<int>(children_.size());
}

DisplayObject& Group::child(int place) const {
    // A place outside 1 to numChildren() makes at() throw; place 0 wraps to a huge index.
    return *children_.at(static_cast<std::size_t>(place - 1));
}

std::vector<DisplayObject*> Group::children() const {
    std::vector<DisplayObject*> list;
    list.reserve(children_.size());
    for (const auto& child : children_)
        list.push_back(child.get());
    return list;
}

Box Group::localBounds() const {
    bool any = false;
    Vec2 low{}, high{};
    for (const auto& child : children_) {
        const Box box = child->localBounds();
        // Only a box without any extent is left out; a flat line with width but no height still
        // counts.
        if (box.width <= 0 && box.height <= 0)
            continue;
        const Transform map = child->toParent();
        const Vec2 corners[] = {{box.left, box.top},
                                {box.right(), box.top},
                                {box.left, box.bottom()},
                                {box.right(), box.bottom()}};
        for (const Vec2 corner : corners) {
            const Vec2 point = map.apply(corner);
            // The first corner seeds both limits, so the group's origin is not drawn into the box:
            // a lone child from 100 to 150 gives left 100 and width 50. Without any such child the
            // box is all zeros.
            if (!any) {
                low = high = point;
                any = true;
            }
            low = {std::min(low.x, point.x), std::min(low.y, point.y)};
            high = {std::max(high.x, point.x), std::max(high.y, point.y)};
        }
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

} // namespace wobbletrek
