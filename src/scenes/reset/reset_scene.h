/// The scene that wipes the player's progress and goes back to the menu.
#pragma once

#include "engine/core/timers.h"
#include "scenes/scene.h"

namespace wobbletrek {

class Services;

/// Entered from the options page: the whole progress goes back to a new game's in one
/// transaction, and after a moment on an empty screen the game returns to the menu.
class ResetScene : public Scene {
public:
    /// The empty screen stays this long, in milliseconds.
    static constexpr Millis RETURN_DELAY = 250;

    ResetScene(Group& view, Services& services);
    ~ResetScene() override;

    /// False when the save could not be written, and the progress stands as it was.
    bool wiped() const { return wiped_; }

private:
    Services& services_;
    bool wiped_ = false;
    Timer back_;
};

} // namespace wobbletrek
