/*
 * Runs keyed handlers from one enterFrame listener. The count of live entries decides about that
 * listener: the first live key adds it, and switching off the last one cancels it. An entry that
 * is switched off stays in the list without its handler, so a key that comes back keeps its old
 * place in the calling order.
 */
#include "shell/subscriber.h"

#include <algorithm>

namespace wobbletrek {

void Subscriber::subscribeToEvent(std::string_view key, Handler handler) {
    auto entry = std::ranges::find(entries_, key, &Entry::key);
    if (entry == entries_.end())
        entry = entries_.insert(entries_.end(), Entry{.key = std::string(key)});
    if (!entry->live) {
        entry->handler = std::move(handler);
        entry->live = true;
        ++amount_;
    }
    if (amount_ >= 1 && !dispatcher_.active())
        dispatcher_ =
            runtime_.enterFrame.add(guarded([this](const FrameEvent& event) { dispatch(event); }));
}

void Subscriber::unsubscribeToEvent(std::string_view key) {
    const auto entry = std::ranges::find(entries_, key, &Entry::key);
    if (entry == entries_.end())
        return;
    if (entry->live) {
        entry->live = false;
        entry->handler = {};
        --amount_;
    }
    if (amount_ <= 0)
        dispatcher_.cancel();
}

void Subscriber::dispose() {
    dispatcher_.cancel();
    entries_.clear();
    amount_ = 0;
}

bool Subscriber::isLive(std::string_view key) const {
    const auto entry = std::ranges::find(entries_, key, &Entry::key);
    return entry != entries_.end() && entry->live;
}

void Subscriber::dispatch(const FrameEvent& event) {
    // By key, since a handler may add keys or switch any key off, its own included.
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& entry : entries_)
        if (entry.live)
            keys.push_back(entry.key);
    for (const std::string& key : keys) {
        // Looked up again for each key, because an earlier handler may have grown or cleared the
        // vector and left an iterator dangling.
        const auto entry = std::ranges::find(entries_, key, &Entry::key);
        if (entry == entries_.end() || !entry->live)
            continue;
        // Called through a copy: the handler may unsubscribe its own key, which empties the stored
        // one while it is still running.
        const Handler handler = entry->handler;
        handler(event);
    }
}

} // namespace wobbletrek
