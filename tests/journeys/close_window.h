/// Closes a window as a window manager's close button does: by asking its program to.
#pragma once

#include <string>

namespace wobbletrek::journeys {

/// False when the display does not open.
bool askToClose(const std::string& display, unsigned long window);

} // namespace wobbletrek::journeys
