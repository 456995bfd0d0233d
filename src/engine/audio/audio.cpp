/*
 * Plays sounds on a fixed set of channels, each with one OpenAL source when there is a device, and
 * keeps time on the application clock when there is none. A file becomes Pcm, either in load or
 * ahead of time on the background decoder, then a shared Sound that owns an OpenAL buffer, which
 * play attaches to a channel's source. The runtime's poll drives tick, which moves fades and finds
 * the plays that have ended. Ends and stops both go through finish, which empties the channel
 * before its listener is called, so that a listener may start new plays. Positions are counted in
 * frames across the repeats of a play, not within one pass.
 */
#include "engine/audio/audio.h"

#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/core/text.h"
#include "engine/system/folders.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fmt/core.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace wobbletrek {

// Owns the device and its context. The Audio and its Sounds share it, so a Sound that outlives the
// Audio can still delete its buffer. Copies are forbidden because each would close the same device
// again.
struct Sound::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    Device(ALCdevice* opened, ALCcontext* made, bool rendered)
        : device(opened), context(made), loopback(rendered) {}
    ~Device() {
        // A context must not be current when it is destroyed. The test leaves another game's
        // current context alone.
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    /// OpenAL has one current context for the process, and two games may share a process.
    void use() const {
        if (alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }
};

namespace {

using Device = Sound::Device;

/// A play queues its sound once per pass; beyond this the passes are clipped, not endless.
constexpr int MOST_PASSES = 4096;
constexpr int OGG_CHUNK = 16384;

// Gives null for `none` and whenever a step fails; the Audio then plays on the clock.
std::shared_ptr<Device> openDevice(AudioOutput output) {
    if (output == AudioOutput::none)
        return nullptr;
    if (output == AudioOutput::system) {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device)
            return nullptr;
        ALCcontext* context = alcCreateContext(device, nullptr);
        if (!context) {
            // No Device owns the handle yet, so it has to be closed by hand.
            alcCloseDevice(device);
            return nullptr;
        }
        return std::make_shared<Device>(device, context, false);
    }

    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    // Loopback is an extension, so its function is looked up at run time and may be null.
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device)
        return nullptr;
    // A limiter or a resampler would blur what a test reads back.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 Audio::LOOPBACK_RATE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_shared<Device>(device, context, true);
}

std::string lowerExtension(const std::filesystem::path& path) {
    return lower(path.extension().string());
}

// Unknown extensions are not refused here: decode gives them to the Ogg reader, which reports the
// error.
bool throughModule(const std::filesystem::path& path) {
    const std::string extension = lowerExtension(path);
    return extension == ".mp4" || extension == ".m4a" || extension == ".m4v" ||
           extension == ".caf" || extension == ".aac";
}

// Uses only its arguments and locals, which lets prefetch run it on another thread. Once the file
// is open, each way out has to pass ov_clear.
std::optional<Pcm> decodeOgg(const std::filesystem::path& path, std::string& error) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        error = "not an Ogg Vorbis file";
        return std::nullopt;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
        ov_clear(&file);
        error = "only mono and stereo are played";
        return std::nullopt;
    }
    Pcm pcm{.channels = info->channels, .rate = static_cast<int>(info->rate)};
    // The total only sizes the reservation. It is negative when it cannot be known, and the loop
    // below works without it.
    if (const ogg_int64_t total = ov_pcm_total(&file, -1); total > 0)
        pcm.samples.reserve(static_cast<std::size_t>(total * info->channels));
    std::vector<char> chunk(OGG_CHUNK);
    int section = 0;
    for (;;) {
        // The arguments ask for little-endian, two-byte, signed samples. The result counts bytes:
        // 4096 bytes of stereo are 2048 samples, or 1024 frames. Zero is the end of the stream and
        // a negative number an error.
        const long got = ov_read(&file, chunk.data(), OGG_CHUNK, 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0) {
            ov_clear(&file);
            error = "the Ogg stream is damaged";
            return std::nullopt;
        }
        const auto* samples = reinterpret_cast<const std::int16_t*>(chunk.data());
        pcm.samples.insert(pcm.samples.end(), samples,
                           samples + got / static_cast<long>(sizeof(std::int16_t)));
    }
    ov_clear(&file);
    if (pcm.samples.empty()) {
        error = "the sound is empty";
        return std::nullopt;
    }
    return pcm;
}

// 500 ms at 22050 frames a second gives 11025. Negative times count as 0, and a part of a frame is
// cut off.
std::int64_t framesOf(Millis time, int rate) {
    return static_cast<std::int64_t>(std::max(time, 0.0) * rate / 1000);
}

} // namespace

