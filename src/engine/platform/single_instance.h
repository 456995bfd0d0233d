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

    /// What later launches finished handing over since the last call, oldest first. Never
    /// waits: a launch still writing is read on by the next calls.
    std::vector<std::string> received();

    /// The most hand-overs read at once; beyond it the oldest, which has said least of late, is
    /// dropped, so that silent connections cannot hold the descriptors.
    static constexpr std::size_t MOST_PENDING = 16;

private:
    SingleInstance(int lock, int listener, std::filesystem::path socket);

    /// A hand-over under way: its connection and what came so far.
    struct Pending {
        int fd;
        std::string address;
    };

    int lock_;
    int listener_;
    std::filesystem::path socket_;
    std::vector<Pending> pending_;
};

} // namespace wobbletrek
