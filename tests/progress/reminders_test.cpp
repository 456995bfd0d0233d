/*
 * Checks when suspending the game schedules its two reminders and what they contain. A fake
 * scheduler keeps what it is handed and a fake text table supplies the wording, while the
 * "reminders" switch is read from a real save. The tests set the switch, call scheduleReminders()
 * once and then look at the scheduler's list.
 */
#include "progress/reminders.h"
#include "save_fixture.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing {
namespace {

// The list doubles as the badge count, so cancelling brings the count back to 0 and each scheduled
// reminder raises it by one.
struct Scheduler : Notifications {
    void cancelAll() override {
        ++cancels;
        scheduled.clear();
    }
    int schedule(const Reminder& reminder, long delay) override {
        scheduled.push_back({reminder, delay});
        return static_cast<int>(scheduled.size());
    }
    int getBadgeCount() const override { return static_cast<int>(scheduled.size()); }
    // Counted apart from the list, because cancelling an empty list would otherwise leave no
    // trace.
    int cancels = 0;
    std::vector<ScheduledReminder> scheduled;
};

// Knows a single key, so the same object covers both a text with a reward placeholder and a key
// without a text.
struct ReminderTexts : Texts {
    std::string text(std::string_view key) const override {
        return key == "notification_local001" ? "Come back for __SHORT_NOTIFICATION_REWARD__ coins!"
                                              : "";
    }
};

TEST(Reminders, ASuspendWithTheSwitchOnReplacesEveryScheduledOneWithTheTwoReminders) {
    SaveFixture save;
    Scheduler notifications;
    // A leftover from an earlier suspend. The final size of 2 shows the cancel came first: without
    // it there would be 3, and with it last there would be 0.
    notifications.scheduled.push_back({});
    save.gamestate.setSwitchState("reminders", 1);

    EXPECT_TRUE(scheduleReminders(save.gamestate, notifications, ReminderTexts{}));
    EXPECT_EQ(notifications.cancels, 1);
    ASSERT_EQ(notifications.scheduled.size(), 2u);
    const Reminder& brief = notifications.scheduled[0].reminder;
    const Reminder& late = notifications.scheduled[1].reminder;
    EXPECT_EQ(brief.alert, "Come back for 25 coins!");
    EXPECT_EQ(brief.name, "short_notify");
    EXPECT_EQ(brief.description, "25 free coins");
    EXPECT_EQ(brief.sound, "notification.caf");
    EXPECT_EQ(brief.badge, 1);
    EXPECT_EQ(notifications.scheduled[0].delaySeconds, parameters::SHORT_NOTIFICATION_DELAY);
    // A key the texts lack gives an empty alert.
    EXPECT_EQ(late.alert, "");
    EXPECT_EQ(late.name, "long_notify");
    EXPECT_EQ(late.description, "100 free coins");
    // One more than the reminder already scheduled at that point; the leftover must not count.
    EXPECT_EQ(late.badge, 2);
    EXPECT_EQ(notifications.scheduled[1].delaySeconds, parameters::LONG_NOTIFICATION_DELAY);
}

TEST(Reminders, AnyOtherSwitchStateLeavesTheNotificationsAlone) {
    // The empty optional leaves the switch as a new save has it. The 2 shows that a state other
    // than 1 does not count as on just for being nonzero.
    for (const std::optional<int> state :
         {std::optional<int>{}, std::optional(0), std::optional(2)}) {
        SaveFixture save;
        if (state)
            save.gamestate.setSwitchState("reminders", *state);
        Scheduler notifications;
        EXPECT_FALSE(scheduleReminders(save.gamestate, notifications, ReminderTexts{}));
        EXPECT_EQ(notifications.cancels, 0);
        EXPECT_TRUE(notifications.scheduled.empty());
    }
}

} // namespace
} // namespace wobbletrek::testing
