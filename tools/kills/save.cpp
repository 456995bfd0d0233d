/*
 * Turns a save of the game, an SQLite file, into a plain Snapshot and judges it. Connection does
 * the database work for readSave and writeCredit, while soundness and agreement look only at
 * snapshots. Soundness asks whether one snapshot makes sense by itself; agreement takes two and
 * works out from the goods, units, levels, receipts and daily reward that came in between what the
 * credit should now be. What is wrong is gathered as lines of text, and a snapshot becomes `read`
 * only when every query has succeeded, which both judgements test before they go on.
 */
#include "save.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace wobbletrek::kills {
namespace {

// Status values of a good in the store. Agreement counts either as being the player's, while
// `owned` accepts OWNED alone.
constexpr int OWNED = 6;
constexpr int SELECTED = 1;
constexpr int MAX_UNITS = 3;
constexpr int DAYNIGHT = 11;
constexpr int WEATHER = 12;
// Pack n has the id 101 + n - 1, so the seven packs are 101 to 107; pilots are numbered from 201
// in the same way.
constexpr int FIRST_PACK = 101;
constexpr int LAST_PACK = 107;
constexpr int FIRST_PILOT = 201;
constexpr int PILOTS = 4;
constexpr int LEVELS = 15;
/// The first tier of each power; its three higher tiers follow it.
constexpr int POWERS[] = {21, 31, 41, 51, 61};
// Tiers have consecutive ids: the power that starts at 21 owns 21, 22, 23 and 24.
constexpr int TIERS = 4;
/// The five start bonuses and the rows that count them.
struct Bonus {
    // The id finds the price in the store, the row finds the number held in the configuration
    // table.
    int id;
    const char* row;
    /// Each one held triples the price of the next.
    bool triples;
};
constexpr Bonus BONUSES[] = {{91, "saving_boost", true},
                             {92, "fast_repair", true},
                             {93, "magnetic_start", false},
                             {94, "protected_start", false},
                             {95, "invisible_start", false}};
constexpr std::string_view PACK_PRODUCT = "com.mossquay.wobbletrek.inapp.consumable.pack";

// Accepts a text only when all of it is one integer that fits 64 bits. "12" gives 12 and "-5"
// gives -5, but "", "12a", " 12" and an overflowing number give nothing, so a garbled value can be
// told from a zero.
std::optional<std::int64_t> whole(const std::string& text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty())
        return std::nullopt;
    return value;
}

