#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/social/oauth.h"
#include "engine/social/share.h"
#include "engine/system/files.h"
#include "engine/system/settings.h"
#include "online/twitter.h"
#include "shell/logger.h"
#include "support/loopback_server.h"
#include "support/network_rig.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

namespace wobbletrek {
namespace {

using namespace std::chrono_literals;

// Only has to be recognised, not loaded: the listener answers false for it, so nothing needs to
// serve this address.
constexpr const char* CALLBACK_URL = "http://127.0.0.1:1/microblog-done";

/// A microblog on the loopback interface that hands out fixed tokens and keeps what it was sent.
class Microblog {
public:
    Microblog() {
        loopback.server.Post("/oauth/request_token", [this](const httplib::Request& req,
                                                            httplib::Response& res) {
            keep(req);
            res.set_content("oauth_token=rt1&oauth_token_secret=rs1&oauth_callback_confirmed=true",
                            "text/plain");
        });
        loopback.server.Post("/oauth/access_token",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 keep(req);
                                 res.set_content(accessReply, "text/plain");
                             });
        // Shared by the three posting routes. Any status but 200 comes with an HTML page, so the
        // client meets a failure whose body is not JSON.
        const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            res.status = status;
            res.set_content(status == 200 ? "{\"id_str\":\"1\"}" : "<html>error</html>",
                            status == 200 ? "application/json" : "text/html");
        };
        loopback.server.Post("/1.1/statuses/update.json", answer);
        loopback.server.Post("/1.1/statuses/update_with_media.json", answer);
        loopback.server.Post("/1.1/friendships/create.json", answer);
        loopback.start();
    }
    void keep(const httplib::Request& req) {
        const std::lock_guard lock(mutex);
        // Stored as a copy, since the server's request does not outlive its handler.
        requests.push_back(req);
    }
    std::vector<std::string> paths() {
        const std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& request : requests)
            out.push_back(request.path);
        return out;
    }
    // Needs at least one request to have arrived, as back() on an empty vector is undefined. Tests
    // wait for a callback first.
    httplib::Request last() {
        const std::lock_guard lock(mutex);
        return requests.back();
    }
    std::string host() const { return loopback.url(""); }

    std::mutex mutex;
    std::vector<httplib::Request> requests;
    // Tests put a malformed reply here before the exchange starts.
    std::string accessReply =
        "oauth_token=at-77&oauth_token_secret=as-77&user_id=77&screen_name=pilot";
    // Applies to the posting routes only; the two token routes do not look at it.
    int status = 200;
    // Last, so that it stops before the handlers lose what they work on.
    testing::LoopbackServer loopback;
};

/// Stands in for the web pop-up: the test plays the addresses that it would load.
class FakePopup : public AuthorisationPopup {
public:
    void show(std::string_view address, Box frame, WillLoad listener) override {
        shown.emplace_back(address);
        shownFrame = frame;
        // Kept for the test to call with each address. True lets the page load, false stops it.
        willLoad = std::move(listener);
    }
    void close() override { ++closed; }

    std::vector<std::string> shown;
    Box shownFrame;
    WillLoad willLoad;
    int closed = 0;
};

class FakeShare : public ShareSheet {
public:
    bool mail(const MailMessage&) override { return true; }
    void share(const ShareRequest& request, Callback<void(bool)> shared) override {
        requests.push_back(request);
        // Reports success within the call, before share returns.
        shared(true);
    }
    std::vector<ShareRequest> requests;
};

class TwitterTest : public ::testing::Test, protected testing::NetworkRig<Microblog> {
protected:
    // Both hosts are the same server, so a test tells an upload from a plain post by its path.
    TwitterTest() {
        settings.set(setting::microblogApiHost, server.host());
        settings.set(setting::microblogUploadHost, server.host());
    }

    /// Runs frames until nothing is in flight, so that a request not sent shows as none.
    void settle() {
        runUntil([&] { return !network.busy(); });
        // One more frame gives whatever the last reply set off a chance to run before the test
        // looks.
        runtime.runFrame(runtime.now() + FRAME_TIME);
    }

    // Built on demand and not as a member, so that a test can first write a token file or change
    // the settings. The caller has to hold on to the result for as long as it expects callbacks.
    std::unique_ptr<Twitter> start() {
        auto twitter = std::make_unique<Twitter>(TwitterServices{.oauth = oauth,
                                                                 .network = network,
                                                                 .files = files,
                                                                 .popup = popup,
                                                                 .share = share,
                                                                 .logger = logger,
                                                                 .content = {568, 320}});
        twitter->init("ck", "cs", CALLBACK_URL);
        return twitter;
    }

    // The cancel callback counts nothing but has to be set, as a set without it makes the tweet do
    // nothing. A test that waits for successes or failures would therefore run out of time on a
    // cancel.
    TwitterCallbacks callbacks() {
        return {.twitterSuccess = owner.guarded([this] { ++successes; }),
                .twitterFailed = owner.guarded([this] { ++failures; }),
                .twitterCancel = owner.guarded([] {})};
    }

