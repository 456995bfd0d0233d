#include "soak.h"

#include "drive.h"
#include "way.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <tuple>

namespace wobbletrek::soak {
namespace {

using Json = nlohmann::json;
using steer::Drive;

constexpr const char* COUNTS[] = {"objects", "listeners", "tweens", "timers"};
/// The title's own entrance and idle moves settle within this, after it takes input.
constexpr int SETTLE_MS = 2000;
constexpr int WAY_BACK_STEPS = 60;
constexpr int BENCH_MS = 3000;
/// A run ends by itself or after this long.
constexpr int RUN_MS = 150000;
constexpr int LOOKS = 8;
constexpr int LOOK_EVERY_MS = 500;
/// The allocator keeps pages that were freed: resident memory moves by up to 20 MiB between
/// returns with no trend.
constexpr double MEMORY_SLACK_KIB = 24 * 1024;
constexpr double COST_SLACK_SHARE = 0.25;
/// The renderer shares the processor with whatever else runs: even held to its yardstick, a
/// bench of the title's drawing moves by half between neighbours.
constexpr double DRAW_SLACK_SHARE = 1.0;
constexpr double COST_SLACK_MS = 0.3;
constexpr double SHORTEST_FILL_MS = 0.01;
/// The title's backdrop is a world that places and drops scenery as it scrolls: over an hour
/// the screen holds 585 to 597 objects, in steps of four, with no trend.
constexpr int SCENERY_SPREAD = 12;

/// A visit away from the title and back; runs come often, since they are the most of a game.
constexpr const char* ROUTES[] = {"run", "options", "run",         "store",
                                  "run", "levels",  "leaderboard", "run"};

/// The save's levels, open or not, and their crystals, as one text; empty when it can't be read.
std::string progressOf(const std::filesystem::path& save) {
    sqlite3* db = nullptr;
    std::string progress;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_exec(
            db, "SELECT level_id, status, crystals FROM levels_status ORDER BY world_id, level_id",
            [](void* out, int columns, char** values, char**) {
                for (int c = 0; c < columns; ++c)
                    *static_cast<std::string*>(out) +=
                        std::string(values[c] ? values[c] : "-") + (c + 1 < columns ? "," : ";");
                return 0;
            },
            &progress, nullptr);
    }
    sqlite3_close(db);
    return progress;
}

class Player {
public:
    explicit Player(const Setup& setup)
        : setup_(setup), drive_(steer::Launch{.program = setup.drive,
                                              .arguments = {"--data", (setup.out / "data").string(),
                                                            "--size", "1280x720"},
                                              .errors = setup.out / "soak.err"}) {}

    Report play() {
        send(std::string("until scene app.pages.menu 30000"));
        if (!toTitle())
            return std::move(report_);
        for (int number = 1;
             (int(report_.visits.size()) < setup_.returns || now_ < setup_.minutes * 60000);
             ++number) {
            const std::string route = ROUTES[(number - 1) % std::size(ROUTES)];
            if (!visit(route) || !toTitle() || !measure(number, route))
                break;
        }
        std::ofstream(setup_.out / "soak.script") << drive_.transcript();
        drive_.finish(setup_.patience);
        const std::string errors = steer::slurp(setup_.out / "soak.err");
        if (const auto found = steer::sanitizerReport(errors))
            report_.faults.push_back("sanitizer: " + *found);
        auto judged = judge(report_.visits);
        report_.faults.insert(report_.faults.end(), judged.begin(), judged.end());
        return std::move(report_);
    }

private:
    void send(const std::string& command) { drive_.send(command); }

    std::optional<Json> look() {
        auto state = drive_.state(setup_.patience);
        if (!state) {
            const std::string errors = steer::slurp(setup_.out / "soak.err");
            report_.faults.push_back(
                drive_.stalled() ? "the game stopped answering"
                                 : "the driver ended: " +
                                       errors.substr(errors.rfind('\n', errors.size() - 2) + 1));
        } else
            now_ = state->at("time").get<double>();
        return state;
    }

    /// Leaves the title by a route; false when the game stopped answering.
    bool visit(const std::string& route) {
        auto state = look();
        if (!state)
            return false;
        if (route == "options")
            send("press optionsButton\nuntil page 2 5000\nuntil ready true 5000");
        else if (route == "levels")
            send("press playButton\nuntil page 3 5000\nuntil ready true 5000");
        else if (route == "store" && steer::offers(*state, "storeButton"))
            send("press storeButton\nuntil page 5 5000\nuntil ready true 5000\nwait 1000");
        else if (route == "leaderboard" && steer::offers(*state, "leaderboardButton"))
            send("press leaderboardButton\nuntil page 7 5000\nuntil ready true 5000\nwait 1000");
        else if (route == "run")
            send(fmt::format("press playButton\nuntil page 3 5000\nuntil ready true 5000\n"
                             "press playButton\nuntil scene app.pages.game 20000\n"
                             "fly {} casual\nwait 2000",
                             RUN_MS));
        return true;
    }

    bool toTitle() {
        auto state = look();
        for (int attempt = 0; state && !steer::isTitle(*state); ++attempt) {
            if (attempt == WAY_BACK_STEPS) {
                report_.faults.push_back("no way back to the title: stuck at " +
                                         steer::where(*state));
                return false;
            }
            send(steer::nextStepBack(*state, attempt));
            send("wait 300");
            state = look();
        }
        return state.has_value();
    }

