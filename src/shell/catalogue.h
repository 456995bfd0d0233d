/// The game's sound set-up: its eight named channels in their fixed order, and the catalogue of
/// every sound id with its file and gain. Nothing is loaded here: each file at its first play.
#pragma once

#include "shell/device.h"
#include "shell/mixer.h"

#include <array>
#include <string_view>

namespace wobbletrek {

/// Music channels take the music level, sound channels the sound level.
enum class ChannelKind { music, sound };

struct ChannelSetup {
    std::string_view name;
    ChannelKind kind;
};

/// In the order of reservation, so "music01" is device channel 1 and "effects" 8.
inline constexpr std::array<ChannelSetup, 8> CHANNELS{{
    {"music01", ChannelKind::music},
    {"music02", ChannelKind::music},
    {"ambient", ChannelKind::sound},
    {"sounds", ChannelKind::sound},
    {"coins", ChannelKind::sound},
    {"character", ChannelKind::sound},
    {"mothership", ChannelKind::sound},
    {"effects", ChannelKind::sound},
}};

struct CatalogueEntry {
    std::string_view id;
    /// Up to and including the dot before the extension.
    std::string_view stem;
    double gain = 1;
};

extern const std::array<CatalogueEntry, 52> SOUND_CATALOGUE;

/// "ogg" where the phone plays Ogg (Android, Windows), "mp4" elsewhere.
std::string_view soundExtension(Platform platform);

/// Initialises the mixer for background mixing, reserves the channels, lists them with the device
/// and registers the catalogue with the platform's extension.
void loadSounds(Mixer& mixer, Device& device);

} // namespace wobbletrek
