/*
 * Joins a folder's root with a relative file name after checking the name's form. The check in
 * path works on the text alone, and existing adds the look at the disk.
 */
#include "engine/system/folders.h"

#include <system_error>

namespace wobbletrek {

const std::filesystem::path& Folders::root(Folder folder) const {
    switch (folder) {
    case Folder::documents:
        return roots_.documents;
    case Folder::temporary:
        return roots_.temporary;
    case Folder::resources:
        break;
    }
    return roots_.resources;
}

std::optional<std::filesystem::path> Folders::path(std::string_view file, Folder folder) const {
    // Normalising folds inner steps first: "a/../b" becomes "b" and "a/../../b" becomes "../b", so
    // a climb out can only show at the front.
    const std::filesystem::path relative = std::filesystem::path(file).lexically_normal();
    if (file.empty() || relative.is_absolute() || relative.has_root_name())
        return std::nullopt;
    if (!relative.empty() && *relative.begin() == "..")
        return std::nullopt;
    return root(folder) / relative;
}

std::optional<std::filesystem::path> Folders::existing(std::string_view file, Folder folder) const {
    auto found = path(file, folder);
    std::error_code error;
    if (found && std::filesystem::is_regular_file(*found, error))
        return found;
    return std::nullopt;
}

} // namespace wobbletrek
