/*
 * Copies the process's variables into a map and answers lookups from there, so later changes to
 * the process environment do not reach a copy already taken.
 */
#include "engine/system/environment.h"

#include <cstring>

extern char** environ;

namespace wobbletrek {

Environment Environment::current() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view line(*entry);
        const auto equals = line.find('=');
        // Splits at the first equals sign: "A=b=c" gives A the value "b=c".
        if (equals != std::string_view::npos)
            environment.set(line.substr(0, equals), line.substr(equals + 1));
    }
    return environment;
}

std::optional<std::string> Environment::get(std::string_view name) const {
    const auto found = values_.find(name);
    if (found == values_.end() || found->second.empty())
        return std::nullopt;
    return found->second;
}

} // namespace wobbletrek
