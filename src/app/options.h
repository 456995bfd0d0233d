/// The command-line options that the game and the driver share, and the engine set-up they give.
#pragma once

#include "engine/engine.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace wobbletrek {

inline constexpr std::string_view VERSION = WOBBLETREK_VERSION;

struct Options {
    std::string data;
    std::string settings;
    std::string device = "android";
    /// Empty: 1280x720, or less where the screen is smaller.
    std::string size;
    std::string language;
    bool log = false;
};

/// Adds --data, --settings, --device, --size, --language and --log.
void addOptions(CLI::App& cli, Options& options);

/// Checks the words the options carry and finds the folders; throws CLI::ValidationError.
EngineConfig configure(const Options& options, Surface surface);

/// "1280x720" as a size; none for anything else.
std::optional<PixelSize> parseSize(std::string_view text);

/// Parses the command line. On --help or --version it prints and gives 0; on a bad option it
/// prints one line on standard error and gives 2; otherwise none.
std::optional<int> parse(CLI::App& cli, int argc, char** argv);

} // namespace wobbletrek
