/*
 * Plays generated tones through the mixer and measures what comes out of an OpenAL loopback
 * device, so volumes, fades, loops and delays are checked as sound and not only as stored state.
 * Each frame step advances the runtime and then renders the matching stretch of audio, whose
 * loudness the tests compare with a reference level. Channel names, current sounds, end callbacks
 * and log lines are checked beside it. The fixture reserves three channels in a fixed order, on
 * which the expected channel numbers depend.
 */
#include "engine/core/missing.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"
#include "shell/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

// The samples that belong to one frame, so that rendered audio and runtime time advance together.
constexpr int FRAME_SAMPLES = Audio::LOOPBACK_RATE / FRAMES_PER_SECOND;
// Levels below this count as silent; mixed output need not be exactly zero.
constexpr double SILENCE = 1e-3;

// The shell's command -v exits with 0 only when the name is found, and the output is discarded to
// keep the test log quiet.
bool commandExists(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

/// A steady 630 Hz tone as Ogg: a whole number of periods fits a frame, so every frame is as loud.
bool makeTone(const std::filesystem::path& folder, const std::string& name, double seconds) {
    // 630 Hz over 30 frames a second makes 21 whole periods a frame. Half amplitude leaves room
    // for two tones at once: together they just reach full scale and do not clip. The && runs
    // oggenc only after sox has written its file.
    const auto wav = folder / (name + ".wav");
    const auto command = "sox -n -R -r 22050 -c 1 -b 16 '" + wav.string() + "' synth " +
                         std::to_string(seconds) + " sine 630 vol 0.5 && oggenc -Q -s 1 -o '" +
                         (folder / (name + ".ogg")).string() + "' '" + wav.string() + "'";
    return std::system(command.c_str()) == 0;
}

/// The mixer over the loopback device: each frame runs the runtime, then mixes 1/30 s.
class MixerTest : public ::testing::Test {
protected:
    // The skip and the assertions return from this function, and googletest then leaves the test
    // body out. The channels become 1, 2 and 3 in the order listed.
    void SetUp() override {
        if (!commandExists("sox") || !commandExists("oggenc"))
            GTEST_SKIP() << "sox and oggenc make the test sounds; tools/install-packages check";
        ASSERT_TRUE(audio.audible()) << "OpenAL Soft offers no loopback device";
        ASSERT_TRUE(makeTone(scratch.path(), "tone", 4));
        ASSERT_TRUE(makeTone(scratch.path(), "blip", 0.2));
        mixer.init({.background = true});
        for (const char* channel : {"music01", "music02", "sounds"})
            mixer.reserveChannel(channel);
        mixer.addSound("TONE", {.path = "tone.ogg"});
        mixer.addSound("LOUD", {.path = "tone.ogg", .gain = 1.85});
        mixer.addSound("SOFT", {.path = "tone.ogg", .gain = 0.35});
        mixer.addSound("BLIP", {.path = "blip.ogg"});
    }

    // The runtime runs first, so timers and fades due in this frame already shape the audio
    // rendered after it. The result is the root mean square of the samples, with 0 for an empty
    // mix to avoid dividing by zero.
    double frame() {
        clock += FRAME_TIME;
        runtime.runFrame(clock);
        const auto mix = audio.renderLoopback(FRAME_SAMPLES);
        double sum = 0;
        for (const float sample : mix)
            sum += sample * sample;
        return mix.empty() ? 0 : std::sqrt(sum / static_cast<double>(mix.size()));
    }
    /// The level once a change has settled.
    double settled() {
        // Two frames are thrown away because a change of volume may still be under way in them;
        // only the third is measured.
        frame();
        frame();
        return frame();
    }
    /// The level of the tone at full volume, gain 1, on its own.
    double fullLevel() {
        // Uses music02 so that music01 is untouched when a test begins with it. The frames after
        // the stop let the tone die away, or it would add to the next measurement.
        mixer.play("TONE", {.channel = "music02", .loops = SoundOptions::FOREVER});
        const double full = settled();
        mixer.stop("music02");
        settled();
        return full;
    }

    testing::ScratchFolder scratch;
    Runtime runtime;
    Missing missing;
    Folders folders{
        {.resources = scratch.path(), .documents = scratch.path(), .temporary = scratch.path()}};
    Audio audio{runtime, folders, missing, AudioOutput::loopback};
    std::vector<std::string> lines;
    Owner owner;
    // Declared after the runtime, the audio and the lines it refers to, so it is destroyed before
    // them.
    Mixer mixer{
        runtime, audio, {480, 320}, [this](std::string_view line) { lines.emplace_back(line); }};
    Millis clock = 0;
};

// Level 5 with gain 1.85 gives 0.5 * 1.85 = 0.925, and squared 0.855625. Level 10 with the same
// gain would be 1.85 and is held at 1. Levels beyond the scale act as its ends: 11 gives 1 and -1
// gives 0.
TEST(VolumeCurve, LevelsTimesGainAreSquaredAndHeldWithinOne) {
    struct Case {
        int level;
        double gain, device;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 0.01}, Case{5, 1, 0.25}, Case{10, 1, 1},
                          Case{1, 1.85, 0.034225}, Case{5, 1.85, 0.855625}, Case{10, 1.85, 1},
                          Case{5, 0.35, 0.030625}, Case{10, 0.1, 0.01}, Case{5, 2, 1},
                          Case{11, 1, 1}, Case{-1, 1, 0}}) {
        EXPECT_NEAR(vol2log(levelVolume(c.level) * c.gain), c.device, 1e-9)
            << "level " << c.level << " gain " << c.gain;
    }
}

