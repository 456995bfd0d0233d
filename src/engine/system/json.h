/// Reading and writing JSON, with limits, since much of it comes from outside.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace wobbletrek {

using Json = nlohmann::json;

struct JsonLimits {
    std::size_t maxBytes = 4 * 1024 * 1024;
    int maxDepth = 64;
};

/// The value, or nothing when the text is not JSON, is larger than allowed or nests deeper
/// than allowed. Never throws.
std::optional<Json> parseJson(std::string_view text, JsonLimits limits = {});

/// Compact text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string writeJson(const Json& value);

} // namespace wobbletrek
