/// Every service of the game in one object, made once and handed to the scenes.
#pragma once

#include "engine/engine.h"
#include "engine/store/inapp_store.h"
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

#include <string_view>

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
    /// The game network, social posts, banners, notifications, rewards and friends: do-nothing
    /// ones until the online and rewards services exist.
    NeighbourSet neighbours;
    GameState gamestate;
    EventManager events;
    AnalyticsProvider analyticsProvider;
    Analytics analytics;
    InAppStore inappStore;
    InApp inapp;
    Store store;
    Translation translation;
    TranslatedTexts texts;
    Achievements achievements;
    AchievementIcons achievementIcons;
    Subscriber subscriber;
    ServerTime time;
    Scoreboard scoreboard;
    ProgressRecordsOf records;
    SpriteManager sprites;
    TranslatedCaptions captions;
    WidgetKit widgets;
};

} // namespace wobbletrek
