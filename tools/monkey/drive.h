/// Steers a driver from another program: one command at a time, each answer awaited with patience.
#pragma once

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::steer {

/// A program started with no display, its standard error kept in a file.
struct Launch {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path errors;
};

/// A running driver: commands go to its input, its answer lines come back.
class Drive {
public:
    explicit Drive(const Launch& launch);
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    /// False once the driver no longer reads.
    bool send(std::string_view command);
    /// The next answer line; none when the driver ended or said nothing for `seconds`.
    std::optional<nlohmann::json> answer(double seconds);
    /// Sends `state` and awaits its line.
    std::optional<nlohmann::json> state(double seconds);
    /// Ends the input, as the end of a script does, and awaits the exit status.
    std::optional<int> finish(double seconds);
    /// Whether an answer failed to come in time, as opposed to the driver ending.
    bool stalled() const { return stalled_; }
    /// Resident memory now, in KiB; zero once the driver has gone.
    long residentKib() const;
    /// Every command sent, one a line: a script that repeats the drive.
    const std::string& transcript() const { return transcript_; }

private:
    std::optional<int> reap(double seconds);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::string transcript_;
    bool stalled_ = false;
    std::optional<int> status_;
};

/// A background program, such as the sandbox, ended with SIGTERM when this goes.
class Background {
public:
    explicit Background(const Launch& launch, const std::filesystem::path& output);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool running();

private:
    pid_t pid_ = -1;
};

/// The first line of a sanitizer's report in a program's standard error, if there is one.
std::optional<std::string> sanitizerReport(std::string_view errors);

/// The whole of a text file; empty when it cannot be read.
std::string slurp(const std::filesystem::path& file);

/// The folder of the running program, where the build puts its neighbours.
std::filesystem::path ownFolder();

} // namespace wobbletrek::steer
