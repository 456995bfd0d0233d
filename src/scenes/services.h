/// Every service of the game in one object, made once and handed to the scenes.
#pragma once

#include "engine/engine.h"
#include "engine/social/adverts.h"
#include "engine/social/gamenetwork.h"
#include "engine/social/oauth.h"
#include "engine/social/push.h"
#include "engine/social/share.h"
#include "engine/social/webpopup.h"
#include "engine/store/inapp_store.h"
#include "engine/system/environment.h"
#include "engine/system/notifications.h"
#include "engine/system/phone.h"
#include "engine/system/spawn.h"
#include "online/facebook.h"
#include "online/friends.h"
#include "online/gamenetwork.h"
#include "online/graph_client.h"
#include "online/interstitials.h"
#include "online/twitter.h"
#include "progress/achievement_icons.h"
#include "progress/achievements.h"
#include "progress/analytics.h"
#include "progress/events.h"
#include "progress/gamestate.h"
#include "progress/inapp.h"
#include "progress/neighbours.h"
#include "progress/records.h"
#include "progress/scoreboard.h"
#include "progress/store.h"
#include "rewards/daily.h"
#include "rewards/notifications.h"
#include "rewards/social.h"
#include "scenes/adapters.h"
#include "scenes/director.h"
#include "shell/database.h"
#include "shell/device.h"
#include "shell/logger.h"
#include "shell/mixer.h"
#include "shell/netmanager.h"
#include "shell/sprites.h"
#include "shell/subscriber.h"
#include "shell/time.h"
#include "shell/transition.h"
#include "shell/translation.h"
#include "widgets/captions.h"
#include "widgets/kit.h"
#include "world/level.h"
#include "world/weather.h"

#include <string_view>
#include <vector>

namespace wobbletrek {

/// The texts of the translation service, as progress asks for them.
class TranslatedTexts final : public Texts {
public:
    explicit TranslatedTexts(const Translation& translation) : translation_(translation) {}
    std::string text(std::string_view key) const override {
        return translation_.getLocalizedString(key);
    }

private:
    const Translation& translation_;
};

/// The services stand in the order they are bound, each made from references to those before it;
/// they are set up here and started later by the boot steps. The engine's own services (runtime,
/// display, timers, audio, alerts, files, network) come first, through `engine`. A few take a
/// reference to one bound later (the event manager and the store hear of achievements, which are
/// bound after them); they only keep it until the boot steps start them.
class Services {
public:
    explicit Services(Engine& engine);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// With --log, a line on the standard output.
    void log(std::string_view line) const { logger.log(line); }
    /// The same, for the services that take a sink.
    LogSink sink() const;

    Engine& engine;
    NetManager netmanager;
    Transition transition;
    Director director;
    Logger logger;
    Database database;
    Mixer mixer;
    Device device;
    /// What the phone gives beside the engine: its programs, small services, the web pop-up of
    /// the logins and the pop-ups of mail and share.
    Environment environment;
    ProcessSpawner spawner;
    PhoneServices phone;
    WebPopup webPopup;
    LoginDialog loginDialog;
    SharePopups sharePopups;
    GameNetworkFacade gameNetworkFacade;
    GameNetworkService gameNetwork;
    /// The real game network, social queue, banners, notifications and rewards; only the texts
    /// and the sounds stay the do-nothing ones here.
    NeighbourSet neighbours;
    GameState gamestate;
    DeviceWhereabouts whereabouts;
    Weather weather;
    /// The world clock's offset that every level world shares.
    WorldClock worldClock;
    EventManager events;
    AnalyticsProvider analyticsProvider;
    Analytics analytics;
    InAppStore inappStore;
    InApp inapp;
    Store store;
    SocialDeals social;
    OAuthClient oauth;
    WebAuthorisationPopup twitterPopup;
    Twitter twitter;
    GraphClient graph;
    Facebook facebook;
    LocalNotifications localNotifications;
    NotificationCenter notifications;
    Translation translation;
    TranslatedTexts texts;
    Achievements achievements;
    AchievementIcons achievementIcons;
    DailyReward daily;
    Subscriber subscriber;
    ServerTime time;
    Friends friends;
    Scoreboard scoreboard;
    ProgressRecordsOf records;
    AdvertService adverts;
    Interstitials interstitials;
    PushRegistration push;
    SpriteManager sprites;
    TranslatedCaptions captions;
    WidgetKit widgets;

private:
    /// Those that hear of a reset of progress, in the order they hear of it.
    std::vector<ResetListener*> resetListeners();

    ServiceRewards rewards_;
    // What a reset of progress reaches beside the services that listen themselves.
    ResetAction resetDeals_;
    ResetAction resetDaily_;
    ResetAction resetGameNetwork_;
    ResetAction resetQueue_;
    ResetAction resetNotifications_;
};

} // namespace wobbletrek
