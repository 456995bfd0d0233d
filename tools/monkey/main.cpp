// Random play seed after seed, several at once, each judged on its own; see docs/hardening.md.
#include "drive.h"
#include "monkey.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace wobbletrek;

// Shares the seeds out among threads and returns 0 only if all of them passed, so that a calling
// script can tell.
int main(int argc, char** argv) {
    CLI::App cli("Plays the game at random, seed after seed, under the driver.",
                 "wobbletrek-monkey");
    long first = 1;
    long seeds = 200;
    int actions = 5000;
    unsigned jobs = 4;
    monkey::Setup setup{.drive = steer::ownFolder() / "wobbletrek-drive",
                        .sandbox = steer::ownFolder() / "wobbletrek-sandbox",
                        .out = steer::ownFolder() / "monkey"};
    cli.add_option("--first", first, "The first seed")->capture_default_str();
    cli.add_option("--seeds", seeds, "How many seeds")->capture_default_str();
    cli.add_option("--actions", actions, "Moves of the monkey per seed")->capture_default_str();
    cli.add_option("--jobs", jobs, "Seeds played at once")->capture_default_str();
    cli.add_option("--timeout", setup.timeout, "Real seconds a seed may take")
        ->capture_default_str();
    cli.add_option("--out", setup.out, "Folder of each seed's files")->capture_default_str();
    cli.add_option("--drive", setup.drive, "The driver")->capture_default_str();
    cli.add_option("--sandbox", setup.sandbox, "The sandbox")->capture_default_str();
    cli.add_flag("--keep", setup.keep, "Keep the files of seeds that pass");
    // Returns from main here on a bad option or after printing the help.
    CLI11_PARSE(cli, argc, argv);

    // A driver that dies mid-command must not take the monkey with it.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<long> next = first;
    std::atomic<int> failed = 0;
    std::mutex printing;
    double longest = 0, moves = 0, played = 0;
    long peak = 0;
    const auto worker = [&] {
        // The atomic step hands each seed to one worker. With first 1 and 200 seeds, a worker that
        // draws 201 stops.
        for (long seed; (seed = next++) < first + seeds;) {
            // The plan follows from the seed and the number of actions alone, not from the thread,
            // so `--first 37 --seeds 1` with the same `--actions` plans seed 37 as a long run
            // does.
            const monkey::Plan plan = monkey::planFor(seed, actions);
            monkey::Verdict verdict;
            // An exception that left a thread's function would end the whole program; caught, it
            // becomes the reason of this one seed.
            try {
                verdict = monkey::play(plan, setup);
            } catch (const std::exception& error) {
                verdict.reason = error.what();
            }
            // The totals are plain numbers shared by the workers, so they change only under this
            // lock, which also keeps the printed lines in step with them.
            const std::lock_guard lock(printing);
            failed += verdict.passed ? 0 : 1;
            longest = std::max(longest, verdict.seconds);
            moves += verdict.moves;
            played += verdict.virtualSeconds;
            peak = std::max(peak, verdict.peakKib);
            std::printf("seed %ld (%s): %s, %d moves, %.0f s played in %.1f s, %ld MiB%s%s\n", seed,
                        monkey::describe(plan).c_str(), verdict.passed ? "ok" : "FAILED",
                        verdict.moves, verdict.virtualSeconds, verdict.seconds,
                        verdict.peakKib / 1024, verdict.reason.empty() ? "" : ": ",
                        verdict.reason.c_str());
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> pool;
    // Zero jobs still get one worker; otherwise no seed would be played and the run would count as
    // passed.
    for (unsigned job = 0; job < std::max(jobs, 1u); ++job)
        pool.emplace_back(worker);
    // The totals are read below without the lock, which is sound only once every worker has ended.
    for (std::thread& thread : pool)
        thread.join();
    // Memory is counted in KiB, and the division rounds down: 300000 KiB prints as 292 MiB.
    std::printf("%ld seeds, %d failed; %.0f moves, %.0f minutes played; slowest seed %.1f s; "
                "peak %ld MiB\n",
                seeds, failed.load(), moves, played / 60, longest, peak / 1024);
    return failed == 0 ? 0 : 1;
}
