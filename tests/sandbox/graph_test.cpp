// The social network: the login dialog, tokens, friends and their progress, and the posts.
#include "fixture.h"

namespace wobbletrek::sandbox::testing {
namespace {

using GraphTest = SandboxTest;

// Follows the redirect by hand: the token is read from the Location header, and the client never
// visits the fb address.
TEST_F(GraphTest, TheLoginDialogApprovesAtOnceWithATokenThatReadsMe) {
    const std::string app = accounts().socialAppId;
    const auto reply = client().Get("/dialog/oauth?response_type=token&client_id=" + app +
                                    "&redirect_uri=fb" + app +
                                    "://authorize&scope=publish_stream,"
                                    "publish_actions");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    const std::string location = reply->get_header_value("Location");
    // The token comes after '#', in the fragment, not in the query.
    EXPECT_TRUE(location.starts_with("fb" + app + "://authorize#access_token="));
    // 5184000 seconds are 60 days.
    EXPECT_NE(location.find("&expires_in=5184000"), std::string::npos);

    // userToken() goes through the dialog again, so this checks a second token, not the one in
    // `location`. Comparing the whole object also proves that no field beyond id and name is
    // returned.
    const auto me = json(client().Get("/me?fields=id,name&access_token=" + userToken()));
    EXPECT_EQ(me, nlohmann::json({{"id", "10000"}, {"name", "Sandbox Pilot"}}));
}

TEST_F(GraphTest, TheLoginDialogRefusesStrangersAndCanBeToldToSayNo) {
    const std::string app = accounts().socialAppId;
    // One thing is wrong in each address: an unknown client whose redirect does match its id, a
    // known client with a foreign redirect, and a response type other than token.
    const std::vector<std::string> refused{
        "/dialog/oauth?response_type=token&client_id=42&redirect_uri=fb42://authorize",
        "/dialog/oauth?response_type=token&client_id=" + app + "&redirect_uri=http://elsewhere/",
        "/dialog/oauth?response_type=code&client_id=" + app + "&redirect_uri=fb" + app +
            "://authorize",
    };
    for (const auto& path : refused)
        EXPECT_EQ(client().Get(path)->status, 400) << path;

    // Arms one refusal, which the next login uses up. The refusal still reaches the game through
    // the redirect address, with a reason in place of the token.
    client().Post("/sandbox/deny?logins=1", "", "text/plain");
    const auto denied = client().Get("/dialog/oauth?response_type=token&client_id=" + app +
                                     "&redirect_uri=fb" + app + "://authorize");
    const std::string location = denied->get_header_value("Location");
    EXPECT_NE(location.find("error_reason=user_denied"), std::string::npos);
    EXPECT_EQ(location.find("access_token"), std::string::npos);
}

TEST_F(GraphTest, TheApplicationTokenNeedsTheSecretAndCannotBeMe) {
    // Ends at the empty client_secret so that the right and the wrong secret can be appended to
    // the same request.
    const std::string ask =
        "/oauth/access_token?grant_type=client_credentials&client_id=" + accounts().socialAppId +
        "&client_secret=";
    const auto good = client().Get(ask + accounts().socialAppSecret);
    ASSERT_TRUE(good);
    // The substr(13) below skips "access_token=", which is 13 characters long, so the test must
    // stop if the body starts otherwise.
    ASSERT_TRUE(good->body.starts_with("access_token=")) << good->body;
    const std::string appToken = good->body.substr(13);
    EXPECT_EQ(json(client().Get(ask + "wrong"))["error"]["code"], 1);

    // The token is genuine but belongs to no user, so "me" has no meaning for it. The post below
    // works because it names the player by id, 10000.
    EXPECT_EQ(json(client().Get("/me?access_token=" + appToken))["error"]["code"], 2500);
    // The application posts for the player under the player's id.
    const auto posted =
        client().Post("/10000/wobbletrek:unlock?level=http://wobbletrek.example/objects/"
                      "level002&access_token=" +
                          appToken,
                      "", "text/plain");
    EXPECT_EQ(posted->status, 200) << posted->body;
}

TEST_F(GraphTest, ForgedOrMissingTokensAreRefused) {
    const std::string token = userToken();
    // Replaces everything up to and including the first 'Z' and keeps the rest: "SBXU555Zabc"
    // would become "SBXU1000Zabc". A genuine ending must not be accepted behind a changed
    // beginning.
    const std::string earlier = "SBXU1000Z" + token.substr(token.find('Z') + 1);
    const std::vector<std::pair<std::string, int>> cases{
        {"", 2500},
        {"garbage", 190},
        {token + "x", 190},
        {earlier, 190},
    };
    // The status is 400 in all four cases, so only the code tells a missing token (2500) from a
    // bad one (190).
    for (const auto& [given, code] : cases) {
        const auto reply = client().Get("/me/friends?access_token=" + given);
        EXPECT_EQ(reply->status, 400) << given;
        EXPECT_EQ(json(reply)["error"]["code"], code) << given;
    }
}

// With 60 friends and pages of 50, the list needs a full page and a partial one.
class ManyFriendsTest : public SandboxTest {
    Config configure() override { return {.friends = 60}; }
};

TEST_F(ManyFriendsTest, FriendsComeInPagesAndOnlyPlayersAreInstalled) {
    const std::string token = userToken();
    // Asks for up to 50 friends from the given offset, with the same token each time.
    const auto page = [&](int offset) {
        return json(client().Get("/me/friends?fields=installed,name,id,picture&limit=50&offset=" +
                                 std::to_string(offset) + "&access_token=" + token));
    };
    const auto first = page(0);
    ASSERT_EQ(first["data"].size(), 50u);
    EXPECT_TRUE(first["paging"].contains("next"));
    // 60 - 50 leaves 10 on the second page, which has no "next". An offset past the end gives an
    // empty list, not an error.
    EXPECT_EQ(page(50)["data"].size(), 10u);
    EXPECT_FALSE(page(50)["paging"].contains("next"));
    EXPECT_EQ(page(100)["data"].size(), 0u);

    int players = 0;
    for (const auto& f : first["data"]) {
        // value() gives false where "installed" is absent, and the bool adds 0 or 1 to the count.
        players += f.value("installed", false);
        EXPECT_TRUE(f["picture"]["data"]["url"].get<std::string>().ends_with(
            "/pictures/" + f["id"].get<std::string>() + ".png"));
    }
    EXPECT_EQ(players, 40);
}

TEST_F(GraphTest, FriendsReadsCarryTheirProgressInTheGamesForms) {
    // Starts with '?' because the paths below carry no other parameters.
    const std::string token = "?access_token=" + userToken();
    const std::string app = accounts().socialAppId;

    const auto scores = json(client().Get("/10002/scores" + token))["data"];
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0]["application"]["id"], app);
    EXPECT_EQ(scores[0]["user"]["id"], "10002");
    EXPECT_TRUE(scores[0]["score"].is_number_integer());
    EXPECT_NE(scores[1]["application"]["id"], app); // another game's score, to be skipped

