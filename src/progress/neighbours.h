/// What progress asks of the services above it: game network, social posts, banners, reminders,
/// deals and texts. Each base does nothing, so the game runs whole with none plugged in.
#pragma once

#include "engine/core/color.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// A progress report to the game network.
struct AchievementReport {
    /// The achievement's id on the player's game network; empty on other platforms.
    std::string identifier;
    double percentComplete = 0;
    bool showsCompletionBanner = false;
};

class GameNetwork {
public:
    virtual ~GameNetwork() = default;
    virtual void unlockAchievement(const AchievementReport& /*report*/) {}
    virtual void setHighscore(double /*score*/, std::string_view /*leaderboard*/) {}
    virtual void resetAll() {}
    virtual void destroy() {}
};

/// A request for the social network's persistent action queue.
struct SocialPost {
    std::string target;
    std::string method = "POST";
    std::map<std::string, std::string> parameters;
    /// "app" for the application's own token; empty for the player's.
    std::string accessType;
    /// Hears that the network answered the post with a record that holds no error, when that
    /// happens before the game ends; a post sent after a restart is not heard of.
    std::function<void()> posted;
};

/// The social network's action queue: a post joins it, survives restarts and is sent later.
class SocialPosts {
public:
    virtual ~SocialPosts() = default;
    virtual void queue(const SocialPost& /*post*/) {}
    /// Empties the queue and its file.
    virtual void resetQueue() {}
};

struct BannerLook {
    Color color{255, 255, 255};
    /// An image path; empty shows no icon.
    std::string icon;
    Color iconColor{255, 255, 255};
    /// How far below the screen's top edge the banner comes to rest: a screen with its own
    /// interface along the top keeps the banner clear of it.
    double top = 0;
};

/// The in-game banners that queue at the top of the screen.
class Banners {
public:
    virtual ~Banners() = default;
    virtual void notify(std::string_view /*text*/, const BannerLook& /*look*/) {}
};

/// A local notification to schedule.
struct Reminder {
    std::string alert;
    int badge = 0;
    std::string sound;
    std::string name;
    std::string description;
};

/// The local notifications, the push token and remote notifications.
class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void cancelAll() {}
    /// The id of the scheduled notification, or -1 when none was scheduled.
    virtual int schedule(const Reminder& /*reminder*/, long /*delaySeconds*/) { return -1; }
    virtual int getBadgeCount() const { return 0; }
    virtual void setPushToken(std::string_view /*token*/) {}
    virtual void processPush(const std::map<std::string, std::string>& /*custom*/) {}
};

/// The social deals, the daily reward and the friends: what a reset and the listeners touch.
class Rewards {
public:
    virtual ~Rewards() = default;
    /// Offers the share deals again once their delay has passed.
    virtual void updateDeals() {}
    /// Reads the deals again after a reset wrote them.
    virtual void reloadDeals() {}
    virtual void resetDaily() {}
    /// Saves the friends' caches at exit.
    virtual void destroyFriends() {}
};

/// The game's texts by key; a key it does not know gives an empty text.
class Texts {
public:
    virtual ~Texts() = default;
    virtual std::string text(std::string_view /*key*/) const { return {}; }
};

/// The sounds that progress plays.
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void rewardBell() {}
};

/// Each neighbour, the do-nothing one until the game plugs in the real one.
struct Neighbours {
    GameNetwork* gameNetwork = nullptr;
    SocialPosts* social = nullptr;
    Banners* banners = nullptr;
    Notifications* notifications = nullptr;
    Rewards* rewards = nullptr;
    Texts* texts = nullptr;
    Sounds* sounds = nullptr;
};

/// Owns the do-nothing neighbours and hands out the plugged-in ones where there are any.
class NeighbourSet {
public:
    explicit NeighbourSet(Neighbours plugged = {}) : plugged_(plugged) {}

    void plug(Neighbours plugged) { plugged_ = plugged; }

    GameNetwork& gameNetwork() { return pick(plugged_.gameNetwork, gameNetwork_); }
    SocialPosts& social() { return pick(plugged_.social, social_); }
    Banners& banners() { return pick(plugged_.banners, banners_); }
    Notifications& notifications() { return pick(plugged_.notifications, notifications_); }
    Rewards& rewards() { return pick(plugged_.rewards, rewards_); }
    const Texts& texts() { return pick(plugged_.texts, texts_); }
    Sounds& sounds() { return pick(plugged_.sounds, sounds_); }

private:
    template <class T>
    static T& pick(T* plugged, T& none) {
        return plugged ? *plugged : none;
    }

    Neighbours plugged_;
    GameNetwork gameNetwork_;
    SocialPosts social_;
    Banners banners_;
    Notifications notifications_;
    Rewards rewards_;
    Texts texts_;
    Sounds sounds_;
};

} // namespace wobbletrek
