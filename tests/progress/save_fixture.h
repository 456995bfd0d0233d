/// A new player's save in a scratch folder, with the progress services over it and neighbours
/// that remember what they were told.
#pragma once

#include "engine/core/missing.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/native/alerts.h"
#include "engine/store/inapp_store.h"
#include "engine/system/clock.h"
#include "engine/system/files.h"
#include "engine/system/folders.h"
#include "progress/achievements.h"
#include "progress/analytics.h"
#include "progress/configuration.h"
#include "progress/events.h"
#include "progress/gamestate.h"
#include "progress/inapp.h"
#include "progress/neighbours.h"
#include "progress/new_save.h"
#include "progress/scoreboard.h"
#include "progress/store.h"
#include "shell/database.h"
#include "shell/logger.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::testing {

// Time stands still until a test assigns millis, so anything computed from the clock is
// repeatable.
class FixedClock : public Clock {
public:
    double unixMillis() const override { return millis; }
    double millis = 1'780'000'000'000.0;
};

// One object plays four neighbours, which is why the fixture passes it several times to the same
// service. A test then reads everything the services reported in one place.
struct Told : GameNetwork, SocialPosts, Banners, Sounds {
    void unlockAchievement(const AchievementReport& report) override { reports.push_back(report); }
    void queue(const SocialPost& post) override { posts.push_back(post); }
    void notify(std::string_view text, const BannerLook& look) override {
        // Text and icon are joined by a space, so a banner compares as a single string.
        banners.push_back(std::string(text) + " " + look.icon);
    }
    void rewardBell() override { ++bells; }
    std::vector<AchievementReport> reports;
    std::vector<SocialPost> posts;
    std::vector<std::string> banners;
    int bells = 0;
};

struct RecordingProvider : AnalyticsProvider {
    // Copies the name, since a string_view may not outlive the call.
    void logEvent(std::string_view name) override { names.emplace_back(name); }
    std::vector<std::string> names;
};

/// Fails every write from the n-th on, as a process killed there or a full disk would.
struct WriteFault {
    // The gate captures this object's address, so the fault must stay alive and in place while the
    // database runs statements.
    explicit WriteFault(Database& database) {
        database.setGate([this](std::string_view sql) {
            const bool write = !sql.starts_with("SELECT") && !sql.starts_with("PRAGMA");
            if (!write)
                return true;
            ++writes;
            // With failFrom at 3, writes 1 and 2 pass and the third and all later ones are
            // refused.
            return !failFrom || writes < *failFrom;
        });
    }
    // While unset nothing is refused and writes simply counts, which tells how many points of
    // failure an action has.
    std::optional<int> failFrom;
    int writes = 0;
};

/// Every row of every table of the save, in a stable order.
inline std::string saveText(Database& database) {
    std::string text;
    for (const auto& table :
         database.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const auto& name = std::get<std::string>(table.at("name"));
        text += name + "\n";
        // Rowid order keeps the text sensitive to the order of rows, not just their contents.
        for (const auto& row : database.query("SELECT * FROM \"" + name + "\" ORDER BY rowid")) {
            for (const auto& [column, value] : row) {
                // A null adds nothing after the equals sign, so it reads the same as an empty
                // text.
                text += column + "=";
                if (const auto* whole = std::get_if<std::int64_t>(&value))
                    text += std::to_string(*whole);
                else if (const auto* real = std::get_if<double>(&value))
                    text += std::to_string(*real);
                else if (const auto* words = std::get_if<std::string>(&value))
                    text += *words;
                text += " ";
            }
            text += "\n";
        }
    }
    return text;
}

// The base is constructed first, so the save is already loaded when the members below take its
// database, folders and logger. Members are built in the order they are declared, so each must
// stand below whatever it is handed.
struct SaveFixture : NewSave {
    explicit SaveFixture(DeviceKind device = DeviceKind::android) : device(device) {
        gamestate.init();
        gamestate.setEventSink(&events);
        // Game state, events and store refer to one another. The links pointing to a later member
        // cannot be made during construction, so they are joined here, before store.init().
        events.attachStore(&store);
        achievements.loadAchievements();
        scores.loadHighscores();
        store.init();
    }

    int status(int id) {
        const auto rows =
            database.query("SELECT status FROM store_status WHERE id = ?", {std::int64_t{id}});
        // -1 tells a missing row apart from a stored status of 0.
        return rows.empty() ? -1 : static_cast<int>(std::get<std::int64_t>(rows[0].at("status")));
    }
    std::string row(std::string_view name) {
        // A name without a row reads as an empty string.
        return readRow(database, name).value_or(std::string());
    }
    double percent(std::string_view identifier) {
        // value() throws when there is no such achievement, so a misspelt identifier fails the
        // test instead of reading as 0 percent.
        return achievements.getAchievement(identifier).value().percentComplete;
    }

    // First among the members, because achievements, platformStore and inapp are built with it.
    DeviceKind device;
    FixedClock clock;
    Random random{1};
    Runtime runtime;
    Fonts fonts;
    Missing missing;
    Display display{runtime, folders, fonts, missing, {}};
    // Shared by both stores, so a test answers purchase questions and reads the game's own notices
    // through this one object.
    Alerts alerts{display, runtime};
    Files files{folders};
    Told told;
    Texts texts;
    RecordingProvider provider;
    Analytics analytics{provider, {}, logger};
    GameState gamestate{database, logger, clock, random};
    Achievements achievements{{database, logger, files, told, told, told, texts}, device};
    Scoreboard scores{database, told, logger};
    EventManager events{{gamestate, database, clock, logger, achievements, analytics}};
    InAppStore platformStore{runtime, files, alerts, clock, device, InAppStore::coinPacks()};
    InApp inapp{platformStore, alerts, runtime, logger, device};
    // Counts the calls of the store's last callback; declared above the store so that it exists
    // before the callback does.
    int forgottenPositions = 0;
    Store store{{gamestate, database, logger, clock, events, achievements, inapp, alerts, told,
                 told, texts, [this] { ++forgottenPositions; }}};
};

} // namespace wobbletrek::testing
