/*
 * Reads one column of a save row as a number, a whole number or text, whichever type the row holds
 * it in. A missing column, or a value that is neither number nor text, gives an empty result, so
 * the caller chooses the default.
 */
#include "progress/values.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace wobbletrek {

namespace {
const SqlValue* find(const SqlRow& row, std::string_view column) {
    const auto found = row.find(column);
    return found == row.end() ? nullptr : &found->second;
}

// Spaces at both ends are dropped, tabs are not: " 7 " reads as 7, while "7 coins" gives nothing
// because the parse must stop at the very end of the text.
std::optional<double> parse(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan"; the finite check turns them away.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<double> rowNumber(const SqlRow& row, std::string_view column) {
    const auto* value = find(row, column);
    if (!value)
        return std::nullopt;
    if (const auto* whole = std::get_if<std::int64_t>(value))
        return static_cast<double>(*whole);
    if (const auto* real = std::get_if<double>(value))
        return *real;
    if (const auto* text = std::get_if<std::string>(value))
        return parse(*text);
    return std::nullopt;
}

std::optional<long long> rowInteger(const SqlRow& row, std::string_view column) {
    const auto number = rowNumber(row, column);
    if (!number)
        return std::nullopt;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(*number);
}

std::string rowText(const SqlRow& row, std::string_view column) {
    const auto* value = find(row, column);
    if (!value)
        return {};
    if (const auto* text = std::get_if<std::string>(value))
        return *text;
    if (const auto* whole = std::get_if<std::int64_t>(value))
        return fmt::format("{}", *whole);
    if (const auto* real = std::get_if<double>(value))
        return fmt::format("{}", *real);
    return {};
}

} // namespace wobbletrek
