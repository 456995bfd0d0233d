/// The player's best values per board and type, kept in the save and reported to the game
/// network's leaderboard.
#pragma once

#include "progress/gamestate.h"

#include <map>
#include <string>
#include <string_view>

namespace wobbletrek {

class GameNetwork;

/// The one board, and its two types.
inline constexpr std::string_view BOARD_CLASSIC = "classic";
inline constexpr std::string_view SCORE_TYPE = "score";
inline constexpr std::string_view DISTANCE_TYPE = "distance";

class Scoreboard : public ResetListener {
public:
    Scoreboard(Database& database, GameNetwork& gameNetwork, const Logger& logger)
        : database_(database), gameNetwork_(gameNetwork), logger_(logger) {}

    void loadHighscores();
    /// 0 for a board or type without a value.
    double getBestScore(std::string_view board, std::string_view type) const;
    /// Replaces the stored value whether or not it is higher: the caller has compared. A value
    /// that is below 0 or not a number is ignored.
    void setBestScore(std::string_view board, std::string_view type, double value);
    void resetHighscores();

    bool resetRows(Database& database) override;
    void resetDone() override { boards_.clear(); }

private:
    Database& database_;
    GameNetwork& gameNetwork_;
    const Logger& logger_;
    std::map<std::string, std::map<std::string, double, std::less<>>, std::less<>> boards_;
};

} // namespace wobbletrek
