/*
 * Brings an older save's database up to the current build and repairs unlocks the player is owed.
 * loadDatabase() opens the save, compares its version row with the build and calls
 * updateDatabase() when it is behind. That runs the missing steps in ascending order inside one
 * transaction, each step building on the tables the previous ones left. Posts for the social
 * network gather in memory meanwhile and reach their file after the commit, so a failed upgrade
 * changes neither the save nor the queue. The two repairs then run on each load that ends with a
 * current layout.
 */
#include "progress/migration.h"

#include "engine/system/json.h"
#include "progress/configuration.h"
#include "shell/parameters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

// Catalogue data the steps copy into the store table. depend holds the id of another item, or 0
// for none: Ultra Star (23) names 22, which names 21, which names none.
struct Item {
    int id;
    std::string_view name;
    std::string_view kind;
    int family;
    int price;
    int depend;
    /// A new player's state, for an item an old save never held.
    int state;
};

// The steps do not always write these prices. Agnes enters at 2500 and Rudi at 3500, and step120
// raises both to the 5000 shown here; the coin packs start from an older list inside step110.
constexpr std::array<Item, 39> ITEMS{{
    {1, "Classic World", "world", 0, 0, 0, 6},
    {11, "Day & Night Mode", "mode", 0, 10000, 0, 3},
    {12, "Weather Mode", "mode", 0, 25000, 11, 3},
    {21, "Maxi Star", "power", 0, 5000, 0, 3},
    {22, "Power Star", "power", 0, 15000, 21, 3},
    {23, "Ultra Star", "power", 0, 30000, 22, 3},
    {24, "Nitro Star", "power", 0, 50000, 23, 3},
    {31, "Maxi Shield", "power", 0, 6000, 0, 3},
    {32, "Power Shield", "power", 0, 18000, 31, 3},
    {33, "Ultra Shield", "power", 0, 35000, 32, 3},
    {34, "Nitro Shield", "power", 0, 55000, 33, 3},
    {41, "Maxi Cloak", "power", 0, 7000, 0, 3},
    {42, "Power Cloak", "power", 0, 20000, 41, 3},
    {43, "Ultra Cloak", "power", 0, 40000, 42, 3},
    {44, "Nitro Cloak", "power", 0, 60000, 43, 3},
    {51, "Maxi Magnet", "power", 0, 10000, 0, 3},
    {52, "Power Magnet", "power", 0, 20000, 51, 3},
    {53, "Ultra Magnet", "power", 0, 40000, 52, 3},
    {54, "Nitro Magnet", "power", 0, 80000, 53, 3},
    {61, "Maxi Life", "power", 0, 5000, 0, 3},
    {62, "Power Life", "power", 0, 10000, 61, 3},
    {63, "Ultra Life", "power", 0, 20000, 62, 3},
    {64, "Nitro Life", "power", 0, 40000, 63, 3},
    {91, "Saving Boost", "consumable", 1, 500, 0, 7},
    {92, "Fast Repair", "consumable", 1, 1000, 0, 7},
    {93, "Magnetic Start", "consumable", 1, 500, 0, 7},
    {94, "Protected Start", "consumable", 1, 500, 0, 7},
    {95, "Invisible Start", "consumable", 1, 500, 0, 7},
    {101, "Small Coin Pack", "pack", 5, 35000, 0, 8},
    {102, "Medium Coin Pack", "pack", 5, 75000, 0, 8},
    {103, "Large Coin Pack", "pack", 5, 155000, 0, 8},
    {104, "Maxi Coin Pack", "pack", 5, 300000, 0, 8},
    {105, "Super Coin Pack", "pack", 5, 600000, 0, 8},
    {106, "Ultra Coin Pack", "pack", 5, 1200000, 0, 8},
    {107, "Jumbo Coin Pack", "pack", 5, 3000000, 0, 8},
    {201, "Zibbo", "pilot", 0, 0, 0, 1},
    {202, "Agnes", "pilot", 0, 5000, 0, 3},
    {203, "Fred", "pilot", 0, 0, 0, 3},
    {204, "Rudi", "pilot", 0, 5000, 0, 3},
}};

struct Award {
    int id;
    std::string_view identifier;
    int points;
    int hidden;
    int repeatable;
};

