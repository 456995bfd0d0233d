/// Fetches the achievements' icons in the background while the menu is shown, one every 45 s.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/math.h"

#include <functional>
#include <optional>
#include <string>

namespace wobbletrek {

class Achievements;
class Folders;
class Files;
class Logger;
class Network;
class Runtime;
class Settings;

inline constexpr Millis ACHIEVEMENT_ICON_INTERVAL = 45'000;
inline constexpr std::string_view ACHIEVEMENT_ICON_PATH =
    "/media/facebook/wobbletrek/achievements_icons/";

struct AchievementIconServices {
    Achievements& achievements;
    Runtime& runtime;
    Network& network;
    const Settings& settings;
    const Folders& folders;
    const Files& files;
    const Logger& logger;
};

class AchievementIcons : public Owner {
public:
    /// `inMenu` tells whether the menu scene is shown: icons are fetched only then.
    AchievementIcons(AchievementIconServices services, std::function<bool()> inMenu);

    /// Downloads under way: at most one.
    bool downloading() const { return downloading_; }

private:
    void frame(Millis time);
    void run();
    void download(const std::string& identifier);
    /// Keeps the file only when it decodes as a picture.
    void arrived(const std::string& identifier, const std::string& partial);

    AchievementIconServices s_;
    std::function<bool()> inMenu_;
    std::optional<Millis> lastRun_;
    std::optional<std::string> makerHost_;
    bool reachable_ = false;
    bool downloading_ = false;
};

} // namespace wobbletrek
