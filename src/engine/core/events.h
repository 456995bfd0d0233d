/// What the phone tells the game.
#pragma once

#include "engine/core/math.h"

#include <map>
#include <optional>
#include <string>

namespace wobbletrek {

struct FrameEvent {
    Millis time = 0;
};

struct SystemEvent {
    enum class Type { suspend, resume, open, exit };
    Type type;
    /// With `open`: the address that the game was opened with from outside.
    std::string url;
};

struct KeyEvent {
    /// The phone's keys, then the keyboard's stand-ins for the finger: `climb` is held as a touch
    /// is, the swipes come as a press, and `confirm` answers an alert with its first button.
    enum class Key { back, volumeUp, volumeDown, climb, swipeLeft, swipeRight, confirm };
    enum class Phase { down, up };
    Key key;
    Phase phase;
};

struct NotificationEvent {
    enum class Type { remoteRegistration, remote, local };
    Type type;
    /// With `remoteRegistration`: the push token.
    std::string token;
    std::string alert;
    std::map<std::string, std::string> custom;
};

struct LocationEvent {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<int> errorCode;
    std::string errorMessage;
};

struct UnhandledErrorEvent {
    std::string errorMessage;
};

} // namespace wobbletrek
