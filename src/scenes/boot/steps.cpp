/*
 * Builds the list of start-up steps that the boot scene runs one by one, and starts the menu's
 * sound at the end. A step is a small function over the shared Services; it has no return value,
 * so what one step finds reaches the later ones through the game state, the device or the
 * database. The order therefore carries meaning: the stored settings are read after the database
 * is opened, and the weather step looks at a setting that the configuration step put into the game
 * state. One finding travels outside Services, the flag for a damaged save, which the database
 * step sets and the locale step reads.
 */
#include "scenes/boot/steps.h"

#include "engine/core/text.h"
#include "progress/configuration.h"
#include "progress/migration.h"
#include "progress/values.h"
#include "scenes/services.h"
#include "shell/catalogue.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace wobbletrek {
namespace {

using Rows = std::map<std::string, std::string, std::less<>>;
namespace p = parameters;

/// Where the texts stand in the resources.
constexpr std::string_view LOCALE_FOLDER = "media/locale";
/// The settings of the achievements' ids on the Android store's game network.
constexpr std::string_view GOOGLE_PLAY_PREFIX = "googleplay.";

// The upper bound for settings that have no natural limit, so that any non-negative 64-bit number
// passes the range check.
constexpr auto MOST = std::numeric_limits<std::int64_t>::max();
// The fields are the name of the row, the default, the least and the greatest value allowed. The
// default has to lie within the range, because it is also what a rejected value turns into.
constexpr NumberSetting ANALYTICS{"analytics", 1, 0, 1};
constexpr NumberSetting MUSIC_VOLUME{"music_volume", 5, 0, MAX_VOLUME_LEVEL};
constexpr NumberSetting SOUND_VOLUME{"sound_volume", 5, 0, MAX_VOLUME_LEVEL};
// The range starts below zero here: a stored -1 is kept, while -2 is rejected and reads as 1.
constexpr NumberSetting RATING{"rating", 1, -1, MOST};
constexpr NumberSetting VIBRATION{"vibration", 1, 0, 1};
constexpr NumberSetting SIMULATION{"simulation", 0, p::SIMULATION_NONE, p::SIMULATION_ARMAGEDDON};
constexpr NumberSetting SIMULATION_SELECTED{"simulation_selected", 0, p::SIMULATION_NONE,
                                            p::SIMULATION_ARMAGEDDON};
constexpr NumberSetting CREDIT{"credit", 0, 0, MOST};
constexpr NumberSetting SELECTED_PILOT{"selected_pilot", 1, 1, p::TOTAL_PILOTS};
constexpr NumberSetting MAX_IN_FLIGHT{"max_in_flight", 1, 1, p::TOTAL_PILOTS};
constexpr NumberSetting REMINDERS{"reminders", 1, 0, 1};
constexpr NumberSetting TUTORIAL{"tutorial", 1, 0, 1};
constexpr NumberSetting LAST_SUGGESTION{"last_suggestion", 0, 0, MOST};

/// The stored settings, read once.
class StoredSettings {
public:
    // Takes one snapshot of the table. Rows written later by other means do not show up in it, and
    // if a name stood there twice the row read last would win.
    StoredSettings(Database& database, const Logger& logger)
        : database_(database), logger_(logger) {
        for (const SqlRow& row : database.query("SELECT * FROM configuration"))
            rows_[rowText(row, "name")] = rowText(row, "value");
    }

    bool has(const NumberSetting& setting) const { return rows_.contains(setting.name); }

    /// The stored value; one that is no whole number or lies out of range reads as the default,
    /// and the row is left as it is. None when there is no row.
    std::optional<std::int64_t> stored(const NumberSetting& setting) const {
        const auto found = rows_.find(setting.name);
        if (found == rows_.end())
            return std::nullopt;
        const auto number = wholeNumber(std::string_view(found->second));
        // Both bounds are inclusive. A music_volume of "0" is valid and means 0, while "-1" or
        // "loud" gives the default 5 and leaves a line in the log.
        if (!number || *number < setting.least || *number > setting.most) {
            logger_.log("BAD SETTING " + std::string(setting.name) + " '" + found->second +
                        "': DEFAULT " + utils::numberText(setting.fallback));
            return setting.fallback;
        }
        return number;
    }

