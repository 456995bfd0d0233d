/// Local notifications on the wall clock: they fire while the game runs, as a notification event.
#pragma once

#include "engine/core/callback.h"
#include "engine/system/clock.h"
#include "engine/system/environment.h"
#include "engine/system/spawn.h"

#include <map>
#include <string>
#include <vector>

namespace wobbletrek {

class Runtime;

struct LocalNotification {
    /// When it is due, in Unix seconds.
    UnixSeconds at = 0;
    std::string alert;
    int badge = 0;
    std::string sound;
    std::map<std::string, std::string> custom;
};

/// Due notifications go out from the frame's polling, through `Runtime::notification`, and to the
/// desktop's notification daemon where there is a desktop and `notify-send`.
class LocalNotifications : private Owner {
public:
    using Id = int;

    LocalNotifications(Runtime& runtime, const Clock& clock, const Environment& environment,
                       Spawner& spawner);

    /// An id, counted from 1, for `cancel`.
    Id schedule(LocalNotification notification);
    /// Schedules `notification` `seconds` from now.
    Id scheduleIn(UnixSeconds seconds, LocalNotification notification);
    void cancel(Id id);
    void cancelAll();
    /// How many wait.
    int pending() const { return static_cast<int>(waiting_.size()); }

private:
    void fireDue();

    Runtime& runtime_;
    const Clock& clock_;
    Spawner& spawner_;
    bool desktop_ = false;
    Id last_ = 0;
    std::vector<std::pair<Id, LocalNotification>> waiting_;
};

} // namespace wobbletrek
