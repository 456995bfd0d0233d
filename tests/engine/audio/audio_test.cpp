/*
 * Plays generated and decoded sounds through the audio service and judges them by the loudness of
 * what comes out. In the loopback tests tone() makes the samples, a play puts them on a channel,
 * and frame() advances the clock, runs the runtime and renders the next stretch of sound, which
 * level() turns into a number for either side. Nothing is heard or ended by time unless a test
 * asks for frames, so they need no waiting. The tests at the end cover a decoder module that is
 * not there, and services with no device or the system's own.
 */
#include "engine/audio/audio.h"
#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace wobbletrek {
namespace {

/// One frame of sound at the loopback rate.
constexpr int FRAME_SAMPLES = Audio::LOOPBACK_RATE / FRAMES_PER_SECOND;
/// A whole number of periods fits in a frame, so every frame of a steady tone has the same level.
constexpr double TONE_HZ = 630;

// A sine at half of full scale, the same in every channel, with the samples of one frame side by
// side. Its level is 0.5 / sqrt(2), about 0.35, which is what the thresholds of 0.1 below are
// measured against.
Pcm tone(Millis length, int channels = 1) {
    Pcm pcm{.channels = channels, .rate = Audio::LOOPBACK_RATE};
    const auto frames = static_cast<int>(length * pcm.rate / 1000);
    for (int i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2 * math::pi * TONE_HZ * i / pcm.rate);
        for (int c = 0; c < channels; ++c)
            pcm.samples.push_back(static_cast<std::int16_t>(value * 32767));
    }
    return pcm;
}

struct Level {
    double left = 0;
    double right = 0;
    double both() const { return std::sqrt((left * left + right * right) / 2); }
};

// Takes interleaved stereo, left sample first, and needs at least one frame of it, since the sums
// are divided by the number of frames.
Level level(const std::vector<float>& mix) {
    Level sum;
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
        sum.left += mix[i] * mix[i];
        sum.right += mix[i + 1] * mix[i + 1];
    }
    const double frames = static_cast<double>(mix.size() / 2);
    return {std::sqrt(sum.left / frames), std::sqrt(sum.right / frames)};
}

