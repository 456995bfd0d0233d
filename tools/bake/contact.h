/// Review sheets: every frame of baked sheets, tinted as the game tints them, by day and by night.
#pragma once

#include <filesystem>
#include <vector>

namespace wobbletrek::bake {

/// Lays out the frames of each frame table (a baked ".json") on sky blue and on night blue, a row
/// per tint, and writes the picture.
void writeContactSheet(const std::vector<std::filesystem::path>& tables,
                       const std::filesystem::path& out, int zoom, int maxTints = 0);

} // namespace wobbletrek::bake
