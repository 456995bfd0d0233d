/// Reading the player's settings from the `configuration` table, where any text may stand.
#pragma once

#include "shell/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// A whole-number setting and the values it may take.
struct NumberSetting {
    std::string_view name;
    std::int64_t fallback;
    std::int64_t least;
    std::int64_t most;
};

/// The whole number a stored value stands for: a number, or a text of one ("250", " 7 ", "2.0").
/// Nothing for anything else ("abc", "", "1e400").
std::optional<std::int64_t> wholeNumber(const SqlValue& value);
std::optional<std::int64_t> wholeNumber(std::string_view text);

/// The stored text of a row, or nothing.
std::optional<std::string> readRow(Database& database, std::string_view name);

/// The setting's value. A missing row is written with the default; a value that is not a whole
/// number, or lies outside the range, reads as the default and is left for the next write.
std::int64_t readSetting(Database& database, const NumberSetting& setting);

/// Writes a row with REPLACE INTO, the value as text.
SqlOutcome writeRow(Database& database, std::string_view name, std::string_view value);

} // namespace wobbletrek
