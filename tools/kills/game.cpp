/*
 * Runs the driver as a child process and kills it at a chosen point: a moment, a number of changes
 * in its data folder, or an opening of a journal there. The constructor sets up the watches and
 * forks; `ask` sends commands and waits for the state; `close` ends the input and drains the
 * output. Both wait in `readLine`, the one place where the stopping points are checked. `stopped_`
 * means the kill was sent, `ended_` that the process was reaped.
 */
#include "game.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wobbletrek::kills {
namespace {

/// A start and a few commands take a few seconds on the software renderer; this is a hang.
constexpr auto PATIENCE = std::chrono::seconds(120);
constexpr std::string_view START_DATE = "2026-06-21T12:00:00Z";

// Resets the caller's descriptor, so closing twice does nothing the second time.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

Game::Game(const GameOptions& options, StopAt stop) : stopAt_(stop) {
    std::filesystem::create_directories(options.data);
    // The default lies beside the data folder, not in it: `run/save` gives `run/save.errors`.
    // Error output there does not count as a change to the folder.
    errors_ = options.errors.empty()
                  ? options.data.parent_path() / (options.data.filename().string() + ".errors")
                  : options.errors;
    // Watching starts before the fork, so the game's first changes are seen. Non-blocking reads
    // let the draining loop stop once the queue is empty.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0)
        inotify_add_watch(watch_, options.data.c_str(),
                          IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO);

    // Opening a file in the folder waits for our answer: a write to the save begins by opening its
    // journal, and the game can be stopped right there.
    if (stop.commit) {
        // Permission events need a content class group; a plain notification group cannot hold an
        // opening back.
        guard_ =
            fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (guard_ < 0 || fanotify_mark(guard_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD,
                                        AT_FDCWD, options.data.c_str()) != 0)
            throw std::runtime_error("the folder cannot be guarded (this needs root)");
    }

    int in[2];
    int out[2];
    // Close-on-exec keeps the pipes' original ends out of the driver. If it inherited the writing
    // end of its own input, it would never see that input end. The copies made by `dup2` do not
    // carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes");
    const std::vector<std::string> words{options.driver.string(),
                                         "--data",
                                         options.data.string(),
                                         "--device",
                                         options.device,
                                         "--size",
                                         "1280x720",
                                         "--seed",
                                         std::to_string(options.seed),
                                         "--date",
                                         std::string(START_DATE)};
    pid_ = fork();
    if (pid_ == 0) {
        const int err = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if `execv` failed. `_exit` skips the exit handlers and stream buffers
        // copied from the parent.
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed here, reading the output reports its end once the game is gone.
    input_ = in[1];
    output_ = out[0];
}

Game::~Game() {
    if (!ended_) {
        stop();
        reap(true);
    }
    closeFd(input_);
    closeFd(output_);
    closeFd(watch_);
    closeFd(guard_);
}

// Answers the waiting openings and tells whether one of them was the point to stop at; the caller
// then reaps.
bool Game::release() {
    bool due = false;
    alignas(fanotify_event_metadata) char events[4096];
    for (ssize_t got; (got = ::read(guard_, events, sizeof events)) > 0;) {
        auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
        for (; FAN_EVENT_OK(event, got); event = FAN_EVENT_NEXT(event, got)) {
            // A queue overflow event carries no descriptor, so there is nothing to answer or
            // close.
            if (event->fd < 0)
                continue;
            char name[PATH_MAX] = {};
            // The event brings an open descriptor but no name; the link under /proc gives the
            // path.
            const auto link = "/proc/self/fd/" + std::to_string(event->fd);
            const ssize_t length = ::readlink(link.c_str(), name, sizeof name - 1);
            if (length > 0 &&
                std::string_view(name, static_cast<std::size_t>(length)).ends_with("-journal")) {
                // Openings count even before `armed_` is set. With `commit` 2 and no `purchase`,
                // the first journal opening passes and the second kills; with `purchase`, the kill
                // waits for the first opening from the second on that finds `armed_` set.
                ++commits_;
                // Stopped before the opening goes on, the game writes nothing more.
                if (stopAt_.commit && commits_ >= *stopAt_.commit && !due &&
                    (armed_ || !stopAt_.purchase)) {
                    stop();
                    due = true;
                }
            }
            // The opening that brought the kill is answered too; the signal is already pending
            // when the kernel lets it go.
            fanotify_response answer{.fd = event->fd, .response = FAN_ALLOW};
            if (::write(guard_, &answer, sizeof answer) < 0)
                std::perror("an opening of the game's cannot be let go");
            ::close(event->fd);
        }
    }
    return due;
}

std::string Game::errors() const {
    std::ifstream in(errors_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only sends the signal; `reap` collects the process. After reaping, the process number may belong
// to another process, hence the check of `ended_`.
void Game::stop() {
    if (ended_ || stopped_)
        return;
    ::kill(pid_, SIGKILL);
    stopped_ = true;
}

// Without `block` it returns at once if the game still runs, leaving `ended_` false.
void Game::reap(bool block) {
    if (ended_)
        return;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_)
        return;
    ended_ = true;
    if (WIFEXITED(status))
        status_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !(stopped_ && WTERMSIG(status) == SIGKILL))
        signal_ = WTERMSIG(status);
}

// Gives the next line without its newline, or false once the game is stopped or its output ends.
// Complete lines already buffered are handed out first, even after a stop.
bool Game::readLine(std::string& line, Clock::time_point patience) {
    for (;;) {
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        if (stopped_ || output_ < 0)
            return false;
        const auto now = Clock::now();
        if (now >= patience) {
            stop();
            reap(true);
            throw std::runtime_error("the game did not answer within two minutes");
        }
        // Sleeps no longer than the nearer of the two deadlines.
        auto until = patience;
        if (stopAt_.moment && *stopAt_.moment < until)
            until = *stopAt_.moment;
        if (stopAt_.moment && now >= *stopAt_.moment) {
            stop();
            reap(true);
            return false;
        }
        // `poll` ignores negative descriptors, so a missing watch or guard needs no case of its
        // own.
        pollfd waits[3] = {{.fd = output_, .events = POLLIN, .revents = 0},
                           {.fd = watch_, .events = POLLIN, .revents = 0},
                           {.fd = guard_, .events = POLLIN, .revents = 0}};
        // The cast drops fractions, so one is added: 2.7 ms left becomes 2, then a wait of 3,
        // instead of waking early and spinning.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        ::poll(waits, 3, static_cast<int>(wait.count()) + 1);
        // A game held at an opening cannot go on to answer until it is let go here.
        if (guard_ >= 0 && (waits[2].revents & POLLIN) && release()) {
            reap(true);
            return false;
        }
        if (watch_ >= 0 && (waits[1].revents & POLLIN)) {
            alignas(inotify_event) char events[4096];
            for (ssize_t got; (got = ::read(watch_, events, sizeof events)) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    // Events vary in length: a fixed head, then `len` bytes of name.
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    // Counts events, not files: creating a file and writing to it gives at least
                    // two.
                    ++changes_;
                }
            }
            // One drain may jump past the number, say from 3 to 7 with 5 wanted, so this is not a
            // test for equality.
            if (stopAt_.change && changes_ >= *stopAt_.change) {
                stop();
                reap(true);
                return false;
            }
        }
        if (waits[0].revents & (POLLIN | POLLHUP)) {
            char bytes[65536];
            const ssize_t got = ::read(output_, bytes, sizeof bytes);
            if (got <= 0) {
                closeFd(output_);
                reap(true);
                return false;
            }
            buffer_.append(bytes, static_cast<std::size_t>(got));
        }
    }
}

// Adds `state` after the commands and returns its reply, or nothing if the game ended or was
// stopped first.
std::optional<nlohmann::json> Game::ask(const std::string& commands) {
    if (stopped_ || ended_)
        return std::nullopt;
    const std::string text = commands + (commands.empty() ? "" : "\n") + "state\n";
    // A game that has ended leaves the pipe without a reader: the write fails and the read ends.
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t wrote = ::write(input_, text.data() + sent, text.size() - sent);
        if (wrote <= 0)
            break;
        sent += static_cast<std::size_t>(wrote);
    }
    const auto patience = Clock::now() + PATIENCE;
    for (std::string line; readLine(line, patience);) {
        if (line.starts_with("{")) {
            // Parses without throwing. Other output is skipped: a state is known by its `scene`
            // key, present even when null.
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (!parsed.is_discarded() && parsed.contains("scene"))
                return parsed;
        }
    }
    return std::nullopt;
}

void Game::close() {
    // The end of input is the end of the script, on which the driver closes the game. The stopping
    // points still apply while the output drains.
    closeFd(input_);
    std::string line;
    const auto patience = Clock::now() + PATIENCE;
    while (readLine(line, patience)) {
    }
    reap(true);
}

} // namespace wobbletrek::kills
