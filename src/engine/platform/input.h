/// What the window reports, in its own terms, before the engine turns it into the game's events.
#pragma once

#include "engine/core/math.h"
#include "engine/display/object.h"

#include <variant>

namespace wobbletrek {

namespace input {

/// A mouse button or a finger, in device pixels of the drawable.
struct Touch {
    TouchEvent::Phase phase;
    Vec2 pixel;
    int id = 0;
};
struct Back {
    bool down = true;
};
/// Focus lost, or the window minimised.
struct Hidden {};
struct Shown {};
/// The window's close button, or a signal to stop.
struct Close {};
struct Resized {};

} // namespace input

using InputEvent = std::variant<input::Touch, input::Back, input::Hidden, input::Shown,
                                input::Close, input::Resized>;

} // namespace wobbletrek