// The ids run from 1 without a gap, so the award with id n sits at index n - 1. step111 and
// step112 rely on this when they pick an award by its index; append new awards and keep the order.
constexpr std::array<Award, 37> AWARDS{{
    {1, "untouchable", 5, 0, 1},
    {2, "adarkescape", 5, 0, 1},
    {3, "rainbreak", 5, 0, 0},
    {4, "myprecious", 10, 0, 1},
    {5, "niceandslow", 25, 0, 1},
    {6, "fastandzibbus", 10, 1, 1},
    {7, "mirage", 5, 0, 0},
    {8, "goldrush", 15, 0, 1},
    {9, "thesurvivor", 10, 1, 1},
    {10, "starpower", 5, 0, 0},
    {11, "nowbeatthis", 5, 0, 1},
    {12, "aroundtheworld", 20, 0, 0},
    {13, "therealzibbo", 10, 0, 0},
    {14, "almost", 10, 1, 1},
    {15, "welcometothejungle", 5, 0, 0},
    {16, "blinddate", 15, 1, 1},
    {17, "crystallator", 20, 0, 0},
    {18, "farfaraway", 5, 0, 1},
    {19, "unstoppable", 10, 0, 1},
    {20, "rocketman", 5, 0, 1},
    {21, "nocturnalcreature", 5, 1, 0},
    {22, "slightlymad", 15, 0, 1},
    {23, "mistic", 10, 0, 0},
    {24, "unappreciatedchampion", 5, 0, 1},
    {25, "starmaster", 10, 0, 0},
    {26, "juggernaut", 10, 0, 0},
    {27, "theunseen", 15, 0, 0},
    {28, "shopping", 5, 0, 0},
    {29, "empowered", 15, 0, 0},
    {30, "thebigbang", 20, 1, 1},
    {31, "medic", 15, 0, 0},
    {32, "iceman", 15, 0, 0},
    {33, "pyromaniac", 15, 0, 0},
    {34, "twolittlebirds", 5, 0, 0},
    {35, "theclan", 20, 0, 1},
    {36, "magnetic", 10, 0, 0},
    {37, "lifekeeper", 10, 0, 0},
}};

// Indexed by level number minus one, in step with LEVEL_PRICES: level 8 reads index 7, Talon Deeps
// at 100000. The levels table has a unique name column, so two levels may not share a name.
constexpr std::array<std::string_view, 15> LEVEL_NAMES{
    "Bounce Hills",   "Comb Plains",       "Gemstone Desert", "Mushroom Moor", "Bubble Jungle",
    "Jelly Valley",   "Puff Woods",        "Talon Deeps",     "Horn Peaks",    "Aura Forest",
    "Snail Pinewood", "Caterpillar Marsh", "Yetibourg",       "Hug Mounts",    "Butterfly Valley"};
constexpr std::array<int, 15> LEVEL_PRICES{25000,  25000,  25000,  25000,  50000,
                                           50000,  50000,  100000, 100000, 100000,
                                           100000, 100000, 100000, 100000, 100000};

constexpr std::string_view GAMECENTER_PREFIX = "com.mossquay.wobbletrek.achievement.";
constexpr int QUEUE_GRAPH_REQUEST = 11;

const Item& item(int id) {
    for (const Item& candidate : ITEMS) {
        if (candidate.id == id)
            return candidate;
    }
    // An id that is not in the table reads as Classic World instead of failing. Add an item to
    // ITEMS before a step uses its id, or the step writes the wrong name and kind under that id.
    return ITEMS.front();
}

