#include "app/options.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace wobbletrek {
namespace {

constexpr std::string_view GAME_FOLDER = "wobbletrek";
constexpr int SMALLEST_SIDE = 64;
constexpr int LARGEST_SIDE = 16384;

std::filesystem::path home() {
    const char* value = std::getenv("HOME");
    return value && *value ? value : ".";
}

/// An XDG base folder, or its fallback under the home folder.
std::filesystem::path base(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && *value && std::filesystem::path(value).is_absolute())
        return value;
    return home() / fallback;
}

/// Beside the build folder of this program, or else where the game was installed.
std::filesystem::path resources() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = program.parent_path().parent_path() / "resources";
        if (std::filesystem::is_directory(beside, error))
            return beside;
    }
    return WOBBLETREK_INSTALLED_RESOURCES;
}

template <class Number>
bool readNumber(std::string_view& text, std::size_t digits, Number& number) {
    if (text.size() < digits)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, number);
    if (error != std::errc() || end != text.data() + digits)
        return false;
    text.remove_prefix(digits);
    return true;
}

bool skip(std::string_view& text, char expected) {
    if (text.empty() || text.front() != expected)
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

void addOptions(CLI::App& cli, Options& options) {
    cli.add_option("--data", options.data, "Keep the game's files in DIR")->type_name("DIR");
    cli.add_option("--settings", options.settings, "Read the settings from FILE")
        ->type_name("FILE");
    cli.add_option("--device", options.device, "Play as android, ios, desktop or simulator")
        ->type_name("WORD")
        ->check(CLI::IsMember({"android", "ios", "desktop", "simulator"}));
    cli.add_option("--size", options.size, "The screen's size, such as 1280x720")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return parseSize(text) ? std::string()
                                       : fmt::format("expected WIDTHxHEIGHT from {} to {}, not {}",
                                                     SMALLEST_SIDE, LARGEST_SIDE, text);
            },
            ""));
    cli.add_option("--language", options.language, "Speak en, it, es or fr")->type_name("CODE");
    cli.add_flag("--log", options.log, "Print the game's log");
}

EngineConfig configure(const Options& options, Surface surface) {
    EngineConfig config{.device = parseDevice(options.device).value_or(Device::android),
                        .surface = surface,
                        .size = parseSize(options.size).value_or(PixelSize{1280, 720}),
                        .language = options.language,
                        .log = options.log};
    config.roots.resources = resources();
    if (!options.data.empty()) {
        const auto data = std::filesystem::absolute(options.data);
        config.roots.documents = data;
        config.roots.temporary = data / "tmp";
    } else {
        config.roots.documents = base("XDG_DATA_HOME", ".local/share") / GAME_FOLDER;
        config.roots.temporary = base("XDG_CACHE_HOME", ".cache") / GAME_FOLDER;
    }
    if (!options.settings.empty())
        config.settings = options.settings;
    else
        config.settings = base("XDG_CONFIG_HOME", ".config") / GAME_FOLDER / "settings.toml";
    return config;
}

std::optional<PixelSize> parseSize(std::string_view text) {
    PixelSize size;
    const auto cross = text.find('x');
    if (cross == std::string_view::npos)
        return std::nullopt;
    std::string_view width = text.substr(0, cross), height = text.substr(cross + 1);
    if (width.empty() || height.empty() || !readNumber(width, width.size(), size.width) ||
        !readNumber(height, height.size(), size.height))
        return std::nullopt;
    const auto fits = [](int side) { return side >= SMALLEST_SIDE && side <= LARGEST_SIDE; };
    if (!fits(size.width) || !fits(size.height))
        return std::nullopt;
    return size;
}

std::optional<std::int64_t> parseDate(std::string_view text) {
    std::tm day{};
    if (!readNumber(text, 4, day.tm_year) || !skip(text, '-') || !readNumber(text, 2, day.tm_mon) ||
        !skip(text, '-') || !readNumber(text, 2, day.tm_mday))
        return std::nullopt;
    if (skip(text, 'T') &&
        (!readNumber(text, 2, day.tm_hour) || !skip(text, ':') ||
         !readNumber(text, 2, day.tm_min) || !skip(text, ':') || !readNumber(text, 2, day.tm_sec)))
        return std::nullopt;
    skip(text, 'Z');
    if (!text.empty() || day.tm_mon < 1 || day.tm_mon > 12 || day.tm_mday < 1 || day.tm_mday > 31 ||
        day.tm_hour > 23 || day.tm_min > 59 || day.tm_sec > 60)
        return std::nullopt;
    day.tm_year -= 1900;
    day.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&day)) * 1000;
}

std::optional<int> parse(CLI::App& cli, int argc, char** argv) {
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return cli.exit(done);
    } catch (const CLI::ParseError& failure) {
        std::fprintf(stderr, "%s: %s\n", cli.get_name().c_str(), failure.what());
        return 2;
    }
    return std::nullopt;
}

} // namespace wobbletrek
