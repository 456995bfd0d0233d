/// A documents and resource folder for one test, with the shipped save in place and a database
/// wrapper over them.
#pragma once

#include "engine/system/files.h"
#include "progress/migration.h"
#include "shell/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace wobbletrek::testing {

namespace fs = std::filesystem;

// Owns a uniquely named folder tree and removes it when the test ends. The shipped database goes
// into resources only; documents starts empty, so there is no player's save until writeSave() or
// the code under test makes one.
class SaveFolder {
public:
    SaveFolder() {
        // These must come before the copy, since copy_file does not create missing parent folders.
        fs::create_directories(root_ / "resources/app/database");
        fs::create_directories(root_ / "documents");
        fs::create_directories(root_ / "temporary");
        fs::copy_file(fs::path(WOBBLETREK_RESOURCES) / SHIPPED_DATABASE,
                      root_ / "resources" / SHIPPED_DATABASE);
    }
    // A copy would name the same root, and the first of the two destroyed would delete the other's
    // files.
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
    ~SaveFolder() {
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the whole test program.
        std::error_code error;
        fs::remove_all(root_, error);
    }

    fs::path save() const { return root_ / "documents" / SAVE_DATABASE; }
    fs::path queue() const { return root_ / "documents" / QUEUE_FILE; }

    /// Makes the player's save from SQL text.
    void writeSave(const std::string& sql) const {
        SqliteDatabase db;
        ASSERT_TRUE(db.open(save(), SqlOpen::create));
        // One transaction: a fixture is written at once, not a statement at a time.
        ASSERT_TRUE(db.exec("BEGIN;\n" + sql + "\nCOMMIT;")) << db.lastError();
    }

private:
    static fs::path makeRoot() {
        // Not const, because mkdtemp writes the chosen name over the X's in place.
        std::string pattern = (fs::temp_directory_path() / "wobbletrek-save-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }
    fs::path root_ = makeRoot();

public:
    // Built from root_, which therefore has to be declared above it.
    Folders folders{{.resources = root_ / "resources",
                     .documents = root_ / "documents",
                     .temporary = root_ / "temporary"}};
    Files files{folders};
    Logger logger{false};
    std::ostringstream errors;
};

/// Every table of a save, layout and rows, as one text to compare.
inline std::string dump(const fs::path& path) {
    SqliteDatabase db;
    // A save that cannot be opened gets its own text, distinct from the empty text of a database
    // without tables.
    if (!db.open(path))
        return "(no save)";
    std::string text;
    for (const auto& table :
         db.query("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const auto& name = std::get<std::string>(table.at("name"));
        text += std::get<std::string>(table.at("sql")) + "\n";
        std::vector<std::string> rows;
        for (const auto& row : db.query("SELECT * FROM \"" + name + "\"")) {
            std::string line;
            for (const auto& [column, value] : row) {
                line += column + "=";
                std::visit(
                    [&](const auto& held) {
                        using Held = std::decay_t<decltype(held)>;
                        // Quotes keep the text '5' apart from the number 5, and an empty text
                        // apart from a null, which adds nothing. The branches are chosen at
                        // compile time because to_string accepts neither strings nor nullptr.
                        if constexpr (std::is_same_v<Held, std::string>)
                            line += "'" + held + "'";
                        else if constexpr (!std::is_same_v<Held, std::nullptr_t>)
                            line += std::to_string(held);
                    },
                    value);
                line += " ";
            }
            rows.push_back(line);
        }
        // The query asks for no order, so sorting makes two saves with the same rows compare equal
        // however they were inserted.
        std::ranges::sort(rows);
        for (const auto& line : rows)
            text += "  " + line + "\n";
    }
    return text;
}

inline std::string readFixture(const std::string& name) {
    // A fixture that yields no contents becomes empty text, so the mistake shows up in the test
    // that uses it.
    return readWhole(fs::path(WOBBLETREK_FIXTURES) / name).value_or("");
}

} // namespace wobbletrek::testing