// The shell's exit status is the answer. Tests that make their sound files with outside tools ask
// here first and skip themselves where a tool is not installed.
bool commandExists(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

/// A loopback device on a clock of its own: each frame polls the service, then mixes 1/30 s.
class Mix : public ::testing::Test {
protected:
    // The service runs before the mixing, so whatever a test changed since the last call is in
    // place when the samples are made. `rendering` is set around the mixing alone, which lets a
    // completion callback check that it was not called from inside it.
    Level frame() {
        clock += FRAME_TIME;
        runtime.runFrame(clock);
        rendering = true;
        const Level heard = level(audio.renderLoopback(FRAME_SAMPLES));
        rendering = false;
        return heard;
    }
    /// The loudest and the quietest frame of the next `count`.
    std::pair<double, double> frames(int count) {
        // The quietest starts above any level a mix can have, so the first frame replaces it.
        double loudest = 0, quietest = 1e9;
        for (int i = 0; i < count; ++i) {
            const double heard = frame().both();
            loudest = std::max(loudest, heard);
            quietest = std::min(quietest, heard);
        }
        return {loudest, quietest};
    }

    // The order matters: the audio service is built on the runtime, folders and record of missing
    // files above it, and goes before them. The owner goes first of all these, so no guarded
    // callback can run while the service shuts down.
    testing::ScratchFolder scratch;
    const std::filesystem::path root = scratch.path();
    Runtime runtime;
    Missing missing;
    Folders folders{{.resources = root, .documents = root, .temporary = root}};
    Audio audio{runtime, folders, missing, AudioOutput::loopback};
    Owner owner;
    Millis clock = 0;
    bool rendering = false;
};

// Anything quieter counts as silent; the test tone is more than a thousand times louder.
constexpr double SILENCE = 1e-4;

TEST_F(Mix, ChannelSourceAndMasterVolumesMultiply) {
    ASSERT_TRUE(audio.audible()) << "OpenAL Soft offers no loopback device";
    const SoundRef sound = audio.load(tone(2000));
    audio.play(sound, {.channel = 5, .repeats = PlayOptions::FOREVER});
    // Measuring starts on the third frame, when the start of the play is over.
    frames(2);
    const double full = frame().both();
    ASSERT_GT(full, 0.1);

    struct Case {
        double channel, source, master, factor;
    };
    // Every case sets all three volumes, so none depends on the one before. With all at 0.5 the
    // factor is 0.5 x 0.5 x 0.5 = 0.125.
    for (const Case& c : {Case{0.5, 1, 1, 0.5}, Case{1, 0.25, 1, 0.25}, Case{1, 1, 0.5, 0.5},
                          Case{0.5, 0.5, 0.5, 0.125}, Case{0, 1, 1, 0}}) {
        audio.setVolume(5, c.channel);
        audio.setSourceVolume(5, c.source);
        audio.setMasterVolume(c.master);
        // The frame in which the volumes change is not measured, as the mixer may glide from the
        // old gain to the new one within it.
        frame();
        EXPECT_NEAR(frame().both(), full * c.factor, full * 0.02)
            << c.channel << " x " << c.source << " x " << c.master;
    }
}

TEST_F(Mix, AFadeMovesTheLevelEveryFrameAndStaysAtItsTarget) {
    const SoundRef sound = audio.load(tone(2000));
    audio.play(sound, {.channel = 1, .repeats = PlayOptions::FOREVER});
    frames(2);
    const double full = frame().both();

    // 300 ms are 9 frames, in which the volume falls from 1 to 0.2: about 0.09 of the full level a
    // frame, well over the 0.02 asked for below. The last of the 12 frames come after the fade and
    // show that the level stays.
    audio.fade(1, 300, 0.2);
    std::vector<double> heard;
    for (int i = 0; i < 12; ++i)
        heard.push_back(frame().both());
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_LT(heard[i], heard[i - 1] - full * 0.02) << "frame " << i;
    EXPECT_NEAR(heard.back(), full * 0.2, full * 0.02);
    EXPECT_DOUBLE_EQ(audio.volume(1), 0.2);

    // A set volume ends a fade under way.
    audio.fade(1, 1000, 1);
    // The fade gets one frame to start, then is overruled. Six more frames follow before the level
    // counts, time enough for a fade still running to pull it away from 0.5.
    frame();
    audio.setVolume(1, 0.5);
    frames(5);
    EXPECT_NEAR(frame().both(), full * 0.5, full * 0.02);
}

TEST_F(Mix, RepeatsPlayEveryPassThenEndOnce) {
    // `repeats` counts the passes after the first, so 200 ms with two repeats lasts 600 ms.
    const SoundRef sound = audio.load(tone(200));
    std::vector<PlayEnd> ends;
    audio.play(sound, {.repeats = 2, .onComplete = owner.guarded([&](const PlayEnd& end) {
                           // Completions belong to the service's turn in the frame, not to the
                           // mixing.
                           EXPECT_FALSE(rendering);
                           ends.push_back(end);
                       })});

    // 600 ms of sound is 18 frames; the end is noticed on the frame after.
    const auto [loudest, quietest] = frames(17);
    EXPECT_GT(quietest, 0.1) << "the sound broke off between passes";
    frames(3);
    EXPECT_LT(frame().both(), SILENCE);
    // Three passes, but a single end.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].completed);
    EXPECT_FALSE(audio.isActive(ends[0].channel));
}

TEST_F(Mix, AnEndlessPlayGoesOnPastItsEndUntilStopped) {
    const SoundRef sound = audio.load(tone(100));
    int ends = 0;
    const auto channel = audio.play(
        sound, {.repeats = PlayOptions::FOREVER, .onComplete = owner.guarded([&] { ++ends; })});
    ASSERT_TRUE(channel);
    // Thirty frames are ten passes of the 100 ms sound. The quietest frame is the one tested, so a
    // gap at any seam would show.
    EXPECT_GT(frames(30).second, 0.1);
    EXPECT_EQ(ends, 0);
    audio.stop(*channel);
    // No frame has run since the stop: the completion is called before stop() returns.
    EXPECT_EQ(ends, 1);
    frame();
    EXPECT_LT(frame().both(), SILENCE);
}

// 200 ms are 6 frames. Running out of its duration counts as a completed play, even for one that
// would repeat forever; a play replaced by another on its channel does not.
TEST_F(Mix, ADurationCutsThePlayShort) {
    const SoundRef sound = audio.load(tone(1000));
    bool completed = false;
    audio.play(sound, {.repeats = PlayOptions::FOREVER,
                       .duration = 200,
                       .onComplete =
                           owner.guarded([&](const PlayEnd& end) { completed = end.completed; })});
    EXPECT_GT(frames(6).second, 0.1);
    frames(2);
    EXPECT_TRUE(completed);
    EXPECT_LT(frame().both(), SILENCE);
}

TEST_F(Mix, ACompletionOutlivedByItsPlayIsNeverCalled) {
    const SoundRef sound = audio.load(tone(100));
    int calls = 0;
    {
        // The owner dies at the end of this block while its play goes on, which takes the callback
        // with it. The second play shows that a callback with a living owner is still called, and
        // on the thread that runs the frames.
        Owner gone;
        audio.play(sound, {.onComplete = gone.guarded([&] { ++calls; })});
    }
    const std::thread::id eventThread = std::this_thread::get_id();
    audio.play(sound, {.onComplete = owner.guarded([&] {
                   EXPECT_EQ(std::this_thread::get_id(), eventThread);
                   ++calls;
               })});
    frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(Mix, PausingSilencesAChannelAndResumingPicksUpWhereItStood) {
    const SoundRef sound = audio.load(tone(300));
    int ends = 0;
    audio.play(sound, {.channel = 3, .onComplete = owner.guarded([&] { ++ends; })});
    // Four of the sound's nine frames are played, which leaves about five for after the pause.
    frames(4);
    audio.pause(3);
    EXPECT_TRUE(audio.isPaused(3));
    frame();
    // 20 frames are 667 ms, more than twice the whole sound. A pause that only muted the channel
    // would have let the play end here.
    EXPECT_LT(frames(20).first, SILENCE);
    EXPECT_EQ(ends, 0);

    audio.resume(3);
    EXPECT_FALSE(audio.isPaused(3));
    // What was left of the sound: 300 ms less about four frames.
    EXPECT_GT(frames(4).second, 0.1);
    frames(3);
    EXPECT_EQ(ends, 1);
    EXPECT_LT(frame().both(), SILENCE);
}

TEST_F(Mix, AnOffsetOrASeekSkipsTheSilentStart) {
    // Half a second of silence, then half a second of tone.
    Pcm late = tone(1000);
    // The sound is mono, so half of the samples is half of the time.
    std::fill_n(late.samples.begin(), late.samples.size() / 2, std::int16_t{0});
    const SoundRef sound = audio.load(std::move(late));

    audio.play(sound, {.channel = 1});
    EXPECT_LT(frames(3).first, SILENCE);
    audio.play(sound, {.channel = 1, .offset = 500});
    EXPECT_GT(frames(3).second, 0.1);
    audio.play(sound, {.channel = 1, .repeats = PlayOptions::FOREVER});
    frame();
    // 600 ms lies 100 ms into the tone. Without the seek the frames below would still fall into
    // the silent half second.
    audio.seek(1, 600);
    frame();
    EXPECT_GT(frames(3).second, 0.1);
}

TEST_F(Mix, FreePlaysSkipReservedChannelsAndANewPlayStopsTheOld) {
    const SoundRef sound = audio.load(tone(1000));
    // Channels count from 1. Reserving the first eight keeps them from plays that name no channel,
    // but a play may still ask for one of them, as channel 2 below.
    EXPECT_EQ(audio.reserveChannels(8), 8);
    EXPECT_EQ(audio.play(sound), 9);
    EXPECT_EQ(audio.play(sound), 10);

    std::vector<PlayEnd> ends;
    audio.play(sound, {.channel = 2, .onComplete = owner.guarded([&](const PlayEnd& end) {
                           ends.push_back(end);
                       })});
    // The new play ends the old one at once, before any frame, and its callback is told that it
    // did not complete.
    audio.play(sound, {.channel = 2});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].channel, 2);
    EXPECT_FALSE(ends[0].completed);
    EXPECT_TRUE(audio.isActive(2));

    // No frame runs in this loop, so no play can end and the channels fill up until play() finds
    // none. Channel 20 is then the only one free once it is stopped.
    while (audio.play(sound)) {
    }
    EXPECT_FALSE(audio.freeChannel());
    audio.stop(20);
    EXPECT_EQ(audio.freeChannel(), 20);
    EXPECT_FALSE(audio.play(nullptr));
}

