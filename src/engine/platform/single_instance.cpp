#include "engine/platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace wobbletrek {
namespace {

constexpr const char* LOCK_FILE = "instance.lock";
constexpr const char* SOCKET_FILE = "instance.sock";
/// The longest address that a later launch may hand over.
constexpr std::size_t MOST_BYTES = 64 * 1024;
/// How long the running game waits for a launch to finish writing its address.
constexpr int READ_TIMEOUT_MS = 250;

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
    for (int fd; (fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        const timeval timeout{.tv_sec = 0, .tv_usec = READ_TIMEOUT_MS * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string address;
        char buffer[4096];
        for (ssize_t got;
             address.size() < MOST_BYTES && (got = read(fd, buffer, sizeof buffer)) > 0;)
            address.append(buffer, static_cast<std::size_t>(got));
        close(fd);
        addresses.push_back(std::move(address));
    }
    return addresses;
}

} // namespace wobbletrek
