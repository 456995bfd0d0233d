/*
 * Runs the step that prepares the database at each start: on an empty folder, on saves of several
 * older layouts and on saves whose upgrade is interrupted. A test puts a save into a folder, runs
 * one or more starts over it and reads the result with plain SQL, which small helpers turn into
 * text that can be compared. The same list of old saves serves the upgrade test, which checks
 * progress in detail, and the interruption test, which repeats the upgrade with a fault at one
 * write after another. Posts still to be sent are kept in a file beside the database, so both are
 * checked together.
 */
#include "engine/system/json.h"
#include "progress/configuration.h"
#include "progress/migration.h"
#include "save_folder.h"
#include "support/failing_disk.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <limits>

namespace wobbletrek {
namespace {

using testing::dump;
using testing::readFixture;
using testing::SaveFolder;

// Gives the first value of the first row as text. No row reads as "(none)" and a NULL as "null",
// so the two cannot be confused. A fraction goes through std::to_string and gets six decimals:
// 12.5 reads "12.500000".
std::string text(Database& db, const std::string& sql) {
    const auto rows = db.query(sql);
    if (rows.empty() || rows.front().empty())
        return "(none)";
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            // The branch is chosen at compile time for each type the value can hold, since
            // std::to_string would not compile for text or for a null.
            if constexpr (std::is_same_v<Held, std::string>)
                return held;
            else if constexpr (std::is_same_v<Held, std::nullptr_t>)
                return "null";
            else
                return std::to_string(held);
        },
        rows.front().begin()->second);
}

// Joins the values of the rows with a space after each, the last included: ids 1 and 5 give "1 5
// ". Within a row the columns come in the order of their names and not of the SELECT. A value that
// is neither a whole number nor text adds nothing.
std::string column(Database& db, const std::string& sql) {
    std::string all;
    for (const auto& row : db.query(sql)) {
        for (const auto& [name, value] : row) {
            if (const auto number = wholeNumber(value))
                all += std::to_string(*number) + " ";
            else if (const auto* word = std::get_if<std::string>(&value))
                all += *word + " ";
        }
    }
    return all;
}

TEST(VersionNumber, WeighsTheFirstThreeRunsOfDigits) {
    struct Case {
        std::string_view text;
        int number;
    };
    // The three runs weigh 100000, 1000 and 10, so "1.2.2" is 100000 + 2000 + 20 = 102020. Missing
    // runs count as 0, letters after a digit are passed over and a fourth run is ignored. A run of
    // 100 carries into the one before it, which makes "1.0.100" equal to "1.1".
    for (const Case& c : {Case{"1.2.2", 102020},
                          {"1.1", 101000},
                          {"1.1.0", 101000},
                          {"1.0.2b", 100020},
                          {"2", 200000},
                          {"none", 0},
                          {"1.0.100", 101000},
                          {"1.2.3.4", 102030},
                          // Beyond an int: read as later than any build, never wrapped round.
                          {"99999.0.0", std::numeric_limits<int>::max()},
                          {"1.99999999999999999999", std::numeric_limits<int>::max()}})
        EXPECT_EQ(dbStringToNumber(c.text), c.number) << c.text;
}

// Stands for one start of the game over a folder. Making another over the same folder is the next
// start, which finds what the first one left. The folder must outlive it, because it is held by
// reference.
struct Start {
    SaveFolder& folder;
    Database database{folder.folders, folder.logger, folder.errors};
    // Declared after the database, which it points to.
    DatabaseStep step{.database = database,
                      .folders = folder.folders,
                      .files = folder.files,
                      .logger = folder.logger};
    DatabaseLoad run() { return loadDatabase(step); }
};

TEST(DatabaseStep, ANewSaveIsTheShippedOneWithItsFirstVersion) {
    SaveFolder folder;
    Start start{folder};
    EXPECT_EQ(start.run(), DatabaseLoad::copied);
    Database& db = start.database;
    EXPECT_EQ(text(db, "SELECT value FROM configuration WHERE name = 'first_install_version'"),
              "1.2.2");
    EXPECT_EQ(text(db, "SELECT value FROM configuration WHERE name = 'version'"), "1.2.2");
    EXPECT_EQ(column(db, "SELECT level_id FROM levels_status WHERE status = 1"), "1 ");
    EXPECT_EQ(column(db, "SELECT id FROM store_status WHERE status = 1"), "201 ");
    EXPECT_EQ(text(db, "SELECT count(*) FROM achievements_status WHERE percentComplete = 0"), "37");
    EXPECT_EQ(text(db, "SELECT value FROM configuration WHERE name = 'max_in_flight'"), "1");
    // A new player has earned nothing yet, so no file of posts may appear.
    EXPECT_FALSE(std::filesystem::exists(folder.queue()));
}

