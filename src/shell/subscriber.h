/// Frame handlers under string keys that share one listener: a key can be switched on and off many
/// times in a scene, and the listener exists only while a key is live.
#pragma once

#include "engine/core/runtime.h"

#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Subscriber : public Owner {
public:
    using Handler = Callback<void(const FrameEvent&)>;

    explicit Subscriber(Runtime& runtime) : runtime_(runtime) {}

    /// A key that is live already keeps its first handler.
    void subscribeToEvent(std::string_view key, Handler handler);
    void unsubscribeToEvent(std::string_view key);
    /// Forgets every key.
    void dispose();

    bool isLive(std::string_view key) const;
    int amount() const { return amount_; }

private:
    struct Entry {
        std::string key;
        Handler handler;
        bool live = false;
    };

    void dispatch(const FrameEvent& event);

    Runtime& runtime_;
    Listener dispatcher_;
    std::vector<Entry> entries_;
    int amount_ = 0;
};

} // namespace wobbletrek
