/// The game's two looks of words: a text with a soft drop shadow, which every screen, banner and
/// button uses, and a word set letter by letter along an arc around a round button.
#pragma once

#include "engine/display/fonts.h"
#include "engine/display/group.h"
#include "engine/display/text.h"

#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// The shadow lies this share of the text's height away from it.
inline constexpr double SHADOW_DISTANCE = 0.03;
/// Down and to the left, y growing downwards.
inline constexpr double SHADOW_ANGLE = 135;
inline constexpr double SHADOW_ALPHA = 0.4;

/// The shadow first, the main text above it, both centred on the group's (0, 0).
class ShadowText : public Group {
public:
    /// `family` and `fontSize` as drawn: any font ratio is applied already.
    ShadowText(Fonts& fonts, std::string text, std::string family, double fontSize, bool shadow);

    void setText(std::string text);
    /// A number shows as the game writes numbers: whole ones without a fraction.
    void setText(double number);
    const std::string& getText() const { return main_->getText(); }

    /// The main text's colour.
    void setColor(const Paint& paint) override;
    // Without a shadow these four do nothing.
    void setShadowColor(const Paint& paint);
    void setShadowAlpha(double alpha);
    /// Multiplies the shadow's distance.
    void setShadowDistance(double factor);
    /// Degrees, taken modulo 360.
    void setShadowAngle(double degrees);

    bool hasShadow() const { return shadow_ != nullptr; }
    Text& mainText() { return *main_; }
    /// Null without a shadow.
    Text* shadowText() { return shadow_; }
    double shadowDistance() const { return distance_; }
    double shadowAngle() const { return angle_; }

private:
    void placeShadow();

    Text* shadow_ = nullptr;
    Text* main_ = nullptr;
    double distance_ = 0;
    double angle_ = SHADOW_ANGLE;
};

/// Which way the letters run round the circle.
enum class ArcDirection {
    /// Clockwise, each letter standing on the circle with its foot toward the centre.
    clockwise,
    /// Counter-clockwise, each letter's head toward the centre.
    counterClockwise,
};

struct CircularTextOptions {
    /// Letter size, as for a ShadowText.
    double size = 20;
    double radius = 40;
    /// Degrees between two letters.
    double spacing = 15;
    /// Where the middle of the word stands, in degrees.
    double angle = 0;
    ArcDirection direction = ArcDirection::clockwise;
};

/// Two clear circles that give the group its bounds, then one ShadowText per character.
class CircularText : public Group {
public:
    /// `family` and `fontSize` as drawn; `options.size` sets the circles.
    CircularText(Fonts& fonts, std::string_view text, std::string family, double fontSize,
                 bool shadow, CircularTextOptions options);

    const std::vector<ShadowText*>& letters() const { return letters_; }

    void setColor(const Paint& paint) override;
    void setShadowColor(const Paint& paint);
    void setShadowAlpha(double alpha);
    void setShadowDistance(double factor);
    void setShadowAngle(double degrees);

private:
    std::vector<ShadowText*> letters_;
};

} // namespace wobbletrek
