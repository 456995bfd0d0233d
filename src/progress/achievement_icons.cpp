/*
 * Looks once per interval for the first achievement record without an icon and downloads it. The
 * frame event drives the timer, the timer starts the walk over the records, and the walk starts
 * one download at most. The reply is stored under a provisional name, decoded as a test, renamed,
 * and only then entered in the achievements. Two flags gate the walk: one follows the watched
 * host, the other marks a download under way.
 */
#include "progress/achievement_icons.h"

#include "engine/core/runtime.h"
#include "engine/display/pictures.h"
#include "engine/net/network.h"
#include "engine/system/files.h"
#include "engine/system/folders.h"
#include "engine/system/settings.h"
#include "progress/achievements.h"
#include "shell/logger.h"

#include <filesystem>
#include <system_error>

namespace wobbletrek {

AchievementIcons::AchievementIcons(AchievementIconServices services, std::function<bool()> inMenu)
    : s_(services), inMenu_(std::move(inMenu)), makerHost_(s_.settings.text(setting::makerHost)) {
    // Without a maker host nothing sets reachable_, so it stays false and no icon is ever fetched.
    if (makerHost_)
        s_.network.watchHost(*makerHost_, guarded([this](const Reachability& found) {
            reachable_ = found.isReachable;
        }));
    s_.runtime.enterFrame.add(guarded([this](const FrameEvent& event) { frame(event.time); }));
}

void AchievementIcons::frame(Millis time) {
    // The first frame runs at once, as lastRun_ is still empty. After a run at 1,000 the next
    // comes on the first frame later than 46,000.
    if (lastRun_ && time - *lastRun_ <= ACHIEVEMENT_ICON_INTERVAL)
        return;
    // Stamped even when run() then declines, so opening the menu may be followed by a wait of up
    // to one interval.
    lastRun_ = time;
    run();
}

void AchievementIcons::run() {
    if (downloading_ || !inMenu_ || !inMenu_() || !reachable_)
        return;
    for (const auto& [identifier, record] : s_.achievements.records()) {
        if (record.image)
            continue;
        // One already on disk is taken up at the next load.
        if (s_.files.exists(achievementIconFile(identifier), Folder::temporary))
            continue;
        download(identifier);
        return;
    }
}

void AchievementIcons::download(const std::string& identifier) {
    const auto address = s_.network.address(
        setting::objectHost, std::string(ACHIEVEMENT_ICON_PATH) + identifier + ".png");
    if (!address)
        return;
    // The reply goes to a name of its own and takes the icon's name only once it proves whole.
    const auto partial = achievementIconFile(identifier) + ".part";
    s_.logger.log("Downloading " + *address + " ...");
    // Set before the request goes out: if the reply came within the call, setting it afterwards
    // would block later downloads for good.
    downloading_ = true;
    s_.network.download({.url = *address}, partial, Folder::temporary,
                        guarded([this, identifier, partial](const HttpResponse& response) {
                            // Cleared ahead of the branches, so that failure and success alike
                            // free the slot for the next run.
                            downloading_ = false;
                            if (response.isError) {
                                s_.logger.log(
                                    "achievement.downloadAchievementImage: download failed");
                                s_.files.remove(partial, Folder::temporary);
                                return;
                            }
                            arrived(identifier, partial);
                        }),
                        guarded([this, file = achievementIconFile(identifier)] {
                            s_.logger.log("achievement.downloadAchievementImage: began downloading "
                                          "achievement pic " +
                                          file);
                        }));
}

void AchievementIcons::arrived(const std::string& identifier, const std::string& partial) {
    const auto file = achievementIconFile(identifier);
    const auto from = s_.folders.path(partial, Folder::temporary);
    const auto to = s_.folders.path(file, Folder::temporary);
    if (!from || !to)
        return;
    if (!Pictures::decode(*from)) {
        s_.logger.log("achievement.downloadAchievementImage: not a picture: " + file);
        s_.files.remove(partial, Folder::temporary);
        return;
    }
    std::error_code error;
    // The error_code overload reports failure without throwing. Both names lie in the same folder,
    // so the icon's name never stands for a half-written file.
    std::filesystem::rename(*from, *to, error);
    if (error) {
        s_.files.remove(partial, Folder::temporary);
        return;
    }
    // Comes after the rename, so the record names a file that is in place; from then on run()
    // passes over it.
    s_.achievements.setImage(identifier, file);
    s_.logger.log("achievement.downloadAchievementImage: achievement pic " + file + " downloaded!");
}

} // namespace wobbletrek