Sound::Sound(Pcm pcm, std::shared_ptr<Device> device)
    : channels_(pcm.channels), rate_(pcm.rate), frames_(pcm.frames()), device_(std::move(device)) {
    if (!device_)
        return;
    device_->use();
    // Clears an error left by earlier calls, so that the check below judges only this buffer.
    alGetError();
    alGenBuffers(1, &buffer_);
    alBufferData(buffer_, channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 pcm.samples.data(),
                 static_cast<ALsizei>(pcm.samples.size() * sizeof(std::int16_t)), rate_);
    if (alGetError() != AL_NO_ERROR) {
        fmt::print(stderr, "audio: the device refused a sound of {} frames\n", frames_);
        alDeleteBuffers(1, &buffer_);
        // With buffer 0 the sound still plays, but silently: play skips the source, and keepTime
        // and runOut use the clock.
        buffer_ = 0;
    }
}

Sound::~Sound() {
    if (device_ && buffer_) {
        device_->use();
        alDeleteBuffers(1, &buffer_);
    }
}

Audio::Audio(Runtime& runtime, Folders& folders, Missing& missing, AudioOutput output)
    : runtime_(runtime), folders_(folders), missing_(missing), device_(openDevice(output)) {
    if (!device_ && output != AudioOutput::none)
        fmt::print(stderr, "audio: no sound device; playing in silence\n");
    if (device_) {
        // Sources belong to the current context, so it is chosen before they are made. They stay
        // with their channels until the Audio goes.
        device_->use();
        // Positions pan; they do not fade with distance.
        alDistanceModel(AL_NONE);
        for (Channel& channel : channels_)
            alGenSources(1, &channel.source);
    }
    for (Channel& channel : channels_)
        channel.lastTick = runtime_.now();
    runtime_.poll.add(owner_.guarded([this](const FrameEvent& event) { tick(event.time); }));
}

Audio::~Audio() {
    // Revoked first, so that the poll cannot call tick on channels that are being taken down.
    owner_.revoke();
    if (!device_)
        return;
    device_->use();
    for (Channel& channel : channels_) {
        alSourceStop(channel.source);
        // OpenAL does not delete a buffer that is attached to a source, so it is detached before
        // the sound, perhaps its last holder, is let go.
        alSourcei(channel.source, AL_BUFFER, 0);
        alDeleteSources(1, &channel.source);
        channel.sound.reset();
    }
}

int Audio::reserveChannels(int count) {
    reserved_ = std::clamp(count, 0, CHANNELS);
    return reserved_;
}

std::optional<int> Audio::freeChannel() const {
    // With 4 channels reserved the search starts at 5; with 32 reserved there is nothing to
    // search.
    for (int number = reserved_ + 1; number <= CHANNELS; ++number) {
        if (!isActive(number))
            return number;
    }
    return std::nullopt;
}

std::optional<Pcm> Audio::decode(const std::filesystem::path& path, std::string& error) {
    if (throughModule(path))
        return media_.decodeAudio(path, error);
    return decodeOgg(path, error);
}

// Tries the cheapest source first: a Sound that is still alive, then a prefetched result, then
// decoding on the spot.
SoundRef Audio::load(std::string_view file, Folder folder) {
    const auto path = folders_.existing(file, folder);
    if (!path) {
        missing_.add(file);
        return nullptr;
    }
    // The key is the path that was found, not the name asked for, so names that lead to the same
    // path share one Sound.
    const std::string key = path->string();
    if (const auto found = loaded_.find(key); found != loaded_.end()) {
        // The map holds weak references. Once the last holder has let go, lock gives nothing and
        // the file is read again.
        if (auto sound = found->second.lock())
            return sound;
    }
    read_.emplace(file);
    std::string error;
    std::optional<Pcm> pcm;
    // An early failure is taken over with its error text, so a damaged file is not decoded a
    // second time here.
    if (auto early = decoding_.take(key)) {
        pcm = std::move(early->pcm);
        error = std::move(early->error);
    } else {
        pcm = decode(*path, error);
    }
    if (!pcm || pcm->frames() == 0) {
        fmt::print(stderr, "audio: {} does not play: {}\n", file, error);
        missing_.add(file);
        return nullptr;
    }
    auto sound = load(std::move(*pcm));
    loaded_[key] = sound;
    return sound;
}

