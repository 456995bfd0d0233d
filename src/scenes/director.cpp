#include "scenes/director.h"

#include "engine/core/runtime.h"
#include "engine/display/display.h"

#include <stdexcept>
#include <utility>

namespace wobbletrek {

Director::~Director() {
    leave();
}

void Director::leave() {
    pending_.reset();
    if (!current_)
        return;
    Group& view = current_->view();
    current_.reset();
    view.removeSelf();
}

void Director::add(std::string_view name, Maker maker) {
    makers_.insert_or_assign(std::string(name), std::move(maker));
}

bool Director::knows(std::string_view name) const {
    return makers_.contains(name);
}

void Director::changeScene(std::string_view name) {
    const std::string& coming = pending_ ? *pending_ : building_ ? *building_ : name_;
    if (name.empty() || name == coming)
        return;
    if (!knows(name))
        throw std::invalid_argument("no scene is called " + std::string(name));
    // The scene being left may be deep in a callback of its own: it is destroyed only once that
    // has unwound, and meanwhile nothing it guarded is called.
    if (current_)
        current_->retire();
    const bool scheduled = pending_.has_value();
    pending_ = std::string(name);
    if (!scheduled)
        runtime_.defer(guarded([this] { run(); }));
}

void Director::run() {
    if (!pending_)
        return;
    building_ = std::exchange(pending_, std::nullopt);
    if (current_) {
        Group& old = current_->view();
        current_.reset();
        old.removeSelf();
    }
    if (betweenScenes_)
        betweenScenes_();

    Group& view = display_.newGroup(display_.getCurrentStage());
    std::unique_ptr<Scene> scene;
    try {
        scene = makers_.at(*building_)(view);
    } catch (...) {
        building_.reset();
        view.removeSelf();
        name_ = std::string(NONE);
        throw;
    }
    current_ = std::move(scene);
    name_ = *std::exchange(building_, std::nullopt);
    // Asked to leave while it was being built: it leaves as soon as it stands.
    if (pending_)
        current_->retire();
}

} // namespace wobbletrek
