/// A display of its own for each test, on the baked sheets, at the density that a test asks for.
#pragma once

#include "actors/character.h"
#include "engine/audio/audio.h"
#include "engine/core/missing.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/system/folders.h"
#include "shell/mixer.h"
#include "shell/sprites.h"

#include <gtest/gtest.h>

#include <memory>

namespace wobbletrek::testing {

struct Screen {
    /// Device pixels per content unit: 1, 2 or 4.
    double density = 1;
    /// A small limit makes a dense screen fall back to a lower density.
    int maxTexture = 4096;
};

struct FigureTest : ::testing::Test {
    FigureTest() : folders({WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES}) {
        use({});
    }

    void use(Screen screen) {
        sprites.reset();
        display = std::make_unique<Display>(runtime, folders, fonts, missing,
                                            ScreenMetrics{.content = {480, 320},
                                                          .pixelsPerUnit = screen.density,
                                                          .maxTextureSize = screen.maxTexture});
        sprites = std::make_unique<SpriteManager>(*display, folders);
        density = imageDensity(screen.density);
    }
    FigureServices services() {
        return {.runtime = runtime,
                .display = *display,
                .sprites = *sprites,
                .random = random,
                .mixer = mixer,
                .density = density,
                .powerLevel = {}};
    }
    Stage& stage() { return display->getCurrentStage(); }
    /// Moves the clock to `time`, one frame.
    void at(Millis time) { runtime.runFrame(time); }

    Runtime runtime;
    Folders folders;
    Fonts fonts;
    Missing missing;
    Random random{1};
    Audio audio{runtime, folders, missing, AudioOutput::none};
    Mixer mixer{runtime, audio, {480, 320}};
    ImageDensity density;
    std::unique_ptr<Display> display;
    std::unique_ptr<SpriteManager> sprites;
};

/// A layer's size as the figure sees it: the picture times its own scale.
inline Size shown(const DisplayObject& object) {
    return {object.getWidth() * object.getXScale(), object.getHeight() * object.getYScale()};
}

} // namespace wobbletrek::testing
