/*
 * Tests sprite sheets against real files: small images and frame tables are written into a scratch
 * folder, and a sprite manager on a display of a chosen density reads them back. Files have to be
 * baked before a sheet is grabbed, since the density picked depends on which of them exist. Clips
 * taken from a sheet are then played by stepping the runtime to absolute times.
 */
#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/display/fonts.h"
#include "engine/display/pictures.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"
#include "shell/sprites.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace wobbletrek {
namespace {

/// A resource folder of its own, on a screen of the given density and texture limit.
struct Sheets : ::testing::Test {
    Sheets() : folders({root, root, root}) {}

    // The former display is destroyed here, so neither a reference to it nor a sprite manager
    // built on it may be used after another call.
    Display& screen(double pixelsPerUnit, int maxTexture = 4096) {
        display = std::make_unique<Display>(runtime, folders, fonts, missing,
                                            ScreenMetrics{.content = {480, 320},
                                                          .pixelsPerUnit = pixelsPerUnit,
                                                          .maxTextureSize = maxTexture});
        return *display;
    }

    /// The image and table of one density: `frames` frames of 8 by 8 pixels times the density.
    void bake(const std::string& name, int width, int height, int density, int frames = 2) {
        const std::string suffix = density == 1 ? "" : "@" + std::to_string(density) + "x";
        const int side = 8 * density;
        Pixels pixels{.width = width * density, .height = height * density};
        pixels.rgba.assign(static_cast<std::size_t>(pixels.width * pixels.height * 4), 255);
        std::filesystem::create_directories(root / "images");
        // The assertion returns from this helper alone: after a failed encode no table is written,
        // and the calling test goes on, already marked as failed.
        ASSERT_TRUE(Pictures::encode(pixels, root / ("images/" + name + suffix + ".png")));
        std::filesystem::create_directories(root / "tables");
        std::ofstream table(root / ("tables/" + name + suffix + ".json"));
        table << R"({"frames": [)";
        // Frames lie side by side from the left edge: at density 2 they start at x 0, 16, 32. With
        // no frames the table is still valid JSON, holding an empty list.
        for (int frame = 0; frame < frames; ++frame)
            table << (frame ? "," : "") << R"({"name": "f)" << frame
                  << R"(.png", "textureRect": {"x": )" << frame * side << R"(, "y": 0, "width": )"
                  << side << R"(, "height": )" << side << "}}";
        table << "]}";
    }
    SheetOptions options(const std::string& name, int width, int height) const {
        return {
            .data = "tables." + name, .image = "images/" + name, .width = width, .height = height};
    }

    // The root is read from the scratch folder and the folders are built from the root, so these
    // members keep this order. The display stands last so that it is destroyed before the objects
    // it was given.
    testing::ScratchFolder scratch;
    const std::filesystem::path root = scratch.path();
    Runtime runtime;
    Folders folders;
    Fonts fonts;
    Missing missing;
    std::unique_ptr<Display> display;
};

TEST_F(Sheets, ChooseTheDensityByTheScreenTheTextureLimitAndTheFilesThatExist) {
    bake("both", 256, 512, 1);
    bake("both", 256, 512, 2);
    bake("both", 256, 512, 4);
    bake("base", 256, 512, 1);
    bake("no4", 256, 512, 1);
    bake("no4", 256, 512, 2);
    // No "@4x" image is baked for "wide", so its case also fixes the order of the steps: the
    // texture limit lowers 4 to 2 before the files are looked up, or the base would be taken.
    bake("wide", 1024, 512, 1);
    bake("wide", 1024, 512, 2);
    struct Case {
        const char* sheet;
        int width;
        int height;
        double pixelsPerUnit;
        int maxTexture;
        int density;
    };
    // 1080 / 320 is 3.375 and goes up to 4, while 240 / 320 is 0.75 and gives 1. A texture limit
    // of 0 leaves the base.
    const Case cases[] = {
        {"both", 256, 512, 2, 4096, 2},
        {"base", 256, 512, 2, 4096, 1},
        {"both", 256, 512, 1080.0 / 320, 4096, 4},
        // Above 2 without its "@4x" image the base is taken, not the "@2x".
        {"no4", 256, 512, 1080.0 / 320, 4096, 1},
        {"both", 256, 512, 240.0 / 320, 4096, 1},
        // 4 × 1024 passes 2048: the factor halves to 2.
        {"wide", 1024, 512, 4, 2048, 2},
        {"both", 256, 512, 4, 0, 1},
    };
    for (const Case& test : cases) {
        SpriteManager sprites(screen(test.pixelsPerUnit, test.maxTexture), folders);
        const auto sheet = sprites.grabSheet(options(test.sheet, test.width, test.height));
        ASSERT_TRUE(sheet) << test.sheet;
        EXPECT_EQ(sheet->density(), test.density) << test.sheet << " at " << test.pixelsPerUnit;
        EXPECT_DOUBLE_EQ(sheet->resolvedScale(), 1.0 / test.density);
        // The rectangles are those of the chosen image.
        EXPECT_EQ(sheet->sheet()->frame(2),
                  (Box{8.0 * test.density, 0, 8.0 * test.density, 8.0 * test.density}));
    }
}

