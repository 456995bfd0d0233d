/*
 * Checks the pieces between the game and its platform: the shape of the content and its place on
 * screen, the timing of frames, the lookup of pressable things, and the hand-over from a later
 * launch to the running one. The first four work on plain values and need no device. The last uses
 * real Unix sockets in a scratch folder, where claiming comes first, `handOver` or a raw
 * connection writes an address, and `received()` collects what has arrived.
 */
#include "engine/platform/pacer.h"
#include "engine/platform/pressables.h"
#include "engine/platform/single_instance.h"
#include "engine/platform/viewport.h"
#include "engine/system/scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace wobbletrek {
namespace {

TEST(ContentSize, IsThreeHundredTwentyHighAndKeepsTheShapeWithinBounds) {
    struct Case {
        PixelSize screen;
        double width;
    };
    // The width is 320 times the longer side over the shorter, so a portrait screen gives the
    // landscape answer. The ratio is held between 4:3 and 3.6: 1000x1000 is raised to 4:3 and
    // 4000x1000 is lowered from 4 to 3.6, while 5120x1440, at about 3.56, passes unchanged.
    const Case cases[] = {
        {{1280, 720}, 320 * 16.0 / 9},       {{720, 1280}, 320 * 16.0 / 9},
        {{1024, 768}, 320 * 4.0 / 3},        {{1000, 1000}, 320 * 4.0 / 3},
        {{2560, 1080}, 320 * 2560.0 / 1080}, {{5120, 1440}, 320 * 32.0 / 9},
        {{4000, 1000}, 320 * 3.6},           {{1920, 1080}, 320 * 16.0 / 9},
    };
    for (const Case& c : cases) {
        const Size content = contentSize(c.screen);
        EXPECT_DOUBLE_EQ(content.height, 320) << c.screen.width << "x" << c.screen.height;
        EXPECT_DOUBLE_EQ(content.width, c.width) << c.screen.width << "x" << c.screen.height;
    }
}

TEST(Viewport, LetterboxesAndCentresTheContent) {
    const Size content{320 * 16.0 / 9, 320};
    // The tighter side sets the scale: 720 / 320 = 2.25 pixels a unit. The content is then 1280
    // pixels wide, and the other 720 are split into bars of 360.
    const Viewport wide(content, {2000, 720});
    EXPECT_DOUBLE_EQ(wide.pixelsPerUnit(), 720.0 / 320);
    EXPECT_DOUBLE_EQ(wide.pixels().top, 0);
    EXPECT_DOUBLE_EQ(wide.pixels().left, (2000 - 1280) / 2.0);
    // Here the width is the tighter side, again at 2.25. The content is 720 pixels high, which
    // leaves 280, or 140 above and below.
    const Viewport tall(content, {1280, 1000});
    EXPECT_DOUBLE_EQ(tall.pixels().left, 0);
    EXPECT_DOUBLE_EQ(tall.pixels().top, 140);

    for (const Viewport& viewport : {wide, tall}) {
        EXPECT_EQ(viewport.toContent({1000, 500}), viewport.toContent({1000, 500}));
        const Vec2 point{12.5, 300};
        const Vec2 back = viewport.toContent(viewport.toPixels(point));
        EXPECT_NEAR(back.x, point.x, 1e-9);
        EXPECT_NEAR(back.y, point.y, 1e-9);
        // Equal bars on both sides mean that the middle of the screen is the middle of the
        // content.
        const Vec2 middle =
            viewport.toContent({viewport.drawable().width / 2.0, viewport.drawable().height / 2.0});
        EXPECT_NEAR(middle.x, content.width / 2, 1e-9);
        EXPECT_NEAR(middle.y, content.height / 2, 1e-9);
    }
}

TEST(FramePacer, KeepsAnEvenBeatAndMovesItAfterAStall) {
    constexpr Millis FRAME = 1000.0 / 30;
    FramePacer pacer(FRAME);
    pacer.restart(0);
    EXPECT_EQ(pacer.untilDue(0), 0);
    // A frame run a little late does not push the next one back.
    pacer.ran(5);
    // The beat stays at 0, 33.3, 66.7 and so on, so a frame run at 5 leaves about 28.3 to wait,
    // not a full 33.3.
    EXPECT_NEAR(pacer.untilDue(5), FRAME - 5, 1e-9);
    pacer.ran(FRAME);
    EXPECT_NEAR(pacer.untilDue(FRAME), FRAME, 1e-9);
    // After a long stall the next frame comes one frame later, not in a burst.
    const Millis late = 10 * FRAME;
    // The beat had reached two frames and the clock now shows ten. Stepping on by one would still
    // lie in the past, so the beat starts again from now.
    pacer.ran(late);
    EXPECT_NEAR(pacer.untilDue(late), FRAME, 1e-9);
}

TEST(Pressables, FindsLiveVisibleEnabledEntriesByNameOrCaption) {
    Pressables pressables;
    Owner screen;
    // Held by pointer so that the test can end this owner while the list lives on.
    auto doomed = std::make_unique<Owner>();
    bool enabled = false;
    // The entry is a function that captures `enabled` by reference, so a lookup sees the value of
    // that moment and nothing has to be added again when it changes.
    pressables.add(screen.guarded([&] {
        return Pressable{
            .name = "playButton", .caption = "Play", .position = {10, 20}, .enabled = enabled};
    }));
    pressables.add(screen.guarded([] {
        return Pressable{.name = "hidden", .position = {1, 1}, .visible = false};
    }));
    pressables.add(doomed->guarded([] { return Pressable{.name = "gone"}; }));

    // `all()` also lists the disabled and the hidden entries; it is `find` that passes them over.
    EXPECT_EQ(pressables.all().size(), 3u);
    EXPECT_FALSE(pressables.find("playButton"));
    enabled = true;
    ASSERT_TRUE(pressables.find("Play"));
    EXPECT_EQ(pressables.find("playButton")->position, (Vec2{10, 20}));
    EXPECT_FALSE(pressables.find("hidden"));

    // Ending the owner takes its guarded entry out of the list, leaving two.
    doomed.reset();
    EXPECT_FALSE(pressables.find("gone"));
    EXPECT_EQ(pressables.all().size(), 2u);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    testing::ScratchFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsAddressToTheFirst) {
    auto first = SingleInstance::claim(folder_);
    ASSERT_TRUE(first);
    // While `first` is held, another claim on the same folder comes back empty.
    EXPECT_FALSE(SingleInstance::claim(folder_));

    EXPECT_TRUE(SingleInstance::handOver(folder_, "wobbletrek://deal?id=7"));
    // An empty address still counts as a launch and arrives as an entry of its own, in order.
    EXPECT_TRUE(SingleInstance::handOver(folder_, ""));
    EXPECT_EQ(first->received(), (std::vector<std::string>{"wobbletrek://deal?id=7", ""}));
    // Reading takes the entries out, so a second call finds none.
    EXPECT_TRUE(first->received().empty());

    struct stat socket {};
    ASSERT_EQ(stat((folder_ / "instance.sock").c_str(), &socket), 0);
    // The mask strips the file type, leaving read and write for the owner alone.
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    // Once the first has ended, the folder is free again and nobody hears a hand-over.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(folder_ / "instance.sock"));
    EXPECT_TRUE(SingleInstance::claim(folder_));
}

/// A connection to the running game's socket, as a launch, or anyone, makes one.
int connectTo(const std::filesystem::path& folder) {
    // The caller owns the descriptor and closes it. The folder's path has to be short enough for
    // `sun_path`.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the field holds keeps the last zero from `address{}` as the
    // terminator.
    std::strncpy(address.sun_path, (folder / "instance.sock").c_str(), sizeof address.sun_path - 1);
    // An ASSERT would not compile here, since it returns nothing from a function that returns an
    // int.
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
}

TEST_F(SingleInstanceTest, SilentOrSlowConnectionsNeverHoldUpAHandOver) {
    auto first = SingleInstance::claim(folder_);
    ASSERT_TRUE(first);
    // Forty connections that say nothing, taken in as a frame would take them.
    std::vector<int> silent;
    for (int i = 0; i < 40; ++i) {
        silent.push_back(connectTo(folder_));
        EXPECT_TRUE(first->received().empty());
    }
    // A launch that writes its address in two pieces: nothing of it counts until it ends.
    const int slow = connectTo(folder_);
    ASSERT_EQ(write(slow, "wobbletrek://de", 15), 15);
    EXPECT_TRUE(first->received().empty());
    // The 40 silent connections and the unfinished one are still open, yet this hand-over goes
    // through and is the one address returned.
    EXPECT_TRUE(SingleInstance::handOver(folder_, "wobbletrek://quick"));
    EXPECT_EQ(first->received(), std::vector<std::string>{"wobbletrek://quick"});
    ASSERT_EQ(write(slow, "al?id=7", 7), 7);
    // Closing marks the end of the address; the two pieces, 15 and 7 bytes, come out joined.
    close(slow);
    EXPECT_EQ(first->received(), std::vector<std::string>{"wobbletrek://deal?id=7"});
    // Only the newest few are held: a connection that ends without a word is a plain launch.
    for (const int fd : silent)
        close(fd);
    EXPECT_LE(first->received().size(), SingleInstance::MOST_PENDING);
}

TEST_F(SingleInstanceTest, AWriterPastTheLongestAddressIsShutOut) {
    auto first = SingleInstance::claim(folder_);
    ASSERT_TRUE(first);
    const int flood = connectTo(folder_);
    // Five chunks make 80 KiB, more than an address may hold. The unfinished text is thrown away
    // and reported as nothing. The later send passes MSG_NOSIGNAL because writing to a closed
    // socket would otherwise raise SIGPIPE and end the test process.
    const std::string chunk(16 * 1024, 'x');
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(write(flood, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    EXPECT_TRUE(first->received().empty());
    // The game has closed its end: the next write finds no reader.
    EXPECT_LT(send(flood, "x", 1, MSG_NOSIGNAL), 0);
    close(flood);
    EXPECT_TRUE(SingleInstance::handOver(folder_, "wobbletrek://after"));
    EXPECT_EQ(first->received(), std::vector<std::string>{"wobbletrek://after"});
}

TEST_F(SingleInstanceTest, WorksInAFolderWhosePathIsTooLongForASocket) {
    // The folder's name alone has 120 characters, while Linux gives `sun_path` 108 bytes. Claim
    // and hand-over must both reach the same socket by some shorter way.
    const auto deep = folder_ / std::string(120, 'd');
    std::filesystem::create_directories(deep);
    auto first = SingleInstance::claim(deep);
    ASSERT_TRUE(first);
    EXPECT_TRUE(SingleInstance::handOver(deep, "far"));
    EXPECT_EQ(first->received(), std::vector<std::string>{"far"});
}

} // namespace
} // namespace wobbletrek
