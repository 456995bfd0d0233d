/// Small list, text, colour and geometry operations that the whole game shares. Positions in lists
/// count from 1.
#pragma once

#include "engine/core/color.h"
#include "engine/core/random.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wobbletrek::utils {

/// Fisher-Yates from the end, drawing from the game's random source.
template <class T>
std::vector<T>& shuffle(std::vector<T>& list, Random& random) {
    for (int n = static_cast<int>(list.size()); n >= 2; --n) {
        const int j = random.random(n);
        std::swap(list[static_cast<std::size_t>(n - 1)], list[static_cast<std::size_t>(j - 1)]);
    }
    return list;
}

template <class T>
std::vector<T>& concat(std::vector<T>& a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// At a position from 1 to the length the value goes before the item there; elsewhere at the end.
template <class T>
void insert(int position, T value, std::vector<T>& list) {
    if (position >= 1 && position <= static_cast<int>(list.size()))
        list.insert(list.begin() + (position - 1), std::move(value));
    else
        list.push_back(std::move(value));
}

/// Removes the item at a position from 1 to the length; elsewhere nothing.
template <class T>
void remove(int position, std::vector<T>& list) {
    if (position >= 1 && position <= static_cast<int>(list.size()))
        list.erase(list.begin() + (position - 1));
}

/// The pieces between plain occurrences of the separator; empty pieces count. An empty separator
/// gives the whole text as one piece.
std::vector<std::string> split(std::string_view text, std::string_view separator);

/// Every plain occurrence of `search` replaced.
std::string replace(std::string_view text, std::string_view search, std::string_view replacement);

/// The last `digits` decimal digits of the whole part, padded with zeros: (5, 3) gives "005".
std::string normalizeNumber(double number, int digits);

/// The grey of the same perceived lightness.
Color RGBToBW(Color color);

/// One item per byte.
std::vector<std::string> stringToArray(std::string_view text);

/// The direction from the first point to the second, in degrees from 0 up to 360, y growing
/// downwards; two equal points give 90.
double getAngle(double x1, double y1, double x2, double y2);
double getDistance(double x1, double y1, double x2, double y2);

/// Groups the leading digits in threes: 1234567 and "." give "1.234.567". Nothing for a text that
/// is not a number.
std::optional<std::string> formatThousands(std::string_view number, std::string_view separator);
std::string formatThousands(double number, std::string_view separator);

/// The decimal text of a number as the game shows it: whole numbers without a fraction, others
/// to fourteen significant digits.
std::string numberText(double number);

namespace utf8 {
/// The text cut into whole characters; a broken sequence counts byte by byte.
std::vector<std::string> characters(std::string_view text);
/// Latin, Greek and Cyrillic letters in upper case; everything else as it stands.
std::string upper(std::string_view text);
} // namespace utf8

} // namespace wobbletrek::utils
