/*
 * Turns lines of text into commands, one per call. `next` counts a line, splits it with `words`
 * and moves on if nothing is left.
 */
#include "script.h"

#include <sstream>

namespace wobbletrek::drive {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> found;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) {
        // Only a leading `#` counts: `a#b` stays a word.
        if (word.front() == '#')
            break;
        found.push_back(std::move(word));
    }
    return found;
}

std::optional<Command> Script::next() {
    for (std::string line; std::getline(input_, line);) {
        // Blank and comment lines count too, so the number matches the file.
        ++line_;
        Command command{.line = line_, .words = words(line)};
        if (command.words.empty())
            continue;
        for (const std::string& word : command.words)
            command.text += (command.text.empty() ? "" : " ") + word;
        return command;
    }
    return std::nullopt;
}

} // namespace wobbletrek::drive
