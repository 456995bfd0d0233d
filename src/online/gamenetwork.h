/// The player's game network: logs in, posts best scores to the board "classic", reports
/// achievement progress, and pushes local progress that differs from what the network last told.
#pragma once

#include "engine/core/runtime.h"
#include "engine/social/gamenetwork.h"
#include "engine/system/device.h"
#include "engine/system/phone.h"
#include "engine/system/settings.h"
#include "progress/achievements.h"
#include "progress/neighbours.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// The board's identifier when the settings name none.
inline constexpr std::string_view DEFAULT_CLASSIC_BOARD =
    "com.mossquay.wobbletrek.leaderboard.classic";

/// One achievement as the network last reported it.
struct NetworkAchievement {
    std::string identifier;
    double percentComplete = 0;
    bool isCompleted = false;
    bool isHidden = false;
    double lastReportedDate = 0;
    bool showsCompletionBanner = false;
};

/// A progress report; without a percentage it completes the achievement.
struct AchievementUnlock {
    std::string identifier;
    std::optional<double> percentComplete;
    bool showsCompletionBanner = false;
    /// Hears the network's answer, when it carries one.
    GameNetworkCallback listener;
};

class GameNetworkService : public GameNetwork, private Owner {
public:
    GameNetworkService(Runtime& runtime, GameNetworkFacade& facade, DeviceKind device,
                       const Settings& settings, LogSink log = {});

    /// Where the sync looks up the local records; without it nothing is pushed.
    void attach(const Achievements& achievements) { achievements_ = &achievements; }

    /// The first call enables the network and starts listening for suspend and resume; every
    /// call logs in unless logged in already.
    void init();
    void destroy() override { systemListener_.cancel(); }
    /// Opens the network's own view, or, while logged out, asks the player to log in again.
    void show(std::string_view view);

    void setHighscore(double score, std::string_view leaderboard) override;
    void unlockAchievement(const AchievementReport& report) override;
    void unlockAchievement(AchievementUnlock unlock);
    void resetAll() override { resetAchievements(); }
    void resetAchievements();

    bool enabled() const { return enabled_; }
    bool loggedIn() const { return loggedIn_; }
    const std::map<std::string, NetworkAchievement, std::less<>>& held() const { return held_; }

private:
    bool ready() const { return enabled_ && loggedIn_; }
    void login();
    void answeredLogin(const GameNetworkEvent& event);
    void loadAchievements();
    void sync();
    void heard(const SystemEvent& event);
    void log(std::string_view line) const;

    Runtime& runtime_;
    GameNetworkFacade& facade_;
    DeviceKind device_;
    std::string classicBoard_;
    LogSink log_;
    const Achievements* achievements_ = nullptr;
    bool initialised_ = false;
    bool enabled_ = false;
    bool loggedIn_ = false;
    std::map<std::string, NetworkAchievement, std::less<>> held_;
    Listener systemListener_;
};

} // namespace wobbletrek
