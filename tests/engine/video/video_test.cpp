/*
 * Plays short videos made by ffmpeg with a clock moved by hand and audio rendered to memory, so
 * pictures and sound can be measured without a screen or speakers. `runUntil` runs the frames and
 * keeps the loudest sound, `shade` tells which picture is showing, and a listener collects the
 * player's events. The clock carries on between calls, so playing times are counted from its value
 * when `play` is called.
 */
#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"
#include "engine/video/video_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace wobbletrek {
namespace {

/// Three pictures at 10 a second, grey 0, 100 and 200, with a tone under them.
bool makeVideo(const std::filesystem::path& file) {
    // A false result, for a missing ffmpeg or a failed run, makes the calling test skip instead of
    // fail.
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        return false;
    // `geq` paints picture N in grey N * 100, and 0.3 s at 10 a second gives N = 0, 1 and 2.
    // Coding with `-qp 0` and full colour resolution keeps the greys close enough for the tests'
    // tolerance of 8.
    const auto command =
        "ffmpeg -v error -f lavfi -i 'color=c=black:s=64x36:r=10:d=0.3,format=rgb24,"
        "geq=r=N*100:g=N*100:b=N*100' -f lavfi -i 'sine=frequency=630:sample_rate=22050:"
        "duration=0.3' -c:v libx264 -qp 0 -pix_fmt yuv444p -c:a aac -shortest -y '" +
        file.string() + "'";
    return std::system(command.c_str()) == 0;
}

double loudness(const std::vector<float>& mix) {
    double sum = 0;
    for (const float sample : mix)
        sum += sample * sample;
    // Root mean square; an empty mix counts as silence, which avoids dividing by zero.
    return mix.empty() ? 0 : std::sqrt(sum / static_cast<double>(mix.size()));
}

class Playback : public ::testing::Test {
protected:
    // Afterwards `clock` already stands on the first frame past `until`, so the next call goes on
    // without repeating a frame.
    void runUntil(Millis until) {
        for (; clock <= until; clock += FRAME_TIME) {
            runtime.runFrame(clock);
            // Keeps the maximum, so `heard` never falls during a test.
            heard = std::max(heard, loudness(audio.renderLoopback(Audio::LOOPBACK_RATE / 30)));
        }
    }
    /// The red of the middle pixel of the picture on show.
    int shade() const {
        const Pixels& pixels = player.picture()->pixels();
        // Four bytes a pixel: for 64 by 36 this is (18 * 64 + 32) * 4 = 4736.
        const std::size_t middle =
            (static_cast<std::size_t>(pixels.height / 2) * pixels.width + pixels.width / 2) * 4;
        return pixels.rgba[middle];
    }

    testing::ScratchFolder scratch;
    const std::filesystem::path root = scratch.path();
    Runtime runtime;
    Missing missing;
    Folders folders{{.resources = root, .documents = root, .temporary = root}};
    Audio audio{runtime, folders, missing, AudioOutput::loopback};
    Owner owner;
    int pictures = 0;
    // Declared after all it is given, so those are built before it and destroyed after it.
    VideoPlayer player{{runtime, audio, folders, missing}, owner.guarded([&] { ++pictures; })};
    std::vector<VideoEvent::Type> events;
    Millis clock = 0;
    double heard = 0;
};

TEST_F(Playback, PicturesFollowTheClockAndTheEndIsToldOnce) {
    if (!makeVideo(root / "intro.m4v"))
        GTEST_SKIP() << "ffmpeg makes the test video; tools/install-packages check";
    ASSERT_TRUE(player.load("intro.m4v"));
    player.events.add(
        owner.guarded([&](const VideoEvent& event) { events.push_back(event.type); }));
    EXPECT_EQ(player.size(), (Size{64, 36}));

    runUntil(200);
    EXPECT_EQ(player.picture(), nullptr) << "it plays before it is asked to";
    const Millis start = clock;
    player.play();
    // 50 ms and later 150 ms fall in the middle of the first and second pictures, away from the
    // changes at 100 and 200 ms.
    runUntil(start + 50);
    ASSERT_NE(player.picture(), nullptr);
    EXPECT_NEAR(shade(), 0, 8);
    runUntil(start + 150);
    EXPECT_NEAR(shade(), 100, 8);

    // Paused, it holds its picture however long the clock runs.
    player.pause();
    runUntil(start + 1000);
    EXPECT_NEAR(shade(), 100, 8);
    EXPECT_TRUE(events.empty());

    player.play();
    // Playing resumes near 150 ms, so another 150 ms goes past the third picture's start at 200
    // ms.
    runUntil(clock + 150);
    EXPECT_NEAR(shade(), 200, 8);
    runUntil(clock + 500);
    EXPECT_EQ(events, std::vector{VideoEvent::Type::ended});
    // One call per picture: neither the pause nor the end may report a picture again.
    EXPECT_EQ(pictures, 3);
    EXPECT_FALSE(player.playing());
    EXPECT_GT(heard, 0.05) << "its sound did not reach the mix";
}

TEST_F(Playback, AMutedVideoIsSilent) {
    if (!makeVideo(root / "intro.m4v"))
        GTEST_SKIP() << "ffmpeg makes the test video; tools/install-packages check";
    ASSERT_TRUE(player.load("intro.m4v"));
    player.mute(true);
    player.play();
    runUntil(200);
    // As `heard` is a maximum, this covers all frames so far; it has to come before the sound is
    // turned on.
    EXPECT_LT(heard, 1e-4);
    player.mute(false);
    runUntil(400);
    EXPECT_GT(heard, 0.01);
}

TEST_F(Playback, AVideoThatCannotPlayReportsAnErrorOnTheNextFrame) {
    std::ofstream(root / "broken.m4v") << "not a video";
    for (const char* file : {"absent.m4v", "broken.m4v"}) {
        events.clear();
        EXPECT_FALSE(player.load(file));
        // Added after the load has failed, yet it must still hear the error, because that is told
        // in a later frame.
        player.events.add(
            owner.guarded([&](const VideoEvent& event) { events.push_back(event.type); }));
        player.play();
        runUntil(clock + 100);
        EXPECT_EQ(events, std::vector{VideoEvent::Type::error}) << file;
        EXPECT_TRUE(missing.names().contains(file)) << file;
        // A listener left over from the first file would note the second file's error as well,
        // giving two entries where one is expected.
        owner.revoke();
    }
}

} // namespace
} // namespace wobbletrek
