/*
 * Drives NotificationCenter through its three jobs: reminders kept as rows and scheduled locally,
 * the push token registered over HTTP, and banners that slide in one after another. The fixture
 * builds the engine parts by hand over a scratch save, with a push service on loopback in place of
 * the real one. Time moves when a test runs frames or sets the clock, so delays of days cost
 * nothing; just the HTTP traffic needs real waiting, which drain() does. A reminder or token
 * outlives its centre through the database, and several tests build a second centre over the same
 * save to show it.
 */
#include "engine/core/missing.h"
#include "engine/display/fonts.h"
#include "engine/system/json.h"
#include "engine/system/scratch_folder.h"
#include "progress/configuration.h"
#include "rewards/notifications.h"
#include "shell/logger.h"
#include "shell/shadow_text.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

namespace wobbletrek {
namespace {

using namespace std::chrono_literals;

// Turns down every command, so that scheduling a reminder starts no process on the machine running
// the tests.
struct NoSpawner : Spawner {
    bool spawn(const std::vector<std::string>&) override { return false; }
};

/// The push service on loopback: it answers with `status` and keeps each body it was sent.
struct PushService {
    PushService() {
        loopback.server.Post(std::string(PUSH_REGISTER_PATH),
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 // The handler runs on a thread of the server while the test reads
                                 // on its own, hence the lock around the bodies and the atomic
                                 // status.
                                 const std::lock_guard lock(mutex);
                                 bodies.push_back(request.body);
                                 response.status = status;
                                 response.set_content(R"({"status_code":200})", "application/json");
                             });
        // Started after the route is in place, so that no request can arrive before there is a
        // handler for it.
        loopback.start();
    }
    // Returns a copy made under the lock, so the caller can index it while further requests come
    // in.
    std::vector<std::string> received() {
        const std::lock_guard lock(mutex);
        return bodies;
    }

    std::mutex mutex;
    std::vector<std::string> bodies;
    std::atomic<int> status = 200;
    // Last, so that it stops before the handlers lose what they work on.
    testing::LoopbackServer loopback;
};

// Members are built in the order they are declared, and many take references to earlier ones, so a
// new part belongs after those it uses and before those that use it. The centre comes last. It is
// constructed before the constructor body loads the database, so it may not touch the save until
// init().
class NotificationsTest : public ::testing::Test {
protected:
    NotificationsTest() {
        std::filesystem::create_directories(scratch / "tmp");
        database.loadDB({.resourcePath = "app/database/db.sqlite", .documentsPath = "db.sqlite"});
        // The port is known once the loopback server runs, which `push`, the first member, has
        // seen to by now.
        settings.set(setting::pushHost, "http://127.0.0.1:" + std::to_string(push.loopback.port()));
        settings.set(setting::pushAppCode, "APP-CODE");
    }
    void frame() { runtime.runFrame(runtime.now() + FRAME_TIME); }
    void runFor(Millis time) {
        const Millis end = runtime.now() + time;
        while (runtime.now() < end)
            frame();
    }
    /// Runs frames until the queue has sent everything and every answer is in.
    void drain() {
        // The wait gives the real sockets time to answer, and the frame lets the runtime act on
        // it. The limit of 600 rounds turns a lost answer into a failed check instead of a hang.
        for (int i = 0; i < 600 && (net.queued() > 0 || net.inFlight() > 0); ++i) {
            network.wait(5);
            frame();
        }
    }
    // The marker tells a missing row from one that holds an empty text or "0".
    std::string row(std::string_view name) { return readRow(database, name).value_or("<none>"); }
    Reminder reminder(std::string name) { return {.alert = "come back", .name = std::move(name)}; }

    /// Another centre's parts: over the same save and services, or over another network and
    /// settings. It does not log.
    NotificationParts parts() { return parts(network, settings); }
    NotificationParts parts(const Network& over, const Settings& with) {
        return {.runtime = runtime,
                .database = database,
                .local = local,
                .net = net,
                .network = over,
                .settings = with,
                .clock = clock,
                .device = device,
                .display = display,
                .translation = translation};
    }

