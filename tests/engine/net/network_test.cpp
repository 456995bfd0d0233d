/*
 * A real HTTP server on the loopback address serves a few fixed routes, and the network is driven
 * by running frames until a reply arrives. The tests check replies, uploads, size limits,
 * timeouts, redirects, downloads to files, cancelling, the server time and the watching of hosts.
 * Replies reach their callbacks only during a frame, so a test that ran no frames would wait in
 * vain. The routes run on the server's threads, and the slow one is held back by a condition that
 * the test releases.
 */
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "support/loopback_server.h"
#include "support/network_rig.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace wobbletrek {
namespace {

using namespace std::chrono_literals;

/// The routes the network tests ask for, on a server of their own.
class TestSite {
public:
    // Registers the routes first and starts the server last, so no request can arrive before its
    // handler is there.
    TestSite() {
        loopback.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Greeting", "hi");
            res.set_content("hello", "text/plain");
        });
        loopback.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        loopback.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'b'), "application/octet-stream");
        });
        // The same 64 KiB as "/big", in four blocks of 16 KiB, but chunked, so no length is
        // announced beforehand.
        loopback.server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](std::size_t, httplib::DataSink& sink) {
                                                 const std::string block(16 * 1024, 'c');
                                                 for (int i = 0; i < 4; ++i)
                                                     sink.write(block.data(), block.size());
                                                 sink.done();
                                                 return true;
                                             });
        });
        loopback.server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "text/plain", [this](std::size_t, httplib::DataSink& sink) {
                    // Half of the body goes out at once, so a client sees a transfer that has
                    // begun and then stalls.
                    sink.write("first ", 6);
                    std::unique_lock lock(mutex);
                    // The condition is tested before waiting, so a release that came first is not
                    // lost. After five seconds the handler goes on by itself and cannot hang the
                    // tests.
                    released.wait_for(lock, 5s, [this] { return release; });
                    sink.write("last", 4);
                    sink.done();
                    return true;
                });
        });
        loopback.server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hop", 302);
        });
        loopback.server.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello", 301);
        });
        loopback.server.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop", 302);
        });
        loopback.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd", 302);
        });
        loopback.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // A missing header reads as empty text, so a request without a token gives two spaces
            // after the method.
            std::string text = req.method + " " + req.get_header_value("X-Token") + " " + req.body;
            if (req.has_file("image")) {
                const auto file = req.get_file_value("image");
                text += "image:" + file.filename + ":" + file.content_type + ":" + file.content;
                text += " status:" + req.get_file_value("status").content;
            }
            res.set_content(text, "text/plain");
        });
        loopback.server.Get("/time.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("42", "text/plain");
        });
        loopback.start();
    }
    // Runs before any member is destroyed, so a handler still waiting is let go and the server
    // need not sit out the five seconds when it stops.
    ~TestSite() { releaseSlow(); }
    std::string url(std::string_view path) const { return loopback.url(path); }
    int port() const { return loopback.port(); }
    void releaseSlow() {
        {
            // The flag is set under the lock that the waiting handler tests it under, and the lock
            // is let go before the handler is woken.
            const std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Last, so that it stops before the handlers lose what they wait on.
    testing::LoopbackServer loopback;
};

/// A port on which nobody listens.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free one; getsockname then tells which it was.
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd); // bound but never listening, and now free
    if (!bound)
        throw std::runtime_error("no loopback port to borrow");
    // The address holds the port in network byte order, so it is turned round for use in a URL.
    return ntohs(address.sin_port);
}

// The rig brings the server, the network, the clock and settings, the scratch folder and runUntil;
// this class adds only what waits for a reply.
class NetworkTest : public ::testing::Test, protected testing::NetworkRig<TestSite> {
protected:
    /// Sends `request` and waits for its reply.
    HttpResponse fetch(HttpRequest request) {
        std::optional<HttpResponse> reply;
        network.request(std::move(request),
                        owner.guarded([&](const HttpResponse& response) { reply = response; }));
        // Runs frames until the callback has filled in the reply, since none is delivered
        // otherwise.
        EXPECT_TRUE(runUntil([&] { return reply.has_value(); }));
        // If nothing came, the caller gets an error reply, so its own checks fail plainly instead
        // of reading an empty optional.
        return reply.value_or(HttpResponse{.error = "no reply", .isError = true});
    }

