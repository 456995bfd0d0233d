/// The sandbox of every online host on a free loopback port, and the settings that point the game
/// at it, for the journeys that need the network.
#pragma once

#include "journeys/process.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace wobbletrek::journeys {

// Keeps the sandbox program running as a child process for the life of the object and questions it
// over HTTP. Each request makes its own client, so the calls share only the port and the settings
// path.
class Sandbox {
public:
    explicit Sandbox(const Scratch& scratch)
        : settings_(scratch.path() / "settings.toml"),
          process_({SANDBOX_PROGRAM, "--port", "0", "--write-settings", settings_.string()},
                   scratch.path()) {
        // Port 0 leaves the choice of a free port to the system, so the number has to be read from
        // what the program prints.
        const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
        // 200 tries 25 ms apart give the start about 5 seconds. The settings file has to exist as
        // well as the port line, since journeys hand its path to the driver. On a timeout `port_`
        // stays 0, which a test must check before going on.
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
        // Members are destroyed after this body, so `process_` is still there to be signalled and
        // waited for.
        process_.signal(SIGTERM);
        process_.wait(5);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    int port() const { return port_; }
    const std::filesystem::path& settings() const { return settings_; }

    nlohmann::json get(const std::string& path) const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(5, 0);
        const auto reply = client.Get(path);
        // No reply gives a null value, and a body that is no JSON gives a discarded one instead of
        // an exception.
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    }
    /// A control request, such as a fault to stage.
    void post(const std::string& path) const {
        httplib::Client client("127.0.0.1", port_);
        client.Post(path);
    }
    nlohmann::json requests() const { return get("/sandbox/requests"); }
    /// The requests whose path is `path`.
    std::vector<nlohmann::json> requestsTo(const std::string& path) const {
        std::vector<nlohmann::json> found;
        // A null answer has no elements, so a failed request gives an empty list.
        for (const nlohmann::json& request : requests())
            if (request.value("path", "") == path)
                found.push_back(request);
        return found;
    }
    nlohmann::json activity(const std::string& kind) const {
        const nlohmann::json all = get("/sandbox/activity");
        return all.contains(kind) ? all[kind] : nlohmann::json::array();
    }

    /// A user token from the social network's login dialog, which the sandbox approves at once.
    std::string userToken() const {
        std::ifstream in(settings_);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::smatch id;
        if (!std::regex_search(text, id, std::regex("app_id = \"([0-9]+)\"")))
            return {};
        httplib::Client client("127.0.0.1", port_);
        const std::string app = id[1];
        const auto reply =
            client.Get("/dialog/oauth?response_type=token&client_id=" + app + "&redirect_uri=fb" +
                       app + "://authorize&scope=publish_stream");
        // The token is taken from the redirect's address, up to the next `&`:
        // `access_token=abc&x=1` gives `abc`.
        std::smatch token;
        const std::string location = reply ? reply->get_header_value("Location") : "";
        return std::regex_search(location, token, std::regex("access_token=([^&]+)"))
                   ? token[1].str()
                   : std::string();
    }

private:
    // Declared before `process_`, whose arguments are built from this path: members are
    // initialised in the order of declaration.
    std::filesystem::path settings_;
    Process process_;
    int port_ = 0;
};

} // namespace wobbletrek::journeys
