/// The cartoon eye of every face in the game: a white with an optional border, a pupil with a
/// highlight that turns toward a point, a lid to blink with, and masks that shape expressions.
#pragma once

#include "engine/core/color.h"
#include "engine/display/display.h"
#include "shell/device.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// The faces that a figure can make. A name that the game does not know reads as `clear`.
enum class Expression {
    calm,
    happy,
    worried,
    wow,
    sad,
    angry,
    evil,
    disappointed,
    scared,
    serious,
    shy,
    intimidating,
    relaxed,
    blink,
    clear,
};
Expression expressionNamed(std::string_view name);
std::string_view expressionName(Expression expression);

/// Which side of a face the eye sits on: the side eyes lean outward.
enum class EyeSide { center, left, right };
enum class EyeGender { male, female };

struct EyeOptions {
    EyeSide type = EyeSide::center;
    EyeGender gender = EyeGender::male;
    Color borderColor = BLACK;
    /// In content units; 0 draws no border.
    double borderWidth = 0;
};

/// The eye never moves by itself: its owner places it, turns its pupil and changes its face.
class Eye : public Group {
public:
    Eye(Display& display, ImageDensity density, double radius, EyeOptions options = {});

    /// Turns the pupil toward a point of the content area; a focus beyond 100 holds it back.
    void lookAt(Vec2 point, double focus);
    void setExpression(Expression expression);
    /// Turns the eye, and its pupil back, so that the highlight keeps its place on screen.
    void setRotation(double degrees);
    double getRotation() const { return getAngle(); }
    /// An eye keeps its own colours.
    void setColor(const Paint&) override {}
    /// Lets go of its masks; the owner removes the eye.
    void dispose() override;

    /// How far the pupil's centre may move from the eye's.
    double pupilRange() const;
    Group& border() { return border_; }
    Group& eyeball() { return eyeball_; }
    Group& pupil() { return pupil_; }
    Rect& lid() { return lid_; }

private:
    Mask loadMask(std::string_view part) const;
    /// The side of the mask in its own pixels: what a scale of 1 covers.
    static double side(const Mask& mask);
    double sideTilt() const;

    Display& display_;
    ImageDensity density_;
    double radius_;
    EyeOptions options_;
    Group& border_;
    Group& eyeball_;
    Group& pupil_;
    Rect& lid_;
    Mask male_;
    /// Held for the eye's life, so that the picture cache keeps them.
    std::vector<Mask> expressions_;
};

} // namespace wobbletrek
