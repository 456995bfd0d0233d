/// Opens the FFmpeg module when the first mp4 file is played, and says once if it cannot.
#pragma once

#include "engine/audio/pcm.h"
#include "engine/core/math.h"
#include "engine/media/media.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class MediaVideo;

class MediaLibrary {
public:
    /// Looks beside the running program, then in the folder where the module is installed.
    MediaLibrary();
    /// Tries these files in order.
    explicit MediaLibrary(std::vector<std::filesystem::path> candidates);
    MediaLibrary(const MediaLibrary&) = delete;
    MediaLibrary& operator=(const MediaLibrary&) = delete;
    ~MediaLibrary();

    /// The places that the default constructor tries.
    static std::vector<std::filesystem::path> defaultCandidates();

    /// Loads the module on the first call. False when there is none that works.
    bool available();

    /// The first audio stream of a file, decoded whole. Empty when the module is missing or the
    /// file does not decode; `error` then says why.
    std::optional<Pcm> decodeAudio(const std::filesystem::path& file, std::string& error);

    /// Null when the module is missing or the file holds no video; `error` then says why.
    std::unique_ptr<MediaVideo> openVideo(const std::filesystem::path& file, std::string& error);

private:
    std::vector<std::filesystem::path> candidates_;
    void* handle_ = nullptr;
    const WtMediaApi* api_ = nullptr;
    bool tried_ = false;
    std::string failure_;
};

/// A video file being read picture by picture.
class MediaVideo {
public:
    MediaVideo(const WtMediaApi& api, WtMediaVideo* video, WtMediaVideoInfo info)
        : api_(api), video_(video), info_(info) {}
    MediaVideo(const MediaVideo&) = delete;
    MediaVideo& operator=(const MediaVideo&) = delete;
    ~MediaVideo() { api_.closeVideo(video_); }

    const WtMediaVideoInfo& info() const { return info_; }

    enum class Read { picture, end, fault };
    /// The next picture; `picture()` holds it until the next call.
    Read next();
    const WtMediaFrame& picture() const { return picture_; }

private:
    const WtMediaApi& api_;
    WtMediaVideo* video_;
    WtMediaVideoInfo info_;
    WtMediaFrame picture_{};
};

} // namespace wobbletrek