TEST_F(MixerTest, AChannelSoundsAtItsVolumeTimesTheGainThroughTheCurve) {
    const double full = fullLevel();
    // With a reference near zero the comparisons below would all pass on silence, so the test
    // stops here instead.
    ASSERT_GT(full, 0.05);

    struct Case {
        const char* id;
        double volume, factor;
    };
    // The factors are the squared product of volume and gain: SOFT at 1 gives 0.35 * 0.35 =
    // 0.1225, and LOUD at 1 is held at 1. Each play replaces the one before on the same channel,
    // so only one tone is heard.
    for (const Case& c : {Case{"TONE", 0.5, 0.25}, Case{"LOUD", 1, 1}, Case{"LOUD", 0.5, 0.855625},
                          Case{"SOFT", 1, 0.1225}, Case{"TONE", 0, 0}}) {
        mixer.setChannelVolume("music01", c.volume);
        mixer.play(c.id, {.channel = "music01", .loops = SoundOptions::FOREVER});
        // The tolerance is a share of the full level and not of the expected one, which keeps it
        // above zero for the case at volume 0.
        EXPECT_NEAR(settled(), full * c.factor, full * 0.03) << c.id << " at " << c.volume;
        EXPECT_EQ(mixer.currentSound("music01"), c.id);
    }

    // Outside 0 to 1 nothing changes.
    mixer.setChannelVolume("music01", 1);
    mixer.play("TONE", {.channel = "music01", .loops = SoundOptions::FOREVER});
    // Values out of range are ignored, not pulled to the nearest bound: -0.1 would otherwise
    // silence the channel.
    for (const double wrong : {1.2, -0.1})
        mixer.setChannelVolume("music01", wrong);
    EXPECT_EQ(mixer.getChannelVolume("music01"), 1);
    EXPECT_NEAR(settled(), full, full * 0.03);
}

// A fade changes what is heard, while getChannelVolume keeps reporting the volume that was set.
// That stored value is what a fade in climbs back to.
TEST_F(MixerTest, FadesMoveTheDeviceLevelAndLeaveTheStoredVolume) {
    const double full = fullLevel();
    mixer.setChannelVolume("music01", 0.5);
    mixer.play("TONE", {.channel = "music01", .loops = SoundOptions::FOREVER});
    const double half = settled();
    EXPECT_NEAR(half, full * 0.25, full * 0.03);

    mixer.fadeOut("music01", 300);
    // The fade lasts 300 ms, nine frames of a thirtieth of a second; twelve leave a margin for it
    // to finish.
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_LT(frame(), SILENCE);
    EXPECT_EQ(mixer.getChannelVolume("music01"), 0.5);

    mixer.fadeIn("music01", 300);
    EXPECT_LT(frame(), half * 0.5) << "a fade in starts from silence";
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_NEAR(frame(), half, full * 0.03);

    // Setting a channel to its own volume undoes a fade out at once.
    mixer.fadeOut("music01", 300);
    for (int i = 0; i < 12; ++i)
        frame();
    // The stored volume is already 0.5, so a setter that returned early on an equal value would
    // leave the channel faded out.
    mixer.setChannelVolume("music01", 0.5);
    EXPECT_NEAR(settled(), half, full * 0.03);

    // A channel that plays nothing stays silent after a fade in, until its next play.
    mixer.stop("music01");
    mixer.fadeIn("music01", 300);
    EXPECT_LT(settled(), SILENCE);
    mixer.play("TONE", {.channel = "music01", .loops = SoundOptions::FOREVER});
    EXPECT_NEAR(settled(), half, full * 0.03);
}

