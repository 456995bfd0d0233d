#include "engine/system/settings.h"

#include "engine/system/files.h"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <charconv>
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
    if (error != std::errc() || end != last)
        return std::nullopt;
    return result;
}

void flatten(const toml::table& table, const std::string& prefix, std::string_view source,
             Settings& settings) {
    for (const auto& [key, node] : table) {
        const std::string name =
            prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
        if (const auto* inner = node.as_table()) {
            flatten(*inner, name, source, settings);
        } else if (const auto* text = node.as_string()) {
            settings.set(name, text->get());
        } else if (const auto* whole = node.as_integer()) {
            settings.set(name, fmt::format("{}", whole->get()));
        } else if (const auto* real = node.as_floating_point()) {
            settings.set(name, fmt::format("{}", real->get()));
        } else if (const auto* truth = node.as_boolean()) {
            settings.set(name, truth->get() ? "true" : "false");
        } else if (node.is_array()) {
            throw errorAt(source, node.source(),
                          "'" + name + "' is a list; a setting is one value");
        } else {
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
    const auto text = readWhole(path);
    if (!text)
        throw SettingsError(path.string() + ": cannot be read", 0);
    return parse(*text, path.string());
}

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

std::optional<bool> Settings::flag(std::string_view name) const {
    const auto value = text(name);
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return std::nullopt;
}

} // namespace wobbletrek
