/*
 * One block is generated for every pattern, drawn into its own panel on a single stage, and the
 * captured picture is read back to see that each first item covers its background. `draw` places a
 * block and returns the item centres, `shoot` runs a frame and captures it, and `at` turns a
 * centre into a pixel. The centres are in content units, so `at` has to convert them to the size
 * of the capture. Both item sheets must have loaded before `draw` is called.
 */
#include "engine/display/pictures.h"
#include "engine/engine.h"
#include "shell/parameters.h"
#include "shell/sprites.h"
#include "world/compositions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace wobbletrek {
namespace {

// The test compares pixels with these two colours exactly, so no item may show either of them at
// its centre.
constexpr Color SKY{40, 60, 90};
constexpr Color BAND{70, 100, 140};
// The generator and `draw` both use these two values: a block is 5 * 500 = 2500 units high. Were
// they to differ, items would land off the band.
constexpr double CELL = 500;
constexpr int ROWS = 5;

/// Half the side that the run gives an item in the world.
double halfSize(const PopulatorItem& item) {
    if (item.type != ItemType::coin)
        return 100;
    switch (item.size) {
    case ItemSize::small:
        return 50;
    case ItemSize::normal:
        return 100;
    case ItemSize::big:
        return 135;
    }
    // Reached only by a size that matches none of the cases above.
    return 100;
}

/// Every pattern's items drawn with the item sheets that the game ships, in panels on the real
/// renderer. With WOBBLETREK_SHOTS set, the pictures are written to that folder for a look.
class BlockPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders. Leftovers from an earlier process with the same id are removed before the
        // engine starts.
        root_ = std::filesystem::temp_directory_path() /
                ("wobbletrek-blocks-" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        engine_ = std::make_unique<Engine>(EngineConfig{.roots = {.resources = WOBBLETREK_RESOURCES,
                                                                  .documents = root_ / "documents",
                                                                  .temporary = root_ / "tmp"},
                                                        .size = {1920, 1080}});
        sprites_.emplace(engine_->display(), engine_->folders());
        coins_ = sprites_->grabSheet({.data = "app.sprites.items.coin.sprite",
                                      .image = "media/images/universal/sprites/items/coin/sprite",
                                      .width = 128,
                                      .height = 256});
        flowers_ =
            sprites_->grabSheet({.data = "app.sprites.items.flower.sprite",
                                 .image = "media/images/universal/sprites/items/flower/sprite",
                                 .width = 128,
                                 .height = 256});
    }
    void TearDown() override {
        // Taken down in the reverse order of `SetUp`: the sheets, the manager that gave them, then
        // the engine whose display the manager was built on. The folder goes last, when the engine
        // that was given it is gone.
        coins_.reset();
        flowers_.reset();
        sprites_.reset();
        engine_.reset();
        std::filesystem::remove_all(root_);
    }

    /// Lays the block into a panel, scaled to fit, and gives where each item landed.
    std::vector<Vec2> draw(Group& parent, const CollectableBlock& block, Box panel) {
        Display& display = engine_->display();
        const double height = ROWS * CELL;
        // The smaller ratio lets the whole block fit. In a panel 100 high, where height decides,
        // it is 100 / 2500 = 0.04, and a normal coin gets a side of 2 * 100 * 0.04 = 8. Spare
        // height is split above and below; spare width stays on the right.
        const double scale = std::min(panel.width / block.width, panel.height / height);
        const Vec2 origin{panel.left, panel.top + (panel.height - height * scale) / 2};
        display.newRect(parent, origin.x, origin.y, block.width * scale, height * scale)
            .setColor(BAND);
        std::vector<Vec2> centres;
        for (const PopulatorItem& item : block.objects) {
            const Vec2 at = origin + Vec2{item.x, item.y} * scale;
            const double side = 2 * halfSize(item) * scale;
            // Stored before the placeholder branch can skip ahead, so that the centres keep the
            // order and number of `block.objects`. The test pairs the first of each.
            centres.push_back(at);
            if (item.type == ItemType::placeholder) {
                Rect& slot = display.newCircle(parent, at.x, at.y, side / 2);
                slot.setColor(Color{0, 0, 0});
                slot.setTransparency(0.35);
                slot.setStrokeColor({255, 255, 255});
                // The lower limit keeps the ring visible in small panels: a side of 5 would give
                // 0.4 and gets 0.5.
                slot.setStrokeWidth(std::max(0.5, side * 0.08));
                continue;
            }
            const SpriteSheet& sheet = item.type == ItemType::flower ? *flowers_ : *coins_;
            Image& image = display.newImageRect(parent, sheet.sheet(), 1, side, side);
            image.setPosition(at);
            // Degrees count from 1, and a 0 would wrap round to a huge index.
            image.setColor(parameters::POWER_COLORS[static_cast<std::size_t>(item.degree - 1)]);
        }
        return centres;
    }

