#include "engine/platform/loop.h"

#include "engine/engine.h"
#include "engine/platform/pacer.h"
#include "engine/platform/single_instance.h"
#include "engine/platform/stop_signals.h"
#include "engine/platform/window.h"

#include <chrono>
#include <cstdio>

namespace wobbletrek {
namespace {

/// How often a suspended game looks for signals and later launches.
constexpr Millis SUSPENDED_NAP = 100;

Millis steadyNow() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

void handle(Engine& engine, const InputEvent& event) {
    std::visit(
        Overloaded{
            [&](const input::Touch& touch) {
                engine.touch(touch.phase, engine.viewport().toContent(touch.pixel), touch.id);
            },
            [&](const input::Key& key) {
                engine.key({.key = key.key,
                            .phase = key.down ? KeyEvent::Phase::down : KeyEvent::Phase::up});
            },
            [&](const input::Hidden&) { engine.suspend(); },
            [&](const input::Shown&) { engine.resume(); },
            [&](const input::Close&) { engine.close(); },
            [&](const input::Resized&) {},
            [&](const input::Exposed&) {
                // Running, the next frame paints it anyway; asleep, the game does not run, and
                // the picture of its last frame is painted again, unchanged.
                if (engine.suspended() && !engine.closed() && engine.window()->drawable())
                    engine.draw();
            },
        },
        event);
}

} // namespace

int runWindowed(Engine& engine, StopSignals& signals, SingleInstance* instance) {
    Window& window = *engine.window();
    FramePacer pacer(FRAME_TIME);
    Millis appTime = engine.runtime().now();
    Millis lastFrame = steadyNow();
    bool wasSuspended = false;
    pacer.restart(lastFrame);

    while (!engine.closed()) {
        if (signals.received()) {
            engine.close();
            break;
        }
        if (instance)
            for (std::string& address : instance->received()) {
                // The player launched the game again: it was behind other windows, or in the
                // task bar, and comes to the front.
                window.raise();
                engine.open(std::move(address));
            }
        if (engine.failure()) {
            engine.close();
            break;
        }

        const Millis wait = engine.suspended() ? SUSPENDED_NAP : pacer.untilDue(steadyNow());
        std::optional<InputEvent> event = wait > 0 ? window.wait(wait) : window.poll();
        for (; event && !engine.closed(); event = window.poll())
            handle(engine, *event);

        if (engine.suspended() || engine.closed()) {
            wasSuspended = true;
            continue;
        }
        const Millis now = steadyNow();
        if (wasSuspended) {
            // The clock stood still while the game slept.
            wasSuspended = false;
            lastFrame = now;
            pacer.restart(now);
        }
        if (pacer.untilDue(now) > 0 || !window.drawable())
            continue;
        appTime += now - lastFrame;
        lastFrame = now;
        engine.frame(appTime);
        engine.draw();
        pacer.ran(now);
    }
    if (engine.failure()) {
        std::fprintf(stderr, "wobbletrek: unhandled error: %s\n", engine.failure()->c_str());
        return 1;
    }
    return 0;
}

} // namespace wobbletrek