    PushService push;
    testing::ScratchFolder scratch;
    Folders folders{{.resources = WOBBLETREK_RESOURCES,
                     .documents = scratch.path(),
                     .temporary = scratch / "tmp"}};
    std::ostringstream logLines;
    Logger logger{false, logLines};
    Database database{folders, logger};
    Runtime runtime;
    VirtualClock clock{1'780'000'000'000.0, runtime};
    Settings settings;
    Network network{runtime, folders, clock, settings};
    Random random{3};
    NetManager net{runtime, network, random};
    Fonts fonts;
    Missing missing;
    Display display{runtime, folders, fonts, missing, {}};
    Device device{{.runtime = runtime,
                   .stage = display.getCurrentStage(),
                   .net = net,
                   .settings = settings,
                   .clock = clock,
                   .random = random,
                   .facts = deviceFacts(DeviceKind::android)}};
    Files files{folders};
    // The language is chosen here, but the texts are not loaded until a test calls
    // translation.init, and a registration sent before that carries no language.
    Translation translation{files, fonts, device, missing, "it"};
    Environment environment;
    NoSpawner spawner;
    LocalNotifications local{runtime, clock, environment, spawner};
    // Plays the part of a scene's own tweens, on the same runtime as the banners but in a separate
    // Transition.
    Transition sceneTweens{runtime};
    std::vector<std::string> logged;
    NotificationCenter center{
        {.runtime = runtime,
         .database = database,
         .local = local,
         .net = net,
         .network = network,
         .settings = settings,
         .clock = clock,
         .device = device,
         .display = display,
         .translation = translation,
         .log = [this](std::string_view line) { logged.emplace_back(line); }}};
};

TEST_F(NotificationsTest, ScheduleOnlyOnceEnabledAndNeverReusesALiveId) {
    center.init();
    // A refused reminder uses up no id: the first one accepted after enable() still gets 1.
    EXPECT_EQ(center.schedule(reminder("short_notify"), 10), -1) << "scheduling starts disabled";
    center.enable();
    EXPECT_EQ(center.schedule(reminder("short_notify"), 10), 1);
    EXPECT_EQ(center.schedule(reminder(""), 20), 2);
    EXPECT_EQ(center.schedule(reminder("long_notify"), 30), 3);
    // Cancelling from the middle leaves ids 1 and 3, so an id taken from the count would be 2 + 1
    // = 3 and collide.
    center.cancel("2");
    EXPECT_EQ(center.getBadgeCount(), 2);
    // The count is 2 again, but row 3 is live: the new one must not replace it.
    EXPECT_EQ(center.schedule(reminder("fourth"), 40), 4);
    EXPECT_EQ(database.query("SELECT id FROM notifications").size(), 3u);
    EXPECT_EQ(local.pending(), 3);

    center.cancelAll();
    EXPECT_EQ(local.pending(), 0);
    // With no live row left, numbering starts at 1 again.
    EXPECT_EQ(center.schedule(reminder("short_notify"), 10), 1);
    EXPECT_EQ(center.schedule(reminder("long_notify"), 0), 2);
    const auto rows = database.query("SELECT name, value FROM notifications WHERE id = '2'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("value")), "scheduled");
    EXPECT_TRUE(center.getNotified().empty()) << "a notification due this second is not yet due";
    // The clock counts milliseconds and the delays are seconds, so this is one second on. The
    // reminder with delay 0 is now past, the one with delay 10 is not.
    clock.set(clock.unixMillis() + 1000);
    ASSERT_EQ(center.getNotified().size(), 1u);
    // Asking does not use the list up: this second call finds the same reminder again.
    EXPECT_EQ(center.getNotified()[0].name, "long_notify");
}

TEST_F(NotificationsTest, DueRemindersPayOnceAndAFailedWriteKeepsThemDue) {
    // The purse works on the same database as the centre, so the credit and the reminders can be
    // kept or lost together.
    GameState purse{database, logger, clock, random};
    purse.setCredit(10);
    center.init();
    center.enable();
    center.schedule(reminder("short_notify"), 10);
    center.schedule(reminder("other"), 10);
    center.schedule(reminder("long_notify"), 1000);
    // At 20 seconds the two reminders set for 10 are due and the one set for 1000 is not.
    clock.set(clock.unixMillis() + 20'000);
    // The caller decides what a reminder is worth. "other" is due as well but earns 0, so it is
    // missing from the list of paid ones.
    const auto reward = [](const ScheduledNotification& due) -> std::int64_t {
        return due.name == "short_notify" ? 5 : 0;
    };
    int failures = 0;
    // Each round lets one more write through than the last. While the collection breaks, credit,
    // rows and badge must all stay as they were; the first round that gets through ends the loop.
    for (int failing = 1; failing < 20; ++failing) {
        int writes = 0;
        database.setGate(
            [&](std::string_view sql) { return sql.starts_with("SELECT") || ++writes < failing; });
        const auto paid = center.collectDue(purse, reward);
        // The gate refers to `writes`, which ends with this round, so it has to be taken off
        // before then.
        database.setGate({});
        if (!paid.empty()) {
            ASSERT_EQ(paid.size(), 1u);
            EXPECT_EQ(paid[0].name, "short_notify");
            break;
        }
        ++failures;
        EXPECT_EQ(purse.getCredit(), 10) << failing;
        EXPECT_EQ(row("credit"), "10") << failing;
        EXPECT_EQ(center.getBadgeCount(), 3) << failing;
        EXPECT_EQ(database.query("SELECT id FROM notifications").size(), 3u) << failing;
    }
    EXPECT_GE(failures, 2) << "the credit and the reminders";
    EXPECT_EQ(purse.getCredit(), 15);
    EXPECT_EQ(row("credit"), "15");
    EXPECT_EQ(center.getBadgeCount(), 0) << "every reminder is forgotten, the later one too";
    EXPECT_TRUE(database.query("SELECT id FROM notifications").empty());
    EXPECT_TRUE(center.collectDue(purse, reward).empty()) << "paid once";
    EXPECT_EQ(purse.getCredit(), 15);
}

TEST_F(NotificationsTest, TheScheduleOutlivesTheProcess) {
    center.init();
    center.enable();
    center.schedule(reminder("short_notify"), 86400);
    center.schedule(reminder("long_notify"), 3 * 86400);
    // The second centre shares nothing with the first but the save and the services. Its count of
    // 2 can come from the rows alone, which init() reads.
    NotificationCenter next{parts()};
    next.init();
    EXPECT_EQ(next.getBadgeCount(), 2);
    EXPECT_EQ(next.getAll().size(), 2u);
}

TEST_F(NotificationsTest, ATokenBeforeTheFirstStartIsRegisteredWithTheDevicesFacts) {
    // Before init() the token is merely held; the start is what sends it.
    center.setPushToken("tok-1");
    center.init();
    // Taken before drain() runs any frames, because the stored time has to be that of the start
    // and not of the answer.
    const UnixSeconds sentAt = clock.unixSeconds();
    drain();
    const auto bodies = push.received();
    ASSERT_EQ(bodies.size(), 1u);
    const auto sent = parseJson(bodies[0]).value().at("request");
    EXPECT_EQ(sent.at("application"), "APP-CODE");
    EXPECT_EQ(sent.at("push_token"), "tok-1");
    EXPECT_EQ(sent.at("device_type"), 3);
    EXPECT_EQ(sent.at("hwid").get<std::string>().size(), DEVICE_CODE_LENGTH);
    EXPECT_TRUE(sent.at("timezone").is_number());
    EXPECT_FALSE(sent.contains("language")) << "the texts were not loaded yet";
    EXPECT_EQ(row(PUSH_TOKEN_ROW), "tok-1");
    EXPECT_EQ(row(PUSH_TIMESTAMP_ROW), std::to_string(sentAt));

    // After the start a token equal to the held one is never sent again.
    center.setPushToken("tok-1");
    drain();
    EXPECT_EQ(push.received().size(), 1u);
    // The token identifies the device to the push service, so it must not turn up in any log line,
    // whether sent or skipped.
    for (const auto& line : logged)
        EXPECT_EQ(line.find("tok-1"), std::string::npos) << line;
}

TEST_F(NotificationsTest, AnErrorPageIsNoRegistration) {
    center.init();
    // The service's body still says status_code 200 here, so the HTTP status alone has to mark the
    // failure.
    push.status = 503;
    center.setPushToken("tok-2");
    drain();
    EXPECT_EQ(push.received().size(), 1u);
    EXPECT_EQ(row(PUSH_TOKEN_ROW), "0") << "the service refused the token";
    EXPECT_EQ(center.lastRegistration(), 0);

    push.status = 200;
    // Loading the texts between the two attempts is what puts "language" into the second request.
    translation.init("media/locale");
    // A token counts as held once the service has accepted it; after a refusal the same text is
    // sent again.
    center.setPushToken("tok-2");
    drain();
    ASSERT_EQ(push.received().size(), 2u) << "the same token is tried again";
    EXPECT_EQ(parseJson(push.received()[1]).value()["request"]["language"], "it");
    EXPECT_EQ(row(PUSH_TOKEN_ROW), "tok-2");
}

TEST_F(NotificationsTest, AKnownTokenBeforeStartIsRenewedOnlyAfterADay) {
    const UnixSeconds now = clock.unixSeconds();
    struct Case {
        UnixSeconds age;
        std::size_t sent;
    };
    // An hour-old registration is left alone, and one a second past PUSH_RENEWAL is sent again.
    for (const Case c : {Case{3600, 0}, Case{PUSH_RENEWAL + 1, 1}}) {
        // Both rows are written before the centre exists, as if an earlier run had registered the
        // token.
        writeRow(database, PUSH_TOKEN_ROW, "tok-3");
        writeRow(database, PUSH_TIMESTAMP_ROW, std::to_string(now - c.age));
        // The service keeps the bodies of all rounds, so each case looks at the growth and not at
        // the total.
        const auto before = push.received().size();
        NotificationCenter fresh{parts()};
        fresh.setPushToken("tok-3");
        fresh.init();
        drain();
        EXPECT_EQ(push.received().size() - before, c.sent) << "registered " << c.age << " s ago";
    }
}

TEST_F(NotificationsTest, WithoutAPushServiceNothingIsSent) {
    Settings none;
    // Both are declared before the centre, so they outlive it.
    Network offline{runtime, folders, clock, none};
    NotificationCenter quiet{parts(offline, none)};
    quiet.init();
    quiet.setPushToken("tok-4");
    // The queue is the fixture's own and no frame has run, so 0 means that no request was even
    // queued, not that one was sent and finished.
    EXPECT_EQ(net.queued(), 0);
}

TEST_F(NotificationsTest, BannersShowOneAfterAnotherAndOutliveASceneReset) {
    center.notify("posted before the start", {});
    center.init();
    EXPECT_EQ(center.banner(), nullptr) << "banners before the start wait for the next one";
    center.notify("first", {.icon = "media/images/universal/notifications/banner/"
                                    "notification_banner.png"});
    // An empty text is dropped. Of the four posts one is showing and two wait: "first" and the
    // long one.
    center.notify("", {});
    center.notify(std::string(200, 'w'), {});
    EXPECT_EQ(center.bannersWaiting(), 2) << "the oldest left the queue as it showed";

    std::vector<std::pair<std::string, Millis>> shown;
    // Notes a text and its time when it differs from the last one noted, so a banner seen over
    // many frames gives one entry. child() counts from 1, so child(2) is the label that
    // children().at(1) gives elsewhere.
    const auto look = [&] {
        const Group* banner = center.banner();
        if (!banner)
            return;
        const auto& label = dynamic_cast<const ShadowText&>(banner->child(2));
        if (shown.empty() || shown.back().first != label.getText())
            shown.emplace_back(label.getText(), runtime.now());
    };
    const Millis start = runtime.now();
    // Looks once before any frame, so the banner already up is noted at `start` itself.
    look();
    // Fifteen frames cover the 500 ms of the slide in.
    for (int i = 0; i < 15; ++i) {
        frame();
        look();
    }
    ASSERT_NE(center.banner(), nullptr);
    EXPECT_DOUBLE_EQ(center.banner()->getY(), BANNER_HEIGHT) << "fully in after 500 ms";
    sceneTweens.reset(); // a scene leaves: its tweens go, the banner's do not
    // Ends when no banner is left; the 250 frames are a limit in case one never goes.
    for (int i = 0; i < 250 && center.banner(); ++i) {
        frame();
        look();
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "posted before the start");
    EXPECT_EQ(shown[1].first, "first");
    // Each of the three phases may start a frame late.
    EXPECT_NEAR(shown[1].second - start, 2000, 4 * FRAME_TIME);
    // A banner takes 2000 ms, so the third starts at 4000. The tolerance is three late frames for
    // each banner before it and one to spare: 3 + 1 = 4 for the second, 6 + 1 = 7 here.
    EXPECT_NEAR(shown[2].second - start, 4000, 7 * FRAME_TIME);
    EXPECT_EQ(center.bannersWaiting(), 0);
}

TEST_F(NotificationsTest, ABannerAskedToStayBelowTheTopRestsThatFarLower) {
    center.init();
    center.notify("under the chase bar", {.top = 36});
    // One frame more than the slide in needs, as it may start a frame late.
    for (int i = 0; i < 16; ++i)
        frame();
    ASSERT_NE(center.banner(), nullptr);
    // `top` is added to the usual resting place and does not replace it.
    EXPECT_DOUBLE_EQ(center.banner()->getY(), BANNER_HEIGHT + 36);
}

TEST_F(NotificationsTest, ALongBannerTextShrinksToThreeQuartersOfTheBanner) {
    center.init();
    center.notify(std::string(80, 'w'), {});
    // The banner is up as soon as notify() returns when none is showing, so no frame has to run
    // first.
    const Group* banner = center.banner();
    ASSERT_NE(banner, nullptr);
    const auto* label = banner->children().at(1);
    // getWidth() leaves out the scale, so the width on screen is the product of the two. 150 is
    // three quarters of a plate 200 wide.
    EXPECT_NEAR(label->getWidth() * label->getXScale(), 150, 0.5);
}

TEST_F(NotificationsTest, ALongBannerTextBesideAnIconStaysClearOfItAndOfThePlatesEnd) {
    center.init();
    center.notify(std::string(80, 'w'),
                  {.icon = "media/images/universal/notifications/banner/notification_banner.png"});
    const Group* banner = center.banner();
    ASSERT_NE(banner, nullptr);
    const auto* label = banner->children().at(1);
    const auto* icon = banner->children().at(2);
    // The label's x is its middle, so its edges lie half of the scaled width to either side; the
    // icon is measured the same way.
    const double half = label->getWidth() * label->getXScale() / 2;
    // The left edge of the text has to lie beyond the right edge of the icon.
    EXPECT_GT(label->getX() - half, icon->getX() + icon->getWidth() * icon->getXScale() / 2);
    // 75 is half of the 150 a text may fill without an icon, measured from the middle of the
    // plate. The icon narrows the text from the left and does not push it further right; the 0.5
    // allows for rounding.
    EXPECT_LE(label->getX() + half, 75 + 0.5);
}

} // namespace
} // namespace wobbletrek
