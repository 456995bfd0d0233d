/// Where the game's files live, and the one way to turn a file name into a path.
#pragma once

#include "engine/core/folder.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace wobbletrek {

struct FolderRoots {
    std::filesystem::path resources;
    std::filesystem::path documents;
    std::filesystem::path temporary;
};

class Folders {
public:
    explicit Folders(FolderRoots roots) : roots_(std::move(roots)) {}

    const std::filesystem::path& root(Folder folder) const;

    /// The path of a file relative to a folder. A name that is absolute or climbs out of the folder
    /// gets no path.
    std::optional<std::filesystem::path> path(std::string_view file, Folder folder) const;

    /// As `path`, and only if the file is there.
    std::optional<std::filesystem::path> existing(std::string_view file, Folder folder) const;

private:
    FolderRoots roots_;
};

} // namespace wobbletrek