    // A member of the derived class is destroyed before its bases, so the callbacks are cut off
    // while the rig's network still exists.
    Owner owner;
};

TEST_F(NetworkTest, RepliesComeOnlyFromFrames) {
    std::optional<HttpResponse> reply;
    network.request({.url = server.url("/hello")},
                    owner.guarded([&](const HttpResponse& response) { reply = response; }));
    EXPECT_EQ(network.inFlight(), 1);
    // Time enough for a loopback reply to arrive, but no frame runs, so the callback must stay
    // silent.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(reply) << "nothing may arrive between frames";
    ASSERT_TRUE(runUntil([&] { return reply.has_value(); }));
    EXPECT_FALSE(reply->isError) << reply->error;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "hello");
    // Asked for in two spellings, because header names do not depend on case.
    ASSERT_TRUE(reply->header("x-greeting"));
    EXPECT_EQ(*reply->header("X-Greeting"), "hi");
    // Delivering the reply also takes the request off the count.
    EXPECT_EQ(network.inFlight(), 0);
}

TEST_F(NetworkTest, StatusesBodiesAndFormsGoBothWays) {
    const auto missing = fetch({.url = server.url("/missing")});
    EXPECT_FALSE(missing.isError) << "a reply is no transfer error";
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "not here");

    const auto posted = fetch({.method = "POST",
                               .url = server.url("/echo"),
                               .headers = {{"X-Token", "t0k"}},
                               .body = "a=1&b=2"});
    EXPECT_EQ(posted.body, "POST t0k a=1&b=2");

    // The length of 6 is given because the bytes include a zero, at which a plain literal would
    // stop. The echo must return it intact.
    const auto uploaded = fetch({.method = "POST",
                                 .url = server.url("/echo"),
                                 .parts = {{.name = "status", .data = "flying"},
                                           {.name = "image",
                                            .data = std::string("\x89PNG\0\1", 6),
                                            .filename = "screenshot.jpg",
                                            .contentType = "image/jpeg"}}});
    // The two spaces stand around the token, which this request does not send.
    EXPECT_EQ(uploaded.body, "POST  image:screenshot.jpg:image/jpeg:" +
                                 std::string("\x89PNG\0\1", 6) + " status:flying");
}

TEST_F(NetworkTest, RepliesOverTheLimitAreErrors) {
    // One route announces its length and the other does not, so the limit has to hold both for a
    // declared size and for bytes counted as they come.
    for (const char* path : {"/big", "/big-chunked"}) {
        const auto cut = fetch({.url = server.url(path), .maxResponseBytes = 1000});
        EXPECT_TRUE(cut.isError) << path;
        EXPECT_NE(cut.error.find("larger than 1000"), std::string::npos) << cut.error;
        EXPECT_LE(cut.body.size(), 1000u);
        // The same route without the smaller limit gives all 65536 bytes, so the error above came
        // from the limit and not from the route.
        EXPECT_EQ(fetch({.url = server.url(path)}).body.size(), 64u * 1024) << path;
    }
}

TEST_F(NetworkTest, ASlowServerTimesOut) {
    const auto started = std::chrono::steady_clock::now();
    // The first bytes arrive at once, so the limit of 300 ms must cover the whole transfer and not
    // just the wait for a first byte.
    const auto reply = fetch({.url = server.url("/slow"), .timeout = 300});
    EXPECT_TRUE(reply.isError);
    // Well below the five seconds after which the server would finish by itself, so ending this
    // early shows that the timeout did it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST_F(NetworkTest, RedirectsAreFollowedAndReported) {
    const auto reply = fetch({.url = server.url("/redirect")});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "hello");
    // Lists the addresses gone to, in order, without the one first asked for: "/redirect" leads to
    // "/hop" and that to "/hello".
    EXPECT_EQ(reply.redirects,
              (std::vector<std::string>{server.url("/hop"), server.url("/hello")}));

    const auto looping = fetch({.url = server.url("/loop"), .maxRedirects = 3});
    EXPECT_TRUE(looping.isError);
    // The three redirects allowed are followed and listed; the next one ends the request as an
    // error.
    EXPECT_EQ(looping.redirects.size(), 3u);
    // The rule about schemes holds for the target of a redirect as well as for the first address.
    EXPECT_TRUE(fetch({.url = server.url("/to-file")}).isError);
}

