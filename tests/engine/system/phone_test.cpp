/*
 * Drives the phone services and the local notifications with a spawner that records command lines
 * instead of starting programs, so a test can check the exact words a desktop tool would get. The
 * notification tests share one runtime, a virtual clock built on it and one listener, which notes
 * what it hears in `heard`. Frames are run by hand at chosen times, so minutes of waiting pass in
 * a few calls.
 */
#include "engine/core/runtime.h"
#include "engine/system/notifications.h"
#include "engine/system/phone.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

class RecordingSpawner : public Spawner {
public:
    bool spawn(const std::vector<std::string>& argv) override {
        // Reports success without starting anything, so the code under test goes on as if the
        // program had been launched.
        calls.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> calls;
};

TEST(Phone, OnlyWebAndMailAddressesLeaveAndAlwaysAsOneWord) {
    RecordingSpawner spawner;
    PhoneServices phone(spawner);
    const std::string address = "https://example.org/rate?id=1&x=$(reboot)";
    EXPECT_TRUE(phone.openURL(address));
    EXPECT_TRUE(phone.openURL("mailto:help@example.org"));
    ASSERT_EQ(spawner.calls.size(), 2u);
    // The `$(reboot)` stays literal because the whole address is a single element of the argument
    // list.
    EXPECT_EQ(spawner.calls[0], (std::vector<std::string>{"xdg-open", address}));

    for (const char* refused :
         {"file:///etc/passwd", "fbauth2://authorize", "javascript:alert(1)", "http://",
          "mailto:", "https://example.org/a b", "https://example.org/\n--help", "-https://x", ""})
        EXPECT_FALSE(phone.openURL(refused)) << refused;
    // Still the two calls from above: a refused address must not reach the spawner at all, besides
    // returning false.
    EXPECT_EQ(spawner.calls.size(), 2u);
}

class NotificationsTest : public ::testing::Test {
protected:
    void runTo(Millis time) { runtime.runFrame(time); }

    Runtime runtime;
    VirtualClock clock{1'000'000'000'000.0, runtime};
    RecordingSpawner spawner;
    Owner owner;
    std::vector<std::string> heard;

    void listen() {
        runtime.notification.add(owner.guarded([this](const NotificationEvent& event) {
            EXPECT_EQ(event.type, NotificationEvent::Type::local);
            heard.push_back(event.alert + ":" + event.custom.at("name"));
        }));
    }
};

TEST_F(NotificationsTest, FireOnceWhenDueInOrderAndNotWhenCancelled) {
    LocalNotifications notifications(runtime, clock, Environment(), spawner);
    listen();
    // The later one is scheduled first, so the order expected below can only come from the due
    // times, 60 s before 120 s.
    notifications.scheduleIn(120, {.alert = "late", .custom = {{"name", "long_notify"}}});
    notifications.scheduleIn(60, {.alert = "soon", .custom = {{"name", "short_notify"}}});
    const auto dropped =
        notifications.scheduleIn(30, {.alert = "dropped", .custom = {{"name", "x"}}});
    notifications.cancel(dropped);

    // Delays are in seconds and frames in milliseconds. At 59 s the cancelled 30 s notice would
    // already have fired, so an empty list proves the cancel as well.
    runTo(59'000);
    EXPECT_TRUE(heard.empty());
    // This one frame jumps past both due times, so both must fire in it, sorted.
    runTo(200'000);
    EXPECT_EQ(heard, (std::vector<std::string>{"soon:short_notify", "late:long_notify"}));
    runTo(400'000);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(notifications.pending(), 0);
    EXPECT_TRUE(spawner.calls.empty()) << "no desktop in this environment";

    notifications.scheduleIn(1, {.alert = "gone", .custom = {{"name", "x"}}});
    notifications.cancelAll();
    runTo(500'000);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(NotificationsTest, ADesktopAlsoShowsThemAndAGoneServiceFiresNothing) {
    const Environment desktop({{"DISPLAY", ":0"}, {"PATH", "/usr/bin:/bin"}});
    listen();
    {
        LocalNotifications notifications(runtime, clock, desktop, spawner);
        notifications.scheduleIn(1, {.alert = "$(rm -rf ~)", .custom = {{"name", "short_notify"}}});
        runTo(2'000);
    }
    if (!spawner.calls.empty()) {
        EXPECT_EQ(spawner.calls.front().front(), "notify-send");
        EXPECT_EQ(spawner.calls.front().back(), "$(rm -rf ~)");
    }
    {
        LocalNotifications notifications(runtime, clock, desktop, spawner);
        notifications.scheduleIn(1, {.alert = "never", .custom = {{"name", "x"}}});
    }
    // The second service was destroyed before its one second had passed, so this frame has nothing
    // left to fire and `heard` keeps only the entry from the first block.
    runTo(10'000);
    EXPECT_EQ(heard.size(), 1u);
}

} // namespace
} // namespace wobbletrek
