/// The two reminder notifications that a suspend schedules, asking the player back for coins.
#pragma once

#include "progress/gamestate.h"
#include "progress/neighbours.h"

#include <array>

namespace wobbletrek {

inline constexpr std::string_view REMINDER_SOUND = "notification.caf";

struct ScheduledReminder {
    Reminder reminder;
    long delaySeconds = 0;
};

/// The short and the long reminder, their badges counted on from `badgeCount`. A text key the
/// texts lack gives an empty alert.
std::array<ScheduledReminder, 2> reminders(const Texts& texts, int badgeCount);

/// Only while the "reminders" switch is exactly 1: cancels every scheduled notification and
/// schedules the two reminders. True when it did.
bool scheduleReminders(const GameState& gamestate, Notifications& notifications,
                       const Texts& texts);

} // namespace wobbletrek