// Makes an SQL string literal, quotes included. A quote inside the text is doubled, as SQL asks,
// so that it does not end the literal: it's becomes 'it''s'.
std::string sqlText(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// Pads with zeros to three digits: 5 gives 005, 104 stays 104. The addresses stored in saves have
// this form, so another width would no longer match them.
std::string three(int number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return digits;
}

std::string origin(std::string_view host) {
    return "http://" + std::string(host);
}
// The last part joins the item's kind and its padded number, so item 21 ends in power021 and item
// 202 in pilot202. Changing a kind in ITEMS therefore changes the address too.
std::string itemAddress(std::string_view host, int id) {
    return origin(host) + "/objects/" + std::string(item(id).kind) + three(id);
}
std::string levelAddress(std::string_view host, int level) {
    return origin(host) + "/objects/level" + three(level);
}
std::string awardAddress(std::string_view host, std::string_view identifier) {
    return origin(host) + "/achievements/" + std::string(identifier);
}

/// A stand-in id of 18 characters, fixed by the identifier, when neither the settings nor the
/// shipped file name one.
std::string standInId(std::string_view identifier) {
    // The arithmetic is unsigned, so its overflow wraps by definition and the same identifier
    // gives the same id on each device. The two letters and sixteen hex digits make 18 characters,
    // which fit the buffer with the closing zero.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : identifier)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char digits[24];
    std::snprintf(digits, sizeof digits, "WT%016llX", static_cast<unsigned long long>(hash));
    return digits;
}

/// The tables of the levels' and of the items' states in a save of `layout`.
std::string levelsTable(SaveLayout layout) {
    return layout == SaveLayout::beforeSplit ? "levels" : "levels_status";
}
// Before step110 one store row holds both the catalogue data and the player's state. Afterwards
// store has no status column, so a statement built for the wrong layout fails.
std::string storeTable(SaveLayout layout) {
    return layout == SaveLayout::beforeSplit ? "store" : "store_status";
}

/// Whether the first world's `level` stands unlocked in a save of `layout`.
bool levelUnlocked(Database& database, int level, SaveLayout layout) {
    const auto rows = database.query("SELECT status FROM " + levelsTable(layout) +
                                     " WHERE world_id = 1 AND level_id = " + std::to_string(level));
    // A level without a row, or with a status other than 1, counts as locked.
    return !rows.empty() && rows.front().count("status") &&
           wholeNumber(rows.front().at("status")) == 1;
}

/// One upgrade run: its statements, the save's layout as it goes, and the queue it builds.
class Upgrade {
public:
    explicit Upgrade(DatabaseStep& step) : step_(step), db_(step.database) {}

    void run(int from);
    /// The queue to write once the run is kept, or nothing to leave the file alone.
    const std::optional<Json>& queue() const { return queue_; }

private:
    // Two hosts for the stored addresses. The steps before step120 leave addresses on the legacy
    // host, and step120 ends by moving them to the other one.
    const std::string& object() const { return step_.hosts.object; }
    const std::string& legacy() const { return step_.hosts.legacyObject; }
    void exec(const std::string& sql) { db_.exec(sql); }
    bool unlocked(int level, SaveLayout layout) { return levelUnlocked(db_, level, layout); }
    void setState(int id, int state, SaveLayout layout);
    void writeItem(int id, int price, int newProduct, int socialOnly, int state);
    void writeOldAward(const Award& award);
    void writeLevel(int level, int newLevel);
    void moveHost(std::string_view from, std::string_view to);
    void queueAction(std::string_view target, std::string_view access, Json parameters);
    std::vector<std::string> addresses(const std::string& sql);
    std::string googlePlayId(std::string_view identifier);

    void step102();
    void step110();
    void step111();
    void step112();
    void step113();
    void step114();
    void step115();
    void step120();
    void step121();
    void closing();

    DatabaseStep& step_;
    Database& db_;
    // Stays empty until a step queues a post or reads the queue file. Once it holds an array, that
    // array replaces the whole file after the commit.
    std::optional<Json> queue_;
    std::optional<std::map<std::string, std::string, std::less<>>> shippedIds_;
};

void Upgrade::setState(int id, int state, SaveLayout layout) {
    exec("UPDATE " + storeTable(layout) + " SET status = " + std::to_string(state) +
         " WHERE id = " + std::to_string(id));
}

// REPLACE drops a row that has the same id, so a state the player already had for this item is
// lost; use it for items new to the save. It needs store_status and the columns new_product and
// facebook_only, which step110 creates, and there it may be called only after both have been
// added.
void Upgrade::writeItem(int id, int price, int newProduct, int socialOnly, int state) {
    const Item& it = item(id);
    exec("REPLACE INTO store (id, name, facebook_id, family, price, depend, new_product, "
         "facebook_only) VALUES (" +
         std::to_string(id) + ", " + sqlText(it.name) + ", " + sqlText(itemAddress(legacy(), id)) +
         ", " + std::to_string(it.family) + ", " + std::to_string(price) + ", " +
         std::to_string(it.depend) + ", " + std::to_string(newProduct) + ", " +
         std::to_string(socialOnly) + ")");
    exec("REPLACE INTO store_status (id, status) VALUES (" + std::to_string(id) + ", " +
         std::to_string(state) + ")");
}

// Writes the achievements row as it looks before step113, with the progress in the same table.
// Progress starts at 0, and an existing row with this id loses its own.
void Upgrade::writeOldAward(const Award& award) {
    exec("REPLACE INTO achievements (id, points, achievement_identifier, gamecenter_identifier, "
         "facebook_identifier, percentComplete, isCompleted, isHidden, isRepeatable) VALUES (" +
         std::to_string(award.id) + ", " + std::to_string(award.points) + ", " +
         sqlText(award.identifier) + ", " +
         sqlText(std::string(GAMECENTER_PREFIX) + std::string(award.identifier)) + ", " +
         sqlText(awardAddress(legacy(), award.identifier)) + ", 0, 0, " +
         std::to_string(award.hidden) + ", " + std::to_string(award.repeatable) + ")");
}

// A negative newLevel leaves the new_level column out of the statement, because step110 writes its
// first ten levels before that column exists. The level must lie between 1 and 15, the range of
// the name and price arrays.
void Upgrade::writeLevel(int level, int newLevel) {
    const auto index = static_cast<std::size_t>(level - 1);
    exec("REPLACE INTO levels (id, world_id, level_id, name, facebook_id, price" +
         std::string(newLevel >= 0 ? ", new_level" : "") + ") VALUES (" + std::to_string(level) +
         ", 1, " + std::to_string(level) + ", " + sqlText(LEVEL_NAMES[index]) + ", " +
         sqlText(levelAddress(legacy(), level)) + ", " + std::to_string(LEVEL_PRICES[index]) +
         (newLevel >= 0 ? ", " + std::to_string(newLevel) : std::string()) + ")");
}

void Upgrade::moveHost(std::string_view from, std::string_view to) {
    // Only whole hosts move: one host name may lie inside the other.
    const std::string a = sqlText(origin(from) + "/");
    const std::string b = sqlText(origin(to) + "/");
    for (const auto& [table, column] :
         {std::pair{"achievements", "facebook_identifier"}, std::pair{"levels", "facebook_id"},
          std::pair{"store", "facebook_id"}}) {
        // Away from the current host only the achievements move. step110, which asks for that
        // direction, builds levels and store anew with legacy addresses, so they need no move.
        if (table != std::string_view("achievements") && from == object())
            continue;
        // Compares the start of the text exactly; LIKE would take an underscore in a host for a
        // wildcard. With an old prefix of 20 characters, characters 1 to 20 must match and the new
        // prefix is put before the rest from character 21 on. Rows on another host stay as they
        // are.
        exec(std::string("UPDATE ") + table + " SET " + column + " = " + b + " || substr(" +
             column + ", length(" + a + ") + 1) WHERE substr(" + column + ", 1, length(" + a +
             ")) = " + a);
    }
}

// Adds one request at the end of the queue and sends nothing. The first call creates the array, so
// a run without posts leaves queue_ empty.
void Upgrade::queueAction(std::string_view target, std::string_view access, Json parameters) {
    if (!queue_)
        queue_ = Json::array();
    queue_->push_back(
        {{"command", QUEUE_GRAPH_REQUEST},
         {"accessType", access},
         {"params", {{"target", target}, {"method", "POST"}, {"parameters", parameters}}}});
}

// The query must name its column address. Rows where that is null or a number are left out, and
// the order of the query is kept, which fixes the order of the posts.
std::vector<std::string> Upgrade::addresses(const std::string& sql) {
    std::vector<std::string> found;
    for (const auto& row : db_.query(sql)) {
        if (const auto address = row.find("address");
            address != row.end() && std::holds_alternative<std::string>(address->second))
            found.push_back(std::get<std::string>(address->second));
    }
    return found;
}

// Looks in three places in turn: the settings, the database shipped with the game, and last an id
// computed from the identifier. The column it fills is unique and may not be null, so each award
// needs an id of its own.
std::string Upgrade::googlePlayId(std::string_view identifier) {
    if (const auto given = step_.hosts.googlePlay.find(identifier);
        given != step_.hosts.googlePlay.end())
        return given->second;
    if (!shippedIds_) {
        // The ids a new install carries, so that old and new saves agree.
        shippedIds_.emplace();
        // The map already exists at this point, even if the file is missing or does not open. The
        // other awards of the run then find an empty map and go on to the computed id without
        // trying the file again.
        SqliteDatabase shipped;
        if (const auto path = step_.folders.existing(SHIPPED_DATABASE, Folder::resources);
            path && shipped.open(*path)) {
            for (const auto& row : shipped.query(
                     "SELECT achievement_identifier AS a, googleplay_identifier AS g FROM "
                     "achievements")) {
                const auto a = row.find("a");
                const auto g = row.find("g");
                if (a != row.end() && g != row.end() &&
                    std::holds_alternative<std::string>(a->second) &&
                    std::holds_alternative<std::string>(g->second))
                    (*shippedIds_)[std::get<std::string>(a->second)] =
                        std::get<std::string>(g->second);
            }
        }
    }
    const auto shipped = shippedIds_->find(identifier);
    return shipped != shippedIds_->end() ? shipped->second : standInId(identifier);
}

// Changes prices by id and leaves the player's states alone. An item or level the save does not
// hold matches no row and is passed over.
void Upgrade::step102() {
    for (const auto& [id, price] : {std::pair{11, 10000},
                                    {12, 25000},
                                    {21, 5000},
                                    {22, 15000},
                                    {23, 30000},
                                    {24, 50000},
                                    {91, 500},
                                    {92, 1000}})
        exec("UPDATE store SET price = " + std::to_string(price) +
             " WHERE id = " + std::to_string(id));
    exec("UPDATE levels SET price = 50000 WHERE world_id = 1 AND level_id IN (5, 6, 7)");
    exec("UPDATE levels SET price = 100000 WHERE world_id = 1 AND level_id IN (8, 9)");
}

// Splits levels and store into catalogue tables and status tables. The order is strict: gifts are
// written while the old tables still hold the states, the states are copied before each DROP, and
// the posts are collected before new pilots and levels join. Columns added near the end are filled
// only after their ALTER TABLE.
void Upgrade::step110() {
    for (const int id : {31, 32, 33, 34, 41, 42, 43, 44}) {
        const Item& it = item(id);
        exec("REPLACE INTO store (id, name, family, price, status, depend) VALUES (" +
             std::to_string(id) + ", " + sqlText(it.name) + ", 0, " + std::to_string(it.price) +
             ", 3, " + std::to_string(it.depend) + ")");
    }
    // These gifts use the old layout, so the copy into store_status below carries them along.
    // Weather Mode is due from level 4 here, Maxi Shield from level 3 and Maxi Cloak from level 6.
    // State 6 is the one a grant gives.
    unlockRepair(db_, 4, SaveLayout::beforeSplit);
    if (unlocked(3, SaveLayout::beforeSplit))
        setState(31, 6, SaveLayout::beforeSplit);
    if (unlocked(6, SaveLayout::beforeSplit))
        setState(41, 6, SaveLayout::beforeSplit);
    flightTeamRepair(db_, SaveLayout::beforeSplit);
    moveHost(object(), legacy());
    for (const Award& award : AWARDS) {
        if (award.id >= 24 && award.id <= 35)
            writeOldAward(award);
    }
    writeRow(db_, "tutorial", "1");
    exec("DROP TABLE IF EXISTS queue");
    exec("DELETE FROM configuration WHERE name IN ('facebook', 'twitter')");

    exec("DROP TABLE IF EXISTS levels_status");
    exec("CREATE TABLE levels_status (id INTEGER PRIMARY KEY NOT NULL, world_id INTEGER NOT NULL "
         "DEFAULT (0), level_id INTEGER NOT NULL DEFAULT (0), status INTEGER NOT NULL DEFAULT (0), "
         "crystals INTEGER NOT NULL DEFAULT (0))");
    // Counts from 1 to 10 so that each level gets a row even where the old table has none. Without
    // an old status, the expression x = 1 decides: level 1 becomes 1, unlocked, and level 4
    // becomes 0. Missing crystals count as 0.
    exec(
        "INSERT INTO levels_status (id, world_id, level_id, status, crystals) "
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10) "
        "SELECT x, 1, x, COALESCE((SELECT status FROM levels WHERE world_id = 1 AND level_id = x), "
        "x = 1), COALESCE((SELECT crystals FROM levels WHERE world_id = 1 AND level_id = x), 0) "
        "FROM n");
    exec("DROP TABLE levels");
    exec("CREATE TABLE levels (id INTEGER PRIMARY KEY NOT NULL, world_id INTEGER NOT NULL DEFAULT "
         "0, level_id INTEGER NOT NULL DEFAULT 0, name CHAR NOT NULL UNIQUE, facebook_id CHAR NOT "
         "NULL UNIQUE, price INTEGER NOT NULL DEFAULT (0), UNIQUE (world_id, level_id))");
    for (int level = 1; level <= 10; ++level)
        writeLevel(level, -1);

    // The items carried through the split. An id the old store lacks takes its state from ITEMS:
    // Fast Repair gets 7, a coin pack gets 8. Items missing from this list lose their old row and
    // state when store is dropped.
    static constexpr int KEPT[] = {1,  11, 12, 21, 22, 23,  24,  31,  32,  33,  34,  41,
                                   42, 43, 44, 91, 92, 101, 102, 103, 104, 105, 106, 107};
    exec("DROP TABLE IF EXISTS store_status");
    exec("CREATE TABLE store_status (id INTEGER PRIMARY KEY NOT NULL, status INTEGER DEFAULT (0))");
    for (const int id : KEPT)
        exec("INSERT INTO store_status (id, status) VALUES (" + std::to_string(id) +
             ", COALESCE((SELECT status FROM store WHERE id = " + std::to_string(id) + "), " +
             std::to_string(item(id).state) + "))");
    exec("DROP TABLE store");
    exec("CREATE TABLE store (id INTEGER PRIMARY KEY NOT NULL, name CHAR NOT NULL UNIQUE, "
         "facebook_id CHAR NOT NULL UNIQUE, family INTEGER DEFAULT (0), price INTEGER DEFAULT "
         "(0), depend INTEGER NOT NULL DEFAULT (0))");
    static constexpr int OLD_PACKS[] = {35000, 75000, 160000, 280000, 500000, 800000, 1500000};
    for (const int id : KEPT) {
        const Item& it = item(id);
        // Family 5 is the coin packs, ids 101 to 107, so id - 101 gives an index from 0 to 6. The
        // Large Coin Pack goes in at 160000 here and ends the step at 155000, when the packs take
        // their prices from ITEMS.
        const int price = it.family == 5 ? OLD_PACKS[id - 101] : it.price;
        exec("INSERT INTO store (id, name, facebook_id, family, price, depend) VALUES (" +
             std::to_string(id) + ", " + sqlText(it.name) + ", " +
             sqlText(itemAddress(legacy(), id)) + ", " + std::to_string(it.family) + ", " +
             std::to_string(price) + ", " + std::to_string(it.depend) + ")");
    }

    // What the player earned before the game posted anything goes out once they log in.
    const auto levels =
        addresses("SELECT l.facebook_id AS address FROM levels l JOIN levels_status s ON "
                  "l.world_id = s.world_id AND l.level_id = s.level_id WHERE s.status = 1");
    for (const auto& address : levels)
        queueAction("me/wobbletrek:unlock", "app", {{"level", address}});
    for (const auto& address :
         addresses("SELECT s.facebook_id AS address FROM store s JOIN store_status t ON "
                   "s.id = t.id WHERE s.id IN (11, 12) AND t.status = 6 ORDER BY s.id"))
        queueAction("me/wobbletrek:unlock", "app", {{"mode", address}});
    for (const auto& address : addresses(
             "SELECT s.facebook_id AS address FROM store s JOIN store_status t ON s.id = t.id "
             "WHERE s.id IN (21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44) AND t.status = 6 "
             "ORDER BY s.id"))
        queueAction("me/wobbletrek:unlock", "app", {{"power", address}});
    for (const auto& address :
         addresses("SELECT facebook_identifier AS address FROM achievements WHERE "
                   "percentComplete >= 100 ORDER BY id"))
        queueAction("me/achievements", "user", {{"achievement", address}});
    // Takes the highest classic value of the given type. A value with a fraction, such as 12.5, is
    // kept as it is; others go through wholeNumber. No row, or a value that cannot be read, gives
    // 0, and the check for more than 0 then drops the post.
    const auto best = [&](std::string_view type) -> Json {
        const auto rows = db_.query("SELECT value FROM scores WHERE name = 'classic' AND type = " +
                                    sqlText(type) + " ORDER BY value DESC LIMIT 1");
        if (rows.empty() || !rows.front().count("value"))
            return 0;
        const auto& value = rows.front().at("value");
        if (const auto* real = std::get_if<double>(&value); real && *real != std::trunc(*real))
            return *real;
        return wholeNumber(value).value_or(0);
    };
    if (const Json score = best("score"); score > 0) {
        queueAction("me/scores", "user", {{"score", score}});
        // The shared score needs a distance and at least one unlocked level. Its level field is
        // the number of unlocked levels, not the number of the highest one.
        if (const Json distance = best("distance"); distance > 0 && !levels.empty())
            queueAction("me/wobbletrek:score", "app",
                        {{"points", score},
                         {"distance", distance},
                         {"level", levels.size()},
                         {"pilot", itemAddress(legacy(), parameters::STORE_PILOTS_ZIBBO)}});
    }

    exec("INSERT INTO store (id, name, facebook_id, family, price, depend) VALUES (201, 'Zibbo', " +
         sqlText(itemAddress(legacy(), 201)) + ", 0, 0, 0)");
    exec("INSERT INTO store_status (id, status) VALUES (201, 1)");
    exec("INSERT INTO store (id, name, facebook_id, family, price, depend) VALUES (202, 'Agnes', " +
         sqlText(itemAddress(legacy(), 202)) + ", 0, 2500, 0)");
    exec("INSERT INTO store_status (id, status) VALUES (202, 3)");
    // SQLite adds a NOT NULL column to a filled table only with a default that is not null. The
    // rows already there, Zibbo and Agnes among them, take the 0, and the UPDATE after it marks
    // the new items.
    exec("ALTER TABLE store ADD COLUMN new_product INTEGER NOT NULL DEFAULT (0)");
    exec("ALTER TABLE levels ADD COLUMN new_level INTEGER NOT NULL DEFAULT (0)");
    exec("UPDATE store SET new_product = 1 WHERE id IN (31, 32, 33, 34, 41, 42, 43, 44, 202)");
    exec("ALTER TABLE store ADD COLUMN facebook_only INTEGER NOT NULL DEFAULT (0)");
    writeItem(203, 0, 1, 1, 3);
    // The new levels come in locked, with no crystals and marked as new. The mark needs the
    // new_level column added above.
    for (int level = 11; level <= 13; ++level) {
        writeLevel(level, 1);
        exec("REPLACE INTO levels_status (id, world_id, level_id, status, crystals) VALUES (" +
             std::to_string(level) + ", 1, " + std::to_string(level) + ", 0, 0)");
    }
    for (int id = 101; id <= 107; ++id)
        exec("UPDATE store SET price = " + std::to_string(item(id).price) +
             " WHERE id = " + std::to_string(id));
    exec("ALTER TABLE social ADD COLUMN type INTEGER NOT NULL DEFAULT (0)");
    exec("INSERT INTO social (name, type, status, price, last_deal) VALUES "
         "('watchvideo', 1, 0, 50, 0)");
}