TEST(DatabaseStep, RepairsGrantTheSkyModesAndTheTeamFromTheUnlockedLevels) {
    struct Case {
        int unlocked;
        std::string simulation;
        std::string team;
    };
    // The cases show where the grants change: three open levels give simulation 1 and four give 2,
    // while five levels give a team of two and nine a team of three.
    for (const Case& c :
         {Case{1, "0", "1"}, {3, "1", "1"}, {4, "2", "1"}, {5, "2", "2"}, {9, "2", "3"}}) {
        SaveFolder folder;
        {
            // The first start copies the shipped save. Its scope ends before the second start
            // opens the same file.
            Start first{folder};
            first.run();
            // Puts the grants back to nothing and opens the levels by hand, so that the second
            // start finds levels without what belongs to them.
            first.database.exec("REPLACE INTO configuration VALUES ('simulation', '0'), "
                                "('simulation_selected', '0')");
            first.database.exec("UPDATE levels_status SET status = 1 WHERE level_id <= " +
                                std::to_string(c.unlocked));
        }
        Start next{folder};
        EXPECT_EQ(next.run(), DatabaseLoad::opened);
        Database& db = next.database;
        EXPECT_EQ(text(db, "SELECT value FROM configuration WHERE name = 'simulation'"),
                  c.simulation)
            << c.unlocked;
        EXPECT_EQ(text(db, "SELECT value FROM configuration WHERE name = 'simulation_selected'"),
                  c.simulation);
        EXPECT_EQ(text(db, "SELECT value FROM configuration WHERE name = 'max_in_flight'"), c.team);
        // The item follows the same limit as simulation 2: with four levels it has status 6, below
        // that 3.
        EXPECT_EQ(text(db, "SELECT status FROM store_status WHERE id = 12"),
                  c.unlocked >= 4 ? "6" : "3");
    }
}

/// The catalogue tables of the shipped save, which an upgraded one must equal; a column that the
/// old save brought with it may be left out.
std::string catalogue(const std::filesystem::path& path, std::string_view skip = {}) {
    // Opens the file on a connection of its own, so it can read the shipped save as well as the
    // one under test.
    SqliteDatabase db;
    db.open(path);
    std::string all;
    // Sorted by id, so that the order in which an upgrade inserted its rows makes no difference.
    for (const char* sql : {"SELECT * FROM store ORDER BY id", "SELECT * FROM levels ORDER BY id",
                            "SELECT * FROM achievements ORDER BY id"}) {
        for (const auto& row : db.query(sql)) {
            for (const auto& [name, value] : row) {
                if (name == skip)
                    continue;
                all += name + "=";
                if (const auto* word = std::get_if<std::string>(&value))
                    all += *word;
                else if (const auto number = wholeNumber(value))
                    all += std::to_string(*number);
                all += " ";
            }
            all += "\n";
        }
    }
    return all;
}

