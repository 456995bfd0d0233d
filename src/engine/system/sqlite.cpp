/*
 * Wraps one SQLite connection and builds nested all-or-nothing scopes from savepoints. exec and
 * query lead to run, which prepares, binds and steps each statement in turn; afterwards
 * watchTransaction compares SQLite's state with the count of open scopes. SqlTransaction shares
 * that count and the lost_ flag with its database, and sends its own savepoint statements straight
 * to run. Scopes must end in the reverse order of their opening, and before the database is closed
 * or moved.
 */
#include "engine/system/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace wobbletrek {
namespace {

/// Another process may hold the file for a moment; waiting longer would stall a frame.
inline constexpr int BUSY_TIMEOUT_MS = 100;

// Owns a prepared statement, so every way out of the loop in run finalizes it. get() returns a
// reference because sqlite3_prepare_v2 writes the pointer through its address; finalizing a null
// pointer does nothing.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }
    sqlite3_stmt*& get() { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// `index` counts from 1, as SQLite numbers placeholders. SQLITE_TRANSIENT makes SQLite copy the
// text, so the value need not outlive the call.
int bind(sqlite3_stmt* statement, int index, const SqlValue& value) {
    return std::visit(
        [&](const auto& held) -> int {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::nullptr_t>)
                return sqlite3_bind_null(statement, index);
            else if constexpr (std::is_same_v<Held, std::int64_t>)
                return sqlite3_bind_int64(statement, index, held);
            else if constexpr (std::is_same_v<Held, double>)
                return sqlite3_bind_double(statement, index, held);
            else
                return sqlite3_bind_text(statement, index, held.data(),
                                         static_cast<int>(held.size()), SQLITE_TRANSIENT);
        },
        value);
}

// Columns with the same name share one entry and the later non-NULL one wins, so a join selecting
// two "id" columns needs aliases.
SqlRow readRow(sqlite3_stmt* statement) {
    SqlRow row;
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER:
            row[name] = static_cast<std::int64_t>(sqlite3_column_int64(statement, i));
            break;
        case SQLITE_FLOAT:
            row[name] = sqlite3_column_double(statement, i);
            break;
        case SQLITE_NULL:
            break;
        default: {
            // The blob is fetched before its length, the order SQLite asks for. A zero-length blob
            // comes back as a null pointer, hence the empty text in its place.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
            row[name] = std::string(bytes ? bytes : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
        }
        }
    }
    return row;
}

} // namespace

// The source is left closed, with no scopes, so its destructor has nothing to release.
SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), savepoints_(std::exchange(other.savepoints_, 0)),
      lost_(std::exchange(other.lost_, false)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        savepoints_ = std::exchange(other.savepoints_, 0);
        lost_ = std::exchange(other.lost_, false);
    }
    return *this;
}

SqlOutcome SqliteDatabase::open(const std::filesystem::path& path, SqlOpen mode) {
    close();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX |
                      (mode == SqlOpen::create ? SQLITE_OPEN_CREATE : 0);
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails. Its message is copied first,
        // since closing the handle frees that text.
        SqlOutcome failed{
            .ok = false, .code = code, .error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
        sqlite3_close(db_);
        db_ = nullptr;
        return failed;
    }
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
    sqlite3_extended_result_codes(db_, 0);
    return {};
}

void SqliteDatabase::close() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    savepoints_ = 0;
    lost_ = false;
}

