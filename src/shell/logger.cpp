#include "shell/logger.h"

#include <iostream>

namespace wobbletrek {

Logger::Logger(bool enabled) : enabled_(enabled), out_(&std::cout) {}

void Logger::log(std::string_view text) const {
    if (!enabled_)
        return;
    if (text.size() > MAX_LINE)
        text = text.substr(0, MAX_LINE);
    // Flushed at once, so the line is there when the process is killed right after it.
    *out_ << text << std::endl;
}

} // namespace wobbletrek
