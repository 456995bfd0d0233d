/// The base of everything that is shown: place, looks, mask and touches.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/signal.h"

#include <memory>
#include <optional>

namespace wobbletrek {

class Canvas;
class DisplayObject;
class Group;
class MaskImage;
class Painter;
class Stage;
struct DrawState;
struct Transform;

enum class ReferencePoint {
    center,
    topLeft,
    topCenter,
    topRight,
    centerRight,
    bottomRight,
    bottomCenter,
    bottomLeft,
    centerLeft,
};

enum class BlendMode { normal, add, multiply };

/// Shows where it is white, and hides where it is black and outside its edges. At scale 1 a pixel
/// of its file covers one unit, and at position (0, 0) its centre lies on the object's origin.
using Mask = std::shared_ptr<const MaskImage>;

struct TouchEvent {
    enum class Phase { began, moved, ended, cancelled };
    Phase phase = Phase::began;
    /// In content units.
    Vec2 position;
    /// Where this touch began.
    Vec2 start;
    Millis time = 0;
    int id = 0;
    DisplayObject* target = nullptr;
};

/// A shape's origin is its centre, a group's the (0, 0) of its children. The position places the
/// reference point, at first the origin, in the parent; scale and angle act about that point.
class DisplayObject : public Owner {
public:
    virtual ~DisplayObject();

    Vec2 getPosition() const { return position_; }
    double getX() const { return position_.x; }
    double getY() const { return position_.y; }
    void setPosition(Vec2 position) { position_ = position; }
    void setPosition(double x, double y) { position_ = {x, y}; }
    void setX(double x) { position_.x = x; }
    void setY(double y) { position_.y = y; }

    /// The extent in the object's own coordinates, before its scale and angle. A group's is that of
    /// its children, shown or not.
    virtual Box localBounds() const = 0;
    double getWidth() const { return localBounds().width; }
    double getHeight() const { return localBounds().height; }

    /// Anchors the object at a point of its bounds as they stand now. The picture stays where it
    /// is, so the position changes: set the reference point first and the position after it.
    void setReferencePoint(ReferencePoint point);

    /// Sets both factors; it does not multiply them.
    void scale(double factor) { scale_ = {factor, factor}; }
    void setXScale(double factor) { scale_.x = factor; }
    void setYScale(double factor) { scale_.y = factor; }
    double getXScale() const { return scale_.x; }
    double getYScale() const { return scale_.y; }

    /// In degrees, clockwise.
    void setAngle(double degrees) { angle_ = degrees; }
    double getAngle() const { return angle_; }

    /// The opacity: 0 is invisible and 1 opaque. It reads as 0 while the object is hidden.
    void setTransparency(double alpha) { alpha_ = alpha; }
    double getTransparency() const { return visible_ ? alpha_ : 0; }
    void setVisibility(bool visible) { visible_ = visible; }
    bool getVisibility() const { return visible_ && alpha_ > 0; }

    void setBlendMode(BlendMode mode) { blendMode_ = mode; }
    BlendMode getBlendMode() const { return blendMode_; }

    /// An empty mask removes the present one. A new mask starts at (0, 0) and scale 1.
    void setMask(Mask mask);
    void setMaskX(double x) { maskPosition_.x = x; }
    void setMaskY(double y) { maskPosition_.y = y; }
    void setMaskScale(double factor) { maskScale_ = {factor, factor}; }
    void setMaskScaleX(double factor) { maskScale_.x = factor; }
    void setMaskScaleY(double factor) { maskScale_.y = factor; }
    double getMaskScaleX() const { return maskScale_.x; }
    double getMaskScaleY() const { return maskScale_.y; }

    /// Fills a shape or a text, and multiplies an image's colours. A plain group ignores it.
    virtual void setColor(const Paint&) {}

    /// Whoever pauses or clears a layer calls these on its children; animated things override them.
    virtual void pause() {}
    virtual void resume() {}
    virtual void dispose() {}

    /// Where a point of the object's own coordinates lies in the content area.
    Vec2 localToContent(Vec2 point = {}) const;
    Vec2 contentToLocal(Vec2 point) const;
    /// The upright box around the object in the content area.
    Box contentBounds() const;

    Group* parent() const { return parent_; }
    void toFront();
    void toBack();

    /// Takes the object out of its parent and ends its life and that of all in it: their handles
    /// read as null and their callbacks stay silent. The memory lasts until the dispatch is over.
    void removeSelf();

    /// A touch travels front to back, and from each object hit up through its groups, until a
    /// listener answers true.
    Signal<bool(const TouchEvent&)> touch;
    /// Lets the object be touched while it is hidden or clear.
    void setHitTestable(bool hitTestable) { hitTestable_ = hitTestable; }
    bool isHitTestable() const { return hitTestable_; }

    /// The map from the object's own coordinates to its parent's.
    Transform toParent() const;
    const Mask& getMask() const { return mask_; }
    Vec2 getMaskPosition() const { return maskPosition_; }

protected:
    DisplayObject() = default;

    /// Draws the object itself, for the walk of the tree; a group's children are walked for it.
    virtual void paint(Canvas&, const DrawState&) const {}
    /// Whether a point of the object's own coordinates lies on it.
    virtual bool contains(Vec2 local) const { return localBounds().contains(local); }
    /// A shape whose extent changed keeps its reference point at the same point of its bounds.
    void boundsChanged();
    /// The end of the object's life: handles read null, callbacks and listeners fall silent.
    virtual void end();

private:
    friend class Group;
    friend class Painter;
    friend class Stage;

    bool drawn() const { return visible_ && alpha_ > 0; }

    Group* parent_ = nullptr;
    Vec2 position_;
    Vec2 reference_;
    Vec2 scale_{1, 1};
    double angle_ = 0;
    double alpha_ = 1;
    Mask mask_;
    Vec2 maskPosition_;
    Vec2 maskScale_{1, 1};
    BlendMode blendMode_ = BlendMode::normal;
    bool visible_ = true;
    bool hitTestable_ = false;
    /// Kept so that a shape can follow its bounds when they change.
    std::optional<ReferencePoint> anchor_;
};

} // namespace wobbletrek
