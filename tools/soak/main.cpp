// An hour of play in one game; see docs/hardening.md.
#include "drive.h"
#include "soak.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>

using namespace wobbletrek;

// Turns the options into a Setup, plays the whole soak in one blocking call, then prints the
// totals and each fault; a finished soak exits with 0 only when no fault was found.
int main(int argc, char** argv) {
    CLI::App cli("Plays one game for an hour of its time and watches what it holds.",
                 "wobbletrek-soak");
    soak::Setup setup{.drive = steer::ownFolder() / "wobbletrek-drive",
                      .out = steer::ownFolder() / "soak"};
    cli.add_option("--minutes", setup.minutes, "Virtual minutes of play")->capture_default_str();
    // Play goes on until both minimums are met: 30 returns within 40 minutes still run on to 60.
    cli.add_option("--returns", setup.returns, "Returns to the title")->capture_default_str();
    cli.add_option("--bench-every", setup.benchEvery, "Bench every so many returns")
        ->capture_default_str();
    // Emptied before play starts, so it must not hold anything worth keeping.
    cli.add_option("--out", setup.out, "Folder of the save, the script and the output")
        ->capture_default_str();
    cli.add_option("--drive", setup.drive, "The driver")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    // Writing to a pipe whose reader has ended would otherwise kill this process before it could
    // print the faults.
    std::signal(SIGPIPE, SIG_IGN);
    const soak::Report report = soak::soak(setup);
    const double played = report.visits.empty() ? 0 : report.visits.back().virtualSeconds;
    std::printf("%zu returns, %.1f minutes played; %zu faults\n", report.visits.size(), played / 60,
                report.faults.size());
    for (const std::string& fault : report.faults)
        std::printf("FAULT: %s\n", fault.c_str());
    return report.faults.empty() ? 0 : 1;
}
