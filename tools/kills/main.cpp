// Stops the game without warning while it shops and flies, and plays it on a full disk; after each
// stop the next start must find a sound save in which coins and goods agree.
#include "player.h"
#include "save.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

using namespace wobbletrek::kills;

namespace {

constexpr const char* SAVE = "db.sqlite";
/// A new save gets this many coins, so that the store has something to sell for a long while.
constexpr std::int64_t RICH = 2'500'000;
/// Stops on one save before a new one is made: by then most goods are bought.
constexpr int STOPS_PER_SAVE = 10;
constexpr int SHOPPING_PERCENT = 70;
constexpr double LATEST_STOP_S = 8;
constexpr int LONGEST_SESSION_S = 20;
/// Changes of the data folder, and writes to the save, that a start and a few purchases make.
constexpr int LATEST_CHANGE = 1500;
constexpr int LATEST_COMMIT = 400;
/// A purchase or the end of a run takes a few writes: its own commit and what follows it.
constexpr int LATEST_PURCHASE = 6;
constexpr int WRITES_OF_A_PURCHASE = 8;

struct Tally {
    std::mutex lock;
    int kills = 0;
    int shopping = 0;
    int inCommit = 0;
    int actions = 0;
    int faults = 0;

    void fault(const std::string& where, const std::vector<std::string>& problems) {
        std::scoped_lock held(lock);
        ++faults;
        std::printf("FAULT %s\n", where.c_str());
        for (const auto& problem : problems)
            std::printf("  %s\n", problem.c_str());
        std::fflush(stdout);
    }
};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// A new save, made by a start of the game, with coins to spend.
Snapshot newSave(const GameOptions& options, std::mt19937_64& chance) {
    std::filesystem::remove_all(options.data);
    play(options, Activity::shopping, {}, 0, Snapshot{}, chance);
    writeCredit(options.data / SAVE, RICH);
    return readSave(options.data / SAVE);
}

void lane(int index, int kills, std::uint64_t seed, const std::filesystem::path& driver,
          const std::filesystem::path& work, Tally& tally) {
    std::mt19937_64 chance(seed * 1000 + static_cast<std::uint64_t>(index));
    GameOptions options{.driver = driver, .data = work / fmt::format("lane{}", index)};
    int done = 0;
    for (int save = 0; done < kills; ++save) {
        options.device = save % 2 == 0 ? "android" : "ios";
        options.seed = chance();
        Snapshot before = newSave(options, chance);
        if (const auto problems = soundness(before); !problems.empty()) {
            tally.fault(fmt::format("lane {} new save", index), problems);
            return;
        }
        for (int stop = 0; stop < STOPS_PER_SAVE && done < kills; ++stop) {
            const Activity activity =
                std::uniform_int_distribution<int>(0, 99)(chance) < SHOPPING_PERCENT
                    ? Activity::shopping
                    : Activity::flying;
            StopAt at;
            switch (chance() % 4) {
            case 0:
                at.moment =
                    Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<long>(
                                       100'000, long(LATEST_STOP_S * 1e6))(chance));
                break;
            case 1:
                at.change = std::uniform_int_distribution<int>(1, LATEST_CHANGE)(chance);
                break;
            case 2:
                at.commit = std::uniform_int_distribution<int>(1, LATEST_COMMIT)(chance);
                break;
            default:
                at.purchase = std::uniform_int_distribution<int>(1, LATEST_PURCHASE)(chance);
                at.commit = std::uniform_int_distribution<int>(1, WRITES_OF_A_PURCHASE)(chance);
            }
            // A player who finds nothing more to buy is stopped all the same.
            if (!at.moment)
                at.moment = Clock::now() + std::chrono::seconds(LONGEST_SESSION_S);
            const Session session = play(options, activity, at, 0, before, chance);
            const Snapshot after = readSave(options.data / SAVE);
            const auto problems = joined(joined(session.problems, soundness(after)),
                                         agreement(before, after, activity, session.shown));
            const std::string where = fmt::format(
                "seed {} lane {} save {} stop {} ({}, {}, {}, {})", seed, index, save, stop,
                options.device, activity == Activity::shopping ? "shopping" : "flying",
                at.change ? fmt::format("at change {}", *at.change)
                : at.purchase
                    ? fmt::format("before write {} of purchase {}", *at.commit, *at.purchase)
                : at.commit ? fmt::format("before write {}", *at.commit)
                            : "at a moment",
                after.hotJournal ? "inside a commit" : "between commits");
            if (!problems.empty())
                tally.fault(where, problems);
            {
                std::scoped_lock held(tally.lock);
                tally.kills += session.killed ? 1 : 0;
                tally.shopping += session.killed && activity == Activity::shopping ? 1 : 0;
                tally.inCommit += session.killed && after.hotJournal ? 1 : 0;
                tally.actions += session.actions;
            }
            done += session.killed ? 1 : 0;
            before = after;
        }
    }
}

// The full disk.

/// Fills the file system of `folder` until at most `room` bytes are left.
bool fill(const std::filesystem::path& folder, std::uint64_t room, int round) {
    std::ofstream filler(folder / fmt::format("filler{}", round), std::ios::binary);
    const std::string block(4096, 'x');
    for (;;) {
        struct statvfs space {};
        if (statvfs(folder.c_str(), &space) != 0)
            return false;
        const std::uint64_t left = std::uint64_t(space.f_bavail) * space.f_frsize;
        if (left <= room)
            return true;
        const std::size_t piece = std::min<std::uint64_t>(block.size(), left - room);
        if (!filler.write(block.data(), static_cast<std::streamsize>(piece)).flush())
            return true;
    }
}

void empty(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("filler"))
            std::filesystem::remove(entry.path());
}

int fullDisk(std::uint64_t seed, const std::filesystem::path& driver,
             const std::filesystem::path& work, Tally& tally) {
    const auto disk = work / "disk";
    std::filesystem::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0700") != 0) {
        std::perror("the small disk cannot be mounted");
        return 2;
    }
    std::mt19937_64 chance(seed);
    // The game's own complaints are kept off the full disk.
    GameOptions options{.driver = driver, .data = disk / "data", .errors = work / "disk.errors"};
    const auto check = [&](const std::string& where, const Session& session, const Snapshot& before,
                           const Snapshot& after, Activity activity) {
        auto problems = joined(joined(session.problems, soundness(after)),
                               agreement(before, after, activity, session.shown));
        // What the player saw last is what was kept, whether the writes went through or not.
        if (session.shown && after.credit && *session.shown != *after.credit)
            problems.push_back(fmt::format("the game showed a credit of {} but kept {}",
                                           *session.shown, *after.credit));
        if (!problems.empty())
            tally.fault(where, problems);
    };

