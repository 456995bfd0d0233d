/// A display of its own for each test, over a temporary resource folder.
#pragma once

#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/display/pictures.h"
#include "engine/system/folders.h"
#include "engine/system/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace wobbletrek::testing {

/// Premultiplied pixels of whatever `paint` gives each (x, y), or of one colour.
inline Pixels picture(int width, int height,
                      const std::function<std::array<std::uint8_t, 4>(int, int)>& paint) {
    // Row by row from the top, four bytes a pixel. The values are stored as `paint` gives them, so
    // it must return colours already multiplied by their opacity.
    Pixels pixels{.width = width, .height = height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (const auto channel : paint(x, y))
                pixels.rgba.push_back(channel);
    return pixels;
}

inline Pixels plain(int width, int height, std::array<std::uint8_t, 4> colour) {
    return picture(width, height, [&](int, int) { return colour; });
}

// Base of the display tests; a subclass may pass another pixel density.
struct DisplayTest : ::testing::Test {
    explicit DisplayTest(double pixelsPerUnit = 1)
        : folders({root, root / "documents", root / "temporary"}),
          display(runtime, folders, fonts, missing,
                  {.content = {480, 320}, .pixelsPerUnit = pixelsPerUnit}) {
        std::filesystem::create_directories(root / "documents");
    }

    // The name may hold subfolders, which are made first. A failed assertion leaves only this
    // function: the calling test runs on.
    void write(const std::string& file, const Pixels& pixels) {
        std::filesystem::create_directories((root / file).parent_path());
        ASSERT_TRUE(Pictures::encode(pixels, root / file)) << file;
    }

    Stage& stage() { return display.getCurrentStage(); }

    // Members are built in this order, whatever the constructor's list says: the scratch folder
    // must exist before `root` and `folders` take its path, and the display comes last because it
    // is built on the others.
    ScratchFolder scratch;
    const std::filesystem::path root = scratch.path();
    Runtime runtime;
    Folders folders;
    Fonts fonts;
    Missing missing;
    Display display;
};

} // namespace wobbletrek::testing
