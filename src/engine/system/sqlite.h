/// The SQLite binding: one database file, statements with values bound in order, and savepoints.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace wobbletrek {

/// A value bound to a placeholder or read from a column. Blobs are read as text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

/// One row: column name to value. A NULL column has no entry.
using SqlRow = std::map<std::string, SqlValue, std::less<>>;

enum class SqlOpen { existing, create };

/// What a statement came to. `code` is SQLite's primary result code.
struct SqlOutcome {
    bool ok = true;
    int code = 0;
    std::string error;
    /// The database was busy or locked by another connection.
    bool busy = false;

    explicit operator bool() const { return ok; }
};

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    ~SqliteDatabase() { close(); }

    /// Closes any open file first. With `SqlOpen::existing` a missing file is an error.
    SqlOutcome open(const std::filesystem::path& path, SqlOpen mode = SqlOpen::existing);
    bool isOpen() const { return db_ != nullptr; }
    void close();

    /// Runs every statement of `sql`; the values are bound in order to the placeholders, each
    /// statement taking as many as it has.
    SqlOutcome exec(std::string_view sql, std::span<const SqlValue> values = {});
    SqlOutcome exec(std::string_view sql, std::initializer_list<SqlValue> values) {
        return exec(sql, std::span<const SqlValue>(values.begin(), values.size()));
    }

    /// The rows of the statement, in order; those read before a failure, which `outcome` tells.
    std::vector<SqlRow> query(std::string_view sql, std::span<const SqlValue> values = {},
                              SqlOutcome* outcome = nullptr);
    std::vector<SqlRow> query(std::string_view sql, std::initializer_list<SqlValue> values,
                              SqlOutcome* outcome = nullptr) {
        return query(sql, std::span<const SqlValue>(values.begin(), values.size()), outcome);
    }

    /// True when `PRAGMA integrity_check` finds the file sound; `problems` gets its lines else.
    bool integrityOk(std::vector<std::string>* problems = nullptr);

    /// The rows that the last statement changed.
    int changes() const;

    /// The text of the last error of this connection.
    std::string lastError() const;

    /// True while a scope is open whose transaction SQLite has already ended by itself (an I/O
    /// error or a full disk rolls the whole transaction back). Until the outermost scope ends,
    /// every statement is refused: run outside any transaction, it would be kept on its own.
    bool transactionLost() const { return lost_; }

private:
    friend class SqlTransaction;
    SqlOutcome outcome(int code) const;
    std::vector<SqlRow> run(std::string_view sql, std::span<const SqlValue> values, SqlOutcome& out,
                            bool control);
    /// Notes a scope whose transaction is gone, and forgets it once no scope is open.
    void watchTransaction();
    sqlite3* db_ = nullptr;
    int savepoints_ = 0;
    bool lost_ = false;
};

/// A scope whose statements all count or none: a savepoint, so scopes nest. Left without
/// `commit`, or when the commit fails, everything since it began is undone.
class SqlTransaction {
public:
    explicit SqlTransaction(SqliteDatabase& db);
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction();

    /// Keeps the work; true when it was kept. Only an outer commit makes it durable.
    bool commit();
    void rollback();
    bool committed() const { return state_ == State::committed; }
    /// False when the savepoint could not even be made (no database open).
    bool began() const { return state_ != State::failed; }

private:
    enum class State { open, committed, rolledBack, failed };
    SqliteDatabase& db_;
    std::string name_;
    State state_ = State::open;
};

} // namespace wobbletrek
