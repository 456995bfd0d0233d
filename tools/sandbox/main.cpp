// wobbletrek-sandbox: every online service of the game, on the loopback interface.
#include "sandbox.h"

#include <CLI/CLI.hpp>
#include <pthread.h>

#include <csignal>
#include <iostream>

namespace {

using namespace wobbletrek::sandbox;

/// Adds an option that collects faults of one kind, each "PATH" or "PATH=NUMBER".
void addFaults(CLI::App& cli, const std::string& name, FaultKind kind, std::vector<Fault>& into,
               const std::string& help) {
    // CLI11 runs this lambda while parsing, not here, so it keeps copies of kind and name. The
    // vector is held by reference and must still exist by then, as main's config does.
    cli.add_option_function<std::vector<std::string>>(
           name,
           [kind, &into, name](const std::vector<std::string>& texts) {
               for (const auto& text : texts) {
                   const auto fault = parseFault(kind, text);
                   if (!fault)
                       throw CLI::ValidationError(name, "expects PATH or PATH=NUMBER: " + text);
                   into.push_back(*fault);
               }
           },
           help)
        ->type_name("PATH[=N]");
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "Stands in for every online service of Wobbletrek on 127.0.0.1, so that the game's "
        "online features can be tried and tested without any account.",
        "wobbletrek-sandbox"};
    // The options below write straight into these two variables during parsing.
    // capture_default_str copies the value a field holds at that moment into the help text, so
    // Config's own defaults are what --help shows.
    Config config;
    std::string settingsFile;
    cli.add_option("--port", config.port, "The port to listen on; 0 takes any free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    cli.add_option("--write-settings", settingsFile,
                   "Once listening, writes the game's settings.toml that points at this sandbox");
    cli.add_option("--friends", config.friends, "How many made-up friends the player has")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000));
    cli.add_option("--object-host", config.objectHost,
                   "The host of the object addresses in the game's save")
        ->capture_default_str();
    cli.add_option("--time", config.time,
                   "The Unix time the time service starts from (default: this machine's clock)");
    cli.add_flag("--deny-logins", config.denyLogins,
                 "The login and authorisation dialogs refuse, as a player who says no");
    addFaults(cli, "--refuse", FaultKind::refuse, config.faults,
              "Answers requests under PATH (\"*\": all) with status N (default 503)");
    addFaults(cli, "--fail", FaultKind::fail, config.faults,
              "Drops the connection of requests under PATH before the body");
    addFaults(cli, "--stall", FaultKind::stall, config.faults,
              "Holds replies under PATH back for N ms (default 30000)");
    cli.footer("Control requests (POST): /sandbox/fault?kind=refuse|fail|stall&path=P[&status=N]"
               "[&ms=N][&times=N], /sandbox/clear, /sandbox/time?now=S|advance=S, "
               "/sandbox/deny?logins=1|0. Reads (GET): /sandbox/requests, /sandbox/activity.");
    // The macro returns from main on --help or a bad argument, including the ValidationError that
    // addFaults throws, so nothing below runs with half-read options.
    CLI11_PARSE(cli, argc, argv);

    // Termination is taken by the main thread alone, so the server's threads never see it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the signal mask of its creator, so this must come before the sandbox
    // starts any. sigwait below also needs both signals blocked, or their default action would end
    // the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket the client has closed would otherwise raise a signal that kills the
    // process; ignored, the write fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    Sandbox sandbox(config, &std::cout);
    if (!sandbox.bind()) {
        std::cerr << "wobbletrek-sandbox: cannot listen on 127.0.0.1:" << config.port << "\n";
        return 1;
    }
    sandbox.start();
    // With --port 0 the system picks the port on binding, so the settings are asked for only after
    // bind. They are written before the line below is printed, so a script that waits for that
    // line can read them.
    if (!settingsFile.empty() && !writeFile(settingsFile, sandbox.settingsText())) {
        std::cerr << "wobbletrek-sandbox: cannot write " << settingsFile << "\n";
        sandbox.stop();
        return 1;
    }
    // std::endl flushes, so a reader on a pipe gets the line at once, although the program then
    // sleeps in sigwait.
    std::cout << "wobbletrek-sandbox listening on " << sandbox.address() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    sandbox.stop();
    return 0;
}
