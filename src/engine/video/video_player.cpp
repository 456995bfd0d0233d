#include "engine/video/video_player.h"

#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/system/folders.h"

#include <fmt/core.h>

#include <cstring>

namespace wobbletrek {

VideoPlayer::VideoPlayer(const VideoServices& services, PictureListener onPicture)
    : services_(services), onPicture_(std::move(onPicture)) {
    services_.runtime.poll.add(
        owner_.guarded([this](const FrameEvent& event) { tick(event.time); }));
}

VideoPlayer::~VideoPlayer() {
    owner_.revoke();
    if (soundIsOurs())
        services_.audio.stop(*channel_);
}

bool VideoPlayer::load(std::string_view file, Folder folder) {
    if (soundIsOurs())
        services_.audio.stop(*channel_);
    channel_.reset();
    playing_ = false;
    video_.reset();
    sound_.reset();
    picture_.reset();
    const auto path = services_.folders.existing(file, folder);
    if (!path) {
        services_.missing.add(file);
        fail(fmt::format("{} is missing", file));
        return false;
    }
    path_ = *path;
    if (!open()) {
        services_.missing.add(file);
        return false;
    }
    if (video_->info().hasAudio) {
        std::string error;
        if (auto pcm = services_.audio.media().decodeAudio(path_, error))
            sound_ = services_.audio.load(std::move(*pcm));
        else
            fmt::print(stderr, "video: {} plays without its sound: {}\n", file, error);
    }
    return true;
}

bool VideoPlayer::open() {
    std::string error;
    video_ = services_.audio.media().openVideo(path_, error);
    if (!video_) {
        fail(fmt::format("{} does not open: {}", path_.filename().string(), error));
        return false;
    }
    const WtMediaVideoInfo& info = video_->info();
    size_ = {static_cast<double>(info.width), static_cast<double>(info.height)};
    frameTime_ = info.frameMillis > 0 ? info.frameMillis : FRAME_TIME;
    pending_.reset();
    finished_ = false;
    held_ = 0;
    lastPicture_ = 0;
    return true;
}

void VideoPlayer::fail(std::string error) {
    fmt::print(stderr, "video: {}\n", error);
    unreported_ = std::move(error);
    playing_ = false;
}

void VideoPlayer::play() {
    if (!video_ || playing_ || finished_)
        return;
    playing_ = true;
    start_ = services_.runtime.now() - held_;
    if (soundIsOurs())
        services_.audio.resume(*channel_);
    else
        startSound();
}

void VideoPlayer::startSound() {
    if (!sound_ || held_ >= sound_->length())
        return;
    channel_ = services_.audio.play(sound_, {.offset = held_});
    if (channel_)
        services_.audio.setSourceVolume(*channel_, muted_ ? 0 : 1);
}

bool VideoPlayer::soundIsOurs() const {
    return channel_ && sound_ && services_.audio.playing(*channel_) == sound_;
}

void VideoPlayer::pause() {
    if (!playing_)
        return;
    held_ = time();
    playing_ = false;
    if (soundIsOurs())
        services_.audio.pause(*channel_);
}

void VideoPlayer::stop() {
    pause();
    if (soundIsOurs())
        services_.audio.stop(*channel_);
    channel_.reset();
    if (video_ && (held_ > 0 || finished_))
        open();
}

void VideoPlayer::mute(bool muted) {
    muted_ = muted;
    if (soundIsOurs())
        services_.audio.setSourceVolume(*channel_, muted ? 0 : 1);
}

Millis VideoPlayer::time() const {
    return playing_ ? services_.runtime.now() - start_ : held_;
}

bool VideoPlayer::readAhead() {
    if (pending_)
        return true;
    if (!video_)
        return false;
    switch (video_->next()) {
    case MediaVideo::Read::picture: {
        const WtMediaFrame& frame = video_->picture();
        Pending next{.pixels = {.width = frame.width, .height = frame.height},
                     .time = frame.millis};
        const auto bytes = static_cast<std::size_t>(frame.width) * frame.height * 4;
        next.pixels.rgba.assign(frame.rgba, frame.rgba + bytes);
        pending_ = std::move(next);
        return true;
    }
    case MediaVideo::Read::end:
        return false;
    case MediaVideo::Read::fault:
        break;
    }
    fail(fmt::format("{} stopped decoding", path_.filename().string()));
    return false;
}

void VideoPlayer::tick(Millis now) {
    if (unreported_) {
        const VideoEvent event{.type = VideoEvent::Type::error,
                               .error = *std::exchange(unreported_, {})};
        events.emit(event);
        return;
    }
    if (!playing_)
        return;
    const Millis position = now - start_;

    // Behind the clock, only the latest picture that is due is shown.
    std::optional<Pending> due;
    while (readAhead() && pending_->time <= position) {
        due = std::move(pending_);
        pending_.reset();
    }
    if (due) {
        lastPicture_ = due->time;
        picture_ = std::make_shared<const Texture>(std::move(due->pixels));
        onPicture_(picture_);
    }
    if (unreported_ || pending_ || !playing_)
        return;
    if (position >= lastPicture_ + frameTime_) {
        playing_ = false;
        finished_ = true;
        held_ = position;
        events.emit(VideoEvent{.type = VideoEvent::Type::ended});
    }
}

} // namespace wobbletrek
