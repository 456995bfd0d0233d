/// The phone's small services: opening an address outside the game, the idle timer, vibration.
#pragma once

#include "engine/system/spawn.h"

#include <functional>
#include <string_view>

namespace wobbletrek {

/// Where the engine's services write lines for the log; empty writes nowhere.
using LogSink = std::function<void(std::string_view)>;

class PhoneServices {
public:
    explicit PhoneServices(Spawner& spawner, LogSink log = {})
        : spawner_(spawner), log_(std::move(log)) {}

    /// Hands an http, https or mailto address to the desktop's opener. Any other address, or one
    /// holding control characters, is refused, and so false.
    bool openURL(std::string_view address);

    /// Whether the screen may dim while the game runs; the window applies it.
    void setIdleTimer(bool enabled) { idleTimer_ = enabled; }
    bool idleTimer() const { return idleTimer_; }

    /// There is nothing to shake on a desktop: the wish is logged.
    void vibrate();

private:
    Spawner& spawner_;
    LogSink log_;
    bool idleTimer_ = true;
};

/// True for an address that may leave the game: http, https or mailto, and printable.
bool isOpenableAddress(std::string_view address);

} // namespace wobbletrek
