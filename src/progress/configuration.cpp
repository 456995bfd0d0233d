/*
 * Turns the free text of the configuration table into checked whole numbers and back. A read
 * passes from the row through text conversion to a range test, so callers of readSetting get
 * either a number within the range or the fallback. The two wholeNumber overloads call each other,
 * text to double to SqlValue, and the recursion ends there because a double is never turned back
 * into text.
 */
#include "progress/configuration.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace wobbletrek {

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
    std::int64_t whole = 0;
    // from_chars skips no blanks, hence the trim above. The end test refuses leftovers: "2.0"
    // stops at the point here and goes on to the double parse, while "7x" fails both.
    if (auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
        error == std::errc() && end == text.data() + text.size())
        return whole;
    double number = 0;
    if (auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        error == std::errc() && end == text.data() + text.size())
        return wholeNumber(SqlValue(number));
    return std::nullopt;
}

std::optional<std::int64_t> wholeNumber(const SqlValue& value) {
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        return *whole;
    if (const auto* number = std::get_if<double>(&value)) {
        // Beyond these a double no longer names one whole number.
        constexpr double LIMIT = 9.0e15;
        // This must come before the cast, since converting a NaN, an infinity or a double outside
        // the 64-bit range is undefined behaviour.
        if (!std::isfinite(*number) || std::fabs(*number) > LIMIT)
            return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(*number));
    }
    if (const auto* text = std::get_if<std::string>(&value))
        return wholeNumber(std::string_view(*text));
    return std::nullopt;
}

std::optional<std::string> readRow(Database& database, std::string_view name) {
    const auto rows = database.query("SELECT value FROM configuration WHERE name = ?",
                                     {SqlValue(std::string(name))});
    if (rows.empty())
        return std::nullopt;
    const auto found = rows.front().find("value");
    if (found == rows.front().end())
        return std::string();
    // A held double becomes text with six decimals, so 2.0 gives "2.000000", which wholeNumber
    // still reads as 2. Types other than text and numbers give empty text, which makes readSetting
    // fall back.
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>)
                return held;
            else if constexpr (std::is_same_v<Held, std::int64_t>)
                return std::to_string(held);
            else if constexpr (std::is_same_v<Held, double>)
                return std::to_string(held);
            else
                return std::string();
        },
        found->second);
}

std::int64_t readSetting(Database& database, const NumberSetting& setting) {
    const auto stored = readRow(database, setting.name);
    if (!stored) {
        // Only a missing row is created here. The fallback is returned whether or not the write
        // succeeds.
        writeRow(database, setting.name, std::to_string(setting.fallback));
        return setting.fallback;
    }
    const auto number = wholeNumber(std::string_view(*stored));
    if (!number || *number < setting.least || *number > setting.most)
        return setting.fallback;
    return *number;
}

SqlOutcome writeRow(Database& database, std::string_view name, std::string_view value) {
    return database.exec("REPLACE INTO configuration (name, value) VALUES (?, ?)",
                         {SqlValue(std::string(name)), SqlValue(std::string(value))});
}

} // namespace wobbletrek
