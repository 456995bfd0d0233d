/// The windowed game's main loop: 30 frames a second on the real clock.
#pragma once

namespace wobbletrek {

class Engine;
class SingleInstance;
class StopSignals;

/// Runs until the game has closed. Frames are evenly paced, and the loop sleeps between them and
/// while the game is suspended, during which the application clock stands still. Returns the exit
/// status: 1 after an unhandled error.
int runWindowed(Engine& engine, StopSignals& signals, SingleInstance* instance);

} // namespace wobbletrek