    // A first start on a full disk has no room for the save: it must still let the player in.
    std::filesystem::create_directories(options.data);
    fill(disk, 0, 0);
    const Session first = play(options, Activity::shopping, {}, 4, Snapshot{}, chance);
    if (!first.problems.empty())
        tally.fault("a first start on a full disk", first.problems);
    empty(disk);

    Snapshot before = newSave(options, chance);
    constexpr int ROUNDS = 12;
    for (int round = 1; round <= ROUNDS; ++round) {
        options.device = round % 3 == 0 ? "ios" : "android";
        options.seed = chance();
        // Round by round the room left grows, so that some writes fit and others are cut off.
        const std::uint64_t room =
            round <= 2 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, 64 * 1024)(chance);
        fill(disk, room, round);
        const Activity activity = round % 4 == 0 ? Activity::flying : Activity::shopping;
        const Session session = play(options, activity, {}, 8, before, chance);
        const Snapshot after = readSave(options.data / SAVE);
        const std::string where = fmt::format(
            "seed {} full disk round {} ({}, {} bytes left, {})", seed, round, options.device, room,
            activity == Activity::shopping ? "shopping" : "flying");
        check(where, session, before, after, activity);
        // The next start, the disk still full, finds what the last one kept.
        const Session again = play(options, Activity::shopping, {}, 0, after, chance);
        if (!again.problems.empty())
            tally.fault(where + ", started again", again.problems);
        empty(disk);
        {
            std::scoped_lock held(tally.lock);
            tally.actions += session.actions;
        }
        before = after;
    }
    // With room again, purchases are kept once more.
    const Session freed = play(options, Activity::shopping, {}, 6, before, chance);
    const Snapshot after = readSave(options.data / SAVE);
    check(fmt::format("seed {} with room again", seed), freed, before, after, Activity::shopping);
    if (freed.actions > 0 && after.credit == before.credit)
        tally.fault("with room again", {"purchases were made but none was kept"});
    umount2(disk.c_str(), MNT_DETACH);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli("Stops the game without warning while it shops and flies, then plays it on a "
                 "full disk, and checks the save after each.",
                 "wobbletrek-kills");
    int kills = 200;
    int jobs = 4;
    std::uint64_t seed = 1;
    bool diskOnly = false;
    bool noDisk = false;
    std::filesystem::path driver =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "wobbletrek-drive";
    std::filesystem::path work;
    cli.add_option("--kills", kills, "Stops in all")->check(CLI::NonNegativeNumber);
    cli.add_option("--jobs", jobs, "Games at once")->check(CLI::Range(1, 8));
    cli.add_option("--seed", seed, "The seed of every choice and moment");
    cli.add_option("--driver", driver, "The driver program");
    cli.add_option("--work", work, "A folder for the saves (a new temporary one by default)");
    cli.add_flag("--full-disk-only", diskOnly, "Only the full disk");
    cli.add_flag("--no-full-disk", noDisk, "No full disk (it needs root to mount a small disk)");
    CLI11_PARSE(cli, argc, argv);

    std::signal(SIGPIPE, SIG_IGN);
    const bool temporary = work.empty();
    if (temporary) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wobbletrek-kills-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("no work folder");
            return 2;
        }
        work = pattern;
    }
    std::filesystem::create_directories(work);

    Tally tally;
    const auto began = Clock::now();
    if (!diskOnly) {
        std::vector<std::thread> lanes;
        for (int index = 0; index < jobs; ++index) {
            const int share = kills / jobs + (index < kills % jobs ? 1 : 0);
            lanes.emplace_back(lane, index, share, seed, driver, work, std::ref(tally));
        }
        for (auto& running : lanes)
            running.join();
    }
    int status = 0;
    if (!noDisk)
        status = fullDisk(seed, driver, work, tally);
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("%d stops (%d while shopping, %d inside a commit), %d purchases and flights, "
                "full disk %s, %d faults, %.0f s\n",
                tally.kills, tally.shopping, tally.inCommit, tally.actions,
                diskOnly || !noDisk ? "played" : "skipped", tally.faults, seconds);
    if (temporary && tally.faults == 0)
        std::filesystem::remove_all(work);
    else
        std::printf("the saves are in %s\n", work.c_str());
    return status != 0 ? status : tally.faults > 0 ? 1 : 0;
}
