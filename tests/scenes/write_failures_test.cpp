// A round of play on a disk that fails one write or sync: every change that the failure touches
// is kept whole or not at all, in the save and in what the game holds in memory.
#include "progress/save_fixture.h"
#include "rewards/daily.h"
#include "scenes/game/outcome.h"
#include "scenes/menu/level_page.h"
#include "shell/parameters.h"
#include "support/failing_disk.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

namespace p = parameters;
using testing::DiskFault;
using testing::FailingDisk;
using testing::SaveFixture;

/// The save with the services over it that a round goes through.
struct Round {
    explicit Round(DeviceKind device) : save(device) {
        daily.init();
        save.gamestate.setCredit(std::int64_t{2'000'000});
    }

    game::ProgressAccess progress() {
        return {save.database, save.gamestate, save.scores, save.store};
    }

    /// What the game holds in memory of everything a round changes.
    std::string memory() {
        GameState& game = save.gamestate;
        std::string text =
            fmt::format("credit {} levels {} team {} sky {}/{} day {} pilots", game.getCredit(),
                        game.getUnlockedLevels(), game.getMaxInFlight(), game.getSimulationLevel(),
                        game.getSimulationSelected(), daily.count());
        for (const int pilot : game.getUnlockedPilots())
            text += fmt::format(" {}", pilot);
        text += " bonuses";
        for (int id = p::STORE_BONUS_SAVINGBOOST; id <= p::STORE_BONUS_INVISIBLESTART; ++id)
            text += fmt::format(" {}", game.getBonusAmount(id));
        text += " crystals";
        for (int level = 1; level <= p::TOTAL_LEVELS; ++level) {
            for (const int flag : game.getLevelCrystals(level).value_or(CrystalFlags{}))
                text += std::to_string(flag);
        }
        text += fmt::format(" best {} {}", save.scores.getBestScore(BOARD_CLASSIC, SCORE_TYPE),
                            save.scores.getBestScore(BOARD_CLASSIC, DISTANCE_TYPE));
        text += " items";
        for (int id = 1; id < p::STORE_COIN_PACK1; ++id) {
            if (const auto item = save.store.getItemDescriptor(id))
                text += fmt::format(" {}:{}", id, item->status);
        }
        return text;
    }

