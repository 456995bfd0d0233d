/// Diagnostic lines for the developer, printed only when the game was started with --log.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace wobbletrek {

class Logger {
public:
    /// A longer line is cut to this many bytes.
    static constexpr std::size_t MAX_LINE = 1000;

    /// Prints to standard output when `enabled`.
    explicit Logger(bool enabled);
    /// Prints to `out`, for tests.
    Logger(bool enabled, std::ostream& out) : enabled_(enabled), out_(&out) {}

    bool enabled() const { return enabled_; }

    /// One line, flushed, with its control characters written as escapes. Callers never pass
    /// bound values, tokens or secrets.
    void log(std::string_view text) const;

    /// `text` with each control character written as an escape (`\x1b`, `\n`); printable
    /// characters are kept as they are.
    static std::string printable(std::string_view text);

private:
    bool enabled_;
    std::ostream* out_;
};

} // namespace wobbletrek
