/// Callbacks that end with their owner: the only kind that the engine calls later.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace wobbletrek {

/// Tells whether an `Owner` still lives. A default one has never lived.
class Life {
public:
    Life() = default;
    bool alive() const { return flag_ && *flag_; }

private:
    friend class Owner;
    explicit Life(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<const bool> flag_;
};

/// A function tied to a life, on its way to becoming a `Callback`.
template <class Function>
struct Guarded {
    Life life;
    Function function;
};

template <class Signature>
class Callback;

/// Made by `Owner::guarded` alone, so a callback without an owner does not compile. Calling one
/// that is empty, or whose owner is gone, does nothing and gives a default result.
template <class Result, class... Args>
class Callback<Result(Args...)> {
public:
    Callback() = default;

    template <std::invocable<Args...> Function>
    Callback(Guarded<Function> guarded)
        : life_(std::move(guarded.life)), function_(share(std::move(guarded.function))) {}

    /// A function that has no use for the arguments may leave them out.
    template <std::invocable Function>
    requires(!std::invocable<Function, Args...>) Callback(Guarded<Function> guarded)
        : life_(std::move(guarded.life)),
          function_(share([bare = std::move(guarded.function)](Args...) mutable {
              return static_cast<Result>(bare());
          })) {}

    explicit operator bool() const { return life_.alive() && function_; }

    Result operator()(Args... args) const {
        if (!*this)
            return Result();
        // The function may replace or destroy this very callback.
        const auto running = function_;
        return (*running)(std::forward<Args>(args)...);
    }

private:
    using Stored = std::function<Result(Args...)>;
    static std::shared_ptr<const Stored> share(Stored function) {
        return std::make_shared<const Stored>(std::move(function));
    }

    Life life_;
    std::shared_ptr<const Stored> function_;
};

using Action = Callback<void()>;

/// What a registration belongs to. Derive from it, or hold one for a shorter span (an attempt).
class Owner {
public:
    Owner() = default;
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner() { revoke(); }

    Life life() const {
        if (!flag_)
            flag_ = std::make_shared<bool>(!expired_);
        return Life(flag_);
    }

    /// Ties `function` to this owner.
    template <class Function>
    Guarded<Function> guarded(Function function) const {
        return {life(), std::move(function)};
    }

    /// Ends every callback and weak handle given out so far; later ones work.
    void revoke() {
        if (flag_)
            *flag_ = false;
        flag_.reset();
    }

protected:
    /// Ends the owner's life for good, ahead of its destructor.
    void expire() {
        revoke();
        expired_ = true;
    }
    bool expired() const { return expired_; }

private:
    mutable std::shared_ptr<bool> flag_;
    bool expired_ = false;
};

/// Refers to an owner, usually a display object, and reads as null once that is gone.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T& target) : target_(&target), life_(target.life()) {}
    Weak(T* target) : target_(target), life_(target ? target->life() : Life()) {}

    T* get() const { return life_.alive() ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return life_.alive(); }
    void reset() { *this = Weak(); }

private:
    T* target_ = nullptr;
    Life life_;
};

} // namespace wobbletrek
