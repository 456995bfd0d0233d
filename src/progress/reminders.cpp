/*
 * Builds two notifications from a constant table and, if the "reminders" switch allows it,
 * schedules them in place of whatever was scheduled before.
 */
#include "progress/reminders.h"

#include "shell/parameters.h"
#include "shell/utils.h"

namespace wobbletrek {
namespace {

struct ReminderKind {
    std::string_view textKey;
    std::string_view placeholder;
    int reward;
    long delay;
    // Added to the current badge count, not to the other reminder's: with a count of 3 the two
    // carry 4 and 5.
    int badgeStep;
    std::string_view name;
};

constexpr std::array<ReminderKind, 2> KINDS{{
    {"notification_local001", "__SHORT_NOTIFICATION_REWARD__",
     parameters::SHORT_NOTIFICATION_REWARD, parameters::SHORT_NOTIFICATION_DELAY, 1,
     "short_notify"},
    {"notification_local002", "__LONG_NOTIFICATION_REWARD__", parameters::LONG_NOTIFICATION_REWARD,
     parameters::LONG_NOTIFICATION_DELAY, 2, "long_notify"},
}};

// The same reward number fills the placeholder in the alert and opens the description, so both
// name one amount.
ScheduledReminder make(const ReminderKind& kind, const Texts& texts, int badgeCount) {
    const std::string reward = std::to_string(kind.reward);
    return {
        .reminder = {.alert = utils::replace(texts.text(kind.textKey), kind.placeholder, reward),
                     .badge = badgeCount + kind.badgeStep,
                     .sound = std::string(REMINDER_SOUND),
                     .name = std::string(kind.name),
                     .description = reward + " free coins"},
        .delaySeconds = kind.delay};
}

} // namespace

std::array<ScheduledReminder, 2> reminders(const Texts& texts, int badgeCount) {
    return {make(KINDS[0], texts, badgeCount), make(KINDS[1], texts, badgeCount)};
}

bool scheduleReminders(const GameState& gamestate, Notifications& notifications,
                       const Texts& texts) {
    // Tested before anything is cancelled, so at any other switch value the existing schedule
    // stays untouched.
    if (gamestate.getSwitchState("reminders") != 1)
        return false;
    notifications.cancelAll();
    // The badge count is read once, after the cancel and before the first schedule call, so
    // scheduling the short reminder cannot shift the long one's badge.
    for (const ScheduledReminder& scheduled : reminders(texts, notifications.getBadgeCount())) {
        const int id = notifications.schedule(scheduled.reminder, scheduled.delaySeconds);
        gamestate.logger().log("REMINDER " + scheduled.reminder.name + " SCHEDULED #" +
                               utils::numberText(id));
    }
    return true;
}

} // namespace wobbletrek