TEST(DatabaseStep, ASaveFromBeforeTheSplitComesUpToDateWithItsProgress) {
    SaveFolder folder;
    folder.writeSave(readFixture("before-1.1.0.sql"));
    Start start{folder};
    EXPECT_EQ(start.run(), DatabaseLoad::opened);
    Database& db = start.database;

    // The upgrade has to replace the whole catalogue, whatever the old save held, while the
    // progress checked below is carried over.
    EXPECT_EQ(catalogue(folder.save()),
              catalogue(folder.folders.root(Folder::resources) / SHIPPED_DATABASE));
    // Map order: crystals before level_id.
    EXPECT_EQ(column(db, "SELECT level_id, crystals FROM levels_status WHERE status = 1"),
              "7 1 5 2 1 3 0 4 2 5 ");
    EXPECT_EQ(text(db, "SELECT count(*) FROM levels_status"), "15");
    EXPECT_EQ(column(db, "SELECT id FROM store_status WHERE status = 6 ORDER BY id"),
              "1 11 12 21 22 31 ");
    EXPECT_EQ(text(db, "SELECT count(*) FROM store_status"), "39");
    EXPECT_EQ(column(db, "SELECT id FROM achievements_status WHERE isCompleted = 1"), "1 5 ");
    // The expected text is made by the same conversion that text() uses, so the six decimals
    // agree.
    EXPECT_EQ(text(db, "SELECT percentComplete FROM achievements_status WHERE id = 7"),
              std::to_string(12.5));
    // The query asks for facebook as well, but the expected text has no such entry: the upgraded
    // save must not hold that row.
    EXPECT_EQ(column(db, "SELECT name, value FROM configuration WHERE name IN ('credit', "
                         "'simulation', 'rating', 'tutorial', 'max_in_flight', 'version', "
                         "'updates_loaded', 'music_volume', 'facebook') ORDER BY name"),
              "credit 12345 max_in_flight 2 music_volume 7 rating 1 simulation 2 tutorial 1 "
              "updates_loaded 1 version 1.2.2 ");
    // Each entry reads name, price, status, in the order of the column names; "shareonfacebook 250
    // 1" is a deal at 250 that was already taken.
    EXPECT_EQ(column(db, "SELECT name, status, price FROM social ORDER BY id"),
              "zazozirur 250 0 shareonfacebook 250 1 watchvideo 500 0 downloadapp 1000 0 ");
    // The posts now lie in a file, so the table of that name must be gone.
    EXPECT_EQ(text(db, "SELECT count(*) FROM sqlite_master WHERE name = 'queue'"), "0");
    EXPECT_EQ(text(db, "SELECT count(*) FROM inapp"), "1");
    EXPECT_EQ(text(db, "SELECT amount FROM statistics WHERE event_id = 'boot_game'"), "40");
    EXPECT_TRUE(db.query("PRAGMA integrity_check").size() == 1);

    // What was earned before the game posted is queued, on the host of the time.
    const auto queue = parseJson(readWhole(folder.queue()).value_or(""));
    ASSERT_TRUE(queue && queue->is_array());
    std::vector<std::string> posts;
    for (const auto& action : *queue) {
        // A post is written as its target, the first parameter's name and that parameter's value.
        // dump() leaves the quotes around text and none around numbers, which is why the expected
        // host begins with a quote and the score 3000 has none.
        const auto& parameters = action["params"]["parameters"];
        EXPECT_EQ(action["command"], 11);
        EXPECT_EQ(action["params"]["method"], "POST");
        posts.push_back(action["params"]["target"].get<std::string>() + " " +
                        parameters.begin().key() + " " + parameters.begin()->dump());
    }
    const std::string unlock = "me/wobbletrek:unlock ";
    const std::string host = "\"http://old.wobbletrek.example/";
    // The posts repeat the progress checked above in a fixed order: levels 1 to 5, the owned modes
    // and powers, achievements 1 and 5, then the score and the distance. Item 1 is owned but earns
    // no post.
    EXPECT_EQ(posts, (std::vector<std::string>{
                         unlock + "level " + host + "objects/level001\"",
                         unlock + "level " + host + "objects/level002\"",
                         unlock + "level " + host + "objects/level003\"",
                         unlock + "level " + host + "objects/level004\"",
                         unlock + "level " + host + "objects/level005\"",
                         unlock + "mode " + host + "objects/mode011\"",
                         unlock + "mode " + host + "objects/mode012\"",
                         unlock + "power " + host + "objects/power021\"",
                         unlock + "power " + host + "objects/power022\"",
                         unlock + "power " + host + "objects/power031\"",
                         "me/achievements achievement " + host + "achievements/a1\"",
                         "me/achievements achievement " + host + "achievements/a5\"",
                         "me/scores score 3000",
                         "me/wobbletrek:score distance 1500",
                     }));
    // Index 13 is the last of the fourteen posts, the distance, which also carries a level and a
    // pilot. The level is a number here and not a link. Leaving out the first character of the
    // host drops the quote, since this compares the value itself and not its dump.
    EXPECT_EQ((*queue)[13]["params"]["parameters"]["level"], 5);
    EXPECT_EQ((*queue)[13]["params"]["parameters"]["pilot"], host.substr(1) + "objects/pilot201");
}

/// A later layout, the progress it holds and what an upgrade must make of it.
struct OldSave {
    std::string fixture;
    /// The social actions file the save was found with, if any.
    std::string queueBefore;
    /// A catalogue column the upgrade keeps from the old save.
    std::string_view kept;
    // Crystals and level of each open level, in pairs: "0 8" is level 8 without crystals.
    std::string unlocked;
    std::string owned;
    std::string completed;
    // Id and percentage of the achievements that are begun but not completed.
    std::string partly;
    std::string settings;
    std::string deals;
    // The first parameter of each post expected in the file. Empty means that no file may exist
    // after the upgrade.
    std::vector<std::string> posts;
};

