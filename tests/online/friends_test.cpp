/*
 * Tests the friends list from the network reply to what a screen is given. The test server hands
 * out friend pages and pictures, Friends merges them into its cache, and getFriends turns the
 * cache into the list with the player in it. Several tests write a cache file before start, since
 * the cache is read from there. Others feed parseFriendsCache directly with text of the wrong
 * shape or too many entries.
 */
#include "engine/display/pictures.h"
#include "graph_fixture.h"
#include "online/friends.h"
#include "progress/records.h"
#include "progress/save_fixture.h"
#include "shell/utils.h"

#include <fmt/format.h>

#include <filesystem>

namespace wobbletrek::testing {
namespace {

// The level addresses contain this host; swapping it for the one below makes an address of the old
// form.
constexpr std::string_view OBJECTS = "wobbletrek.example";
constexpr std::string_view LEGACY = "old.example.org";

/// A tiny picture as the network would send it.
std::string pictureBytes(const std::filesystem::path& scratchFile) {
    // Two by two pixels of four bytes each make the 16 bytes of rgba.
    Pixels pixels{.width = 2, .height = 2, .rgba = std::vector<std::uint8_t>(16, 200)};
    EXPECT_TRUE(Pictures::encode(pixels, scratchFile));
    // A file that cannot be read gives an empty text, which the caller has to check for.
    return readWhole(scratchFile).value_or("");
}

// Sets up Friends on top of the Facebook fixture, with a save of its own. The handler runs on the
// server's thread, so the offsets it notes and the picture it serves are reached under the mutex.
class FriendsTest : public GraphFixture {
protected:
    FriendsTest() {
        std::filesystem::create_directories(scratch / "tmp");
        save.gamestate.setCurrentPage("app.pages.menu");
        server.answer([this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            if (req.path == "/me/friends") {
                offsets.push_back(req.get_param_value("offset"));
                res.set_content(friendsPage, "application/json");
            } else if (req.path.starts_with("/pictures/")) {
                res.status = pictureStatus;
                res.set_content(picture, "image/png");
            } else {
                // One answer serves the remaining requests: it carries the user's id and also an
                // empty list.
                res.set_content(R"({"id":"1001","data":[]})", "application/json");
            }
        });
    }
    // Facebook is started before Friends, which uses it. A cache file a test needs must be on disk
    // by now.
    void start() {
        facebook.init(APP_ID, APP_SECRET);
        friends.init(APP_ID);
    }
    void logIn() {
        facebook.login();
        reopen(returnAddress());
    }
    std::vector<std::string> askedOffsets() {
        std::lock_guard lock(mutex);
        return offsets;
    }
    // Status and bytes change under one lock, so a request never meets the status of one case with
    // the bytes of another.
    void servePicture(int status, std::string bytes) {
        std::lock_guard lock(mutex);
        pictureStatus = status;
        picture = std::move(bytes);
    }
    // The address under which the first pilot appears among a friend's pilots.
    std::string heroUrl() { return save.store.getPilotDescriptor(1)->facebook_id; }

    SaveFixture save;
    ProgressRecordsOf records{save.scores, save.achievements};
    Friends friends{{.runtime = runtime,
                     .facebook = facebook,
                     .net = net,
                     .files = files,
                     .folders = folders,
                     .clock = clock,
                     .random = random,
                     .gamestate = save.gamestate,
                     .store = save.store,
                     .records = records,
                     .achievements = save.achievements,
                     .texts = save.texts,
                     .logger = logger,
                     .legacyObjectHost = std::string(LEGACY),
                     .hostReachable = [] { return true; }}};
    std::mutex mutex;
    std::vector<std::string> offsets;
    std::string friendsPage = R"({"data":[]})";
    int pictureStatus = 200;
    std::string picture;
};

TEST_F(FriendsTest, TheNextPageIsAskedForOnlyAfterAPageCameBackWithFriends) {
    // Only Ann is kept. Bob has not installed the game, "../13" is no valid id, and Cy's installed
    // is a text instead of true.
    friendsPage = R"({"data":[
        {"id":"11","name":"Ann","installed":true,"picture":{"data":{"url":"x"}}},
        {"id":"12","name":"Bob","installed":false},
        {"id":"../13","name":"Eve","installed":true},
        {"id":"14","name":"Cy","installed":"yes"}]})";
    start();
    friends.getFriends();
    runFor(2000);
    // The call made while logged out must not use up a page: the first offset sent later is still
    // 0.
    EXPECT_TRUE(askedOffsets().empty()) << "logged out, nothing was sent";

    logIn();
    ASSERT_TRUE(runUntil([&] { return friends.cache().size() == 1; }));
    EXPECT_EQ(friends.cache()[0].id, "11");
    EXPECT_EQ(friends.cache()[0].picture, "x");
    runFor(31'000);
    friends.getFriends();
    ASSERT_TRUE(runUntil([&] { return askedOffsets().size() == 2; }));
    // The offset moves on by 50, a whole page, although one friend of four was kept.
    EXPECT_EQ(askedOffsets(), (std::vector<std::string>{"0", "50"}));
}

