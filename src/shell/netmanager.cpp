/*
 * Queues requests and downloads, then hands them to the network one at a time from a frame
 * listener. Both public calls build an action for `enqueue`, which gives it an id; `dispatch`
 * later takes the oldest and `send` passes it on. An id is therefore first found in `queue_` and
 * afterwards in `sent_`, which is why `cancel` looks in both.
 */
#include "shell/netmanager.h"

#include <algorithm>

namespace wobbletrek {

NetManager::NetManager(Runtime& runtime, Network& network, Random& random)
    : runtime_(runtime), network_(network), interval_(1000.0 / random.random(1, 3)) {}

NetManager::~NetManager() {
    // Queued actions need no call here, since the network has not been given them yet.
    for (const auto& [id, sent] : sent_)
        network_.cancel(sent);
}

std::optional<NetManager::Id> NetManager::request(HttpRequest request, ResponseCallback callback) {
    return enqueue({.id = 0,
                    .kind = Kind::request,
                    .request = std::move(request),
                    .callback = std::move(callback)});
}

std::optional<NetManager::Id> NetManager::download(HttpRequest request, std::string_view file,
                                                   Folder folder, ResponseCallback callback) {
    // Refused before `enqueue`, so this does not start the pace, whereas an empty address does.
    if (file.empty())
        return std::nullopt;
    return enqueue({.id = 0,
                    .kind = Kind::download,
                    .request = std::move(request),
                    .callback = std::move(callback),
                    .file = std::string(file),
                    .folder = folder});
}

std::optional<NetManager::Id> NetManager::enqueue(Action action) {
    // The pace holds from the first request on, also through quiet times.
    if (!frameListener_.active())
        frameListener_ = runtime_.enterFrame.add(guarded([this] { dispatch(); }));
    if (action.request.url.empty() || action.request.method.empty() || !action.callback)
        return std::nullopt;
    // Replaces the placeholder 0 from the callers; the first id given out is 1.
    action.id = ++last_;
    queue_.push_back(std::move(action));
    return last_;
}

void NetManager::cancel(Id id) {
    if (const auto sent = sent_.find(id); sent != sent_.end()) {
        network_.cancel(sent->second);
        sent_.erase(sent);
        return;
    }
    // An id that is unknown or already answered matches nothing, and the call has no effect.
    std::erase_if(queue_, [id](const Action& action) { return action.id == id; });
}

void NetManager::setStatusListener(std::string_view host, ReachabilityCallback callback) {
    network_.watchHost(host, std::move(callback));
}

void NetManager::dispatch() {
    const Millis now = runtime_.now();
    if (lastCheck_ + interval_ > now)
        return;
    // Moves on even when the queue is empty. With an interval of 500, a check at 1000 that finds
    // nothing makes a request queued at 1010 wait for the first frame from 1500 on.
    lastCheck_ = now;
    if (queue_.empty())
        return;
    Action action = std::move(queue_.front());
    queue_.pop_front();
    send(std::move(action));
}

void NetManager::send(Action action) {
    const Id id = action.id;
    // The answer clears the entry before the caller hears it, so that nothing finished stays.
    ResponseCallback answer =
        guarded([this, id, callback = std::move(action.callback)](const HttpResponse& response) {
            sent_.erase(id);
            callback(response);
        });
    const Network::Id sent = action.kind == Kind::request
                                 ? network_.request(std::move(action.request), std::move(answer))
                                 : network_.download(std::move(action.request), action.file,
                                                     action.folder, std::move(answer));
    sent_[id] = sent;
}

} // namespace wobbletrek
