/// What the rewards ask of the world around them: the server's clock and the event manager.
#pragma once

#include "progress/event.h"
#include "shell/time.h"

#include <functional>
#include <optional>
#include <string_view>

namespace wobbletrek {

/// The server's time in whole seconds, nothing while it has not arrived (`getTime` of the time
/// service, which asks again on every call).
using ServerClock = std::function<std::optional<UnixSeconds>(TimeForm form)>;

/// Hands an event to the event manager.
using RewardEvents = std::function<void(std::string_view name, const EventDatum& datum)>;

} // namespace wobbletrek
