// The baked sounds mixed as a run plays them at the default volumes: the chase carries the run,
// every strike is heard over it without dwarfing it, what sounds for long sits with it rather than
// over it, every ambient bed is heard beneath it, and no channel, nor their sum, clips.
#include "engine/core/missing.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"
#include "shell/catalogue.h"
#include "shell/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

#ifdef WOBBLETREK_RESOURCES
constexpr int FRAME_SAMPLES = Audio::LOOPBACK_RATE / FRAMES_PER_SECOND;
/// Both stored levels start at 5 of 10.
constexpr int DEFAULT_LEVEL = 5;

/// How a sound stands against the chase.
enum class Part {
    /// An ambient bed: heard beneath the music, never over it.
    bed,
    /// Sounds for a second or more (a power-up's hum, an engine, the laser): heard with the
    /// music, never burying it.
    held,
    /// A short effect or a voice: strikes over the music without dwarfing it.
    strike,
};

struct Stream {
    const char* id;
    /// Empty for a play on any free channel, at the auto volume.
    const char* channel;
    Part part;
    bool endless = false;
};

struct Heard {
    double rmsDb = -200;
    /// The RMS of the loudest frame: how loud a short sound strikes.
    double loudestDb = -200;
    float peak = 0;

    double peakDb() const { return peak > 0 ? 20 * std::log10(peak) : -200; }
};

double decibels(double energy, std::size_t count) {
    return energy > 0 ? 10 * std::log10(energy / static_cast<double>(count)) : -200;
}

// What a run plays, channel by channel.
const Stream chase{"GAMELOOP_INDEX", "music01", Part::bed, true};
const Stream beds[] = {
    {"STORM_LOOP_INDEX", "ambient", Part::bed, true},
    {"RAIN_LOOP_INDEX", "ambient", Part::bed, true},
    {"WIND_LOOP_INDEX", "ambient", Part::bed, true},
    {"FORESTDAY_LOOP_INDEX", "ambient", Part::bed, true},
    {"FORESTNIGHT_LOOP_INDEX", "ambient", Part::bed, true},
    {"JUNGLEDAY_LOOP_INDEX", "ambient", Part::bed, true},
    {"JUNGLENIGHT_LOOP_INDEX", "ambient", Part::bed, true},
    {"SWAMP_LOOP_INDEX", "ambient", Part::bed, true},
    {"DESERT_LOOP_INDEX", "ambient", Part::bed, true},
    {"MOUNTAIN_LOOP_INDEX", "ambient", Part::bed, true},
};
const Stream effects[] = {
    {"COIN_SOUND_INDEX", "coins", Part::strike},
    {"MILITARYALARM_SOUND_INDEX", "coins", Part::strike},
    {"CHARACTER_YUPPIE_SOUND_INDEX", "character", Part::strike},
    {"CHARACTER_YAHAHA_SOUND_INDEX", "character", Part::strike},
    {"CHARACTER_NOOOOO_SOUND_INDEX", "character", Part::strike},
    {"CHARACTER_ANGRY_SOUND_INDEX", "character", Part::strike},
    {"CHARACTER_HI_SOUND_INDEX", "character", Part::strike},
    {"MOTHERSHIP_SINGING_SOUND_INDEX", "mothership", Part::held, true},
    {"MOTHERSHIP_QUESTIONING_SOUND_INDEX", "mothership", Part::strike},
    {"MOTHERSHIP_LAUGHING_SOUND_INDEX", "mothership", Part::strike},
    {"MOTHERSHIP_ANGRY_SOUND_INDEX", "mothership", Part::strike},
    {"SHIELDACTIVATED_SOUND_INDEX", "effects", Part::held, true},
    {"CLOAKACTIVATED_SOUND_INDEX", "effects", Part::held, true},
    {"MAGNETACTIVATED_SOUND_INDEX", "effects", Part::held, true},
    {"BOOST_SOUND_INDEX", "effects", Part::held},
    {"CRYSTALPOWER_SOUND_INDEX", "effects", Part::strike},
    {"LIFECOLLECTED_SOUND_INDEX", "effects", Part::strike},
    {"CROWD_SOUND_INDEX", "effects", Part::strike},
    {"PROGRESS_SOUND_INDEX", "effects", Part::strike},
    {"MISSILELAUNCH_SOUND_INDEX", "", Part::strike},
    {"MISSILEENGINE01_SOUND_INDEX", "", Part::held},
    {"MISSILEENGINE02_SOUND_INDEX", "", Part::held},
    {"MISSILEEXPLOSION01_SOUND_INDEX", "", Part::strike},
    {"LASERBEAM_SOUND_INDEX", "", Part::held},
    {"CRYSTAL_SOUND_INDEX", "", Part::strike},
    {"FLOWER_SOUND_INDEX", "", Part::strike},
    {"COMBO_SOUND_INDEX", "", Part::strike},
    {"DAMAGEALARM_SOUND_INDEX", "", Part::strike},
    {"CHARTELEPORT_SOUND_INDEX", "", Part::strike},
    {"CHARDESTROYED_SOUND_INDEX", "", Part::strike},
    {"THUNDER_SOUND_INDEX", "", Part::strike},
    {"HIT_SOUND_INDEX", "", Part::strike},
    {"LEVELREACHED_SOUND_INDEX", "", Part::strike},
    {"NOTIFICATION_SOUND_INDEX", "", Part::strike},
};