void Audio::prefetch(std::string_view file, Folder folder) {
    const auto path = folders_.existing(file, folder);
    std::error_code failed;
    // A file of exactly 65536 bytes still qualifies. One whose size cannot be read is left to
    // load, which can report the failure.
    if (!path || throughModule(*path) ||
        std::filesystem::file_size(*path, failed) > SHORT_SOUND_BYTES || failed)
        return;
    std::string key = path->string();
    if (const auto found = loaded_.find(key); found != loaded_.end() && !found->second.expired())
        return;
    read_.emplace(file);
    // The task carries its own copy of the path and touches no member of the Audio, so it needs no
    // lock.
    decoding_.ask(std::move(key), [path = *path] {
        Decoded decoded;
        decoded.pcm = decodeOgg(path, decoded.error);
        return decoded;
    });
}

void Audio::forget(std::string_view file, Folder folder) {
    if (const auto path = folders_.existing(file, folder))
        decoding_.take(path->string());
}

SoundRef Audio::load(Pcm pcm) {
    // Later code relies on this check: play takes a remainder by the frame count, and the Sound
    // knows only the mono and stereo formats.
    if (pcm.frames() == 0 || pcm.rate <= 0 || pcm.channels < 1 || pcm.channels > 2)
        return nullptr;
    return std::make_shared<const Sound>(std::move(pcm), device_);
}

void Audio::dispose(const SoundRef& sound) {
    if (!sound)
        return;
    for (int number = 1; number <= CHANNELS; ++number) {
        if (at(number).sound == sound)
            stop(number);
    }
    // Also sweeps out entries whose sounds are already gone. Other holders of this sound keep it;
    // only the map forgets it.
    std::erase_if(loaded_, [&](const auto& entry) {
        const auto held = entry.second.lock();
        return !held || held == sound;
    });
}

std::optional<int> Audio::play(const SoundRef& sound, PlayOptions options) {
    if (!sound || sound->frames() == 0)
        return std::nullopt;
    // A channel named by the caller is used even if it is reserved or busy; only 0 goes through
    // freeChannel.
    std::optional<int> number = options.channel;
    if (options.channel == 0)
        number = freeChannel();
    if (!number || !valid(*number))
        return std::nullopt;
    Channel& channel = at(*number);
    // The play that is replaced hears of it once this one is under way, so that it may start
    // another in its turn.
    const auto replaced = channel.sound ? finish(channel) : Callback<void(const PlayEnd&)>();

    channel.sound = sound;
    channel.paused = false;
    // The play's own volume starts afresh, while the channel's volume and a running fade carry
    // over.
    channel.sourceVolume = 1;
    // Anything below -1 becomes FOREVER, and 5000 repeats become 4095, which makes 4096 passes
    // with the first.
    channel.repeats = std::clamp(options.repeats, PlayOptions::FOREVER, MOST_PASSES - 1);
    channel.duration = options.duration;
    channel.onComplete = std::move(options.onComplete);
    // An offset past the end wraps round. For one second of sound at 22050, an offset of 1500 ms
    // gives 33075 % 22050 = 11025, the middle.
    channel.origin = framesOf(options.offset, sound->rate()) % sound->frames();
    channel.position = channel.origin;
    channel.wraps = 0;
    channel.lastTick = runtime_.now();

    if (device_ && sound->buffer_) {
        device_->use();
        const ALuint source = channel.source;
        const bool endless = channel.repeats == PlayOptions::FOREVER;
        alSourcei(source, AL_LOOPING, endless ? AL_TRUE : AL_FALSE);
        // An endless play loops a single buffer. A finite one queues the same buffer once per
        // pass, so 2 repeats queue it 3 times, and the source stops by itself after the last.
        if (endless) {
            alSourcei(source, AL_BUFFER, static_cast<ALint>(sound->buffer_));
        } else {
            const std::vector<ALuint> passes(static_cast<std::size_t>(channel.repeats + 1),
                                             sound->buffer_);
            alSourceQueueBuffers(source, static_cast<ALsizei>(passes.size()), passes.data());
        }
        alSourcef(source, AL_PITCH, 1);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        apply(channel);
        // The offset is measured in the attached buffers, so it comes after them, and before the
        // start, so that the opening is not heard.
        alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(channel.origin));
        alSourcePlay(source);
    }
    // The listener may put another play on this very channel, so the state set above cannot be
    // relied on after this call.
    replaced(PlayEnd{.channel = *number, .completed = false});
    return number;
}

void Audio::stop(int number) {
    if (number == 0) {
        for (int each = 1; each <= CHANNELS; ++each)
            stop(each);
        return;
    }
    if (!valid(number) || !at(number).sound)
        return;
    // finish empties the channel first, so the listener finds it free.
    const auto listener = finish(at(number));
    listener(PlayEnd{.channel = number, .completed = false});
}

