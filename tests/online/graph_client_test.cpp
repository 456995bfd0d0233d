/*
 * Drives the Graph client through login, token storage and requests, with a loopback server and
 * hand-made system events in place of the real network and browser. A test usually calls login,
 * which leaves a listener waiting, then reopen, which emits an open event with the return address;
 * the client takes the token from it and serves the listeners. The marks left in served show who
 * was called and in what order. Login results are read straight after reopen, while replies over
 * the network need frames, stepped by runUntil or runFor. Two tests only feed tables of text to
 * the parsers.
 */
#include "graph_fixture.h"

#include <sys/stat.h>

namespace wobbletrek::testing {
namespace {

class GraphClientTest : public GraphFixture {
protected:
    /// A login whose listener notes its mark when it is served.
    void login(int mark, std::vector<std::string> permissions = {"publish_stream"}) {
        client.login(APP_ID, APP_SECRET,
                     owner.guarded([this, mark](const ClientEvent&) { served.push_back(mark); }),
                     permissions);
    }
    // Marks in the order of the calls, so it shows both who came first and whether a listener was
    // served twice.
    std::vector<int> served;
};

TEST_F(GraphClientTest, AReturnAddressLogsInAndServesEveryWaitingListenerOnceNewestFirst) {
    // The token may follow either mark, and both rounds must end the same. The first round leaves
    // a token and two marks behind, hence the logout and the clear.
    for (const std::string_view mark : {"#", "?"}) {
        SCOPED_TRACE(mark);
        client.logout();
        served.clear();
        login(1);
        login(2);
        ASSERT_FALSE(opener.opened.empty());
        EXPECT_EQ(opener.opened.back(),
                  server.host() + "/dialog/oauth?response_type=token&client_id=4242"
                                  "&redirect_uri=fb4242://authorize&scope=publish_stream");
        reopen(returnAddress(mark));
        EXPECT_EQ(served, (std::vector<int>{2, 2 - 1}));
        EXPECT_TRUE(client.isLogged(TokenKind::user).logged);
        // The address gives a lifetime of 3600 seconds, but the client holds a point in time: the
        // clock's Unix seconds plus that lifetime.
        EXPECT_EQ(client.held().userTokenExpiry, clock.unixSeconds() + 3600);
        const auto file = documents(TOKEN_FILE);
        ASSERT_TRUE(file);
        EXPECT_NE(file->find("user_access_token=\"usertoken1\";\n"), std::string::npos);
        EXPECT_NE(file->find("user_token_scopes=\"publish_stream\";\n"), std::string::npos);
        struct stat status {};
        ASSERT_EQ(::stat((scratch / "documents" / "fbtoken.ini").c_str(), &status), 0);
        // The mask drops the file type bits that st_mode also holds, leaving the permissions: read
        // and write for the owner, nothing for others.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(logged.str().find(std::string(USER_TOKEN)), std::string::npos);
}

TEST_F(GraphClientTest, AReturnAddressIsRefusedWithoutALoginWaitingOrWithAMalformedToken) {
    reopen(returnAddress());
    EXPECT_FALSE(client.held().userToken) << "no login was asked for";

    login(1);
    reopen("fb9999://authorize#access_token=other&expires_in=60");
    // The token file keeps one quoted value to a line, so a quote or a line break inside a token
    // would break up its entry.
    reopen(returnAddress("#", "bad\"token"));
    reopen(returnAddress("#", "bad%0Atoken\x01"));
    reopen("fb4242://authorize#error=access_denied");
    EXPECT_FALSE(client.held().userToken);
    EXPECT_TRUE(served.empty());
    EXPECT_EQ(client.pendingLogins(), 1) << "a refusal leaves the listener waiting";

    // The listener from login(1) survived four refused addresses and is now served once.
    reopen(returnAddress());
    EXPECT_EQ(served, std::vector<int>{1});
}

TEST_F(GraphClientTest, PermissionsCountAsHeldOnlyOnceATokenCameBackForThem) {
    login(1);
    reopen(returnAddress());
    login(2, {"publish_stream", "publish_actions"});
    EXPECT_EQ(served, std::vector<int>{1}) << "a second permission asks the network again";
    EXPECT_EQ(client.held().scopes, std::vector<std::string>{"publish_stream"});
    // Asks for the same pair that login 2 still waits for. An unanswered request must not make its
    // scopes count as held.
    login(3, {"publish_stream", "publish_actions"});
    EXPECT_EQ(served, std::vector<int>{1}) << "asking again proves nothing";
    reopen(returnAddress());
    EXPECT_EQ(served, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(client.held().scopes,
              (std::vector<std::string>{"publish_stream", "publish_actions"}));
}

TEST_F(GraphClientTest, TheTokenFileIsReadAsWrittenAndIncompleteEntriesAreSkipped) {
    // The empty scope in the middle must survive the round trip, so a reader that drops empty
    // items would fail here.
    const StoredTokens tokens{.userToken = "u1",
                              .userTokenExpiry = 1'900'000'000,
                              .scopes = {"publish_stream", "", "friends_games_activity"},
                              .appToken = "a1"};
    EXPECT_EQ(parseTokenFile(writeTokenFile(tokens)), tokens);
    struct Case {
        std::string_view text;
        StoredTokens expected;
    };
    // A user token counts only with its expiry and scopes beside it, so a missing scopes line or
    // the expiry "soon" discards the whole login. The application token stands alone. An unclosed
    // quote, a quote inside a value, an empty value and an empty name each void their entry.
    const Case cases[] = {
        {"app_access_token=\"a1\";\n", {.appToken = "a1"}},
        {"user_access_token=\"u1\";\nuser_token_expiration=\"5\";\n", {}},
        {"user_access_token=\"u1\";\nuser_token_expiration=\"soon\";\nuser_token_scopes=\"x\";\n",
         {}},
        {"user_access_token=\"u1\nuser_token_expiration=\"5\";", {}},
        {"app_access_token=\"a\"1\";\n", {}},
        {"app_access_token=\"\";\nnoise\n=\"x\";\n", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseTokenFile(text), expected) << text;
}

TEST(LoginReturn, TakesTheTokenAndASaneExpiryFromAfterTheLastMark) {
    struct Case {
        std::string_view address;
        std::optional<std::string> token;
        std::optional<std::int64_t> expiresIn;
    };
    // An empty token differs from an absent one: "access_token=" gives "", an error address gives
    // nothing. A lifetime of -5 is passed on as read, while 99999999999999 and "6O", which ends in
    // a letter, give none and leave the token standing. Without a mark nothing is read.
    const Case cases[] = {
        {"fb1://authorize#access_token=abc&expires_in=60", "abc", 60},
        {"fb1://authorize?x=1#expires_in=-5&access_token=", "", -5},
        {"fb1://authorize#access_token=abc&expires_in=99999999999999", "abc", {}},
        {"fb1://authorize#access_token=abc&expires_in=6O", "abc", {}},
        {"fb1://authorize#error=access_denied", {}, {}},
        {"fb1://authorize/access_token=abc", {}, {}},
        {"", {}, {}},
    };
    for (const auto& [address, token, expiresIn] : cases) {
        const LoginReturn answer = parseLoginReturn(address);
        EXPECT_EQ(answer.token, token) << address;
        EXPECT_EQ(answer.expiresIn, expiresIn) << address;
    }
}

TEST_F(GraphClientTest, ASuspendBeforeTheFileWasReadLeavesItAlone) {
    const std::string stored = writeTokenFile(
        {.userToken = "u1", .userTokenExpiry = 1'900'000'000, .scopes = {"publish_stream"}});
    ASSERT_TRUE(files.write(TOKEN_FILE, Folder::documents, stored));
    // Nothing has asked the client for its tokens yet. Saving its empty state now would wipe out
    // the stored login.
    suspend();
    EXPECT_EQ(documents(TOKEN_FILE), stored);
    EXPECT_TRUE(client.isLogged(TokenKind::user).logged);
    suspend();
    EXPECT_EQ(documents(TOKEN_FILE), stored);
}

TEST_F(GraphClientTest, RequestsCarryTheTokenAndAnEndingErrorLogsThePlayerOut) {
    std::vector<ClientEvent> replies;
    const auto ask = [&] {
        client.request(owner.guarded([&](const ClientEvent& event) { replies.push_back(event); }),
                       "me/scores", "POST", {{"score", "12"}});
    };
    ask();
    // That nothing was sent cannot be waited for, so a fixed stretch of application time passes
    // instead.
    runFor(2000);
    EXPECT_TRUE(server.requests().empty()) << "nothing goes out while logged out";

    login(1);
    reopen(returnAddress());
    ASSERT_TRUE(runUntil([&] { return client.held().appToken.has_value(); }));
    server.answer([](const httplib::Request& req, httplib::Response& res) {
        res.status = 400;
        const bool tokened = req.get_param_value("access_token") == USER_TOKEN;
        res.set_content(tokened ? R"({"error":{"code":100}})" : "{}", "application/json");
    });
    ask();
    ASSERT_TRUE(runUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0].status, 400);
    EXPECT_TRUE(client.isLogged(TokenKind::user).logged) << "code 100 is no reason to log out";

    // The status is 400 as before and only the code in the body differs, so it is the code that
    // decides on the logout.
    server.answer([](const httplib::Request&, httplib::Response& res) {
        res.status = 400;
        res.set_content(R"({"error":{"code":190}})", "application/json");
    });
    ask();
    ASSERT_TRUE(runUntil([&] { return replies.size() == 2; }));
    EXPECT_FALSE(client.isLogged(TokenKind::user).logged);
    EXPECT_FALSE(client.held().appToken);
    EXPECT_EQ(server.requests().back(), "POST /me/scores");
}

TEST_F(GraphClientTest, ATokenNeverTravelsInTheClear) {
    settings.set(setting::socialGraphHost, "http://graph.example.org");
    login(1);
    reopen(returnAddress());
    std::vector<ClientEvent> replies;
    client.request(owner.guarded([&](const ClientEvent& event) { replies.push_back(event); }),
                   "me");
    // No frame has run since the request, so the refusal must reach the listener within the call
    // itself.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].isError);
    EXPECT_EQ(net.queued(), 0) << "neither the request nor the application token went out";
    EXPECT_TRUE(isPrivateTransport("https://graph.example.org/me"));
    EXPECT_TRUE(isPrivateTransport("http://127.0.0.1:8080/me"));
    EXPECT_FALSE(isPrivateTransport("http://graph.example.org/me"));
}

} // namespace
} // namespace wobbletrek::testing
