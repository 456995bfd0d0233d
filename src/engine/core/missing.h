/// The files and text keys that the game asked for and did not find, for the driver's `state`.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace wobbletrek {

class Missing {
public:
    void add(std::string_view what) { names_.emplace(what); }
    const std::set<std::string, std::less<>>& names() const { return names_; }

private:
    std::set<std::string, std::less<>> names_;
};

} // namespace wobbletrek
