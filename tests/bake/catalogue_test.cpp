// Every baked frame table against the sheet catalogue and the invariants of a table.
#include "image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace wobbletrek::bake {
namespace {
namespace fs = std::filesystem;

// What one sheet is expected to hold. Sizes are those of the base density and are multiplied by 2
// and 4 for the denser images; the source size is that of a frame before trimming.
struct Entry {
    std::string table; ///< base table, without extension
    std::string image; ///< base image, without extension
    int width, height, sourceW, sourceH;
    std::vector<std::string> names;
    bool denser = true;    ///< ships "@2x" and "@4x"
    bool required = false; ///< drawn by this bake's own sources
    bool centred = false;  ///< placed by its centre, so trimmed about it
};

std::vector<std::string> numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", i);
        names.push_back(stem + digits + ".png");
    }
    return names;
}

// Takes its list by value, so the suffix is added to a copy.
std::vector<std::string> plain(std::vector<std::string> stems) {
    for (auto& s : stems)
        s += ".png";
    return stems;
}

// Kept in name order, because the test compares this list with the table frame by frame.
// Untrimmed, the 32 frames of 128 would fill the 1024 by 512 sheet exactly, 8 by 4.
const std::vector<std::string> particles =
    plain({"blob",          "cloud",      "cross",          "diamond",     "doll",
           "dust",          "empty_blob", "empty_diamond",  "empty_moon",  "empty_patch",
           "empty_square",  "empty_star", "empty_triangle", "fading_dust", "fading_rays",
           "fading_sphere", "flake",      "flower",         "gear",        "heart",
           "leaf01",        "leaf02",     "leaf03",         "moon",        "ninja",
           "patch",         "rays",       "ring",           "spark",       "star",
           "star2",         "triangle"});

// Table and image share the folder name but live under different roots. The result is marked as
// required and with denser versions; an entry that differs is changed by the caller afterwards.
Entry sheet(const std::string& folder, int w, int h, int sw, int sh, std::vector<std::string> n) {
    return {.table = "app/sprites/" + folder + "/sprite",
            .image = "media/images/universal/sprites/" + folder + "/sprite",
            .width = w,
            .height = h,
            .sourceW = sw,
            .sourceH = sh,
            .names = std::move(n),
            .denser = true,
            .required = true};
}

