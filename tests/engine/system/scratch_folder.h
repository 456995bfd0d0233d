/// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace wobbletrek::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        // `mkdtemp` writes the unique name over the X's in place, so it needs a mutable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wobbletrek-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // Two copies would hold one path, and the first to go would remove the folder under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace wobbletrek::testing
