/*
 * Reads a sheet's JSON description into a SheetSpec, and packs a sheet's frames into one image
 * with a table that says where each frame went. packSheet works on one density per call: it
 * renders the SVGs at that scale, trims their clear margins, lets stb_rect_pack place them, then
 * copies the pixels and writes the table from the same rectangles. Bad descriptions, wrongly sized
 * or empty frames and an overfull sheet raise BakeError with their origin.
 */
#include "sheet.h"

#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cmath>

namespace wobbletrek::bake {
namespace {

nlohmann::ordered_json rectJson(Rect r) {
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

// Checks only the shape. An element that is not a number makes get throw a JSON exception, which
// parseSheetSpec turns into a BakeError.
std::array<int, 2> pair(const nlohmann::json& j, const char* key, const std::string& origin) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2)
        throw BakeError(origin + ": \"" + key + "\" must be [width, height]");
    return {j[key][0].get<int>(), j[key][1].get<int>()};
}

} // namespace

// Density 1 adds nothing and 2 gives "@2x". Image and table paths both take it, so the densities
// of a sheet do not overwrite one another.
std::string densitySuffix(int density) {
    return density == 1 ? std::string() : "@" + std::to_string(density) + "x";
}

SheetSpec parseSheetSpec(const nlohmann::json& d, const std::string& folder,
                         const std::string& origin) {
    // Wrong types anywhere in the description surface as JSON exceptions, and the handler adds the
    // origin to them. A BakeError from pair already has it and passes through.
    try {
        SheetSpec spec;
        spec.folder = folder;
        spec.image = d.value("image", "media/images/universal/sprites/" + folder + "/sprite");
        spec.table = d.value("table", "app/sprites/" + folder + "/sprite");
        auto [w, h] = pair(d, "size", origin);
        auto [sw, sh] = pair(d, "source", origin);
        spec.width = w, spec.height = h, spec.sourceWidth = sw, spec.sourceHeight = sh;
        if (d.contains("densities"))
            spec.densities = d["densities"].get<std::vector<int>>();
        // Any value other than "centred" means tight.
        spec.trim = d.value("trim", "tight") == "centred" ? Trim::centred : Trim::tight;
        for (const auto& t : d.value("tints", nlohmann::json::array()))
            spec.tints.push_back(
                {t[0].get<std::uint8_t>(), t[1].get<std::uint8_t>(), t[2].get<std::uint8_t>()});
        spec.frames = d.value("frames", nlohmann::json("files"));
        return spec;
    } catch (const nlohmann::json::exception& e) {
        throw BakeError(origin + ": " + e.what());
    }
}

PackedSheet packSheet(const SheetSpec& spec, std::vector<FrameSource> frames, int density,
                      const std::string& origin) {
    if (frames.empty())
        throw BakeError(origin + ": the sheet has no frames");
    // Sorting by name makes the packing and the table independent of the order in which the frames
    // arrived. It must come first, since pictures, trims and rects are matched to frames by index
    // from here on.
    std::ranges::sort(frames, {}, &FrameSource::name);
    // Description sizes are in units, and these are pixels: a source 100 wide is rendered 200 wide
    // at density 2.
    const int sourceW = spec.sourceWidth * density, sourceH = spec.sourceHeight * density;
    const int sheetW = spec.width * density, sheetH = spec.height * density;

    std::vector<Image> pictures;
    std::vector<Rect> trims;
    for (const auto& frame : frames) {
        const SvgSize size = svgSize(frame.svg, frame.origin);
        // The small tolerance absorbs rounding when units are converted to pixels. A real mismatch
        // would be stretched or padded by the render, so it is refused.
        if (std::abs(size.width - spec.sourceWidth) > 1e-3 ||
            std::abs(size.height - spec.sourceHeight) > 1e-3)
            throw BakeError(frame.origin + ": must be " + std::to_string(spec.sourceWidth) + "x" +
                            std::to_string(spec.sourceHeight) + ", the sheet's source size");
        Image full = renderSvg(frame.svg, frame.origin, sourceW, sourceH);
        Rect bounds = opaqueBounds(full, spec.trim);
        if (bounds.width == 0)
            throw BakeError(frame.origin + ": renders empty");
        pictures.push_back(crop(full, bounds));
        trims.push_back(bounds);
    }

    // Each rectangle carries the padding on its right and bottom; the target is as much larger, so
    // a frame may still touch the image's far edges.
    std::vector<stbrp_rect> rects(frames.size());
    for (std::size_t i = 0; i < rects.size(); ++i)
        rects[i] = {
            .id = int(i), .w = trims[i].width + framePadding, .h = trims[i].height + framePadding};
    // One node per column of the target lets stb_rect_pack work at full width precision; with
    // fewer it may round widths up and fail to fit frames that would have fitted.
    std::vector<stbrp_node> nodes(sheetW + framePadding);
    stbrp_context context;
    stbrp_init_target(&context, sheetW + framePadding, sheetH + framePadding, nodes.data(),
                      int(nodes.size()));
    // Returns zero when any rectangle was left unplaced. The packer restores the input order, so
    // rects[i] still belongs to frames[i].
    if (!stbrp_pack_rects(&context, rects.data(), int(rects.size())))
        throw BakeError(origin + ": " + std::to_string(frames.size()) + " frames do not fit the " +
                        std::to_string(sheetW) + "x" + std::to_string(sheetH) + " sheet");

    PackedSheet packed{.image = Image(sheetW, sheetH), .table = {}};
    auto list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& r = rects[i];
        blit(packed.image, pictures[i], r.x, r.y);
        // spriteColorRect is where the trimmed pixels sat in the untrimmed frame, and textureRect
        // is where they sit in the sheet. A 30x20 cut-out found at (5, 7) and packed at (64, 0)
        // has those two positions with the same size, without the padding, so a reader can put the
        // clear margins back.
        list.push_back({{"name", frames[i].name},
                        {"spriteColorRect", rectJson(trims[i])},
                        {"textureRect", rectJson({r.x, r.y, trims[i].width, trims[i].height})},
                        {"spriteSourceSize", {{"width", sourceW}, {"height", sourceH}}},
                        {"spriteTrimmed", true},
                        {"textureRotated", false}});
    }
    auto tints = nlohmann::ordered_json::array();
    for (const auto& t : spec.tints)
        tints.push_back({t[0], t[1], t[2]});
    packed.table = {{"frames", list},
                    {"meta",
                     {{"image", spec.image + densitySuffix(density) + ".png"},
                      {"table", spec.table + densitySuffix(density) + ".json"},
                      {"size", {sheetW, sheetH}},
                      {"density", density},
                      {"tints", tints}}}};
    return packed;
}

} // namespace wobbletrek::bake