// Against the chase's RMS, in dB. A bed at gain 0.1 is as loud as its file can be made, which is
// what holds the whole mix this low.
constexpr double BED_FLOOR_DB = -21;
constexpr double BED_CEILING_DB = -6;
constexpr double HELD_FLOOR_DB = -16;
constexpr double HELD_CEILING_DB = 1;
constexpr double STRIKE_FLOOR_DB = 2;
constexpr double STRIKE_CEILING_DB = 11;
/// No channel's output, nor the sum of them, reaches this.
constexpr double PEAK_CEILING_DB = -1;

constexpr double CHASE_SECONDS = 12;
constexpr double BED_SECONDS = 16;
constexpr double HELD_SECONDS = 4;
/// Longer than any sound that ends by itself.
constexpr double LONGEST_SECONDS = 6;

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

    std::optional<int> start(const Stream& stream) {
        SoundOptions options{.loops = stream.endless ? SoundOptions::FOREVER : 0};
        if (*stream.channel != '\0')
            options.channel = stream.channel;
        const auto handle = mixer.play(stream.id, std::move(options));
        EXPECT_TRUE(handle && handle->channel()) << stream.id << " does not play";
        return handle ? handle->channel() : std::nullopt;
    }

    /// Mixes up to `seconds`, or until `channel` falls silent, and measures what it heard.
    Heard listen(double seconds, std::optional<int> channel = {}) {
        double energy = 0;
        std::size_t count = 0;
        Heard heard;
        for (int frame = 0; frame < seconds * FRAMES_PER_SECOND; ++frame) {
            if (channel && !audio.isActive(*channel))
                break;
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

    /// Kept with the test's results, so a change of level can be read off a run.
    void record(const char* name, const Heard& heard) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "rms %.1f loudest %.1f peak %.1f dBFS", heard.rmsDb,
                      heard.loudestDb, heard.peakDb());
        RecordProperty(name, figures);
    }

    /// One stream alone, over its length or, when endless, over `seconds`; then silence again.
    Heard alone(const Stream& stream, double seconds) {
        const auto channel = start(stream);
        const Heard heard = stream.endless ? listen(seconds) : listen(LONGEST_SECONDS, channel);
        audio.stop(0);
        listen(0.2);
        record(stream.id, heard);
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

TEST_P(SoundMix, TheChaseCarriesTheRunBeneathItsEffectsAndOverItsBeds) {
    const Heard tune = alone(chase, CHASE_SECONDS);
    ASSERT_GT(tune.rmsDb, -60) << "the chase is silent";
    EXPECT_LT(tune.peakDb(), PEAK_CEILING_DB) << "the chase clips";
    const auto against = [&](const Stream& stream, double level, double floor, double ceiling) {
        EXPECT_GT(level, tune.rmsDb + floor)
            << stream.id << " at " << level - tune.rmsDb << " dB is lost under the chase";
        EXPECT_LT(level, tune.rmsDb + ceiling)
            << stream.id << " at " << level - tune.rmsDb << " dB drowns the chase";
    };
    for (const Stream& bed : beds) {
        const Heard heard = alone(bed, BED_SECONDS);
        against(bed, heard.rmsDb, BED_FLOOR_DB, BED_CEILING_DB);
        EXPECT_LT(heard.peakDb(), PEAK_CEILING_DB) << bed.id << " clips";
    }
    for (const Stream& effect : effects) {
        const Heard heard = alone(effect, HELD_SECONDS);
        if (effect.part == Part::held)
            against(effect, heard.rmsDb, HELD_FLOOR_DB, HELD_CEILING_DB);
        else
            against(effect, heard.loudestDb, STRIKE_FLOOR_DB, STRIKE_CEILING_DB);
        EXPECT_LT(heard.peakDb(), PEAK_CEILING_DB) << effect.id << " clips";
    }
}

TEST_P(SoundMix, ABusyMomentNeverClips) {
    // The chase over the storm and a magnet's hum, when the hero is shot down beside a laser, a
    // missile's blast and a thunderclap, shouting as a coin is caught and the mothership laughs.
    start(chase);
    start(beds[0]);
    start({"MAGNETACTIVATED_SOUND_INDEX", "effects", Part::held, true});
    listen(1);
    start({"LASERBEAM_SOUND_INDEX", "", Part::held});
    start({"MISSILEEXPLOSION01_SOUND_INDEX", "", Part::strike});
    start({"CHARDESTROYED_SOUND_INDEX", "", Part::strike});
    start({"THUNDER_SOUND_INDEX", "", Part::strike});
    start({"COIN_SOUND_INDEX", "coins", Part::strike});
    start({"CHARACTER_NOOOOO_SOUND_INDEX", "character", Part::strike});
    start({"MOTHERSHIP_LAUGHING_SOUND_INDEX", "mothership", Part::strike});
    const Heard all = listen(1.5);
    record("busy moment", all);
    EXPECT_LT(all.peakDb(), PEAK_CEILING_DB) << "the mix clips";
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundMix, ::testing::Values("ogg", "mp4"),
                         [](const auto& format) { return std::string(format.param); });
#endif

} // namespace
} // namespace wobbletrek
