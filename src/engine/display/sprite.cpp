/*
 * Plays a sheet's frames by elapsed time, not by counting ticks. play sets base_, the moment at
 * which frame 0 would have begun, and listens to the runtime's poll signal; step turns the time
 * since base_ into shown_, changes the picture and tells the animation listeners. shown_ counts on
 * across loops and is wrapped only to choose a frame. A sequence without frames makes current
 * return null, and then nothing plays.
 */
#include "engine/display/sprite.h"

#include "engine/core/runtime.h"
#include "engine/display/texture.h"

#include <algorithm>

namespace wobbletrek {
namespace {

Size sizeOf(Box box) {
    return {box.width, box.height};
}

} // namespace

// The base class is built first, so the texture is read before the sheet is moved into sheet_.
Sprite::Sprite(Runtime& runtime, ImageSheet sheet, std::vector<SpriteSequence> sequences)
    : Image(sheet ? sheet->texture() : nullptr, {}, {}), runtime_(runtime),
      sheet_(std::move(sheet)), sequences_(std::move(sequences)) {
    if (sequences_.empty() && sheet_ && sheet_->frameCount() > 0) {
        // Without sequences a sprite plays all its frames, one a frame.
        SpriteSequence all{.name = "default"};
        for (int frame = 1; frame <= sheet_->frameCount(); ++frame)
            all.frames.push_back(frame);
        all.time = FRAME_TIME * sheet_->frameCount();
        sequences_.push_back(std::move(all));
    }
    showFrame();
}

const SpriteSequence* Sprite::current() const {
    return sequence_ < sequences_.size() && !sequences_[sequence_].frames.empty()
               ? &sequences_[sequence_]
               : nullptr;
}

Millis Sprite::frameTime() const {
    const SpriteSequence* sequence = current();
    if (!sequence || sequence->time <= 0)
        return FRAME_TIME;
    return sequence->time / static_cast<double>(sequence->frames.size());
}

void Sprite::showFrame() {
    const SpriteSequence* sequence = current();
    if (!sequence || !sheet_)
        return;
    const auto count = static_cast<long>(sequence->frames.size());
    // With frames {3, 4, 5} and shown_ at 7, 7 % 3 is 1, which picks frame 4 of the sheet.
    const Box box = sheet_->frame(sequence->frames[static_cast<std::size_t>(shown_ % count)]);
    show(box, sizeOf(box));
}

void Sprite::setSequence(std::string_view name) {
    const auto found = std::ranges::find(sequences_, name, &SpriteSequence::name);
    if (found == sequences_.end())
        return;
    sequence_ = static_cast<std::size_t>(found - sequences_.begin());
    shown_ = 0;
    playing_ = false;
    finished_ = false;
    pausedWhilePlaying_ = false;
    pausedAt_.reset();
    showFrame();
}

const std::string& Sprite::sequence() const {
    static const std::string none;
    return sequence_ < sequences_.size() ? sequences_[sequence_].name : none;
}

int Sprite::frame() const {
    const SpriteSequence* sequence = current();
    return sequence ? static_cast<int>(shown_ % static_cast<long>(sequence->frames.size())) + 1 : 1;
}

void Sprite::play() {
    const SpriteSequence* sequence = current();
    if (!sequence || expired())
        return;
    if (finished_) {
        // Played to its end: it begins again.
        shown_ = 0;
        finished_ = false;
        pausedAt_.reset();
        showFrame();
    }
    // Puts the start back by the time already played: with shown_ at 3 and 100 a frame, base_ is
    // now - 300, and step arrives at 3 again.
    base_ = runtime_.now() - pausedAt_.value_or(static_cast<double>(shown_) * frameTime());
    pausedAt_.reset();
    playing_ = true;
    began_ = false;
    pausedWhilePlaying_ = false;
    // The listener stays after a pause or the end, when step returns at once, so it is added only
    // if none is active.
    if (!ticks_.active())
        ticks_ = runtime_.poll.add(guarded([this](const FrameEvent& event) { step(event.time); }));
}

void Sprite::pause() {
    if (playing_)
        pausedAt_ = runtime_.now() - base_;
    pausedWhilePlaying_ = playing_;
    playing_ = false;
}

void Sprite::resume() {
    if (pausedWhilePlaying_)
        play();
}

bool Sprite::isPlaying() const {
    return playing_;
}

void Sprite::step(Millis now) {
    const SpriteSequence* sequence = current();
    if (!playing_ || !sequence)
        return;
    const auto count = static_cast<long>(sequence->frames.size());
    // -1 marks a sequence without end. Four frames played twice make 8, so reaching 9 ends it and
    // is held at 7, the last frame.
    const long total = sequence->loopCount > 0 ? count * sequence->loopCount : -1;
    long reached = static_cast<long>(std::floor((now - base_) / frameTime()));
    const bool ended = total >= 0 && reached >= total;
    if (ended)
        reached = total - 1;
    const long before = shown_;
    // A time before base_ would give a negative index, so the sprite stays on its first frame.
    shown_ = std::max(reached, 0L);
    if (shown_ != before)
        showFrame();

    // Listeners may remove the sprite: nothing of it is touched once it is gone.
    const Life life = this->life();
    const auto tell = [&](SpriteEvent::Phase phase) {
        if (life.alive())
            animation.emit({.phase = phase, .target = this});
    };
    if (!began_) {
        began_ = true;
        tell(SpriteEvent::Phase::began);
    }
    if (!life.alive())
        return;
    if (ended) {
        // Both flags are set before listeners hear of the end, so one of them may call play and
        // start again from frame 0.
        playing_ = false;
        finished_ = true;
        tell(SpriteEvent::Phase::ended);
    } else if (shown_ / count != before / count) {
        // Whole runs are compared: with four frames, going from 3 to 4 takes the quotient from 0
        // to 1.
        tell(SpriteEvent::Phase::loop);
    } else if (shown_ != before) {
        tell(SpriteEvent::Phase::next);
    }
}

void Sprite::end() {
    playing_ = false;
    ticks_.cancel();
    animation.clear();
    Image::end();
}

} // namespace wobbletrek
