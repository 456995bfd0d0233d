/*
 * Drives the database layer against real SQLite files in a temporary folder tree made anew for
 * each test. The fixture plays the installed program: it writes a shipped database under
 * resources, and loadDB then copies, opens, replaces or refuses the save under documents. Tests
 * read the outcome from the returned DatabaseLoad, from the files left on disk and from the text
 * gathered in the log and error streams. Later tests cover nested transactions, refused statements
 * and injected disk faults, and the last one checks how the logger cuts and escapes lines.
 */
#include "engine/system/files.h"
#include "shell/database.h"
#include "shell/logger.h"
#include "support/failing_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wobbletrek {
namespace {

namespace fs = std::filesystem;

const DatabasePaths PATHS{.resourcePath = "app/database/db.sqlite", .documentsPath = "db.sqlite"};

// Members are initialised in the order they are declared, before the constructor body runs. So
// root_ must stay ahead of folders_, which is built from it, and log_ ahead of logger_, which is
// given it.
class DatabaseTest : public ::testing::Test {
protected:
    // The documents folder is left empty, so the first loadDB of a test finds no save and copies
    // the shipped file. That file holds one row, version 1.2.2, which the later row counts and
    // version checks rely on.
    DatabaseTest() {
        fs::create_directories(root_ / "resources/app/database");
        fs::create_directories(root_ / "documents");
        SqliteDatabase shipped;
        shipped.open(root_ / "resources/app/database/db.sqlite", SqlOpen::create);
        shipped.exec("CREATE TABLE configuration (name TEXT PRIMARY KEY, value);"
                     "INSERT INTO configuration VALUES ('version', '1.2.2')");
    }
    ~DatabaseTest() override { fs::remove_all(root_); }

