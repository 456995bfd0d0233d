/// The engine's network in a test of its own: the test's server, a runtime on a virtual clock at
/// midday of 2026-06-21, folders in a scratch folder, no settings unless the test sets them, and
/// the frames that carry the replies.
#pragma once

#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/system/clock.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"
#include "engine/system/settings.h"

#include <chrono>

namespace wobbletrek::testing {

/// Where there is no server of the test's own.
struct NoServer {};

/// The server comes first so that it outlives the network: a connection the network keeps alive
/// would hold up the server's stop for seconds.
template <class Server = NoServer>
struct NetworkRig {
    /// Runs frames, as the game would, until `done` or `most` has passed on the wall clock.
    template <class Done>
    bool runUntil(Done done, std::chrono::milliseconds most = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            network.wait(20);
            runtime.runFrame(runtime.now() + FRAME_TIME);
        }
        return true;
    }

    Server server;
    ScratchFolder scratch;
    Runtime runtime;
    Folders folders{{.resources = scratch / "resources",
                     .documents = scratch / "documents",
                     .temporary = scratch / "tmp"}};
    VirtualClock clock{1'782'043'200'000.0, runtime};
    Settings settings;
    Network network{runtime, folders, clock, settings};
};

} // namespace wobbletrek::testing
