#include "online/gamenetwork.h"

#include "shell/utils.h"

#include <cmath>

namespace wobbletrek {

namespace {

constexpr double COMPLETE = 100;
constexpr std::string_view CLASSIC = "classic";

} // namespace

GameNetworkService::GameNetworkService(Runtime& runtime, GameNetworkFacade& facade,
                                       DeviceKind device, const Settings& settings, LogSink log)
    : runtime_(runtime), facade_(facade), device_(device),
      classicBoard_(settings.text(setting::gameNetworkLeaderboard, DEFAULT_CLASSIC_BOARD)),
      log_(std::move(log)) {}

void GameNetworkService::init() {
    if (!initialised_) {
        initialised_ = true;
        enabled_ = true;
        systemListener_ =
            runtime_.system.add(guarded([this](const SystemEvent& event) { heard(event); }));
    }
    if (!loggedIn_)
        login();
}

void GameNetworkService::login() {
    if (device_ == DeviceKind::ios) {
        facade_.init(GameNetworkProvider::gameCenter,
                     guarded([this](const GameNetworkEvent& event) { answeredLogin(event); }));
    } else if (device_ == DeviceKind::android) {
        // The game services answer only on a phone that has them; here they stay silent, and
        // the player stays logged out.
        facade_.init(GameNetworkProvider::googlePlay,
                     guarded([this](const GameNetworkEvent& event) {
                         loggedIn_ = !event.isError;
                         if (loggedIn_) {
                             loadAchievements();
                             sync();
                         }
                     }));
    }
}

void GameNetworkService::answeredLogin(const GameNetworkEvent& event) {
    loggedIn_ = event.hasData && !event.isError;
    if (!loggedIn_) {
        log("game network login failed");
        return;
    }
    loadAchievements();
    sync();
}

void GameNetworkService::heard(const SystemEvent& event) {
    if (device_ != DeviceKind::ios)
        return;
    if (event.type == SystemEvent::Type::suspend)
        loggedIn_ = false;
    else if (event.type == SystemEvent::Type::resume && enabled_)
        login();
}

void GameNetworkService::loadAchievements() {
    facade_.loadAchievements(guarded([this](const GameNetworkEvent& event) {
        if (event.isError || event.achievements.empty()) {
            log("game network holds no achievements");
            return;
        }
        held_.clear();
        const bool ios = device_ == DeviceKind::ios;
        for (const auto& entry : event.achievements) {
            held_[entry.identifier] = {
                .identifier = entry.identifier,
                .percentComplete =
                    ios ? entry.percentComplete : (entry.isCompleted ? COMPLETE : 0.0),
                .isCompleted = entry.isCompleted,
                .isHidden = entry.isHidden,
                .lastReportedDate = entry.lastReportedDate,
                .showsCompletionBanner = ios && entry.showsCompletionBanner,
            };
        }
        // The local records stay as they are: they are the player's own progress, and the
        // network only hears of it.
        log("game network achievements loaded: " + utils::numberText(held_.size()));
    }));
}

void GameNetworkService::sync() {
    if (!achievements_)
        return;
    for (auto& [identifier, held] : held_) {
        const auto record = achievements_->getAchievement(identifier);
        if (!record || record->isRepeatable)
            continue;
        if (record->percentComplete == held.percentComplete &&
            record->isCompleted == held.isCompleted)
            continue;
        held.percentComplete = record->percentComplete;
        held.isCompleted = record->isCompleted;
        facade_.unlockAchievement(identifier, record->percentComplete, false);
    }
}

void GameNetworkService::show(std::string_view view) {
    if (view.empty())
        return;
    if (ready()) {
        facade_.show(view);
        return;
    }
    log("game network view asked for while logged out");
    init();
}

void GameNetworkService::setHighscore(double score, std::string_view leaderboard) {
    if (!ready() || leaderboard != CLASSIC || !std::isfinite(score))
        return;
    facade_.setHighScore(classicBoard_, score, guarded([this](const GameNetworkEvent& event) {
                             log(event.isError ? "score not posted" : "score posted");
                         }));
}

void GameNetworkService::unlockAchievement(const AchievementReport& report) {
    unlockAchievement(AchievementUnlock{.identifier = report.identifier,
                                        .percentComplete = report.percentComplete,
                                        .showsCompletionBanner = report.showsCompletionBanner});
}

void GameNetworkService::unlockAchievement(AchievementUnlock unlock) {
    if (!ready() || unlock.identifier.empty())
        return;
    const double percent = unlock.percentComplete.value_or(COMPLETE);
    auto answer = guarded([listener = std::move(unlock.listener)](const GameNetworkEvent& event) {
        if (event.hasData)
            listener(event);
    });
    if (device_ == DeviceKind::ios)
        facade_.unlockAchievement(unlock.identifier, percent, unlock.showsCompletionBanner,
                                  std::move(answer));
    else if (percent >= COMPLETE)
        facade_.unlockAchievement(unlock.identifier, COMPLETE, false, std::move(answer));
}

void GameNetworkService::resetAchievements() {
    if (!ready())
        return;
    held_.clear();
    facade_.resetAchievements(guarded([this](const GameNetworkEvent& event) {
        if (event.hasData)
            log("game network achievements reset");
    }));
}

void GameNetworkService::log(std::string_view line) const {
    if (log_)
        log_(line);
}

} // namespace wobbletrek
