/// The social deals, coins for social actions that mirror the save's table `social`, and the
/// texts and records that the game shares on the social network, the microblog and by mail.
#pragma once

#include "engine/core/random.h"
#include "engine/social/share.h"
#include "progress/gamestate.h"
#include "progress/neighbours.h"
#include "rewards/clock.h"
#include "shell/device.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace wobbletrek {

class Database;
class Settings;

/// A share deal is offered again this long after it was taken.
inline constexpr UnixSeconds SOCIAL_DELAY = 86400;
inline constexpr std::string_view SCORE_SCREENSHOT_FILE = "score_screenshot.jpg";

struct SocialDeal {
    std::int64_t id = 0;
    std::string name;
    /// 0 one-off, 1 repeatable.
    std::int64_t type = 0;
    /// 0 offered, 1 taken.
    std::int64_t status = 0;
    std::int64_t price = 0;
    UnixSeconds last_deal = 0;
};

struct SocialOffer {
    std::string img_path;
    std::string name;
    std::int64_t reward = 0;
    std::string title;
    std::string description;
};

/// The parameters of a post to the player's feed; empty members are not sent.
struct FeedPayload {
    std::string message;
    std::string name;
    std::string link;
    std::string caption;
    std::string description;
    std::string source;
    std::string picture;
};

using SharePayload = std::variant<std::string, FeedPayload, MailMessage>;

/// The figures of a leaderboard post; `type` is "score", "leaderboard" or "achievements".
struct LeaderboardInfo {
    std::string type;
    double score = 0;
    int rank = 0;
    /// The rank as the leaderboard names it; a post says the name rather than the number.
    std::string rankName;
    int achievements = 0;
    int total_achievements = 0;
    int points = 0;
    int total = 0;
};

struct SocialServices {
    Database& database;
    GameState& gamestate;
    const Settings& settings;
    const Texts& texts;
    Banners& banners;
    Random& random;
    ServerClock clock;
    RewardEvents events;
    Platform platform = Platform::android;
    std::string deviceModel;
    std::function<std::string()> deviceCode;
    /// Saves the whole screen as an image in the temporary folder; true when written.
    std::function<bool(std::string_view file)> saveScreenshot;
};

class SocialDeals {
public:
    explicit SocialDeals(SocialServices services);

    void init();
    void reload();
    void updateStatus();

    std::vector<SocialOffer> getSocialAvailable() const;
    void rewardItem(std::string_view name);

    /// `network` is "twitter", "facebook" or "mail"; nothing for any other.
    std::optional<SharePayload> getSharePayload(std::string_view network);
    std::optional<SharePayload> getScorePayload(std::string_view network, double score);
    /// An empty text for a network other than "facebook" and "twitter".
    std::string getLeaderboardPayload(std::string_view network, const LeaderboardInfo& info) const;

    const std::vector<SocialDeal>& deals() const { return deals_; }

private:
    /// Fills the placeholders every text shares; `plainAddress` drops the "http://" prefix.
    /// The microblog account the texts name, or the game when none is set.
    std::string microblogName() const;
    std::string fill(std::string_view key, bool plainAddress) const;
    std::string targetUrl() const;

    SocialServices s_;
    std::vector<SocialDeal> deals_;
};

} // namespace wobbletrek
