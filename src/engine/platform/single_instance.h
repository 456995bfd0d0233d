/// One game per documents folder: a later launch hands its address to the running game and ends.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

/// Holds a lock file and a socket, both only the user may open, in the documents folder.
class SingleInstance {
public:
    /// The claim of the first game, or none when another game holds the folder.
    static std::unique_ptr<SingleInstance> claim(const std::filesystem::path& folder);
    /// Gives the running game the address (empty when there is none). False when no game hears.
    static bool handOver(const std::filesystem::path& folder, const std::string& address);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// What later launches handed over since the last call, oldest first, without waiting.
    std::vector<std::string> received();

private:
    SingleInstance(int lock, int listener, std::filesystem::path socket);

    int lock_;
    int listener_;
    std::filesystem::path socket_;
};

} // namespace wobbletrek