    std::optional<nlohmann::json> tokenFile() const {
        const auto text = files.read(TWITTER_TOKEN_FILE, Folder::documents);
        if (!text)
            return std::nullopt;
        // Throws on text that is not JSON, so a damaged file fails the test and is not mistaken
        // for a missing one.
        return nlohmann::json::parse(*text);
    }

    /// Authorises through the pop-up as a player who approves would.
    void approve() {
        // The pop-up opens only after the request token has come back. A failed assertion here
        // returns from approve alone, and the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return !popup.shown.empty(); }));
        EXPECT_FALSE(
            popup.willLoad(std::string(CALLBACK_URL) + "?oauth_token=rt1&oauth_verifier=v3rifier"));
    }

    OAuthClient oauth{runtime, network, clock};
    Files files{folders};
    FakePopup popup;
    FakeShare share;
    std::ostringstream logged;
    Logger logger{true, logged};
    Owner owner;
    int successes = 0;
    int failures = 0;
};

TEST_F(TwitterTest, CallbacksWithoutTheCancelMemberDoNothing) {
    auto twitter = start();
    auto partial = callbacks();
    // The other two callbacks stay set, so this one gap is what stops the tweet.
    partial.twitterCancel = {};
    twitter->tweet({.message = "hello"}, partial);
    settle();
    EXPECT_TRUE(server.paths().empty());
    EXPECT_TRUE(popup.shown.empty());
}

