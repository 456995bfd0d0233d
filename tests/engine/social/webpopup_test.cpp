/*
 * Runs login dialogs through the popup and checks where each address ends up. A dialog on this
 * machine is loaded by the popup itself, redirect by redirect, until an address with the game's
 * own scheme arrives as an open event of the runtime. One on a real host is handed to the spawner,
 * which only records the command. Time moves only as runFor runs frames.
 */
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/social/webpopup.h"
#include "engine/system/scratch_folder.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace wobbletrek {
namespace {

/// A login dialog on the loopback interface that approves at once, by two redirects.
class DialogServer {
public:
    DialogServer() {
        loopback.server.Get("/dialog/oauth", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/approve", 302);
        });
        loopback.server.Get("/approve", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("fb42://authorize#access_token=tok&expires_in=60", 302);
        });
        // Redirects to itself, so only the popup's own limit can end the load.
        loopback.server.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop", 302);
        });
        loopback.start();
    }
    std::string address(std::string_view path) const { return loopback.url(path); }

private:
    testing::LoopbackServer loopback;
};

// Starts no process but reports success, so the caller goes on as if a browser had opened.
struct RecordingSpawner : Spawner {
    bool spawn(const std::vector<std::string>& argv) override {
        spawned.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> spawned;
};

class WebPopupTest : public ::testing::Test {
protected:
    // The time is the runtime's, moved on by one FRAME_TIME a pass, so the loop ends even if the
    // load does not.
    void runFor(Millis time) {
        const Millis end = runtime.now() + time;
        while (runtime.now() < end) {
            network.wait(2);
            runtime.runFrame(runtime.now() + FRAME_TIME);
        }
    }

    // Declared first and so destroyed last, after the popup and network that talk to it.
    DialogServer server;
    testing::ScratchFolder scratch;
    Runtime runtime;
    Folders folders{{scratch.path(), scratch.path(), scratch.path()}};
    VirtualClock clock{0, runtime};
    Settings settings;
    Network network{runtime, folders, clock, settings};
    RecordingSpawner spawner;
    PhoneServices phone{spawner};
    WebPopup popup{network, phone};
    LoginDialog dialog{runtime, popup};
    Owner owner;
};

TEST_F(WebPopupTest, ALoopbackDialogIsFollowedAndItsReturnAddressReopensTheGame) {
    std::vector<std::string> reopened;
    // Listens before the dialog opens, so that the event cannot be missed.
    runtime.system.add(owner.guarded([&](const SystemEvent& event) {
        if (event.type == SystemEvent::Type::open)
            reopened.push_back(event.url);
    }));
    EXPECT_FALSE(dialog.openAddress("fbauth2://authorize?client_id=42")) << "no app on a desktop";
    ASSERT_TRUE(dialog.openAddress(server.address("/dialog/oauth?client_id=42")));
    runFor(3000);
    EXPECT_EQ(reopened,
              std::vector<std::string>{"fb42://authorize#access_token=tok&expires_in=60"});
    EXPECT_FALSE(popup.showing());
    EXPECT_TRUE(spawner.spawned.empty());
}

TEST_F(WebPopupTest, EveryAddressIsReportedAndTheListenerMayStopTheLoad) {
    std::vector<std::string> seen;
    // Returning true stops the load: /approve is reported but its redirect is not followed, so the
    // game's address does not appear in the list.
    popup.show(server.address("/dialog/oauth"), owner.guarded([&](const std::string& next) {
        seen.push_back(next);
        return next.ends_with("/approve");
    }));
    runFor(3000);
    EXPECT_EQ(seen, (std::vector<std::string>{server.address("/dialog/oauth"),
                                              server.address("/approve")}));

    seen.clear();
    popup.show(server.address("/loop"),
               owner.guarded([&](const std::string& next) { return seen.push_back(next), false; }));
    runFor(5000);
    // The first address is reported too, hence one more than the number of hops.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(WEB_POPUP_MAX_HOPS + 1)) << "a loop ends";
    EXPECT_FALSE(popup.showing());
}

TEST_F(WebPopupTest, ARealHostOpensInThePlayersBrowser) {
    ASSERT_TRUE(dialog.openAddress("https://social.example.org/dialog/oauth?client_id=42"));
    ASSERT_EQ(spawner.spawned.size(), 1u);
    // The address is the last argument of the command, whatever stands before it.
    EXPECT_EQ(spawner.spawned[0].back(), "https://social.example.org/dialog/oauth?client_id=42");
    EXPECT_FALSE(dialog.openAddress("https://social.example.org/a b"));
    // A path with a leading slash replaces path and query but keeps the port; one without replaces
    // only the last segment.
    EXPECT_EQ(resolveAddress("http://h:8/a/b?x", "/c"), "http://h:8/c");
    EXPECT_EQ(resolveAddress("http://h/a/b", "c"), "http://h/a/c");
}

} // namespace
} // namespace wobbletrek