// Holds one post with a recognisable value, which shows whether the upgrade adds to the file or
// overwrites it.
const std::string OLD_QUEUE = R"([{"command":11,"accessType":"app","params":{"target":
    "me/wobbletrek:unlock","method":"POST","parameters":{"level":"kept"}}}])";

// The first save comes with a file of posts and the second without, so both ways of treating the
// file are covered. The second has three open levels, for which the repairs alone would give
// simulation 1; it ends with 2, and with item 12 owned.
std::vector<OldSave> oldSaves() {
    return {
        {.fixture = "1.1.1.sql",
         .queueBefore = OLD_QUEUE,
         .unlocked = "1 1 2 2 3 3 4 4 5 5 6 6 7 7 0 8 1 9 2 10 ",
         .owned = "1 11 12 21 22 31 41 51 52 61 201 ",
         .completed = "3 ",
         .partly = "36 40 ",
         .settings = "credit 4200 first_install_version 1.1.4 max_in_flight 3 rating 1 "
                     "simulation 2 simulation_selected 2 sound_volume 3 tutorial 0 "
                     "updates_loaded 1 version 1.2.2 ",
         .deals = "zazozirur 250 0 tweetaboutus 250 1 watchvideo 500 0 downloadapp 1000 0 ",
         .posts = {"kept", "http://old.wobbletrek.example/objects/power051",
                   "http://old.wobbletrek.example/objects/power052"}},
        {.fixture = "1.1.4.sql",
         .kept = "googleplay_identifier",
         .unlocked = "1 1 2 2 3 3 ",
         .owned = "1 11 12 21 22 31 41 51 52 201 ",
         .completed = "13 ",
         .partly = "25 62.5 ",
         .settings = "credit 777 first_install_version 1.1.4 max_in_flight 1 rating 1 "
                     "simulation 2 simulation_selected 2 sound_volume 3 tutorial 0 "
                     "updates_loaded 1 version 1.2.2 ",
         .deals = "zazozirur 250 0 likeonfacebook 250 1 watchvideo 500 0 downloadapp 1000 0 "},
    };
}

TEST(DatabaseStep, SavesOfTheLaterLayoutsComeUpToDateWithTheirProgress) {
    for (const OldSave& old : oldSaves()) {
        SCOPED_TRACE(old.fixture);
        SaveFolder folder;
        folder.writeSave(readFixture(old.fixture));
        if (!old.queueBefore.empty()) {
            // writeWhole gives an error as its result, so false means that the file was written.
            ASSERT_FALSE(writeWhole(folder.queue(), old.queueBefore));
        }
        Start start{folder};
        EXPECT_EQ(start.run(), DatabaseLoad::opened);
        Database& db = start.database;

        // The column is left out on both sides, so the comparison holds whether or not the shipped
        // save has it.
        EXPECT_EQ(catalogue(folder.save(), old.kept),
                  catalogue(folder.folders.root(Folder::resources) / SHIPPED_DATABASE, old.kept));
        EXPECT_EQ(column(db, "SELECT level_id, crystals FROM levels_status WHERE status = 1 "
                             "ORDER BY id"),
                  old.unlocked);
        EXPECT_EQ(text(db, "SELECT count(*) FROM levels_status"), "15");
        EXPECT_EQ(column(db, "SELECT id FROM store_status WHERE status = 6 ORDER BY id"),
                  old.owned);
        EXPECT_EQ(column(db, "SELECT id FROM store_status WHERE status = 1"), "202 ");
        EXPECT_EQ(column(db, "SELECT id FROM store_status WHERE id IN (93, 94, 95) AND status = "
                             "7"),
                  "93 94 95 ");
        EXPECT_EQ(text(db, "SELECT count(*) FROM store_status"), "39");
        EXPECT_EQ(text(db, "SELECT count(*) FROM achievements_status"), "37");
        EXPECT_EQ(column(db, "SELECT id FROM achievements_status WHERE isCompleted = 1"),
                  old.completed);
        // SQL joins the two values into one text, because column() would pass over a fraction such
        // as 62.5.
        EXPECT_EQ(column(db, "SELECT id || ' ' || percentComplete FROM achievements_status "
                             "WHERE percentComplete BETWEEN 1 AND 99"),
                  old.partly);
        EXPECT_EQ(column(db, "SELECT name, value FROM configuration WHERE name IN ('credit', "
                             "'simulation', 'simulation_selected', 'rating', 'tutorial', "
                             "'max_in_flight', 'version', 'first_install_version', "
                             "'updates_loaded', 'sound_volume') ORDER BY name"),
                  old.settings);
        EXPECT_EQ(column(db, "SELECT name, status, price FROM social ORDER BY id"), old.deals);
        EXPECT_EQ(text(db, "SELECT count(*) FROM statistics"), "1");
        EXPECT_EQ(text(db, "SELECT count(*) FROM scores"), "2");
        EXPECT_TRUE(db.query("PRAGMA integrity_check").size() == 1);

        // Only the file the save came with is extended, with the magnet tiers it owned.
        if (old.posts.empty()) {
            EXPECT_FALSE(std::filesystem::exists(folder.queue()));
            continue;
        }
        const auto queue = parseJson(readWhole(folder.queue()).value_or(""));
        ASSERT_TRUE(queue && queue->is_array());
        std::vector<std::string> posts;
        // get gives the bare text without the quotes that dump would leave.
        for (const auto& action : *queue)
            posts.push_back(action["params"]["parameters"].begin()->get<std::string>());
        // The old post must come first, with the new ones added after it.
        EXPECT_EQ(posts, old.posts);
    }
}

