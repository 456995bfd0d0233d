/*
 * Plays one seed from an empty folder to a verdict, by starting the driver up to three times on
 * the same data. Start 0 is made only for a prepared save: it lets the game create its database,
 * which is then enriched. Start 1 plays random moves in bursts and finds its way back to the
 * title, and start 2 opens the save left behind and compares the credit. Each step records its
 * failure in the shared verdict and returns false or nothing, so the caller only has to stop and
 * hand the verdict on.
 */
#include "monkey.h"

#include "drive.h"
#include "rich_save.h"
#include "way.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

namespace wobbletrek::monkey {
namespace {

using steer::Drive;
using steer::isTitle;
using steer::nextStepBack;
using steer::where;
using Json = nlohmann::json;

/// The monkey plays in bursts, with a look at the state after each.
constexpr int BURST = 250;
/// Real seconds that one command may take before the game counts as hung.
constexpr double PATIENCE = 180;
/// Presses and waits allowed on the way back to the title.
constexpr int WAY_BACK_STEPS = 60;
constexpr const char* AT_TITLE = "until scene app.pages.menu 30000";

// Good for one run: the clock starts in the constructor, and the verdict and last credit build up
// from step to step.
class Seed {
public:
    Seed(const Plan& plan, const Setup& setup)
        : plan_(plan), setup_(setup), folder_(setup.out / fmt::format("seed-{}", plan.seed)),
          start_(std::chrono::steady_clock::now()) {}

    Verdict run() {
        // Leftovers would mislead: the error files are opened for appending, so an old sanitizer
        // report would be read as this run's, and an old save would stand in for a new one.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data");
        // Declared outside the branch so that the sandbox outlives every drive, each of which ends
        // within its own step below.
        std::optional<steer::Background> sandbox;
        if (plan_.sandbox) {
            sandbox.emplace(
                steer::Launch{.program = setup_.sandbox,
                              .arguments = {"--port", "0", "--write-settings", settings().string()},
                              .errors = folder_ / "sandbox.err"},
                folder_ / "sandbox.out");
            if (!awaitSettings())
                return fail("the sandbox wrote no settings");
        }
        // A fresh save skips this step, so the monkey's own start is the first one on the empty
        // data folder.
        if (plan_.save != Save::fresh && !makeRich())
            return verdict_;
        if (!monkeyAround())
            return verdict_;
        if (!startAgain())
            return verdict_;
        verdict_.passed = true;
        verdict_.seconds = elapsed();
        // Reached only on success; a failed seed has returned above and its folder stays for
        // study.
        if (!setup_.keep)
            std::filesystem::remove_all(folder_);
        return verdict_;
    }

private:
    std::filesystem::path settings() const { return folder_ / "settings.toml"; }

    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    // Caps a single wait by what is left of the seed's time, but never below one second. With a
    // timeout of 300, a command gets 180 s after 100 s, 50 s after 250 s, and 1 s after 310 s.
    double patience() const { return std::clamp(setup_.timeout - elapsed(), 1.0, PATIENCE); }

