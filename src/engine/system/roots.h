/// Where the folders of this installation lie, worked out from the environment and the options.
#pragma once

#include "engine/system/environment.h"
#include "engine/system/folders.h"

#include <filesystem>
#include <optional>

namespace wobbletrek {

inline constexpr std::string_view APPLICATION_FOLDER = "wobbletrek";
inline constexpr std::string_view SETTINGS_FILE = "settings.toml";

/// The documents and temporary folders follow the XDG base directories, or `dataDir` (`--data`):
/// documents `dataDir`, temporary `dataDir/tmp`. The resource folder is given as found.
FolderRoots folderRoots(const Environment& environment,
                        const std::optional<std::filesystem::path>& dataDir,
                        std::filesystem::path resources);

/// `$XDG_CONFIG_HOME/wobbletrek/settings.toml`, by default under `~/.config`.
std::filesystem::path settingsPath(const Environment& environment);

/// The resource folder of a build lies beside the build folder of the program, that of an
/// installation under the prefix it was moved to, or else the prefix it was built for: the first of
/// `programDir/../resources`, `programDir/resources`, `programDir/../share/wobbletrek` and
/// `installed` that exists, else `installed`.
std::filesystem::path findResources(const std::filesystem::path& programDir,
                                    const std::filesystem::path& installed);

} // namespace wobbletrek
