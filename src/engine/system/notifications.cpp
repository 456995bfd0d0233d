/*
 * Keeps scheduled notifications in a list and sends out those that are due each time the runtime
 * polls. Due times are compared with the injected clock, so moving a virtual clock forward makes
 * them fire at the next poll. Each one goes to the desktop, if there is one, and then to the
 * runtime's listeners.
 */
#include "engine/system/notifications.h"

#include "engine/core/runtime.h"

#include <algorithm>

namespace wobbletrek {

inline constexpr std::string_view GAME_TITLE = "Wobbletrek";

LocalNotifications::LocalNotifications(Runtime& runtime, const Clock& clock,
                                       const Environment& environment, Spawner& spawner)
    : runtime_(runtime), clock_(clock), spawner_(spawner) {
    desktop_ = (environment.get("DISPLAY") || environment.get("WAYLAND_DISPLAY")) &&
               findOnPath("notify-send", environment);
    runtime_.poll.add(guarded([this] { fireDue(); }));
}

LocalNotifications::Id LocalNotifications::schedule(LocalNotification notification) {
    waiting_.emplace_back(++last_, std::move(notification));
    return last_;
}

LocalNotifications::Id LocalNotifications::scheduleIn(UnixSeconds seconds,
                                                      LocalNotification notification) {
    // Overwrites whatever due time the caller had filled in.
    notification.at = clock_.unixSeconds() + seconds;
    return schedule(std::move(notification));
}

void LocalNotifications::cancel(Id id) {
    std::erase_if(waiting_, [id](const auto& entry) { return entry.first == id; });
}

void LocalNotifications::cancelAll() {
    waiting_.clear();
}

void LocalNotifications::fireDue() {
    const UnixSeconds now = clock_.unixSeconds();
    // Due entries leave waiting_ before any goes out, so a listener may schedule or cancel without
    // disturbing this loop. Anything it schedules waits for a later poll, even if already due.
    std::vector<std::pair<Id, LocalNotification>> due;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second.at <= now) {
            due.push_back(std::move(*it));
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    // The earliest first, and in order of scheduling among equals.
    std::ranges::stable_sort(due, {}, [](const auto& entry) { return entry.second.at; });
    // A listener may destroy this object, so the local token is asked before members are touched
    // again.
    const Life alive = life();
    for (auto& [id, notification] : due) {
        if (!alive.alive())
            return;
        // The "--" ends the options, so an alert that begins with a dash is still shown as text.
        if (desktop_)
            spawner_.spawn({"notify-send", "--app-name", std::string(GAME_TITLE), "--",
                            std::string(GAME_TITLE), notification.alert});
        runtime_.notification.emit({.type = NotificationEvent::Type::local,
                                    .alert = notification.alert,
                                    .custom = notification.custom});
    }
}

} // namespace wobbletrek
