/// Sprite sheets: what a sheet folder describes, and packing its frames into an image and a table.
#pragma once

#include "image.h"

#include <nlohmann/json.hpp>

#include <array>

namespace wobbletrek::bake {

using Tint = std::array<std::uint8_t, 3>;

/// One sheet as its `sheet.json` describes it; sizes are those of the base density.
struct SheetSpec {
    std::string folder;        ///< below the sheets' root, such as "items/coin"
    std::string image;         ///< resource path of the base image, without extension
    std::string table;         ///< resource path of the base frame table, without extension
    int width = 0, height = 0; ///< the base image
    int sourceWidth = 0, sourceHeight = 0;
    std::vector<int> densities{1, 2, 4};
    Trim trim = Trim::tight;
    std::vector<Tint> tints; ///< how the game colours it, for review sheets
    nlohmann::json frames;   ///< "files", or a generator's description
};

/// One frame's picture before it is drawn: its table name and its SVG text.
struct FrameSource {
    std::string name; ///< ends in ".png", as the table lists it
    std::string svg;
    std::string origin; ///< the file that errors name
};

/// Reads a sheet description; `origin` names it in errors.
SheetSpec parseSheetSpec(const nlohmann::json& description, const std::string& folder,
                         const std::string& origin);

/// The density suffix of resource files: "", "@2x", "@4x".
std::string densitySuffix(int density);

struct PackedSheet {
    Image image;
    nlohmann::ordered_json table;
};

/// Two clear pixels lie between neighbouring frames, so filtering never bleeds one into another.
inline constexpr int framePadding = 2;

/// Draws every frame at the density, trims it, packs the sheet and writes its table, the frames in
/// ascending byte order of their names. Throws naming the frame that renders empty, or the sheet
/// that its frames do not fit.
PackedSheet packSheet(const SheetSpec& spec, std::vector<FrameSource> frames, int density,
                      const std::string& origin);

} // namespace wobbletrek::bake
