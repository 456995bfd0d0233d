/// Reading and writing the game's files: every write replaces a file whole or leaves it as it was.
#pragma once

#include "engine/system/folders.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// The documents folder holds the player's save and tokens: only the player may read it.
inline constexpr mode_t PRIVATE_FOLDER_MODE = 0700;
inline constexpr mode_t PRIVATE_FILE_MODE = 0600;

/// A data folder that cannot be made or written. The program prints `what()` and stops.
class DataFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Makes the documents and the temporary folder, each private (0700) when the game makes it,
/// and proves both writable; a full disk passes. Throws DataFolderError naming the folder and
/// the reason.
void prepareDataFolders(const FolderRoots& roots);

/// Writes `contents` to a temporary name in the same folder, syncs it, renames it over `path` and
/// syncs the folder. On failure `path` is untouched and the reason is given.
std::optional<std::string> writeWhole(const std::filesystem::path& path, std::string_view contents,
                                      mode_t mode = PRIVATE_FILE_MODE);

/// The whole file, or nothing when it cannot be read.
std::optional<std::string> readWhole(const std::filesystem::path& path);

/// Syncs a file that was written by other means, and then its folder.
bool syncFile(const std::filesystem::path& path);

/// The game's files by name and folder. Names that leave their folder are refused, and nothing is
/// ever written to the resource folder.
class Files {
public:
    explicit Files(const Folders& folders) : folders_(folders) {}

    std::optional<std::string> read(std::string_view file, Folder folder) const;
    /// False when the name is refused or the write failed; the old file then stands.
    bool write(std::string_view file, Folder folder, std::string_view contents) const;
    bool remove(std::string_view file, Folder folder) const;
    bool exists(std::string_view file, Folder folder) const;
    /// The names of the regular files in a folder, or in a folder below it, sorted.
    std::vector<std::string> list(Folder folder, std::string_view below = {}) const;

    /// The reason of the last failed write or removal, for the log.
    const std::string& lastError() const { return lastError_; }

private:
    const Folders& folders_;
    mutable std::string lastError_;
};

} // namespace wobbletrek
