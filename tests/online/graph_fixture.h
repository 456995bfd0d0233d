/// A stand-in of the social network on the loopback interface, and the client stack over it.
#pragma once

#include "engine/system/files.h"
#include "online/facebook.h"
#include "online/graph_client.h"
#include "shell/logger.h"
#include "shell/netmanager.h"
#include "support/loopback_server.h"
#include "support/network_rig.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace wobbletrek::testing {

inline constexpr std::string_view APP_ID = "4242";
inline constexpr std::string_view APP_SECRET = "s3cret";
inline constexpr std::string_view USER_TOKEN = "usertoken1";

/// Answers Graph requests with what the test sets, and notes every request that came.
class GraphServer {
public:
    GraphServer() {
        // The server takes the first route that matches, so this one has to stand before the
        // catch-all below. It also bypasses the note-taking, which keeps application token fetches
        // out of requests().
        loopback.server.Get("/oauth/access_token",
                            [](const httplib::Request&, httplib::Response& res) {
                                res.set_content("access_token=apptoken1", "text/plain");
                            });
        const auto graph = [this](const httplib::Request& req, httplib::Response& res) {
            std::function<void(const httplib::Request&, httplib::Response&)> answer;
            {
                // Handlers run on the server's threads while the test reads and sets the same
                // fields. The reply is copied under the lock but called after it is released, so a
                // slow reply holds nobody up and one that calls requests() does not deadlock.
                std::lock_guard lock(mutex);
                seen.push_back(req.method + " " + req.path);
                answer = reply;
            }
            if (answer)
                answer(req, res);
            else
                res.set_content(R"({"id":"1001","name":"Pat"})", "application/json");
        };
        loopback.server.Get(R"(/(.+))", graph);
        loopback.server.Post(R"(/(.+))", graph);
        loopback.start();
    }
    // Counts for requests that arrive from now on; one that has already copied its reply keeps the
    // old one. An empty function brings back the default profile.
    void answer(std::function<void(const httplib::Request&, httplib::Response&)> how) {
        std::lock_guard lock(mutex);
        reply = std::move(how);
    }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex);
        return seen;
    }
    std::string host() const { return loopback.url(""); }

private:
    std::mutex mutex;
    std::vector<std::string> seen;
    std::function<void(const httplib::Request&, httplib::Response&)> reply;
    // Last, so that it stops before the handlers lose what they work on.
    testing::LoopbackServer loopback;
};

/// Notes the addresses the client opens; no app can take its own scheme, as on a desktop.
class RecordingOpener : public AddressOpener {
public:
    bool openAddress(std::string_view address) override {
        opened.emplace_back(address);
        return !address.starts_with("fbauth2://");
    }
    std::vector<std::string> opened;
};

// Bases are built before members, so the rig's runtime, network, clock and folders exist when the
// members below are given them.
class GraphFixture : public ::testing::Test, protected NetworkRig<GraphServer> {
protected:
    // This body runs after the members are built, so the client and facebook must not need the
    // folders or the hosts in their constructors.
    GraphFixture() {
        prepareDataFolders({scratch / "resources", scratch / "documents", scratch / "tmp"});
        settings.set(setting::socialGraphHost, server.host());
        settings.set(setting::socialWebHost, server.host());
    }

    void frame() {
        // Gives the sockets a moment of real time. Application time then moves on by FRAME_TIME,
        // however long the wait took.
        network.wait(2);
        runtime.runFrame(runtime.now() + FRAME_TIME);
    }
    /// Runs frames until `done`, for at most `most` of application time, in place of the rig's
    /// wait on the wall clock.
    bool runUntil(const std::function<bool()>& done, Millis most = 20'000) {
        const Millis end = runtime.now() + most;
        while (!done() && runtime.now() < end)
            frame();
        // Asked once more, because the last frame may have met the condition just as the time ran
        // out.
        return done();
    }
    void runFor(Millis time) {
        const Millis end = runtime.now() + time;
        while (runtime.now() < end)
            frame();
    }
    void reopen(const std::string& address) {
        runtime.system.emit({.type = SystemEvent::Type::open, .url = address});
    }
    void suspend() { runtime.system.emit({.type = SystemEvent::Type::suspend}); }
    std::string returnAddress(std::string_view mark = "#", std::string_view token = USER_TOKEN) {
        return "fb" + std::string(APP_ID) + "://authorize" + std::string(mark) +
               "access_token=" + std::string(token) + "&expires_in=3600";
    }
    std::optional<std::string> documents(std::string_view file) {
        return files.read(file, Folder::documents);
    }

    // Members are built in this order and each uses only earlier ones: net needs random, the
    // client needs net, files, opener and logger, and facebook needs the client.
    Files files{folders};
    Random random{7};
    NetManager net{runtime, network, random};
    std::ostringstream logged;
    Logger logger{true, logged};
    RecordingOpener opener;
    GraphClient client{{.runtime = runtime,
                        .net = net,
                        .network = network,
                        .files = files,
                        .clock = clock,
                        .opener = opener,
                        .logger = logger}};
    // Read through this at each call, so a test can change it midway.
    bool reachable = true;
    Facebook facebook{{.runtime = runtime,
                       .client = client,
                       .files = files,
                       .logger = logger,
                       .hostReachable = [this] { return reachable; }}};
    Owner owner;
};

} // namespace wobbletrek::testing
