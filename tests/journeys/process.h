/// Runs the game's programs from a test: their output, their status, and a folder of their own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::journeys {

/// A fresh folder for one test, removed afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

/// A running program whose output goes to files in a scratch folder.
class Process {
public:
    Process(std::vector<std::string> words, const std::filesystem::path& folder,
            std::vector<std::string> environment = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool running();
    void signal(int number);
    /// The exit status, or none if it has not ended within the time.
    std::optional<int> wait(double seconds);
    std::string out() const;
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path out_, err_;
};

/// Runs a program to its end, with standard input from a file when given.
Outcome run(std::vector<std::string> words, const std::filesystem::path& folder,
            std::vector<std::string> environment = {});

} // namespace wobbletrek::journeys