// Owns one SQLite handle and closes it at the end of its scope. Copying is forbidden because two
// owners would close the same handle twice.
class Connection {
public:
    explicit Connection(const std::filesystem::path& file) {
        // Without the CREATE flag a missing file is an error and no empty database is made in its
        // place. Write access is needed by writeCredit, and lets SQLite roll back a commit that
        // was cut off.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
            // SQLite can hand out a handle even when opening fails, and it still has to be closed.
            // The message is copied first because it belongs to the handle; the null then marks
            // the connection as not open.
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    /// Every row as text, NULL as empty; false when the statement failed.
    bool rows(const std::string& sql, std::vector<std::vector<std::string>>& out) {
        out.clear();
        sqlite3_stmt* statement = nullptr;
        // A failed prepare leaves the statement null, so this early return has nothing to
        // finalize. Only the first statement in the text is compiled.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
            return false;
        }
        int code = 0;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = sqlite3_column_text(statement, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            out.push_back(std::move(row));
        }
        // Done after a failed step too: sqlite3_close refuses to close a connection that still has
        // an unfinalized statement.
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) {
            error_ = sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

    bool exec(const std::string& sql) {
        std::vector<std::vector<std::string>> ignored;
        return rows(sql, ignored);
    }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

// For columns where a NULL or unreadable value may count as 0. Where that difference matters,
// `whole` is used directly.
std::int64_t number(const std::string& text) {
    return whole(text).value_or(0);
}

// An id that the save does not list counts as not owned.
bool owned(const Snapshot& save, int id) {
    const auto found = save.status.find(id);
    return found != save.status.end() && found->second == OWNED;
}

// Price of the next unit when `held` are already there. With a base price of 500 and two held, a
// tripling bonus costs 500 * 3 * 3 = 4500; the others stay at 500.
std::int64_t unitPrice(const Snapshot& save, const Bonus& bonus, std::int64_t held) {
    const auto found = save.price.find(bonus.id);
    std::int64_t price = found == save.price.end() ? 0 : found->second;
    for (std::int64_t n = 0; bonus.triples && n < held; ++n)
        price *= 3;
    return price;
}

/// What the day's reward pays on each day of its streak.
std::int64_t dailyReward(int day) {
    constexpr std::array<std::int64_t, 5> AMOUNTS{100, 500, 1000, 5000, 10000};
    return day >= 1 && day <= 5 ? AMOUNTS[static_cast<std::size_t>(day - 1)] : 0;
}

/// The store id of a coin pack's product, if it is one.
std::optional<int> packOf(const std::string& product) {
    // The number after the prefix picks the pack: "3" gives 103, while "8" or a missing number
    // gives none.
    if (!product.starts_with(PACK_PRODUCT))
        return std::nullopt;
    const auto n = whole(product.substr(PACK_PRODUCT.size()));
    if (!n || *n < 1 || *n > LAST_PACK - FIRST_PACK + 1)
        return std::nullopt;
    return FIRST_PACK + static_cast<int>(*n) - 1;
}

} // namespace

Snapshot readSave(const std::filesystem::path& file) {
    Snapshot save;
    std::error_code error;
    // Must be looked at before the database is opened and read, since SQLite then rolls back a
    // journal left by a cut-off commit and removes it. An empty journal holds nothing to roll back
    // and does not count.
    save.hotJournal = std::filesystem::exists(file.string() + "-journal", error) &&
                      std::filesystem::file_size(file.string() + "-journal", error) > 0;
    if (!std::filesystem::exists(file, error)) {
        save.problems.push_back("there is no save");
        return save;
    }
    Connection db(file);
    if (!db.open()) {
        save.problems.push_back("the save does not open: " + db.error());
        return save;
    }
    std::vector<std::vector<std::string>> rows;
    if (!db.rows("PRAGMA integrity_check", rows)) {
        save.problems.push_back("the save cannot be checked: " + db.error());
        return save;
    }
    save.integrity = rows.size() == 1 && rows[0].size() == 1 && rows[0][0] == "ok";
    if (!save.integrity) {
        save.problems.push_back("the save is damaged");
        return save;
    }

    std::map<std::string, std::string> config;
    // A chain of queries that share `rows`: each lambda runs at once, empties the last result into
    // the snapshot and then asks the next query, which overwrites `rows`. The first failure ends
    // the chain and leaves its message in `db`. After success `rows` holds the receipts.
    const bool sound = db.rows("SELECT name, value FROM configuration", rows) && [&] {
        for (const auto& row : rows)
            config[row[0]] = row[1];
        return db.rows("SELECT s.id, s.price, s.depend, t.status FROM store s "
                       "JOIN store_status t ON s.id = t.id",
                       rows);
    }() && [&] {
        for (const auto& row : rows) {
            const int id = static_cast<int>(number(row[0]));
            save.price[id] = number(row[1]);
            save.depend[id] = static_cast<int>(number(row[2]));
            save.status[id] = static_cast<int>(number(row[3]));
        }
        return db.rows("SELECT l.level_id, l.price, t.status FROM levels l JOIN "
                       "levels_status t ON l.level_id = t.level_id AND t.world_id = 1 "
                       "WHERE l.world_id = 1",
                       rows);
    }() && [&] {
        for (const auto& row : rows) {
            const int level = static_cast<int>(number(row[0]));
            save.levelPrice[level] = number(row[1]);
            save.unlocked[level] = number(row[2]) == 1;
        }
        return db.rows("SELECT productIdentifier FROM inapp", rows);
    }();
    if (!sound) {
        save.problems.push_back("the save cannot be read: " + db.error());
        return save;
    }
    // One row is one receipt, so a product bought twice counts 2; agreement relies on these counts
    // to see what is new.
    for (const auto& row : rows)
        ++save.receipts[row[0]];

    // The raw text is kept beside the number so that soundness can quote a credit that is no
    // integer.
    save.creditText = config.contains("credit") ? config["credit"] : "(none)";
    save.credit = whole(save.creditText);
    for (const Bonus& bonus : BONUSES) {
        // A missing row leaves no entry, which agreement takes as 0 held; a row with unreadable
        // text is reported.
        if (const auto found = config.find(bonus.row); found != config.end()) {
            if (const auto held = whole(found->second))
                save.units[bonus.id] = *held;
            else
                save.problems.push_back(fmt::format("{} is {:?}", bonus.row, found->second));
        }
    }
    // These settings fall back to 1 when the row is missing or is no integer.
    save.maxInFlight = static_cast<int>(whole(config["max_in_flight"]).value_or(1));
    save.selectedPilot = static_cast<int>(whole(config["selected_pilot"]).value_or(1));
    save.dailyTime = config["daily_reward_time"];
    save.dailyDay = static_cast<int>(whole(config["daily_reward_count"]).value_or(1));
    save.read = true;
    return save;
}

// Success means that the statement ran; an UPDATE that matches no row succeeds as well.
bool writeCredit(const std::filesystem::path& file, std::int64_t credit) {
    Connection db(file);
    return db.open() && db.exec(fmt::format(
                            "UPDATE configuration SET value = '{}' WHERE name = 'credit'", credit));
}

// The highest open level, not the number of open ones, and 0 when none is open. Soundness looks
// for locked levels below it.
int levelsUnlocked(const Snapshot& save) {
    int highest = 0;
    for (const auto& [level, open] : save.unlocked)
        if (open)
            highest = std::max(highest, level);
    return highest;
}

// Starts from the problems met while reading. An unread snapshot returns just those, as its other
// fields were never filled.
std::vector<std::string> soundness(const Snapshot& save) {
    std::vector<std::string> problems = save.problems;
    if (!save.read)
        return problems;
    if (!save.credit)
        problems.push_back(fmt::format("the credit is {:?}", save.creditText));
    else if (*save.credit < 0)
        problems.push_back(fmt::format("the credit is {}", *save.credit));
    for (const Bonus& bonus : BONUSES) {
        const auto held = save.units.find(bonus.id);
        if (held != save.units.end() && (held->second < 0 || held->second > MAX_UNITS))
            problems.push_back(fmt::format("{} units of #{} are held", held->second, bonus.id));
    }
    // A tier is sold with every tier below it, so the owned tiers of a power start at the first.
    for (const int first : POWERS)
        for (int tier = 1; tier < TIERS; ++tier)
            if (owned(save, first + tier) && !owned(save, first + tier - 1))
                problems.push_back(
                    fmt::format("#{} is owned without #{}", first + tier, first + tier - 1));
    if (owned(save, WEATHER) && !owned(save, DAYNIGHT))
        problems.push_back("the weather mode is owned without the day-and-night mode");
    const int pilot = save.selectedPilot;
    // Pilot 2 has the id 202. Pilot 1 needs no ownership, and the range test comes first so that
    // no status is looked up for a number outside 1 to 4.
    const int pilotId = FIRST_PILOT + pilot - 1;
    if (pilot < 1 || pilot > PILOTS ||
        (pilot > 1 && !owned(save, pilotId) && save.status.at(pilotId) != SELECTED))
        problems.push_back(fmt::format("pilot {} is selected but not owned", pilot));
    const int highest = levelsUnlocked(save);
    for (int level = 1; level <= highest; ++level)
        if (!save.unlocked.contains(level) || !save.unlocked.at(level))
            problems.push_back(fmt::format("level {} is locked below level {}", level, highest));
    if (save.maxInFlight < 1 || save.maxInFlight > 3)
        problems.push_back(fmt::format("{} pilots fly together", save.maxInFlight));
    return problems;
}

// Compares the saves before and after a session. Shopping must account for the credit to the coin;
// runs earn an amount unknown here, so for them only a lower bound is checked.
std::vector<std::string> agreement(const Snapshot& before, const Snapshot& after, Activity activity,
                                   std::optional<std::int64_t> shown) {
    std::vector<std::string> problems;
    // Without two readable credits there is nothing to weigh; soundness reports those cases.
    if (!before.read || !after.read || !before.credit || !after.credit)
        return problems;
    const bool shopping = activity == Activity::shopping;

    // What the goods that came cost: certain coins, and gifts that may have come free.
    std::int64_t spent = 0;
    std::vector<std::int64_t> mayBeFree;
    const int levelsBefore = levelsUnlocked(before);
    const int levelsAfter = levelsUnlocked(after);
    for (const auto& [id, status] : after.status) {
        // A good that goes from SELECTED to OWNED or back was neither lost nor bought. Both saves
        // must list the same ids, because `at` throws for a missing one.
        const bool was = owned(before, id) || before.status.at(id) == SELECTED;
        const bool is = owned(after, id) || status == SELECTED;
        if (was && !is)
            problems.push_back(fmt::format("#{} was owned and is not", id));
        // Runs give goods free as they reach levels; only a purchase has a price to weigh.
        if (was || !is || (id >= 91 && id <= 95) || !shopping)
            continue;
        // A bought level gives a sky mode free while the player has none.
        const bool gift = (id == DAYNIGHT && levelsAfter >= 2 && levelsBefore < 2) ||
                          (id == WEATHER && levelsAfter >= 4 && levelsBefore < 4) ||
                          (id == DAYNIGHT && levelsAfter >= 4 && levelsBefore < 4);
        if (gift)
            mayBeFree.push_back(after.price.at(id));
        else
            spent += after.price.at(id);
    }
    // Units are priced one by one from the number held before. A tripling bonus with a base price
    // of 500 that goes from 1 to 3 costs 1500 + 4500 = 6000. Runs may use units up but not add
    // any; shopping is the reverse.
    for (const Bonus& bonus : BONUSES) {
        const std::int64_t was =
            before.units.contains(bonus.id) ? before.units.at(bonus.id) : std::int64_t{0};
        const std::int64_t is =
            after.units.contains(bonus.id) ? after.units.at(bonus.id) : std::int64_t{0};
        if (is < was && shopping)
            problems.push_back(fmt::format("units of #{} went from {} to {}", bonus.id, was, is));
        if (is > was && !shopping)
            problems.push_back(fmt::format("units of #{} came without a purchase", bonus.id));
        for (std::int64_t held = was; held < is && shopping; ++held)
            spent += unitPrice(before, bonus, held);
    }
    for (int level = 1; level <= LEVELS; ++level) {
        const bool was = before.unlocked.contains(level) && before.unlocked.at(level);
        const bool is = after.unlocked.contains(level) && after.unlocked.at(level);
        if (was && !is)
            problems.push_back(fmt::format("level {} was unlocked and is not", level));
        if (!was && is && shopping)
            spent += after.levelPrice.at(level);
    }
    if (after.maxInFlight < before.maxInFlight)
        problems.push_back(fmt::format("the flight team shrank from {} to {}", before.maxInFlight,
                                       after.maxInFlight));
    if (shopping && levelsAfter > levelsBefore) {
        // A bought level hands over its gifts with it.
        const int team = levelsAfter >= 9 ? 3 : levelsAfter >= 5 ? 2 : 1;
        if (after.maxInFlight < team)
            problems.push_back(fmt::format("level {} was bought but {} pilots fly together",
                                           levelsAfter, after.maxInFlight));
        if ((levelsAfter >= 2 && !owned(after, DAYNIGHT)) ||
            (levelsAfter >= 4 && !owned(after, WEATHER)))
            problems.push_back(
                fmt::format("level {} was bought without its sky mode", levelsAfter));
    }

    std::int64_t earned = 0;
    for (const auto& [product, count] : after.receipts) {
        const int was = before.receipts.contains(product) ? before.receipts.at(product) : 0;
        if (count < was)
            problems.push_back("a receipt of " + product + " was lost");
        // For a pack the price column is the number of coins it brings, so it is added rather than
        // spent: two new receipts of a pack priced 5000 earn 10000. Receipts of other products
        // earn nothing.
        const auto pack = packOf(product);
        if (count > was && pack)
            earned += (count - was) * after.price.at(*pack);
    }

    // A day's reward collected in between pays the day of the streak that was due, or the first
    // day once the streak has lapsed.
    std::set<std::int64_t> daily{0};
    // With day 3 due, the possible rewards are 0, 1000 and 100. An unchanged time leaves only 0.
    if (after.dailyTime != before.dailyTime) {
        daily.insert(dailyReward(before.dailyDay));
        daily.insert(dailyReward(1));
    }

    const std::int64_t credit = *after.credit;
    if (shopping) {
        std::set<std::int64_t> expected;
        // Each bit of `subset` says whether one possible gift was paid for, so every mix of paid
        // and free is tried. From 10000 coins with 3000 spent and one gift priced 500, either 7000
        // or 6500 is right, each also with any possible reward added.
        for (std::size_t subset = 0; subset < (std::size_t{1} << mayBeFree.size()); ++subset) {
            std::int64_t paid = spent;
            for (std::size_t i = 0; i < mayBeFree.size(); ++i)
                paid += subset & (std::size_t{1} << i) ? mayBeFree[i] : 0;
            for (const std::int64_t reward : daily)
                expected.insert(*before.credit - paid + earned + reward);
        }
        if (!expected.contains(credit))
            problems.push_back(fmt::format("the credit went from {} to {}, but the goods that "
                                           "came cost {} and coin packs brought {}",
                                           *before.credit, credit, spent, earned));
        // Purchases lower the credit, so a save above the last shown amount means that a purchase
        // the player saw was not kept. New coin packs can raise the save past what was shown, so
        // they switch this test off.
        if (shown && earned == 0 && credit > *shown)
            problems.push_back(
                fmt::format("the game showed a credit of {} but the save has {}", *shown, credit));
    } else {
        if (credit < *before.credit)
            problems.push_back(
                fmt::format("the credit fell from {} to {} in runs", *before.credit, credit));
        // Runs add coins, so here the save may be ahead of the screen but not behind it.
        if (shown && credit < *shown)
            problems.push_back(
                fmt::format("the game showed a credit of {} but the save has {}", *shown, credit));
    }
    return problems;
}

} // namespace wobbletrek::kills
