/// A display and a clock of their own for each test of the world's visuals.
#pragma once

#include "engine/core/missing.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/system/folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wobbletrek::testing {

struct VisualTest : ::testing::Test {
    /// The resources folder is empty: pictures come out blank, which no test here minds.
    VisualTest()
        : root(std::filesystem::temp_directory_path() / "wobbletrek-world-tests"),
          folders({root, root, root}),
          display(runtime, folders, fonts, missing, {.content = {480, 320}}) {}

    /// Runs frames of 1000/30 ms up to `time`.
    void runUntil(Millis time) {
        while (runtime.now() + FRAME_TIME <= time)
            runtime.runFrame(runtime.now() + FRAME_TIME);
        if (runtime.now() < time)
            runtime.runFrame(time);
    }

    std::filesystem::path root;
    Runtime runtime;
    Missing missing;
    Folders folders;
    Fonts fonts;
    Display display;
    Random random{7};
};

} // namespace wobbletrek::testing
