/*
 * Exercises the queue of Facebook posts end to end: a test queues posts, the runtime's ticks send
 * them to a test server, and the server's handler notes the scores it receives. Replies come back
 * through guarded callbacks, so a test can compare what was sent with what the caller heard.
 * Queued scores leave only after init and a login. Other tests cover the queue file, the stored
 * user and the login listeners, partly with a second Facebook over the same files.
 */
#include "graph_fixture.h"

#include <fmt/format.h>

#include <algorithm>

namespace wobbletrek::testing {
namespace {

class QueueTest : public GraphFixture {
protected:
    // Login takes two steps: the request, then the app being reopened with the return address. The
    // assertion needs a void function, and a failure leaves only this helper, so the calling test
    // runs on.
    void logIn() {
        facebook.login();
        reopen(returnAddress());
        ASSERT_TRUE(facebook.isLogged().logged);
    }
    void post(std::string_view score) {
        facebook.execGraph(
            {.target = "me/scores", .parameters = {{"score", std::string(score)}}},
            owner.guarded([this](const GraphReply& reply) { replies.push_back(reply); }),
            ExecMode::queued);
    }
    /// The scores that reached the network, in order.
    std::vector<std::string> postedScores() {
        // The server's handler appends on its own thread, so the list is copied under the lock and
        // the caller holds no reference into it.
        std::lock_guard lock(mutex);
        return scores;
    }
    // Replaces the server's answer from here on. Status and body are captured by value because the
    // handler outlives this call. Other paths get the same answer but are not recorded, and scores
    // noted earlier stay, so later tests count from a value taken before.
    void recordScores(int status, std::string body) {
        server.answer([this, status, body](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/me/scores") {
                std::lock_guard lock(mutex);
                scores.push_back(req.get_param_value("score"));
            }
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    // Finished elements can still be in the queue, so its plain size would count too many.
    int waiting() const {
        return static_cast<int>(std::ranges::count_if(
            facebook.queued(), [](const auto& element) { return !element.completed; }));
    }

    std::vector<GraphReply> replies;
    std::mutex mutex;
    std::vector<std::string> scores;
};

TEST_F(QueueTest, PostsMadeLoggedOutGoNewestFirstOnePerTickOnceLoggedIn) {
    facebook.init(APP_ID, APP_SECRET);
    recordScores(200, R"({"success":true})");
    post("1");
    post("2");
    runFor(3000);
    EXPECT_TRUE(postedScores().empty());
    logIn();
    // Post 2 was queued last and leaves first, so the server sees 2, then 1.
    ASSERT_TRUE(runUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(postedScores(), (std::vector<std::string>{"2", "1"}));
    // A reply can be empty, so it is tested before it is read.
    EXPECT_TRUE(
        std::ranges::all_of(replies, [](const GraphReply& r) { return r && (*r)["success"]; }));
    runFor(1500);
    EXPECT_TRUE(facebook.queued().empty()) << "nothing finished stays in the queue";
}

TEST_F(QueueTest, AFailedPostWaitsAgainAsItselfAndIsSentOnce) {
    facebook.init(APP_ID, APP_SECRET);
    logIn();
    recordScores(503, "<html>busy</html>");
    post("7");
    // Three arrivals of the same score prove that the 503 leads to new attempts, while the queue
    // still holds one element and the caller has heard nothing.
    ASSERT_TRUE(runUntil([&] { return postedScores().size() >= 3; }));
    EXPECT_EQ(waiting(), 1) << "no copies pile up";
    EXPECT_TRUE(replies.empty()) << "an error page is no post made";

    recordScores(200, "ok");
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    // The extra time would bring out a second reply if the finished post were sent again.
    runFor(3000);
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], Json(true)) << "a reply that is not JSON";
    EXPECT_EQ(waiting(), 0);
}

TEST_F(QueueTest, AnAlreadyRecordedActionCompletesAndOtherGraphErrorsWaitForAResume) {
    facebook.init(APP_ID, APP_SECRET);
    logIn();
    struct Case {
        int code;
        bool completes;
    };
    // Code 3501 counts as done and the caller is told; code 100 leaves the post waiting. The order
    // matters: the resume check after the loop needs the post that code 100 left behind.
    for (const auto [code, completes] : {Case{3501, true}, Case{100, false}}) {
        SCOPED_TRACE(code);
        replies.clear();
        // Drops what the case before left waiting, so the counts below concern one post.
        facebook.resetQueue();
        recordScores(400, fmt::format(R"({{"error":{{"code":{}}}}})", code));
        post("3");
        // Read before any frame runs, so the new post is not in it yet. Five seconds later exactly
        // one more has arrived, which shows that neither outcome is retried on a timer.
        const auto before = postedScores().size();
        runFor(5000);
        EXPECT_EQ(postedScores().size(), before + 1) << "sent once";
        EXPECT_EQ(replies.size(), completes ? 1u : 0u);
        EXPECT_EQ(waiting(), completes ? 0 : 1);
    }
    runtime.system.emit({.type = SystemEvent::Type::resume});
    const auto before = postedScores().size();
    runFor(2000);
    EXPECT_EQ(postedScores().size(), before + 1) << "a resume sends it again";
}

TEST_F(QueueTest, APostHearsOnlyOfARecordWithoutAnError) {
    facebook.init(APP_ID, APP_SECRET);
    logIn();
    struct Case {
        int status;
        const char* body;
        bool told;
    };
    // All three answers finish the post, but only the first is an object without an error. A bare
    // true is no record, and 3501 finishes the post without a new one having been made.
    for (const auto [status, body, told] :
         {Case{200, R"({"id":"5"})", true}, Case{200, "true", false},
          Case{400, R"({"error":{"code":3501}})", false}}) {
        SCOPED_TRACE(body);
        recordScores(status, body);
        int heard = 0;
        facebook.queue({.target = "me/scores", .parameters = {{"score", "4"}}, .posted = [&heard] {
                            ++heard;
                        }});
        // Waits for the post to finish, then a second longer for a late callback, because the
        // callback writes to a counter that lives for one pass only.
        ASSERT_TRUE(runUntil([&] { return waiting() == 0; }));
        runFor(1000);
        EXPECT_EQ(heard, told ? 1 : 0);
    }
}

TEST_F(QueueTest, TheQueueSurvivesARestartInOrderAndWithoutTokens) {
    facebook.init(APP_ID, APP_SECRET);
    post("1");
    facebook.execGraph(
        {.target = "me/wobbletrek:unlock",
         .parameters = {{"level", "http://o/objects/level002"}, {"access_token", "leak"}}},
        {}, ExecMode::queued, AccessType::app);
    // The suspend is what writes the queue, so the file can be read right after it.
    suspend();
    const auto file = documents(QUEUE_FILE);
    ASSERT_TRUE(file);
    // The caller's own access_token parameter must not reach the disk, while the level beside it
    // may.
    EXPECT_EQ(file->find("leak"), std::string::npos);
    const auto loaded = parseQueueFile(*file);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[0].params.parameters.at("score"), "1");
    EXPECT_EQ((*loaded)[1].accessType, AccessType::app);
    EXPECT_EQ((*loaded)[1].params.target, "me/wobbletrek:unlock");

