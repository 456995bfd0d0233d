/// Reads a locale file by the game's loading rules, so the tests judge what the game will see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::locale {

inline const std::vector<std::string> LANGUAGES{"en", "it", "es", "fr"};

struct Entry {
    std::string key;
    std::string text;
};

/// One line as the loader reads it: an entry when, after its first character, the opening pair
/// `="` is followed by at least one character and then the closing pair `";`. The key runs to the
/// last opening pair that still has a character and a closing pair after it; the text runs from
/// there to the last closing pair of the line.
inline std::optional<Entry> parseLine(std::string_view line) {
    const std::size_t close = line.rfind("\";");
    if (close == std::string_view::npos)
        return std::nullopt;
    std::size_t open = std::string_view::npos;
    for (std::size_t at = line.find("=\"", 1); at != std::string_view::npos;
         at = line.find("=\"", at + 1)) {
        if (at + 2 < close)
            open = at;
    }
    if (open == std::string_view::npos)
        return std::nullopt;
    return Entry{std::string(line.substr(0, open)),
                 std::string(line.substr(open + 2, close - open - 2))};
}

struct LocaleFile {
    std::vector<std::string> lines;
    std::vector<Entry> entries;               // in file order, repeats included
    std::map<std::string, std::string> texts; // what the game's table ends up holding
};

inline std::string fileName(const std::string& language) {
    return "MainLocale_" + language + ".txt";
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline LocaleFile readLocale(const std::filesystem::path& path) {
    LocaleFile file;
    std::istringstream in(readBytes(path));
    for (std::string line; std::getline(in, line);) {
        if (auto entry = parseLine(line)) {
            file.texts[entry->key] = entry->text;
            file.entries.push_back(*std::move(entry));
        }
        file.lines.push_back(std::move(line));
    }
    return file;
}

/// The placeholders of a text, upper-case words between double underscores, in order.
inline std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> found;
    for (std::size_t at = text.find("__"); at != std::string_view::npos;) {
        std::size_t end = at + 2;
        while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') ||
                                     (text[end] == '_' && text.substr(end, 2) != "__")))
            ++end;
        if (end > at + 2 && text.substr(end, 2) == "__") {
            found.emplace_back(text.substr(at, end + 2 - at));
            at = text.find("__", end + 2);
        } else {
            at = text.find("__", at + 1);
        }
    }
    return found;
}

/// The lines a screen shows: the text cut at every backslash followed by n.
inline std::vector<std::string> screenLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find("\\n"); at != std::string_view::npos;
         at = text.find("\\n", from)) {
        lines.emplace_back(text.substr(from, at - from));
        from = at + 2;
    }
    lines.emplace_back(text.substr(from));
    return lines;
}

inline std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

/// The code points of UTF-8 text, or nothing when the bytes are not well-formed UTF-8.
inline std::optional<std::vector<char32_t>> codePoints(std::string_view bytes) {
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xe  ? 3
                           : (lead >> 3) == 0x1e ? 4
                                                 : 0;
        if (length == 0 || at + static_cast<std::size_t>(length) > bytes.size())
            return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
            if ((next >> 6) != 0x2)
                return std::nullopt;
            point = (point << 6) | (next & 0x3f);
        }
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return std::nullopt;
        points.push_back(point);
        at += static_cast<std::size_t>(length);
    }
    return points;
}

} // namespace wobbletrek::locale