    const auto unlocks = json(client().Get("/10002/wobbletrek:unlock" + token))["data"];
    ASSERT_FALSE(unlocks.empty());
    for (const auto& item : unlocks) {
        EXPECT_EQ(item["from"]["id"], "10002");
        // The object's single key names the kind of thing unlocked, so there must be exactly one
        // before begin() is used. For the key "level" the address has to start with
        // ".../objects/level".
        ASSERT_EQ(item["data"].size(), 1u);
        const std::string kind = item["data"].begin().key();
        const auto& object = item["data"].begin().value();
        EXPECT_TRUE(kind == "level" || kind == "power" || kind == "mode" || kind == "pilot");
        EXPECT_TRUE(object["url"].get<std::string>().starts_with(
            "http://wobbletrek.example/objects/" + kind));
    }

    const auto shared = json(client().Get("/10002/wobbletrek:score" + token))["data"];
    ASSERT_FALSE(shared.empty());
    EXPECT_TRUE(shared[0]["data"]["points"].is_number_integer());
    EXPECT_TRUE(shared[0]["data"]["level"]["url"].get<std::string>().starts_with(
        "http://wobbletrek.example/objects/level"));

    const auto achievements = json(client().Get("/10001/achievements" + token))["data"];
    ASSERT_FALSE(achievements.empty());
    EXPECT_TRUE(achievements[0]["data"]["achievement"]["url"].get<std::string>().starts_with(
        "http://wobbletrek.example/achievements/"));

