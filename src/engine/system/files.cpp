/*
 * Replaces files by writing a temporary sibling and renaming it into place, and reads, lists and
 * removes them by name. Files asks Folders to turn a name into a path, leaves the disk work to
 * writeWhole and readWhole, and keeps the latest outcome of a write or removal in lastError_. At
 * start-up prepareDataFolders sends a small probe file through the same writeWhole. Failures
 * travel as optional text, where nothing means success; only folder preparation throws.
 */
#include "engine/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

namespace wobbletrek {
namespace {

std::string reason(int error) {
    return std::strerror(error);
}

/// Closes a descriptor at the end of a scope.
class Descriptor {
public:
    // Takes ownership of the descriptor. A negative one from a failed open is accepted and simply
    // not closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    /// Closes now, so that an error of the close itself is seen.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    // Becomes -1 once closed, so the destructor cannot close a number that has since been given to
    // another file.
    int fd_;
};

// writeWhole reports its reason as text, so a full disk or an exhausted quota is recognised by
// comparing with the same strerror wording.
bool isOutOfRoom(const std::string& failure) {
    return failure == reason(ENOSPC) || failure == reason(EDQUOT);
}

// A rename lasts through a crash only once its folder is synced. A bare file name has an empty
// parent path, which stands for the current folder.
bool syncFolder(const std::filesystem::path& folder) {
    const Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// Gives names such as ".save.json.1a2b3c4d.part". Files::list hides unfinished writes by the
// leading dot and the ".part" ending, so the two must change together.
std::string temporaryName(const std::filesystem::path& path) {
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::random_device device;
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += DIGITS[device() % DIGITS.size()];
    return "." + path.filename().string() + "." + suffix + ".part";
}

// A single write may take fewer bytes than asked, so the loop goes on with the rest, and a
// signal's interruption is retried. On false, errno still holds the cause.
bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Whether the folder exists must be asked before creating it. The mode is set by chmod afterwards
// because create_directories uses default permissions narrowed by the umask.
void makeFolder(const std::filesystem::path& folder, mode_t mode) {
    std::error_code error;
    // A folder that is there already is the player's, with the mode the player gave it: it may
    // be shared, and a link may lead anywhere.
    const bool made = !std::filesystem::exists(std::filesystem::symlink_status(folder, error));
    std::filesystem::create_directories(folder, error);
    if (error)
        throw DataFolderError("cannot make the data folder " + folder.string() + ": " +
                              error.message());
    if (made && ::chmod(folder.c_str(), mode) != 0)
        throw DataFolderError("cannot protect the data folder " + folder.string() + ": " +
                              reason(errno));
    // Proving it writable now spares the player a game whose progress silently goes nowhere. A
    // full disk is no reason to keep the player out: it passes, and meanwhile the save says
    // when a change could not be kept.
    if (const auto failed = writeWhole(folder / ".writable", "ok\n");
        failed && !isOutOfRoom(*failed))
        throw DataFolderError("cannot write the data folder " + folder.string() + ": " + *failed);
    // The probe has already given its answer, so an error in removing it is ignored.
    std::filesystem::remove(folder / ".writable", error);
}

} // namespace

void prepareDataFolders(const FolderRoots& roots) {
    makeFolder(roots.documents, PRIVATE_FOLDER_MODE);
    makeFolder(roots.temporary, PRIVATE_FOLDER_MODE);
}

std::optional<std::string> writeWhole(const std::filesystem::path& path, std::string_view contents,
                                      mode_t mode) {
    const auto folder = path.parent_path();
    // The temporary file sits beside its target because rename cannot cross file systems.
    const auto temporary = folder / temporaryName(path);
    // O_EXCL refuses a name already in use, so no other write's temporary file is ever
    // overwritten.
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0)
        return reason(errno);
    // The caller's errno arrives as an argument, read before close and unlink can change it.
    const auto fail = [&](int error) {
        fd.close();
        ::unlink(temporary.c_str());
        return std::optional<std::string>(reason(error));
    };
    if (!writeAll(fd.get(), contents) || ::fsync(fd.get()) != 0)
        return fail(errno);
    // The mode given at creation is narrowed by the umask; the file is to have it exactly.
    if (::fchmod(fd.get(), mode) != 0)
        return fail(errno);
    // Closing can report a delayed write error, which the destructor would discard, so it happens
    // here, before the rename replaces the old file.
    if (!fd.close()) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return reason(error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return reason(error);
    }
    if (!syncFolder(folder))
        return "the folder could not be synced: " + reason(errno);
    return std::nullopt;
}

std::optional<std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream contents;
    // An empty file sets the fail bit on contents, not on in, so it comes back as an empty string
    // rather than as nothing.
    contents << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(contents).str();
}

bool syncFile(const std::filesystem::path& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0 && syncFolder(path.parent_path());
}

std::optional<std::string> Files::read(std::string_view file, Folder folder) const {
    const auto path = folders_.existing(file, folder);
    return path ? readWhole(*path) : std::nullopt;
}

bool Files::write(std::string_view file, Folder folder, std::string_view contents) const {
    const auto path = folders_.path(file, folder);
    // Folders gives paths in the resource folder too, for reading, so writes there are refused
    // here.
    if (!path || folder == Folder::resources) {
        lastError_ = "refused name";
        return false;
    }
    std::error_code error;
    // Lets a name such as "a/b.txt" work before "a" exists. The error is not examined, since
    // writeWhole then fails to open its file and reports that.
    std::filesystem::create_directories(path->parent_path(), error);
    const auto failed = writeWhole(*path, contents);
    lastError_ = failed.value_or("");
    return !failed;
}

bool Files::remove(std::string_view file, Folder folder) const {
    const auto path = folders_.path(file, folder);
    if (!path || folder == Folder::resources) {
        lastError_ = "refused name";
        return false;
    }
    std::error_code error;
    // Removing a file that is not there returns false but leaves lastError_ empty.
    const bool removed = std::filesystem::remove(*path, error);
    lastError_ = error ? error.message() : "";
    return removed;
}

bool Files::exists(std::string_view file, Folder folder) const {
    return folders_.existing(file, folder).has_value();
}

std::vector<std::string> Files::list(Folder folder, std::string_view below) const {
    std::vector<std::string> names;
    const auto path =
        below.empty() ? std::optional(folders_.root(folder)) : folders_.path(below, folder);
    std::error_code error;
    if (!path)
        return names;
    // A folder that cannot be opened gives an empty list. Each increment sets error afresh, so an
    // entry whose type cannot be read is left out without ending the walk.
    for (std::filesystem::directory_iterator it(*path, error), end; !error && it != end;
         it.increment(error)) {
        auto name = it->path().filename().string();
        // A write under way, or one cut short by a crash, is no file of the game's.
        const bool partial = name.starts_with('.') && name.ends_with(".part");
        if (!partial && it->is_regular_file(error))
            names.push_back(std::move(name));
    }
    std::ranges::sort(names);
    return names;
}

} // namespace wobbletrek
