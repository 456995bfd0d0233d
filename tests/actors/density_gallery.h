/// Figures on the real renderer at the density that the test's parameter gives: a headless engine
/// of 480 by 320 units, the sprites and the sound that figures need, and the pictures it keeps in
/// WOBBLETREK_SHOTS, when set, for a look.
#pragma once

#include "actors/character.h"
#include "engine/display/pictures.h"
#include "engine/engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace wobbletrek::testing {

class DensityGallery : public ::testing::TestWithParam<int> {
protected:
    /// `name` tells the gallery's scratch folder from the others'.
    explicit DensityGallery(std::string name) : name_(std::move(name)) {}

    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("wobbletrek-" + name_ + "-" + std::to_string(getpid()) + "-" +
                 std::to_string(GetParam()));
        std::filesystem::remove_all(root_);
        engine_ =
            std::make_unique<Engine>(EngineConfig{.roots = {.resources = WOBBLETREK_RESOURCES,
                                                            .documents = root_ / "documents",
                                                            .temporary = root_ / "tmp"},
                                                  .size = {480 * GetParam(), 320 * GetParam()}});
        sprites_ = std::make_unique<SpriteManager>(engine_->display(), engine_->folders());
        audio_ = std::make_unique<Mixer>(engine_->runtime(), engine_->audio(), Size{480, 320});
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(root_);
    }

    FigureServices services() {
        return {.runtime = engine_->runtime(),
                .display = engine_->display(),
                .sprites = *sprites_,
                .random = engine_->random(),
                .mixer = *audio_,
                .density = imageDensity(GetParam()),
                .powerLevel = {}};
    }

    /// Whether the pixel at a content point is not the sky drawn behind the figures.
    bool drawnAt(const Pixels& pixels, Vec2 at) const {
        const int scale = GetParam();
        const auto* pixel = &pixels.rgba[static_cast<std::size_t>(
            (static_cast<int>(at.y) * scale * pixels.width + static_cast<int>(at.x) * scale) * 4)];
        return !(pixel[0] == 59 && pixel[1] == 180 && pixel[2] == 242);
    }
    void keep(const Pixels& pixels, const std::string& name) const {
        if (const char* folder = std::getenv("WOBBLETREK_SHOTS"))
            Pictures::encode(pixels, std::filesystem::path(folder) /
                                         (name + "@" + std::to_string(GetParam()) + "x.png"));
    }
    /// Draws the screen and keeps it.
    void shoot(const std::string& name) {
        auto pixels = engine_->capture();
        ASSERT_TRUE(pixels);
        keep(*pixels, name);
    }

    std::string name_;
    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SpriteManager> sprites_;
    std::unique_ptr<Mixer> audio_;
};

} // namespace wobbletrek::testing
