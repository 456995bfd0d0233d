/// The credit in a corner of the level, store and social pages: a coin and a number that counts.
#pragma once

#include "engine/core/runtime.h"
#include "engine/display/group.h"

#include <optional>

namespace wobbletrek {

class Display;
class Image;
class Rect;
class ShadowText;
class Translation;

namespace menu {

/// Keeps its right edge one margin in from the screen's right edge while the number grows; its
/// height is the page's business, since page moves shift it.
class CoinDisplay : public Group {
public:
    /// The ink pill reaches this far beyond the number on either side.
    static constexpr double PLATE_PAD = 5;
    static constexpr std::string_view COIN_IMAGE = "media/images/universal/icons/coin_normal.png";
    static constexpr double COIN_SIZE = 36;
    static constexpr double COIN_SCALE = 0.65;
    static constexpr double FONT_SIZE = 16;
    /// The smallest scale of the number, reached at 400,000 coins.
    static constexpr double MIN_TEXT_SCALE = 0.6;

    /// `anchor` is topRight (level page) or centerRight (store, social).
    CoinDisplay(Display& display, Translation& translation, Runtime& runtime, ReferencePoint anchor,
                int credit);
    ~CoinDisplay() override;

    /// Shows `n` and puts the group back against the right edge.
    void update(double n);
    /// Counts from `from` to `to` by `step` a frame, ending exactly on `to`; a count still running
    /// stops first.
    void count(double step, double from, double to);
    void stopCounting();
    bool counting() const { return ticks_.active(); }

    double value() const { return value_; }
    const ShadowText& text() const { return *text_; }
    void dispose() override { stopCounting(); }

private:
    void placeAgainstEdge();

    Display& display_;
    Runtime& runtime_;
    ReferencePoint anchor_;
    Image* coin_;
    ShadowText* text_;
    Weak<Rect> plate_;
    double value_;
    double running_ = 0;
    double step_ = 0;
    double target_ = 0;
    Listener ticks_;
};

/// The step that makes a count from `from` to `to` take about 30 frames; never 0.
double countStep(double from, double to);

} // namespace menu
} // namespace wobbletrek
