/// One start of the game under the driver: commands in, answers out, and a stop without warning.
#pragma once

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::kills {

using Clock = std::chrono::steady_clock;

/// When the game is stopped: at a moment of the wall clock; at the n-th change the game makes in
/// its data folder, which lands the stop among the writes of a commit; or as it begins its n-th
/// write to the save, held at the opening of the journal, so that exactly n - 1 commits are kept.
struct StopAt {
    std::optional<Clock::time_point> moment;
    std::optional<int> change;
    std::optional<int> commit;
    /// Counts the writes from the player's confirming of this purchase or flight on, not from the
    /// start: the stop then falls among the writes that the purchase makes.
    std::optional<int> purchase;
};

struct GameOptions {
    std::filesystem::path driver;
    std::filesystem::path data;
    std::string device = "android";
    std::uint64_t seed = 1;
    /// Where the game's error output goes; beside the data folder when empty.
    std::filesystem::path errors;
};

class Game {
public:
    Game(const GameOptions& options, StopAt stop);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    /// Sends the commands, then `state`, and waits for its answer. None once the game has been
    /// stopped or has ended: `stopped()` and `status()` tell which.
    std::optional<nlohmann::json> ask(const std::string& commands);
    /// The purchase of `StopAt::purchase` is being confirmed: writes count from here.
    void arm() {
        armed_ = true;
        commits_ = 0;
    }
    /// Ends the input, as closing the window would, and waits for the end.
    void close();

    bool stopped() const { return stopped_; }
    /// The exit status once it has ended by itself; -1 while running or when killed.
    int status() const { return status_; }
    /// The signal that ended it, 0 when none did.
    int signal() const { return signal_; }
    std::string errors() const;
    /// Changes seen in the data folder so far.
    int changes() const { return changes_; }
    /// Writes to the save begun so far, when they are watched.
    int commits() const { return commits_; }

private:
    /// Waits for a line of output, watching the stop; false when there will be none.
    bool readLine(std::string& line, Clock::time_point patience);
    void stop();
    void reap(bool block);
    /// Lets every held opening go on, counting those of the journal; true once the stop is due.
    bool release();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int watch_ = -1;
    int guard_ = -1;
    std::filesystem::path errors_;
    StopAt stopAt_;
    std::string buffer_;
    bool stopped_ = false;
    bool ended_ = false;
    int status_ = -1;
    int signal_ = 0;
    int changes_ = 0;
    int commits_ = 0;
    bool armed_ = false;
};

} // namespace wobbletrek::kills
