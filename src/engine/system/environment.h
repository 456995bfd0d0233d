/// The process environment as a value, so that code reading it can be given any other in a test.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Environment {
public:
    Environment() = default;
    explicit Environment(std::map<std::string, std::string, std::less<>> values)
        : values_(std::move(values)) {}
    Environment(std::initializer_list<std::pair<const std::string, std::string>> values)
        : values_(values) {}

    /// A copy of this process's environment, taken now.
    static Environment current();

    /// The value of a variable; one that is set but empty counts as unset.
    std::optional<std::string> get(std::string_view name) const;

    void set(std::string_view name, std::string_view value) { values_[std::string(name)] = value; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace wobbletrek
