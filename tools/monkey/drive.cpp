/*
 * Runs child programs through posix_spawn and, for a driver, holds a conversation over two pipes.
 * A Drive writes command lines to the child's standard input and cuts what comes back into lines,
 * each tried as JSON; bytes beyond the first answer wait in `pending_` for the next call. Both
 * kinds of child are ended by polling waitpid, with SIGKILL as the last resort, and an ended child
 * is collected once, after which its process id is no longer signalled. Background uses the same
 * spawn but plain files instead of pipes.
 */
#include "drive.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace wobbletrek::steer {
namespace {

using Clock = std::chrono::steady_clock;

/// The environment without a display, so that the driver never opens a window.
std::vector<std::string> headless() {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view setting(*entry);
        // The equals sign is part of the match, so `DISPLAY=:0` is dropped while a variable that
        // merely starts with the same letters stays.
        if (!setting.starts_with("DISPLAY=") && !setting.starts_with("WAYLAND_DISPLAY="))
            kept.emplace_back(setting);
    }
    return kept;
}

// The list points into the strings of `words`, so these must neither change nor go away before the
// spawn has returned.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (std::string& word : words)
        list.push_back(word.data());
    list.push_back(nullptr);
    return list;
}

/// Starts a program with the given descriptors as its input and output. The pipes are made
/// close-on-exec, so that programs started at once by other threads never hold them open.
pid_t spawn(const Launch& launch, int input, int output, int errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps 0, 1 and 2 while
    // the originals close as its program starts.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    std::vector<std::string> words{launch.program.string()};
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = headless();
    auto argv = pointers(words);
    auto envp = pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + launch.program.string());
    return pid;
}

int openErrors(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + file.string());
    return fd;
}

// Folds both ways of ending into one number, as shells do: exit(3) gives 3, and an end by SIGKILL,
// signal 9, gives 137.
int decode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

Drive::Drive(const Launch& launch) {
    int toDriver[2], fromDriver[2];
    if (pipe2(toDriver, O_CLOEXEC) != 0 || pipe2(fromDriver, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    const int errors = openErrors(launch.errors);
    pid_ = spawn(launch, toDriver[0], fromDriver[1], errors);
    // The child has its own copies by now. Were the write end of its output left open here,
    // `answer` would never see the end of file when the driver dies.
    close(toDriver[0]);
    close(fromDriver[1]);
    close(errors);
    input_ = toDriver[1];
    output_ = fromDriver[0];
}

Drive::~Drive() {
    if (input_ >= 0)
        close(input_);
    // A single look without waiting: a driver still running here is killed, so one that should
    // close in peace needs `finish` first. A status that `finish` collected is remembered, and no
    // signal is sent.
    if (!reap(0)) {
        kill(pid_, SIGKILL);
        reap(5);
    }
    if (output_ >= 0)
        close(output_);
}

bool Drive::send(std::string_view command) {
    // Noted before it is written, so the transcript also holds a command the driver died on. The
    // program must ignore SIGPIPE, or writing to a dead driver would end it instead of returning
    // false.
    transcript_.append(command).push_back('\n');
    std::string line(command);
    line.push_back('\n');
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t wrote = write(input_, line.data() + sent, line.size() - sent);
        if (wrote <= 0)
            return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

std::optional<nlohmann::json> Drive::answer(double seconds) {
    // One deadline for the whole call: lines passed over and partial reads do not extend it.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Lines that are not JSON (none are expected) are passed over.
        for (std::size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
            // With `{"a":1}`, a newline and `{"b"` pending, the first object is returned and
            // `{"b"` stays until the rest of its line arrives.
            const std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (!parsed.is_discarded())
                return parsed;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            stalled_ = true;
            return std::nullopt;
        }
        pollfd watch{.fd = output_, .events = POLLIN, .revents = 0};
        if (poll(&watch, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        // End of file means the driver has gone, so `stalled_` stays false; that is how callers
        // tell an end from a hang.
        if (got <= 0)
            return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<nlohmann::json> Drive::state(double seconds) {
    if (!send("state"))
        return std::nullopt;
    return answer(seconds);
}

std::optional<int> Drive::finish(double seconds) {
    if (input_ >= 0) {
        close(input_);
        // Marked as closed, so that the destructor does not close the same number again after it
        // may have been given to another file.
        input_ = -1;
    }
    const auto status = reap(seconds);
    if (!status)
        stalled_ = true;
    return status;
}

// Looks before it checks the clock, so zero seconds still means one look. waitpid hands out a
// status once, hence `status_` keeps it for later calls.
std::optional<int> Drive::reap(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = decode(status);
        else if (Clock::now() >= end)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

long Drive::residentKib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // The kernel writes the figure as `VmRSS:`, blanks, a number and `kB`; stol skips the blanks
    // and stops at the unit.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return 0;
}

Background::Background(const Launch& launch, const std::filesystem::path& output) {
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = openErrors(output);
    const int errors = openErrors(launch.errors);
    pid_ = spawn(launch, nothing, out, errors);
    close(nothing);
    close(out);
    close(errors);
}

Background::~Background() {
    // After `running` has collected the program `pid_` is -1, and kill with -1 would signal every
    // process this user may signal.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // 500 looks 10 ms apart give the program about five seconds to end by itself.
    for (int tries = 0; tries < 500; ++tries) {
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
}

bool Background::running() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_)
        pid_ = -1;
    return pid_ > 0;
}

std::optional<std::string> sanitizerReport(std::string_view errors) {
    // The marks are tried in this order, so an earlier one in the list wins even where another
    // stands higher in the text.
    for (const std::string_view mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                        "runtime error:", "UndefinedBehaviorSanitizer"}) {
        const auto at = errors.find(mark);
        if (at == std::string_view::npos)
            continue;
        const auto start = errors.rfind('\n', at);
        const auto begin = start == std::string_view::npos ? 0 : start + 1;
        // On the last line without a newline, find gives npos and substr simply stops at the end
        // of the text.
        return std::string(errors.substr(begin, errors.find('\n', at) - begin));
    }
    return std::nullopt;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Follows the kernel's link to the executable, so the result depends neither on the working
// directory nor on how the program was called.
std::filesystem::path ownFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace wobbletrek::steer