    /// The rows of the save's tables, those of the statistics and the achievements (`side`) or
    /// all the others.
    std::string rows(bool side) {
        std::string text;
        for (const auto& table : save.database.query(
                 "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            const auto& name = std::get<std::string>(table.at("name"));
            if ((name == "statistics" || name == "achievements_status") != side)
                continue;
            text += name + "\n";
            // Sorted: a row written again with the value it had is the same row.
            std::vector<std::string> lines;
            for (const auto& row : save.database.query("SELECT * FROM \"" + name + "\"")) {
                std::string line;
                for (const auto& [column, value] : row)
                    line += column + "=" +
                            std::visit(
                                [](const auto& held) -> std::string {
                                    using Held = std::decay_t<decltype(held)>;
                                    if constexpr (std::is_same_v<Held, std::string>)
                                        return held;
                                    else if constexpr (std::is_same_v<Held, std::nullptr_t>)
                                        return "";
                                    else
                                        return fmt::format("{}", held);
                                },
                                value) +
                            " ";
                lines.push_back(std::move(line));
            }
            std::ranges::sort(lines);
            for (const auto& line : lines)
                text += line + "\n";
        }
        return text;
    }

    /// The save and the memory: what must be as before or as after, never between. The counts
    /// of events and the achievements' progress are written once a change is kept, each row on
    /// its own, and are weighed apart.
    std::string state() { return rows(false) + "\n" + memory(); }
    std::string records() { return rows(true); }

    SaveFixture save;
    std::optional<UnixSeconds> now = 1'780'000'000;
    DailyReward daily{save.database, [this](TimeForm) { return now; }, {}};
};

/// The lines of `seen` that `wanted` lacks, and the other way round, for a failure's message.
std::string difference(const std::string& seen, const std::string& wanted) {
    const auto lines = [](const std::string& text) {
        std::multiset<std::string> set;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            set.insert(line);
        return set;
    };
    const auto a = lines(seen);
    const auto b = lines(wanted);
    std::string told;
    for (const auto& line : a)
        if (!b.contains(line))
            told += "  + " + line + "\n";
    for (const auto& line : b)
        if (!a.contains(line))
            told += "  - " + line + "\n";
    return told;
}

struct Step {
    std::string name;
    /// True when the step says it was done.
    std::function<bool(Round&)> run;
};

bool buyPack(Round& round) {
    SaveFixture& save = round.save;
    const auto credit = save.gamestate.getCredit();
    save.store.purchase(p::STORE_COIN_PACK3);
    if (!save.alerts.open())
        return false;
    save.alerts.answer(1);
    save.runtime.settle();
    // A pack not credited stays with the phone's store, which delivers it again.
    const bool credited = save.gamestate.getCredit() != credit;
    EXPECT_EQ(save.platformStore.unfinished().empty(), credited);
    return credited;
}

/// A daily reward, six unlocks, four bonuses, three levels with their gifts, a coin pack, a run
/// and the reset of the whole game.
std::vector<Step> roundOfPlay() {
    std::vector<Step> steps{
        {"daily reward", [](Round& r) { return r.daily.collect(r.save.gamestate).has_value(); }}};
    for (const int id :
         {p::STORE_POWERS_NITRO_STAR, p::STORE_PILOTS_AGNES, p::STORE_POWERS_MAXI_SHIELD,
          p::STORE_POWERS_ULTRA_CLOAK, p::STORE_PILOTS_FRED, p::STORE_POWERS_MAXI_MAGNET})
        steps.push_back(
            {fmt::format("unlock {}", id), [id](Round& r) { return r.save.store.unlockItem(id); }});
    for (const int id : {p::STORE_BONUS_SAVINGBOOST, p::STORE_BONUS_FASTREPAIR,
                         p::STORE_BONUS_SAVINGBOOST, p::STORE_BONUS_PROTECTEDSTART})
        steps.push_back(
            {fmt::format("bonus {}", id), [id](Round& r) { return r.save.store.buyItem(id); }});
    for (const int level : {2, 5, 9}) {
        steps.push_back({fmt::format("level {}", level), [level](Round& r) {
                             GameState& game = r.save.gamestate;
                             return menu::buyLevel(level,
                                                   menu::levelGifts(level, game.getMaxInFlight(),
                                                                    game.getSimulationLevel()),
                                                   {r.save.database, game, r.save.store});
                         }});
    }
    steps.push_back({"coin pack", buyPack});
    steps.push_back({"run", [](Round& r) {
                         game::GameVars vars;
                         vars.selected_level = 2;
                         vars.current_level = 3;
                         vars.game_phase = game::GamePhase::captured;
                         vars.distance_covered = 550 * 1500.0;
                         vars.collected_objects.at(game::ItemType::coin, 1).amount = 20;
                         vars.crystals_status.at(2, 2).collected = true;
                         const auto outcome = game::runOutcome(vars, {}, {}, 5000);
                         return game::saveRunOutcome(outcome, r.progress());
                     }});
    steps.push_back({"reset", [](Round& r) { return r.save.gamestate.resetGame(); }});
    return steps;
}

/// The state before and after each step of a round on a sound disk.
struct Reference {
    std::vector<std::string> before, after, recordsAfter;
    int calls = 0;
};

Reference soundRound(DeviceKind device, DiskFault fault) {
    FailingDisk disk(fault);
    Round round(device);
    Reference reference;
    disk.failAt(0);
    for (const Step& step : roundOfPlay()) {
        reference.before.push_back(round.state());
        EXPECT_TRUE(step.run(round)) << step.name;
        reference.after.push_back(round.state());
        reference.recordsAfter.push_back(round.records());
    }
    reference.calls = disk.calls();
    return reference;
}

struct Tally {
    int positions = 0;
    int failedWhole = 0;
    int keptWhole = 0;
    /// Kept whole, but a count of events or an achievement's progress written after it lost.
    int recordLost = 0;
    int between = 0;
};

/// Fails the n-th write or sync of the round and checks the step it fell in. The game goes on
/// after it, as it would for a player.
void failAt(DeviceKind device, DiskFault fault, int n, const Reference& reference, Tally& tally) {
    FailingDisk disk(fault);
    Round round(device);
    disk.failAt(n);
    const auto steps = roundOfPlay();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool failedBefore = disk.failed();
        const std::string before = round.state();
        const bool done = steps[i].run(round);
        if (failedBefore || !disk.failed())
            continue;
        // The failure fell in this step, which began where the sound round's did.
        SCOPED_TRACE(
            fmt::format("{} at call {} in {}", testing::faultName(fault), n, steps[i].name));
        EXPECT_EQ(before, reference.before[i]);
        const std::string after = round.state();
        ++tally.positions;
        if (after == reference.after[i] && done) {
            ++tally.keptWhole;
            if (round.records() != reference.recordsAfter[i])
                ++tally.recordLost;
        } else if (after == before && !done) {
            ++tally.failedWhole;
        } else {
            ++tally.between;
            ADD_FAILURE() << (done ? "said done" : "said failed") << ", and "
                          << (after == before               ? "nothing changed"
                              : after == reference.after[i] ? "all of it was kept"
                                                            : "part of it was kept")
                          << ":\n"
                          << difference(after, done ? reference.after[i] : before);
        }
    }
    EXPECT_TRUE(round.save.database.query("PRAGMA integrity_check").size() == 1);
}

/// Every position when WOBBLETREK_WRITE_SWEEP is "all"; else a spread of them.
bool everyPosition() {
    const char* sweep = std::getenv("WOBBLETREK_WRITE_SWEEP");
    return sweep && std::string_view(sweep) == "all";
}

class WriteFailures : public ::testing::TestWithParam<std::tuple<DeviceKind, DiskFault>> {};

TEST_P(WriteFailures, NoChangeOfARoundIsHalfKept) {
    const auto [device, fault] = GetParam();
    const Reference reference = soundRound(device, fault);
    ASSERT_GT(reference.calls, 20);
    const int stride = everyPosition() ? 1 : 23;
    Tally tally;
    for (int n = 1; n <= reference.calls; n += stride)
        failAt(device, fault, n, reference, tally);
    std::cout << fmt::format("{} {}: {} calls, {} positions tried, {} failed whole, {} kept "
                             "whole ({} of them losing a count or an achievement's progress), "
                             "{} half kept\n",
                             device == DeviceKind::ios ? "ios" : "android",
                             testing::faultName(fault), reference.calls, tally.positions,
                             tally.failedWhole, tally.keptWhole, tally.recordLost, tally.between);
    EXPECT_GT(tally.failedWhole, 0);
    EXPECT_EQ(tally.between, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryDisk, WriteFailures,
                         ::testing::Combine(::testing::Values(DeviceKind::android, DeviceKind::ios),
                                            ::testing::Values(DiskFault::ioError, DiskFault::full,
                                                              DiskFault::syncError)),
                         [](const auto& test) {
                             std::string name =
                                 std::get<0>(test.param) == DeviceKind::ios ? "ios_" : "android_";
                             for (const char c : testing::faultName(std::get<1>(test.param)))
                                 name += c == ' ' ? '_' : c;
                             return name;
                         });

} // namespace
} // namespace wobbletrek