    bool awaitSettings() const {
        // Up to 200 looks 50 ms apart, about ten seconds. The size counts too, since a file can
        // exist before its text is written.
        for (int tries = 0; tries < 200; ++tries) {
            if (std::filesystem::exists(settings()) && std::filesystem::file_size(settings()) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Figures gathered so far, such as moves and peak memory, stay in the verdict. Callers that
    // return something else drop the returned copy with a comma; the failure is kept in `verdict_`
    // all the same.
    Verdict fail(std::string reason) {
        verdict_.passed = false;
        verdict_.reason = std::move(reason);
        verdict_.seconds = elapsed();
        return verdict_;
    }

    // The data folder is the same for every start, which is how a start finds the save of the one
    // before. The number only names the error file, so that reports of different starts stay
    // apart.
    std::unique_ptr<Drive> start(int drive) {
        std::vector<std::string> words{"--data",   (folder_ / "data").string(),
                                       "--device", plan_.device,
                                       "--seed",   std::to_string(plan_.seed)};
        if (plan_.sandbox) {
            words.push_back("--settings");
            words.push_back(settings().string());
        }
        return std::make_unique<Drive>(
            steer::Launch{.program = setup_.drive,
                          .arguments = words,
                          .errors = folder_ / fmt::format("start-{}.err", drive)});
    }

    /// Keeps what a drive sent, so that a failure can be played again.
    void record(const Drive& drive, int number) const {
        std::ofstream(folder_ / fmt::format("start-{}.script", number)) << drive.transcript();
    }

    /// Why a drive that stopped answering stopped: a hang, a report or a failed command.
    std::string gone(Drive& drive, int number, std::string_view doing) {
        record(drive, number);
        const std::string errors = steer::slurp(folder_ / fmt::format("start-{}.err", number));
        // Asked first, because a report explains the end better than the bare fact that the driver
        // stopped answering.
        if (const auto report = steer::sanitizerReport(errors))
            return fmt::format("{}: sanitizer: {}", doing, *report);
        if (drive.stalled())
            return fmt::format("{}: no answer for {:.0f} s: hung", doing, patience());
        // Picks the last line that is not empty: for `a`, newline, `b`, newline, the last letter
        // is at 2 and the newline before it at 1, so the text from 2 on is reported. Empty text
        // gives an empty line.
        const auto last = errors.find_last_not_of('\n');
        const auto line = errors.rfind('\n', last == std::string::npos ? 0 : last);
        return fmt::format("{}: the driver ended: {}", doing,
                           errors.substr(line == std::string::npos ? 0 : line + 1));
    }

    /// Ends a drive as the end of a script does: a clean exit, and nothing reported.
    bool close(Drive& drive, int number, std::string_view doing) {
        record(drive, number);
        const auto status = drive.finish(patience());
        // Read only after the driver has ended, since leaks are reported at exit. A report fails
        // the seed even with exit status 0, as a sanitizer may let the program run on.
        const std::string errors = steer::slurp(folder_ / fmt::format("start-{}.err", number));
        if (const auto report = steer::sanitizerReport(errors))
            return fail(fmt::format("{}: sanitizer: {}", doing, *report)), false;
        if (!status)
            return fail(fmt::format("{}: the game did not close: hung", doing)), false;
        if (*status != 0)
            return fail(fmt::format("{}: exit status {}: {}", doing, *status, errors)), false;
        return true;
    }

    /// The way to a title that takes input, by buttons alone, as a player without a back key
    /// would go; the day's reward is collected on the way.
    std::optional<Json> wayBack(Drive& drive, int number, Json state, std::string_view doing) {
        // The state is judged before any press, so a game already at the title is left alone.
        for (int attempt = 0; !isTitle(state); ++attempt) {
            if (attempt == WAY_BACK_STEPS)
                return fail(fmt::format("{}: no way back to the title: stuck at {}", doing,
                                        where(state))),
                       std::nullopt;
            // The result of sending is not needed: if the driver has gone, the request for the
            // state below comes back empty.
            drive.send(nextStepBack(state, attempt));
            drive.send("wait 300");
            auto next = drive.state(patience());
            if (!next)
                return fail(gone(drive, number, doing)), std::nullopt;
            // `watch` has already recorded the reason, so there is nothing to add here.
            if (!watch(*next))
                return std::nullopt;
            state = std::move(*next);
        }
        return state;
    }

    std::optional<Json> reachTitle(Drive& drive, int number, std::string_view doing) {
        // Whether this wait succeeded is not asked; the state that follows is judged by `wayBack`,
        // which presses on from wherever the game is.
        drive.send(AT_TITLE);
        auto state = drive.state(patience());
        if (!state)
            return fail(gone(drive, number, doing)), std::nullopt;
        return wayBack(drive, number, std::move(*state), doing);
    }

    bool makeRich() {
        auto drive = start(0);
        // The drive must be closed before the rows are written, so that the game no longer has the
        // database open and cannot write over them.
        if (!reachTitle(*drive, 0, "the first start") || !close(*drive, 0, "the first start"))
            return false;
        if (!enrich(folder_ / "data" / "db.sqlite", plan_.save == Save::hostile))
            return fail("cannot write the rich rows into the save"), false;
        return true;
    }

    bool watch(const Json& state) {
        const long credit = state["credit"].get<long>();
        // Both figures are taken before the check, so a failing verdict also shows the negative
        // credit as its lowest.
        verdict_.lowestCredit = std::min(verdict_.lowestCredit, credit);
        lastCredit_ = credit;
        if (credit < 0 || state["coins"].get<long>() < 0)
            return fail(fmt::format("negative credit {} or coins {} at {} ms", credit,
                                    state["coins"].dump(), state["time"].dump())),
                   false;
        return true;
    }

    bool monkeyAround() {
        constexpr int NUMBER = 1;
        auto drive = start(NUMBER);
        auto state = reachTitle(*drive, NUMBER, "the start");
        if (!state)
            return false;
        for (int done = 0; done < plan_.actions;) {
            // 600 actions go out as 250, 250 and 100. Smaller bursts would check credit and memory
            // more often, at the price of more questions.
            const int burst = std::min(BURST, plan_.actions - done);
            drive->send(fmt::format("monkey {}", burst));
            // Counted before the answer, so that a failure names the move by which it had
            // happened; `moves` in the verdict grows only once the burst is answered.
            done += burst;
            state = drive->state(patience());
            if (!state)
                return fail(gone(*drive, NUMBER, fmt::format("the monkey, by move {}", done))),
                       false;
            // Sampled between bursts, so a short peak within one does not show.
            verdict_.peakKib = std::max(verdict_.peakKib, drive->residentKib());
            verdict_.moves = done;
            if (!watch(*state))
                return false;
        }
        // Taken from the last burst's answer, in milliseconds, and before the state is moved away
        // below; the way back is not counted.
        verdict_.virtualSeconds = state->at("time").get<double>() / 1000;
        // The player must be able to go on.
        if (!wayBack(*drive, NUMBER, std::move(*state), "after the monkey"))
            return false;
        return close(*drive, NUMBER, "closing after the monkey");
    }

    /// The save that the monkey left behind starts, and keeps its credit.
    bool startAgain() {
        constexpr int NUMBER = 2;
        auto drive = start(NUMBER);
        // Copied before the title is reached, because every state seen on the way overwrites
        // `lastCredit_`.
        const long before = lastCredit_;
        const auto state = reachTitle(*drive, NUMBER, "the next start");
        if (!state || !watch(*state))
            return false;
        // The day's reward may have paid out on the way in, never taken.
        if (lastCredit_ < before)
            return fail(fmt::format("the next start shows {} coins of {}", lastCredit_, before)),
                   false;
        return close(*drive, NUMBER, "the next start");
    }

    Plan plan_;
    // Held by reference, so the setup must outlive the run; seeds played at once share it and only
    // read it.
    const Setup& setup_;
    std::filesystem::path folder_;
    std::chrono::steady_clock::time_point start_;
    // Starts at the largest value so that the first credit seen replaces it.
    Verdict verdict_{.lowestCredit = std::numeric_limits<long>::max()};
    /// The credit last seen, which the next start must show again.
    long lastCredit_ = 0;
};

} // namespace

// Reads the choices off the seed's binary digits, so they repeat every 16 seeds. Seed 6 is even,
// 6/2 is odd, 6/8 is 0 and 6/4 is odd: ios, rich, with sandbox. Seed 11 gives android, hostile,
// without sandbox. Half the seeds start fresh, a quarter rich and a quarter hostile.
Plan planFor(long seed, int actions) {
    return {.seed = seed,
            .device = seed % 2 == 1 ? "android" : "ios",
            .save = (seed / 2) % 2 == 0   ? Save::fresh
                    : (seed / 8) % 2 == 1 ? Save::hostile
                                          : Save::rich,
            .sandbox = (seed / 4) % 2 == 1,
            .actions = actions};
}

// Seed 6 reads `ios rich save, sandbox`, and seed 11 `android hostile save`.
std::string describe(const Plan& plan) {
    const char* save = plan.save == Save::rich      ? "rich"
                       : plan.save == Save::hostile ? "hostile"
                                                    : "new";
    return fmt::format("{} {} save{}", plan.device, save, plan.sandbox ? ", sandbox" : "");
}

// A new object for each call, so nothing carries over between seeds and several threads may call
// this at once with different seeds.
Verdict play(const Plan& plan, const Setup& setup) {
    return Seed(plan, setup).run();
}

} // namespace wobbletrek::monkey
