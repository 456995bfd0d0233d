/*
 * Starts helper programs without waiting for them, and searches PATH for executables. children_
 * holds the ids of started programs not yet collected; each spawn and the destructor first sweep
 * out those that have ended. A helper still running when the spawner is destroyed is left to run.
 */
#include "engine/system/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wobbletrek {

ProcessSpawner::~ProcessSpawner() {
    reap();
}

bool ProcessSpawner::spawn(const std::vector<std::string>& argv) {
    reap();
    if (argv.empty())
        return false;
    // The pointers refer to the strings in `argv`, which outlive the call; the list must end in a
    // null pointer.
    std::vector<char*> words;
    for (const auto& word : argv)
        words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper's chatter does not belong on the game's output, which the driver reads.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawnp returns the error number itself instead of setting errno, and `child` is
    // meaningful only when it returns 0.
    const int failed = ::posix_spawnp(&child, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    children_.push_back(child);
    return true;
}

// With WNOHANG waitpid returns 0 for a child still running, which stays listed. Its id means it
// was collected and -1 that there is nothing to wait for; both are dropped.
void ProcessSpawner::reap() {
    std::erase_if(children_, [](pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, WNOHANG) != 0;
    });
}

std::optional<std::filesystem::path> findOnPath(std::string_view name,
                                                const Environment& environment) {
    const std::string path = environment.get("PATH").value_or("/usr/bin:/bin");
    std::size_t start = 0;
    // `<=` lets a trailing colon yield a last empty entry, which means the current folder.
    // "/a::/b" tries /a, then ".", then /b; `start` then becomes 7, past the size of 6, and the
    // loop ends.
    while (start <= path.size()) {
        const auto end = std::min(path.find(':', start), path.size());
        const std::filesystem::path folder(path.substr(start, end - start));
        const auto candidate = (folder.empty() ? std::filesystem::path(".") : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace wobbletrek
