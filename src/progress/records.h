/// The best scores and completed achievements as the game state's rank and level gates read them.
#pragma once

#include "progress/achievements.h"
#include "progress/gamestate.h"
#include "progress/scoreboard.h"

namespace wobbletrek {

// Answers from the referenced scoreboard and achievements on each call and keeps no copy, so both
// must outlive it.
class ProgressRecordsOf : public ProgressRecords {
public:
    ProgressRecordsOf(const Scoreboard& scores, const Achievements& achievements)
        : scores_(scores), achievements_(achievements) {}

    double getBestScore(std::string_view board, std::string_view type) const override {
        return scores_.getBestScore(board, type);
    }
    std::map<std::string, int> completedAchievements() const override {
        std::map<std::string, int> completed;
        for (const auto& [identifier, record] : achievements_.records()) {
            // Partial progress earns nothing: a record at 99 percent is left out, one at 100 or
            // above is entered with its full points.
            if (record.percentComplete >= 100)
                completed[identifier] = record.points;
        }
        return completed;
    }

private:
    const Scoreboard& scores_;
    const Achievements& achievements_;
};

} // namespace wobbletrek
