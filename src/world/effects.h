/// Ray lights: a halo of three slowly counter-turning ray pictures behind a button, an icon or a
/// collected crystal.
#pragma once

#include "engine/core/signal.h"
#include "engine/display/group.h"

#include <array>
#include <optional>

namespace wobbletrek {

class Display;
class Image;
class Random;
class Runtime;

struct RaylightOptions {
    double speed = 1;
    Color color = WHITE;
    std::optional<BlendMode> blend;
};

/// Still until `start`; a pause keeps the angles and loses no time.
class Raylights : public Group {
public:
    /// Half its width, that of the unturned first picture, is `size`.
    Raylights(Display& display, Random& random, double size, RaylightOptions options = {});
    ~Raylights() override;

    void start();
    void stop();
    /// Stops and turns the pictures back to where they started.
    void reset();
    void pause() override;
    void resume() override;
    void dispose() override { stop(); }

    bool started() const { return ticks_.active(); }
    /// The three pictures, in the order they are drawn.
    const Image& ray(int place) const { return *rays_.at(static_cast<std::size_t>(place - 1)); }

    /// Turns the pictures by what has passed since the last step.
    void step(Millis now);

private:
    Runtime& runtime_;
    double speed_;
    std::array<Image*, 3> rays_{};
    Millis last_ = 0;
    bool pausedWhileTurning_ = false;
    Listener ticks_;
};

} // namespace wobbletrek
