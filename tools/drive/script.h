/// Reads the driver's commands: one a line, words split at blanks, `#` starting a comment.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::drive {

struct Command {
    /// Counted from 1, for the failure message.
    int line = 0;
    /// The line as written, without its comment.
    std::string text;
    std::vector<std::string> words;
};

class Script {
public:
    explicit Script(std::istream& input) : input_(input) {}

    /// The next line that holds a command; none at the end of the input.
    std::optional<Command> next();

private:
    std::istream& input_;
    int line_ = 0;
};

/// Splits a line at blanks; a `#` at the start of a word ends it.
std::vector<std::string> words(const std::string& line);

} // namespace wobbletrek::drive
