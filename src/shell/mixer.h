/// The only way the game plays sound: a catalogue of sounds by id, each a file with a gain, and
/// named channels, each bound to one reserved channel of the audio device. Every volume that
/// reaches the device passes through one curve, `vol2log`.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/callback.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/system/phone.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

inline constexpr std::string_view MIXER_NOT_INITIALIZED = "MIXER NOT INITIALIZED!";
/// Stored volume levels run from 0 to 10.
inline constexpr int MAX_VOLUME_LEVEL = 10;

/// The volume curve: squared, then held within 0 to 1.
constexpr double vol2log(double volume) {
    const double squared = volume * volume;
    return squared < 0 ? 0 : squared > 1 ? 1 : squared;
}

/// A stored level 0 to 10 as a mixer volume 0 to 1.
constexpr double levelVolume(int level) {
    const int kept = level < 0 ? 0 : level > MAX_VOLUME_LEVEL ? MAX_VOLUME_LEVEL : level;
    return kept * 0.1;
}

struct SoundFile {
    /// In the resources.
    std::string path;
    /// Multiplies every volume of the sound before the curve.
    double gain = 1;
};

struct SoundOptions {
    static constexpr int FOREVER = -1;
    /// A reserved channel's name; without one the play takes any free device channel.
    std::optional<std::string> channel;
    /// The device stops the play after this long.
    std::optional<Millis> duration;
    /// Where in the sound the play starts.
    std::optional<Millis> offset;
    double pitch = 1;
    /// Of a play without a channel: the auto volume when none. A channel's play sounds at the
    /// channel's volume.
    std::optional<double> volume;
    /// Hears the end of a play that is not endless.
    Callback<void(const PlayEnd&)> listener;
    /// In content units: the centre of the content area when none.
    std::optional<double> x;
    std::optional<double> y;
    double z = 0;
    /// Milliseconds before the play starts.
    Millis delay = 0;
    /// How many times the sound plays in all: 0 and 1 once, FOREVER until it is stopped.
    int loops = 0;
};

class Mixer;

/// One play: it acts on the device channel that the play got, whatever sounds there now.
class SoundHandle {
public:
    /// None until a delayed play has started, and after `stop`.
    std::optional<int> channel() const { return state_->channel; }

    void stop();
    void pause();
    void resume();
    void dispose() { stop(); }
    void changePitch(double pitch);
    /// In content units.
    void changePosition(double x, double y, double z);

private:
    friend class Mixer;
    struct State {
        std::optional<int> channel;
    };
    SoundHandle(Mixer& mixer) : mixer_(mixer), state_(std::make_shared<State>()) {}
    Audio* audio() const;

    Weak<Mixer> mixer_;
    std::shared_ptr<State> state_;
};

struct MixerOptions {
    /// Recorded: the start-up sets the audio mix mode itself.
    bool background = false;
    /// Loads each sound at its first play rather than when it is added.
    std::optional<bool> lazy;
};

class Mixer : public Owner {
public:
    /// `content` is the content area, for the placing of sounds.
    Mixer(Runtime& runtime, Audio& audio, Size content, LogSink log = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Before `init`, and after `destroy`, every operation below but these four only logs.
    void init(MixerOptions options = {});
    bool isBackgroundMix() const { return background_; }
    static int getMaxAudioChannels() { return Audio::CHANNELS; }
    /// Cancels delayed plays, stops every device channel, forgets channels and sounds.
    void destroy();

    bool initialised() const { return initialised_; }

    /// False without an id or a path. An id added again takes the new file.
    bool addSound(std::string_view id, SoundFile file);
    void removeSound(std::string_view id);
    /// Has the audio decode every sound not yet loaded beside the game's thread, so that no first
    /// play of one costs its frame a decode. Adding a sound reads nothing; a scene about to play
    /// many calls this as it is built.
    void prefetchSounds();
    /// Reserves the next device channel for a new channel of that name.
    void reserveChannel(std::string_view name);

    /// None for an id not in the catalogue, a file that does not load, or a channel never
    /// reserved. On a channel, the play first stops what the channel plays.
    std::optional<SoundHandle> play(std::string_view id, SoundOptions options = {});

    void stop(std::string_view channel);
    void pause(std::string_view channel);
    void resume(std::string_view channel);

    /// Ignored outside 0 to 1. Setting a channel to its own volume undoes a `fadeOut`.
    void setChannelVolume(std::string_view channel, double volume);
    /// 0 for a channel never reserved.
    double getChannelVolume(std::string_view channel) const;
    /// For plays without a channel; plays already started keep theirs.
    void setAutoChannelVolume(double volume);
    double getAutoChannelVolume() const;
    void setMasterVolume(double volume);
    double getMasterVolume() const;

    /// Fades the channel's device level while it plays a sound; its stored volume stays.
    void fade(std::string_view channel, Millis time, double volume);
    /// From silence up to the stored volume; a channel that plays nothing stays silent until its
    /// next play.
    void fadeIn(std::string_view channel, Millis time);
    void fadeOut(std::string_view channel, Millis time);
    void changePitch(std::string_view channel, double pitch);
    void changePosition(std::string_view channel, std::optional<double> x, std::optional<double> y,
                        double z = 0);

    /// The device channel reserved for a channel.
    std::optional<int> channelIndex(std::string_view channel) const;
    /// The sound id that the channel plays now.
    std::optional<std::string> currentSound(std::string_view channel) const;
    bool hasSound(std::string_view id) const { return sounds_.contains(id); }
    std::optional<SoundFile> soundFile(std::string_view id) const;
    bool isLoaded(std::string_view id) const;
    int soundCount() const { return static_cast<int>(sounds_.size()); }
    /// Delayed plays that have not started.
    int pendingPlays() const { return static_cast<int>(pending_.size()); }

    Audio& audio() { return audio_; }
    /// Content units to the device's -1 to 1 across the content area.
    SoundPosition place(std::optional<double> x, std::optional<double> y, double z) const;

private:
    struct Channel {
        int index = 0;
        double volume = 1;
        std::optional<std::string> currentSound;
        /// Counts plays, so that the end of a replaced play does not clear its successor.
        int play = 0;
    };
    struct Sound {
        SoundFile file;
        SoundRef handle;
    };

    /// Logs and answers false before `init`.
    bool ready() const;
    Channel* find(std::string_view channel);
    const Channel* find(std::string_view channel) const;
    double gainOf(const std::optional<std::string>& id) const;
    void start(const std::string& id, const SoundOptions& options, SoundHandle handle);
    void clear(Channel& channel);
    void log(std::string_view line) const;

    Runtime& runtime_;
    Audio& audio_;
    Size content_;
    LogSink log_;
    bool initialised_ = false;
    bool background_ = false;
    bool lazy_ = true;
    double autoVolume_ = 1;
    double masterVolume_ = 1;
    int reserved_ = 0;
    std::map<std::string, Channel, std::less<>> channels_;
    std::map<std::string, Sound, std::less<>> sounds_;
    int lastPending_ = 0;
    std::map<int, Timer> pending_;
};

} // namespace wobbletrek
