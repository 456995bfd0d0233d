/// A headless screen over the baked resources, with sprites and sound, for the run's parts that
/// show figures and widgets.
#pragma once

#include "actors/character.h"
#include "engine/audio/audio.h"
#include "engine/core/missing.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/system/folders.h"
#include "shell/device.h"
#include "shell/mixer.h"
#include "shell/sprites.h"

#include <gtest/gtest.h>

namespace wobbletrek::game::testing {

inline constexpr Size CONTENT{480, 320};

struct ScreenTest : ::testing::Test {
    FigureServices figures() {
        return {.runtime = runtime,
                .display = display,
                .sprites = sprites,
                .random = random,
                .mixer = mixer,
                .density = imageDensity(1),
                .powerLevel = {}};
    }
    Stage& stage() { return display.getCurrentStage(); }

    // The later members are built from those above them, as the display is from the runtime,
    // folders, fonts and missing names, so their order must stay. Destruction runs the other way,
    // which keeps each alive for as long as a member built from it.
    Runtime runtime;
    Folders folders{{WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES}};
    Fonts fonts;
    Missing missing;
    // The seed is fixed so that tests with random draws see the same sequence in each run and a
    // failure can be repeated.
    Random random{7};
    Audio audio{runtime, folders, missing, AudioOutput::none};
    Mixer mixer{runtime, audio, CONTENT};
    Display display{runtime, folders, fonts, missing, ScreenMetrics{.content = CONTENT}};
    SpriteManager sprites{display, folders};
};

} // namespace wobbletrek::game::testing
