/// An image that plays named sequences of a sheet's frames.
#pragma once

#include "engine/display/shapes.h"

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
    bool isPlaying() const;

    Signal<void(const SpriteEvent&)> animation;
};

} // namespace wobbletrek