TEST_F(Mix, AMonoSoundIsPannedAndAStereoOneIsNot) {
    audio.play(audio.load(tone(2000)), {.channel = 1});
    // A place to the right moves a mono sound towards the right side, while the two channels of a
    // stereo one keep their balance.
    audio.setPosition(1, {.x = 1});
    frames(2);
    const Level mono = frame();
    EXPECT_GT(mono.right, mono.left * 2);

    audio.play(audio.load(tone(2000, 2)), {.channel = 1});
    audio.setPosition(1, {.x = 1});
    frames(2);
    const Level stereo = frame();
    EXPECT_NEAR(stereo.right, stereo.left, stereo.left * 0.02);
}

TEST_F(Mix, TwoServicesInOneProcessKeepTheirMixesApart) {
    // Shares the runtime with the fixture's service but has a mix of its own. Stopping the
    // fixture's play must silence that mix and leave this one sounding.
    Audio other(runtime, folders, missing, AudioOutput::loopback);
    other.play(other.load(tone(1000)));
    audio.play(audio.load(tone(1000)), {.channel = 1});
    audio.stop(1);
    frames(2);
    EXPECT_LT(frame().both(), SILENCE);
    EXPECT_GT(level(other.renderLoopback(FRAME_SAMPLES)).both(), 0.1);
}

