/// A two-state lever control for on/off settings.
#pragma once

#include "widgets/button_group.h"
#include "widgets/kit.h"

#include <optional>
#include <string>

namespace wobbletrek {

struct SwitchOptions {
    /// What the driver presses it by.
    std::string name;
    /// Of the background; the lever is as high.
    double width = 0;
    double height = 0;
    ButtonGroup* group = nullptr;
    /// Image file of the background; without it a white rectangle.
    std::string background;
    /// Image file of the lever, used only with `sliderWidth`; without both a grey rectangle half
    /// as wide as the switch.
    std::string slider;
    std::optional<double> sliderWidth;
    /// Hears the new state, 0 or 1.
    Callback<void(int)> onSwitch;
    /// Where the lever's left edge stands in state 0 (by default -width / 2) and in state 1 (0).
    std::optional<double> xStart;
    std::optional<double> xEnd;
};

/// Built disabled and in state 0. A touch of 150 ms or less flips it; a longer one drags the lever,
/// which switches when let go past the middle of its travel and springs back otherwise.
class Switch : public Group {
public:
    Switch(WidgetKit& kit, SwitchOptions options);

    /// True when the state changed.
    bool enable();
    bool disable();
    bool isEnabled() const { return enabled_; }
    void dispose() override;

    /// 0 or 1, without telling `onSwitch`; any other value changes nothing.
    void setState(int state);
    int getState() const { return state_; }

    DisplayObject& background() const { return background_; }
    DisplayObject& lever() const { return lever_; }

private:
    bool onTouch(const TouchEvent& event);
    void settle(const TouchEvent& event);
    void moveLever(double left);
    void letGo();
    void unlockGroup();

    WidgetKit& kit_;
    SwitchOptions options_;
    Weak<ButtonGroup> group_;
    double xStart_;
    double xEnd_;
    DisplayObject& background_;
    DisplayObject& lever_;
    bool enabled_ = false;
    int state_ = 0;
    Listener listener_;
    std::optional<int> touchId_;
    Millis startTime_ = 0;
    double startX_ = 0;
    double low_ = 0;
    double high_ = 0;
    double base_ = 0;
};

} // namespace wobbletrek