// Adds the magnets. The gift of Maxi Magnet for level 7 must follow writeItem, which sets its
// state to 3. Index 35 is the award with id 36.
void Upgrade::step111() {
    for (const int id : {51, 52, 53, 54})
        writeItem(id, item(id).price, 1, 0, 3);
    if (unlocked(7, SaveLayout::current))
        setState(51, 6, SaveLayout::current);
    writeOldAward(AWARDS[35]);
}

void Upgrade::step112() {
    for (const int id : {61, 62, 63, 64})
        writeItem(id, item(id).price, 1, 0, 3);
    if (unlocked(10, SaveLayout::current))
        setState(61, 6, SaveLayout::current);
    writeOldAward(AWARDS[36]);
    // A queue built by step110 in this run is simply continued. Otherwise the saved one is read
    // first, because the array written later replaces the file and would drop posts still waiting
    // there. If the file is missing or holds no array, nothing is queued; as this return leaves
    // the step, work that must happen in any case belongs above it.
    if (!queue_) {
        const auto text = step_.files.read(QUEUE_FILE, Folder::documents);
        const auto parsed = text ? parseJson(*text) : std::nullopt;
        if (!parsed || !parsed->is_array())
            return;
        queue_ = *parsed;
    }
    for (const auto& address : addresses(
             "SELECT s.facebook_id AS address FROM store s JOIN store_status t ON s.id = t.id "
             "WHERE s.id IN (51, 52, 53, 54) AND t.status = 6 ORDER BY s.id"))
        queueAction("me/wobbletrek:unlock", "app", {{"power", address}});
}

