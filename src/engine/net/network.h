/// HTTP requests, downloads and host reachability, on libcurl's multi interface: nothing blocks a
/// frame, and every reply is delivered on the event thread from `Runtime::poll`.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/folder.h"
#include "engine/net/http.h"
#include "engine/system/clock.h"
#include "engine/system/folders.h"
#include "engine/system/settings.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class Runtime;

/// The path of the server time on the time host.
inline constexpr std::string_view SERVER_TIME_PATH = "/time.php";
/// How often a watched host is checked again.
inline constexpr Millis REACHABILITY_INTERVAL = 30'000;
inline constexpr Millis REACHABILITY_TIMEOUT = 5'000;

class Network {
public:
    using Id = int;

    /// Hosts come from `settings`, which must outlive the network, as must the rest.
    Network(Runtime& runtime, const Folders& folders, const Clock& clock, const Settings& settings);
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;
    ~Network();

    /// Sends a request; the reply comes to `callback` in a later frame, unless its owner has gone
    /// or the request was cancelled. A refused address is answered as an error, also later.
    Id request(HttpRequest request, ResponseCallback callback);

    /// As `request`, but the body goes to `file` in `folder`, which appears only once the whole
    /// body of a 2xx reply has arrived; until then an older file of that name stands. `began`
    /// hears once, in the frame the reply starts to arrive and before its answer, that the
    /// transfer is under way; a download refused or never answered does not begin.
    Id download(HttpRequest request, std::string_view file, Folder folder,
                ResponseCallback callback, Callback<void()> began = {});

    /// Ends a request or download; its callback is never called.
    void cancel(Id id);

    /// Requests, downloads and reachability checks under way or whose answer waits for a frame.
    int inFlight() const;
    bool busy() const { return inFlight() > 0; }

    /// Blocks up to `most` for network activity, so that a driver that runs frames as fast as it
    /// can does not spin while it waits for replies. Returns at once when an answer waits.
    void wait(Millis most);

    /// Reports the reachability of `host` ("name", "name:port" or an http(s) address) to
    /// `callback`: first as soon as it is known, then on every change. A host is checked by a
    /// connection to its port at once and every REACHABILITY_INTERVAL while it has listeners.
    /// An empty host is unreachable without any connection.
    void watchHost(std::string_view host, ReachabilityCallback callback);

    /// The last finding for a watched host; nothing before the first.
    std::optional<bool> reachable(std::string_view host) const;

    /// The address of a host setting's path: "https://host/path" when the host names no scheme.
    /// Nothing when the setting is unset.
    std::optional<std::string> address(std::string_view hostSetting, std::string_view path) const;

private:
    struct Transfer;
    struct Watcher {
        ReachabilityCallback callback;
        bool told = false;
    };
    struct Watched {
        std::vector<Watcher> watchers;
        std::optional<bool> reachable;
        bool changed = false;
        bool checking = false;
        std::optional<Millis> lastCheck;
    };

    void poll();
    Id start(std::unique_ptr<Transfer> transfer);
    void answerLater(std::unique_ptr<Transfer> transfer, HttpResponse response);
    void finish(Transfer& transfer, int result);
    /// Tells the downloads whose reply has started; false when the network went meanwhile.
    bool tellBegun();
    void deliver();
    void checkHosts();
    void probe(const std::string& host, Watched& watched);
    void release(Transfer& transfer);

    Runtime& runtime_;
    const Folders& folders_;
    const Clock& clock_;
    const Settings& settings_;
    void* multi_ = nullptr;
    Id last_ = 0;
    std::map<Id, std::unique_ptr<Transfer>> transfers_;
    std::vector<std::unique_ptr<Transfer>> answered_;
    std::map<std::string, Watched, std::less<>> hosts_;
    Owner owner_;
};

} // namespace wobbletrek