    // The fifth friend does not play: no progress at all.
    EXPECT_TRUE(json(client().Get("/10005/scores" + token))["data"].empty());
    // An id nobody has is an error, unlike the friend above, who exists and merely has an empty
    // list.
    EXPECT_EQ(json(client().Get("/77777/scores" + token))["error"]["code"], 100);
}

TEST_F(GraphTest, PostsAreKeptAndShowInThePlayersReads) {
    // Has no leading '?' or '&': the paths it is appended to end in one of them.
    const std::string token = "access_token=" + userToken();
    const std::string mirage = "http://wobbletrek.example/achievements/mirage";
    // The posts run in this order on one sandbox, and the reads at the end depend on them. Refused
    // are a feed post without content, a score that is not a number, an unlock of an unknown kind,
    // and a post to a friend's feed, which gets 403 instead of 400.
    const std::vector<std::pair<std::string, int>> posts{
        {"/me/feed?message=I%20flew%20far&link=http://wobbletrek.example/&", 200},
        {"/me/feed?", 400},
        {"/me/scores?score=4200&", 200},
        {"/me/scores?score=lots&", 400},
        {"/me/achievements?achievement=" + mirage + "&", 200},
        {"/me/wobbletrek:unlock?pilot=http://wobbletrek.example/objects/pilot202&", 200},
        {"/me/wobbletrek:unlock?hat=http://wobbletrek.example/objects/hat001&", 400},
        {"/me/wobbletrek:score?points=4200&distance=3100&level=http://wobbletrek.example/"
         "objects/level004&pilot=http://wobbletrek.example/objects/pilot202&",
         200},
        {"/10001/feed?message=hello&", 403},
    };
    for (const auto& [path, status] : posts) {
        const auto reply = client().Post(path + token, "", "text/plain");
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, status) << path << ": " << reply->body;
    }
    // A score is answered by a bare JSON true. This lower score comes after the 4200 from the
    // table, and the read below expects 1, so the latest post counts, not the highest.
    EXPECT_EQ(json(client().Post("/me/scores?score=1&" + token, "", "text/plain")), true);

    // An achievement already held is the network's 3501, which the game counts as done.
    const auto again =
        client().Post("/me/achievements?achievement=" + mirage + "&" + token, "", "text/plain");
    EXPECT_EQ(again->status, 400);
    EXPECT_EQ(json(again)["error"]["code"], 3501);

    // The %20 sequences of the request have been decoded to spaces.
    EXPECT_EQ(activity("feed")[0]["message"], "I flew far");
    const std::string read = "?" + token;
    EXPECT_EQ(json(client().Get("/me/scores" + read))["data"][0]["score"], 1);
    EXPECT_EQ(
        json(client().Get("/me/achievements" + read))["data"][0]["data"]["achievement"]["url"],
        mirage);
    // Reads by id what was posted under "me": both name the same player.
    EXPECT_EQ(json(client().Get("/10000/wobbletrek:score" + read))["data"][0]["data"]["distance"],
              3100);
    // Of the two unlocks posted, the refused hat must have left nothing behind.
    EXPECT_EQ(json(client().Get("/me/wobbletrek:unlock" + read))["data"].size(), 1u);
}

TEST_F(GraphTest, VisitingTheGamesPageLikesIt) {
    // The same address is read before and after the visit, so the like can only come from the GET
    // of the page in between.
    const std::string likes =
        "/me/likes/" + accounts().socialPageId + "?access_token=" + userToken();
    EXPECT_TRUE(json(client().Get(likes))["data"].empty());
    EXPECT_EQ(client().Get("/profile.php?id=" + accounts().socialPageId)->status, 200);
    EXPECT_EQ(json(client().Get(likes))["data"].size(), 1u);
}

} // namespace
} // namespace wobbletrek::sandbox::testing
