/// An X server of a test's own, so that a window journey needs no display around it.
#pragma once

#include "journeys/process.h"

#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

namespace wobbletrek::journeys {

class VirtualScreen {
public:
    /// `screen` is the server's WIDTHxHEIGHTxDEPTH.
    explicit VirtualScreen(const Scratch& scratch, const std::string& screen = "1280x800x24") {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        server_ = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                                     screen, "-nolisten", "tcp"},
            scratch.path());
        close(pipe[1]);
        std::string number;
        char digit;
        while (read(pipe[0], &digit, 1) == 1 && digit != '\n')
            number += digit;
        close(pipe[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualScreen() {
        if (server_)
            server_->signal(SIGTERM);
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    /// Empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<Process> server_;
    std::string name_;
};

} // namespace wobbletrek::journeys