// The low byte is the primary code: an extended 266 (0x10A) gives 10, SQLITE_IOERR. The message is
// the connection's latest, so this must run before another call on the connection replaces it.
SqlOutcome SqliteDatabase::outcome(int code) const {
    const int primary = code & 0xff;
    if (primary == SQLITE_OK || primary == SQLITE_DONE || primary == SQLITE_ROW)
        return {};
    return {.ok = false,
            .code = primary,
            .error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code),
            .busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

SqlOutcome SqliteDatabase::exec(std::string_view sql, std::span<const SqlValue> values) {
    SqlOutcome result;
    query(sql, values, &result);
    return result;
}

std::vector<SqlRow> SqliteDatabase::query(std::string_view sql, std::span<const SqlValue> values,
                                          SqlOutcome* result) {
    SqlOutcome ignored;
    SqlOutcome& out = result ? *result : ignored;
    auto rows = run(sql, values, out, false);
    // Checked after each call, so a rollback that SQLite made by itself is noticed before the next
    // statement could run outside the transaction.
    watchTransaction();
    return rows;
}

// Autocommit is off while a transaction is open. If it is on although scopes are counted, SQLite
// has ended the transaction. Once set, lost_ stays until the count returns to 0.
void SqliteDatabase::watchTransaction() {
    if (!db_ || savepoints_ == 0)
        lost_ = false;
    else if (sqlite3_get_autocommit(db_) != 0)
        lost_ = true;
}

// Runs the statements one after another and stops at the first failure; those before it keep their
// effect unless a surrounding scope undoes them. `control` marks a scope's own savepoint
// statements, which are exempt from the refusal after a lost transaction.
std::vector<SqlRow> SqliteDatabase::run(std::string_view sql, std::span<const SqlValue> values,
                                        SqlOutcome& out, bool control) {
    std::vector<SqlRow> rows;
    out = {};
    if (!db_) {
        out = {.ok = false, .code = SQLITE_MISUSE, .error = "no database is open"};
        return rows;
    }
    if (lost_ && !control) {
        out = {.ok = false,
               .code = SQLITE_ABORT,
               .error = "the transaction was rolled back after an earlier failure"};
        return rows;
    }
    const char* next = sql.data();
    const char* end = sql.data() + sql.size();
    // Counts the values used across all statements. With "INSERT INTO t VALUES(?,?); DELETE FROM t
    // WHERE a=?" and three values, the insert takes the first two and the delete the third.
    // Placeholders without a value stay NULL, and surplus values are ignored.
    std::size_t bound = 0;
    while (next < end) {
        Statement statement;
        const char* tail = nullptr;
        int code =
            sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &statement.get(), &tail);
        if (code != SQLITE_OK) {
            out = outcome(code);
            return rows;
        }
        // `tail` points just past the statement compiled, which is where the next round starts.
        next = tail;
        if (!statement.get())
            continue; // a comment or blank text
        const int wanted = sqlite3_bind_parameter_count(statement.get());
        for (int i = 1; i <= wanted && bound < values.size(); ++i, ++bound) {
            if ((code = bind(statement.get(), i, values[bound])) != SQLITE_OK) {
                out = outcome(code);
                return rows;
            }
        }
        while ((code = sqlite3_step(statement.get())) == SQLITE_ROW)
            rows.push_back(readRow(statement.get()));
        if (code != SQLITE_DONE) {
            out = outcome(code);
            return rows;
        }
    }
    return rows;
}

bool SqliteDatabase::integrityOk(std::vector<std::string>* problems) {
    SqlOutcome result;
    const auto rows = query("PRAGMA integrity_check", std::span<const SqlValue>(), &result);
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        for (const auto& [column, value] : row) {
            if (const auto* text = std::get_if<std::string>(&value))
                lines.push_back(*text);
        }
    }
    const bool sound = result.ok && lines.size() == 1 && lines.front() == "ok";
    if (!result.ok)
        lines.push_back(result.error);
    if (problems && !sound)
        *problems = std::move(lines);
    return sound;
}

int SqliteDatabase::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

// A scope's rollback runs statements of its own and so replaces this text; the copy in SqlOutcome
// stays as it was.
std::string SqliteDatabase::lastError() const {
    return db_ ? sqlite3_errmsg(db_) : "no database is open";
}

// The savepoint is named after its depth: wobbletrek_1 for the outermost, wobbletrek_2 inside it.
// A scope that fails to begin is not counted, so its commit returns false and its destructor does
// nothing.
SqlTransaction::SqlTransaction(SqliteDatabase& db)
    : db_(db), name_("wobbletrek_" + std::to_string(db.savepoints_ + 1)) {
    // Inside a transaction that is already gone a new scope could only begin another one.
    SqlOutcome begun;
    if (!db_.lost_ && (db_.run("SAVEPOINT " + name_, {}, begun, true), begun.ok))
        ++db_.savepoints_;
    else
        state_ = State::failed;
}

SqlTransaction::~SqlTransaction() {
    rollback();
}

// Calling it again changes nothing and repeats the result: true after a commit, false after a
// rollback or a failed start.
bool SqlTransaction::commit() {
    if (state_ != State::open)
        return committed();
    SqlOutcome released;
    if (db_.lost_ || (db_.run("RELEASE SAVEPOINT " + name_, {}, released, true), !released.ok)) {
        rollback();
        return false;
    }
    // Lowered before watchTransaction looks: releasing the outermost savepoint turns autocommit
    // on, which with the count still at 1 would be taken for a lost transaction.
    --db_.savepoints_;
    // A commit that fails may leave the transaction open or end it; only the outermost tells.
    db_.watchTransaction();
    state_ = State::committed;
    return true;
}

void SqlTransaction::rollback() {
    if (state_ != State::open)
        return;
    // Rolling back to a savepoint keeps it open; releasing it then ends it. A transaction that
    // SQLite has already rolled back has no savepoint left to go back to.
    db_.watchTransaction();
    if (!db_.lost_) {
        SqlOutcome ignored;
        db_.run("ROLLBACK TO SAVEPOINT " + name_, {}, ignored, true);
        db_.run("RELEASE SAVEPOINT " + name_, {}, ignored, true);
    }
    // Counted down even when the transaction was lost. An inner scope going from 2 to 1 leaves
    // lost_ set, so the outer commit fails too; the outermost reaches 0 and the check below clears
    // the flag, so new work can begin.
    --db_.savepoints_;
    db_.watchTransaction();
    state_ = State::rolledBack;
}

} // namespace wobbletrek
