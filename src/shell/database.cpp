/*
 * Opens the player's save, judges whether it can be used, and carries the SQL of the rest of the
 * game. Loading goes from place(), which finds the file or copies the shipped one, through opening
 * to check(); only a save judged damaged, or one that is no regular file, is moved aside and
 * replaced, while one that is merely locked or unreadable stays untouched. Later statements pass
 * through run(), which counts failures, and a Transaction compares that count at its start and end
 * to decide whether it may commit.
 */
#include "shell/database.h"

#include "engine/system/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

namespace wobbletrek {
namespace {

// SQLite's primary result codes that this file tells apart.
inline constexpr int SQLITE_CORRUPT_CODE = 11;
// run() puts this code into the outcome itself when the gate refuses a statement.
inline constexpr int DISK_FULL = 13;
// The code that run() gives for a statement when no database is open.
inline constexpr int NOT_OPEN = 21;
inline constexpr int SQLITE_NOTADB_CODE = 26;

// Skips leading blanks and compares without regard to case, but `word` must be given in capitals.
// For "  select 1" the first letter is at 2 and "SELECT" matches. Only the beginning is compared,
// so a longer word with the same start matches too.
bool startsWithWord(std::string_view sql, std::string_view word) {
    const auto first = sql.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || sql.size() - first < word.size())
        return false;
    // The cast matters: toupper() is undefined for a negative char, which a byte above 127 can be.
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(sql[first + i])) != word[i])
            return false;
    }
    return true;
}

/// Whether the file can be read by this process at all (it may still be locked).
bool readable(const std::filesystem::path& path) {
    // Opening the file asks the system itself, so permissions of any sort are taken into account.
    // When it fails, errno is left for place() to put into its message.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

// Finds a name that is still free beside the save: first "db.sqlite.damaged", then
// "db.sqlite.damaged-2", "-3" and so on. The links themselves are looked at, not their targets, so
// a link that leads nowhere also counts as taken.
std::filesystem::path damagedName(const std::filesystem::path& save) {
    const std::string base = save.string() + ".damaged";
    std::error_code error;
    std::filesystem::path candidate = base;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate, error)); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

Database::Database(const Folders& folders, const Logger& logger)
    : Database(folders, logger, std::cerr) {}

// The stream is kept by its address and must outlive the database.
Database::Database(const Folders& folders, const Logger& logger, std::ostream& errors)
    : folders_(folders), logger_(logger), errors_(&errors) {}

// Tells the player as well as the log, for messages that must be seen even when logging is off.
void Database::report(std::string_view text) const {
    logger_.log(text);
    *errors_ << "wobbletrek: " << text << std::endl;
}

