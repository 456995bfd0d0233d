/// What every widget is built from: the display, the driver's list of pressables, the shadowed
/// texts of the game and the log.
#pragma once

#include "engine/display/display.h"
#include "engine/platform/pressables.h"

#include <functional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// The shadowed text that widgets show: a group of the text over its shadow.
class Caption : public Group {
public:
    virtual void setText(std::string text) = 0;
    virtual const std::string& getText() const = 0;
    virtual void setShadowColor(Color color) = 0;
    virtual void setShadowAlpha(double alpha) = 0;
    /// Multiplies the shadow's usual offset.
    virtual void setShadowDistance(double factor) = 0;
};

/// Makes the game's shadowed texts; the translation service provides the real one.
class Captions {
public:
    virtual ~Captions() = default;
    /// The text centred on (0, 0) of a new caption on top of `parent`.
    virtual Caption& make(Group& parent, std::string text, double fontSize) = 0;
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
