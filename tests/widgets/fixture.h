/// A display of its own for each test, on the baked resources, with touches through the stage.
#pragma once

#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/platform/pressables.h"
#include "engine/system/folders.h"
#include "widgets/captions.h"
#include "widgets/kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wobbletrek::testing {

inline constexpr const char* BUTTON_IMAGE = "media/images/universal/buttons/big_button.png";
inline constexpr const char* PLAY_IMAGE = "media/images/universal/buttons/action_play-down.png";
inline constexpr const char* PLAY_OVER = "media/images/universal/buttons/action_play-over.png";

// Members are built in the order they are declared, whatever the initialiser list says, so the
// display has to stay below the runtime, folders, fonts and missing it is given, and the kit below
// the display, pressables and captions.
struct WidgetTest : ::testing::Test {
    explicit WidgetTest(Size content = {480, 320})
        : folders({WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES}),
          display(runtime, folders, fonts, missing, {.content = content}),
          captions(fonts, ""), kit{.display = display,
                                   .pressables = pressables,
                                   .captions = captions,
                                   .log = [this](std::string_view line) {
                                       logged.emplace_back(line);
                                   }} {}

    Stage& stage() { return display.getCurrentStage(); }

    /// One touch event through the stage's hit testing, at the present time.
    bool touch(TouchEvent::Phase phase, double x, double y, int id = 1) {
        // Later moves and the end carry the position where the touch began. One start is kept for
        // every id, so a second finger's began replaces the first one's.
        if (phase == TouchEvent::Phase::began)
            start = {x, y};
        const bool handled = stage().dispatchTouch(
            {.phase = phase, .position = {x, y}, .start = start, .time = runtime.now(), .id = id});
        // Settling after each event lets a test check the outcome at once, without running a
        // frame.
        runtime.settle();
        return handled;
    }
    bool tap(double x, double y) {
        // The result of the began event is dropped; the answer tells whether the release was
        // handled. No time passes between the two.
        touch(TouchEvent::Phase::began, x, y);
        return touch(TouchEvent::Phase::ended, x, y);
    }
    /// Moves the clock on by `ms`, one frame.
    void wait(Millis ms) { runtime.runFrame(runtime.now() + ms); }

    Runtime runtime;
    Folders folders;
    Fonts fonts;
    Missing missing;
    Display display;
    Pressables pressables;
    FamilyCaptions captions;
    // Filled by the kit's log function, which reaches it through this.
    std::vector<std::string> logged;
    WidgetKit kit;
    Vec2 start;
};

} // namespace wobbletrek::testing
