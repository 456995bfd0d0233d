/*
 * Exercises the SQLite wrapper on real database files in a scratch folder. Before each test the
 * fixture opens a new file and creates one table; `names()` reads that table back, which is how
 * the transaction test sees what survived. The locking and damage tests open a second database
 * object next to the fixture's own, since both need a file seen from a fresh connection.
 */
#include "engine/system/scratch_folder.h"
#include "engine/system/sqlite.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wobbletrek {
namespace {

class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in `SetUp` keeps the test body from running, so the tests can rely on an
        // open database with its table.
        ASSERT_TRUE(db.open(scratch / "db.sqlite", SqlOpen::create));
        ASSERT_TRUE(db.exec("CREATE TABLE configuration (name TEXT PRIMARY KEY, value);"));
    }
    std::vector<std::string> names() {
        std::vector<std::string> result;
        // Sorting makes the result independent of insertion order: `kept` comes before `outer`
        // although it is written later.
        for (const auto& row : db.query("SELECT name FROM configuration ORDER BY name"))
            result.push_back(std::get<std::string>(row.at("name")));
        return result;
    }

    // Declared before `db`, so it is destroyed after it and the folder outlives the database
    // object.
    testing::ScratchFolder scratch;
    SqliteDatabase db;
};

TEST_F(SqliteTest, ValuesAreBoundInOrderAndComeBackTyped) {
    // Pasted into the SQL instead of bound, this text would close the literal and drop the table.
    const std::string hostile = "x'); DROP TABLE configuration; --";
    ASSERT_TRUE(db.exec(
        "REPLACE INTO configuration (name, value) VALUES (?, ?), (?, ?), (?, ?), "
        "(?, ?)",
        {"big", std::int64_t{9007199254740993}, "real", 0.25, "text", hostile, "none", nullptr}));
    const auto rows = db.query("SELECT name, value FROM configuration WHERE name = ? OR name = ? "
                               "OR name = ? OR name = ? ORDER BY name",
                               {"big", "none", "real", "text"});
    ASSERT_EQ(rows.size(), 4u);
    // This is 2^53 + 1, which a double cannot hold: a detour through one would give
    // 9007199254740992.
    EXPECT_EQ(std::get<std::int64_t>(rows[0].at("value")), 9007199254740993);
    EXPECT_FALSE(rows[1].contains("value")) << "a NULL column has no entry";
    EXPECT_EQ(std::get<double>(rows[2].at("value")), 0.25);
    EXPECT_EQ(std::get<std::string>(rows[3].at("value")), hostile);

    EXPECT_TRUE(db.query("SELECT * FROM configuration WHERE name = 'absent'").empty());
    // An UPDATE run through `query` returns no rows but still takes effect, as the change count
    // shows.
    EXPECT_TRUE(db.query("UPDATE configuration SET value = 1 WHERE name = 'big'").empty());
    EXPECT_EQ(db.changes(), 1);
}

TEST_F(SqliteTest, FailuresAreToldAndNothingRunsWithoutADatabase) {
    SqlOutcome outcome;
    EXPECT_TRUE(db.query("SELECT * FROM missing", {}, &outcome).empty());
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("missing"), std::string::npos);

    db.close();
    EXPECT_FALSE(db.exec("SELECT 1"));
    EXPECT_TRUE(db.query("SELECT 1").empty());
    // Opening in `existing` mode must fail without leaving an empty file behind.
    EXPECT_FALSE(db.open(scratch / "absent.sqlite", SqlOpen::existing));
    EXPECT_FALSE(std::filesystem::exists(scratch / "absent.sqlite"));
}

TEST_F(SqliteTest, NestedTransactionsUndoOnlyTheirOwnWork) {
    {
        SqlTransaction outer(db);
        db.exec("INSERT INTO configuration VALUES ('outer', 1)");
        {
            SqlTransaction inner(db);
            db.exec("INSERT INTO configuration VALUES ('inner', 1)");
        } // left without a commit
        {
            SqlTransaction kept(db);
            db.exec("INSERT INTO configuration VALUES ('kept', 1)");
            // Committing the inner scope makes its row visible to the outer one, but the row lasts
            // only if the outer scope commits too.
            EXPECT_TRUE(kept.commit());
            EXPECT_TRUE(kept.committed());
        }
        EXPECT_EQ(names(), (std::vector<std::string>{"kept", "outer"}));
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"kept", "outer"}));
    {
        SqlTransaction dropped(db);
        // The delete belongs to `dropped`, which ends without a commit, so both rows are back
        // afterwards.
        db.exec("DELETE FROM configuration");
        SqlTransaction inner(db);
        EXPECT_TRUE(inner.commit()) << "an inner commit is undone with its outer scope";
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"kept", "outer"}));
}

TEST_F(SqliteTest, ALockHeldElsewhereReadsAsBusy) {
    SqliteDatabase other;
    ASSERT_TRUE(other.open(scratch / "db.sqlite"));
    // An exclusive transaction takes the file's lock at once, before any write, so the insert
    // through `db` finds it locked.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    const auto outcome = db.exec("INSERT INTO configuration VALUES ('late', 1)");
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.busy);
    other.exec("ROLLBACK");
    EXPECT_TRUE(db.exec("INSERT INTO configuration VALUES ('late', 1)"));
}

TEST_F(SqliteTest, IntegrityCheckTellsASoundFileFromADamagedOne) {
    EXPECT_TRUE(db.integrityOk());
    db.close();
    std::ofstream(scratch / "damaged.sqlite") << std::string(4096, 'x');
    SqliteDatabase damaged;
    // SQLite does not read the file's header on opening, so even 4096 letters open well and the
    // damage shows only in the check.
    ASSERT_TRUE(damaged.open(scratch / "damaged.sqlite"));
    std::vector<std::string> problems;
    EXPECT_FALSE(damaged.integrityOk(&problems));
    EXPECT_FALSE(problems.empty());
}

} // namespace
} // namespace wobbletrek