    /// The stored value, or the default written as its row.
    std::int64_t read(const NumberSetting& setting) {
        // A bad value has already become the default inside stored(), so only a row that is absent
        // altogether leads to a write. A damaged row is thus logged again at each read.
        if (const auto value = stored(setting))
            return *value;
        writeDefault(setting);
        return setting.fallback;
    }

    void writeDefault(const NumberSetting& setting) {
        writeRow(database_, setting.name, std::to_string(setting.fallback));
        // Keeps the snapshot in step with the table, so that has() and stored() find the row from
        // here on without another query.
        rows_[std::string(setting.name)] = std::to_string(setting.fallback);
    }

    // Gives the raw text with no check of its content. An absent row and a row with empty text are
    // different results, and the caller has to tell them apart.
    std::optional<std::string> text(std::string_view name) const {
        const auto found = rows_.find(name);
        return found == rows_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    // Held by reference, so the object must not outlive the services it was made from. It lives
    // only as long as one call of loadConfiguration.
    Database& database_;
    const Logger& logger_;
    Rows rows_;
};

// Narrows by clamping, not by a plain cast, which would not keep the number. A stored rating of
// 3000000000 passes its range check and becomes 2147483647 here.
int asInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Gives one level to each named channel and to the automatic channel. The automatic volume is a
// single value, so when this is called for music and then for sounds, the second call decides it.
void setChannels(Services& s, const std::vector<std::string>& channels, int level) {
    for (const std::string& channel : channels)
        s.mixer.setChannelVolume(channel, levelVolume(level));
    s.mixer.setAutoChannelVolume(levelVolume(level));
}

SaveHosts saveHosts(const Settings& settings) {
    // The hosts begin with their built-in defaults, and each default is handed to the lookup as
    // its own fallback: a setting that is absent leaves the host as it was.
    SaveHosts hosts;
    hosts.object = settings.text(setting::objectHost, hosts.object);
    hosts.legacyObject = settings.text(setting::legacyObjectHost, hosts.legacyObject);
    // Collects the ids by prefix, so a new one needs no change here. A setting "googleplay.first"
    // is filed under "first"; the game's own id shares the prefix but is no achievement and is
    // left out, as are empty values.
    for (const auto& [name, value] : settings.values())
        if (name.starts_with(GOOGLE_PLAY_PREFIX) && name != setting::googlePlayGameId &&
            !value.empty())
            hosts.googlePlay[name.substr(GOOGLE_PLAY_PREFIX.size())] = value;
    return hosts;
}

void loadTime(Services& s) {
    s.time.init();
}

void loadDevice(Services& s) {
    // False on the simulator, true elsewhere. The configuration step later passes this state to
    // the analytics.
    s.gamestate.setDeviceState(s.engine.config().device != DeviceKind::simulator);
    const std::string model = lower(s.device.model());
    // Only a model with "ipad" in its name, in whatever case, gets the tablet folder; everything
    // else, Android devices included, uses "iphone". The folder is set before the device's init
    // runs.
    s.device.setModelSubdir(model.find("ipad") != std::string::npos ? "ipad" : "iphone");
    s.device.init();
}

/// Whether the save was found damaged, set aside and begun anew.
bool loadDatabase(Services& s, const BootFacts& facts) {
    // Gathers what the migration code needs. The call below takes a DatabaseStep and so reaches
    // the function of the same name outside this file's unnamed namespace, not this one again.
    DatabaseStep step{.database = s.database,
                      .folders = s.engine.folders(),
                      .files = s.engine.files(),
                      .logger = s.logger,
                      .hosts = saveHosts(s.engine.settings()),
                      .firstInstall = facts.firstInstall};
    const DatabaseLoad loaded = loadDatabase(step);
    // A database that did not open is logged and not treated as fatal: the remaining steps still
    // run.
    if (!s.database.isOpen())
        s.log("DATABASE NOT AVAILABLE: THE GAME GOES ON WITHOUT A SAVE");
    return loaded == DatabaseLoad::replacedDamaged;
}

/// The player who started the game from a menu reads no terminal: the game says it itself, once,
/// that the progress they had is gone and where the old file lies.
void tellSaveSetAside(Services& s) {
    const Translation& words = s.translation;
    s.engine.alerts().show(words.getLocalizedString("alerts_save_set_aside_header"),
                           words.getLocalizedString("alerts_save_set_aside_text"),
                           {words.getLocalizedString("alerts_save_set_aside_btn1")});
}

void loadGamestate(Services& s) {
    s.gamestate.init();
}

void loadSounds(Services& s) {
    loadSounds(s.mixer, s.device);
}

void loadConfiguration(Services& s) {
    // Reads the configuration table as it stands after the database step, so this must not run
    // before it.
    StoredSettings stored(s.database, s.logger);
    GameState& state = s.gamestate;

    // No row counts as consent to the default, which is on. Having no row is tested first, so
    // read() runs only where one exists; only a valid stored 0 turns the analytics off.
    if (!stored.has(ANALYTICS) || stored.read(ANALYTICS) > 0) {
        if (!stored.has(ANALYTICS))
            stored.writeDefault(ANALYTICS);
        s.log("ANALYTICS ENABLED");
        s.analytics.init(state.getDeviceState());
    } else {
        s.log("ANALYTICS DISABLED");
    }
    s.events.notify("boot_game");

    setChannels(s, s.device.getMusicChannels(), asInt(stored.read(MUSIC_VOLUME)));
    setChannels(s, s.device.getSoundChannels(), asInt(stored.read(SOUND_VOLUME)));
    // A code from an earlier start wins over the device's own, which keeps it the same from run to
    // run. Without one, the device's present code is stored and will be found next time.
    if (const auto code = stored.text("app_id"); code && !code->empty())
        s.device.setDeviceCode(*code);
    else
        writeRow(s.database, "app_id", s.device.getDeviceCode());
    state.setRating(asInt(stored.read(RATING)));
    s.log("RATING VALUE: " + utils::numberText(state.getRating()));

    s.notifications.init();
    const bool vibration = stored.read(VIBRATION) > 0;
    s.log(vibration ? "VIBRATION ENABLED" : "VIBRATION DISABLED");
    s.device.enableVibration(vibration);
    state.setSimulationLevel(asInt(stored.read(SIMULATION)));
    state.setSimulationSelected(asInt(stored.read(SIMULATION_SELECTED)));
    // Without a row these are only written: the game state keeps its own start values.
    if (const auto credit = stored.stored(CREDIT)) {
        if (*credit < 0 || *credit > MAX_CREDIT)
            s.database.damaged(fmt::format("held a credit of {} coins, which no play gives; it "
                                           "was set to {}",
                                           *credit,
                                           std::clamp<std::int64_t>(*credit, 0, MAX_CREDIT)));
        state.setCredit(*credit);
    } else
        stored.writeDefault(CREDIT);
    // Goes through stored() and not read(), because the caller must know whether a row existed:
    // only then is the game state touched.
    if (const auto pilot = stored.stored(SELECTED_PILOT))
        state.setSelectedPilot(asInt(*pilot));
    else
        stored.writeDefault(SELECTED_PILOT);
    if (const auto team = stored.stored(MAX_IN_FLIGHT))
        state.setMaxInFlight(asInt(*team));
    else
        stored.writeDefault(MAX_IN_FLIGHT);
    // The two switches count as a pair. If either row is missing, both are written anew with their
    // default 1 and both are turned on, whatever the other row held.
    if (stored.has(REMINDERS) && stored.has(TUTORIAL)) {
        state.setSwitchState("reminders", asInt(stored.read(REMINDERS)));
        state.setSwitchState("tutorial", asInt(stored.read(TUTORIAL)));
    } else {
        stored.writeDefault(REMINDERS);
        stored.writeDefault(TUTORIAL);
        state.setSwitchState("reminders", 1);
        state.setSwitchState("tutorial", 1);
    }

    s.scoreboard.loadHighscores();
    s.achievements.loadAchievements();
    state.setLastSuggestion(asInt(stored.read(LAST_SUGGESTION)));

    const Display& display = s.engine.display();
    // The scale is content units per pixel, so its inverse is the pixels in one unit: a scale of
    // 0.4 gives 2.5. The density is chosen from the full 2.5; only the log line rounds it down to
    // 2.
    const double pixelsPerUnit = 1 / display.contentScaleX();
    const ImageDensity density = imageDensity(pixelsPerUnit);
    s.log("IMAGE DENSITY: " + utils::numberText(static_cast<int>(std::floor(pixelsPerUnit))) +
          " SUFFIX '" + std::string(density.suffix) + "'");
    s.device.setImageDensity(density);
}

void loadLocales(Services& s) {
    s.translation.init(LOCALE_FOLDER);
    // The keys come out of the texts just loaded, so the translation has to be initialised first.
    s.gamestate.setSuggestions(s.translation.suggestionKeys());
}

void loadLevels(Services& s) {
    const auto rows =
        s.database.query("SELECT * FROM levels_status WHERE status = 1 AND world_id = 1");
    // The number of rows is the result, not their ids. Three open levels in world 1 give 3, both
    // as the count and as the last level played; with no rows the game state keeps its own values.
    const int unlocked = static_cast<int>(rows.size());
    if (unlocked < 1)
        return;
    s.gamestate.setUnlockedLevels(unlocked);
    s.gamestate.setLastLevelPlayed(unlocked);
}

void loadStore(Services& s) {
    s.store.init();
}

void loadSocial(Services& s) {
    const Settings& settings = s.engine.settings();
    s.social.init();
    // The hosts are watched from now on; the services that need the network ask after them.
    for (const std::string_view host :
         {setting::socialGraphHost, setting::microblogApiHost, setting::makerHost})
        if (const auto name = settings.text(host))
            s.device.monitorHost(*name);
    s.twitter.init(settings.text(setting::microblogConsumerKey, ""),
                   settings.text(setting::microblogConsumerSecret, ""),
                   settings.text(setting::microblogCallback, ""));
    // One id serves two services: the friends list is started with the same id as the social
    // login.
    const std::string appId = settings.text(setting::socialAppId, "");
    s.facebook.init(appId, settings.text(setting::socialAppSecret, ""),
                    {"publish_stream", "publish_actions", "friends_games_activity"});
    s.friends.init(appId);
}

/// The ids listed as SQL.
std::string idList(std::initializer_list<int> ids) {
    // The ids 4, 5 and 6 become "4, 5, 6". They are ints formatted here, so the text can stand in
    // a query without quoting. An empty list would give empty brackets, so callers pass at least
    // one id.
    std::string list;
    for (const int id : ids)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    return list;
}

// Returns the store entries among the given ids whose status is one of the given states, highest
// id first. An entry without a row in store_status is left out by the join.
std::vector<SqlRow> ownedRows(Services& s, std::initializer_list<int> ids,
                              std::initializer_list<int> states) {
    return s.database.query("SELECT store.id AS id FROM store JOIN store_status ON store.id = "
                            "store_status.id WHERE store.id IN (" +
                            idList(ids) + ") AND store_status.status IN (" + idList(states) +
                            ") ORDER BY store.id DESC");
}

void loadItems(Services& s) {
    struct Power {
        std::string_view kind;
        // The store id of the power's first upgrade; the further ones follow it directly, so these
        // four ids must stay consecutive.
        int maxi;
    };
    for (const Power power :
         {Power{"star", p::STORE_POWERS_MAXI_STAR}, Power{"shield", p::STORE_POWERS_MAXI_SHIELD},
          Power{"cloak", p::STORE_POWERS_MAXI_CLOAK}, Power{"magnet", p::STORE_POWERS_MAXI_MAGNET},
          Power{"life", p::STORE_POWERS_MAXI_LIFE}}) {
        // Level 1 is the power without upgrades. The first upgrade gives maxi - maxi + 2 = 2 and
        // the fourth, maxi + 3, gives 5. The maximum is taken, so the highest one owned decides
        // and gaps below it do not matter.
        int level = 1;
        const int maxi = power.maxi;
        for (const SqlRow& row : ownedRows(s, {maxi, maxi + 1, maxi + 2, maxi + 3}, {p::ST_OWNED}))
            if (const auto id = rowInteger(row, "id"))
                level = std::max(level, static_cast<int>(*id) - maxi + 2);
        s.log(utils::utf8::upper(power.kind) + " POWER LOADED level #" + utils::numberText(level));
        s.gamestate.setItemPower(power.kind, level);
    }

    // Store ids become pilot numbers counted from 1: the id of STORE_PILOTS_ZIBBO gives 1 and the
    // next id 2. A selected pilot is owned too, hence the two states. The query's order puts the
    // highest number first.
    std::vector<int> pilots;
    for (const SqlRow& row : ownedRows(s,
                                       {p::STORE_PILOTS_ZIBBO, p::STORE_PILOTS_AGNES,
                                        p::STORE_PILOTS_FRED, p::STORE_PILOTS_RUDI},
                                       {p::ST_OWNED, p::ST_SELECTED}))
        if (const auto id = rowInteger(row, "id"))
            pilots.push_back(static_cast<int>(*id) - p::STORE_PILOTS_ZIBBO + 1);
    if (pilots.empty())
        return;
    s.log("PILOTS UNLOCKED #" + utils::numberText(pilots.size()));
    s.gamestate.setUnlockedPilots(std::move(pilots));
}

void loadWeather(Services& s) {
    // Relies on the selection that loadConfiguration stored. Up to and including the day and night
    // mode, the weather service is not started at all.
    if (s.gamestate.getSimulationSelected() <= p::SIMULATION_DAYNIGHT)
        return;
    s.log("WEATHER MODE SELECTED");
    s.weather.init();
}

void loadDaily(Services& s) {
    s.daily.init();
}

void loadInterstitials(Services& s) {
    AdvertConfig config = advertConfig(s.engine.settings());
    // The game's own pacing, unless the settings name another.
    config.steps = config.steps.value_or(p::INTERSTITIALS_STEPS);
    config.timeout = config.timeout.value_or(p::INTERSTITIALS_TIMEOUT);
    s.interstitials.init(config);
    // Asks for the first advert right after init, once the pacing has been filled in.
    s.interstitials.cacheInterstitial();
}

} // namespace

std::vector<BootStep> startupSteps(Services& services, const BootFacts& facts) {
    Services* s = &services;
    // Kept as a pointer, so the facts are read when the database step runs and not when the list
    // is built.
    const BootFacts* known = &facts;
    // Found by the database's step, told once the texts are there.
    auto setAside = std::make_shared<bool>(false);
    // Wraps a plain function as a step. The parameter's exact type also selects the right
    // loadSounds, since that name has a second overload with other arguments.
    const auto step = [s](std::string name, void (*work)(Services&)) {
        return BootStep{std::move(name), [s, work] { work(*s); }};
    };
    return {
        step("loadTime", loadTime),
        step("loadDevice", loadDevice),
        {"loadDatabase", [s, known, setAside] { *setAside = loadDatabase(*s, *known); }},
        step("loadGamestate", loadGamestate),
        step("loadSounds", loadSounds),
        step("loadConfiguration", loadConfiguration),
        {"loadLocales",
         [s, setAside] {
             // Must come before the alert, whose header, text and button are looked up in these
             // texts.
             loadLocales(*s);
             if (*setAside)
                 tellSaveSetAside(*s);
         }},
        step("loadLevels", loadLevels),
        step("loadStore", loadStore),
        step("loadSocial", loadSocial),
        step("loadItems", loadItems),
        step("loadWeather", loadWeather),
        step("loadDaily", loadDaily),
        step("loadInterstitials", loadInterstitials),
    };
}

// Uses the last level played, which loadLevels sets, to choose the ambient loop. A level with no
// loop name gets the menu music alone. Both sounds repeat without end on channels of their own.
void startMusic(Services& s) {
    constexpr std::string_view MUSIC = "music01";
    const int level = s.gamestate.getLastLevelPlayed();
    // Hands the stored volume to the device channel.
    s.mixer.setChannelVolume(MUSIC, s.mixer.getChannelVolume(MUSIC));
    s.mixer.play("MENULOOP_INDEX", {.channel = std::string(MUSIC), .loops = SoundOptions::FOREVER});
    if (const std::string loop = s.gamestate.getLoopIndex(level); !loop.empty())
        s.mixer.play(loop, {.channel = "ambient", .loops = SoundOptions::FOREVER});
}

} // namespace wobbletrek