    bool measure(int number, const std::string& route) {
        send(fmt::format("wait {}", SETTLE_MS));
        Visit seen{.number = number,
                   .route = route,
                   .progress = progressOf(setup_.out / "data" / "db.sqlite"),
                   .residentKib = drive_.residentKib()};
        for (int k = 0; k < LOOKS; ++k) {
            if (k > 0)
                send(fmt::format("wait {}", LOOK_EVERY_MS));
            const auto state = look();
            if (!state)
                return false;
            for (std::size_t c = 0; c < std::size(COUNTS); ++c) {
                const int count = state->at(COUNTS[c]).get<int>();
                if (k == 0) {
                    seen.counts.push_back(count);
                    seen.highest.push_back(count);
                }
                seen.counts[c] = std::min(seen.counts[c], count);
                seen.highest[c] = std::max(seen.highest[c], count);
            }
        }
        seen.virtualSeconds = now_ / 1000;
        const bool last =
            int(report_.visits.size()) + 1 >= setup_.returns && now_ >= setup_.minutes * 60000;
        if (number == 1 || number % setup_.benchEvery == 0 || last) {
            send(fmt::format("bench {}", BENCH_MS));
            const auto bench = drive_.answer(setup_.patience);
            if (!bench)
                return look(), false;
            seen.updateMs = bench->at("update_ms").at("p50").get<double>();
            seen.drawCalls = bench->at("draw_calls").get<double>();
            seen.drawFills = bench->at("draw_ms").at("p50").get<double>() /
                             std::max(bench->at("fill_ms").get<double>(), SHORTEST_FILL_MS);
        }
        std::printf("return %d after %s, %.0f s played: objects %d, listeners %d, tweens %d, "
                    "timers %d; %ld MiB",
                    number, route.c_str(), seen.virtualSeconds, seen.counts[0], seen.counts[1],
                    seen.counts[2], seen.counts[3], seen.residentKib / 1024);
        if (seen.updateMs)
            std::printf("; update %.3f ms, draw %.1f fills, %.0f calls", *seen.updateMs,
                        *seen.drawFills, *seen.drawCalls);
        std::printf("\n");
        std::fflush(stdout);
        report_.visits.push_back(std::move(seen));
        return true;
    }

    const Setup& setup_;
    Drive drive_;
    Report report_;
    double now_ = 0;
};

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

Report soak(const Setup& setup) {
    std::filesystem::remove_all(setup.out);
    std::filesystem::create_directories(setup.out / "data");
    return Player(setup).play();
}

std::vector<std::string> judge(const std::vector<Visit>& visits) {
    std::vector<std::string> faults;
    if (visits.empty())
        return {"the title was never reached"};
    // A page keeps what it loaded while the menu stands, so each return is held to the first
    // one by the same route and with the same progress, since the level page shows an open
    // level and its crystals with more pieces than a locked one; every route starts from a menu
    // that a run has just built. What
    // stays in every look above the most seen then is left over; what is missing from every
    // look went too.
    std::map<std::pair<std::string, std::string>, const Visit*> firstBy;
    for (const Visit& visit : visits) {
        const Visit& first =
            *firstBy.try_emplace({visit.route, visit.progress}, &visit).first->second;
        for (std::size_t k = 0; k < std::size(COUNTS); ++k)
            if (const int spread = k == 0 ? SCENERY_SPREAD : 0;
                visit.counts[k] > first.highest[k] + spread ||
                visit.highest[k] + spread < first.counts[k])
                faults.push_back(fmt::format("return {} after {}: {} {} to {}, not {} to {} as "
                                             "on return {}",
                                             visit.number, visit.route, COUNTS[k], visit.counts[k],
                                             visit.highest[k], first.counts[k], first.highest[k],
                                             first.number));
    }
    // The early and the late half of the returns, each by its median, the very first left out
    // since the first run loads what every later one shares: single returns move by 30 MiB as
    // the allocator keeps or gives back what a run freed.
    std::vector<double> resident;
    for (std::size_t k = 1; k < visits.size(); ++k)
        resident.push_back(double(visits[k].residentKib));
    const auto halfway = static_cast<std::ptrdiff_t>(resident.size() / 2);
    const double early = median({resident.begin(), resident.begin() + halfway});
    const double late = median({resident.end() - halfway, resident.end()});
    if (late > early + MEMORY_SLACK_KIB)
        faults.push_back(
            fmt::format("memory grew from {:.0f} to {:.0f} MiB", early / 1024, late / 1024));
    // The early and the late half of the benches, each by its median: other work on the
    // machine moves single benches far more than any growth would.
    for (const auto& [name, pick, share] :
         {std::tuple{"update", &Visit::updateMs, COST_SLACK_SHARE},
          std::tuple{"draw", &Visit::drawFills, DRAW_SLACK_SHARE},
          std::tuple{"draw calls", &Visit::drawCalls, COST_SLACK_SHARE}}) {
        std::vector<double> values;
        for (const Visit& visit : visits)
            if (visit.*pick)
                values.push_back(*(visit.*pick));
        if (values.size() < 2)
            continue;
        const auto half = static_cast<std::ptrdiff_t>(values.size() / 2);
        const double before = median({values.begin(), values.begin() + half});
        const double after = median({values.end() - half, values.end()});
        if (after > before * (1 + share) + COST_SLACK_MS)
            faults.push_back(
                fmt::format("a frame's {} grew from {:.3f} to {:.3f}", name, before, after));
    }
    return faults;
}

} // namespace wobbletrek::soak
