// Starts the game in a window. A second launch on the same data hands its address to the first.
#include "app/init.h"
#include "app/options.h"
#include "engine/platform/loop.h"
#include "engine/platform/single_instance.h"
#include "engine/platform/stop_signals.h"
#include "engine/platform/window.h"

#include <cstdio>

using namespace wobbletrek;

int main(int argc, char** argv) {
    // Before any thread starts, so that none of them takes the signals.
    StopSignals signals;

    // A command line that ends in parse, with 0 for --help or --version and 2 for a bad option,
    // has prepared no folder and claimed nothing.
    CLI::App cli("Wobbletrek, a one-touch flying game.", "wobbletrek");
    Options options;
    bool fullscreen = false;
    std::string address;
    addOptions(cli, options);
    cli.add_flag("--fullscreen", fullscreen, "Fill the screen");
    cli.add_option("ADDRESS", address, "Open the game with this address");
    cli.set_version_flag("--version", "wobbletrek " + std::string(VERSION));
    if (const auto done = parse(cli, argc, argv))
        return *done;

    try {
        EngineConfig config = configure(options, Surface::window);
        config.fullscreen = fullscreen;
        Engine::prepareFolders(config.roots);
        // The claim is made on the documents folder, so launches with other roots do not meet.
        // `instance` has to stay in this scope until the loop returns, because runWindowed is lent
        // a bare pointer to it.
        auto instance = SingleInstance::claim(config.roots.documents);
        if (!instance) {
            if (SingleInstance::handOver(config.roots.documents, address))
                return 0;
            std::fprintf(stderr, "wobbletrek: another game holds %s but does not answer\n",
                         config.roots.documents.c_str());
            return 1;
        }

        // `config` is moved from here on, so whatever needs its roots has to stand above this
        // line.
        Engine engine(std::move(config));
        engine.prepareDrawing();
        // Declared after the engine, so the game is destroyed before it, also when a later call
        // throws.
        Game game;
        engine.start(game);
        // The address is opened only after start, when the engine already has its game.
        if (!address.empty())
            engine.open(address);
        return runWindowed(engine, signals, instance.get());
    } catch (const EngineError& failure) {
        std::fprintf(stderr, "wobbletrek: %s\n", failure.what());
        showFailure("Wobbletrek", std::string("The game cannot start: ") + failure.what());
        return 1;
    }
}
