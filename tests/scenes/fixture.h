/// A headless engine and the game's services over the baked resources, in a folder of its own.
#pragma once

#include "engine/display/pictures.h"
#include "scenes/names.h"
#include "scenes/services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace wobbletrek::testing_scenes {

class ScenesTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("scenes-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
    }
    void TearDown() override {
        services_.reset();
        engine_.reset();
        std::filesystem::remove_all(root_);
    }

    /// With no resources the intro's files are missing.
    Services& start(DeviceKind device = DeviceKind::android, bool resources = true,
                    std::optional<std::filesystem::path> settings = {}, double startDate = 0) {
        services_.reset();
        engine_.reset();
        now_ = 0;
        engine_ = std::make_unique<Engine>(EngineConfig{
            .roots = {.resources =
                          resources ? std::filesystem::path(WOBBLETREK_RESOURCES) : root_ / "empty",
                      .documents = root_ / "documents",
                      .temporary = root_ / "tmp"},
            .settings = std::move(settings),
            .device = device,
            .startDate = startDate,
            .audio = audio_});
        services_ = std::make_unique<Services>(*engine_);
        return *services_;
    }

    /// Runs frames until `span` milliseconds have passed.
    void runFor(Millis span) {
        for (const Millis end = now_ + span; now_ < end;) {
            now_ += FRAME_TIME;
            engine_->frame(now_);
        }
    }

    /// Runs the boot until the director stands at the scene after it, or `frames` have passed.
    void runBoot(Services& s, int frames = 600) {
        s.director.changeScene(scenes::BOOT);
        for (int frame = 0; frame < frames && s.director.scene() != scenes::AFTER_BOOT; ++frame)
            runFor(FRAME_TIME);
    }

    /// The screen as `file`.png in the folder WOBBLETREK_SHOTS names, when it names one.
    void writeShot(const std::string& file) {
        if (const char* folder = std::getenv("WOBBLETREK_SHOTS"))
            if (auto pixels = engine().capture())
                Pictures::encode(*pixels, std::filesystem::path(folder) / (file + ".png"));
    }

    Engine& engine() { return *engine_; }
    /// Where the save lies.
    std::filesystem::path documents() const { return root_ / "documents"; }
    const std::filesystem::path& root() const { return root_; }

    /// The next `start` hears through this; silent when none.
    std::optional<AudioOutput> audio_;

private:
    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Services> services_;
    Millis now_ = 0;
};

} // namespace wobbletrek::testing_scenes