// After opened, copied or replacedDamaged the save is open and has passed check(). After failed or
// unavailable this call has left no save open, and the game can go on without saving.
DatabaseLoad Database::loadDB(const DatabasePaths& paths) {
    if (paths.resourcePath.empty() || paths.documentsPath.empty()) {
        logger_.log("database.dbInit MISSING PARAMETER");
        return DatabaseLoad::failed;
    }
    path_ = folders_.path(paths.documentsPath, Folder::documents);
    if (!path_) {
        logger_.log("database.dbInit MISSING PARAMETER");
        return DatabaseLoad::failed;
    }
    // A folder, a pipe or a device under the save's name is no save: opening a pipe would wait
    // for a writer for ever.
    std::error_code kind;
    // Links are followed, so a link to a regular file passes. A save that does not exist yet
    // passes too and is left to place().
    const auto status = std::filesystem::status(*path_, kind);
    if (!kind && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return setAside(paths, "is not a file");
    // The answer is kept until the check is over, since it tells the caller whether this is an old
    // save or a fresh copy.
    const DatabaseLoad placed = place(*path_, paths);
    if (placed == DatabaseLoad::failed || placed == DatabaseLoad::unavailable)
        return placed;

    if (const auto opened = db_.open(*path_); !opened) {
        logger_.log("DATABASE NIL");
        report("the save " + path_->string() + " cannot be opened now (" + opened.error +
               "); it is left as it is and nothing will be saved");
        return DatabaseLoad::unavailable;
    }
    switch (check()) {
    case Health::sound:
        logger_.log("DATABASE OPEN");
        return placed;
    case Health::unavailable:
        db_.close();
        logger_.log("DATABASE NIL");
        return DatabaseLoad::unavailable;
    case Health::damaged:
        break;
    }
    // The connection must be closed before the file is renamed; an open one would go on working on
    // the moved file.
    db_.close();
    return setAside(paths, "was damaged");
}

// Expects `path_` to be set and the database closed.
DatabaseLoad Database::setAside(const DatabasePaths& paths, std::string_view why) {
    // Set the damaged file aside, never over another, and start again from the shipped one.
    const auto aside = damagedName(*path_);
    std::error_code error;
    std::filesystem::rename(*path_, aside, error);
    if (error) {
        report("the save " + path_->string() + " " + std::string(why) +
               " and cannot be moved aside (" + error.message() + "); nothing will be saved");
        return DatabaseLoad::unavailable;
    }
    // SQLite finds a rollback journal by the database's name. Left behind, the old journal could
    // be played back into the new save, so it moves along under the name that matches the damaged
    // file.
    const std::filesystem::path journal = path_->string() + "-journal";
    if (std::filesystem::exists(journal, error))
        std::filesystem::rename(journal, aside.string() + "-journal", error);
    report("the save " + path_->string() + " " + std::string(why) + ": it was moved to " +
           aside.string() + " and a new game begins");
    if (!copyShipped(*path_, paths))
        return DatabaseLoad::failed;
    // The fresh copy has to pass the same check, but a second failure ends the attempt, so a bad
    // shipped file cannot start an endless round of replacements.
    if (const auto opened = db_.open(*path_); !opened || check() != Health::sound) {
        db_.close();
        logger_.log("DATABASE NIL");
        return DatabaseLoad::failed;
    }
    logger_.log("DATABASE OPEN");
    return DatabaseLoad::replacedDamaged;
}

// Only sees to it that a readable file is there; what it contains is judged later by check().
DatabaseLoad Database::place(const std::filesystem::path& save, const DatabasePaths& paths) {
    std::error_code error;
    if (std::filesystem::exists(save, error)) {
        if (!readable(save)) {
            report("the save " + save.string() + " cannot be read (" + std::strerror(errno) +
                   "); it is left as it is and nothing will be saved");
            return DatabaseLoad::unavailable;
        }
        logger_.log("DATABASE PRESENT; NO COPY NECESSARY");
        return DatabaseLoad::opened;
    }
    logger_.log("DATABASE NOT PRESENT: COPYING");
    if (!copyShipped(save, paths))
        return DatabaseLoad::failed;
    logger_.log("DATABASE COPY DONE");
    return DatabaseLoad::copied;
}

bool Database::copyShipped(const std::filesystem::path& save, const DatabasePaths& paths) {
    const auto shipped = folders_.path(paths.resourcePath, Folder::resources);
    const auto contents = shipped ? readWhole(*shipped) : std::nullopt;
    if (!contents) {
        report("the shipped save " + paths.resourcePath + " cannot be read; nothing will be saved");
        return false;
    }
    // A copy cut short must never pass for the save: it is written under another name and
    // renamed into place whole.
    if (const auto failed = writeWhole(save, *contents)) {
        // writeWhole() returns the reason when it fails and nothing when it succeeds, so having a
        // value here means failure.
        report("the save " + save.string() + " cannot be written (" + *failed +
               "); nothing will be saved");
        return false;
    }
    return true;
}

// Needs the database open. The verdict decides the file's fate: damaged lets loadDB() move it
// aside, so whatever may pass with time must come out as unavailable.
Database::Health Database::check() {
    std::error_code error;
    // SQLite takes an empty file for an empty database; a save is never empty.
    if (std::filesystem::file_size(*path_, error) == 0 && !error)
        return Health::damaged;
    SqlOutcome outcome;
    // This goes straight to `db_` and not through run(), so the gate is not asked and a failure
    // here does not count against a later transaction.
    const auto rows = db_.query("PRAGMA quick_check", std::span<const SqlValue>(), &outcome);
    if (outcome.busy) {
        report("the save " + path_->string() + " is locked by another program (" + outcome.error +
               "); it is left as it is and nothing will be saved");
        return Health::unavailable;
    }
    if (!outcome.ok) {
        // Only these two codes speak of the contents. Another error, such as a failed read from
        // the disk, proves nothing against the save.
        if (outcome.code == SQLITE_NOTADB_CODE || outcome.code == SQLITE_CORRUPT_CODE)
            return Health::damaged;
        report("the save " + path_->string() + " cannot be read now (" + outcome.error +
               "); it is left as it is and nothing will be saved");
        return Health::unavailable;
    }
    // An intact file gives a single row holding "ok", while problems are listed as rows of text.
    // The row is tested for being empty and the value for being text before either is read.
    const bool sound = rows.size() == 1 && rows.front().begin() != rows.front().end() &&
                       std::get_if<std::string>(&rows.front().begin()->second) &&
                       std::get<std::string>(rows.front().begin()->second) == "ok";
    if (!sound)
        return Health::damaged;
    // A file that is a database but holds no tables is no save either.
    const auto tables = db_.query("SELECT name FROM sqlite_master WHERE type = 'table'");
    return tables.empty() ? Health::damaged : Health::sound;
}

// Closing twice does no more than add a line to the log.
void Database::closeDB() {
    if (db_.isOpen()) {
        db_.close();
        logger_.log("DATABASE CLOSE");
    } else {
        logger_.log("DATABASE ALREADY CLOSED");
    }
}

// Only the statement's text is logged, not the values bound to it.
SqlOutcome Database::exec(std::string_view sql, std::span<const SqlValue> values) {
    logger_.log(std::string("Executing: ").append(sql));
    return run(sql, values, nullptr);
}

// Without an `outcome` a failed query looks just like one that found nothing.
std::vector<SqlRow> Database::query(std::string_view sql, std::span<const SqlValue> values,
                                    SqlOutcome* outcome) {
    logger_.log(std::string("Query: ").append(sql));
    std::vector<SqlRow> rows;
    const auto result = run(sql, values, &rows);
    if (outcome)
        *outcome = result;
    return rows;
}

SqlOutcome Database::run(std::string_view sql, std::span<const SqlValue> values,
                         std::vector<SqlRow>* rows) {
    // This return comes before the counting, so a statement without an open database neither
    // raises `failures_` nor tells the player of a lost write.
    if (!db_.isOpen())
        return {.ok = false, .code = NOT_OPEN, .error = "no database is open"};
    SqlOutcome outcome;
    // A gate that says no makes the statement fail as on a full disk, without the database being
    // touched; what follows treats it like a real failure.
    if (gate_ && !gate_(sql)) {
        outcome = {.ok = false, .code = DISK_FULL, .error = "database or disk is full"};
    } else if (rows) {
        *rows = db_.query(sql, values, &outcome);
    } else {
        outcome = db_.exec(sql, values);
    }
    if (!outcome.ok) {
        // Failed reads count as well, so a SELECT that fails inside a Transaction also keeps it
        // from committing.
        ++failures_;
        // Reads that fail are the callers' business; a lost write is the player's, said once.
        if (!startsWithWord(sql, "SELECT") && !startsWithWord(sql, "PRAGMA"))
            lostWrite(outcome.error);
        logger_.log("DATABASE ERROR: " + outcome.error);
    }
    return outcome;
}

// Each text is told once, however often the same damage is met. It continues a sentence that
// begins with the save's path, or with "db.sqlite" when no path has been set yet.
void Database::damaged(std::string_view text) {
    if (damagesTold_.contains(text))
        return;
    damagesTold_.emplace(text);
    report("the save " + (path_ ? path_->string() : std::string("db.sqlite")) + " " +
           std::string(text));
}

void Database::lostWrite(std::string_view reason) {
    if (failureReported_)
        return;
    // Set before writing, so of many failed writes only the first reaches the player.
    failureReported_ = true;
    *errors_ << "wobbletrek: a change to the save could not be written (" << reason << ")"
             << std::endl;
}

// Remembers the count of failures as the scope begins. If it is 3 now and one statement fails,
// commit() finds 4 and rolls everything back.
Database::Transaction::Transaction(Database& database)
    : database_(database), transaction_(database.db_), failuresAtStart_(database.failures_) {}

// Either all the changes of the scope are kept or none; false means that the save stands as
// before.
bool Database::Transaction::commit() {
    if (database_.failures_ != failuresAtStart_) {
        transaction_.rollback();
        return false;
    }
    // The changes of a scope reach the file only here, so a full disk often shows only here.
    if ((database_.gate_ && !database_.gate_("COMMIT")) || !transaction_.commit()) {
        // SQLite can leave a transaction open after a failed COMMIT, so it is rolled back
        // explicitly.
        transaction_.rollback();
        // Counting the failed commit makes a Transaction object that began before it refuse to
        // commit as well.
        ++database_.failures_;
        database_.lostWrite("the commit failed");
        return false;
    }
    return true;
}

} // namespace wobbletrek