// Splits the achievements as step110 split levels and store: progress is copied to
// achievements_status before the old table is dropped. An award without a row starts at 0, and the
// catalogue is then filled anew from AWARDS, now with an id for Google Play.
void Upgrade::step113() {
    writeItem(204, 3500, 1, 0, 3);
    exec("DROP TABLE IF EXISTS achievements_status");
    exec("CREATE TABLE achievements_status (id INTEGER PRIMARY KEY NOT NULL, percentComplete "
         "INTEGER NOT NULL DEFAULT (0), isCompleted INTEGER NOT NULL DEFAULT (0))");
    exec("INSERT INTO achievements_status (id, percentComplete, isCompleted) "
         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 37) "
         "SELECT x, COALESCE((SELECT percentComplete FROM achievements WHERE id = x), 0), "
         "COALESCE((SELECT isCompleted FROM achievements WHERE id = x), 0) FROM n");
    exec("DROP TABLE achievements");
    exec("CREATE TABLE achievements (id INTEGER PRIMARY KEY NOT NULL, points INTEGER NOT NULL "
         "DEFAULT (0), achievement_identifier CHAR NOT NULL UNIQUE, gamecenter_identifier CHAR "
         "NOT NULL UNIQUE, googleplay_identifier CHAR NOT NULL UNIQUE, facebook_identifier CHAR "
         "NOT NULL UNIQUE, isHidden INTEGER NOT NULL DEFAULT (0), isRepeatable INTEGER NOT NULL "
         "DEFAULT 0)");
    for (const Award& award : AWARDS)
        exec("INSERT INTO achievements (id, points, achievement_identifier, gamecenter_identifier, "
             "googleplay_identifier, facebook_identifier, isHidden, isRepeatable) VALUES (" +
             std::to_string(award.id) + ", " + std::to_string(award.points) + ", " +
             sqlText(award.identifier) + ", " +
             sqlText(std::string(GAMECENTER_PREFIX) + std::string(award.identifier)) + ", " +
             sqlText(googlePlayId(award.identifier)) + ", " +
             sqlText(awardAddress(legacy(), award.identifier)) + ", " +
             std::to_string(award.hidden) + ", " + std::to_string(award.repeatable) + ")");
}

