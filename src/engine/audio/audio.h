/// The phone's audio: 32 numbered channels on OpenAL Soft, playing sounds decoded once and shared.
#pragma once

#include "engine/audio/media_library.h"
#include "engine/audio/pcm.h"
#include "engine/core/background.h"
#include "engine/core/callback.h"
#include "engine/core/folder.h"
#include "engine/core/math.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Runtime;
class Folders;
class Missing;
class Listener;

/// Where the mix goes. A machine without a sound card still plays, in silence, on the clock.
enum class AudioOutput {
    /// The system's default device, or silence when there is none.
    system,
    /// A device that the caller renders with `renderLoopback`, for tests.
    loopback,
    /// No device at all: plays only keep time.
    none,
};

/// Whether the game's sound may mix with other programs' sound. Recorded; the desktop mixes anyway.
enum class MixMode { solo, mixWithOthers };

/// Where a mono sound sits: x to the right and y downwards, about -1 to 1 across the content
/// area, z towards the player. Stereo sounds ignore it.
struct SoundPosition {
    double x = 0;
    double y = 0;
    double z = 0;
};

/// A decoded file, shared by every play of it. It lasts while anyone holds it.
class Sound {
public:
    struct Device;
    Sound(Pcm pcm, std::shared_ptr<Device> device);
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    std::int64_t frames() const { return frames_; }
    Millis length() const { return rate_ > 0 ? static_cast<Millis>(frames_) * 1000 / rate_ : 0; }

private:
    friend class Audio;
    int channels_;
    int rate_;
    std::int64_t frames_;
    std::shared_ptr<Device> device_;
    unsigned buffer_ = 0;
};

using SoundRef = std::shared_ptr<const Sound>;

/// Told once when a play ends: `completed` when it ran its course, false when it was stopped.
struct PlayEnd {
    int channel = 0;
    bool completed = false;
};

struct PlayOptions {
    static constexpr int FOREVER = -1;
    /// A channel from 1 to 32, or 0 for the first free channel that is not reserved.
    int channel = 0;
    /// How many more times the sound plays after the first; FOREVER until it is stopped.
    int repeats = 0;
    /// Stops the play after this long.
    std::optional<Millis> duration;
    /// Where in the sound the play starts.
    Millis offset = 0;
    /// Called on the event thread, once, when a play that is not endless ends or is stopped.
    Callback<void(const PlayEnd&)> onComplete;
};

class Audio {
public:
    static constexpr int CHANNELS = 32;
    static constexpr int LOOPBACK_RATE = 22050;

    Audio(Runtime& runtime, Folders& folders, Missing& missing,
          AudioOutput output = AudioOutput::system);
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();

    /// False when plays only keep time, with no device to hear them.
    bool audible() const { return device_ != nullptr; }

    /// Keeps channels 1 to `count` for plays that name them; gives the number now reserved.
    int reserveChannels(int count);
    int reservedChannels() const { return reserved_; }
    /// The first channel that is neither reserved nor busy.
    std::optional<int> freeChannel() const;

    /// Ogg through vorbisfile; mp4, m4a, m4v and caf through the FFmpeg module. A file that is
    /// missing or does not decode gives no sound and is recorded as missing.
    SoundRef load(std::string_view file, Folder folder = Folder::resources);
    /// Decoded samples from elsewhere, such as a video's sound.
    SoundRef load(Pcm pcm);
    /// Decodes a short Ogg file (an effect, up to SHORT_SOUND_BYTES) on a thread beside the
    /// game's, so that its `load` at a first play costs the frame nothing; longer files and the
    /// module's are decoded by `load` itself.
    void prefetch(std::string_view file, Folder folder = Folder::resources);
    /// Lets go of a prefetched file that was never loaded.
    void forget(std::string_view file, Folder folder = Folder::resources);
    /// Every file that `load` has read or `prefetch` has handed to the decoder, by the name it was
    /// asked under: what the audio has opened, or is about to.
    const std::set<std::string, std::less<>>& filesRead() const { return read_; }
    static constexpr std::uintmax_t SHORT_SOUND_BYTES = 64 * 1024;
    /// Stops every channel that plays the sound, and lets the next `load` read the file again.
    void dispose(const SoundRef& sound);

