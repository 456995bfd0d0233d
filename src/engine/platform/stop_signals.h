/// Hears SIGINT, SIGTERM and SIGHUP as a request to close, which the loop reads between frames.
#pragma once

namespace wobbletrek {

/// Blocks the signals for the whole process while it lives, so make it before any thread starts.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// True once one of them has come; it stays true.
    bool received();

private:
    int fd_ = -1;
    bool received_ = false;
};

} // namespace wobbletrek