// Saves from before 1.1.4 are recorded as first installed with it. The counter starts at 0 and
// closing() adds one in the same run, so it reads 1 after this upgrade.
void Upgrade::step114() {
    writeRow(db_, "first_install_version", "1.1.4");
    writeRow(db_, "updates_loaded", "0");
}

void Upgrade::step115() {
    exec("INSERT INTO social (name, type, status, price, last_deal) VALUES "
         "('downloadapp', 1, 0, 100, 0)");
    // Weather Mode is granted from level 3 here, against level 4 in step110.
    unlockRepair(db_, 3, SaveLayout::current);
}

// The old marks for new levels and items are cleared before this step adds its own, or the new
// content would lose them at once. The move of the host comes last, because writeLevel and
// writeItem still write legacy addresses.
void Upgrade::step120() {
    exec("UPDATE store SET price = 5000 WHERE id IN (202, 204)");
    exec("UPDATE levels SET new_level = 0 WHERE new_level = 1");
    exec("UPDATE store SET new_product = 0 WHERE new_product = 1");
    for (const int level : {14, 15}) {
        writeLevel(level, 1);
        exec("REPLACE INTO levels_status (id, world_id, level_id, status, crystals) VALUES (" +
             std::to_string(level) + ", 1, " + std::to_string(level) + ", 0, 0)");
    }
    for (const int id : {93, 94, 95})
        writeItem(id, 500, 1, 0, 7);
    for (const auto row : {"magnetic_start", "protected_start", "invisible_start"})
        writeRow(db_, row, "0");
    moveHost(legacy(), object());
}

