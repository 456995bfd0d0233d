/// A display object that owns others and draws them in order, the first lowest.
#pragma once

#include "engine/display/object.h"

#include <memory>
#include <vector>

namespace wobbletrek {

/// Widgets and figures derive from it and build their children in their constructors.
class Group : public DisplayObject {
public:
    Group();
    ~Group() override;

    /// Makes a child on top of the others: `layer.add<Group>()`, `page.add<Button>(...)`.
    template <class T, class... Args>
    T& add(Args&&... args) {
        return adopt(std::make_unique<T>(std::forward<Args>(args)...));
    }

    /// Takes over a new object, on top of the others.
    template <class T>
    T& adopt(std::unique_ptr<T> object) {
        T& child = *object;
        attach(std::move(object));
        return child;
    }

    /// Moves an object here from its present group, this one included: on top, or to a place
    /// counted from 1, the lowest.
    void insert(DisplayObject& child);
    void insert(int place, DisplayObject& child);

    /// As `removeSelf` of the child; nothing for what is not in this group.
    void remove(DisplayObject& child);
    void remove(int place);
    void removeAll();

    int numChildren() const;
    /// Counted from 1.
    DisplayObject& child(int place) const;
    /// A snapshot, lowest first: safe to walk while children are added or removed.
    std::vector<DisplayObject*> children() const;

    Box localBounds() const override;

protected:
    void end() override;

private:
    friend class Painter;
    friend class Stage;

    void attach(std::unique_ptr<DisplayObject> child);
    /// Takes a child out of the list, leaving its life alone.
    std::unique_ptr<DisplayObject> release(DisplayObject& child);
    /// Keeps a removed object until the dispatch under way has unwound.
    void bury(std::unique_ptr<DisplayObject> object);
    bool isWithin(const DisplayObject& other) const;

    std::vector<std::unique_ptr<DisplayObject>> children_;
};

} // namespace wobbletrek
