/*
 * Pure calculations behind the leaderboard: they order the entries, choose which get a row or a
 * cell, place and limit the scrolled lists, cut names and add up achievements. The functions keep
 * no state and take lists and measures as arguments. Sorting comes before rowsOf, whose results
 * are positions in the sorted list and so go stale when that list is sorted again.
 */
#include "scenes/menu/leaderboard_rules.h"

#include "progress/neighbours.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::menu {
namespace {

template <class T, class Key>
void stableOrder(std::vector<T>& list, Key key, bool ascending) {
    // A stable sort swaps no equals, as the exchange sort of old did.
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
        // Descending order swaps the arguments instead of negating the result: a negated "less"
        // would be true for equal keys, which std::stable_sort does not allow.
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

constexpr std::string_view ELLIPSIS = "...";

} // namespace

std::string_view tabName(LeaderboardTabKind kind) {
    return LEADERBOARD_TAB_NAMES[static_cast<std::size_t>(kind)];
}

void sortEntries(std::vector<FriendStruct>& list, SortKind kind, bool ascending) {
    if (kind == SortKind::leaderboard)
        stableOrder(
            list, [](const FriendStruct& entry) { return entry.rankPoints; }, ascending);
    else if (kind == SortKind::scores)
        stableOrder(
            list, [](const FriendStruct& entry) { return entry.score; }, ascending);
    else
        stableOrder(
            list, [](const FriendStruct& entry) -> const std::string& { return entry.id; },
            ascending);
}

void sortEntries(std::vector<AchievementRecord>& list, bool ascending) {
    stableOrder(
        list,
        [](const AchievementRecord& record) -> const std::string& { return record.identifier; },
        ascending);
}

std::vector<RankEntry> rankTable(const Texts& texts) {
    std::vector<RankEntry> table;
    // Rank i lands at index i - 1, which rankEntry relies on.
    for (int i = 1; i <= RANK_COUNT; ++i)
        table.push_back({.name = texts.text("leaderboard_rank_" + utils::normalizeNumber(i, 3)),
                         .color = parameters::rankColor(i)});
    return table;
}

const RankEntry& rankEntry(const std::vector<RankEntry>& table, int rank) {
    const int last = static_cast<int>(table.size());
    // With 20 ranks, rank 0 gives index 0 and rank 25 gives index 19.
    return table[static_cast<std::size_t>(std::clamp(rank, 1, last) - 1)];
}

std::vector<std::size_t> rowsOf(const std::vector<FriendStruct>& sorted, LeaderboardTabKind tab) {
    std::vector<std::size_t> rows;
    // Scores of 50, 0 and 30 without the player give positions 0 and 2 on the scores tab.
    for (std::size_t k = 0; k < sorted.size(); ++k)
        if (tab != LeaderboardTabKind::scores || sorted[k].isPlayer || sorted[k].score > 0)
            rows.push_back(k);
    return rows;
}

double playerOffset(double listHeight, double centre, double room) {
    // With a room of 300 and a list of 800, a centre of 500 gives -350; a centre of 780 would give
    // -630 and is held at -500. A list shorter than the room has a lower bound of 0 and stays at
    // 0.
    const double lower = listHeight < room ? 0 : room - listHeight;
    return std::min(std::max(room / 2 - centre, lower), 0.0);
}

double ScrollRange::clamp(double offset) const {
    return std::clamp(offset, lower, upper);
}

ScrollRange scrollRange(double contentHeight, double room, double upper) {
    // Content shorter than its room never moves off its resting place.
    return {.lower = std::min(room - contentHeight, upper), .upper = upper};
}

std::string rowName(std::string_view name, std::size_t characters) {
    std::string out;
    std::size_t count = 0;
    for (const std::string& character : utils::utf8::characters(name)) {
        // Tested before appending, so a name of exactly the limit stays whole and only a further
        // character brings the dots.
        if (count == characters) {
            out += ELLIPSIS;
            break;
        }
        // Plain char may be signed, and then no byte would compare as 0x80 or more.
        const auto lead = static_cast<unsigned char>(character.front());
        if (character.size() == 1 && (lead < 0x20 || lead == 0x7f))
            out += ' ';
        else if (character.size() == 1 && lead >= 0x80)
            out += '?';
        else
            out += character;
        ++count;
    }
    return out;
}

double fitScale(double width, double limit) {
    return width > limit && width > 0 ? limit / width : 1;
}

bool isCompleted(const AchievementRecord& record) {
    return record.percentComplete >= 100;
}

bool hasCell(const AchievementRecord& record) {
    return !record.isHidden || isCompleted(record);
}

double AchievementTotals::fill() const {
    // The cast comes before the division, which would otherwise drop the fraction: 30 of 120
    // points give 0.25.
    return totalPoints > 0 ? static_cast<double>(earnedPoints) / totalPoints : 0;
}

AchievementTotals totalsOf(const std::vector<AchievementRecord>& records) {
    AchievementTotals totals;
    for (const AchievementRecord& record : records) {
        ++totals.total;
        totals.totalPoints += record.points;
        if (isCompleted(record)) {
            ++totals.completed;
            totals.earnedPoints += record.points;
        }
    }
    return totals;
}

AchievementTier tierOf(int points) {
    const auto colour = [](int degree) { return *parameters::powerColor(degree); };
    // Tested from the highest threshold down, so 17 points get the 15 medal and anything below 10
    // gets the 5 medal.
    if (points >= 25)
        return {colour(6), 25};
    if (points >= 20)
        return {colour(5), 20};
    if (points >= 15)
        return {colour(4), 15};
    if (points >= 10)
        return {colour(3), 10};
    return {colour(2), 5};
}

std::string tierIcon(const AchievementTier& tier) {
    return "media/images/universal/icons/achievements/" + std::to_string(tier.icon) + ".png";
}

Vec2 cellPlace(int k, double width, double row) {
    // Cells 1 and 2 share the first line, and cell 3 starts the second at the left.
    return {((k - 1) % 2) * 0.5 * width, std::floor((k - 1) / 2.0) * row};
}

std::string progressText(double percent) {
    return utils::numberText(std::floor(std::clamp(percent, 0.0, 100.0) + 0.5)) + "%";
}

double revealShift(double iconWidth, double percent) {
    // For an icon 80 wide, 25 per cent gives a shift of 60 and 100 per cent gives 0.
    return iconWidth * (1 - std::clamp(percent, 0.0, 100.0) / 100);
}

} // namespace wobbletrek::menu
