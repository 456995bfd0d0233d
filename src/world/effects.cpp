/*
 * Builds a halo from three ray pictures in shuffled order and turns them by the time that has
 * passed between frames. `start` registers a frame listener that feeds `step`, while `stop`,
 * `reset` and `pause` cancel it; that same listener is what `started` reads. `last_` carries the
 * time of one step to the next.
 */
#include "world/effects.h"

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "shell/utils.h"

#include <string>
#include <vector>

namespace wobbletrek {
namespace {

constexpr double RAY_SIZE = 256;
/// Half the first picture's width, which the size stands for.
constexpr double HALF_WIDTH = 128;
constexpr double RAY_OPACITY = 0.33;
constexpr std::array<double, 3> RAY_SCALES{1, 0.75, 0.5};
constexpr std::array<double, 3> RAY_ANGLES{0, 15, 25};
/// Degrees a millisecond at speed 1: the middle picture turns the other way.
constexpr std::array<double, 3> RAY_TURNS{0.01, -0.43 * 0.01, 0.31 * 0.01};

std::string rayFile(int number) {
    return "media/images/universal/fx/raylights/" + std::to_string(number) + ".png";
}

} // namespace

Raylights::Raylights(Display& display, Random& random, double size, RaylightOptions options)
    : runtime_(display.runtime()), speed_(options.speed) {
    std::vector<int> numbers{1, 2, 3};
    utils::shuffle(numbers, random);
    for (std::size_t i = 0; i < rays_.size(); ++i) {
        Image& ray = display.newImageRect(*this, rayFile(numbers[i]), RAY_SIZE, RAY_SIZE);
        ray.setColor(options.color);
        ray.scale(RAY_SCALES[i]);
        ray.setTransparency(RAY_OPACITY);
        ray.setAngle(RAY_ANGLES[i]);
        if (options.blend)
            ray.setBlendMode(*options.blend);
        rays_[i] = &ray;
    }
    // A `size` of 64 scales the group by 0.5, which leaves the three pictures 128, 96 and 64 wide.
    scale(size / HALF_WIDTH);
}

Raylights::~Raylights() {
    ticks_.cancel();
}

void Raylights::start() {
    if (started())
        return;
    pausedWhileTurning_ = false;
    // Time counts from here, so that the first step does not turn the pictures by the whole time
    // they stood still.
    last_ = runtime_.now();
    ticks_ =
        runtime_.enterFrame.add(guarded([this](const FrameEvent& event) { step(event.time); }));
}

void Raylights::stop() {
    pausedWhileTurning_ = false;
    ticks_.cancel();
}

void Raylights::reset() {
    stop();
    for (std::size_t i = 0; i < rays_.size(); ++i)
        rays_[i]->setAngle(RAY_ANGLES[i]);
}

void Raylights::pause() {
    if (!started())
        return;
    ticks_.cancel();
    // Set when a turning halo is paused, so that `resume` does not start one that `stop` had
    // ended.
    pausedWhileTurning_ = true;
}

void Raylights::resume() {
    if (pausedWhileTurning_)
        start();
}

void Raylights::step(Millis now) {
    // At speed 1, 100 ms turn the pictures by 1, -0.43 and 0.31 degrees.
    const Millis elapsed = now - last_;
    for (std::size_t i = 0; i < rays_.size(); ++i)
        rays_[i]->setAngle(rays_[i]->getAngle() + speed_ * RAY_TURNS[i] * elapsed);
    last_ = now;
}

} // namespace wobbletrek