TEST_F(Mix, FilesThatAreMissingOrDoNotDecodeAreRecorded) {
    std::ofstream(root / "noise.ogg") << "not a sound at all";
    std::ofstream(root / "noise.mp4") << "not a sound either";
    // A file that is not there, two that no decoder accepts, and a path leading above the resource
    // folder: each loads as null and is recorded under the name it was asked by.
    for (const char* file : {"absent.ogg", "noise.ogg", "noise.mp4", "../outside.ogg"}) {
        EXPECT_EQ(audio.load(file), nullptr) << file;
        EXPECT_TRUE(missing.names().contains(file)) << file;
    }
}

TEST_F(Mix, AnOggFileIsDecodedOnceAndShared) {
    if (!commandExists("sox") || !commandExists("oggenc"))
        GTEST_SKIP() << "sox and oggenc make the test file; tools/install-packages check";
    const auto wav = root / "tone.wav";
    const auto command = "sox -n -R -r 22050 -c 1 -b 16 '" + wav.string() +
                         "' synth 0.5 sine 630 vol 0.5 && oggenc -Q -s 1 -o '" +
                         (root / "tone.ogg").string() + "' '" + wav.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const SoundRef sound = audio.load("tone.ogg");
    ASSERT_NE(sound, nullptr);
    // The second load gives the very same object, not an equal one.
    EXPECT_EQ(audio.load("tone.ogg"), sound);
    EXPECT_EQ(sound->channels(), 1);
    EXPECT_EQ(sound->rate(), 22050);
    EXPECT_NEAR(sound->length(), 500, 1);
    audio.play(sound);
    frames(2);
    EXPECT_GT(frame().both(), 0.1);

    // Disposed, it is read again by the next load.
    audio.dispose(sound);
    // Disposing of a sound also stops the play that uses it; this one had taken channel 1, the
    // first free.
    EXPECT_FALSE(audio.isActive(1));
    EXPECT_NE(audio.load("tone.ogg").get(), nullptr);
}

TEST_F(Mix, AShortOggFileDecodedAheadLoadsTheSameSound) {
    if (!commandExists("sox") || !commandExists("oggenc"))
        GTEST_SKIP() << "sox and oggenc make the test file; tools/install-packages check";
    const auto wav = root / "tone.wav";
    const auto command = "sox -n -R -r 22050 -c 1 -b 16 '" + wav.string() +
                         "' synth 0.3 sine 630 vol 0.5 && oggenc -Q -s 1 -o '" +
                         (root / "tone.ogg").string() + "' '" + wav.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Two names for the same bytes, so that one can be decoded ahead and the other at its load,
    // and the results compared.
    std::filesystem::copy_file(root / "tone.ogg", root / "ahead.ogg");
    std::ofstream(root / "noise.ogg") << "not a sound at all";

    for (const char* file : {"ahead.ogg", "noise.ogg", "absent.ogg"})
        audio.prefetch(file);
    const SoundRef ahead = audio.load("ahead.ogg");
    const SoundRef now = audio.load("tone.ogg");
    ASSERT_TRUE(ahead && now);
    EXPECT_EQ(ahead->frames(), now->frames());
    EXPECT_EQ(ahead->rate(), now->rate());
    EXPECT_EQ(audio.load("ahead.ogg"), ahead);
    // A file that does not decode is still reported when it is loaded.
    EXPECT_TRUE(missing.names().empty());
    EXPECT_EQ(audio.load("noise.ogg"), nullptr);
    EXPECT_TRUE(missing.names().contains("noise.ogg"));
}