void Upgrade::step121() {
    // instr finds the word anywhere in the name, so an entry with text around it gets the price
    // too.
    exec("UPDATE social SET price = 1000 WHERE instr(name, 'downloadapp') > 0");
    exec("UPDATE social SET price = 500 WHERE instr(name, 'watchvideo') > 0");
}

// Runs after the steps, however many were due. The cast lets a counter stored as text be raised:
// '3' becomes 4, and text without a leading number counts as 0. The version is written in the same
// transaction as the tables, so the two cannot disagree after a failure.
void Upgrade::closing() {
    writeRow(db_, "rating", "1");
    exec("UPDATE social SET status = 0, last_deal = 0 WHERE name = 'zazozirur'");
    exec("UPDATE configuration SET value = CAST(value AS INTEGER) + 1 WHERE name = "
         "'updates_loaded'");
    writeRow(db_, "version", parameters::GAME_BUILD);
}

// Each step above the save's version runs, not just the first match. A save at 1.1.1 reads as
// 101010, skips three steps and starts with 1.1.2, which is 101020. Keep the table in ascending
// order, since later steps need the tables and columns of earlier ones.
void Upgrade::run(int from) {
    struct Step {
        std::string_view version;
        void (Upgrade::*apply)();
    };
    static constexpr Step STEPS[] = {
        {"1.0.2", &Upgrade::step102}, {"1.1.0", &Upgrade::step110}, {"1.1.1", &Upgrade::step111},
        {"1.1.2", &Upgrade::step112}, {"1.1.3", &Upgrade::step113}, {"1.1.4", &Upgrade::step114},
        {"1.1.5", &Upgrade::step115}, {"1.2.0", &Upgrade::step120}, {"1.2.1", &Upgrade::step121},
    };
    for (const Step& s : STEPS) {
        if (from < dbStringToNumber(s.version))
            (this->*s.apply)();
    }
    closing();
}

} // namespace

// Weighs up to three groups of digits and skips other characters: 1.2.1 gives 100000 + 2000 + 10 =
// 102010, and 1.2 gives 102000. Text without digits gives 0, which makes each step due. The second
// and third parts must stay below 100 to keep versions in order, as 1.0.100 would equal 1.1.0.
int dbStringToNumber(std::string_view version) {
    constexpr long long WEIGHTS[] = {100000, 1000, 10};
    // A save may hold any text here: a version beyond what an int holds reads as the highest.
    constexpr long long MOST = std::numeric_limits<int>::max();
    long long total = 0;
    std::size_t run = 0;
    // The loop header does not advance i; each pass moves it by one other character or by a whole
    // group of digits.
    for (std::size_t i = 0; i < version.size() && run < std::size(WEIGHTS);) {
        if (!std::isdigit(static_cast<unsigned char>(version[i]))) {
            ++i;
            continue;
        }
        long long number = 0;
        // Capping after each digit keeps number within an int, so neither the next digit nor the
        // largest weight can overflow a long long.
        for (; i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])); ++i)
            number = std::min(number * 10 + (version[i] - '0'), MOST);
        total = std::min(total + number * WEIGHTS[run++], MOST);
    }
    return static_cast<int>(total);
}

