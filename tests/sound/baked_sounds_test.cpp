// Every sound the game asks for is baked in both formats, decodes, is heard, never clips and,
// when it loops, joins without a click.
#include "decoded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <numeric>
#include <ostream>
#include <string>

namespace wobbletrek {
namespace {

namespace fs = std::filesystem;
using test::decibels;
using test::decode;
using test::Decoded;

enum class Kind { music, ambience, effect, voice };

struct Expected {
    const char* id;
    const char* path; // under media/sounds, without the extension
    Kind kind;
    bool endless;
    double seconds = 0; // the length it must have, when it matters; 0 when it does not
};

// The catalogue the game registers: its ids and their files.
const Expected catalogue[] = {
    {"MENULOOP_INDEX", "music/menu_loop", Kind::music, true},
    {"GAMELOOP_INDEX", "music/game_loop", Kind::music, true},
    {"GAMEOVERLOOP_INDEX", "music/gameover_loop", Kind::music, true},
    {"STORM_LOOP_INDEX", "ambient/loops/thunderstorm", Kind::ambience, true},
    {"RAIN_LOOP_INDEX", "ambient/loops/rain", Kind::ambience, true},
    {"WIND_LOOP_INDEX", "ambient/loops/wind", Kind::ambience, true},
    {"FORESTDAY_LOOP_INDEX", "ambient/loops/forest_day", Kind::ambience, true},
    {"FORESTNIGHT_LOOP_INDEX", "ambient/loops/forest_night", Kind::ambience, true},
    {"JUNGLEDAY_LOOP_INDEX", "ambient/loops/jungle_day", Kind::ambience, true},
    {"JUNGLENIGHT_LOOP_INDEX", "ambient/loops/jungle_night", Kind::ambience, true},
    {"SWAMP_LOOP_INDEX", "ambient/loops/swamp", Kind::ambience, true},
    {"DESERT_LOOP_INDEX", "ambient/loops/desert", Kind::ambience, true},
    {"MOUNTAIN_LOOP_INDEX", "ambient/loops/mountain", Kind::ambience, true},
    {"THUNDER_SOUND_INDEX", "ambient/fx/thunder", Kind::effect, false},
    {"CROWD_SOUND_INDEX", "fx/smallcrowd01", Kind::effect, false},
    {"MISSILELAUNCH_SOUND_INDEX", "fx/missilelaunch01", Kind::effect, false},
    {"MISSILEENGINE01_SOUND_INDEX", "fx/missileengine01", Kind::effect, false},
    {"MISSILEENGINE02_SOUND_INDEX", "fx/missileengine02", Kind::effect, false},
    {"MISSILEEXPLOSION01_SOUND_INDEX", "fx/missileexplosion01", Kind::effect, false},
    {"LASERBEAM_SOUND_INDEX", "fx/laserbeam01", Kind::effect, false, 2.75},
    {"COIN_SOUND_INDEX", "fx/collect04", Kind::effect, false},
    {"CRYSTAL_SOUND_INDEX", "fx/crystal01", Kind::effect, false},
    {"FLOWER_SOUND_INDEX", "fx/flower01", Kind::effect, false},
    {"COMBO_SOUND_INDEX", "fx/combo01", Kind::effect, false},
    {"BOOST_SOUND_INDEX", "fx/propulsionthrust01", Kind::effect, false},
    {"MILITARYALARM_SOUND_INDEX", "fx/militaryalarm01", Kind::effect, false},
    {"DAMAGEALARM_SOUND_INDEX", "fx/alarm01", Kind::effect, false},
    {"CHARTELEPORT_SOUND_INDEX", "fx/teleport01", Kind::effect, false},
    {"CHARDESTROYED_SOUND_INDEX", "fx/explosion01", Kind::effect, false},
    {"SHIELDACTIVATED_SOUND_INDEX", "fx/shield01", Kind::effect, true},
    {"CLOAKACTIVATED_SOUND_INDEX", "fx/cloak01", Kind::effect, true},
    {"MAGNETACTIVATED_SOUND_INDEX", "fx/magnet01", Kind::effect, true},
    {"CRYSTALPOWER_SOUND_INDEX", "fx/crystalpower01", Kind::effect, false},
    {"LIFECOLLECTED_SOUND_INDEX", "fx/powerup02", Kind::effect, false},
    {"BUTTON_SOUND_INDEX", "gui/button01", Kind::effect, false},
    {"PLAY_SOUND_INDEX", "gui/ascending01", Kind::effect, false},
    {"HIGHSCORE_SOUND_INDEX", "gui/highscore01", Kind::effect, false},
    {"UNLOCK_SOUND_INDEX", "gui/unlock02", Kind::effect, false},
    {"PROGRESS_SOUND_INDEX", "gui/progress01", Kind::effect, false},
    {"NOTIFICATION_SOUND_INDEX", "gui/notification01", Kind::effect, false},
    {"HIT_SOUND_INDEX", "gui/hit01", Kind::effect, false},
    {"LEVELREACHED_SOUND_INDEX", "gui/poof01", Kind::effect, false},
    {"REWARDBELL_SOUND_INDEX", "gui/rewardbell01", Kind::effect, false},
    {"CHARACTER_YUPPIE_SOUND_INDEX", "voices/character/yuppie", Kind::voice, false, 0.55},
    {"CHARACTER_YAHAHA_SOUND_INDEX", "voices/character/yahahahaha", Kind::voice, false, 0.75},
    {"CHARACTER_NOOOOO_SOUND_INDEX", "voices/character/nooooo", Kind::voice, false, 1.4},
    {"CHARACTER_ANGRY_SOUND_INDEX", "voices/character/angry", Kind::voice, false, 1.5},
    {"CHARACTER_HI_SOUND_INDEX", "voices/character/hi", Kind::voice, false, 0.55},
    {"MOTHERSHIP_SINGING_SOUND_INDEX", "voices/mothership/singing", Kind::voice, true},
    {"MOTHERSHIP_QUESTIONING_SOUND_INDEX", "voices/mothership/questioning", Kind::voice, false},
    {"MOTHERSHIP_LAUGHING_SOUND_INDEX", "voices/mothership/laughing", Kind::voice, false},
    {"MOTHERSHIP_ANGRY_SOUND_INDEX", "voices/mothership/angry", Kind::voice, false},
};

const fs::path resources = WOBBLETREK_RESOURCES;
constexpr int bakedRate = 22050;
constexpr double ceilingDb = -1;  // the loudest sample of any file
constexpr double silenceDb = -50; // the RMS that a file must pass to be heard at all

double peakDb(const Decoded& sound) {
    float peak = 0;
    for (float s : sound.samples)
        peak = std::max(peak, std::abs(s));
    return decibels(peak);
}

double rmsDb(const std::vector<float>& mono) {
    const double energy = std::inner_product(mono.begin(), mono.end(), mono.begin(), 0.0);
    return decibels(std::sqrt(energy / static_cast<double>(mono.size())));
}

// The typical step from one sample to the next; a click is a step far outside it.
double typicalStep(const std::vector<float>& mono) {
    double sum = 0;
    for (std::size_t i = 1; i < mono.size(); ++i)
        sum += std::abs(mono[i] - mono[i - 1]);
    return sum / static_cast<double>(mono.size() - 1);
}

struct Format {
    const char* extension;
};

void PrintTo(const Expected& sound, std::ostream* out) {
    *out << sound.id;
}
void PrintTo(const Format& format, std::ostream* out) {
    *out << format.extension;
}

std::vector<Expected> endlessOnes() {
    std::vector<Expected> endless;
    std::copy_if(std::begin(catalogue), std::end(catalogue), std::back_inserter(endless),
                 [](const Expected& sound) { return sound.endless; });
    return endless;
}

class BakedSound : public testing::TestWithParam<std::tuple<Expected, Format>> {};
using EndlessSound = BakedSound;

TEST_P(BakedSound, DecodesHeardAndUnclipped) {
    const auto& [expected, format] = GetParam();
    const fs::path file =
        resources / "media/sounds" / (std::string(expected.path) + "." + format.extension);
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const auto sound = decode(file);
    ASSERT_TRUE(sound) << file << " does not decode";

    EXPECT_EQ(sound->rate, bakedRate);
    // The game places effects and voices, which OpenAL can do only with one channel.
    const bool placed = expected.kind == Kind::effect || expected.kind == Kind::voice;
    EXPECT_EQ(sound->channels, placed ? 1 : 2);
    EXPECT_LT(peakDb(*sound), ceilingDb);
    EXPECT_GT(rmsDb(sound->mono), silenceDb);
    if (expected.seconds > 0) {
        EXPECT_NEAR(sound->seconds(), expected.seconds, 0.06);
    }
}

TEST_P(EndlessSound, LoopsWithoutAClick) {
    const auto& [expected, format] = GetParam();
    const auto sound =
        decode(resources / "media/sounds" / (std::string(expected.path) + "." + format.extension));
    ASSERT_TRUE(sound);
    const auto& x = sound->mono;
    ASSERT_GT(x.size(), 4u);
    const double step = typicalStep(x);
    const std::size_t n = x.size();
    // Across the seam the wave goes on as it does anywhere else: the jump from the last sample
    // to the first, and the change in slope, are of an ordinary size.
    const double jump = std::abs(x[0] - x[n - 1]);
    const double slopeChange = std::abs((x[1] - x[0]) - (x[n - 1] - x[n - 2]));
    EXPECT_LT(jump, 6 * step + 1e-3) << "a step of " << jump << " where " << step << " is usual";
    EXPECT_LT(slopeChange, 10 * step + 1e-3);
    // And the few milliseconds either side of it are about as loud as each other, give or take
    // a bird that happens to sing across it.
    const std::size_t window = static_cast<std::size_t>(sound->rate) / 200;
    const double end = rmsDb({x.end() - static_cast<long>(window), x.end()});
    const double start = rmsDb({x.begin(), x.begin() + static_cast<long>(window)});
    EXPECT_LT(std::abs(end - start), expected.kind == Kind::music ? 18 : 12)
        << "end " << end << " start " << start;
}

std::string name(const testing::TestParamInfo<BakedSound::ParamType>& info) {
    std::string id = std::get<0>(info.param).id;
    std::erase(id, '_');
    return id + "_" + std::get<1>(info.param).extension;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BakedSound,
                         testing::Combine(testing::ValuesIn(catalogue),
                                          testing::Values(Format{"ogg"}, Format{"mp4"})),
                         name);
INSTANTIATE_TEST_SUITE_P(Catalogue, EndlessSound,
                         testing::Combine(testing::ValuesIn(endlessOnes()),
                                          testing::Values(Format{"ogg"}, Format{"mp4"})),
                         name);

TEST(BakedMusic, TunesAreLongEnoughAndFitTogether) {
    const auto menu = decode(resources / "media/sounds/music/menu_loop.ogg");
    const auto chase = decode(resources / "media/sounds/music/game_loop.ogg");
    ASSERT_TRUE(menu && chase);
    EXPECT_GE(menu->seconds(), 40);
    EXPECT_GE(chase->seconds(), 60);
    // The chase plays at gain 1.85 against the menu's 1: squared with the volume, it must be the
    // quieter file by about that much, or the run would blare after the menu.
    const double expectedDifference = 40 * std::log10(1.85);
    EXPECT_NEAR(rmsDb(menu->mono) - rmsDb(chase->mono), expectedDifference, 3);
}

TEST(BakedNotification, ReminderSoundIsACoreAudioFile) {
    const fs::path file = resources / "notification.caf";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_NE(test::run("ffprobe -v error -show_entries format=format_name -of csv=p=0 '" +
                        file.string() + "'")
                  .find("caf"),
              std::string::npos);
    const auto sound = decode(file);
    ASSERT_TRUE(sound);
    EXPECT_GT(rmsDb(sound->mono), silenceDb);
    EXPECT_LT(peakDb(*sound), ceilingDb);
    EXPECT_LT(sound->seconds(), 30); // the longest a reminder's sound may be
}

TEST(BakedVideo, IntroIsThreeSecondsOfH264WithSound) {
    const fs::path file = resources / "media/videos/intro.m4v";
    if (!fs::exists(resources / "media/images/universal/intro.png")) {
        GTEST_SKIP() << "the intro picture is not baked, so neither is the video";
    }
    ASSERT_TRUE(fs::is_regular_file(file));
    const std::string streams =
        test::run("ffprobe -v error -show_entries stream=codec_name,width,height "
                  "-of csv=p=0 '" +
                  file.string() + "'");
    EXPECT_NE(streams.find("h264,960,540"), std::string::npos) << streams;
    EXPECT_NE(streams.find("aac"), std::string::npos) << streams;
    const auto sound = decode(file);
    ASSERT_TRUE(sound);
    EXPECT_NEAR(sound->seconds(), 3, 0.2);
    EXPECT_GT(rmsDb(sound->mono), silenceDb);
}

} // namespace
} // namespace wobbletrek
