/// Reading the values of save rows, which may hold numbers as text or text as numbers.
#pragma once

#include "engine/system/sqlite.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// The column as a number: a number as it is, a text only when all of it is a number.
std::optional<double> rowNumber(const SqlRow& row, std::string_view column);
/// The column as a whole number, when it holds a number.
std::optional<long long> rowInteger(const SqlRow& row, std::string_view column);
/// The column as text; a number in its shortest form.
std::string rowText(const SqlRow& row, std::string_view column);

} // namespace wobbletrek
