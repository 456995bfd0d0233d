/// An image that plays named sequences of a sheet's frames.
#pragma once

#include "engine/display/shapes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Runtime;
class Sprite;

struct SpriteSequence {
    std::string name;
    std::vector<int> frames;
    /// Of one run through the frames.
    Millis time = 0;
    /// How many runs; 0 plays without end.
    int loopCount = 0;
};

struct SpriteEvent {
    enum class Phase { began, next, loop, ended };
    Phase phase;
    Sprite* target;
};

/// Stands on the first frame of its first sequence until it is played.
class Sprite : public Image {
public:
    Sprite(Runtime& runtime, ImageSheet sheet, std::vector<SpriteSequence> sequences);

    /// Stops on the first frame of that sequence; a name that it does not know changes nothing.
    void setSequence(std::string_view name);
    const std::string& sequence() const;
    /// The place within the sequence, from 1.
    int frame() const;

    /// Plays on from the present frame.
    void play();
    void pause() override;
    /// Plays on if `pause` stopped it while playing.
    void resume() override;
    bool isPlaying() const;

    Signal<void(const SpriteEvent&)> animation;

protected:
    void end() override;

private:
    const SpriteSequence* current() const;
    Millis frameTime() const;
    void step(Millis now);
    void showFrame();

    Runtime& runtime_;
    ImageSheet sheet_;
    std::vector<SpriteSequence> sequences_;
    std::size_t sequence_ = 0;
    /// Frames shown since the start of the sequence's first run, from 0.
    long shown_ = 0;
    /// When frame 0 of the first run began on the application clock, while playing.
    Millis base_ = 0;
    bool playing_ = false;
    bool began_ = false;
    bool finished_ = false;
    bool pausedWhilePlaying_ = false;
    /// How far into the sequence a pause stopped it, so that playing on loses no time.
    std::optional<Millis> pausedAt_;
    Listener ticks_;
};

} // namespace wobbletrek
