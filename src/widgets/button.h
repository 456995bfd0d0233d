/// A touchable control with a resting look and a pressed look: an image, a text or a sprite clip.
#pragma once

#include "widgets/button_group.h"
#include "widgets/kit.h"

#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class SpriteClip;
class SpriteSheet;

enum class ButtonKind { image, text, sprite };

/// One colour is plain; two make a gradient from the top to the bottom.
using Colors = std::vector<Color>;

using TouchCallback = Callback<void(const TouchEvent&)>;

struct ButtonOptions {
    /// What the driver presses it by ("playButton"); the caption is its resting text.
    std::string name;
    /// At the start of a touch.
    TouchCallback onPress;
    /// At the end of a touch that ended near where it began.
    TouchCallback onRelease;
    /// Without a group the button is never gated.
    ButtonGroup* group = nullptr;
    /// Image files of the resting and pressed looks of an image button.
    std::string defaultImage;
    std::string over;
    double fontSize = 20;
    /// Already translated.
    std::string defaultText;
    /// Of the resting image, the resting text of a text button, or the clip.
    Colors defaultColor{WHITE};
    /// The resting text of an image button.
    Color defaultTextColor = BLACK;
    double defaultTextAlpha = 1;
    std::string overText;
    /// Empty: none.
    Colors overColor;
    std::optional<Color> overTextColor;
    std::optional<double> overTextAlpha;
    /// Of every text of the button.
    Color shadowTextColor = BLACK;
    double shadowTextAlpha = 0.75;
    double shadowTextDistance = 2;
    /// The sheet and frames of a sprite button.
    const SpriteSheet* spritesheet = nullptr;
    std::vector<int> frames;
};

/// Built disabled: it reacts to nothing until `enable`. A touch counts only while it is enabled
/// and its group, if any, is enabled. The button takes the touch when it begins, lets it reach what
/// lies below, and reports it handled only at its end.
class Button : public Group {
public:
    Button(WidgetKit& kit, ButtonKind kind, Size size, ButtonOptions options);

    /// True when the state changed.
    bool enable();
    bool disable();
    bool isEnabled() const { return enabled_; }
    /// Unlocks its group and stops listening; the owner takes it off the display.
    void dispose() override;
    /// Drops a touch under way and shows the resting look.
    void reset();

    void setOnPress(TouchCallback callback) { options_.onPress = std::move(callback); }
    const TouchCallback& getOnPress() const { return options_.onPress; }
    void setOnRelease(TouchCallback callback) { options_.onRelease = std::move(callback); }
    const TouchCallback& getOnRelease() const { return options_.onRelease; }
    /// Call the callbacks as a touch would, when enabled; `release` hands over the phase "ended"
    /// alone. Both answer true.
    bool press();
    bool release();

    /// The resting and pressed looks take the plain colour; the stored default colour stays.
    void setColor(const Paint& paint) override;
    /// Replaces the default colour and shows it at once.
    void setDefaultColor(const Colors& colors);
    /// A new resting text, fitted again; nothing for a sprite button or one built without text.
    void setText(std::string text);

    ButtonKind kind() const { return kind_; }
    Size size() const { return size_; }
    /// The visuals, for scenes that mark a selected tab themselves. Null where there is none.
    DisplayObject* restingVisual() const { return resting_.get(); }
    DisplayObject* pressedVisual() const { return pressed_.get(); }
    ShadowText* restingText() const { return restingText_.get(); }
    ShadowText* pressedText() const { return pressedText_.get(); }
    SpriteClip* clip() const { return clip_.get(); }
    bool holdsTouch() const { return touchId_.has_value(); }

private:
    bool onTouch(const TouchEvent& event);
    /// Enabled, and its group lets it through.
    bool passes();
    void showPressed();
    void showResting();
    void fit(ShadowText& caption, double widthShare) const;
    void letGo();
    void unlockGroup();
    ShadowText& makeText(std::string text);

    WidgetKit& kit_;
    ButtonKind kind_;
    Size size_;
    ButtonOptions options_;
    Weak<ButtonGroup> group_;
    Weak<DisplayObject> resting_;
    Weak<DisplayObject> pressed_;
    Weak<ShadowText> restingText_;
    Weak<ShadowText> pressedText_;
    Weak<SpriteClip> clip_;
    bool enabled_ = false;
    Listener listener_;
    std::optional<int> touchId_;
    Vec2 start_;
    Vec2 end_;
};

/// A colour list as paint: plain for one colour, a downward gradient for two.
Paint paintOf(const Colors& colors);

} // namespace wobbletrek
