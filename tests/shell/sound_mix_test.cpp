// The baked sounds mixed as the game plays them at the default volumes: the run's music, the
// level's ambience, a coin and the hero's voice are each heard over the others, and their sum
// never clips.
#include "engine/core/missing.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"
#include "shell/catalogue.h"
#include "shell/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

#ifdef WOBBLETREK_RESOURCES
constexpr int FRAME_SAMPLES = Audio::LOOPBACK_RATE / FRAMES_PER_SECOND;
/// Both stored levels start at 5 of 10.
constexpr int DEFAULT_LEVEL = 5;

struct Stream {
    const char* id;
    const char* channel;
    bool endless;
    /// How far under the music's RMS the stream may sit alone and still be heard.
    double floorDb;
};

struct Heard {
    double rmsDb = -200;
    /// The RMS of the loudest frame: how loud a short sound strikes.
    double loudestDb = -200;
    float peak = 0;
};

double decibels(double energy, std::size_t count) {
    return energy > 0 ? 10 * std::log10(energy / static_cast<double>(count)) : -200;
}

/// The game's own mixer over the loopback device, with the catalogue and the default volumes.
class SoundMix : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(resources / "media/sounds/music/game_loop.ogg"))
            GTEST_SKIP() << "the sounds are not baked";
        ASSERT_TRUE(audio.audible()) << "OpenAL Soft offers no loopback device";
        mixer.init({.background = true});
        for (const ChannelSetup& channel : CHANNELS) {
            mixer.reserveChannel(channel.name);
            mixer.setChannelVolume(channel.name, levelVolume(DEFAULT_LEVEL));
        }
        mixer.setAutoChannelVolume(levelVolume(DEFAULT_LEVEL));
        for (const CatalogueEntry& entry : SOUND_CATALOGUE)
            mixer.addSound(entry.id,
                           {.path = std::string(entry.stem) + GetParam(), .gain = entry.gain});
    }

    void start(const Stream& stream) {
        ASSERT_TRUE(mixer.play(stream.id, {.channel = std::string(stream.channel),
                                           .loops = stream.endless ? SoundOptions::FOREVER : 0}))
            << stream.id;
    }

    /// Mixes `seconds` and measures the whole of it.
    Heard listen(double seconds) {
        double energy = 0;
        std::size_t count = 0;
        Heard heard;
        for (int frame = 0; frame < seconds * FRAMES_PER_SECOND; ++frame) {
            clock += FRAME_TIME;
            runtime.runFrame(clock);
            const auto mix = audio.renderLoopback(FRAME_SAMPLES);
            double frameEnergy = 0;
            for (const float sample : mix) {
                frameEnergy += double(sample) * sample;
                heard.peak = std::max(heard.peak, std::abs(sample));
            }
            heard.loudestDb = std::max(heard.loudestDb, decibels(frameEnergy, mix.size()));
            energy += frameEnergy;
            count += mix.size();
        }
        heard.rmsDb = decibels(energy, count);
        return heard;
    }

    /// One stream alone over its length (endless ones over `seconds`), then silence again.
    Heard alone(const Stream& stream, double seconds) {
        start(stream);
        const Heard heard = listen(seconds);
        audio.stop(0);
        listen(0.2);
        return heard;
    }

    const std::filesystem::path resources = WOBBLETREK_RESOURCES;
    testing::ScratchFolder scratch;
    Runtime runtime;
    Missing missing;
    Folders folders{
        {.resources = resources, .documents = scratch.path(), .temporary = scratch.path()}};
    Audio audio{runtime, folders, missing, AudioOutput::loopback};
    Mixer mixer{runtime, audio, {480, 320}};
    Millis clock = 0;
};

const Stream music{"GAMELOOP_INDEX", "music01", true, 0};
// A coin and a shout strike over the music.
const Stream coin{"COIN_SOUND_INDEX", "coins", false, 0};
const Stream voice{"CHARACTER_YUPPIE_SOUND_INDEX", "character", false, 3};
// Every bed, even those played at gain 0.1, stands within this of the music.
constexpr double AMBIENCE_FLOOR_DB = -21;
const Stream ambience[] = {
    {"STORM_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"RAIN_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"WIND_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"FORESTDAY_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"FORESTNIGHT_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"JUNGLEDAY_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"JUNGLENIGHT_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"SWAMP_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"DESERT_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
    {"MOUNTAIN_LOOP_INDEX", "ambient", true, AMBIENCE_FLOOR_DB},
};
constexpr double MUSIC_SECONDS = 12;
constexpr double BED_SECONDS = 16;

TEST_P(SoundMix, EveryStreamIsHeardOverTheMusicAndTheSumNeverClips) {
    const Heard tune = alone(music, MUSIC_SECONDS);
    ASSERT_GT(tune.rmsDb, -60) << "the music is silent";
    for (const Stream& stream : {coin, voice}) {
        const Heard heard = alone(stream, 1);
        EXPECT_GT(heard.loudestDb, tune.rmsDb + stream.floorDb)
            << stream.id << " at " << heard.loudestDb - tune.rmsDb << " dB against the music";
    }
    for (const Stream& bed : ambience) {
        const Heard heard = alone(bed, BED_SECONDS);
        EXPECT_GT(heard.rmsDb, tune.rmsDb + bed.floorDb)
            << bed.id << " at " << heard.rmsDb - tune.rmsDb << " dB against the music";
        EXPECT_LT(heard.rmsDb, tune.rmsDb) << bed.id << " drowns the music";
    }
    // Everything at once, the loudest bed among them, with a coin and a shout on top.
    start(music);
    start(ambience[7]);
    listen(1);
    start(coin);
    start(voice);
    const Heard all = listen(1);
    EXPECT_LT(all.peak, 1.0F) << "the mix clips";
    EXPECT_GT(all.loudestDb, tune.rmsDb);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundMix, ::testing::Values("ogg", "mp4"),
                         [](const auto& format) { return std::string(format.param); });
#endif

} // namespace
} // namespace wobbletrek
