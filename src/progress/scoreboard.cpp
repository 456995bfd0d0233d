/*
 * Keeps the scores in memory by board and type for reading, and writes each new score to both the
 * table and that map.
 */
#include "progress/scoreboard.h"

#include "progress/neighbours.h"
#include "progress/values.h"
#include "shell/database.h"
#include "shell/logger.h"

#include <cmath>

namespace wobbletrek {

void Scoreboard::loadHighscores() {
    boards_.clear();
    // Should a name and type occur twice, the row with the highest id wins, as it is read last.
    for (const auto& row : database_.query("SELECT * FROM scores ORDER BY id")) {
        const auto value = rowNumber(row, "value");
        if (value)
            boards_[rowText(row, "name")][rowText(row, "type")] = *value;
    }
}

double Scoreboard::getBestScore(std::string_view board, std::string_view type) const {
    const auto found = boards_.find(board);
    if (found == boards_.end())
        return 0;
    const auto value = found->second.find(type);
    return value == found->second.end() ? 0 : value->second;
}

// The old value is not compared: a lower one replaces it too.
void Scoreboard::setBestScore(std::string_view board, std::string_view type, double value) {
    if (board.empty() || type.empty() || !std::isfinite(value) || value < 0)
        return;
    const std::string name(board);
    const std::string kind(type);
    auto& values = boards_[name];
    // The map decides between update and insert, so the saved scores must be loaded before the
    // first write.
    if (values.contains(type))
        database_.exec("UPDATE scores SET value = ? WHERE name = ? AND type = ?",
                       {value, name, kind});
    else
        database_.exec("INSERT INTO scores (name, type, value) VALUES (?, ?, ?)",
                       {name, kind, value});
    values[kind] = value;
    if (type == SCORE_TYPE)
        gameNetwork_.setHighscore(value, BOARD_CLASSIC);
}

// Touches the table alone; a loaded scoreboard keeps its values until it loads again.
bool Scoreboard::resetRows(Database& database) {
    return database.exec("DELETE FROM scores WHERE id > 0").ok;
}

void Scoreboard::resetHighscores() {
    database_.exec("DELETE FROM scores WHERE id > 0");
    // Emptied along with the table, so that the next score is inserted instead of updating a row
    // that is gone.
    boards_.clear();
    logger_.log("HIGHSCORES RESET");
}

} // namespace wobbletrek
