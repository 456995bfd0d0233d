// Runs the game with no window on a virtual clock, steered by a script or standard input.
#include "app/init.h"
#include "app/options.h"
#include "driver.h"

#include <cstdio>
#include <fstream>
#include <iostream>

using namespace wobbletrek;

// Exits with 0 after a script that ran to its end, and with 1 when the script cannot be read, a
// command fails or the engine reports an error. Those messages go to standard error, while the
// driver writes to standard output.
int main(int argc, char** argv) {
    CLI::App cli("Runs Wobbletrek with no window, one command a line.", "wobbletrek-drive");
    Options options;
    std::uint64_t seed = 1;
    std::string date;
    std::string scriptFile;
    addOptions(cli, options);
    cli.add_option("--seed", seed, "The seed of every chance")->type_name("N");
    cli.add_option("--date", date, "Start the clock at this UTC time")
        ->type_name("2026-06-21T12:00:00Z")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // CLI11 takes an empty string as acceptance and other text as the reason for
                // refusal, so parseDate has a value when the same text is parsed again below.
                return parseDate(text) ? std::string()
                                       : "expected a date such as "
                                         "2026-06-21T12:00:00Z, not " +
                                             text;
            },
            ""));
    cli.add_option("SCRIPT", scriptFile, "Read the commands from this file, not standard input");
    cli.set_version_flag("--version", std::string(VERSION));
    if (const auto done = parse(cli, argc, argv))
        return *done;

    // Declared out here because `input` may refer to it until the script ends.
    std::ifstream file;
    if (!scriptFile.empty()) {
        file.open(scriptFile);
        if (!file) {
            std::fprintf(stderr, "wobbletrek-drive: cannot read %s\n", scriptFile.c_str());
            return 1;
        }
    }
    std::istream& input = scriptFile.empty() ? std::cin : file;

    try {
        EngineConfig config = configure(options, Surface::headless);
        config.seed = seed;
        if (!date.empty())
            config.startDate = parseDate(date);
        // Declared before the game and the driver, so it outlives both, on the early returns too.
        Engine engine(std::move(config));
        engine.prepareDrawing();
        Game game;
        engine.start(game);
        drive::Driver driver(engine, std::cout);
        drive::Script script(input);
        // Each command runs before the next is read, so those ahead of a failing one have already
        // taken effect.
        while (const auto command = script.next()) {
            try {
                driver.execute(*command);
            } catch (const drive::Failure& failure) {
                std::fprintf(stderr, "line %d: %s: %s\n", command->line, command->text.c_str(),
                             failure.what());
                return 1;
            }
        }
        // The end of the script closes the game as closing its window would.
        engine.close();
        // Asked after the close, so that a failure recorded while closing is still seen.
        if (engine.failure()) {
            std::fprintf(stderr, "wobbletrek-drive: unhandled error: %s\n",
                         engine.failure()->c_str());
            return 1;
        }
        return 0;
    } catch (const EngineError& failure) {
        std::fprintf(stderr, "wobbletrek-drive: %s\n", failure.what());
        return 1;
    }
}
