/// A local stand-in for every online service that the game speaks to, on the loopback interface:
/// the time service, the social network, the microblog, push registration, achievement icons and
/// the page-view beacon. It keeps what it is sent in memory, and can be told to misbehave.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::sandbox {

/// The port the sandbox takes unless told otherwise; 0 asks for any free one.
inline constexpr int DEFAULT_PORT = 47811;

enum class FaultKind {
    /// Answers an error status and an error body.
    refuse,
    /// Sends the reply's head, then drops the connection before the body.
    fail,
    /// Holds the reply back for a while, then answers as usual.
    stall,
};

/// A way to misbehave, for the requests whose path begins with `path` ("*" for every service).
struct Fault {
    FaultKind kind = FaultKind::refuse;
    std::string path = "*";
    int status = 503;
    int stallMs = 30'000;
    /// How many requests it spoils before it ends; none: all of them.
    std::optional<int> times;
};

/// "PATH" or "PATH=NUMBER" (the status of a refusal, the milliseconds of a stall).
std::optional<Fault> parseFault(FaultKind kind, std::string_view text);

/// The made-up accounts that the written settings name and the services check.
struct Accounts {
    std::string socialAppId = "1000000000001";
    std::string socialAppSecret = "sandbox-social-secret";
    std::string socialPageId = "2000000000002";
    std::string consumerKey = "sandbox-consumer-key";
    std::string consumerSecret = "sandbox-consumer-secret";
    std::string microblogUser = "wobbletrek";
    std::string pushAppCode = "SBX00-00000";
    std::string pushSenderId = "100000000000";
    std::string trackerAccount = "UA-00000000-1";
    std::string trackerHostName = "wobbletrek.example";
};

struct Config {
    int port = DEFAULT_PORT;
    int friends = 6;
    /// The host of the object addresses in the game's save, which friends' progress refers to.
    std::string objectHost = "wobbletrek.example";
    /// The Unix time the time service starts from; none: this machine's clock.
    std::optional<std::int64_t> time;
    /// Login and authorisation dialogs refuse, as a player who says no.
    bool denyLogins = false;
    std::vector<Fault> faults;
    Accounts accounts;
};

class Sandbox {
public:
    /// Each request's method and address go to `log`, one flushed line each, when given.
    explicit Sandbox(Config config, std::ostream* log = nullptr);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    /// Takes the port on 127.0.0.1; false when it cannot.
    bool bind();
    /// The port taken; 0 before `bind`.
    int port() const;
    /// "http://127.0.0.1:PORT".
    std::string address() const;

    /// Answers requests until `stop`; call after `bind`.
    void serve();
    /// `serve` on a thread of its own, which `stop` joins.
    void start();
    /// Ends `serve`, cuts stalls short and waits for them; safe from any thread.
    void stop();

    /// The settings file (TOML) that points every host of the game at this sandbox.
    std::string settingsText() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Writes `text` whole: a temporary name beside the file, then a rename. False on failure.
bool writeFile(const std::filesystem::path& file, std::string_view text);

} // namespace wobbletrek::sandbox
