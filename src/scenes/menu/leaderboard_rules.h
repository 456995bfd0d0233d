/// The leaderboard's rules that need no display: orders, ranks, which rows and cells stand, where a
/// list rests and how far it scrolls, the totals of the achievements and how names are cut.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "online/friends.h"
#include "progress/achievements.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Texts;

namespace menu {

/// The three tabs, in the order of their buttons.
enum class LeaderboardTabKind { scores, ranks, achievements };
inline constexpr std::array<std::string_view, 3> LEADERBOARD_TAB_NAMES{"scores", "leaderboard",
                                                                       "achievements"};
std::string_view tabName(LeaderboardTabKind kind);

/// What `sortEntries` orders by: rank points, best score, or an achievement's identifier.
enum class SortKind { leaderboard, scores, achievements };

/// In place; entries with equal keys keep the order they had, so the friend list's order (friends
/// first, the player last) decides between equals.
void sortEntries(std::vector<FriendStruct>& list, SortKind kind, bool ascending);
/// By identifier, compared by character codes.
void sortEntries(std::vector<AchievementRecord>& list, bool ascending);

inline constexpr int RANK_COUNT = 20;

struct RankEntry {
    std::string name;
    Color color;
};
/// Rank i (from 1) is named by "leaderboard_rank_" and i in three digits; the colours go round.
std::vector<RankEntry> rankTable(const Texts& texts);
/// A rank outside 1 to 20 shows as the nearest one.
const RankEntry& rankEntry(const std::vector<RankEntry>& table, int rank);

/// The measures of the page: a gold header over the tab area, which 3.75 rows fill.
struct LeaderboardGeometry {
    double width = 0;
    double height = 0;

    double header() const { return height * 0.15; }
    double tabArea() const { return height - header(); }
    double row() const { return tabArea() / 3.75; }
};

/// The list positions that get a row: every entry on the ranks tab; on the scores tab those with a
/// score above 0 and the player whatever their score. The rows close up over the entries left out.
std::vector<std::size_t> rowsOf(const std::vector<FriendStruct>& sorted, LeaderboardTabKind tab);

/// The offset at which a list of `listHeight` shows the row whose middle lies `centre` below its
/// top in the middle of `room`, without empty room above the first row or below the last.
double playerOffset(double listHeight, double centre, double room);

/// The offsets a dragged list may take: its bottom no higher than the room's, its top no lower
/// than `upper`.
struct ScrollRange {
    double lower = 0;
    double upper = 0;
    double clamp(double offset) const;
};
ScrollRange scrollRange(double contentHeight, double room, double upper);

/// At most this many characters of a name stand on a row.
inline constexpr std::size_t NAME_CHARACTERS = 24;
/// A name as a row shows it: on one line (breaks and other control characters become spaces),
/// broken UTF-8 bytes as "?", and cut after whole characters with "..." when it is too long.
std::string rowName(std::string_view name, std::size_t characters = NAME_CHARACTERS);

/// The scale that fits a width into a limit and never enlarges.
double fitScale(double width, double limit);

// The achievements tab.

bool isCompleted(const AchievementRecord& record);
/// A hidden achievement shows only once completed.
bool hasCell(const AchievementRecord& record);

struct AchievementTotals {
    int total = 0;
    int completed = 0;
    int totalPoints = 0;
    int earnedPoints = 0;
    /// The share of points earned; 0 without points.
    double fill() const;
};
/// Over every record, hidden ones included.
AchievementTotals totalsOf(const std::vector<AchievementRecord>& records);

/// The colour of an achievement's name and points, and the medal shown without its own icon.
struct AchievementTier {
    Color color;
    int icon = 5;
};
AchievementTier tierOf(int points);
std::string tierIcon(const AchievementTier& tier);

/// The top-left corner of the k-th cell (from 1) in the two-column grid.
Vec2 cellPlace(int k, double width, double row);
/// The whole per cent nearest to the progress, followed by "%".
std::string progressText(double percent);
/// How far left the progress mask moves over an icon of that width, so that only the left part of
/// the icon that the progress has reached shows.
double revealShift(double iconWidth, double percent);

} // namespace menu
} // namespace wobbletrek
