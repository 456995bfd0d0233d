/// A real HTTP server on the loopback interface, on a free port of its own, for tests that talk
/// to the network.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace wobbletrek::testing {

/// Add the routes to `server`, then `start()`. A handler that reaches into its owner's members
/// wants this declared after them, so that it stops before they go.
class LoopbackServer {
public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() { stop(); }

    /// Binds a free port on 127.0.0.1 and returns once the server listens on its own thread.
    void start() {
        listening = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop that comes before the server listens is lost, and the join would wait for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (!thread.joinable())
            return;
        server.stop();
        thread.join();
    }

    int port() const { return listening; }
    /// "127.0.0.1:port", as a host setting without the scheme wants it.
    std::string host() const { return "127.0.0.1:" + std::to_string(listening); }
    std::string url(std::string_view path) const { return "http://" + host() + std::string(path); }

    httplib::Server server;

private:
    int listening = 0;
    std::thread thread;
};

} // namespace wobbletrek::testing
