/*
 * Runs one HTTP server on the loopback interface that plays the game's online services. A request
 * first goes through `State::before`, which logs it, records it and applies a matching fault; then
 * its route answers, and the status is written back into the record. Paths under the control
 * prefix skip the recording and the faults, and change or read the shared state under its mutex.
 * The expected order is construct, `bind`, then `serve` or `start`, and finally `stop`.
 * `settingsText` writes the bound address into the game's settings, so it belongs after `bind`.
 */
#include "sandbox.h"

#include "engine/system/settings.h"
#include "service.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

namespace wobbletrek::sandbox {
namespace {

constexpr const char* LOOPBACK = "127.0.0.1";
constexpr std::string_view CONTROL = "/sandbox/";
// Stalls hold a worker each, so there are enough to stall every service at once and still serve.
constexpr std::size_t WORKERS = 48;

/// The request being answered on this worker, so the logger can note its status.
thread_local std::optional<std::size_t> currentRecord;

/// The log hides tokens and secrets, so a pasted log gives nothing away.
std::string maskedTarget(const httplib::Request& req) {
    // Rebuilds the query piece by piece and replaces only the values of the two secret names:
    // `a=1&access_token=xyz` is logged as `a=1&access_token=***`.
    std::string out = req.path;
    const std::string query = rawQuery(req);
    if (query.empty())
        return out;
    out += '?';
    bool first = true;
    for (std::string_view rest = query; !rest.empty();) {
        const auto end = rest.find('&');
        // When no `&` is left, `end` is npos and the piece is the whole remainder.
        std::string_view piece = rest.substr(0, end);
        const auto equals = piece.find('=');
        const auto name = piece.substr(0, equals);
        if (!first)
            out += '&';
        first = false;
        if (equals != std::string_view::npos && (name == "access_token" || name == "client_secret"))
            out += std::string(name) + "=***";
        else
            out += piece;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return out;
}

// Makes a basic TOML string. Only quotes and backslashes are escaped, so a value must not hold
// line breaks or other control characters.
std::string tomlString(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// Everything the handlers touch. They keep pointers and references into it, so it stays at one
// heap address for the sandbox's lifetime, and `shared` is declared before `server` so that it is
// destroyed after it.
struct Sandbox::State {
    Shared shared;
    std::ostream* log = nullptr;
    std::mutex logMutex;
    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Guards `stopping` alone. It is apart from `shared.mutex` so that a stalled request does not
    // hold up the handlers that need the shared state.
    std::mutex stopMutex;
    std::condition_variable stopped;
    bool stopping = false;

    void say(const std::string& line) {
        if (!log)
            return;
        // Workers log at the same time; the lock keeps their lines from mixing.
        const std::lock_guard lock(logMutex);
        *log << line << std::endl; // flushed: tests and scripts read it as it comes
    }

    /// Takes the first fault that matches the path, spending one of its uses.
    std::optional<Fault> faultFor(const std::string& path) {
        // Finding a fault and counting it down happen under one lock, so two requests cannot both
        // spend the same last use.
        const std::lock_guard lock(shared.mutex);
        for (auto it = shared.faults.begin(); it != shared.faults.end(); ++it) {
            // A prefix match, so a fault on `/pages` also hits `/pages/rate`. Faults are tried in
            // the order they were added.
            if (it->path != "*" && !path.starts_with(it->path))
                continue;
            // Copied first, because erasing the entry invalidates `it`. With `times` at 1, the
            // count drops to 0 and the entry goes, but this request still gets its fault.
            Fault fault = *it;
            if (it->times && --*it->times <= 0)
                shared.faults.erase(it);
            return fault;
        }
        return std::nullopt;
    }

    // Runs ahead of the routes. `Unhandled` lets the request go on to its route; `Handled` means
    // the reply is already decided here.
    httplib::Server::HandlerResponse before(const httplib::Request& req, httplib::Response& res) {
        say(req.method + " " + maskedTarget(req));
        // Worker threads are reused, so an index left from an earlier request must not receive the
        // status of this one.
        currentRecord.reset();
        // Control requests leave before the recording, so a test can read the record without
        // adding to it, and a fault on `*` cannot block the call that clears it.
        if (req.path.starts_with(CONTROL))
            return httplib::Server::HandlerResponse::Unhandled;
        {
            const std::lock_guard lock(shared.mutex);
            // The size before the append is the new entry's index. It stays right because entries
            // are only ever added at the end here.
            currentRecord = shared.requests.size();
            shared.requests.push_back({{"method", req.method},
                                       {"path", req.path},
                                       {"query", rawQuery(req)},
                                       {"body", req.body},
                                       {"status", nullptr}});
        }
        // `faultFor` locks the same mutex, which is not recursive, so the block above has to end
        // first.
        const auto fault = faultFor(req.path);
        if (!fault)
            return httplib::Server::HandlerResponse::Unhandled;
        switch (fault->kind) {
        case FaultKind::refuse:
            replyJson(res, fault->status,
                      {{"error",
                        {{"message", "The sandbox refuses this request."},
                         {"type", "SandboxFault"},
                         {"code", fault->status}}}});
            return httplib::Server::HandlerResponse::Handled;
        case FaultKind::fail: {
            // Noted before the reply is built: `note` keeps the first status, so the later calls
            // cannot replace this with a number.
            note("dropped");
            // The head goes out, then the connection closes with the promised body missing.
            constexpr std::size_t promised = 64;
            res.set_content_provider(
                promised, "application/json",
                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return httplib::Server::HandlerResponse::Handled;
        }
        case FaultKind::stall: {
            // Waiting releases `stopMutex`, so many requests can stall together. The predicate
            // ignores spurious wake-ups and ends the wait at once if `stop` has already run.
            std::unique_lock lock(stopMutex);
            stopped.wait_for(lock, std::chrono::milliseconds(fault->stallMs),
                             [this] { return stopping; });
            // After the wait the request goes on to its usual route, so the client gets a late but
            // ordinary answer.
            return httplib::Server::HandlerResponse::Unhandled;
        }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    // Fills in the status of the current request, and only while it is still null, so the first
    // caller wins. It takes `shared.mutex` itself and must not be called with that lock held.
    void note(const nlohmann::json& status) {
        if (!currentRecord)
            return;
        const std::lock_guard lock(shared.mutex);
        // A dropped reply is still logged by the server afterwards, as if it had been sent.
        if (*currentRecord < shared.requests.size() &&
            shared.requests[*currentRecord]["status"].is_null())
            shared.requests[*currentRecord]["status"] = status;
    }

    // Registers the routes that steer the sandbox and read back what it has seen. Each locks the
    // shared state for itself.
    void addControl() {
        server.Post("/sandbox/fault", [this](const httplib::Request& req, httplib::Response& res) {
            static const std::map<std::string, FaultKind> kinds{{"refuse", FaultKind::refuse},
                                                                {"fail", FaultKind::fail},
                                                                {"stall", FaultKind::stall}};
            const auto kind = kinds.find(req.get_param_value("kind"));
            // Without a path the fault applies to every service; fields not given keep the
            // defaults of `Fault`.
            Fault fault{.path = req.has_param("path") ? req.get_param_value("path") : "*"};
            // `std::stoi` throws on text without a leading number and on one too large for an int.
            // Either way the reply is 400 and no fault is added, since the append comes after this
            // block.
            try {
                if (kind == kinds.end())
                    throw std::invalid_argument("kind");
                fault.kind = kind->second;
                if (req.has_param("status"))
                    fault.status = std::stoi(req.get_param_value("status"));
                if (req.has_param("ms"))
                    fault.stallMs = std::stoi(req.get_param_value("ms"));
                if (req.has_param("times"))
                    fault.times = std::stoi(req.get_param_value("times"));
            } catch (const std::exception&) {
                replyJson(res, 400,
                          {{"error", "kind is refuse, fail or stall; status, ms and "
                                     "times are numbers"}});
                return;
            }
            const std::lock_guard lock(shared.mutex);
            shared.faults.push_back(fault);
            replyJson(res, 200, {{"faults", shared.faults.size()}});
        });
        server.Post("/sandbox/clear", [this](const httplib::Request&, httplib::Response& res) {
            const std::lock_guard lock(shared.mutex);
            // Only the faults go; the recorded requests, the activity, the clock and the login
            // switch stay as they are.
            shared.faults.clear();
            replyJson(res, 200, {{"faults", 0}});
        });
        // `now` sets the clock, `advance` moves it by that many seconds, and neither of them
        // returns it to the machine's own clock. If both are given, `now` wins.
        server.Post("/sandbox/time", [this](const httplib::Request& req, httplib::Response& res) {
            try {
                const std::lock_guard lock(shared.mutex);
                const auto now = std::chrono::steady_clock::now();
                if (req.has_param("now")) {
                    shared.timeBase = std::stoll(req.get_param_value("now"));
                } else if (req.has_param("advance")) {
                    // Time that has passed since the clock was set is folded into the new base:
                    // set to 1000, then advanced by 60 five seconds later, it becomes 1065.
                    const auto elapsed =
                        std::chrono::duration_cast<std::chrono::seconds>(now - shared.timeSetAt)
                            .count();
                    const auto base = shared.timeBase
                                          ? *shared.timeBase + elapsed
                                          : std::chrono::duration_cast<std::chrono::seconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count();
                    shared.timeBase = base + std::stoll(req.get_param_value("advance"));
                } else {
                    shared.timeBase.reset();
                }
                // Base and starting moment change together, otherwise the elapsed seconds would be
                // counted twice. A bad number throws before either has changed.
                shared.timeSetAt = now;
                replyJson(res, 200, {{"fixed", shared.timeBase.has_value()}});
            } catch (const std::exception&) {
                replyJson(res, 400, {{"error", "now and advance are whole seconds"}});
            }
        });
        server.Post("/sandbox/deny", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard lock(shared.mutex);
            // Only `0` turns the refusal off; another value, or no parameter at all, turns it on.
            shared.denyLogins = req.get_param_value("logins") != "0";
            replyJson(res, 200, {{"denyLogins", shared.denyLogins}});
        });
        server.Get("/sandbox/requests", [this](const httplib::Request&, httplib::Response& res) {
            const std::lock_guard lock(shared.mutex);
            // The record is turned into text inside this call, while the lock is still held, so
            // the reply is one consistent snapshot.
            replyJson(res, 200, shared.requests);
        });
        server.Get("/sandbox/activity", [this](const httplib::Request&, httplib::Response& res) {
            const std::lock_guard lock(shared.mutex);
            replyJson(res, 200, shared.activity);
        });
    }
};

// The first entry of a kind creates its array, because pushing to a null JSON value turns it into
// one. It takes no lock itself: the caller already holds it, and a second lock would deadlock.
void Shared::remember(const std::string& kind, nlohmann::json entry) {
    activity[kind].push_back(std::move(entry));
}

void replyJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void replyForm(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/x-www-form-urlencoded");
}

// Cuts the query from the raw target, so percent-escapes stay undecoded. It is empty both without
// a `?` and when nothing follows it.
std::string rawQuery(const httplib::Request& req) {
    const auto mark = req.target.find('?');
    return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

// Splits at the first `=`. For a stall, `/time.php=2000` gives that path and 2000 milliseconds;
// for the other kinds the number is the status. Without a number the default stays.
std::optional<Fault> parseFault(FaultKind kind, std::string_view text) {
    Fault fault{.kind = kind};
    const auto equals = text.find('=');
    fault.path = std::string(text.substr(0, equals));
    if (fault.path.empty())
        return std::nullopt;
    if (equals != std::string_view::npos) {
        int number = 0;
        const auto digits = text.substr(equals + 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The number must fill the rest of the text, so `500x`, an empty number and a negative one
        // are all refused.
        if (error != std::errc() || end != digits.data() + digits.size() || number < 0)
            return std::nullopt;
        (kind == FaultKind::stall ? fault.stallMs : fault.status) = number;
    }
    // Only an error status makes sense for a refusal; the default of 503 passes.
    if (kind == FaultKind::refuse && (fault.status < 400 || fault.status > 599))
        return std::nullopt;
    return fault;
}

Sandbox::Sandbox(Config config, std::ostream* log) : state_(std::make_unique<State>()) {
    auto& shared = state_->shared;
    shared.friends = makeFriends(config.friends);
    shared.faults = config.faults;
    shared.denyLogins = config.denyLogins;
    shared.timeBase = config.time;
    shared.timeSetAt = std::chrono::steady_clock::now();
    // Moved last, because the lines above still read from `config`.
    shared.config = std::move(config);
    state_->log = log;

    auto& server = state_->server;
    // The server takes ownership of the pool and deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(WORKERS); };
    // The handlers capture `this`, which is sound because a sandbox can be neither copied nor
    // moved.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return state_->before(req, res);
    });
    // The status is noted before the answer goes out, so that a client that asks for the record
    // straight after its answer finds it there; the logger, after the answer, only closes it.
    server.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        if (currentRecord)
            state_->note(res.status);
    });
    server.set_logger([this](const httplib::Request&, const httplib::Response& res) {
        if (currentRecord)
            state_->note(res.status);
        currentRecord.reset();
    });
    state_->addControl();
    // The Graph's catch-all path comes last, after the fixed addresses of the others.
    addServices(server, shared);
    addMicroblog(server, shared);
    addGraph(server, shared);
}

Sandbox::~Sandbox() {
    // The thread must be joined before `state_` goes: destroying a joinable `std::thread` ends the
    // program, and handlers still use the state.
    stop();
}

// Port 0 lets the system choose. A fixed port only reports success or failure, so that is turned
// into the port itself or -1 to share one check.
bool Sandbox::bind() {
    const int requested = state_->shared.config.port;
    const int port = requested == 0
                         ? state_->server.bind_to_any_port(LOOPBACK)
                         : (state_->server.bind_to_port(LOOPBACK, requested) ? requested : -1);
    if (port <= 0)
        return false;
    state_->port = port;
    // Written before any request is served, so handlers can read the address without the lock.
    state_->shared.address = fmt::format("http://{}:{}", LOOPBACK, port);
    return true;
}

int Sandbox::port() const {
    return state_->port;
}

std::string Sandbox::address() const {
    return state_->shared.address;
}

void Sandbox::serve() {
    // Blocks the calling thread until the server is stopped.
    state_->server.listen_after_bind();
}

// Waits up to about a second for the server to report that it is running, then returns either way.
void Sandbox::start() {
    state_->thread = std::thread([this] { serve(); });
    // Requests wait in the bound socket's backlog meanwhile, so this only keeps `stop` in order.
    for (int i = 0; i < 1000 && !state_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Sandbox::stop() {
    {
        // The flag changes under the lock so that a worker which has just checked it, but is not
        // yet asleep, cannot miss the wake-up.
        const std::lock_guard lock(state_->stopMutex);
        state_->stopping = true;
    }
    // Stalled workers are woken before the server stops, as its shutdown has to wait for them.
    state_->stopped.notify_all();
    state_->server.stop();
    // There is no thread to join if `serve` was called directly, or if an earlier `stop` has
    // joined it.
    if (state_->thread.joinable())
        state_->thread.join();
}

std::string Sandbox::settingsText() const {
    // The same accounts that the services check against, so the written settings and the sandbox
    // agree.
    const auto& a = state_->shared.config.accounts;
    const std::string home = address();
    const std::vector<std::pair<std::string_view, std::string>> entries{
        {setting::objectHost, home},
        {setting::makerHost, home},
        {setting::timeHost, home},
        {setting::pushHost, home},
        {setting::reachabilityHost, home},
        {setting::socialGraphHost, home},
        {setting::socialWebHost, home},
        {setting::microblogApiHost, home},
        {setting::microblogUploadHost, home},
        {setting::analyticsHost, home},
        {setting::socialAppId, a.socialAppId},
        {setting::socialAppSecret, a.socialAppSecret},
        {setting::socialPageId, a.socialPageId},
        {setting::microblogConsumerKey, a.consumerKey},
        {setting::microblogConsumerSecret, a.consumerSecret},
        {setting::microblogCallback, home + "/microblog/callback"},
        {setting::microblogUser, a.microblogUser},
        {setting::pushAppCode, a.pushAppCode},
        {setting::pushSenderId, a.pushSenderId},
        {setting::interstitialIosId, "sandbox-interstitial-ios"},
        {setting::interstitialIosSignature, "sandbox-signature-ios"},
        {setting::interstitialIosBundle, "com.mossquay.wobbletrek"},
        {setting::interstitialAndroidId, "sandbox-interstitial-android"},
        {setting::interstitialAndroidSignature, "sandbox-signature-android"},
        {setting::interstitialAndroidBundle, "com.mossquay.wobbletrek"},
        {setting::videoAdsIosId, "sandbox-video-ios"},
        {setting::videoAdsAndroidId, "sandbox-video-android"},
        {setting::trackerAccount, a.trackerAccount},
        {setting::trackerHostName, a.trackerHostName},
        {setting::iosRatePage, home + "/pages/rate"},
        {setting::androidRatePage, home + "/pages/rate"},
        {setting::iosSocialPage, home + "/pages/social"},
        {setting::androidSocialPage, home + "/pages/social"},
        {setting::newsletterAddress, "newsletter@wobbletrek.example"},
        {setting::scorePictureAddress, home + "/pages/score.png"},
        {setting::supportEmail, "support@wobbletrek.example"},
        {setting::gameNetworkLeaderboard, "classic"},
    };

    // Grouped by table, in the order the tables first appear above.
    std::vector<std::pair<std::string, std::string>> tables;
    for (const auto& [name, value] : entries) {
        // Splits at the last dot: a name `a.b.c` becomes key `c` in table `a.b`. Names are
        // therefore expected to hold a dot.
        const auto dot = name.rfind('.');
        const std::string table(name.substr(0, dot));
        const std::string line = fmt::format("{} = {}\n", name.substr(dot + 1), tomlString(value));
        // TOML does not allow a table to be opened twice, so lines of one table are gathered even
        // when their entries lie apart. A vector is searched instead of a map to keep the order.
        auto found = std::find_if(tables.begin(), tables.end(),
                                  [&](const auto& t) { return t.first == table; });
        if (found == tables.end())
            tables.emplace_back(table, line);
        else
            found->second += line;
    }
    std::string text =
        fmt::format("# Written by wobbletrek-sandbox: every online service of the game on {}.\n"
                    "# Valid while that sandbox runs; the accounts are made up.\n",
                    home);
    for (const auto& [table, lines] : tables)
        text += fmt::format("\n[{}]\n{}", table, lines);
    return text;
}

bool writeFile(const std::filesystem::path& file, std::string_view text) {
    std::error_code error;
    // A bare file name has no parent to create. If creating the directory fails, opening the file
    // below fails too, and that is what returns false.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    // Staying in the same directory keeps the rename within one file system, so readers find
    // either the old file or the complete new one.
    const auto temporary = std::filesystem::path(file).concat(".partial");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings buffered write errors to light; a failed open or write ends here as
        // well. The block then closes the stream before the file is renamed.
        if (!out.flush())
            return false;
    }
    // Rights are narrowed to the owner before the rename, since the text may carry account
    // secrets.
    std::filesystem::permissions(
        temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    std::filesystem::rename(temporary, file, error);
    return !error;
}

} // namespace wobbletrek::sandbox
