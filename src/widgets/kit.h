/// What every widget is built from: the display, the driver's list of pressables, the shadowed
/// texts of the game and the log.
#pragma once

#include "engine/display/display.h"
#include "engine/platform/pressables.h"
#include "shell/shadow_text.h"

#include <functional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// Makes the game's shadowed texts; the translation service provides the real one.
class Captions {
public:
    virtual ~Captions() = default;
    /// The text centred on (0, 0) of a new shadowed text on top of `parent`.
    virtual ShadowText& make(Group& parent, std::string text, double fontSize) = 0;
};

struct WidgetKit {
    Display& display;
    Pressables& pressables;
    Captions& captions;
    /// Where the widgets' log lines go; empty drops them.
    std::function<void(std::string_view)> log;

    void write(std::string_view line) const {
        if (log)
            log(line);
    }
};

/// Whether the object and every group around it are shown, up to the stage.
bool shownOnStage(const DisplayObject& object);

} // namespace wobbletrek
