/// The one connection to the player's save file: placed on the first run, set aside when damaged,
/// and the statements and transactions that every owner of a table runs through it.
#pragma once

#include "engine/system/folders.h"
#include "engine/system/sqlite.h"
#include "shell/logger.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

struct DatabasePaths {
    /// The shipped file, relative to the resource folder.
    std::string resourcePath;
    /// The player's file, relative to the documents folder.
    std::string documentsPath;
};

/// How `loadDB` went.
enum class DatabaseLoad {
    /// The player's file was there and opened.
    opened,
    /// There was none: the shipped file was copied into place and opened.
    copied,
    /// The player's file was not a sound database: it was set aside and a new one copied.
    replacedDamaged,
    /// The file is there but cannot be used now (locked, or not readable): it is left alone.
    unavailable,
    /// A path was missing, or the shipped file could not be read or copied.
    failed,
};

/// Where a damaged save is moved: the first free name of "db.sqlite.damaged", ".damaged-2", ...
std::filesystem::path damagedName(const std::filesystem::path& save);

class Database {
public:
    /// Problems the player's save has are told on `errors` as well as in the log.
    Database(const Folders& folders, const Logger& logger);
    Database(const Folders& folders, const Logger& logger, std::ostream& errors);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    DatabaseLoad loadDB(const DatabasePaths& paths);
    void closeDB();
    bool isOpen() const { return db_.isOpen(); }
    /// The player's file, once `loadDB` has formed it.
    const std::optional<std::filesystem::path>& path() const { return path_; }

    /// Runs a statement, its values bound in order; without a connection nothing runs.
    SqlOutcome exec(std::string_view sql, std::span<const SqlValue> values = {});
    SqlOutcome exec(std::string_view sql, std::initializer_list<SqlValue> values) {
        return exec(sql, std::span<const SqlValue>(values.begin(), values.size()));
    }
    /// The rows of a statement; an empty list without a connection or when it fails at once.
    std::vector<SqlRow> query(std::string_view sql, std::span<const SqlValue> values = {},
                              SqlOutcome* outcome = nullptr);
    std::vector<SqlRow> query(std::string_view sql, std::initializer_list<SqlValue> values,
                              SqlOutcome* outcome = nullptr) {
        return query(sql, std::span<const SqlValue>(values.begin(), values.size()), outcome);
    }

    /// A scope whose statements all count or none. Scopes nest; a statement that fails inside
    /// any of them spoils the whole, and only the outermost commit makes the work durable.
    class Transaction {
    public:
        explicit Transaction(Database& database);
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        /// True when the work was kept: nothing failed since the scope began and the commit
        /// went through. Otherwise everything since it began is undone.
        bool commit();
        void rollback() { transaction_.rollback(); }
        bool committed() const { return transaction_.committed(); }

    private:
        Database& database_;
        SqlTransaction transaction_;
        int failuresAtStart_;
    };

    /// True while an open scope's transaction was already ended by SQLite after a failure.
    bool transactionLost() const { return db_.transactionLost(); }

    /// Tells the player, once per text, of a value in the save that the game cannot use and
    /// has set aside or refused.
    void damaged(std::string_view text);

    /// Statements that failed on this connection so far.
    int failures() const { return failures_; }

    /// A gate before every statement, for tests that fail or cut off the n-th write. Returning
    /// false fails the statement as a full disk would.
    using Gate = std::function<bool(std::string_view sql)>;
    void setGate(Gate gate) { gate_ = std::move(gate); }

private:
    DatabaseLoad place(const std::filesystem::path& save, const DatabasePaths& paths);
    /// Moves what stands under the save's name aside and begins a new game.
    DatabaseLoad setAside(const DatabasePaths& paths, std::string_view why);
    bool copyShipped(const std::filesystem::path& save, const DatabasePaths& paths);
    enum class Health { sound, damaged, unavailable };
    Health check();
    SqlOutcome run(std::string_view sql, std::span<const SqlValue> values,
                   std::vector<SqlRow>* rows);
    void report(std::string_view text) const;
    /// Tells the player, once per connection, that a change did not reach the save.
    void lostWrite(std::string_view reason);

    const Folders& folders_;
    const Logger& logger_;
    std::ostream* errors_;
    SqliteDatabase db_;
    std::optional<std::filesystem::path> path_;
    Gate gate_;
    int failures_ = 0;
    bool failureReported_ = false;
    std::set<std::string, std::less<>> damagesTold_;
};

} // namespace wobbletrek