// Stopping comes before detaching, because OpenAL refuses to change the buffer of a playing
// source. Setting buffer 0 also drops the whole queue. The exchange leaves onComplete empty, so a
// play's listener cannot be told twice.
Callback<void(const PlayEnd&)> Audio::finish(Channel& channel) {
    if (device_) {
        device_->use();
        alSourceStop(channel.source);
        alSourcei(channel.source, AL_BUFFER, 0);
    }
    channel.sound.reset();
    channel.paused = false;
    channel.duration.reset();
    return std::exchange(channel.onComplete, {});
}

void Audio::pause(int number) {
    if (number == 0) {
        for (int each = 1; each <= CHANNELS; ++each)
            pause(each);
        return;
    }
    if (!valid(number) || !at(number).sound || at(number).paused)
        return;
    Channel& channel = at(number);
    // On the clock, the time played since the last tick has to be counted before the flag is set,
    // since keepTime adds nothing to a paused channel.
    keepTime(channel, runtime_.now());
    channel.paused = true;
    if (device_) {
        device_->use();
        alSourcePause(channel.source);
    }
}

void Audio::resume(int number) {
    if (number == 0) {
        for (int each = 1; each <= CHANNELS; ++each)
            resume(each);
        return;
    }
    if (!valid(number) || !at(number).sound || !at(number).paused)
        return;
    Channel& channel = at(number);
    channel.paused = false;
    // tick skips paused channels, so lastTick is still from before the pause. Without this line
    // the pause would count as time played.
    channel.lastTick = runtime_.now();
    if (device_) {
        device_->use();
        alSourcePlay(channel.source);
    }
}

// Moves within the current pass and keeps the count of passes. With 1000 frames, a position of
// 2300 and a target of 400, the play moves to 2400. The origin shifts by the same 100, so the time
// counted against `duration` does not change. Targets past the end stop at the last frame.
void Audio::seek(int number, Millis time) {
    if (!valid(number) || !at(number).sound)
        return;
    Channel& channel = at(number);
    const std::int64_t length = channel.sound->frames();
    const std::int64_t into = std::min(framesOf(time, channel.sound->rate()), length - 1);
    const std::int64_t now = readPosition(channel);
    const std::int64_t moved = (now / length) * length + into;
    channel.origin += moved - now;
    channel.position = moved;
    if (device_) {
        device_->use();
        const bool endless = channel.repeats == PlayOptions::FOREVER;
        // A looping source has one buffer and takes an offset within it; a queued source counts
        // across all its passes.
        alSourcei(channel.source, AL_SAMPLE_OFFSET, static_cast<ALint>(endless ? into : moved));
    }
}

bool Audio::isActive(int number) const {
    return valid(number) && at(number).sound != nullptr;
}

bool Audio::isPaused(int number) const {
    return isActive(number) && at(number).paused;
}

SoundRef Audio::playing(int number) const {
    return valid(number) ? at(number).sound : nullptr;
}

void Audio::setVolume(int number, double volume) {
    if (!valid(number))
        return;
    Channel& channel = at(number);
    // A fade left running would overwrite the new volume at the next tick.
    channel.fade.reset();
    channel.volume = std::clamp(volume, 0.0, 1.0);
    apply(channel);
}

double Audio::volume(int number) const {
    return valid(number) ? at(number).volume : 0;
}

void Audio::fade(int number, Millis time, double volume) {
    if (!valid(number))
        return;
    Channel& channel = at(number);
    const double target = std::clamp(volume, 0.0, 1.0);
    if (time <= 0) {
        setVolume(number, target);
        return;
    }
    // Starts from the volume of this moment, so a fade that replaces another goes on from where
    // that one had come.
    channel.fade =
        Fade{.start = runtime_.now(), .time = time, .from = channel.volume, .to = target};
}

void Audio::setSourceVolume(int number, double volume) {
    if (!valid(number))
        return;
    at(number).sourceVolume = std::clamp(volume, 0.0, 1.0);
    apply(at(number));
}

double Audio::sourceVolume(int number) const {
    return valid(number) ? at(number).sourceVolume : 0;
}

void Audio::setMasterVolume(double volume) {
    // Kept without a device too, so that masterVolume gives back what was set.
    master_ = std::clamp(volume, 0.0, 1.0);
    if (device_) {
        device_->use();
        alListenerf(AL_GAIN, static_cast<ALfloat>(master_));
    }
}

void Audio::setPitch(int number, double pitch) {
    if (!valid(number) || !device_ || pitch <= 0)
        return;
    device_->use();
    alSourcef(at(number).source, AL_PITCH, static_cast<ALfloat>(pitch));
}

