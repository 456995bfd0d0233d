/*
 * Starts programs as child processes and collects what they print and how they end. A child writes
 * straight into files in the caller's folder, so no pipe can fill up and block it, and output can
 * be read while it still runs. The exit is noticed only by polling: running() reaps the child and
 * stores its status, and signal(), wait() and the destructor all go through it.
 */
#include "journeys/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace wobbletrek::journeys {
namespace {

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Shared by folders and output files, so two runs in one folder never overwrite each other's
// output.
int counter = 0;

} // namespace

// Needs a running test, because current_test_info() is null outside one.
Scratch::Scratch() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        std::filesystem::temp_directory_path() / ("journey-" + std::to_string(getpid()) + "-" +
                                                  test->name() + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

Scratch::~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path Scratch::write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // child opens it.
    std::ofstream(path_ / name) << text;
    return path_ / name;
}

Process::Process(std::vector<std::string> words, const std::filesystem::path& folder,
                 std::vector<std::string> environment) {
    const std::string tag = std::to_string(++counter);
    out_ = folder / ("out-" + tag);
    err_ = folder / ("err-" + tag);
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const std::string& setting : environment) {
            // "DISPLAY" removes that variable; "A=b=c" sets A to "b=c".
            const auto equals = setting.find('=');
            if (equals == std::string::npos)
                unsetenv(setting.c_str());
            else
                setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails; _exit keeps the child from running the test program's exit
        // handlers.
        _exit(127);
    }
}

Process::~Process() {
    if (running()) {
        signal(SIGKILL);
        wait(5);
    }
}

bool Process::running() {
    // Once reaped, the pid may be reused, so it must not be waited for or signalled again.
    if (status_ || pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A child ended by SIGKILL (9) gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

void Process::signal(int number) {
    if (running())
        kill(pid_, number);
}

std::optional<int> Process::wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return status_;
}

std::string Process::out() const {
    return slurp(out_);
}

std::string Process::err() const {
    return slurp(err_);
}

Outcome run(std::vector<std::string> words, const std::filesystem::path& folder,
            std::vector<std::string> environment) {
    Process process(std::move(words), folder, std::move(environment));
    constexpr double LONGEST = 100;
    const auto status = process.wait(LONGEST);
    // A timeout gives -1 with the output so far; the destructor then kills the child.
    return {.status = status.value_or(-1), .out = process.out(), .err = process.err()};
}

} // namespace wobbletrek::journeys
