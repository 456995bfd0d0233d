/// Decodes a baked sound with the ffmpeg command, so that a test can measure what a player hears.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek::test {

struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; ///< Interleaved, as decoded.
    std::vector<float> mono;    ///< The channels averaged.

    double seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0; }
};

// Hands back what the command wrote to its standard output. The exit status is dropped and a
// command that cannot be started gives an empty string, so callers judge success by the text
// alone.
inline std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

inline std::optional<Decoded> decode(const std::filesystem::path& file) {
    const std::string quoted = "'" + file.string() + "'";
    Decoded sound;
    const std::string probe =
        run("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels,"
            "duration -of default=noprint_wrappers=1 " +
            quoted);
    double duration = 0;
    // All three fields must be read, in this order. A missing file, a file without an audio stream
    // or a duration that is not a number leaves fewer than three matches.
    if (std::sscanf(probe.c_str(), "sample_rate=%d\nchannels=%d\nduration=%lf", &sound.rate,
                    &sound.channels, &duration) != 3) {
        return std::nullopt;
    }
    const std::string raw = run("ffmpeg -nostdin -v error -i " + quoted + " -map 0:a:0 -f f32le -");
    // The division drops a trailing partial sample: 10 bytes make 2 floats, and the last 2 bytes
    // are not copied.
    sound.samples.resize(raw.size() / sizeof(float));
    std::copy_n(raw.data(), sound.samples.size() * sizeof(float),
                reinterpret_cast<char*>(sound.samples.data()));
    const auto channels = static_cast<std::size_t>(sound.channels);
    // Turns away output without one whole frame, and a zero channel count, before the divisions by
    // `channels` below.
    if (sound.samples.size() < channels || channels == 0) {
        return std::nullopt;
    }
    // AAC fills its last frame with silence; a player stops at the stream's stated length, as
    // the loops need.
    const auto frames = static_cast<std::size_t>(std::lround(duration * sound.rate));
    // This only ever shortens. A stereo stream of 1.5 s at 48000 Hz is cut to 72000 frames, or
    // 144000 samples; a shorter decode keeps its own length.
    sound.samples.resize(std::min(sound.samples.size(), frames * channels));
    sound.mono.resize(sound.samples.size() / channels);
    for (std::size_t frame = 0; frame < sound.mono.size(); ++frame) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += sound.samples[frame * channels + c];
        }
        sound.mono[frame] = sum / static_cast<float>(channels);
    }
    return sound;
}

inline double decibels(double amplitude) {
    // The floor keeps silence finite: an amplitude of 0 gives -180 dB, not minus infinity, while 1
    // gives 0 and 0.5 about -6.
    return 20 * std::log10(std::max(amplitude, 1e-9));
}

} // namespace wobbletrek::test