void Audio::setPosition(int number, SoundPosition position) {
    if (!valid(number) || !device_)
        return;
    device_->use();
    // OpenAL's y grows upwards and its z away from the listener.
    alSource3f(at(number).source, AL_POSITION, static_cast<ALfloat>(position.x),
               static_cast<ALfloat>(-position.y), static_cast<ALfloat>(-position.z));
}

std::vector<float> Audio::renderLoopback(int frames) {
    if (!device_ || !device_->loopback || frames <= 0)
        return {};
    static constexpr int STEREO = 2;
    // Two floats per frame, so 100 frames need 200. This has to match the stereo float format that
    // openDevice asks for, since the renderer fills the memory by that format.
    std::vector<float> mix(static_cast<std::size_t>(frames) * STEREO);
    device_->use();
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(device_->device, "alcRenderSamplesSOFT"));
    render(device_->device, mix.data(), frames);
    return mix;
}

void Audio::apply(Channel& channel) {
    if (!device_)
        return;
    device_->use();
    // The two volumes multiply: a channel at 0.5 with a play at 0.5 sounds at 0.25.
    alSourcef(channel.source, AL_GAIN, static_cast<ALfloat>(channel.volume * channel.sourceVolume));
}

std::int64_t Audio::readPosition(Channel& channel) {
    if (!channel.sound)
        return 0;
    if (!device_ || !channel.sound->buffer_)
        return channel.position;
    device_->use();
    ALint offset = 0;
    alGetSourcei(channel.source, AL_SAMPLE_OFFSET, &offset);
    if (channel.repeats == PlayOptions::FOREVER) {
        const std::int64_t length = channel.sound->frames();
        // A looping source reports only its place within the buffer, so an offset smaller than the
        // last one means a new pass. With 1000 frames, a last position of 2900 and an offset of
        // 50, wraps goes from 2 to 3 and the position becomes 3050.
        if (offset < channel.position % length)
            ++channel.wraps;
        channel.position = channel.wraps * length + offset;
    } else {
        // A source that has run out reports offset 0, so the larger value is kept and the position
        // does not fall back at the end.
        channel.position = std::max<std::int64_t>(channel.position, offset);
    }
    return channel.position;
}

void Audio::keepTime(Channel& channel, Millis now) {
    // Without a device a play keeps time on the application clock.
    if (device_ && channel.sound->buffer_)
        return;
    if (!channel.paused)
        channel.position += framesOf(now - channel.lastTick, channel.sound->rate());
    channel.lastTick = now;
}

bool Audio::runOut(Channel& channel, Millis now) {
    const Sound& sound = *channel.sound;
    keepTime(channel, now);
    const std::int64_t position = readPosition(channel);
    // Measured from the origin, not from the start of the sound. At 22050, a play that began at
    // frame 11025 with a duration of 500 ms ends at 22050.
    if (channel.duration && position - channel.origin >= framesOf(*channel.duration, sound.rate()))
        return true;
    if (device_ && sound.buffer_) {
        ALint state = AL_STOPPED;
        alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
        // tick does not ask about paused channels, so a stopped source here has played its queue
        // to the end. A looping one does not stop by itself.
        return state == AL_STOPPED;
    }
    // 1000 frames with 2 repeats end at position 3000.
    return channel.repeats != PlayOptions::FOREVER &&
           position >= sound.frames() * (channel.repeats + 1);
}

void Audio::tick(Millis now) {
    // Fades move on idle and paused channels too, because the volume belongs to the channel and
    // not to the play.
    for (Channel& channel : channels_) {
        if (!channel.fade)
            continue;
        const Fade fade = *channel.fade;
        // A fade from 1 to 0 that began at 1000 and takes 400 ms is a quarter done at 1100, which
        // gives a volume of 0.75.
        const double done =
            fade.time > 0 ? std::clamp((now - fade.start) / fade.time, 0.0, 1.0) : 1;
        channel.volume = fade.from + (fade.to - fade.from) * done;
        if (done >= 1)
            channel.fade.reset();
        apply(channel);
    }

    // Listeners are called after the bookkeeping, so that they may start new plays.
    std::vector<std::pair<int, Callback<void(const PlayEnd&)>>> ended;
    for (int number = 1; number <= CHANNELS; ++number) {
        Channel& channel = at(number);
        if (channel.sound && !channel.paused && runOut(channel, now))
            ended.emplace_back(number, finish(channel));
    }
    // A play cut off by its `duration` is also reported as completed; only stop and replacement
    // report false.
    for (const auto& [number, listener] : ended)
        listener(PlayEnd{.channel = number, .completed = true});
}

} // namespace wobbletrek