// Both channels carry the same tone and start in the same frame, so their waves line up and the
// level doubles. Stopping one brings it back to a single tone and leaves the other's sound
// recorded.
TEST_F(MixerTest, StoppingAChannelSilencesItAndForgetsItsSound) {
    const double full = fullLevel();
    mixer.play("TONE", {.channel = "music01", .loops = SoundOptions::FOREVER});
    mixer.play("TONE", {.channel = "sounds", .loops = SoundOptions::FOREVER});
    EXPECT_NEAR(settled(), full * 2, full * 0.06);
    mixer.stop("sounds");
    EXPECT_NEAR(settled(), full, full * 0.03);
    EXPECT_EQ(mixer.currentSound("sounds"), std::nullopt);
    EXPECT_EQ(mixer.currentSound("music01"), "TONE");

    // Pausing and resuming reach the channel's play; unknown channels are ignored.
    mixer.pause("music01");
    // Pausing keeps the play alive, which is why the tone returns after the resume without a new
    // play.
    EXPECT_LT(settled(), SILENCE);
    mixer.resume("music01");
    mixer.pause("nowhere");
    EXPECT_NEAR(settled(), full, full * 0.03);
}

// Without a channel name the mixer picks a device channel above the three reserved ones. The
// play's own volume is used if given, and otherwise the automatic volume at the moment it starts.
TEST_F(MixerTest, PlaysWithoutAChannelSoundAtTheirVolumeOrTheAutoVolume) {
    const double full = fullLevel();
    auto handle = mixer.play("TONE", {.volume = 0.5, .loops = SoundOptions::FOREVER});
    ASSERT_TRUE(handle && handle->channel());
    EXPECT_GT(*handle->channel(), 3) << "free plays never land on reserved channels";
    EXPECT_NEAR(settled(), full * 0.25, full * 0.03);
    handle->stop();
    // Once stopped, the handle no longer names a channel, so a later use cannot reach one that has
    // been given to another play.
    EXPECT_EQ(handle->channel(), std::nullopt);

    mixer.setAutoChannelVolume(0.5);
    handle = mixer.play("LOUD", {.loops = SoundOptions::FOREVER});
    // Half volume times gain 1.85 is 0.925, squared 0.855625: the gain applies to free plays as
    // well.
    EXPECT_NEAR(settled(), full * 0.855625, full * 0.03);
    // Plays already started keep their volume.
    mixer.setAutoChannelVolume(1);
    EXPECT_NEAR(settled(), full * 0.855625, full * 0.03);
    handle->dispose();
    EXPECT_LT(settled(), SILENCE);
}

// The end of a replaced play is reported during the call that replaces it, before another frame
// runs. That late clean-up must not erase the new sound's name from the channel.
TEST_F(MixerTest, ANewPlayOnAChannelReplacesTheOldAndItsEndClearsOnlyItself) {
    int ended = 0;
    auto first =
        mixer.play("BLIP", {.channel = "sounds", .listener = owner.guarded([&] { ++ended; })});
    auto second = mixer.play("TONE", {.channel = "sounds", .loops = SoundOptions::FOREVER});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ended, 1) << "the replaced play has ended";
    // Twelve frames outlast the six of the blip, so anything still tied to its end would have
    // happened by now.
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_EQ(mixer.currentSound("sounds"), "TONE");

    // The old handle acts on the device channel, whatever plays there now.
    first->stop();
    EXPECT_LT(settled(), SILENCE);
}

// Loop counts of 0 and 1 both play the sound once, and 3 plays it three times, 18 frames. An end
// reports once and leaves the channel without a current sound.
TEST_F(MixerTest, LoopsCountPlaysAndOnlyFinitePlaysEndAndClearTheirChannel) {
    struct Case {
        int loops;
        int frames;
    };
    // The blip lasts 200 ms, six frames.
    for (const Case& c : {Case{0, 6}, Case{1, 6}, Case{3, 18}}) {
        int ended = 0;
        mixer.play(
            "BLIP",
            {.channel = "sounds", .listener = owner.guarded([&] { ++ended; }), .loops = c.loops});
        // Stops two frames short of the expected end, where no report may have come. The five
        // frames below go three beyond it, which allows for the end being noticed a little late.
        for (int i = 0; i < c.frames - 2; ++i)
            frame();
        EXPECT_EQ(ended, 0) << "loops " << c.loops;
        for (int i = 0; i < 5; ++i)
            frame();
        EXPECT_EQ(ended, 1) << "loops " << c.loops;
        EXPECT_EQ(mixer.currentSound("sounds"), std::nullopt);
    }

    int ended = 0;
    mixer.play("BLIP", {.channel = "sounds",
                        .listener = owner.guarded([&] { ++ended; }),
                        .loops = SoundOptions::FOREVER});
    // Thirty frames are one second, five times the length of the blip, so it must have started
    // over several times.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_GT(frame(), SILENCE);
    mixer.stop("sounds");
    EXPECT_EQ(ended, 0) << "an endless play never reports an end";
}