// Gives the modes that the unlocked levels entitle the player to, Day & Night from level 2 and
// Weather from weatherLevel. A mode is granted only if the stored value lies below it, so
// repeating the call changes nothing more. When both are due, Weather is written last and its
// value stays.
void unlockRepair(Database& database, int weatherLevel, SaveLayout layout) {
    const auto mode = readRow(database, "simulation");
    std::int64_t owned = mode ? wholeNumber(std::string_view(*mode)).value_or(0) : 0;
    const auto isUnlocked = [&](int level) { return levelUnlocked(database, level, layout); };
    const auto grant = [&](int id, int level) {
        database.exec("UPDATE " + storeTable(layout) +
                      " SET status = 6 WHERE id = " + std::to_string(id));
        // Also switches the selected mode to the new one. UPDATE creates no rows, so a save
        // without these two names keeps neither value.
        database.exec("UPDATE configuration SET value = '" + std::to_string(level) +
                      "' WHERE name IN ('simulation', 'simulation_selected')");
        owned = level;
    };
    if (owned < parameters::SIMULATION_DAYNIGHT && isUnlocked(2))
        grant(parameters::STORE_POWERS_DAYNIGHTSIM, parameters::SIMULATION_DAYNIGHT);
    if (owned < parameters::SIMULATION_WEATHER && isUnlocked(weatherLevel))
        grant(parameters::STORE_POWERS_LOCALWEATHER, parameters::SIMULATION_WEATHER);
}

// Works the team size out from the levels each time and overwrites the stored one. The later check
// wins: with level 5 unlocked the size is 2, with level 9 it is 3 whether or not level 5 is open,
// and otherwise it is 1.
void flightTeamRepair(Database& database, SaveLayout layout) {
    const auto isUnlocked = [&](int level) { return levelUnlocked(database, level, layout); };
    int team = 1;
    if (isUnlocked(5))
        team = 2;
    if (isUnlocked(9))
        team = 3;
    writeRow(database, "max_in_flight", std::to_string(team));
}

bool updateDatabase(DatabaseStep& step, std::string_view oldVersion) {
    step.logger.log("Updating database from " + std::string(oldVersion) + " to " +
                    std::string(parameters::GAME_BUILD));
    Upgrade upgrade(step);
    {
        // The inner block ends the transaction before the queue file is touched. A rollback could
        // not take back a file, so posts are written only for an upgrade that was kept.
        Database::Transaction transaction(step.database);
        upgrade.run(dbStringToNumber(oldVersion));
        if (!transaction.commit()) {
            step.logger.log("DATABASE UPDATE FAILED: KEPT AS IT WAS");
            return false;
        }
    }
    // A failed write loses the posts but not the upgrade: the database is already committed, so
    // the result is still true.
    if (upgrade.queue() &&
        !step.files.write(QUEUE_FILE, Folder::documents, writeJson(*upgrade.queue())))
        step.logger.log("FBQUEUE NOT WRITTEN");
    return true;
}

// Returns how the file was loaded, even if the upgrade after it failed. If the database did not
// open, nothing is read or written.
DatabaseLoad loadDatabase(DatabaseStep& step) {
    Database& db = step.database;
    const DatabaseLoad loaded = db.loadDB({.resourcePath = std::string(SHIPPED_DATABASE),
                                           .documentsPath = std::string(SAVE_DATABASE)});
    if (!db.isOpen())
        return loaded;
    if (step.firstInstall || loaded == DatabaseLoad::copied ||
        loaded == DatabaseLoad::replacedDamaged) {
        writeRow(db, "first_install_version", parameters::GAME_BUILD);
        step.logger.log("FIRST INSTALL: RELEASE " + std::string(parameters::GAME_BUILD));
    }
    bool current = true;
    // A version equal to or above the build's counts as up to date, so a save from a newer build
    // is not changed back. A save without a version row is taken as current and stamped, with no
    // step run.
    if (const auto version = readRow(db, "version")) {
        if (dbStringToNumber(*version) < dbStringToNumber(parameters::GAME_BUILD))
            current = updateDatabase(step, *version);
        else
            step.logger.log("DATABASE IS UP TO DATE");
    } else {
        writeRow(db, "version", parameters::GAME_BUILD);
    }
    // An upgrade that was undone left the old layout, which the repairs do not know.
    if (current) {
        // One transaction covers both repairs, so the unlocked modes and the team size are stored
        // together.
        Database::Transaction transaction(db);
        unlockRepair(db, 4, SaveLayout::current);
        flightTeamRepair(db, SaveLayout::current);
        transaction.commit();
    }
    return loaded;
}

} // namespace wobbletrek
