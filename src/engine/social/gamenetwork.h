/// The phone's game network: a leaderboard and achievements kept for the player in a file of the
/// documents folder. It is there on an iOS phone; elsewhere every call does nothing and no
/// callback is ever called.
#pragma once

#include "engine/core/callback.h"
#include "engine/system/clock.h"
#include "engine/system/device.h"
#include "engine/system/files.h"
#include "engine/system/phone.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Runtime;

/// The file that holds what the player has reported.
inline constexpr std::string_view GAME_NETWORK_FILE = "gamenetwork.json";
/// A larger file is no file of ours, and is read as empty.
inline constexpr std::size_t GAME_NETWORK_FILE_LIMIT = 1 << 20;

enum class GameNetworkProvider { gameCenter, googlePlay };

/// One achievement as the network holds it.
struct NetworkAchievementEntry {
    std::string identifier;
    double percentComplete = 0;
    bool isCompleted = false;
    bool isHidden = false;
    /// Unix seconds of the last report.
    double lastReportedDate = 0;
    bool showsCompletionBanner = false;
};

enum class GameNetworkRequest { login, setHighScore, unlockAchievement, loadAchievements, reset };

/// What a request answers.
struct GameNetworkEvent {
    GameNetworkRequest type = GameNetworkRequest::login;
    bool isError = false;
    std::string errorMessage;
    /// The answer carries data: a player at login, the kept value of a report, a reset done.
    bool hasData = false;
    std::string playerAlias;
    /// The best score kept on the board, after a score report.
    std::optional<double> bestScore;
    std::vector<NetworkAchievementEntry> achievements;
};

using GameNetworkCallback = Callback<void(const GameNetworkEvent&)>;

class GameNetworkFacade : private Owner {
public:
    GameNetworkFacade(Runtime& runtime, const Files& files, const Clock& clock, DeviceKind device,
                      LogSink log = {});

    /// True on a phone that has a game network.
    bool present() const { return present_; }

    /// Logs the player in; the answer comes after the dispatch under way.
    void init(GameNetworkProvider provider, GameNetworkCallback callback);
    /// Keeps the higher of the board's best and `value`.
    void setHighScore(std::string_view category, double value, GameNetworkCallback callback = {});
    /// Progress is clamped to 0..100; 100 completes the achievement.
    void unlockAchievement(std::string_view identifier, double percentComplete,
                           bool showsCompletionBanner, GameNetworkCallback callback = {});
    void loadAchievements(GameNetworkCallback callback);
    /// Forgets every achievement of the player.
    void resetAchievements(GameNetworkCallback callback = {});
    /// There is no view of the network's own to open here: true when one would have opened.
    bool show(std::string_view view);
    /// Ends the login.
    void destroy() { loggedIn_ = false; }

    bool loggedIn() const { return loggedIn_; }
    /// What the file holds, for a look from outside.
    std::optional<double> bestScore(std::string_view category) const;
    std::optional<NetworkAchievementEntry> achievement(std::string_view identifier) const;

private:
    void load();
    void save() const;
    void answer(GameNetworkCallback callback, GameNetworkEvent event);
    void log(std::string_view line) const;

    Runtime& runtime_;
    const Files& files_;
    const Clock& clock_;
    LogSink log_;
    bool present_;
    bool loggedIn_ = false;
    bool loaded_ = false;
    std::map<std::string, double, std::less<>> scores_;
    std::map<std::string, NetworkAchievementEntry, std::less<>> achievements_;
};

/// An identifier or board name that may stand in the file: 1 to 200 printable characters, none of
/// them a quote or a backslash.
bool isGameNetworkName(std::string_view name);

} // namespace wobbletrek