TEST_F(FriendsTest, AFriendListPageNamesOnlyTheNamelessAndRefreshesEveryPicture) {
    ASSERT_TRUE(
        files.write(FRIENDS_CACHE_FILE, Folder::temporary,
                    R"([{"id":"11","picture":"old"},{"id":"12","name":"Bob","picture":"old"}])"));
    friendsPage = R"({"data":[
        {"id":"11","name":"Ann","installed":true,"picture":{"data":{"url":"new11"}}},
        {"id":"12","name":"Robert","installed":true,"picture":{"data":{"url":"new12"}}}]})";
    start();
    logIn();
    // Returns a copy. The id must be in the cache, because the search result is used without a
    // check; 11 and 12 are both there from the file.
    const auto cached = [this](std::string_view id) {
        return *std::ranges::find(friends.cache(), id, &FriendCacheEntry::id);
    };
    ASSERT_TRUE(runUntil([&] { return cached("11").picture == "new11"; }));
    EXPECT_EQ(cached("11").name, "Ann") << "a cached friend without a name takes the page's";
    // The page calls this friend Robert, yet the cached Bob stays, while the picture address
    // beside it is replaced.
    EXPECT_EQ(cached("12").name, "Bob") << "a known name is never replaced";
    EXPECT_EQ(cached("12").picture, "new12");
    EXPECT_EQ(friends.cache().size(), 2u);
}

