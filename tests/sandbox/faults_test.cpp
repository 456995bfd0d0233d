// Refusals, dropped connections and stalls, from control requests and from the command line.
#include "fixture.h"

#include <chrono>

namespace wobbletrek::sandbox::testing {
namespace {

using FaultsTest = SandboxTest;

TEST_F(FaultsTest, ARefusalAnswersItsStatusOnlyUnderItsPath) {
    for (const int status : {404, 500, 503}) {
        client().Post("/sandbox/clear", "", "text/plain");
        client().Post("/sandbox/fault?kind=refuse&path=/json/&status=" + std::to_string(status), "",
                      "text/plain");
        EXPECT_EQ(client().Post("/json/1.3/registerDevice", "{}", "application/json")->status,
                  status);
        EXPECT_EQ(client().Get("/time.php")->status, 200);
    }
}

TEST_F(FaultsTest, AFailureDropsTheConnectionForItsNumberOfRequests) {
    client().Post("/sandbox/fault?kind=fail&path=*&times=2", "", "text/plain");
    EXPECT_FALSE(client().Get("/time.php"));
    EXPECT_FALSE(client().Get("/pictures/10001.png"));
    const auto after = client().Get("/time.php");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);

    // The control requests stay out of the record; the spoiled ones are in it as dropped.
    const auto requests = json(client().Get("/sandbox/requests"));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["status"], "dropped");
    EXPECT_EQ(requests[2]["status"], 200);
}

TEST_F(FaultsTest, AStallOutlastsAShortTimeOutThenAnswers) {
    client().Post("/sandbox/fault?kind=stall&path=/time.php&ms=1500&times=2", "", "text/plain");
    httplib::Client impatient("127.0.0.1", sandbox().port());
    impatient.set_read_timeout(0, 300'000);
    EXPECT_FALSE(impatient.Get("/time.php"));

    const auto start = std::chrono::steady_clock::now();
    const auto patient = client().Get("/time.php");
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(patient);
    EXPECT_EQ(patient->status, 200);
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    // Other services are not held up meanwhile, nor is the path once the stalls are spent.
    EXPECT_EQ(client().Get("/time.php")->status, 200);
}

class CommandLineFaultsTest : public SandboxTest {
    Config configure() override {
        return {.faults = {*parseFault(FaultKind::refuse, "/me=500"),
                           *parseFault(FaultKind::refuse, "*")}};
    }
};

TEST_F(CommandLineFaultsTest, FaultsGivenAtStartApplyInTheirOrder) {
    EXPECT_EQ(client().Get("/me/friends")->status, 500);
    EXPECT_EQ(client().Get("/time.php")->status, 503);
    // Control requests are never spoiled, so a test can always clear.
    EXPECT_EQ(client().Post("/sandbox/clear", "", "text/plain")->status, 200);
    EXPECT_EQ(client().Get("/time.php")->status, 200);
}

TEST(ParseFault, ReadsPathsAndNumbers) {
    EXPECT_EQ(parseFault(FaultKind::refuse, "/time.php")->status, 503);
    EXPECT_EQ(parseFault(FaultKind::refuse, "/time.php=418")->status, 418);
    EXPECT_EQ(parseFault(FaultKind::stall, "*=2500")->stallMs, 2500);
    for (const char* bad : {"", "=500", "/x=abc", "/x=200", "/x=-1"})
        EXPECT_FALSE(parseFault(FaultKind::refuse, bad)) << bad;
}

} // namespace
} // namespace wobbletrek::sandbox::testing
