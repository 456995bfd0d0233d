#include "engine/core/runtime.h"
#include "engine/display/display.h"

#include <algorithm>
#include <memory>

namespace wobbletrek {
namespace {

/// A mask lets a touch through where it shows at least this much.
constexpr double MASK_HIT_COVERAGE = 0.5;
constexpr std::size_t USUAL_HITS = 32;

bool ends(TouchEvent::Phase phase) {
    return phase == TouchEvent::Phase::ended || phase == TouchEvent::Phase::cancelled;
}

} // namespace

Stage::Stage(Runtime& runtime) : runtime_(runtime) {
    overlay_.parent_ = this;
    hits_.reserve(USUAL_HITS);
    heard_.reserve(USUAL_HITS);
}

Stage::~Stage() = default;

void Stage::bury(std::unique_ptr<DisplayObject> object) {
    // The deferred action does nothing: dropping it, once the dispatch has unwound, frees the
    // object. It is guarded by the stage's life only because every callback must have an owner.
    std::shared_ptr<DisplayObject> grave(std::move(object));
    runtime_.defer(guarded([grave] {}));
}

void Stage::setFocus(DisplayObject* object, int touchId) {
    std::erase_if(focus_, [&](const auto& entry) { return entry.first == touchId; });
    if (object)
        focus_.emplace_back(touchId, Weak<DisplayObject>(object));
}

void Stage::releaseFocus() {
    focus_.clear();
}

DisplayObject* Stage::focus(int touchId) const {
    for (const auto& [id, object] : focus_)
        if (id == touchId)
            return object.get();
    return nullptr;
}

void Stage::draw(Canvas& canvas) const {
    painter_.draw(*this, canvas);
    painter_.drawMore(overlay_, canvas, toParent());
}

void Stage::collect(const DisplayObject& object, const Transform& parent, Vec2 point) {
    if (!object.drawn() && !object.hitTestable_)
        return;
    const Transform toContent = parent * object.toParent();
    if (object.mask_) {
        const Vec2 pixel = maskToPixels(object, toContent).apply(point);
        if (object.mask_->coverageAt(pixel) < MASK_HIT_COVERAGE)
            return;
    }
    if (const auto* group = dynamic_cast<const Group*>(&object)) {
        for (auto child = group->children_.rbegin(); child != group->children_.rend(); ++child)
            collect(**child, toContent, point);
        return;
    }
    if (object.contains(toContent.inverse().apply(point)))
        hits_.push_back(const_cast<DisplayObject*>(&object));
}

bool Stage::deliver(DisplayObject& object, TouchEvent event) const {
    event.target = &object;
    return object.touch.emit(event);
}

bool Stage::dispatchTouch(const TouchEvent& event) {
    if (DisplayObject* focused = focus(event.id)) {
        if (ends(event.phase))
            setFocus(nullptr, event.id);
        return deliver(*focused, event);
    }
    if (ends(event.phase))
        setFocus(nullptr, event.id);

    hits_.clear();
    collect(overlay_, toParent(), event.position);
    collect(*this, {}, event.position);

    // A listener may touch again (the driver does): this call keeps its own list.
    auto heard = std::exchange(heard_, {});
    heard.clear();
    const auto add = [&](DisplayObject* object) {
        if (std::ranges::find(heard, object, &std::pair<DisplayObject*, Life>::first) ==
            heard.end())
            heard.emplace_back(object, object->life());
    };
    for (DisplayObject* hit : hits_)
        for (DisplayObject* object = hit; object && object != this; object = object->parent_)
            add(object);
    add(this);

    bool handled = false;
    for (const auto& [object, life] : heard) {
        // One that an earlier listener removed hears nothing; its memory lasts until settled.
        if (life.alive() && deliver(*object, event)) {
            handled = true;
            break;
        }
    }
    heard_ = std::move(heard);
    return handled;
}

} // namespace wobbletrek