TEST(DatabaseStep, LaterVersionsAreLeftAsTheyAre) {
    for (const std::string version : {"1.2.2", "1.3.0"}) {
        SaveFolder folder;
        {
            Start first{folder};
            first.run();
            writeRow(first.database, "version", version);
            // The upgraded saves above end with a rating of 1, so a -1 that survives shows that no
            // upgrade ran on this save.
            writeRow(first.database, "rating", "-1");
        }
        Start next{folder};
        next.run();
        EXPECT_EQ(text(next.database, "SELECT value FROM configuration WHERE name = 'version'"),
                  version);
        EXPECT_EQ(text(next.database, "SELECT value FROM configuration WHERE name = 'rating'"),
                  "-1");
    }
}

/// Runs the boot step on a copy of the fixture while the n-th write fails, or the process dies
/// at it, and gives the save as the next start finds it.
enum class Fault { fail, kill, diskWrite, diskFull, diskSync };

/// The disk's fault that stands for each of the last three.
std::optional<testing::DiskFault> diskFault(Fault fault) {
    switch (fault) {
    case Fault::diskWrite:
        return testing::DiskFault::ioError;
    case Fault::diskFull:
        return testing::DiskFault::full;
    case Fault::diskSync:
        return testing::DiskFault::syncError;
    default:
        return std::nullopt;
    }
}

// What one interrupted start left behind. The queue reads "(none)" when there is no file. reached
// is false when n lies beyond the last write, which tells the caller to stop.
struct Outcome {
    std::string save;
    std::string queue;
    bool intact;
    bool reached;
};