    // A second instance over the same files stands for the next start of the game. Its init reads
    // the queue back oldest first, numbered 1 and 2.
    Facebook restarted{{.runtime = runtime,
                        .client = client,
                        .files = files,
                        .logger = logger,
                        .hostReachable = [] { return true; }}};
    restarted.init(APP_ID, APP_SECRET);
    ASSERT_EQ(restarted.queued().size(), 2u);
    EXPECT_EQ(restarted.queued()[0].queueTimestamp, 1);
    EXPECT_EQ(restarted.queued()[1].queueTimestamp, 2);

    // The reset writes an empty list at once, with no frame or suspend needed, so a later start
    // finds nothing to send.
    restarted.resetQueue();
    EXPECT_EQ(documents(QUEUE_FILE), "[]");
}

TEST_F(QueueTest, AQueueFileOfTheWrongShapeIsSkippedEntryByEntry) {
    struct Case {
        std::string_view text;
        std::optional<std::size_t> kept;
    };
    // Named rather than built in the table, because the cases hold views and the text has to
    // outlive them.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const Case cases[] = {
        {R"([{"command":11,"accessType":"app","params":{"target":"me/x","method":"POST",
             "parameters":{"a":1,"b":"t","c":{"no":1}}}}])",
         1},
        {R"([{"command":11,"params":{"target":5}},{"command":"11","params":{"target":"me"}},
             {"command":2,"params":{"target":"me"}},{"params":{"target":"me"}},7,null])",
         0},
        {R"([{"command":11,"params":{"target":"me/x"})", std::nullopt},
        {R"({"command":11})", std::nullopt},
        {deep, std::nullopt},
    };
    for (const auto& [text, kept] : cases) {
        const auto queue = parseQueueFile(text);
        // An empty optional means the text as a whole was refused; 0 means it was a list with no
        // usable entry. The second case has six entries, each wrong in its own way, and gives 0.
        EXPECT_EQ(queue ? std::optional(queue->size()) : std::nullopt, kept) << text;
    }
    const auto first = parseQueueFile(cases[0].text);
    // The number 1 becomes the text "1", and the nested object c is dropped without losing its
    // entry.
    EXPECT_EQ((*first)[0].params.parameters, (GraphParameters{{"a", "1"}, {"b", "t"}}));
}

