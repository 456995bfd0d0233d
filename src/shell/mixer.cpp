#include "shell/mixer.h"

#include <fmt/format.h>

namespace wobbletrek {
namespace {

bool isVolume(double volume) {
    return volume >= 0 && volume <= 1;
}

/// A count of plays in all as the device's count of repeats after the first.
int repeatsOf(int loops) {
    if (loops == SoundOptions::FOREVER)
        return PlayOptions::FOREVER;
    return loops > 0 ? loops - 1 : 0;
}

} // namespace

Audio* SoundHandle::audio() const {
    Mixer* mixer = mixer_.get();
    return mixer ? &mixer->audio() : nullptr;
}

void SoundHandle::stop() {
    Audio* device = audio();
    if (!device || !state_->channel)
        return;
    const int channel = *state_->channel;
    state_->channel.reset();
    device->stop(channel);
}

void SoundHandle::pause() {
    if (Audio* device = audio(); device && state_->channel)
        device->pause(*state_->channel);
}

void SoundHandle::resume() {
    if (Audio* device = audio(); device && state_->channel)
        device->resume(*state_->channel);
}

void SoundHandle::changePitch(double pitch) {
    if (Audio* device = audio(); device && state_->channel)
        device->setPitch(*state_->channel, pitch);
}

void SoundHandle::changePosition(double x, double y, double z) {
    if (Audio* device = audio(); device && state_->channel)
        device->setPosition(*state_->channel, mixer_->place(x, y, z));
}

Mixer::Mixer(Runtime& runtime, Audio& audio, Size content, LogSink log)
    : runtime_(runtime), audio_(audio), content_(content), log_(std::move(log)) {}

Mixer::~Mixer() {
    if (initialised_)
        destroy();
}

void Mixer::init(MixerOptions options) {
    if (initialised_)
        return;
    background_ = options.background;
    if (options.lazy)
        lazy_ = *options.lazy;
    autoVolume_ = 1;
    masterVolume_ = 1;
    reserved_ = 0;
    initialised_ = true;
}

void Mixer::destroy() {
    if (!initialised_)
        return;
    for (auto& [id, timer] : pending_)
        timer.cancel();
    pending_.clear();
    audio_.stop(0);
    // The reserved channels go back to the free plays at their full level.
    for (const auto& [name, channel] : channels_)
        audio_.setVolume(channel.index, 1);
    channels_.clear();
    while (!sounds_.empty())
        removeSound(sounds_.begin()->first);
    audio_.reserveChannels(0);
    reserved_ = 0;
    initialised_ = false;
}

bool Mixer::ready() const {
    if (!initialised_)
        log(MIXER_NOT_INITIALIZED);
    return initialised_;
}

bool Mixer::addSound(std::string_view id, SoundFile file) {
    if (!ready() || id.empty() || file.path.empty())
        return false;
    log(fmt::format("mixer.addSound: NEW SOUND: id={} path={} gain={}", id, file.path, file.gain));
    Sound& sound =
        sounds_.insert_or_assign(std::string(id), Sound{.file = std::move(file)}).first->second;
    if (!lazy_)
        sound.handle = audio_.load(sound.file.path);
    return true;
}

void Mixer::prefetchSounds() {
    if (!ready())
        return;
    for (const auto& [id, sound] : sounds_)
        if (!sound.handle)
            audio_.prefetch(sound.file.path);
}

void Mixer::removeSound(std::string_view id) {
    if (!ready())
        return;
    const auto found = sounds_.find(id);
    if (found == sounds_.end())
        return;
    if (found->second.handle)
        audio_.dispose(found->second.handle);
    else
        audio_.forget(found->second.file.path);
    sounds_.erase(found);
}

void Mixer::reserveChannel(std::string_view name) {
    if (!ready() || name.empty() || channels_.contains(name))
        return;
    reserved_ = audio_.reserveChannels(reserved_ + 1);
    channels_.emplace(std::string(name), Channel{.index = reserved_});
}

std::optional<SoundHandle> Mixer::play(std::string_view id, SoundOptions options) {
    if (!ready())
        return std::nullopt;
    const auto sound = sounds_.find(id);
    if (sound == sounds_.end())
        return std::nullopt;
    if (!sound->second.handle)
        sound->second.handle = audio_.load(sound->second.file.path);
    if (!sound->second.handle)
        return std::nullopt;
    if (options.channel && !find(*options.channel))
        return std::nullopt;

    SoundHandle handle(*this);
    if (options.delay > 0) {
        const int pending = ++lastPending_;
        pending_[pending] = runtime_.timers.performWithDelay(
            options.delay, guarded([this, pending, id = std::string(id), options, handle] {
                pending_.erase(pending);
                start(id, options, handle);
            }));
        return handle;
    }
    start(std::string(id), options, handle);
    return handle;
}

void Mixer::start(const std::string& id, const SoundOptions& options, SoundHandle handle) {
    const auto sound = sounds_.find(id);
    if (sound == sounds_.end() || !sound->second.handle)
        return;
    const double gain = sound->second.file.gain;
    const bool endless = options.loops == SoundOptions::FOREVER;

    Channel* named = options.channel ? find(*options.channel) : nullptr;
    if (options.channel && !named)
        return;
    if (named) {
        audio_.stop(named->index);
        clear(*named);
    }
    const int serial = named ? ++named->play : 0;
    const std::string channelName = options.channel.value_or("");
    Callback<void(const PlayEnd&)> ended = guarded(
        [this, endless, serial, channelName, listener = options.listener](const PlayEnd& end) {
            if (endless)
                return;
            if (Channel* channel = find(channelName); channel && channel->play == serial)
                clear(*channel);
            listener(end);
        });

    const std::optional<int> device =
        audio_.play(sound->second.handle, {.channel = named ? named->index : 0,
                                           .repeats = repeatsOf(options.loops),
                                           .duration = options.duration,
                                           .offset = options.offset.value_or(0),
                                           .onComplete = std::move(ended)});
    if (!device)
        return;
    if (named) {
        named->currentSound = id;
        audio_.setVolume(*device, vol2log(named->volume * gain));
    } else {
        audio_.setVolume(*device, 1);
        audio_.setSourceVolume(*device, vol2log(options.volume.value_or(autoVolume_) * gain));
    }
    audio_.setPitch(*device, options.pitch);
    audio_.setPosition(*device, place(options.x, options.y, options.z));
    handle.state_->channel = *device;
}

void Mixer::clear(Channel& channel) {
    channel.currentSound.reset();
}

void Mixer::stop(std::string_view name) {
    if (!ready())
        return;
    if (Channel* channel = find(name)) {
        clear(*channel);
        audio_.stop(channel->index);
    }
}

void Mixer::pause(std::string_view name) {
    if (!ready())
        return;
    if (const Channel* channel = find(name); channel && channel->currentSound)
        audio_.pause(channel->index);
}

void Mixer::resume(std::string_view name) {
    if (!ready())
        return;
    if (const Channel* channel = find(name); channel && channel->currentSound)
        audio_.resume(channel->index);
}

void Mixer::setChannelVolume(std::string_view name, double volume) {
    if (!ready() || !isVolume(volume))
        return;
    if (Channel* channel = find(name)) {
        channel->volume = volume;
        audio_.setVolume(channel->index, vol2log(volume * gainOf(channel->currentSound)));
    }
}

double Mixer::getChannelVolume(std::string_view name) const {
    if (!ready())
        return 0;
    const Channel* channel = find(name);
    return channel ? channel->volume : 0;
}

void Mixer::setAutoChannelVolume(double volume) {
    if (ready() && isVolume(volume))
        autoVolume_ = volume;
}

double Mixer::getAutoChannelVolume() const {
    return ready() ? autoVolume_ : 0;
}

void Mixer::setMasterVolume(double volume) {
    if (!ready() || !isVolume(volume))
        return;
    masterVolume_ = volume;
    audio_.setMasterVolume(vol2log(volume));
}

double Mixer::getMasterVolume() const {
    return ready() ? masterVolume_ : 0;
}

void Mixer::fade(std::string_view name, Millis time, double volume) {
    if (!ready())
        return;
    if (const Channel* channel = find(name); channel && channel->currentSound)
        audio_.fade(channel->index, time, vol2log(volume * gainOf(channel->currentSound)));
}

void Mixer::fadeIn(std::string_view name, Millis time) {
    if (!ready())
        return;
    const Channel* channel = find(name);
    if (!channel)
        return;
    audio_.setVolume(channel->index, 0);
    fade(name, time, channel->volume);
}

void Mixer::fadeOut(std::string_view name, Millis time) {
    fade(name, time, 0);
}

void Mixer::changePitch(std::string_view name, double pitch) {
    if (!ready())
        return;
    if (const Channel* channel = find(name); channel && channel->currentSound)
        audio_.setPitch(channel->index, pitch);
}

void Mixer::changePosition(std::string_view name, std::optional<double> x, std::optional<double> y,
                           double z) {
    if (!ready())
        return;
    if (const Channel* channel = find(name); channel && channel->currentSound)
        audio_.setPosition(channel->index, place(x, y, z));
}

std::optional<int> Mixer::channelIndex(std::string_view name) const {
    const Channel* channel = find(name);
    return channel ? std::optional(channel->index) : std::nullopt;
}

std::optional<std::string> Mixer::currentSound(std::string_view name) const {
    const Channel* channel = find(name);
    return channel ? channel->currentSound : std::nullopt;
}

std::optional<SoundFile> Mixer::soundFile(std::string_view id) const {
    const auto found = sounds_.find(id);
    return found == sounds_.end() ? std::nullopt : std::optional(found->second.file);
}

bool Mixer::isLoaded(std::string_view id) const {
    const auto found = sounds_.find(id);
    return found != sounds_.end() && found->second.handle;
}

SoundPosition Mixer::place(std::optional<double> x, std::optional<double> y, double z) const {
    const double halfWidth = content_.width / 2, halfHeight = content_.height / 2;
    return {.x = (x.value_or(halfWidth) - halfWidth) / halfWidth,
            .y = (y.value_or(halfHeight) - halfHeight) / halfHeight,
            .z = z};
}

Mixer::Channel* Mixer::find(std::string_view name) {
    const auto found = channels_.find(name);
    return found == channels_.end() ? nullptr : &found->second;
}

const Mixer::Channel* Mixer::find(std::string_view name) const {
    const auto found = channels_.find(name);
    return found == channels_.end() ? nullptr : &found->second;
}

double Mixer::gainOf(const std::optional<std::string>& id) const {
    if (!id)
        return 1;
    const auto found = sounds_.find(*id);
    return found == sounds_.end() ? 1 : found->second.file.gain;
}

void Mixer::log(std::string_view line) const {
    if (log_)
        log_(line);
}

} // namespace wobbletrek
