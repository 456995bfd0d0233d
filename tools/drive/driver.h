/// Runs the driver's commands against the game, on a virtual clock that never waits for the wall.
#pragma once

#include "engine/engine.h"
#include "script.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <stdexcept>

namespace wobbletrek::drive {

/// A command that could not be done, with the reason.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Driver {
public:
    /// Answers go to `out`, each flushed.
    Driver(Engine& engine, std::ostream& out);

    /// Throws Failure.
    void execute(const Command& command);

private:
    using Words = std::vector<std::string>;

    /// One frame: the clock moves on by one frame's time.
    void step();
    void runFor(Millis span);
    void touch(TouchEvent::Phase phase, Vec2 at);
    void tap(Vec2 at);
    void swipe(double direction);

    void wait(const Words& words);
    void until(const Words& words);
    void press(const Words& words);
    void answer(const Words& words);
    void fly(const Words& words);
    void monkey(const Words& words);
    /// The menu's title page stands, where the back key closes the game.
    bool onTitle() const;
    void shot(const Words& words);
    /// The colour drawn at a point of the content area.
    void pixel(Vec2 at);
    void compare(const Words& words);
    void bench(const Words& words);
    void answerLine(const nlohmann::json& line);

    Engine& engine_;
    std::ostream& out_;
    /// The clock counts frames, so that it never drifts from whole frame times.
    Millis start_;
    long frames_ = 0;
    Millis clock_;
    /// Drawn from the seed, apart from the game's own chance, so that a script's monkeys repeat.
    Random chance_;
};

} // namespace wobbletrek::drive
