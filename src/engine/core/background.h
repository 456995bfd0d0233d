/// Work done on one thread beside the game's, by key: files decoded before the frame that first
/// needs them. The game takes a result when it wants it; a job that has not started by then is
/// done on the spot, so that nothing waits behind a queue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace wobbletrek {

template <class Result>
class Background {
public:
    using Job = std::function<Result()>;

    /// Keeps at most `kept` results that nobody has taken, dropping the oldest. `leaving` runs on
    /// the worker's thread as it ends, for what a library keeps for each thread.
    explicit Background(std::size_t kept = SIZE_MAX, std::function<void()> leaving = {})
        : kept_(kept), leaving_(std::move(leaving)) {}
    ~Background() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    /// Queues the job, unless one under the key is queued, running or done.
    void ask(std::string key, Job job) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_ || known(key))
                return;
            queue_.emplace_back(std::move(key), std::move(job));
            if (!thread_.joinable())
                thread_ = std::thread([this] { work(); });
        }
        changed_.notify_all();
    }

    /// The result of the job under the key, which is then forgotten: waits while it runs, and
    /// runs it here if it has not started. None if it was never asked for.
    std::optional<Result> take(std::string_view key) {
        std::unique_lock lock(mutex_);
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->first == key) {
                Job job = std::move(it->second);
                queue_.erase(it);
                lock.unlock();
                return job();
            }
        }
        changed_.wait(lock, [&] { return running_ != key; });
        const auto found = done_.find(key);
        if (found == done_.end())
            return std::nullopt;
        std::optional<Result> result(std::in_place, std::move(found->second));
        done_.erase(found);
        std::erase(finished_, key);
        return result;
    }

    bool asked(std::string_view key) {
        const std::lock_guard lock(mutex_);
        return known(key);
    }

private:
    bool known(std::string_view key) const {
        if (running_ == key || done_.contains(key))
            return true;
        for (const auto& [queued, job] : queue_)
            if (queued == key)
                return true;
        return false;
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                if (leaving_)
                    leaving_();
                return;
            }
            auto [key, job] = std::move(queue_.front());
            queue_.pop_front();
            running_ = key;
            lock.unlock();
            Result result = job();
            lock.lock();
            done_.insert_or_assign(key, std::move(result));
            finished_.push_back(std::move(key));
            while (done_.size() > kept_) {
                done_.erase(finished_.front());
                finished_.pop_front();
            }
            running_.clear();
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::string, Job>> queue_;
    /// The key of the job under way, empty when none is.
    std::string running_;
    std::map<std::string, Result, std::less<>> done_;
    /// The keys of `done_`, oldest first.
    std::deque<std::string> finished_;
    std::size_t kept_;
    std::function<void()> leaving_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace wobbletrek
