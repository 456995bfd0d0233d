/*
 * Picks the content's size from the screen's shape, then converts between units and pixels with
 * one scale and one offset.
 */
#include "engine/platform/viewport.h"

#include <algorithm>

namespace wobbletrek {

Size contentSize(PixelSize screen) {
    // Long over short, so a portrait 1080 x 1920 screen also gets a landscape area, about 569 x
    // 320.
    const double longSide = std::max(screen.width, screen.height);
    const double shortSide = std::max(1, std::min(screen.width, screen.height));
    const double shape = std::clamp(longSide / shortSide, NARROWEST_SHAPE, WIDEST_SHAPE);
    return {CONTENT_HEIGHT * shape, CONTENT_HEIGHT};
}

// The smaller ratio fits both sides and the rest is halved into bars: 480 x 320 in 1000 x 640
// gives scale 2 and 20 pixels left and right.
Viewport::Viewport(Size content, PixelSize drawable)
    : content_(content), drawable_(drawable),
      scale_(std::min(drawable.width / content.width, drawable.height / content.height)),
      pixels_{(drawable.width - content.width * scale_) / 2,
              (drawable.height - content.height * scale_) / 2, content.width * scale_,
              content.height * scale_} {}

// A pixel in the bars gives a point outside the content; nothing is clamped.
Vec2 Viewport::toContent(Vec2 pixel) const {
    return {(pixel.x - pixels_.left) / scale_, (pixel.y - pixels_.top) / scale_};
}

Vec2 Viewport::toPixels(Vec2 point) const {
    return {pixels_.left + point.x * scale_, pixels_.top + point.y * scale_};
}

} // namespace wobbletrek
