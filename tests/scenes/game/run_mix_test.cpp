// A run heard as the player hears it: the game played headless through the loopback device at the
// default volumes, from the first touch through the escape and into the chase, with the autopilot
// flying. The same run is heard again with only some channels left audible, to tell the chase from
// what plays over it.
#include "scenes/game/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace wobbletrek::testing_scenes {
namespace {

constexpr int FRAME_SAMPLES = Audio::LOOPBACK_RATE / FRAMES_PER_SECOND;

struct Heard {
    double rmsDb = -200;
    /// The RMS of the loudest frame.
    double loudestDb = -200;
    double peakDb = -200;

    std::string figures() const {
        return "rms " + std::to_string(rmsDb) + " loudest " + std::to_string(loudestDb) + " peak " +
               std::to_string(peakDb) + " dBFS";
    }
};

double decibels(double energy, std::size_t count) {
    return energy > 0 ? 10 * std::log10(energy / static_cast<double>(count)) : -200;
}

/// What is left audible.
enum class Layer { everything, music, sounds, coins };

struct HeardRun {
    Heard escape;
    Heard playing;
};

class RunMixTest : public GameSceneTest {
protected:
    /// The first touch and the escape, then `playing` ms of the chase.
    HeardRun hearRun(Layer layer, Millis playing) {
        audio_ = AudioOutput::loopback;
        Services& s = start();
        runBoot(s);
        s.gamestate.setSwitchState("tutorial", 0);
        if (layer == Layer::music || layer == Layer::coins)
            s.mixer.setAutoChannelVolume(0);
        for (const std::string& channel : s.device.getSoundChannels())
            if (layer == Layer::music || (layer == Layer::coins && channel != "coins"))
                s.mixer.setChannelVolume(channel, 0);
        for (const std::string& channel : s.device.getMusicChannels())
            if (layer == Layer::sounds || layer == Layer::coins)
                s.mixer.setChannelVolume(channel, 0);
        s.director.changeScene(scenes::GAME);
        runFor(FRAME_TIME);
        auto* scene = dynamic_cast<GameScene*>(s.director.current());
        EXPECT_NE(scene, nullptr);
        if (!scene)
            return {};
        hear(*scene, Skill::idle, 600);
        HeardRun heard{.escape = hear(*scene, Skill::expert, ESCAPE_MS)};
        EXPECT_EQ(scene->vars().game_phase, GamePhase::playing);
        heard.playing = hear(*scene, Skill::expert, playing);
        return heard;
    }

    /// Frames of the game with the autopilot's touches, each frame's sound mixed as it goes.
    Heard hear(GameScene& scene, Skill skill, Millis span) {
        Audio& audio = engine().audio();
        double energy = 0;
        std::size_t count = 0;
        float peak = 0;
        Heard heard;
        for (Millis left = span; left > 0 && !scene.over(); left -= FRAME_TIME) {
            for (const auto& made : scene.step(skill))
                touch(made.phase, made.position);
            runFor(FRAME_TIME);
            const auto mix = audio.renderLoopback(FRAME_SAMPLES);
            double frameEnergy = 0;
            for (const float sample : mix) {
                frameEnergy += double(sample) * sample;
                peak = std::max(peak, std::abs(sample));
            }
            heard.loudestDb = std::max(heard.loudestDb, decibels(frameEnergy, mix.size()));
            energy += frameEnergy;
            count += mix.size();
        }
        heard.rmsDb = decibels(energy, count);
        heard.peakDb = peak > 0 ? 20 * std::log10(peak) : -200;
        return heard;
    }

    static constexpr Millis ESCAPE_MS = 6200;
};

TEST_F(RunMixTest, TheChaseCarriesTheRunBeneathItsSoundsAndNothingClips) {
    constexpr Millis PLAYING = 12000;
    const HeardRun chase = hearRun(Layer::music, PLAYING);
    const HeardRun sounds = hearRun(Layer::sounds, PLAYING);
    const HeardRun coins = hearRun(Layer::coins, PLAYING);
    const HeardRun all = hearRun(Layer::everything, PLAYING);
    RecordProperty("chase", chase.playing.figures());
    RecordProperty("sounds", sounds.playing.figures());
    RecordProperty("coins", coins.playing.figures());
    RecordProperty("escape", all.escape.figures());
    RecordProperty("playing", all.playing.figures());

    const double tune = chase.playing.rmsDb;
    ASSERT_GT(tune, -60) << "the run plays no music";
    // Everything the run plays over the chase rises above it at moments, yet all of it together
    // stays within a few decibels of the tune, and the coins, which ring at every catch, no
    // louder than it.
    EXPECT_GT(sounds.playing.loudestDb, tune + 6) << "the run's sounds are lost under the chase";
    EXPECT_LT(sounds.playing.rmsDb, tune + 4) << "the run's sounds bury the chase";
    EXPECT_LT(coins.playing.rmsDb, tune + 1) << "the coins ring over the chase";
    for (const Heard& heard : {all.escape, all.playing})
        EXPECT_LT(heard.peakDb, -1) << "the run's mix clips";
}

} // namespace
} // namespace wobbletrek::testing_scenes