TEST_F(NetworkTest, OnlyHttpAndHttpsAreFetched) {
    // The file really exists, so an error for its address comes from the scheme and not from a
    // missing file.
    std::ofstream(scratch / "secret") << "secret";
    for (const std::string& address :
         {"file://" + (scratch / "secret").string(), std::string("ftp://127.0.0.1/"),
          std::string("http:///no-host"), std::string("/elsewhere"), std::string("gopher://x"),
          server.url("/hello world")}) {
        const auto reply = fetch({.url = address});
        EXPECT_TRUE(reply.isError) << address;
        EXPECT_TRUE(reply.body.empty()) << address;
    }
}

TEST_F(NetworkTest, ADownloadAppearsOnlyWholeAndOnlyOn2xx) {
    std::optional<HttpResponse> reply;
    network.download({.url = server.url("/slow")}, "pictures/friend.jpg", Folder::temporary,
                     owner.guarded([&](const HttpResponse& response) { reply = response; }));
    const auto target = scratch / "tmp/pictures/friend.jpg";
    // The condition is never true, so this simply runs frames for 300 ms.
    runUntil([] { return false; }, 300ms); // the first half has come by now
    // The transfer is under way, yet nothing may be seen under the final name until it is whole.
    EXPECT_FALSE(std::filesystem::exists(target));
    server.releaseSlow();
    ASSERT_TRUE(runUntil([&] { return reply.has_value(); }));
    EXPECT_FALSE(reply->isError) << reply->error;
    std::ifstream in(target);
    // Read from the file itself, which must hold both halves that the server sent.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first last");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "a friend's picture is the player's own";

    // Asks for the same target again with a route that answers 404, to see what becomes of the
    // file already there.
    reply.reset();
    network.download({.url = server.url("/missing")}, "pictures/friend.jpg", Folder::temporary,
                     owner.guarded([&](const HttpResponse& response) { reply = response; }));
    ASSERT_TRUE(runUntil([&] { return reply.has_value(); }));
    // Unlike a plain request, where a 404 is an ordinary reply, a download counts it as an error
    // and still gives the status.
    EXPECT_TRUE(reply->isError);
    EXPECT_EQ(reply->status, 404);
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "first last")
        << "a failed download leaves the old file";
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(scratch / "tmp/pictures"))
        ++entries;
    // The one entry is the earlier picture.
    EXPECT_EQ(entries, 1) << "no partial file is left";
}

TEST_F(NetworkTest, AGoneOwnerOrACancelHearsNothing) {
    int heard = 0;
    {
        // The owner ends with this block, before any frame has run, so the reply finds nobody to
        // tell.
        Owner brief;
        network.request({.url = server.url("/hello")}, brief.guarded([&] { ++heard; }));
    }
    const auto cancelled =
        network.request({.url = server.url("/hello")}, owner.guarded([&] { ++heard; }));
    network.cancel(cancelled);
    // An address with only a path and no host; with no time host set the network answers it
    // itself, and cancelling has to work there too.
    const auto local = network.request({.url = "/time.php"}, owner.guarded([&] { ++heard; }));
    network.cancel(local);
    EXPECT_TRUE(runUntil([&] { return !network.busy(); }));
    // Runs on for a while after the network has gone idle, so that a late callback would still be
    // caught.
    runUntil([] { return false; }, 200ms);
    EXPECT_EQ(heard, 0);
}

TEST_F(NetworkTest, ACallbackMayCancelAReplyOfTheSameFrame) {
    std::vector<std::string> heard;
    // Captured by reference, because the id is known only after the first request, whose callback
    // uses it, has been made.
    Network::Id second = 0;
    network.request({.url = "/time.php"}, owner.guarded([&] {
        heard.push_back("first");
        // Both replies are due in this frame. Cancelling must reach one that is already waiting
        // for its turn.
        network.cancel(second);
        network.request({.url = "/time.php"}, owner.guarded([&] { heard.push_back("later"); }));
    }));
    second =
        network.request({.url = "/time.php"}, owner.guarded([&] { heard.push_back("second"); }));
    // Runs one frame exactly: "first" is heard, "second" is cancelled by it, and the request made
    // inside the callback is left for the next frame.
    runtime.runFrame(FRAME_TIME);
    EXPECT_EQ(heard, std::vector<std::string>{"first"}) << "a new request waits for a frame";
    runtime.runFrame(2 * FRAME_TIME);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "later"}));
}

