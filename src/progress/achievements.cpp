/*
 * Holds the achievement records in a map keyed by identifier, as the working copy of two joined
 * database tables. Loading fills the map and has to come first, since updates and resets ignore
 * identifiers they don't find there. An update changes the record, writes its row, and then tells
 * the banner, the game network and the social queue as the case requires. A full reset has two
 * stages: the rows in the database first, the records in memory afterwards.
 */
#include "progress/achievements.h"

#include "engine/system/files.h"
#include "progress/neighbours.h"
#include "progress/values.h"
#include "shell/database.h"
#include "shell/logger.h"
#include "shell/utils.h"

#include <fmt/format.h>

#include <cmath>

namespace wobbletrek {

namespace {
constexpr double COMPLETE = 100;
constexpr Color BANNER_COLOR{200, 255, 255};
constexpr Color BANNER_ICON_COLOR{255, 255, 255};
} // namespace

std::string achievementIconFile(std::string_view identifier) {
    return fmt::format("achimage_{}.png", identifier);
}

// The first bound not below the points wins: 5 gives 5, 6 gives 10, and 21 or more falls through
// to 25. Zero and negative points give 5.
std::string achievementTierIcon(int points) {
    int tier = 25;
    for (const int bound : {5, 10, 15, 20}) {
        if (points <= bound) {
            tier = bound;
            break;
        }
    }
    return fmt::format("media/images/universal/icons/achievements/{}.png", tier);
}

void Achievements::loadAchievements() {
    // The inner join leaves out an achievement that has no status row, so it can be neither
    // updated nor reset.
    const auto rows = s_.database.query(
        "SELECT a.id AS id, a.points AS points, a.achievement_identifier AS identifier, "
        "a.gamecenter_identifier AS gc, a.googleplay_identifier AS gp, "
        "a.facebook_identifier AS fb, a.isHidden AS hidden, a.isRepeatable AS repeatable, "
        "s.percentComplete AS percent, s.isCompleted AS completed "
        "FROM achievements a JOIN achievements_status s ON a.id = s.id ORDER BY a.id");
    for (const auto& row : rows) {
        AchievementRecord record{
            .index = static_cast<int>(rowInteger(row, "id").value_or(0)),
            .identifier = rowText(row, "identifier"),
            .points = static_cast<int>(rowInteger(row, "points").value_or(0)),
            .gcidentifier = rowText(row, "gc"),
            .gpidentifier = rowText(row, "gp"),
            .fbidentifier = rowText(row, "fb"),
            .percentComplete = rowNumber(row, "percent").value_or(0),
            .isCompleted = rowInteger(row, "completed").value_or(0) == 1,
            .isHidden = rowInteger(row, "hidden").value_or(0) == 1,
            .isRepeatable = rowInteger(row, "repeatable").value_or(0) == 1,
        };
        // An icon fetched in an earlier session is found again here by its file name; the database
        // holds no trace of it.
        const auto icon = achievementIconFile(record.identifier);
        if (s_.files.exists(icon, Folder::temporary))
            record.image = icon;
        s_.gameNetwork.unlockAchievement(
            {.identifier = networkIdentifier(record), .percentComplete = record.percentComplete});
        s_.logger.log(fmt::format(
            "Achievement loaded: identifier={} percentComplete={} isCompleted={} isHidden={}",
            record.identifier, utils::numberText(record.percentComplete), record.isCompleted,
            record.isHidden));
        // Comes last because the move empties the record, which the report and the log line above
        // still read. A later row with the same identifier replaces the earlier one.
        records_[record.identifier] = std::move(record);
    }
}

// Tries the map's own key first, then scans for a matching gcidentifier or fbidentifier; on a tie
// the first in identifier order wins. The result is a copy, so changing it leaves the stored
// record alone.
std::optional<AchievementRecord> Achievements::getAchievement(std::string_view key) const {
    if (const auto found = records_.find(std::string(key)); found != records_.end())
        return found->second;
    for (const auto& [identifier, record] : records_) {
        if (record.gcidentifier == key || record.fbidentifier == key)
            return record;
    }
    return std::nullopt;
}

void Achievements::updateAchievement(std::string_view identifier, double percent) {
    const auto found = records_.find(std::string(identifier));
    if (found == records_.end() || std::isnan(percent) || percent < 0)
        return;
    auto& record = found->second;
    // Decides who hears of the update. A repeatable achievement sent 100 while already at 100 is
    // written, reported and posted again, but shows no banner.
    const bool changed = percent != record.percentComplete;
    if (!changed && !record.isRepeatable)
        return;
    record.percentComplete = percent;
    // Worked out afresh each time, so a drop from 100 to 40 also takes the completion back.
    record.isCompleted = percent >= COMPLETE;
    write(record);

    if (record.isCompleted && changed) {
        const auto name = s_.texts.text("achievement_name_" + record.identifier);
        const auto text = utils::replace(s_.texts.text("notification_achievement_unlocked_banner"),
                                         "__ACHIEVEMENT_NAME__", name);
        s_.banners.notify(text, {.color = BANNER_COLOR,
                                 .icon = achievementTierIcon(record.points),
                                 .iconColor = BANNER_ICON_COLOR});
    }
    s_.gameNetwork.unlockAchievement(
        {.identifier = networkIdentifier(record), .percentComplete = percent});
    // The callback captures the logger and not this object, so it needs only the logger to be
    // alive when the post goes through.
    if (record.isCompleted)
        s_.social.queue(
            {.target = "me/achievements",
             .method = "POST",
             .parameters = {{"achievement", record.fbidentifier}},
             .posted = [&logger = s_.logger] { logger.log("ACHIEVEMENT POSTED ON FACEBOOK"); }});
}

void Achievements::resetAchievement(std::string_view identifier) {
    const auto found = records_.find(std::string(identifier));
    if (found == records_.end())
        return;
    auto& record = found->second;
    record.percentComplete = 0;
    record.isCompleted = false;
    write(record);
    s_.gameNetwork.unlockAchievement({.identifier = networkIdentifier(record)});
}

void Achievements::resetAll() {
    // Safe to call inside the loop, as resetAchievement changes values but neither adds nor
    // removes map entries.
    for (auto& [identifier, record] : records_)
        resetAchievement(std::string(identifier));
}

// Works on the database handed in, so it belongs to the caller's reset, and leaves the records as
// they are. Returning false tells the caller that the statement failed.
bool Achievements::resetRows(Database& database) {
    return database.exec("UPDATE achievements_status SET percentComplete = 0, isCompleted = 0").ok;
}

// Changes memory only; an identifier without a record is ignored.
void Achievements::setImage(std::string_view identifier, std::string file) {
    if (const auto found = records_.find(std::string(identifier)); found != records_.end())
        found->second.image = std::move(file);
}

// On other platforms the identifier is empty, yet the calls to the game network are still made
// with it.
std::string Achievements::networkIdentifier(const AchievementRecord& record) const {
    switch (platform_) {
    case DeviceKind::ios:
        return record.gcidentifier;
    case DeviceKind::android:
        return record.gpidentifier;
    default:
        return {};
    }
}

// The flag is stored as 1 or 0, because loading counts only 1 as completed. The row is found by
// the numeric id, not by the identifier.
void Achievements::write(const AchievementRecord& record) {
    s_.database.exec(
        "UPDATE achievements_status SET percentComplete = ?, isCompleted = ? WHERE id = ?",
        {record.percentComplete, std::int64_t{record.isCompleted ? 1 : 0},
         std::int64_t{record.index}});
}

} // namespace wobbletrek
