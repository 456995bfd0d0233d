/// The call to touch the screen that pulses under the idle mothership until the escape begins.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/core/signal.h"

namespace wobbletrek {
class Display;
class Group;
class ShadowText;
class Translation;
} // namespace wobbletrek

namespace wobbletrek::game {

class EscapeBanner : public Owner {
public:
    static constexpr double FONT_SIZE = 25;
    /// The pulse never fades the call below this.
    static constexpr double LOWEST_OPACITY = 0.7;
    static constexpr double PLATE_OPACITY = 0.45;

    EscapeBanner(Display& display, Group& parent, Translation& translation, Runtime& runtime);
    ~EscapeBanner();

    /// Starts the pulse; a pulse already running goes on.
    void animate();
    /// Stops the pulse and hides the banner.
    void deanimate();
    bool animated() const { return animated_; }
    /// One step of the pulse at the frame's time.
    void update(Millis time);
    ShadowText* text() const { return text_.get(); }
    /// The words on their plate: the pulse fades and grows the whole.
    Group* group() const { return group_.get(); }

private:
    Runtime& runtime_;
    Weak<Group> group_;
    Weak<ShadowText> text_;
    Listener frames_;
    Millis startTime_ = 0;
    bool animated_ = false;
};

} // namespace wobbletrek::game
