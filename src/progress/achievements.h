/// The player's progress on the game's achievements: stored at once, reported to the game network,
/// and at completion shown in a banner and posted to the social network.
#pragma once

#include "engine/system/device.h"
#include "progress/gamestate.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Banners;
class GameNetwork;
class Logger;
class SocialPosts;
class Texts;
class Files;

struct AchievementRecord {
    /// The row id, the key of its progress row.
    int index = 0;
    std::string identifier;
    int points = 0;
    std::string gcidentifier;
    std::string gpidentifier;
    std::string fbidentifier;
    /// 0 to 100, fractions kept.
    double percentComplete = 0;
    bool isCompleted = false;
    bool isHidden = false;
    bool isRepeatable = false;
    /// The downloaded icon's file name in the temporary folder, once it is there.
    std::optional<std::string> image;
};

/// The file of an achievement's icon in the temporary folder.
std::string achievementIconFile(std::string_view identifier);
/// The banner icon of an achievement's points: the tier at or above them, 5 to 25.
std::string achievementTierIcon(int points);

struct AchievementServices {
    Database& database;
    const Logger& logger;
    const Files& files;
    GameNetwork& gameNetwork;
    SocialPosts& social;
    Banners& banners;
    const Texts& texts;
};

class Achievements : public ResetListener {
public:
    Achievements(AchievementServices services, DeviceKind platform)
        : s_(services), platform_(platform) {}

    /// Reads every record from the save and reports each to the game network.
    void loadAchievements();
    std::optional<AchievementRecord> getAchievement(std::string_view key) const;
    std::map<std::string, AchievementRecord> getAllAchievements() const { return records_; }

    /// 100 or more completes it. A percentage below 0 or not a number, or an identifier that
    /// names no record, is ignored; so is an unchanged one unless the achievement repeats.
    void updateAchievement(std::string_view identifier, double percent);
    void resetAchievement(std::string_view identifier);
    void resetAll();

    /// Inside a reset of progress: every progress row back to 0.
    bool resetRows(Database& database) override;
    /// Once the reset is kept: the records too, reported to the game network.
    void resetDone() override { resetAll(); }

    /// The records in the order the icon loader walks them.
    const std::map<std::string, AchievementRecord>& records() const { return records_; }
    /// An icon has arrived for the record.
    void setImage(std::string_view identifier, std::string file);

private:
    std::string networkIdentifier(const AchievementRecord& record) const;
    void write(const AchievementRecord& record);

    AchievementServices s_;
    DeviceKind platform_;
    std::map<std::string, AchievementRecord> records_;
};

} // namespace wobbletrek
