/// Plain ASCII text helpers that readers of headers, settings and tables all need.
#pragma once

#include <string>
#include <string_view>

namespace wobbletrek {

/// `text` without the white space at either end.
std::string_view trim(std::string_view text);

/// `text` with A to Z in lower case; other bytes stand as they are.
std::string lower(std::string_view text);

} // namespace wobbletrek