Outcome startWithFault(const OldSave& old, Fault fault, int n) {
    SaveFolder folder;
    folder.writeSave(readFixture(old.fixture));
    if (!old.queueBefore.empty()) {
        EXPECT_FALSE(writeWhole(folder.queue(), old.queueBefore));
    }
    int writes = 0;
    bool reached = false;
    const auto gate = [&](std::string_view sql) {
        const auto first = sql.find_first_not_of(" \n");
        const auto word = sql.substr(first, 6);
        if (word == "SELECT" || word == "PRAGMA")
            return true;
        if (++writes < n)
            return true;
        reached = true;
        // _exit runs no destructors, so nothing is closed or rolled back, as when a process is
        // killed. Status 0 reports that the n-th write was reached.
        if (fault == Fault::kill)
            ::_exit(0);
        return false;
    };
    if (fault == Fault::kill) {
        // The child has its own copy of the variables, so the flag it sets never reaches this
        // process and the exit status has to carry the answer. The database is opened in the
        // child, because a SQLite connection must not be carried across a fork.
        const pid_t child = ::fork();
        if (child == 0) {
            Start start{folder};
            start.database.setGate(gate);
            start.run();
            ::_exit(1); // the whole step ran: this n is past the last write
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        reached = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else if (const auto onDisk = diskFault(fault)) {
        // The disk itself fails the n-th write or sync, and SQLite ends the transaction.
        testing::FailingDisk disk(*onDisk);
        // Armed before the database is opened, so the count covers the whole start.
        disk.failAt(n);
        {
            // The scope closes the database while the faulty disk is still in place.
            Start start{folder};
            start.run();
        }
        reached = disk.failed();
    } else {
        Start start{folder};
        start.database.setGate(gate);
        start.run();
    }
    // The next start, now without a fault: opening and reading the save lets SQLite roll back a
    // transaction that was left unfinished. It is closed again before the contents are dumped.
    SqliteDatabase db;
    db.open(folder.save());
    const bool intact = db.integrityOk();
    db.close();
    return {.save = dump(folder.save()),
            .queue = readWhole(folder.queue()).value_or("(none)"),
            .intact = intact,
            .reached = reached};
}

TEST(DatabaseStep, AnUpgradeCutShortAtAnyWriteLeavesTheSaveBeforeOrAfter) {
    std::vector<OldSave> saves = oldSaves();
    // The fixture and the earlier queue are the fields read here, so the rest can stay empty.
    saves.insert(saves.begin(), OldSave{.fixture = "before-1.1.0.sql"});
    for (const OldSave& old : saves) {
        SCOPED_TRACE(old.fixture);
        // The save as it was before any start touched it. The two flags are left false and are not
        // compared.
        const Outcome before = [&] {
            SaveFolder folder;
            folder.writeSave(readFixture(old.fixture));
            return Outcome{.save = dump(folder.save()),
                           .queue = old.queueBefore.empty() ? "(none)" : old.queueBefore};
        }();
        // A number no upgrade reaches, so this start runs whole, repairs included.
        const Outcome after = startWithFault(old, Fault::fail, 1 << 30);
        // Guards the comparisons below, which could not tell two equal states apart.
        ASSERT_NE(before.save, after.save);

        for (const Fault fault :
             {Fault::fail, Fault::kill, Fault::diskWrite, Fault::diskFull, Fault::diskSync}) {
            SCOPED_TRACE(static_cast<int>(fault));
            // The repairs that follow the upgrade are a step of their own: cut short, they
            // leave the upgraded save, which the next start repairs.
            std::optional<std::string> upgraded;
            // The disk's writes are many: CI tries a spread of them, the whole sweep all.
            const char* sweep = std::getenv("WOBBLETREK_WRITE_SWEEP");
            // With a step of 5 the positions tried are 1, 6, 11 and so on. Faults at the gate are
            // tried at each write.
            const int stride =
                diskFault(fault) && !(sweep && std::string_view(sweep) == "all") ? 5 : 1;
            int n = 1;
            int tried = 0;
            // n is the position of the fault and tried counts the rounds; with a step of 5 they
            // differ. The loop ends when a start gets through without meeting its fault.
            for (;; n += stride, ++tried) {
                const Outcome cut = startWithFault(old, fault, n);
                if (!cut.reached)
                    break;
                EXPECT_TRUE(cut.intact) << n;
                const bool wasBefore = cut.save == before.save;
                // The first save that is neither the old nor the finished one is taken as the
                // state between upgrade and repairs. It must already carry the new version, and
                // later rounds have to match it exactly, so a second state in between fails.
                if (!wasBefore && cut.save != after.save && !upgraded) {
                    upgraded = cut.save;
                    EXPECT_NE(cut.save.find("name='version' value='1.2.2'"), std::string::npos);
                }
                // While no such save has been found the optional is empty and equals no text.
                EXPECT_TRUE(wasBefore || cut.save == after.save || cut.save == upgraded)
                    << "write " << n;
                // The queue changes only with the upgrade that earned it.
                if (wasBefore) {
                    // An old save with new posts would send them again after the next upgrade; an
                    // upgraded save without them would never send them.
                    EXPECT_EQ(cut.queue, before.queue) << n;
                } else {
                    EXPECT_EQ(cut.queue, after.queue) << n;
                }
            }
            // A loop that ended at once would have checked nothing. At the gate, n above 30 means
            // that at least thirty writes failed in turn; on the disk, n above 5 means that at
            // least the first position did.
            if (diskFault(fault))
                EXPECT_GT(n, 5) << "the upgrade writes and syncs the disk";
            else
                EXPECT_GT(n, 30) << "the upgrade makes many writes";
            // Disk positions depend on the step chosen, so the number tried is printed.
            if (diskFault(fault))
                std::cout << old.fixture << ", " << testing::faultName(*diskFault(fault)) << ": "
                          << tried << " positions tried\n";
        }
    }
}

} // namespace
} // namespace wobbletrek
