/// Writes pictures out as PNG files, for screenshots.
#pragma once

#include "engine/display/texture.h"

#include <filesystem>

namespace wobbletrek {

/// Takes the premultiplied pixels back to plain colour. False when the file cannot be written.
bool savePng(const Pixels& pixels, const std::filesystem::path& file);

} // namespace wobbletrek