    // mkdtemp replaces the six X characters inside the buffer it is given and returns that same
    // buffer, so the pattern must be a writable string. The returned path copies the characters
    // before the string goes away.
    static fs::path makeRoot() {
        std::string pattern = (fs::temp_directory_path() / "wobbletrek-db-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }

    fs::path save() const { return root_ / "documents/db.sqlite"; }
    void writeSave(const std::string& bytes) const { std::ofstream(save()) << bytes; }
    // An absent row reads as an empty string. A value that is not text makes std::get throw, so
    // rows tested through this helper must hold strings.
    std::string version(Database& db) {
        const auto rows = db.query("SELECT value FROM configuration WHERE name = 'version'");
        return rows.empty() ? "" : std::get<std::string>(rows.front().at("value"));
    }

    fs::path root_ = makeRoot();
    Folders folders_{{.resources = root_ / "resources",
                      .documents = root_ / "documents",
                      .temporary = root_ / "temporary"}};
    std::ostringstream log_;
    Logger logger_{true, log_};
    std::ostringstream errors_;
};

// Two Database objects stand for two runs of the program over one documents folder. The inner
// scope ends the first run, and the value it wrote tells whether the second kept the file or
// copied the shipped one again.
TEST_F(DatabaseTest, TheFirstRunCopiesTheShippedFileAndLaterRunsKeepTheirs) {
    {
        Database db(folders_, logger_, errors_);
        EXPECT_EQ(db.loadDB(PATHS), DatabaseLoad::copied);
        EXPECT_EQ(readWhole(save()), readWhole(root_ / "resources/app/database/db.sqlite"));
        db.exec("UPDATE configuration SET value = ? WHERE name = 'version'",
                {SqlValue(std::string("secret-9"))});
        // Closing twice is allowed: the second call only logs that the database is already closed,
        // as the expected log text below shows.
        db.closeDB();
        db.closeDB();
    }
    EXPECT_NE(log_.str().find("DATABASE NOT PRESENT: COPYING\nDATABASE COPY DONE\nDATABASE OPEN\n"),
              std::string::npos);
    EXPECT_NE(log_.str().find("DATABASE CLOSE\nDATABASE ALREADY CLOSED\n"), std::string::npos);
    // Bound values stay out of the log.
    EXPECT_EQ(log_.str().find("secret-9"), std::string::npos);
    EXPECT_EQ(fs::directory_iterator(root_ / "documents")->path().filename(), "db.sqlite");

    Database again(folders_, logger_, errors_);
    EXPECT_EQ(again.loadDB(PATHS), DatabaseLoad::opened);
    EXPECT_EQ(version(again), "secret-9");
    EXPECT_TRUE(again.query("SELECT * FROM configuration WHERE name = 'none'").empty());
    // A statement that yields no rows can go through query too, and gives an empty result. The
    // error stream checked next stays empty, so neither an empty SELECT nor this UPDATE counts as
    // a failure.
    EXPECT_TRUE(again.query("UPDATE configuration SET value = '1'").empty());
    EXPECT_EQ(errors_.str(), "");
}

// Each pass overwrites the save left by the pass before, so the same folder gathers three damaged
// files in turn while every load still ends with a fresh copy of the shipped database.
TEST_F(DatabaseTest, ADamagedSaveIsSetAsideAndANewOneBegins) {
    std::string sound;
    {
        Database db(folders_, logger_, errors_);
        db.loadDB(PATHS);
    }
    sound = readWhole(save()).value();
    // An SQLite header is 100 bytes long, so the third case starts with a whole, valid header and
    // has nothing behind it. Looking at the header alone would take that file for a sound one.
    const std::string damaged[] = {"", "not a database at all, just text", sound.substr(0, 100)};
    int n = 0;
    for (const std::string& bytes : damaged) {
        writeSave(bytes);
        // Clearing the stream makes the message check below speak of this pass only; the text of
        // an earlier pass would otherwise satisfy it.
        errors_.str("");
        Database db(folders_, logger_, errors_);
        EXPECT_EQ(db.loadDB(PATHS), DatabaseLoad::replacedDamaged) << n;
        EXPECT_EQ(version(db), "1.2.2");
        // The first file set aside gets the plain suffix and later ones are numbered from 2: n = 0
        // gives .damaged, n = 1 gives .damaged-2 and n = 2 gives .damaged-3.
        const fs::path aside =
            root_ / (n == 0 ? "documents/db.sqlite.damaged"
                            : "documents/db.sqlite.damaged-" + std::to_string(n + 1));
        EXPECT_EQ(readWhole(aside), bytes) << "each damaged file is kept, none overwritten";
        EXPECT_NE(errors_.str().find("damaged"), std::string::npos);
        ++n;
    }
}

// A fifo opened for plain reading blocks until a writer comes, and here none does. The load
// therefore has to learn the kind of the entry before it tries to read its bytes.
TEST_F(DatabaseTest, APipeOrAFolderUnderTheSavesNameIsSetAsideAndANewGameBegins) {
    for (const bool pipe : {true, false}) {
        // Emptying the folder frees the name db.sqlite.damaged. Without this the second pass would
        // find it taken by the pipe, and the folder would not land under the name checked below.
        fs::remove_all(root_ / "documents");
        fs::create_directories(root_ / "documents");
        if (pipe)
            ASSERT_EQ(::mkfifo(save().c_str(), 0600), 0);
        else
            fs::create_directories(save());
        errors_.str("");
        Database db(folders_, logger_, errors_);
        EXPECT_EQ(db.loadDB(PATHS), DatabaseLoad::replacedDamaged) << pipe;
        EXPECT_EQ(version(db), "1.2.2");
        const auto aside = fs::symlink_status(root_ / "documents/db.sqlite.damaged");
        EXPECT_EQ(pipe ? fs::is_fifo(aside) : fs::is_directory(aside), true);
        const std::string said = errors_.str();
        EXPECT_NE(said.find("is not a file"), std::string::npos) << said;
        // One newline means one message: a save of the wrong kind is reported once, not again by
        // each step of the load.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// A save that exists but cannot be opened may be perfectly sound, so it must be neither replaced
// nor renamed. The root user reads files whatever their mode, which would make the setup
// meaningless, hence the skip.
TEST_F(DatabaseTest, ASaveThatCannotBeReadNowIsLeftAlone) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the file modes do not bind this user";
    {
        Database db(folders_, logger_, errors_);
        db.loadDB(PATHS);
    }
    const auto bytes = readWhole(save());
    fs::permissions(save(), fs::perms::none);
    Database db(folders_, logger_, errors_);
    EXPECT_EQ(db.loadDB(PATHS), DatabaseLoad::unavailable);
    EXPECT_FALSE(db.isOpen());
    // The owner's rights have to come back before the bytes can be read for the comparison with
    // those taken earlier.
    fs::permissions(save(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readWhole(save()), bytes);
    EXPECT_FALSE(fs::exists(root_ / "documents/db.sqlite.damaged"));
    EXPECT_NE(errors_.str().find("cannot be read"), std::string::npos);
}

// A lock held by another connection is a passing state, not damage, so the load reports
// unavailable and sets nothing aside.
TEST_F(DatabaseTest, ALockedSaveIsLeftAlone) {
    {
        Database db(folders_, logger_, errors_);
        db.loadDB(PATHS);
    }
    SqliteDatabase other;
    other.open(save());
    // The exclusive transaction is never committed here, so its lock lasts as long as the
    // connection named other, which outlives db because it is declared first.
    other.exec("BEGIN EXCLUSIVE");
    Database db(folders_, logger_, errors_);
    EXPECT_EQ(db.loadDB(PATHS), DatabaseLoad::unavailable);
    EXPECT_FALSE(fs::exists(root_ / "documents/db.sqlite.damaged"));
    EXPECT_NE(errors_.str().find("locked"), std::string::npos);
}

// The row count tells what was kept. It starts at 1 for the version row, becomes 3 with a and b,
// and must stay 3 through the failed scope and the abandoned one.
TEST_F(DatabaseTest, TransactionsNestAndAFailedStatementSpoilsTheWhole) {
    Database db(folders_, logger_, errors_);
    db.loadDB(PATHS);
    const auto count = [&] {
        return std::get<std::int64_t>(
            db.query("SELECT count(*) AS n FROM configuration").front().at("n"));
    };
    {
        Database::Transaction outer(db);
        db.exec("INSERT INTO configuration VALUES ('a', 1)");
        {
            Database::Transaction inner(db);
            db.exec("INSERT INTO configuration VALUES ('b', 1)");
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(outer.commit());
        EXPECT_TRUE(outer.committed());
    }
    EXPECT_EQ(count(), 3);
    {
        Database::Transaction outer(db);
        db.exec("INSERT INTO configuration VALUES ('c', 1)");
        {
            Database::Transaction inner(db);
            // The table does not exist, so this statement fails inside the inner scope. The
            // failure also reaches the outer scope: its commit returns false, and row c, inserted
            // before the error, is lost with the rest.
            db.exec("INSERT INTO nowhere VALUES (1)");
            EXPECT_FALSE(inner.commit());
        }
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(count(), 3);
    {
        // Leaving a scope without calling commit rolls its statements back, so row d disappears
        // when this object is destroyed.
        Database::Transaction abandoned(db);
        db.exec("INSERT INTO configuration VALUES ('d', 1)");
    }
    EXPECT_EQ(count(), 3);
}

// Each refused write counts as a failure, but the player-facing message appears once, or a full
// disk would repeat it at every save.
TEST_F(DatabaseTest, AFailedWriteIsToldOnce) {
    Database db(folders_, logger_, errors_);
    db.loadDB(PATHS);
    // The gate is asked about each statement's text, and false makes the statement fail. Reads
    // still pass, so only writes are hit.
    db.setGate([](std::string_view sql) { return sql.starts_with("SELECT"); });
    EXPECT_FALSE(db.exec("INSERT INTO configuration VALUES ('a', 1)"));
    EXPECT_FALSE(db.exec("INSERT INTO configuration VALUES ('b', 1)"));
    EXPECT_EQ(db.failures(), 2);
    std::string said = errors_.str();
    EXPECT_NE(said.find("could not be written"), std::string::npos);
    // The first and the last occurrence share one position, which proves that the text is there
    // exactly once.
    EXPECT_EQ(said.find("could not be written"), said.rfind("could not be written"));
}

TEST_F(DatabaseTest, ACommitThatFailsIsALostWriteToo) {
    Database db(folders_, logger_, errors_);
    db.loadDB(PATHS);
    // A full disk often shows only when the changes of a scope reach the file.
    db.setGate([](std::string_view sql) { return sql != "COMMIT"; });
    {
        Database::Transaction scope(db);
        EXPECT_TRUE(db.exec("INSERT INTO configuration VALUES ('a', 1)"));
        EXPECT_FALSE(scope.commit());
        EXPECT_FALSE(scope.committed());
    }
    EXPECT_EQ(db.failures(), 1);
    // The insert itself had succeeded, so only a rollback after the refused COMMIT explains why
    // the row is gone.
    EXPECT_TRUE(db.query("SELECT * FROM configuration WHERE name = 'a'").empty());
    EXPECT_NE(errors_.str().find("could not be written"), std::string::npos);
}

// SQLite rolls the whole transaction back by itself when a write fails on the disk; the
// statements after it must not then run on their own and be kept.
TEST_F(DatabaseTest, AScopeHitByAFailingDiskKeepsNoneOfItsStatements) {
    // For each kind of fault, n moves the failing disk operation one step later on every pass, so
    // the scope is broken at each point it can be. The sweep for that fault ends with the first
    // pass in which no operation failed.
    for (const auto fault :
         {testing::DiskFault::ioError, testing::DiskFault::full, testing::DiskFault::syncError}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(testing::faultName(fault)) + " at " + std::to_string(n));
            fs::remove(save());
            testing::FailingDisk disk(fault);
            Database db(folders_, logger_, errors_);
            db.loadDB(PATHS);
            // The fault is armed only after loadDB, so copying and opening the save are not what
            // it hits.
            disk.failAt(n);
            bool committed = false;
            {
                Database::Transaction scope(db);
                // Rows large enough to take pages of their own, so the journal is written
                // between the statements.
                for (const char* name : {"a", "b", "c", "d"})
                    db.exec("INSERT INTO configuration VALUES (?, ?)",
                            {std::string(name), std::string(5000, 'x')});
                committed = scope.commit();
            }
            // The fault is switched off before the checks, since the query and the next scope need
            // a working disk.
            disk.failAt(0);
            const auto kept =
                db.query("SELECT name FROM configuration WHERE name != 'version'").size();
            EXPECT_EQ(kept, committed ? 4U : 0U);
            // The mark of a lost transaction must end with its scope; if it stayed set, the
            // following scope could not commit.
            EXPECT_FALSE(db.transactionLost());
            // The connection goes on: the next scope is kept.
            {
                Database::Transaction next(db);
                db.exec("INSERT INTO configuration VALUES ('e', 1)");
                EXPECT_TRUE(next.commit());
            }
            EXPECT_EQ(db.query("SELECT name FROM configuration WHERE name = 'e'").size(), 1U);
            if (!disk.failed())
                break;
            // Stops the sweep if the scope never runs free of faults, which would otherwise loop
            // for ever.
            ASSERT_LT(n, 60);
        }
    }
}

// Leaving documentsPath empty makes loadDB fail before any connection exists. After that even a
// harmless SELECT gives no rows, and exec returns false instead of throwing.
TEST_F(DatabaseTest, WithoutAConnectionNothingRuns) {
    Database db(folders_, logger_, errors_);
    EXPECT_EQ(db.loadDB({.resourcePath = "app/database/db.sqlite"}), DatabaseLoad::failed);
    EXPECT_NE(log_.str().find("database.dbInit MISSING PARAMETER"), std::string::npos);
    EXPECT_TRUE(db.query("SELECT 1").empty());
    EXPECT_FALSE(db.exec("SELECT 1"));
}

TEST(LoggerTest, PrintsOnlyWhenOnAndCutsLongLines) {
    std::ostringstream out;
    Logger(false, out).log("quiet");
    EXPECT_EQ(out.str(), "");
    Logger on(true, out);
    on.log(std::string(1000, 'a'));
    // One character over the limit: the 1001st is dropped, while the line of exactly 1000 above is
    // printed whole.
    on.log(std::string(1001, 'b'));
    EXPECT_EQ(out.str(), std::string(1000, 'a') + "\n" + std::string(1000, 'b') + "\n");

    // What came from outside cannot steer the terminal nor forge a line.
    out.str("");
    // Control bytes come out as visible text: 1b becomes \x1b, carriage return, newline and tab
    // become \r, \n and \t, and 7f becomes \x7f. A backslash already in the text is not doubled,
    // and the bytes c3 a9, UTF-8 for one letter, pass unchanged.
    on.log(
        "time --> RESPONSE TIME: \x1b[2J\x1b]0;owned\x07 1\r\nDATABASE OPEN\t\\x1b \x7f\xc3\xa9");
    EXPECT_EQ(out.str(), "time --> RESPONSE TIME: \\x1b[2J\\x1b]0;owned\\x07 1\\r\\nDATABASE "
                         "OPEN\\t\\x1b \\x7f\xc3\xa9\n");
    // Printable text is printed as it stands: a reply's escaped quote keeps its one backslash.
    out.str("");
    on.log(R"(time --> RESPONSE TIME: {"at":"12\/31","q":"\"x\""})");
    EXPECT_EQ(out.str(), R"(time --> RESPONSE TIME: {"at":"12\/31","q":"\"x\""})"
                         "\n");
}

} // namespace
} // namespace wobbletrek