// Ten frames make 333 ms, the first frame time past the delay of 320 ms; nine make only 300 ms.
// Until then the handle exists but has no channel, and afterwards it reports 3, the number of
// sounds.
TEST_F(MixerTest, ADelayedPlayStartsOnItsTimerAndIsForgottenOnceStarted) {
    auto handle = mixer.play("TONE", {.channel = "sounds", .delay = 320});
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->channel(), std::nullopt);
    EXPECT_EQ(mixer.pendingPlays(), 1);
    for (int i = 0; i < 9; ++i)
        frame();
    EXPECT_EQ(handle->channel(), std::nullopt);
    frame();
    EXPECT_EQ(handle->channel(), 3);
    EXPECT_EQ(mixer.pendingPlays(), 0);

    // Destroying the mixer cancels the plays that wait.
    mixer.play("TONE", {.delay = 320});
    mixer.play("TONE", {.channel = "music01", .delay = 320});
    mixer.destroy();
    EXPECT_EQ(mixer.pendingPlays(), 0);
    EXPECT_EQ(mixer.getChannelVolume("music01"), 0);
    // Fifteen frames are 500 ms, well past the delay, so a timer left behind would be heard here.
    for (int i = 0; i < 15; ++i)
        EXPECT_LT(frame(), SILENCE);
}

// Each refusal gives an empty result and no sound. A missing file is noticed only when the sound
// is played, and its name is then recorded; an empty id or an absent path is turned away at once
// by addSound.
TEST_F(MixerTest, WhatIsUnknownPlaysNothing) {
    EXPECT_FALSE(mixer.play("NEVER_ADDED"));
    EXPECT_FALSE(mixer.play("TONE", {.channel = "never_reserved"}));
    mixer.addSound("ABSENT", {.path = "absent.ogg"});
    EXPECT_FALSE(mixer.play("ABSENT"));
    EXPECT_TRUE(missing.names().contains("absent.ogg"));
    EXPECT_FALSE(mixer.addSound("", {.path = "tone.ogg"}));
    EXPECT_FALSE(mixer.addSound("NOPATH", {}));
    EXPECT_LT(settled(), SILENCE);
}

// Adding a sound only registers it, and the first play loads the file.
TEST_F(MixerTest, SoundsLoadAtTheirFirstPlayAndChannelsNumberInOrder) {
    EXPECT_FALSE(mixer.isLoaded("TONE"));
    mixer.play("TONE");
    EXPECT_TRUE(mixer.isLoaded("TONE"));
    EXPECT_EQ(mixer.channelIndex("music01"), 1);
    EXPECT_EQ(mixer.channelIndex("sounds"), 3);
    mixer.reserveChannel("sounds");
    EXPECT_EQ(audio.reservedChannels(), 3) << "a name reserved again takes no channel";
}

// Six operations follow the destroy, and each must log the same single line and change nothing.
// The zero counts also show that destroy gave back the channels and dropped the sounds that SetUp
// had added.
TEST_F(MixerTest, BeforeInitEveryOperationOnlyLogs) {
    mixer.destroy();
    lines.clear();
    EXPECT_FALSE(mixer.addSound("TONE", {.path = "tone.ogg"}));
    mixer.reserveChannel("music01");
    EXPECT_FALSE(mixer.play("TONE"));
    mixer.setChannelVolume("music01", 0.5);
    mixer.fadeOut("music01", 100);
    mixer.stop("music01");
    EXPECT_EQ(lines, std::vector<std::string>(6, std::string(MIXER_NOT_INITIALIZED)));
    EXPECT_EQ(audio.reservedChannels(), 0);
    EXPECT_EQ(mixer.soundCount(), 0);

    // A new init starts with nothing; a second one changes nothing.
    mixer.init();
    EXPECT_FALSE(mixer.isBackgroundMix());
    // The mixer is already running, so the options of this second call are ignored and background
    // mixing stays off.
    mixer.init({.background = true});
    EXPECT_FALSE(mixer.isBackgroundMix());
    // The channel was known before the destroy, and reads as 0 now because the new init did not
    // bring it back.
    EXPECT_EQ(mixer.getChannelVolume("music01"), 0);
}

} // namespace
} // namespace wobbletrek
