/*
 * Gives rectangles, lines and images their bounds, drawing and hit tests in the object's own
 * coordinates. Rectangles and images are centred on the origin, while a line starts there. A new
 * size goes through setSize or show, which store it first and then call boundsChanged, so that
 * localBounds already answers with the new box.
 */
#include "engine/display/shapes.h"

#include "engine/display/canvas.h"
#include "engine/display/texture.h"

#include <algorithm>

namespace wobbletrek {
namespace {

Box centred(Size size) {
    return {-size.width / 2, -size.height / 2, size.width, size.height};
}

/// A line thinner than this is still touchable.
constexpr double LEAST_TOUCH_WIDTH = 1;

} // namespace

void Rect::setSize(Size size) {
    size_ = size;
    boundsChanged();
}

Box Rect::localBounds() const {
    return centred(size_);
}

// The radius is not clamped here: 40 by 40 is a circle with radius 20 or 50, but not with 19.
bool Rect::isCircle() const {
    return size_.width == size_.height && cornerRadius_ * 2 >= size_.width;
}

void Rect::paint(Canvas& canvas, const DrawState& state) const {
    const Box box = localBounds();
    const double radius = std::clamp(cornerRadius_, 0.0, std::min(size_.width, size_.height) / 2);
    if (isCircle()) {
        canvas.fillEllipse(state, box, getColor());
        if (getStrokeWidth() > 0)
            canvas.strokeEllipse(state, box, getStrokeWidth(), getStrokeColor());
        return;
    }
    canvas.fillRect(state, box, radius, getColor());
    if (getStrokeWidth() > 0)
        canvas.strokeRect(state, box, radius, getStrokeWidth(), getStrokeColor());
}

bool Rect::contains(Vec2 local) const {
    const Box box = localBounds();
    if (!box.contains(local))
        return false;
    const double radius = std::clamp(cornerRadius_, 0.0, std::min(size_.width, size_.height) / 2);
    if (radius <= 0)
        return true;
    // Within the rounded corners: the distance to the nearest corner's centre decides.
    const double innerX = box.width / 2 - radius, innerY = box.height / 2 - radius;
    // How far the point lies past the inner box whose corners are the centres of the rounding. For
    // 100 by 60 with radius 20 that box reaches 30 and 10 from the middle, so (45, 25) gives (15,
    // 15), length 21.2, and misses.
    const Vec2 beyond{std::max(0.0, std::abs(local.x) - innerX),
                      std::max(0.0, std::abs(local.y) - innerY)};
    return beyond.length() <= radius;
}

Line::Line(Vec2 end) : end_(end) {
    setStrokeWidth(1);
}

Box Line::localBounds() const {
    const double left = std::min(0.0, end_.x), top = std::min(0.0, end_.y);
    return {left, top, std::abs(end_.x), std::abs(end_.y)};
}

void Line::paint(Canvas& canvas, const DrawState& state) const {
    if (getStrokeWidth() > 0)
        canvas.drawLine(state, {}, end_, getStrokeWidth(), getStrokeColor());
}

bool Line::contains(Vec2 local) const {
    const double reach = std::max(getStrokeWidth(), LEAST_TOUCH_WIDTH) / 2;
    const double lengthSquared = end_.x * end_.x + end_.y * end_.y;
    // The nearest place on the line, as a fraction held between its ends; a line of no length uses
    // its origin, which avoids a division by zero. With end (10, 0), the point (12, 0) gives 1.2,
    // held to 1.
    const double along =
        lengthSquared > 0
            ? std::clamp((local.x * end_.x + local.y * end_.y) / lengthSquared, 0.0, 1.0)
            : 0.0;
    return (local - end_ * along).length() <= reach;
}

Image::Image(std::shared_ptr<const Texture> texture, Box pixels, Size size)
    : texture_(std::move(texture)), pixels_(pixels), size_(size) {}

Box Image::localBounds() const {
    return centred(size_);
}

void Image::show(Box pixels, Size size) {
    pixels_ = pixels;
    size_ = size;
    boundsChanged();
}

void Image::setTexture(std::shared_ptr<const Texture> texture, Box pixels) {
    texture_ = std::move(texture);
    pixels_ = pixels;
}

void Image::paint(Canvas& canvas, const DrawState& state) const {
    // An unknown frame of a sheet is an empty box, so it draws nothing.
    if (texture_ && pixels_.width > 0 && pixels_.height > 0)
        canvas.drawImage(state, *texture_, pixels_, localBounds(), getColor());
}

} // namespace wobbletrek
