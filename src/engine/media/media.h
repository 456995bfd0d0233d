/// The narrow C interface of the FFmpeg module, shared by the module and the engine that loads it.
#pragma once

#include <cstdint>

/// Bumped whenever a member below changes, so that a stale module is refused rather than misread.
inline constexpr int WT_MEDIA_VERSION = 1;
/// The module's one exported symbol.
inline constexpr const char* WT_MEDIA_ENTRY = "wobbletrek_media_api";

extern "C" {

/// Interleaved 16-bit samples, one or two channels, at the file's own rate. The module allocates
/// `samples`; `freePcm` gives it back.
struct WtMediaPcm {
    std::int16_t* samples;
    std::int64_t frames;
    int channels;
    int rate;
};

/// One picture of a video: rows from the top, four bytes a pixel, red first, opaque.
struct WtMediaFrame {
    const std::uint8_t* rgba;
    int width;
    int height;
    /// When the picture is due, from the start of the video.
    double millis;
};

struct WtMediaVideoInfo {
    int width;
    int height;
    /// The length of the whole video, or 0 when the file does not tell.
    double millis;
    /// How long one picture stays, from the stream's frame rate.
    double frameMillis;
    int hasAudio;
};

struct WtMediaVideo;

struct WtMediaApi {
    int version;
    /// Decodes the first audio stream of a file whole. Zero on success; otherwise a negative code
    /// and `error` (which may be null) holds a line of at most `errorSize` bytes.
    int (*decodeAudio)(const char* path, WtMediaPcm* out, char* error, int errorSize);
    void (*freePcm)(WtMediaPcm* pcm);
    /// Opens the first video stream of a file; null on failure, with `error` as above.
    WtMediaVideo* (*openVideo)(const char* path, WtMediaVideoInfo* info, char* error,
                               int errorSize);
    /// Decodes the next picture into `out`, which stays valid until the next call. 1 for a
    /// picture, 0 at the end, negative on a fault.
    int (*nextFrame)(WtMediaVideo* video, WtMediaFrame* out);
    void (*closeVideo)(WtMediaVideo* video);
};

using WtMediaEntry = const WtMediaApi* (*)();
const WtMediaApi* wobbletrek_media_api();
}