    Pixels shoot(const std::string& name) {
        // The frame has to run before the capture, so that what was just added is in the picture.
        // A failed capture is reported here and returned as empty pixels, which the caller has to
        // check for.
        engine_->frame(100);
        auto pixels = engine_->capture();
        EXPECT_TRUE(pixels);
        if (!pixels)
            return {};
        if (const char* folder = std::getenv("WOBBLETREK_SHOTS"))
            Pictures::encode(*pixels, std::filesystem::path(folder) / (name + ".png"));
        return std::move(*pixels);
    }
    std::array<int, 3> at(const Pixels& pixels, Vec2 point) const {
        // One scale, taken from the heights, serves both axes. With 1080 rows for a content height
        // of 320 it is 3.375, so the point (100, 40) reads pixel (337, 135).
        const double scale = pixels.height / engine_->contentSize().height;
        const int x = static_cast<int>(point.x * scale);
        const int y = static_cast<int>(point.y * scale);
        // Rows follow each other with four bytes a pixel, and alpha is left out of the result. The
        // point must lie inside the picture, as nothing here checks it.
        const auto* pixel = &pixels.rgba[static_cast<std::size_t>((y * pixels.width + x) * 4)];
        return {pixel[0], pixel[1], pixel[2]};
    }

    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
    std::optional<SpriteManager> sprites_;
    std::optional<SpriteSheet> coins_;
    std::optional<SpriteSheet> flowers_;
};

TEST_F(BlockPictures, EveryPatternDrawsItsItemsFromTheItemSheets) {
    // `draw` dereferences both sheets, so the test has to stop here if one is absent.
    ASSERT_TRUE(coins_);
    ASSERT_TRUE(flowers_);
    Display& display = engine_->display();
    Stage& stage = display.getCurrentStage();
    const Size content = engine_->contentSize();
    display.newRect(stage, 0, 0, content.width, content.height).setColor(SKY);

    const Compositions compositions(ROWS, CELL, 1);
    const auto& descriptors = Compositions::getDescriptors();
    constexpr int columns = 3;
    const double panelWidth = content.width / columns;
    // Three columns and six rows hold 18 panels. More patterns than that would be laid out below
    // the content, where `at` would read past the pixels.
    const double panelHeight = content.height / 6;
    const double margin = 4;
    struct Drawn {
        std::string_view name;
        Vec2 firstItem;
        bool placeholder;
    };
    std::vector<Drawn> drawn;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        // A fixed seed for each position gives a pattern the same block on every run, and a
        // pattern added at the end leaves the others as they were.
        Random random(i + 1);
        const CollectableBlock block = *compositions.generate(descriptors[i].name, random, 12);
        // Panels fill row by row: i = 4 gives column 4 % 3 = 1 and row 4 / 3 = 1.
        const Box panel{.left = (i % columns) * panelWidth + margin,
                        .top = static_cast<double>(i / columns) * panelHeight + margin,
                        .width = panelWidth - 2 * margin,
                        .height = panelHeight - 2 * margin};
        const auto centres = draw(stage, block, panel);
        // Taking the first centre and object requires that each block has at least one item.
        drawn.push_back({descriptors[i].name, centres.front(),
                         block.objects.front().type == ItemType::placeholder});

        // Each pattern alone, large, for a closer look.
        if (std::getenv("WOBBLETREK_SHOTS")) {
            // The group covers the whole stage, panels included, and is removed after its picture
            // so that it does not hide the joint one.
            Group& alone = display.newGroup(stage);
            display.newRect(alone, 0, 0, content.width, content.height).setColor(SKY);
            draw(alone, block,
                 {.left = 10,
                  .top = 10,
                  .width = content.width - 20,
                  .height = content.height - 20});
            shoot(std::string("block-") + std::string(descriptors[i].name));
            stage.remove(alone);
        }
    }
    const Pixels sheet = shoot("blocks");
    ASSERT_FALSE(sheet.empty());
    // The first item of each panel is drawn over the band.
    for (const Drawn& one : drawn) {
        // A placeholder is a translucent disc and uses no sheet, so its pixel would tell nothing
        // about the sprites.
        if (one.placeholder)
            continue;
        const auto pixel = at(sheet, one.firstItem);
        // This shows that something covers the band at that point, not that it is the right
        // picture.
        EXPECT_NE(pixel, (std::array{int(BAND.r), int(BAND.g), int(BAND.b)})) << one.name;
        EXPECT_NE(pixel, (std::array{int(SKY.r), int(SKY.g), int(SKY.b)})) << one.name;
    }
}

} // namespace
} // namespace wobbletrek
