/// A game event: a name and at most one datum, a number or, for a purchase attempt, a product id.
#pragma once

#include <string>
#include <variant>

namespace wobbletrek {

using EventDatum = std::variant<std::monostate, double, std::string>;

/// The datum as a number: a missing or textual datum counts 0.
inline double datumNumber(const EventDatum& datum) {
    const auto* number = std::get_if<double>(&datum);
    return number ? *number : 0;
}

/// The datum as the analytics names and the log write it: whole numbers without a point.
std::string datumText(const EventDatum& datum);

} // namespace wobbletrek