TEST_F(QueueTest, AnAppPostNamesTheStoredUserInPlaceOfMe) {
    ASSERT_TRUE(files.write(USER_FILE, Folder::documents, R"({"id":"1001","name":"Pat"})"));
    facebook.init(APP_ID, APP_SECRET);
    facebook.execGraph({.target = "me/wobbletrek:unlock"}, {}, ExecMode::queued, AccessType::app);
    ASSERT_EQ(facebook.queued().size(), 1u);
    // The name is settled when the post is queued: me turns into the stored id 1001, so the post
    // no longer depends on whose session sends it.
    EXPECT_EQ(facebook.queued()[0].params.target, "1001/wobbletrek:unlock");

    // Written before the second instance's init, which has to meet the bad id. Put into a target,
    // this id would change the path of the request.
    ASSERT_TRUE(files.write(USER_FILE, Folder::documents, R"({"id":"../etc"})"));
    Facebook other{{.runtime = runtime,
                    .client = client,
                    .files = files,
                    .logger = logger,
                    .hostReachable = [] { return true; }}};
    other.init(APP_ID, APP_SECRET);
    EXPECT_FALSE(other.userId()) << "an id that is no id names nobody";
    other.execGraph({.target = "me/wobbletrek:unlock"}, {}, ExecMode::prompt, AccessType::app);
    ASSERT_EQ(other.queued().size(), 1u) << "with nobody to name, a prompt waits in the queue";
    EXPECT_EQ(other.queued()[0].params.target, "me/wobbletrek:unlock");
}

TEST_F(QueueTest, OperationsBeforeInitAnswerNothingAndQueueNothing) {
    std::vector<GraphReply> answers;
    facebook.execGraph({.target = "me/scores"},
                       owner.guarded([&](const GraphReply& reply) { answers.push_back(reply); }),
                       ExecMode::queued);
    ASSERT_EQ(answers.size(), 1u);
    // The caller gets one empty reply during the call itself, rather than silence.
    EXPECT_FALSE(answers[0]);
    EXPECT_TRUE(facebook.queued().empty());
    suspend();
    EXPECT_FALSE(documents(QUEUE_FILE)) << "a queue never read is never written";
}

TEST_F(QueueTest, ALoginIsAnnouncedOnceToEachListener) {
    facebook.init(APP_ID, APP_SECRET);
    int heard = 0;
    facebook.addEventListener("a", SessionPhase::login, owner.guarded([&] { ++heard; }));
    // The same name and phase replace the first listener: 10 is heard, not 11. Asking isLogged
    // again must not announce the login a second time, which would give 20.
    facebook.addEventListener("a", SessionPhase::login, owner.guarded([&] { heard += 10; }));
    logIn();
    facebook.isLogged();
    EXPECT_EQ(heard, 10);
    // The user's id arrives after the login, in a reply of its own, so it has to be waited for.
    ASSERT_TRUE(runUntil([&] { return facebook.userId().has_value(); }));
    EXPECT_EQ(facebook.userId(), "1001");
    EXPECT_TRUE(documents(USER_FILE));
}

} // namespace
} // namespace wobbletrek::testing
