/*
 * Turns the command line into an EngineConfig in three steps that callers run in order: register
 * the options, parse, then configure. addOptions binds the command-line parser to the fields of an
 * Options, which therefore has to outlive the parsing. parseSize serves twice, first to validate
 * the text of --size and later to convert it, so both steps accept the same sizes. Options left
 * empty fall back to defaults or to folders worked out from the environment and the program's
 * place.
 */
#include "app/options.h"

#include "engine/core/text.h"
#include "engine/system/roots.h"
#include "shell/translation.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdio>

namespace wobbletrek {
namespace {

constexpr int SMALLEST_SIDE = 64;
constexpr int LARGEST_SIDE = 16384;

// On Linux this link names the running binary, so the resources are looked for beside it and not
// in the directory the user started from. The working directory serves only when the link cannot
// be read.
std::filesystem::path programFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : program.parent_path();
}

// Succeeds only if exactly `digits` characters form the number, and only then removes them from
// `text`. On "12a" with three digits, from_chars stops after 12 and the result is false, though
// `number` already holds 12; callers must not use it then.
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
                // For CLI11 an empty string means that the value is accepted, and other text is
                // the error shown. The check runs only when --size is given, so the empty default
                // passes by it.
                return parseSize(text) ? std::string()
                                       : fmt::format("expected WIDTHxHEIGHT from {} to {}, not {}",
                                                     SMALLEST_SIDE, LARGEST_SIDE, text);
            },
            ""));
    cli.add_option("--language", options.language, "Speak en, it, es or fr")->type_name("CODE");
    cli.add_flag("--log", options.log, "Print the game's log");
}

EngineConfig configure(const Options& options, Surface surface) {
    const Environment environment = Environment::current();
    // The fallback language is worth a warning only when something else was asked for. A request
    // that begins with the fallback code, in capitals or not, stays quiet. The set-up goes on
    // either way.
    if (!options.language.empty() && chooseLanguage(options.language) == FALLBACK_LANGUAGE_CODE &&
        !lower(options.language).starts_with(FALLBACK_LANGUAGE_CODE))
        std::fprintf(stderr, "wobbletrek: the game has no texts in %s and speaks English\n",
                     options.language.c_str());
    // parseSize gives none for an empty text, so leaving out --size selects 1280x720 and sets
    // fitScreen together.
    EngineConfig config{.device = parseDeviceKind(options.device).value_or(DeviceKind::android),
                        .surface = surface,
                        .size = parseSize(options.size).value_or(PixelSize{1280, 720}),
                        .fitScreen = options.size.empty(),
                        .language = options.language,
                        .log = options.log};
    std::optional<std::filesystem::path> data;
    // A relative folder is resolved against the working directory now, so a later change of
    // directory does not move the data.
    if (!options.data.empty())
        data = std::filesystem::absolute(options.data);
    config.roots = folderRoots(environment, data,
                               findResources(programFolder(), WOBBLETREK_INSTALLED_RESOURCES));
    config.settings = options.settings.empty() ? settingsPath(environment)
                                               : std::filesystem::path(options.settings);
    return config;
}

std::optional<PixelSize> parseSize(std::string_view text) {
    PixelSize size;
    const auto cross = text.find('x');
    if (cross == std::string_view::npos)
        return std::nullopt;
    // The split is at the first x. "12x34x56" leaves "34x56" as the height, where reading stops at
    // the second x, so the whole text is refused.
    std::string_view width = text.substr(0, cross), height = text.substr(cross + 1);
    if (width.empty() || height.empty() || !readNumber(width, width.size(), size.width) ||
        !readNumber(height, height.size(), size.height))
        return std::nullopt;
    // Both ends are allowed: 64 and 16384 pass, 63 and 16385 do not. Negative numbers parse as
    // integers and are turned away here.
    const auto fits = [](int side) { return side >= SMALLEST_SIDE && side <= LARGEST_SIDE; };
    if (!fits(size.width) || !fits(size.height))
        return std::nullopt;
    return size;
}

std::optional<int> parse(CLI::App& cli, int argc, char** argv) {
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& done) {
        // CLI::Success derives from CLI::ParseError, so this handler has to come first; otherwise
        // --help would be reported as a bad option.
        return cli.exit(done);
    } catch (const CLI::ParseError& failure) {
        std::fprintf(stderr, "%s: %s\n", cli.get_name().c_str(), failure.what());
        return 2;
    }
    return std::nullopt;
}

} // namespace wobbletrek
