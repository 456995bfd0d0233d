/// Decoded sound in memory: what every decoder hands to the audio service.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace wobbletrek {

/// Interleaved 16-bit samples, one or two channels.
struct Pcm {
    std::vector<std::int16_t> samples;
    int channels = 1;
    int rate = 22050;

    std::int64_t frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
    Millis length() const { return rate > 0 ? static_cast<Millis>(frames()) * 1000 / rate : 0; }
};

} // namespace wobbletrek