// Builds the full list of expected sheets, from which both tests below work. A new sheet needs a
// row here to be checked.
std::vector<Entry> catalogue() {
    std::vector<Entry> all{
        {.table = "app/core/particles/sprite",
         .image = "app/core/particles/sprite",
         .width = 1024,
         .height = 512,
         .sourceW = 128,
         .sourceH = 128,
         .names = particles,
         .denser = true,
         .required = true,
         .centred = true},
        sheet("characters/bodies/1", 128, 256, 128, 128, numbered("layer", 1, 4)),
        sheet("characters/bodies/2", 256, 256, 128, 128, numbered("layer", 1, 5)),
        sheet("characters/bodies/3", 128, 256, 128, 128, numbered("layer", 1, 3)),
        sheet("characters/mouths/1", 64, 256, 64, 64, plain({"1", "2", "3", "4", "5", "6", "7"})),
        sheet("characters/mouths/2", 64, 256, 64, 64, plain({"1", "2", "3", "4", "5", "6", "7"})),
        sheet("items/coin", 128, 256, 32, 32, numbered("coin_frame", 1, 30)),
        sheet("items/flower", 128, 256, 32, 32, numbered("flower_frame", 1, 30)),
        sheet("items/combo", 512, 512, 64, 64, numbered("combo_frame", 1, 30)),
        sheet("items/crystal", 256, 512, 64, 64, numbered("crystal_frame", 1, 30)),
        sheet("items/star", 256, 512, 64, 64, numbered("star_frame", 1, 30)),
        sheet("items/shield", 256, 512, 64, 64, numbered("shield_frame", 1, 30)),
        sheet("items/cloak", 256, 512, 64, 64, numbered("invisibility_frame", 1, 30)),
        sheet("items/magnet", 256, 512, 64, 64, numbered("magnet_frame", 1, 30)),
        sheet("items/life", 256, 512, 64, 64, numbered("heart_frame", 1, 30)),
        sheet("items/saving_boost", 256, 512, 64, 64, numbered("saving_boost_frame", 1, 30)),
        sheet("items/fast_repair", 256, 512, 64, 64, numbered("fast_repair_frame", 1, 30)),
        sheet("motherships/1", 256, 512, 160, 128,
              plain({"layer001", "layer003", "layer004", "layer005"})),
        sheet("ships/1", 256, 256, 128, 112, numbered("layer", 1, 9)),
        sheet("ships/2", 256, 256, 128, 128, numbered("layer", 1, 6)),
        sheet("ships/3", 256, 256, 128, 128, numbered("layer", 1, 6)),
        sheet("ships/4", 256, 256, 128, 128, numbered("layer", 1, 4)),
        sheet("towers/1", 256, 512, 64, 64, numbered("tower_frame", 1, 30)),
        sheet("towers/2", 256, 512, 64, 64, numbered("tower_frame", 1, 30)),
    };
    // Centring is decided by folder, so a new item or tower gets it without a flag of its own. The
    // particles lie elsewhere and keep the value set in their row.
    for (Entry& entry : all)
        entry.centred = entry.centred || entry.table.find("/items/") != std::string::npos ||
                        entry.table.find("/towers/") != std::string::npos;
    Entry rain = sheet("weather/rain", 2048, 1024, 480, 320, numbered("rain_frame", 1, 8));
    // Must stay base only and not centred: the centre test loads all three densities of each
    // centred entry and would find no table for two of them.
    rain.denser = false;
    all.push_back(rain);
    return all;
}

// A missing key throws and so fails the test, where a default of 0 could pass unnoticed.
Rect rectOf(const nlohmann::json& r) {
    return {r.at("x"), r.at("y"), r.at("width"), r.at("height")};
}

// A rectangle may touch the far edge but not cross it, and an empty one is refused.
bool inside(Rect r, int w, int h) {
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= w &&
           r.y + r.height <= h;
}

