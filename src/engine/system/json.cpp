/*
 * Checks a text's size and bracket depth before nlohmann::json parses it, and writes values back
 * as text.
 */
#include "engine/system/json.h"

namespace wobbletrek {
namespace {

/// The deepest nesting of arrays and objects, counted without parsing, so that a hostile text
/// cannot drive the parser's recursion.
bool nestsWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash hides the character after it, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The limit is inclusive: with 2, "[[]]" passes and "[[[]]]" does not.
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> parseJson(std::string_view text, JsonLimits limits) {
    if (text.size() > limits.maxBytes || !nestsWithin(text, limits.maxDepth))
        return std::nullopt;
    // With exceptions turned off, a syntax error yields a discarded value instead.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::string writeJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace wobbletrek
