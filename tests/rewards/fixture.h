/// A new player's save in a scratch folder, a server clock the test sets, and what was told.
#pragma once

#include "engine/core/random.h"
#include "engine/system/clock.h"
#include "engine/system/folders.h"
#include "progress/configuration.h"
#include "progress/gamestate.h"
#include "progress/neighbours.h"
#include "progress/new_save.h"
#include "rewards/clock.h"
#include "shell/database.h"
#include "shell/logger.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::testing {

class StillClock : public Clock {
public:
    double unixMillis() const override { return 1'780'000'000'000.0; }
};

struct RewardsFixture : NewSave {
    RewardsFixture() { gamestate.init(); }

    std::string row(std::string_view name) { return readRow(database, name).value_or("(none)"); }

    /// Fails every write from the n-th on, as a full disk or a kill there would; 0 fails none.
    void failWritesFrom(int n) {
        if (n == 0) {
            database.setGate({});
            return;
        }
        database.setGate([n, writes = 0](std::string_view sql) mutable {
            if (sql.starts_with("SELECT") || sql.starts_with("PRAGMA"))
                return true;
            return ++writes < n;
        });
    }

    ServerClock serverClock() {
        return [this](TimeForm) { return now; };
    }
    RewardEvents recorder() {
        return [this](std::string_view name, const EventDatum& datum) {
            events.push_back(std::string(name) + ":" + datumText(datum));
        };
    }

    StillClock clock;
    Random random{1};
    GameState gamestate{database, logger, clock, random};
    std::optional<UnixSeconds> now;
    std::vector<std::string> events;
};

} // namespace wobbletrek::testing
