/// The sandbox of every online host on a free loopback port, and the settings that point the game
/// at it, for the journeys that need the network.
#pragma once

#include "journeys/process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

namespace wobbletrek::journeys {

class Sandbox {
public:
    explicit Sandbox(const Scratch& scratch)
        : settings_(scratch.path() / "settings.toml"),
          process_({SANDBOX_PROGRAM, "--port", "0", "--write-settings", settings_.string()},
                   scratch.path()) {
        const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
        for (int tries = 0; tries < 200 && port_ == 0; ++tries) {
            std::smatch found;
            const std::string out = process_.out();
            if (std::regex_search(out, found, listening) && std::filesystem::exists(settings_))
                port_ = std::stoi(found[1]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Sandbox() {
        process_.signal(SIGTERM);
        process_.wait(5);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    int port() const { return port_; }
    const std::filesystem::path& settings() const { return settings_; }

private:
    std::filesystem::path settings_;
    Process process_;
    int port_ = 0;
};

} // namespace wobbletrek::journeys
