/// How the content area sits in the window: its size in units, and the letterbox around it.
#pragma once

#include "engine/core/math.h"
#include "engine/render/context.h"

namespace wobbletrek {

inline constexpr double CONTENT_HEIGHT = 320;
/// The narrowest and the widest shapes the content takes; a screen beyond them gets bars. The
/// widest lies past 32:9 (3.56), the widest screens sold, so that every real screen is filled;
/// beyond it the menu's rows would spread so far apart that they no longer read as one page.
inline constexpr double NARROWEST_SHAPE = 4.0 / 3.0;
inline constexpr double WIDEST_SHAPE = 3.6;

/// 320 units high and as wide as the screen's shape, kept between 4:3 and 3.6:1.
Size contentSize(PixelSize screen);

/// Scales the content uniformly to fit the drawable and centres it.
class Viewport {
public:
    Viewport(Size content, PixelSize drawable);

    Size content() const { return content_; }
    PixelSize drawable() const { return drawable_; }
    /// Where the content lies, in device pixels from the top left.
    Box pixels() const { return pixels_; }
    double pixelsPerUnit() const { return scale_; }

    Vec2 toContent(Vec2 pixel) const;
    Vec2 toPixels(Vec2 point) const;

private:
    Size content_;
    PixelSize drawable_;
    double scale_;
    Box pixels_;
};

} // namespace wobbletrek