    /// Starts a play and gives its channel; none without a sound or a free channel. A play on a
    /// busy channel stops what was there first.
    std::optional<int> play(const SoundRef& sound, PlayOptions options = {});

    /// Channel 0 means every channel. Stopping calls the play's `onComplete` at once.
    void stop(int channel);
    void pause(int channel);
    void resume(int channel);
    /// Moves a play to this time into its sound.
    void seek(int channel, Millis time);

    /// Playing or paused.
    bool isActive(int channel) const;
    bool isPaused(int channel) const;
    /// The sound that plays there, or none.
    SoundRef playing(int channel) const;

    /// A channel's volume stays with it from play to play; setting it ends its fade.
    void setVolume(int channel, double volume);
    double volume(int channel) const;
    /// Moves a channel's volume to `volume` over `time`, a step each frame.
    void fade(int channel, Millis time, double volume);
    /// A play's own volume, multiplied with its channel's; each play starts at 1.
    void setSourceVolume(int channel, double volume);
    double sourceVolume(int channel) const;
    /// Multiplies everything.
    void setMasterVolume(double volume);
    double masterVolume() const { return master_; }

    /// Each play starts at pitch 1 and in the centre.
    void setPitch(int channel, double pitch);
    void setPosition(int channel, SoundPosition position);

    /// Whether another program is playing sound. The desktop does not tell, so never.
    bool otherAudioPlaying() const { return false; }
    void setMixMode(MixMode mode) { mixMode_ = mode; }
    MixMode mixMode() const { return mixMode_; }

    /// With the loopback device: mixes the next `frames` frames at LOOPBACK_RATE and gives them as
    /// interleaved stereo, left first. Empty on other devices.
    std::vector<float> renderLoopback(int frames);

    /// The FFmpeg module, shared with the video player.
    MediaLibrary& media() { return media_; }

private:
    struct Fade {
        Millis start = 0;
        Millis time = 0;
        double from = 0;
        double to = 0;
    };
    struct Channel {
        unsigned source = 0;
        SoundRef sound;
        bool paused = false;
        double volume = 1;
        double sourceVolume = 1;
        std::optional<Fade> fade;
        int repeats = 0;
        std::optional<Millis> duration;
        Callback<void(const PlayEnd&)> onComplete;
        /// Where the play stands in the queue of its repeats, in frames, and where it began, so
        /// that a seek does not count as time played.
        std::int64_t origin = 0;
        std::int64_t position = 0;
        std::int64_t wraps = 0;
        /// Without a device: how far the play has gone, and when that was last counted.
        Millis lastTick = 0;
    };

    bool valid(int channel) const { return channel >= 1 && channel <= CHANNELS; }
    Channel& at(int channel) { return channels_[static_cast<std::size_t>(channel - 1)]; }
    const Channel& at(int channel) const {
        return channels_[static_cast<std::size_t>(channel - 1)];
    }
    void apply(Channel& channel);
    void tick(Millis now);
    std::int64_t readPosition(Channel& channel);
    void keepTime(Channel& channel, Millis now);
    bool runOut(Channel& channel, Millis now);
    /// Clears the channel and hands back what is owed to its play's listener.
    Callback<void(const PlayEnd&)> finish(Channel& channel);
    std::optional<Pcm> decode(const std::filesystem::path& path, std::string& error);

    Runtime& runtime_;
    Folders& folders_;
    Missing& missing_;
    Owner owner_;
    std::shared_ptr<Sound::Device> device_;
    MediaLibrary media_;
    std::array<Channel, CHANNELS> channels_;
    int reserved_ = 0;
    double master_ = 1;
    MixMode mixMode_ = MixMode::solo;
    std::map<std::string, std::weak_ptr<const Sound>, std::less<>> loaded_;
    std::set<std::string, std::less<>> read_;
    struct Decoded {
        std::optional<Pcm> pcm;
        std::string error;
    };
    /// Last, so that its thread stops before the rest goes.
    Background<Decoded> decoding_;
};

} // namespace wobbletrek