TEST_F(NetworkTest, WithoutATimeHostTheServerTimeIsThisMachinesClock) {
    runtime.runFrame(10'000);
    const auto reply = fetch({.url = std::string(SERVER_TIME_PATH)});
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.isError);
    EXPECT_EQ(reply.body, std::to_string(clock.unixSeconds()));
    // With the setting absent there is no address to give, which is told by an empty optional and
    // not by an empty string.
    EXPECT_EQ(network.address(setting::timeHost, SERVER_TIME_PATH), std::nullopt);
}

TEST_F(NetworkTest, WithATimeHostTheServerTimeIsAsked) {
    // Now the same path is joined to the configured host and answered by the test server, whose
    // fixed "42" cannot be mistaken for a clock reading.
    settings.set(setting::timeHost, "http://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(network.address(setting::timeHost, SERVER_TIME_PATH), server.url("/time.php"));
    EXPECT_EQ(fetch({.url = std::string(SERVER_TIME_PATH)}).body, "42");
}

TEST_F(NetworkTest, ReachabilityIsHeardFirstAndOnChange) {
    std::map<std::string, std::vector<bool>> heard;
    // Files each report under the host's name as it was given, so the three watches can be told
    // apart in one map.
    const auto listen = [&](const std::string& host) {
        network.watchHost(host, owner.guarded([&heard](const Reachability& report) {
            heard[report.host].push_back(report.isReachable);
        }));
    };
    const std::string open = "http://127.0.0.1:" + std::to_string(server.port());
    // The port was free a moment ago and nobody listens on it, so the connection is refused and
    // does not run into a timeout.
    const std::string closed = "127.0.0.1:" + std::to_string(closedPort());
    listen("");
    // The empty host still gets a report, namely that it is not reachable; it just costs no
    // request.
    EXPECT_EQ(network.inFlight(), 0) << "an empty host is never asked";
    listen(open);
    listen(closed);
    // Each host makes its entry in the map with its first report, so three entries mean that all
    // have been heard.
    ASSERT_TRUE(runUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard[""], std::vector<bool>{false});
    EXPECT_EQ(heard[open], std::vector<bool>{true});
    EXPECT_EQ(heard[closed], std::vector<bool>{false});
    EXPECT_EQ(network.reachable(open), true);

    // Checked again after the interval, without a word when nothing changed.
    runtime.runFrame(runtime.now() + REACHABILITY_INTERVAL);
    EXPECT_TRUE(network.busy());
    ASSERT_TRUE(runUntil([&] { return !network.busy(); }));
    // The check has run its course, but the state is the same, so no second report was sent.
    EXPECT_EQ(heard[open].size(), 1u);

    // A late listener hears the state that is known.
    listen(open);
    runtime.runFrame(runtime.now() + FRAME_TIME);
    // The second entry is the new listener's first report, given in the next frame. The earlier
    // listener is not told again.
    EXPECT_EQ(heard[open], (std::vector<bool>{true, true}));
}

// Builds its own network from empty settings, with no server behind it, so any request made would
// show in the count.
TEST(Network, WithNoSettingsNothingIsAsked) {
    testing::ScratchFolder scratch;
    Runtime runtime;
    const Folders folders{{.documents = scratch.path(), .temporary = scratch.path()}};
    const RealClock clock;
    const Settings settings;
    Network network(runtime, folders, clock, settings);
    Owner owner;
    int heard = 0;
    for (const auto name : {setting::makerHost, setting::socialWebHost, setting::microblogApiHost})
        network.watchHost(settings.text(name, ""), owner.guarded([&](const Reachability& report) {
            EXPECT_FALSE(report.isReachable);
            ++heard;
        }));
    EXPECT_EQ(network.address(setting::objectHost, "/objects/level001"), std::nullopt);
    // Each name reads as an empty host, so nothing was sent, and the three reports come out of the
    // network itself in a single frame.
    EXPECT_EQ(network.inFlight(), 0);
    runtime.runFrame(FRAME_TIME);
    EXPECT_EQ(heard, 3);
}

} // namespace
} // namespace wobbletrek
