/// The reminders that bring the player back, the registration of the push token, and the banners
/// that slide down from the top of the screen one at a time over every scene.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/net/network.h"
#include "engine/system/clock.h"
#include "engine/system/notifications.h"
#include "engine/system/phone.h"
#include "engine/system/settings.h"
#include "progress/gamestate.h"
#include "progress/neighbours.h"
#include "shell/database.h"
#include "shell/device.h"
#include "shell/netmanager.h"
#include "shell/transition.h"
#include "shell/translation.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

inline constexpr std::string_view PUSH_REGISTER_PATH = "/json/1.3/registerDevice";
inline constexpr std::string_view PUSH_TOKEN_ROW = "push_notification_token";
inline constexpr std::string_view PUSH_TIMESTAMP_ROW = "push_notification_timestamp";
/// A token that was registered longer ago than this is registered again at the next start.
inline constexpr UnixSeconds PUSH_RENEWAL = 86400;
inline constexpr std::string_view BANNER_IMAGE =
    "media/images/universal/notifications/banner/notification_banner.png";
inline constexpr double BANNER_WIDTH = 200;
inline constexpr double BANNER_HEIGHT = 44;
inline constexpr Millis BANNER_SLIDE = 500;
inline constexpr Millis BANNER_HOLD = 1000;

/// One row of the table `notifications`.
struct ScheduledNotification {
    std::string id;
    std::string name;
    std::string description;
    /// Unix seconds at which it is due.
    UnixSeconds timestamp = 0;
};

struct NotificationParts {
    Runtime& runtime;
    Database& database;
    LocalNotifications& local;
    NetManager& net;
    const Network& network;
    const Settings& settings;
    /// The phone's own clock, not the server's.
    const Clock& clock;
    Device& device;
    Display& display;
    /// Also tells the language of the texts; it has none before they are loaded.
    Translation& translation;
    LogSink log;
};

class NotificationCenter : public Notifications, public Banners, private Owner {
public:
    explicit NotificationCenter(NotificationParts parts);

    /// Once: reads the registration rows, registers a token that waits when it is due, and
    /// loads the schedule.
    void init();
    bool initialised() const { return initialised_; }

    /// Scheduling works only once enabled; the game scene enables it.
    void enable() { enabled_ = true; }
    void disable() { enabled_ = false; }
    bool status() const { return enabled_; }

    /// The id of the new notification, or -1 while disabled or for a delay below 0.
    int schedule(const Reminder& reminder, long delaySeconds) override;
    void cancel(std::string_view id);
    void cancelAll() override;
    /// Pays every reminder that is due into `purse`, `reward` telling each one's coins, and
    /// forgets every reminder, all in one commit: coins kept without the reminders forgotten
    /// would be paid again at the next start. The reminders that paid, in their order; none
    /// when the commit failed, which leaves the save, the credit and the reminders as they were.
    std::vector<ScheduledNotification>
    collectDue(GameState& purse,
               const std::function<std::int64_t(const ScheduledNotification&)>& reward);
    /// Those whose time is strictly before now.
    std::vector<ScheduledNotification> getNotified() const;
    std::vector<ScheduledNotification> getAll() const;
    int getBadgeCount() const override { return static_cast<int>(held_.size()); }
    /// The number the application's badge shows.
    int badge() const { return badge_; }

    void setPushToken(std::string_view token) override;
    void processPush(const std::map<std::string, std::string>& /*custom*/) override {}
    UnixSeconds lastRegistration() const { return lastRegistration_; }

    /// Queues a banner; an empty text queues nothing.
    void notify(std::string_view text, const BannerLook& look) override;
    int bannersWaiting() const { return static_cast<int>(banners_.size()); }
    /// The banner on screen, if any.
    Group* banner() const { return shown_.get(); }

private:
    struct Held {
        ScheduledNotification record;
        std::optional<LocalNotifications::Id> handle;
    };
    struct Banner {
        std::string text;
        BannerLook look;
    };

    void registerToken(const std::string& token);
    void registered(const std::string& token, UnixSeconds time, const HttpResponse& response);
    std::string readOrCreate(std::string_view row);
    void showNext();
    void phase(TweenOptions options);
    void log(std::string_view line) const;

    NotificationParts p_;
    /// The banners' own tweens, which a scene's reset of the shared ones cannot drop.
    Transition tweens_;
    bool initialised_ = false;
    bool enabled_ = false;
    std::map<std::string, Held, std::less<>> held_;
    int badge_ = 0;
    std::optional<std::string> heldToken_;
    UnixSeconds lastRegistration_ = 0;
    std::deque<Banner> banners_;
    /// Unset until `init`, so that banners posted before it wait.
    std::optional<bool> bannerOnScreen_;
    std::optional<int> tween_;
    Weak<Group> shown_;
};

} // namespace wobbletrek