// Strict comparisons let neighbours share an edge: one at x = 0 with width 16 does not overlap one
// that starts at 16.
bool overlap(Rect a, Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// A file that cannot be read makes the parser throw, which fails the calling test.
nlohmann::json load(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

class Catalogue : public testing::TestWithParam<Entry> {};

TEST_P(Catalogue, TablesHoldTheCatalogueAndTheirInvariants) {
    const Entry& e = GetParam();
    const fs::path root = RESOURCE_DIR;
    if (!fs::exists(root / (e.table + ".json"))) {
        // A required sheet fails at this point, so only an optional one can reach the skip below.
        ASSERT_FALSE(e.required) << e.table << " is not baked";
        GTEST_SKIP() << e.table << " has no sources yet";
    }
    std::vector<nlohmann::json> tables;
    for (int d : {1, 2, 4}) {
        const std::string suffix = d == 1 ? "" : "@" + std::to_string(d) + "x";
        const fs::path table = root / (e.table + suffix + ".json");
        const fs::path image = root / (e.image + suffix + ".png");
        // Finding either file at a higher density is an error here, since a base-only sheet must
        // not ship half of a denser pair.
        if (d > 1 && !e.denser) {
            EXPECT_FALSE(fs::exists(table) || fs::exists(image)) << table << " is base only";
            continue;
        }
        SCOPED_TRACE(table.string());
        ASSERT_TRUE(fs::exists(table));
        ASSERT_TRUE(fs::exists(image));
        const Image sheet = readPng(image);
        // The whole sheet scales with the density: coin is 128 by 256, then 256 by 512, then 512
        // by 1024.
        EXPECT_EQ(sheet.width, e.width * d);
        EXPECT_EQ(sheet.height, e.height * d);

        const auto json = load(table);
        const auto& frames = json.at("frames");
        std::vector<std::string> names;
        std::vector<Rect> placed;
        for (const auto& f : frames) {
            names.push_back(f.at("name"));
            const Rect colour = rectOf(f.at("spriteColorRect"));
            const Rect texture = rectOf(f.at("textureRect"));
            const int sw = f.at("spriteSourceSize").at("width");
            const int sh = f.at("spriteSourceSize").at("height");
            EXPECT_EQ(sw, e.sourceW * d);
            EXPECT_EQ(sh, e.sourceH * d);
            // The trimmed part is placed in the sheet unscaled and unrotated, so both rectangles
            // must agree in size.
            EXPECT_EQ(texture.width, colour.width) << names.back();
            EXPECT_EQ(texture.height, colour.height) << names.back();
            EXPECT_TRUE(inside(colour, sw, sh)) << names.back();
            EXPECT_TRUE(inside(texture, sheet.width, sheet.height)) << names.back();
            EXPECT_TRUE(f.at("spriteTrimmed").get<bool>());
            EXPECT_FALSE(f.at("textureRotated").get<bool>());
            // Compares the new frame with all earlier ones, which covers each pair once. The names
            // and rectangles grow together, so index i means the same frame in both.
            for (std::size_t i = 0; i < placed.size(); ++i)
                EXPECT_FALSE(overlap(placed[i], texture)) << names[i] << " and " << names.back();
            placed.push_back(texture);
        }
        // Vector equality checks the count, the names and their order at once.
        EXPECT_EQ(names, e.names);
        tables.push_back(json);
    }
    // Each density is trimmed on its own image, so the sizes scale only within rounding.
    for (std::size_t t = 1; t < tables.size(); ++t) {
        const int d = t == 1 ? 2 : 4;
        for (std::size_t i = 0; i < e.names.size(); ++i) {
            const Rect base = rectOf(tables[0]["frames"][i]["spriteColorRect"]);
            const Rect dense = rectOf(tables[t]["frames"][i]["spriteColorRect"]);
            // Allows one base pixel of rounding at each side: a width of 9 at 4x may be 36, give
            // or take 8.
            EXPECT_NEAR(dense.width, base.width * d, 2 * d) << e.names[i] << " @" << d << "x";
            EXPECT_NEAR(dense.height, base.height * d, 2 * d) << e.names[i] << " @" << d << "x";
        }
    }
}

// Test names may hold only letters, digits and underscores, so the path is rewritten:
// app/sprites/items/coin/sprite becomes app_sprites_items_coin_sprite. Names must also be unique,
// which the differing folders ensure.
INSTANTIATE_TEST_SUITE_P(Sheets, Catalogue, testing::ValuesIn(catalogue()), [](const auto& param) {
    std::string name = param.param.table;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

// The items and the particles are placed by their centre, so their trim keeps the source's centre
// in every frame, and the loop does not wander.
TEST(Catalogue, TurningItemsAndParticlesKeepOneCentre) {
    for (const auto& e : catalogue()) {
        if (!e.centred)
            continue;
        // Covers each density, because each is trimmed on its own and could drift by itself.
        for (const char* suffix : {"", "@2x", "@4x"}) {
            const auto json = load(fs::path(RESOURCE_DIR) / (e.table + suffix + ".json"));
            for (const auto& f : json.at("frames")) {
                const Rect c = rectOf(f.at("spriteColorRect"));
                // Doubled to stay in whole numbers: in a source of 128, x = 40 with width 48 gives
                // 80 + 48 = 128. It follows that the trimmed width must be even when the source
                // is; a width of 47 could never be centred.
                EXPECT_EQ(2 * c.x + c.width, f["spriteSourceSize"]["width"].get<int>())
                    << e.table << suffix << " " << f["name"];
                EXPECT_EQ(2 * c.y + c.height, f["spriteSourceSize"]["height"].get<int>())
                    << e.table << suffix << " " << f["name"];
            }
        }
    }
}

} // namespace
} // namespace wobbletrek::bake
