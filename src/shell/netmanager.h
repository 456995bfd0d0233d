/// The game's one way onto the network: requests and downloads wait in a queue and leave one per
/// dispatch interval, in the order they were queued, so that a burst never floods the phone.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/folder.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/net/network.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class NetManager : public Owner {
public:
    using Id = int;

    /// The dispatch interval is 1000, 500 or 333.3 ms, drawn once from `random`.
    NetManager(Runtime& runtime, Network& network, Random& random);
    ~NetManager();

    /// Queues a request; nothing leaves before the next dispatch. Nothing is queued without an
    /// address, a method or a callback.
    std::optional<Id> request(HttpRequest request, ResponseCallback callback);
    /// As `request`, the body going to `file` in `folder`.
    std::optional<Id> download(HttpRequest request, std::string_view file, Folder folder,
                               ResponseCallback callback);
    /// Takes a request out of the queue, or ends it if it has left; its callback is never called.
    void cancel(Id id);

    /// The network watches hosts itself.
    static bool canDetectNetworkStatusChanges() { return true; }
    /// `callback` hears the host's reachability as soon as it is known and on every change.
    void setStatusListener(std::string_view host, ReachabilityCallback callback);

    Millis interval() const { return interval_; }
    /// Requests waiting for their turn.
    int queued() const { return static_cast<int>(queue_.size()); }
    /// Requests that have left and whose answer has not come yet.
    int inFlight() const { return static_cast<int>(sent_.size()); }

private:
    enum class Kind { request, download };
    struct Action {
        Id id;
        Kind kind;
        HttpRequest request;
        ResponseCallback callback;
        std::string file;
        Folder folder = Folder::temporary;
    };

    std::optional<Id> enqueue(Action action);
    void dispatch();
    void send(Action action);

    Runtime& runtime_;
    Network& network_;
    Millis interval_;
    Millis lastCheck_ = 0;
    Id last_ = 0;
    /// In the order queued; an action leaves the queue when it is handed to the network.
    std::deque<Action> queue_;
    /// Our id to the network's, for the actions whose answer is still to come.
    std::map<Id, Network::Id> sent_;
    Listener frameListener_;
};

} // namespace wobbletrek
