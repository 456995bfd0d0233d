/*
 * Stateless helpers for cutting and formatting text, greying colours and measuring between points.
 * The numeric `formatThousands` goes through `numberText` and then the text overload, so both
 * group digits alike. Upper-casing cuts the text into UTF-8 characters, then decodes, maps and
 * re-encodes each one, leaving broken bytes untouched.
 */
#include "shell/utils.h"

#include "engine/core/math.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace wobbletrek::utils {

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    // An empty separator is found at 0 and removes nothing, so the loop below would never end.
    if (separator.empty())
        return {std::string(text)};
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t found = text.find(separator);
        if (found == std::string_view::npos) {
            pieces.emplace_back(text);
            return pieces;
        }
        // Each separator found closes one piece, and the rest becomes the last: "a,,b" gives "a",
        // "" and "b", and an empty text gives one empty piece.
        pieces.emplace_back(text.substr(0, found));
        text.remove_prefix(found + separator.size());
    }
}

std::string replace(std::string_view text, std::string_view search, std::string_view replacement) {
    if (search.empty())
        return std::string(text);
    std::string result;
    for (;;) {
        const std::size_t found = text.find(search);
        if (found == std::string_view::npos)
            break;
        // Only the remaining input is searched, never the result, so a replacement that contains
        // `search` cannot loop: "a" replaced by "aa" turns "aa" into "aaaa".
        result.append(text.substr(0, found)).append(replacement);
        text.remove_prefix(found + search.size());
    }
    return result.append(text);
}

std::string normalizeNumber(double number, int digits) {
    if (digits <= 0)
        return {};
    // Truncating first keeps the format from rounding up: 7.9 gives "7". The sign is dropped, so
    // -5 with three digits gives "005".
    const std::string whole = fmt::format("{:.0f}", std::fabs(std::trunc(number)));
    const auto size = static_cast<std::size_t>(digits);
    // Higher digits are cut off: 1234 with three digits gives "234".
    if (whole.size() >= size)
        return whole.substr(whole.size() - size);
    return std::string(size - whole.size(), '0') + whole;
}

// Channels run from 0 to 255. They are made linear, weighted and encoded again with the sRGB
// curve; the weights add up to 1, so white stays 255, while pure red comes out at about 149.
Color RGBToBW(Color color) {
    const auto linear = [](double channel) {
        const double value = channel / 255;
        return value < 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.299 * linear(color.r) + 0.587 * linear(color.g) + 0.114 * linear(color.b);
    const double encoded = luminance <= 0.0031308
                               ? 12.92 * luminance
                               : 1.055 * std::pow(luminance, 0.4166666666666667) - 0.055;
    const double grey = std::clamp(math::round(encoded * 255), 0.0, 255.0);
    return {grey, grey, grey};
}

std::vector<std::string> stringToArray(std::string_view text) {
    std::vector<std::string> bytes;
    bytes.reserve(text.size());
    for (const char byte : text)
        bytes.emplace_back(1, byte);
    return bytes;
}

double getAngle(double x1, double y1, double x2, double y2) {
    double angle = 0;
    // A vertical line would divide by zero below, so it is settled here.
    if (x1 == x2)
        angle = y2 < y1 ? 270 : 90;
    else
        angle = math::deg(std::atan((y1 - y2) / (x1 - x2))) + (x2 < x1 ? 180 : 0);
    return math::mod(angle, 360.0);
}

double getDistance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

std::optional<std::string> formatThousands(std::string_view number, std::string_view separator) {
    double value = 0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must parse, so "12px", "+5" and an empty text give nothing.
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || number.empty())
        return std::nullopt;
    std::string text(number);
    const std::size_t first = text.starts_with('-') ? 1 : 0;
    std::size_t run = first;
    while (run < text.size() && text[run] >= '0' && text[run] <= '9')
        ++run;
    // Insert from the right end of the leading run, three digits at a time.
    for (std::size_t at = run; at >= first + 4; at -= 3)
        text.insert(at - 3, separator);
    return text;
}

std::string formatThousands(double number, std::string_view separator) {
    // The dereference relies on `numberText` giving a form that the text overload can parse. From
    // 10^14 on that form has an exponent, as in "1e+14", and gets no separators.
    return *formatThousands(numberText(number), separator);
}

std::string numberText(double number) {
    // Fourteen significant digits for every number, whole ones included: the last bits of a sum
    // never reach the screen, and a whole number below 10^14 still shows without a point.
    return fmt::format("{:.14g}", number);
}

namespace utf8 {
namespace {

// The length that a lead byte announces. A stray continuation byte or an impossible lead counts as
// 1, so the caller still moves on.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

bool continues(std::string_view text, std::size_t from, std::size_t length) {
    // The bounds come first, because a text may end in the middle of a sequence.
    if (from + length > text.size())
        return false;
    for (std::size_t i = from + 1; i < from + length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

// Expects one item from `characters`, whose size picks the masks. C3 A9 gives 3 << 6 | 0x29 =
// 0xE9, the letter é.
std::uint32_t decode(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    switch (character.size()) {
    case 2:
        return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    case 3:
        return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    case 4:
        return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
               (byte(3) & 0x3Fu);
    default:
        return byte(0);
    }
}

// The reverse of `decode`: 0xC9 becomes C3 89.
std::string encode(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

std::uint32_t upperCode(std::uint32_t code) {
    if (code >= 'a' && code <= 'z')
        return code - 32;
    // Must come before the range below, which holds ÷ and would turn it into ×.
    if (code == 0xDF || code == 0xF7 || code == 0xFF)
        return code == 0xFF ? 0x178 : code; // ß and ÷ stay; ÿ becomes Ÿ.
    if (code >= 0xE0 && code <= 0xFE)
        return code - 32;
    // Here capitals and small letters alternate. Mostly the capital is even, so 0x101 becomes
    // 0x100; in the two inner ranges it is odd, so 0x13A becomes 0x139. The excluded codes have no
    // partner beside them.
    if (code >= 0x100 && code <= 0x17E && code != 0x131 && code != 0x138 && code != 0x149)
        return (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)
                   ? (code % 2 == 0 ? code - 1 : code)
                   : (code % 2 == 1 ? code - 1 : code);
    // The final sigma, 0x3C2, is left out because no letter stands 32 below it.
    if (code >= 0x3B1 && code <= 0x3C9 && code != 0x3C2)
        return code - 32;
    if (code >= 0x430 && code <= 0x44F)
        return code - 32;
    if (code >= 0x450 && code <= 0x45F)
        return code - 80;
    return code;
}

} // namespace

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> result;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        // A broken sequence gives up only its first byte; the next byte is then tried as a lead of
        // its own. Joined together, the items always give back the input.
        if (!continues(text, at, length))
            length = 1;
        result.emplace_back(text.substr(at, length));
        at += length;
    }
    return result;
}

std::string upper(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const std::string& character : characters(text)) {
        // A lone byte from 0x80 up is a broken piece. Decoding it would take 0xE9 for é and write
        // two bytes in its place, so it is copied as it is.
        const bool whole = character.size() > 1 || static_cast<unsigned char>(character[0]) < 0x80;
        result += whole ? encode(upperCode(decode(character))) : character;
    }
    return result;
}

} // namespace utf8
} // namespace wobbletrek::utils