TEST_F(FriendsTest, OnlyADownloadThatDecodesBecomesAFriendsPicture) {
    const std::string png = pictureBytes(scratch / "made.png");
    ASSERT_FALSE(png.empty());
    // The server's host is known only at run time, so the cache text is formatted and its own
    // braces are doubled.
    ASSERT_TRUE(files.write(
        FRIENDS_CACHE_FILE, Folder::temporary,
        fmt::format(R"([{{"id":"11","name":"Ann","picture":"{}/pictures/11"}}])", server.host())));
    start();
    logIn();
    struct Case {
        int status;
        std::string body;
        bool kept;
    };
    // The good picture has to come last. The two failures leave neither a file nor a timestamp, so
    // the same friend is tried again in the next pass; once a picture is kept, a later failure
    // could not show its absence.
    for (const auto& [status, body, kept] :
         {Case{404, "<html>gone</html>", false}, Case{200, "<html>oops</html>", false},
          Case{200, png, true}}) {
        SCOPED_TRACE(status);
        servePicture(status, body);
        runFor(21'000);
        EXPECT_EQ(files.exists(friendPictureFile("11"), Folder::temporary), kept);
        EXPECT_EQ(friends.cache()[0].pictureTimestamp.has_value(), kept);
    }
    // The list now names the local file instead of the address the cache started with.
    EXPECT_EQ(friends.getFriends().friends[0].picture, friendPictureFile("11"));
}

TEST_F(FriendsTest, AFriendsProgressCountsTheHeroOnceAndMovesLegacyAddresses) {
    const auto level3 = save.store.getLevelDescriptor(3)->facebook_id;
    const auto legacyLevel3 = utils::replace(level3, OBJECTS, LEGACY);
    ASSERT_NE(legacyLevel3, level3);
    Json stored{{"id", "11"}, {"name", "Ann"}};
    // The hero is stored among the pilots and must not be added a second time: with pilot002 that
    // makes 2, not 3.
    stored["pilots"][heroUrl()] = true;
    stored["pilots"]["http://o/pilot002"] = true;
    // One level is stored, under its old address. The achievement at 10 raises the count to 5, not
    // 6, so the stored level is not added on top.
    stored["discovered"][legacyLevel3] = true;
    stored["powers"] = {{"p1", true}, {"p2", true}};
    stored["achievements"]["welcometothejungle"] = 10;
    const Json cache = Json::array({stored, {{"id", "12"}, {"name", "Bob"}, {"score", 10}}});
    ASSERT_TRUE(files.write(FRIENDS_CACHE_FILE, Folder::temporary, writeJson(cache)));
    start();
    const auto list = friends.getFriends();
    ASSERT_EQ(list.friends.size(), 3u);
    EXPECT_TRUE(list.hasFacebook);
    const FriendStruct& ann = list.friends[0];
    EXPECT_EQ(ann.pilots, 2) << "the hero and one more";
    EXPECT_EQ(ann.discovered, 5) << "the jungle counts for five levels";
    // Two powers are stored, and the count is one higher.
    EXPECT_EQ(ann.powers, 3);
    // The cache now holds level 3 under its present address, so lookups by descriptor find it.
    EXPECT_TRUE(friends.cache()[0].discovered.contains(level3));
    EXPECT_FALSE(ann.picture);
    EXPECT_EQ(list.friends[1].score, 10);
    // The player comes after the two cached friends and has the id -1.
    EXPECT_TRUE(list.friends[2].isPlayer);
    EXPECT_EQ(list.friends[2].id, "-1");
}

TEST_F(FriendsTest, ACacheOfTheWrongShapeGivesWhatCanBeRead) {
    struct Case {
        std::string_view text;
        std::optional<std::size_t> kept;
    };
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    const Case cases[] = {
        {R"([{"id":"11","score":"high","pilots":[1],"achievements":{"a":"x"}}])", 1},
        {R"([{"id":7},{"id":"a/b"},{"name":"nobody"},3,null])", 1},
        {R"([{"id":"11")", std::nullopt},
        {R"({"id":"11"})", std::nullopt},
        {deep, std::nullopt},
    };
    for (const auto& [text, kept] : cases) {
        const auto cache = parseFriendsCache(text);
        // A damaged field costs only that field, a damaged entry only that entry, but text that is
        // cut off, not a list or nested too deep gives no cache at all.
        EXPECT_EQ(cache ? std::optional(cache->size()) : std::nullopt, kept) << text;
    }
    const auto first = parseFriendsCache(cases[0].text);
    // The text "high" is no score, so the field falls back to -1; the pilots given as a list are
    // read as none.
    EXPECT_EQ((*first)[0].score, -1);
    EXPECT_TRUE((*first)[0].pilots.empty());

    // Times no clock shows are none, so the friend is asked about again.
    const auto stamps = parseFriendsCache(
        R"([{"id":"11","scoreTimestamp":1e300,"unlockTimestamp":-5,"sharingTimestamp":99999999999,
             "achievementsTimestamp":1780000000,"pictureTimestamp":-1e300}])");
    // The huge values, the negative one and 99999999999 are all dropped, yet the friend stays.
    // Only 1780000000 is accepted.
    ASSERT_TRUE(stamps && stamps->size() == 1);
    EXPECT_FALSE((*stamps)[0].scoreTimestamp);
    EXPECT_FALSE((*stamps)[0].unlockTimestamp);
    EXPECT_FALSE((*stamps)[0].sharingTimestamp);
    EXPECT_EQ((*stamps)[0].achievementsTimestamp, 1'780'000'000);
    EXPECT_FALSE((*stamps)[0].pictureTimestamp);

    // A cache holds each friend once, and no more friends than the game keeps.
    std::string many = "[";
    // Each id is written twice, so the cap has to be met by distinct friends and not by repeats.
    for (std::size_t i = 0; i < MAX_FRIENDS + 10; ++i)
        many += fmt::format(R"({{"id":"{}"}},{{"id":"{}"}},)", i, i);
    // Turns the comma after the last entry into the closing bracket.
    many.back() = ']';
    EXPECT_EQ(parseFriendsCache(many)->size(), MAX_FRIENDS);
}

TEST_F(FriendsTest, AListLongerThanAnyPlayersIsReadUpToTheCap) {
    friendsPage = R"({"data":[)";
    // The list runs 100 past the cap, and a last entry repeats id 0 under another name, which must
    // not win.
    for (std::size_t i = 0; i < MAX_FRIENDS + 100; ++i)
        friendsPage += fmt::format(R"({{"id":"{}","name":"F{}","installed":true}},)", i, i % 7);
    friendsPage += R"({"id":"0","name":"again","installed":true}]})";
    start();
    logIn();
    // A reply this long takes the sandbox's thread a while on a loaded machine.
    ASSERT_TRUE(runUntil([&] { return friends.cache().size() == MAX_FRIENDS; }, 120'000));
    // More time passes so that a cache still growing past the cap would be noticed.
    runFor(2000);
    EXPECT_EQ(friends.cache().size(), MAX_FRIENDS);
    // The first friends of the list are kept, each once, with the name first seen.
    std::map<std::string, std::string> names;
    // Repeated ids would fall together in the map, so a map as large as the cap proves that each
    // friend is held once.
    for (const auto& known : friends.cache())
        names[known.id] = known.name;
    EXPECT_EQ(names.size(), MAX_FRIENDS);
    EXPECT_EQ(names["0"], "F0");
    // Ids count from 0, so the last one kept is one below the cap and the cap itself is the first
    // left out.
    EXPECT_TRUE(names.contains(std::to_string(MAX_FRIENDS - 1)));
    EXPECT_FALSE(names.contains(std::to_string(MAX_FRIENDS)));
}

} // namespace
} // namespace wobbletrek::testing