TEST_F(Mix, AnMp4SoundIsDecodedThroughTheModule) {
    if (!commandExists("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the test file; tools/install-packages check";
    const auto command = "ffmpeg -v error -f lavfi -i 'sine=frequency=630:sample_rate=22050:"
                         "duration=0.2' -c:a aac -ac 1 -y '" +
                         (root / "tone.mp4").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const SoundRef sound = audio.load("tone.mp4");
    ASSERT_NE(sound, nullptr) << "is wobbletrek-media.so beside the test program?";
    EXPECT_EQ(sound->rate(), 22050);
    // 0.2 s at 22050 Hz are 4410 samples, but AAC codes them in blocks of 1024, so five blocks at
    // least, 5120 samples, come out of the decoder before trimming.
    EXPECT_EQ(sound->channels(), 1);
    // The encoder's padding of the last frame is not part of the sound, or loops would click.
    EXPECT_EQ(sound->frames(), 4410);
    audio.play(sound);
    frames(2);
    // A lower bar than elsewhere: ffmpeg's sine source has an amplitude of 1/8, a level of about
    // 0.09.
    EXPECT_GT(frame().both(), 0.05);
}

TEST(MediaLibrary, AMissingModuleTurnsMp4OffWithAReason) {
    // With no module at the path given, decoding fails with a message instead of throwing.
    MediaLibrary nowhere({"/nonexistent/wobbletrek-media.so"});
    std::string error;
    EXPECT_FALSE(nowhere.decodeAudio("tone.mp4", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(nowhere.available());
}

TEST(SilentAudio, PlaysKeepTimeOnTheClockWithoutADevice) {
    Runtime runtime;
    Missing missing;
    // No folders are needed, as the sound is made in memory.
    Folders folders{FolderRoots{}};
    Audio audio(runtime, folders, missing, AudioOutput::none);
    EXPECT_FALSE(audio.audible());
    EXPECT_TRUE(audio.renderLoopback(FRAME_SAMPLES).empty());

    Owner owner;
    // Stays at -1 if the completion is never called, which fails the last check.
    Millis endedAt = -1;
    const auto channel =
        audio.play(audio.load(tone(500)),
                   {.repeats = 1, .onComplete = owner.guarded([&] { endedAt = runtime.now(); })});
    ASSERT_TRUE(channel);
    Millis clock = 0;
    // The clock is shared between the calls, so each run goes on where the last one stopped. The
    // pause lasts from about 300 to 800.
    auto run = [&](Millis until) {
        for (; clock < until; clock += FRAME_TIME)
            runtime.runFrame(clock);
    };
    run(300);
    audio.pause(*channel);
    run(800);
    audio.resume(*channel);
    run(2000);
    // 1000 ms of sound and 500 ms of pause.
    EXPECT_NEAR(endedAt, 1500, FRAME_TIME * 1.5);
}

TEST(SilentAudio, TheSystemDeviceEndsPlaysWhetherOrNotThereIsASoundCard) {
    Runtime runtime;
    Missing missing;
    Folders folders{FolderRoots{}};
    Audio audio(runtime, folders, missing, AudioOutput::system);
    Owner owner;
    bool ended = false;
    ASSERT_TRUE(
        audio.play(audio.load(tone(100)), {.onComplete = owner.guarded([&] { ended = true; })}));
    // A real device plays on the wall clock, a missing one on the application clock.
    const auto start = std::chrono::steady_clock::now();
    // The frames are paced to the wall clock, so the two clocks agree and the play ends in time by
    // either. After 3 s the loop gives up.
    for (Millis clock = FRAME_TIME; !ended && clock < 3000; clock += FRAME_TIME) {
        std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(clock));
        runtime.runFrame(clock);
    }
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace wobbletrek
