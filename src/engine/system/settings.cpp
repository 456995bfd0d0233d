/*
 * Turns a TOML file into a flat map from dotted names to text, and reads typed values back out of
 * that text. load checks and reads the file within a size limit and hands the text to parse, which
 * lets toml++ build a table and then flattens it. The typed getters all go through text(name), so
 * an empty value counts as absent for each of them. A value that does not fit the wanted type
 * gives nothing rather than an error; only loading and parsing throw.
 */
#include "engine/system/settings.h"

#include "engine/system/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <system_error>

namespace wobbletrek {
namespace {

SettingsError errorAt(std::string_view source, const toml::source_region& where,
                      std::string_view what) {
    const int line = static_cast<int>(where.begin.line);
    return SettingsError(fmt::format("{}:{}: {}", source, line, what), line);
}

/// The whole of `value` as a number, or nothing.
template <typename Number>
std::optional<Number> parsed(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    Number result{};
    const char* last = value->data() + value->size();
    const auto [end, error] = std::from_chars(value->data(), last, result);
    // from_chars stops at the first character that does not fit, so "12px" yields 12 with `end`
    // before `last`. Comparing the two refuses such a value, and likewise "1.5" read as an
    // integer.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return result;
}

/// Settings are a few tables deep; a name nested deeper than this is no setting of the game's.
constexpr int MAX_DEPTH = 16;
/// The shipped example is a few kilobytes; anything this large is not a settings file.
constexpr std::size_t MAX_BYTES = 1 << 20;

// Walks the table recursively, joining keys with dots: `b = 1` under `[a]` becomes "a.b" with the
// text "1". `depth` is the number of parts in the names at this level.
void flatten(const toml::table& table, const std::string& prefix, std::string_view source,
             Settings& settings, int depth = 1) {
    for (const auto& [key, node] : table) {
        const std::string name =
            prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
        if (const auto* inner = node.as_table()) {
            // Tested before descending, so recursion is bounded: a name may have 16 parts, but a
            // table found at the sixteenth level is refused, even an empty one.
            if (depth >= MAX_DEPTH)
                throw errorAt(
                    source, node.source(),
                    fmt::format("a name nested more than {} deep is no setting", MAX_DEPTH));
            flatten(*inner, name, source, settings, depth + 1);
        } else if (const auto* text = node.as_string()) {
            settings.set(name, text->get());
        } else if (const auto* whole = node.as_integer()) {
            settings.set(name, fmt::format("{}", whole->get()));
        } else if (const auto* real = node.as_floating_point()) {
            // fmt writes the shortest text that reads back as the same double, so number() loses
            // nothing.
            settings.set(name, fmt::format("{}", real->get()));
        } else if (const auto* truth = node.as_boolean()) {
            settings.set(name, truth->get() ? "true" : "false");
        } else if (node.is_array()) {
            throw errorAt(source, node.source(),
                          "'" + name + "' is a list; a setting is one value");
        } else {
            // What remains are TOML dates and times, kept in the form toml++ prints them.
            std::ostringstream printed;
            node.visit([&](const auto& value) { printed << value; });
            settings.set(name, printed.str());
        }
    }
}

} // namespace

Settings Settings::load(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return {};
    // Opening a folder read-only can succeed and fail only at the read, so it is told apart here
    // with a clearer message.
    if (std::filesystem::is_directory(path, error))
        throw SettingsError(path.string() + ": is a folder, not a settings file", 0);
    // Read no more than a settings file could hold, whatever the path names.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw SettingsError(path.string() + ": cannot be read (" + std::strerror(errno) + ")", 0);
    std::string text;
    std::array<char, 16384> buffer{};
    ssize_t got = 0;
    // The size is tested before each read, so at most MAX_BYTES plus one buffer is held. Going
    // past the limit, rather than stopping at it, is what lets the check below tell a file that is
    // too large from one that just fits.
    while (text.size() <= MAX_BYTES && (got = ::read(fd, buffer.data(), buffer.size())) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    // errno is saved before close can overwrite it. `got` is 0 at the end of the file and positive
    // when the size limit ended the loop, so a negative value alone means failure.
    const int readError = got < 0 ? errno : 0;
    ::close(fd);
    if (readError != 0)
        throw SettingsError(path.string() + ": cannot be read (" + std::strerror(readError) + ")",
                            0);
    if (text.size() > MAX_BYTES)
        throw SettingsError(fmt::format("{}: is larger than {} KiB, too large for a settings file",
                                        path.string(), MAX_BYTES / 1024),
                            0);
    return parse(text, path.string());
}

// Only toml++'s own errors are translated here; a SettingsError thrown by flatten already carries
// its line and passes through unchanged.
Settings Settings::parse(std::string_view text, std::string_view source) {
    Settings settings;
    try {
        const toml::table table = toml::parse(text, source);
        flatten(table, "", source, settings);
    } catch (const toml::parse_error& error) {
        throw errorAt(source, error.source(), error.description());
    }
    return settings;
}

// An empty value stays in the map, so values() shows it and empty() is false, while has() and the
// typed getters treat it as not set.
std::optional<std::string> Settings::text(std::string_view name) const {
    const auto found = values_.find(name);
    if (found == values_.end() || found->second.empty())
        return std::nullopt;
    return found->second;
}

std::string Settings::text(std::string_view name, std::string_view fallback) const {
    return text(name).value_or(std::string(fallback));
}

std::optional<std::int64_t> Settings::integer(std::string_view name) const {
    return parsed<std::int64_t>(text(name));
}

std::optional<double> Settings::number(std::string_view name) const {
    return parsed<double>(text(name));
}

// Accepts the integers 1 and 0 as well as TOML booleans, since both are stored as text. The match
// is exact: "True" or "yes" gives nothing, as does an absent setting.
std::optional<bool> Settings::flag(std::string_view name) const {
    const auto value = text(name);
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return std::nullopt;
}

} // namespace wobbletrek
