/*
 * Works out the documents, temporary, resource and settings paths from the environment and the
 * caller's options. Nothing here creates a folder, so a returned path may not exist yet.
 * folderRoots and settingsPath both go through baseFolder, so they treat the XDG variables and
 * HOME alike.
 */
#include "engine/system/roots.h"

#include <system_error>

namespace wobbletrek {
namespace {

/// An XDG variable counts only when it holds an absolute path; otherwise the default under HOME.
std::filesystem::path baseFolder(const Environment& environment, std::string_view variable,
                                 const std::filesystem::path& underHome) {
    if (const auto value = environment.get(variable)) {
        std::filesystem::path given(*value);
        if (given.is_absolute())
            return given;
    }
    // With HOME unset the result is relative to the working directory, as in "./.local/share".
    const std::filesystem::path home(environment.get("HOME").value_or("."));
    return home / underHome;
}

} // namespace

FolderRoots folderRoots(const Environment& environment,
                        const std::optional<std::filesystem::path>& dataDir,
                        std::filesystem::path resources) {
    if (dataDir) {
        // Made absolute so that a later change of working directory does not move the folders:
        // "saves/../play" given in /home/u becomes /home/u/play.
        const auto documents = std::filesystem::absolute(*dataDir).lexically_normal();
        return {.resources = std::move(resources),
                .documents = documents,
                .temporary = documents / "tmp"};
    }
    return {.resources = std::move(resources),
            .documents =
                baseFolder(environment, "XDG_DATA_HOME", ".local/share") / APPLICATION_FOLDER,
            .temporary = baseFolder(environment, "XDG_CACHE_HOME", ".cache") / APPLICATION_FOLDER};
}

std::filesystem::path settingsPath(const Environment& environment) {
    return baseFolder(environment, "XDG_CONFIG_HOME", ".config") / APPLICATION_FOLDER /
           SETTINGS_FILE;
}

// `programDir` is expected without a trailing slash, since parent_path would then drop only the
// slash: "/opt/game/bin" tries /opt/game/resources first.
std::filesystem::path findResources(const std::filesystem::path& programDir,
                                    const std::filesystem::path& installed) {
    std::error_code error;
    for (const auto& candidate : {programDir.parent_path() / "resources", programDir / "resources",
                                  programDir.parent_path() / "share" / "wobbletrek", installed}) {
        // With an error_code a candidate that cannot be examined counts as absent instead of
        // throwing, and the search goes on.
        if (std::filesystem::is_directory(candidate, error))
            return candidate;
    }
    return installed;
}

} // namespace wobbletrek
