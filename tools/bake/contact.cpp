#include "contact.h"

#include "image.h"
#include "sheet.h"

#include <fstream>

namespace wobbletrek::bake {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t sky = 0xff3bb4f2;
constexpr std::uint32_t night = 0xff14204a;
constexpr int columns = 10;
constexpr int gap = 4;

struct Loaded {
    Image sheet;
    nlohmann::json table;
    std::vector<Tint> tints;
    int cellW = 0, cellH = 0;
};

Loaded load(const fs::path& tablePath) {
    std::ifstream in(tablePath);
    if (!in)
        throw BakeError(tablePath.string() + ": cannot be read");
    Loaded l;
    l.table = nlohmann::json::parse(in);
    // The table knows its own place below the resource folder, and so where its image lies.
    fs::path root = tablePath;
    for (const auto& part : fs::path(l.table["meta"]["table"].get<std::string>()))
        root = root.parent_path(), (void)part;
    l.sheet = readPng(root / l.table["meta"]["image"].get<std::string>());
    for (const auto& t : l.table["meta"]["tints"])
        l.tints.push_back(
            {t[0].get<std::uint8_t>(), t[1].get<std::uint8_t>(), t[2].get<std::uint8_t>()});
    if (l.tints.empty())
        l.tints.push_back({255, 255, 255});
    const auto& size = l.table["frames"][0]["spriteSourceSize"];
    l.cellW = size["width"], l.cellH = size["height"];
    return l;
}

} // namespace

void writeContactSheet(const std::vector<fs::path>& tables, const fs::path& out, int zoom,
                       int maxTints) {
    std::vector<Loaded> sheets;
    int width = 0, height = 0;
    for (const auto& t : tables) {
        sheets.push_back(load(t));
        if (maxTints > 0 && int(sheets.back().tints.size()) > maxTints)
            sheets.back().tints.resize(maxTints);
        const auto& l = sheets.back();
        const int frames = int(l.table["frames"].size());
        const int cols = std::min(columns, frames), rows = (frames + columns - 1) / columns;
        width = std::max(width, cols * (l.cellW + gap) + gap);
        height += 2 * int(l.tints.size()) * (rows * (l.cellH + gap) + gap);
    }
    Image picture(width, height);
    int top = 0;
    for (const auto& l : sheets)
        for (std::uint32_t ground : {sky, night})
            for (const auto& tint : l.tints) {
                const auto& frames = l.table["frames"];
                const int rows = (int(frames.size()) + columns - 1) / columns;
                const int bandH = rows * (l.cellH + gap) + gap;
                Image band(width, bandH);
                fill(band, ground);
                for (std::size_t i = 0; i < frames.size(); ++i) {
                    const auto& f = frames[i];
                    const auto& t = f["textureRect"];
                    const auto& c = f["spriteColorRect"];
                    Image frame = tinted(crop(l.sheet, {t["x"], t["y"], t["width"], t["height"]}),
                                         tint[0], tint[1], tint[2]);
                    const int x = gap + int(i % columns) * (l.cellW + gap);
                    const int y = gap + int(i / columns) * (l.cellH + gap);
                    composite(band, frame, x + c["x"].get<int>(), y + c["y"].get<int>());
                }
                blit(picture, band, 0, top);
                top += bandH;
            }
    writePng(zoom > 1 ? enlarged(picture, zoom) : picture, out);
}

} // namespace wobbletrek::bake
