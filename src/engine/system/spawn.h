/// Starting helper programs of the desktop without a shell, and a stand-in for tests.
#pragma once

#include "engine/system/environment.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

/// Starts a program with its arguments as they stand; nothing in them is interpreted.
class Spawner {
public:
    virtual ~Spawner() = default;
    /// True when the program started. `argv[0]` is looked up on PATH.
    virtual bool spawn(const std::vector<std::string>& argv) = 0;
};

/// Runs programs with posix_spawnp and collects them once they end, so none lingers.
class ProcessSpawner : public Spawner {
public:
    ProcessSpawner() = default;
    ProcessSpawner(const ProcessSpawner&) = delete;
    ProcessSpawner& operator=(const ProcessSpawner&) = delete;
    ~ProcessSpawner() override;

    bool spawn(const std::vector<std::string>& argv) override;

private:
    void reap();
    std::vector<pid_t> children_;
};

/// The path of an executable `name` on the PATH of `environment`.
std::optional<std::filesystem::path> findOnPath(std::string_view name,
                                                const Environment& environment);

} // namespace wobbletrek