TEST_F(Sheets, RefuseMissingOptionsAndTablesWithoutFrames) {
    bake("empty", 64, 64, 1, 0);
    bake("fine", 64, 64, 1);
    SpriteManager sprites(screen(1), folders);
    EXPECT_FALSE(sprites.grabSheet({}));
    EXPECT_FALSE(sprites.grabSheet(options("fine", 0, 64)));
    EXPECT_FALSE(sprites.grabSheet(options("empty", 64, 64)));
    EXPECT_FALSE(sprites.grabSheet(options("nowhere", 64, 64)));
    EXPECT_TRUE(sprites.grabSheet(options("fine", 64, 64)));
}

TEST_F(Sheets, ADenserImageWithoutItsTableFallsBackToTheBase) {
    bake("half", 64, 64, 1);
    bake("half", 64, 64, 2);
    // The "@2x" image stays, so this shows that a density counts only when its table exists as
    // well.
    std::filesystem::remove(root / "tables/half@2x.json");
    SpriteManager sprites(screen(2), folders);
    const auto sheet = sprites.grabSheet(options("half", 64, 64));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->density(), 1);
}

TEST_F(Sheets, ClipsPlayNamedSequencesAtTheResolvedScale) {
    bake("clip", 64, 64, 1, 4);
    bake("clip", 64, 64, 2, 4);
    Display& shown = screen(2);
    SpriteManager sprites(shown, folders);
    auto sheet = sprites.grabSheet(options("clip", 64, 64));
    ASSERT_TRUE(sheet);
    Group& layer = shown.newGroup(shown.getCurrentStage());
    SpriteClip& hidden = sheet->grabSprite(layer, "coin", false, {{.name = "action01"}});
    EXPECT_FALSE(hidden.getVisibility());

    SpriteClip& clip =
        sheet->grabSprite(layer, "coin", true,
                          {{.name = "action01", .frames = {1, 2, 3}, .duration = 300},
                           {.name = "coin", .frames = {4}, .duration = 100}});
    EXPECT_DOUBLE_EQ(clip.sprite().getXScale(), 0.5);
    EXPECT_DOUBLE_EQ(clip.getWidth(), 8);
    // The caller's scale multiplies the resolved one instead of replacing it: 2 × 0.5 gives 1.
    clip.setScale(2, 2);
    EXPECT_DOUBLE_EQ(clip.sprite().getXScale(), 1);

    EXPECT_EQ(clip.currentClip(), "action01");
    clip.playClip();
    EXPECT_EQ(clip.currentClip(), "coin");
    clip.playClip("action01");
    // Three frames share 300 ms, 100 ms for each, so 150 ms falls in the second.
    runtime.runFrame(150);
    EXPECT_EQ(clip.sprite().frame(), 2);
    // Without a name the call does not stop "action01"; naming that sequence does, and also
    // returns it to its first frame.
    clip.stopClip();
    EXPECT_TRUE(clip.sprite().isPlaying());
    clip.stopClip("action01");
    EXPECT_FALSE(clip.sprite().isPlaying());
    EXPECT_EQ(clip.sprite().frame(), 1);

    Owner owner;
    std::string heard;
    clip.setListener(owner.guarded([&](const SpriteEvent&) { heard += "a"; }));
    // A second listener replaces the first, so no "a" may be heard afterwards.
    clip.setListener(owner.guarded([&](const SpriteEvent&) { heard += "b"; }));
    clip.playClip("action01");
    runtime.runFrame(200);
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard.find('a'), std::string::npos);
    clip.dispose();
    heard.clear();
    runtime.runFrame(400);
    EXPECT_TRUE(heard.empty());

    // Disposing the sheet drops only its own hold on the loaded frames; the sprite made from it
    // stays loaded.
    sheet->dispose();
    EXPECT_FALSE(sheet->sheet());
    EXPECT_TRUE(clip.sprite().loaded());
}

TEST(SheetTables, NameTheirFilesByTheDottedNameAndDensity) {
    // Dots become folder separators and the density suffix goes before the extension, which is how
    // "tables.half" leads to the files that bake writes.
    EXPECT_EQ(SpriteManager::tableFile("app.sprites.items.coin.sprite", "@2x"),
              "app/sprites/items/coin/sprite@2x.json");
    EXPECT_EQ(SpriteManager::tableFile("app.core.particles.sprite", ""),
              "app/core/particles/sprite.json");
}

} // namespace
} // namespace wobbletrek
