/*
 * Loads a shared module from the first candidate path that works and keeps the function table its
 * entry point returns. Decoding audio and opening video both go through that table, so each asks
 * available() first, which searches once and remembers the outcome. Failures come back as text in
 * the caller's error string. An opened video is handed over as a MediaVideo, which uses the same
 * table to read pictures and to close the stream.
 */
#include "engine/audio/media_library.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <array>
#include <system_error>

#ifndef WOBBLETREK_MEDIA_FILE
#define WOBBLETREK_MEDIA_FILE "wobbletrek-media.so"
#endif

namespace wobbletrek {

namespace {

constexpr int ERROR_SIZE = 256;

// The link names the running binary, so the result does not depend on the working directory. If it
// cannot be read, the empty path makes defaultCandidates() skip both places derived from it.
std::filesystem::path programFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

} // namespace

MediaLibrary::MediaLibrary() : MediaLibrary(defaultCandidates()) {}

MediaLibrary::MediaLibrary(std::vector<std::filesystem::path> candidates)
    : candidates_(std::move(candidates)) {}

// FFmpeg's libraries are not made to be unloaded and loaded again, so the module stays until the
// process ends, whichever service opened it first.
MediaLibrary::~MediaLibrary() = default;

std::vector<std::filesystem::path> MediaLibrary::defaultCandidates() {
    std::vector<std::filesystem::path> candidates;
    if (const auto folder = programFolder(); !folder.empty()) {
        candidates.push_back(folder / WOBBLETREK_MEDIA_FILE);
        // A program in /opt/game/bin looks in /opt/game/lib/wobbletrek here.
        candidates.push_back(folder.parent_path() / "lib" / "wobbletrek" / WOBBLETREK_MEDIA_FILE);
    }
#ifdef WOBBLETREK_MEDIA_INSTALLED
    candidates.push_back(std::filesystem::path(WOBBLETREK_MEDIA_INSTALLED) / WOBBLETREK_MEDIA_FILE);
#endif
    return candidates;
}

bool MediaLibrary::available() {
    // A failed search is remembered too: later calls return false without touching the disk, and
    // failure_ still holds the reason.
    if (tried_)
        return api_ != nullptr;
    tried_ = true;
    for (const auto& candidate : candidates_) {
        std::error_code error;
        // The error_code overload keeps an unreadable path from throwing. Skipping leaves failure_
        // alone, so it ends up describing the last file that existed but was refused.
        if (!std::filesystem::is_regular_file(candidate, error))
            continue;
        // RTLD_NOW resolves the module's undefined functions here, so a missing one fails the load
        // and not a later decode. RTLD_LOCAL keeps its symbols from resolving those of libraries
        // loaded afterwards.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failure_ = dlerror();
            continue;
        }
        const auto entry = reinterpret_cast<WtMediaEntry>(dlsym(handle, WT_MEDIA_ENTRY));
        const WtMediaApi* api = entry ? entry() : nullptr;
        // The version is checked before any function in the table is called.
        if (!api || api->version != WT_MEDIA_VERSION) {
            failure_ = candidate.string() + " is not a module of this version";
            dlclose(handle);
            continue;
        }
        handle_ = handle;
        api_ = api;
        return true;
    }
    if (failure_.empty())
        failure_ = "no " WOBBLETREK_MEDIA_FILE " beside the program or where it is installed";
    fmt::print(stderr, "mp4 sound and video are off: {}\n", failure_);
    return false;
}

std::optional<Pcm> MediaLibrary::decodeAudio(const std::filesystem::path& file,
                                             std::string& error) {
    if (!available()) {
        error = failure_;
        return std::nullopt;
    }
    WtMediaPcm decoded{};
    std::array<char, ERROR_SIZE> reason{};
    if (api_->decodeAudio(file.c_str(), &decoded, reason.data(), ERROR_SIZE) != 0) {
        error = reason.data();
        return std::nullopt;
    }
    // A frame holds one sample per channel, so 1000 stereo frames are 2000 values. They are copied
    // into the vector, which must happen before freePcm releases the module's buffer.
    Pcm pcm{.samples = std::vector<std::int16_t>(
                decoded.samples, decoded.samples + decoded.frames * decoded.channels),
            .channels = decoded.channels,
            .rate = decoded.rate};
    api_->freePcm(&decoded);
    return pcm;
}

std::unique_ptr<MediaVideo> MediaLibrary::openVideo(const std::filesystem::path& file,
                                                    std::string& error) {
    if (!available()) {
        error = failure_;
        return nullptr;
    }
    WtMediaVideoInfo info{};
    std::array<char, ERROR_SIZE> reason{};
    WtMediaVideo* video = api_->openVideo(file.c_str(), &info, reason.data(), ERROR_SIZE);
    if (!video) {
        // The buffer starts zeroed, so an empty first character means that the module gave no
        // reason.
        error = reason[0] ? reason.data() : "the video does not open";
        return nullptr;
    }
    return std::make_unique<MediaVideo>(*api_, video, info);
}

MediaVideo::Read MediaVideo::next() {
    const int got = api_.nextFrame(video_, &picture_);
    return got > 0 ? Read::picture : got == 0 ? Read::end : Read::fault;
}

} // namespace wobbletrek
