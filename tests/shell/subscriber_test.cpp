/*
 * Runs a Subscriber against a real Runtime and checks which handlers answer each frame. Handlers
 * append a mark to one shared string, so its contents show both who ran and in what order. The
 * listener count on enterFrame shows when the Subscriber itself is attached to the runtime.
 */
#include "shell/subscriber.h"

#include <gtest/gtest.h>

#include <string>

namespace wobbletrek {
namespace {

struct SubscriberTest : ::testing::Test {
    Runtime runtime;
    Subscriber subscriber{runtime};
    Owner owner;
    std::string heard;
    Millis clock = 0;

    Subscriber::Handler note(char mark) {
        return owner.guarded([this, mark] { heard += mark; });
    }
    void frame() { runtime.runFrame(clock += FRAME_TIME); }
};

TEST_F(SubscriberTest, AKeyKeepsItsFirstHandlerAndTheListenerLivesWithTheKeys) {
    subscriber.subscribeToEvent("gameMainLoop", note('a'));
    subscriber.subscribeToEvent("gameMainLoop", note('b'));
    EXPECT_EQ(subscriber.amount(), 1);
    frame();
    EXPECT_EQ(heard, "a");

    // An unknown key changes nothing; removing the last real key also takes away the enterFrame
    // listener.
    subscriber.unsubscribeToEvent("neverSubscribed");
    EXPECT_EQ(runtime.enterFrame.count(), 1);
    subscriber.unsubscribeToEvent("gameMainLoop");
    EXPECT_EQ(runtime.enterFrame.count(), 0);
    frame();
    EXPECT_EQ(heard, "a");

    subscriber.subscribeToEvent("gameMainLoop", note('c'));
    frame();
    EXPECT_EQ(heard, "ac");
}

TEST_F(SubscriberTest, HandlersMaySwitchKeysOffDuringADispatch) {
    // The first frame gives "so", since "later" is switched off before its turn; the second gives
    // only "o".
    subscriber.subscribeToEvent("self", owner.guarded([this] {
        heard += 's';
        subscriber.unsubscribeToEvent("self");
        subscriber.unsubscribeToEvent("later");
    }));
    subscriber.subscribeToEvent("later", note('l'));
    subscriber.subscribeToEvent("other", note('o'));
    frame();
    frame();
    EXPECT_EQ(heard, "soo");
}

TEST_F(SubscriberTest, DisposeSilencesEveryKey) {
    subscriber.subscribeToEvent("a", note('a'));
    subscriber.dispose();
    frame();
    EXPECT_EQ(heard, "");
    EXPECT_EQ(runtime.enterFrame.count(), 0);
    // A disposed Subscriber can be used again, even with an old key.
    subscriber.subscribeToEvent("a", note('b'));
    frame();
    EXPECT_EQ(heard, "b");
}

} // namespace
} // namespace wobbletrek
