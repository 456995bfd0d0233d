/// A list of listeners that may change, or go away, while it is being called.
#pragma once

#include "engine/core/callback.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace wobbletrek {

/// Names one registration. Dropping the handle leaves the listener in place until its owner ends.
class Listener {
public:
    Listener() = default;

    /// True from `Signal::add` until `cancel`.
    bool active() const {
        const auto entry = entry_.lock();
        return entry && !entry->cancelled;
    }

    void cancel() {
        if (const auto entry = entry_.lock())
            entry->cancelled = true;
        entry_.reset();
    }

private:
    template <class>
    friend class Signal;
    struct Entry {
        bool cancelled = false;
    };
    explicit Listener(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<Entry> entry_;
};

template <class Signature>
class Signal;

/// Calls its listeners in the order of registration; one added meanwhile waits for the next event.
/// Where listeners answer with a flag, the first `true` handles the event and ends the walk.
template <class Result, class... Args>
class Signal<Result(Args...)> {
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { clear(); }

    Listener add(Callback<Result(Args...)> callback) {
        if (!state_)
            state_ = std::make_shared<State>();
        // A signal that seldom fires must not pile up the dead; sweeping only before the list
        // would grow keeps adding O(1) on average.
        if (state_->slots.size() == state_->slots.capacity())
            state_->sweep();
        auto slot = std::make_shared<Slot>();
        slot->callback = std::move(callback);
        state_->slots.push_back(slot);
        return Listener(slot);
    }

    Result emit(Args... args) const {
        if (!state_)
            return Result();
        const Walk walk(state_);
        const auto& slots = walk.state->slots;
        for (std::size_t i = 0, end = slots.size(); i < end; ++i) {
            if (slots[i]->cancelled)
                continue;
            if constexpr (std::is_void_v<Result>)
                slots[i]->callback(args...);
            else if (slots[i]->callback(args...))
                return true;
        }
        return Result();
    }

    void clear() {
        if (!state_)
            return;
        for (const auto& slot : state_->slots)
            slot->cancelled = true;
        state_.reset();
    }

    /// How many listeners would hear an event now.
    int count() const {
        return state_ ? static_cast<int>(std::ranges::count_if(state_->slots, &Slot::live)) : 0;
    }

private:
    struct Slot : Listener::Entry {
        Callback<Result(Args...)> callback;
        bool live() const { return !cancelled && callback; }
    };

    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        int walks = 0;
        void sweep() {
            if (walks == 0)
                std::erase_if(slots, [](const auto& slot) { return !slot->live(); });
        }
    };

    /// Keeps the list alive and its places fixed for as long as an event is under way.
    struct Walk {
        explicit Walk(std::shared_ptr<State> walked) : state(std::move(walked)) { ++state->walks; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        ~Walk() {
            --state->walks;
            state->sweep();
        }
        std::shared_ptr<State> state;
    };

    std::shared_ptr<State> state_;
};

} // namespace wobbletrek
