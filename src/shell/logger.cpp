#include "shell/logger.h"

#include <fmt/format.h>

#include <iostream>

namespace wobbletrek {

Logger::Logger(bool enabled) : enabled_(enabled), out_(&std::cout) {}

std::string Logger::printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Replies and files reach the log as they came: a control character in them would
        // move the cursor, clear the screen or break the line of whoever reads it. Printable
        // text, a backslash too, is printed as it stands.
        if (byte == '\n')
            shown += "\\n";
        else if (byte == '\r')
            shown += "\\r";
        else if (byte == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            shown += fmt::format("\\x{:02x}", byte);
        else
            shown += c;
    }
    return shown;
}

void Logger::log(std::string_view text) const {
    if (!enabled_)
        return;
    if (text.size() > MAX_LINE)
        text = text.substr(0, MAX_LINE);
    // Flushed at once, so the line is there when the process is killed right after it.
    *out_ << printable(text) << std::endl;
}

} // namespace wobbletrek