TEST_F(TwitterTest, AuthorisingPostsTheStatusAndKeepsThePrivateTokenFile) {
    auto twitter = start();
    // Comes before the tweet, because the frame is handed over when the pop-up is shown.
    twitter->setWindowSize(400, 250, 20, 40);
    twitter->tweet({.message = "I flew 1200 m"}, callbacks());
    ASSERT_TRUE(runUntil([&] { return !popup.shown.empty(); }));
    EXPECT_EQ(popup.shown.front(), server.host() + "/oauth/authorize?oauth_token=rt1");
    EXPECT_EQ(popup.shownFrame.width, 400);

    // Pages on the way, even one that names the return address, are loaded as they come.
    EXPECT_TRUE(popup.willLoad(server.host() + "/oauth/authorize?step=2"));
    // The return address and the right token both occur in this query, so a search anywhere in the
    // text would match. Only an address that starts with the return address may count.
    EXPECT_TRUE(popup.willLoad("https://elsewhere.example/?next=" + std::string(CALLBACK_URL) +
                               "?oauth_token=rt1&oauth_verifier=x"));
    approve();
    // Waits for either outcome, so that a failure ends the wait at once and shows in the next
    // line.
    ASSERT_TRUE(runUntil([&] { return successes + failures > 0; }));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(popup.closed, 1);
    EXPECT_TRUE(twitter->isAuthorised());
    EXPECT_EQ(twitter->screenName(), "pilot");
    // The whole list is compared, which fixes the order and shows that nothing was sent twice.
    EXPECT_EQ(server.paths(),
              (std::vector<std::string>{"/oauth/request_token", "/oauth/access_token",
                                        "/1.1/statuses/update.json"}));
    EXPECT_EQ(server.last().get_param_value("status"), "I flew 1200 m");

    // The reply also held user_id and screen_name; comparing the whole document shows that neither
    // is written to the file.
    EXPECT_EQ(tokenFile(),
              (nlohmann::json{{"accessToken", "at-77"}, {"accessTokenSecret", "as-77"}}));
    struct stat info {};
    // The name is spelled out here, so a change to TWITTER_TOKEN_FILE that would lose players'
    // stored logins fails this test.
    ASSERT_EQ(::stat((scratch / "documents" / "twitter.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(logged.str().find("at-77"), std::string::npos) << logged.str();
    EXPECT_EQ(logged.str().find("as-77"), std::string::npos) << logged.str();
}

TEST_F(TwitterTest, AReturnThatIsNotOursFailsAndForgetsTheTokens) {
    // In turn: the player refused, the token belongs to another request, the verifier is missing,
    // and the address has no query at all.
    for (const std::string query :
         {"?denied=rt1", "?oauth_token=someone-else&oauth_verifier=v", "?oauth_token=rt1", ""}) {
        // Something must be there for the later check of its removal to mean anything. An empty
        // object holds no token, so the pop-up still opens.
        files.write(TWITTER_TOKEN_FILE, Folder::documents, "{}");
        successes = failures = 0;
        // Without a new pop-up, the address shown in the last round would end the wait below at
        // once, and the call would go to the old listener.
        popup = FakePopup();
        auto twitter = start();
        twitter->tweet({.message = "hello"}, callbacks());
        ASSERT_TRUE(runUntil([&] { return !popup.shown.empty(); }));
        // False even for a refusal: the return address is caught whatever its query says.
        EXPECT_FALSE(popup.willLoad(CALLBACK_URL + query)) << query;
        ASSERT_TRUE(runUntil([&] { return successes + failures > 0; })) << query;
        EXPECT_EQ(failures, 1) << query;
        EXPECT_FALSE(twitter->isAuthorised());
        EXPECT_FALSE(tokenFile()) << query;
    }
    // The server lives through all four rounds, so this covers the requests of each.
    for (const auto& path : server.paths())
        EXPECT_EQ(path, "/oauth/request_token") << "nothing was exchanged or posted";
}

TEST_F(TwitterTest, AnAccessReplyWithoutASoundTokenFails) {
    // Each comes with status 200, so only the content can give it away: no token, a quote inside
    // the token, and a page where form fields belong.
    for (const std::string reply :
         {"oauth_token_secret=as", "oauth_token=a\"b&oauth_token_secret=s",
          "<html>Sign in</html>"}) {
        server.accessReply = reply;
        successes = failures = 0;
        popup = FakePopup();
        auto twitter = start();
        twitter->follow("wobbletrek", callbacks());
        // The pop-up part goes well, which leaves the access reply as the only cause of the
        // failure.
        approve();
        ASSERT_TRUE(runUntil([&] { return successes + failures > 0; })) << reply;
        EXPECT_EQ(failures, 1) << reply;
        EXPECT_FALSE(tokenFile()) << reply;
    }
}

TEST_F(TwitterTest, AStoredTokenFollowsAtOnceAndARefusalIsAFailure) {
    files.write(TWITTER_TOKEN_FILE, Folder::documents,
                R"({"accessToken":"at-77","accessTokenSecret":"as-77"})");
    auto twitter = start();
    // No frame has run yet, so the file must have been read by the time start returns.
    EXPECT_TRUE(twitter->isAuthorised());
    twitter->follow("wobbletrek", callbacks());
    ASSERT_TRUE(runUntil([&] { return successes > 0; }));
    EXPECT_TRUE(popup.shown.empty());
    const auto request = server.last();
    EXPECT_EQ(request.path, "/1.1/friendships/create.json");
    // The body is matched whole, so the token travels in the Authorization header and not here.
    EXPECT_EQ(request.body, "screen_name=wobbletrek&follow=true");
    EXPECT_NE(request.get_header_value("Authorization").find("at-77"), std::string::npos);

    // An error page is no follow made, and the tokens stay.
    server.status = 403;
    twitter->follow("wobbletrek", callbacks());
    ASSERT_TRUE(runUntil([&] { return failures > 0; }));
    // Still the one from the first follow, so the refused one was not counted as made.
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(twitter->isAuthorised());
}

TEST_F(TwitterTest, AnImageGoesToTheUploadHost) {
    files.write(TWITTER_TOKEN_FILE, Folder::documents,
                R"({"accessToken":"at-77","accessTokenSecret":"as-77"})");
    // The j is no hex digit and so ends the last escape; the letters after it are plain text.
    files.write("score_screenshot.jpg", Folder::temporary, "\xFF\xD8\xFFjpeg");
    auto twitter = start();
    twitter->tweet({.message = "Score 5000", .image = TwitterImage{.file = "score_screenshot.jpg"}},
                   callbacks());
    ASSERT_TRUE(runUntil([&] { return successes > 0; }));
    const auto request = server.last();
    EXPECT_EQ(request.path, "/1.1/statuses/update_with_media.json");
    ASSERT_TRUE(request.has_file("media[]"));
    EXPECT_EQ(request.get_file_value("media[]").filename, "score_screenshot.jpg");
    // In a multipart body the status is a part of its own, so it is read as a file value and not
    // as a parameter as in the plain post.
    EXPECT_EQ(request.get_file_value("status").content, "Score 5000");

    // An image that cannot be read is a failure, not a post without it.
    twitter->tweet({.message = "x", .image = TwitterImage{.file = "gone.jpg"}}, callbacks());
    ASSERT_TRUE(runUntil([&] { return failures > 0; }));
}

TEST_F(TwitterTest, ABadTokenFileLeavesThePlayerUnauthorised) {
    // In turn: text cut off midway, a number for a token, an array for the object, a space inside
    // a token, a token of 5000 characters, and brackets nested 10000 deep. The last must end as an
    // ordinary refusal, not exhaust the stack.
    for (const std::string& text : std::vector<std::string>{
             R"({"accessToken":"at-77","accessTok)",
             R"({"accessToken":7,"accessTokenSecret":"as"})",
             R"(["at-77","as-77"])",
             R"({"accessToken":"a b","accessTokenSecret":"as"})",
             R"({"accessToken":")" + std::string(5000, 'a') + R"(","accessTokenSecret":"as"})",
             std::string(10000, '[') + std::string(10000, ']'),
         }) {
        files.write(TWITTER_TOKEN_FILE, Folder::documents, text);
        // The object lasts until the end of this statement, long enough for the question. Only the
        // first 60 characters are printed, as two of the texts run to thousands.
        EXPECT_FALSE(start()->isAuthorised()) << text.substr(0, 60);
    }
}

TEST_F(TwitterTest, WithoutSettingsNothingIsSent) {
    // Drops the hosts that the constructor set, so it has to come before start and the tweet.
    settings = Settings();
    auto twitter = start();
    twitter->tweet({.message = "hello"}, callbacks());
    settle();
    // The player is still told, and only once, although no request was made.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(server.paths().empty());
}

} // namespace
} // namespace wobbletrek
