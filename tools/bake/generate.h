/// Generators that write a sheet's frame SVGs from a few parameters in its description.
#pragma once

#include "sheet.h"

#include <filesystem>

namespace wobbletrek::bake {

/// The frames of a sheet: one SVG per frame in its folder ("files"), or a generator's output.
std::vector<FrameSource> sheetFrames(const SheetSpec& spec, const std::filesystem::path& folder,
                                     const std::string& origin);

/// An object that turns about its upright axis: an extruded outline or a cut crystal, shaded,
/// outlined and glinting.
std::vector<FrameSource> turnFrames(const nlohmann::json& params, const SheetSpec& spec,
                                    const std::string& origin);

/// Slanted streaks of rain that fall through the frame and wrap, so the loop has no seam.
std::vector<FrameSource> rainFrames(const nlohmann::json& params, const SheetSpec& spec,
                                    const std::string& origin);

} // namespace wobbletrek::bake
