/// What the window reports, in its own terms, before the engine turns it into the game's events.
#pragma once

#include "engine/core/events.h"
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
/// A key that stands in for a phone's key or for a gesture of the finger.
struct Key {
    KeyEvent::Key key;
    bool down = true;
};
/// Focus lost, or the window minimised.
struct Hidden {};
struct Shown {};
/// The window's close button, or a signal to stop.
struct Close {};
struct Resized {};
/// Part of the window must be painted again.
struct Exposed {};

} // namespace input

using InputEvent = std::variant<input::Touch, input::Key, input::Hidden, input::Shown, input::Close,
                                input::Resized, input::Exposed>;

} // namespace wobbletrek
