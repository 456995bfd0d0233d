#include "engine/platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace wobbletrek {
namespace {

constexpr const char* LOCK_FILE = "instance.lock";
constexpr const char* SOCKET_FILE = "instance.sock";
/// The longest address that a later launch may hand over.
constexpr std::size_t MOST_BYTES = 64 * 1024;

/// A socket's path must fit in a few dozen bytes; a longer one is reached through the folder's
/// descriptor instead.
struct SocketAddress {
    explicit SocketAddress(const std::filesystem::path& folder) {
        std::string path = (folder / SOCKET_FILE).string();
        if (path.size() >= sizeof address.sun_path) {
            folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + SOCKET_FILE;
        }
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    }
    ~SocketAddress() {
        if (folderFd >= 0)
            close(folderFd);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
    sockaddr_un address{};
    int folderFd = -1;
};

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::filesystem::path& folder) {
    const int lock = open((folder / LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return nullptr;
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        close(lock);
        return nullptr;
    }
    // The lock is ours, so a socket left there belongs to a game that has ended.
    const std::filesystem::path socketPath = folder / SOCKET_FILE;
    unlink(socketPath.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const SocketAddress address(folder);
    const mode_t mask = umask(0177);
    const bool bound = listener >= 0 && bind(listener, address.get(), sizeof address.address) == 0;
    umask(mask);
    if (!bound || listen(listener, 8) != 0) {
        // The game still runs alone, only without hearing later launches.
        if (listener >= 0)
            close(listener);
        return std::unique_ptr<SingleInstance>(new SingleInstance(lock, -1, socketPath));
    }
    chmod(socketPath.c_str(), 0600);
    return std::unique_ptr<SingleInstance>(new SingleInstance(lock, listener, socketPath));
}

bool SingleInstance::handOver(const std::filesystem::path& folder, const std::string& address) {
    constexpr int ATTEMPTS = 20;
    const SocketAddress where(folder);
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (connect(fd, where.get(), sizeof where.address) == 0) {
            const bool sent = writeAll(fd, address);
            close(fd);
            return sent;
        }
        close(fd);
        // The running game may be starting and not listen yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

SingleInstance::SingleInstance(int lock, int listener, std::filesystem::path socket)
    : lock_(lock), listener_(listener), socket_(std::move(socket)) {}

SingleInstance::~SingleInstance() {
    for (const Pending& held : pending_)
        close(held.fd);
    if (listener_ >= 0) {
        close(listener_);
        unlink(socket_.c_str());
    }
    close(lock_);
}

std::vector<std::string> SingleInstance::received() {
    std::vector<std::string> addresses;
    if (listener_ < 0)
        return addresses;
    for (int fd; (fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        if (pending_.size() >= MOST_PENDING) {
            close(pending_.front().fd);
            pending_.erase(pending_.begin());
        }
        pending_.push_back({.fd = fd, .address = {}});
    }
    // Each connection gives what it has now; one that has ended hands its address over whole.
    std::erase_if(pending_, [&](Pending& held) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(held.fd, buffer, sizeof buffer);
            if (got > 0 && held.address.size() + static_cast<std::size_t>(got) <= MOST_BYTES) {
                held.address.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got > 0) {
                // Longer than any address: the writer is shut out, so that one who keeps writing
                // never holds a frame up.
                close(held.fd);
                return true;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return false;
            close(held.fd);
            if (got == 0)
                addresses.push_back(std::move(held.address));
            return true;
        }
    });
    return addresses;
}

} // namespace wobbletrek
