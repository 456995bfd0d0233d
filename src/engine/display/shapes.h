/// The display objects that put pixels on the screen: shapes and images.
#pragma once

#include "engine/display/object.h"

#include <memory>

namespace wobbletrek {

class Texture;
class SheetData;

/// An image cut into frames, which count from 1.
using ImageSheet = std::shared_ptr<const SheetData>;

/// Anything with a fill, white at first, and an optional outline.
class Shape : public DisplayObject {
public:
    void setColor(const Paint& paint) override { paint_ = paint; }
    const Paint& getColor() const { return paint_; }

    /// The outline straddles the edge; a line is nothing but its outline.
    void setStrokeColor(Color color) { strokeColor_ = color; }
    void setStrokeWidth(double width) { strokeWidth_ = width; }
    Color getStrokeColor() const { return strokeColor_; }
    double getStrokeWidth() const { return strokeWidth_; }

private:
    Paint paint_;
    Color strokeColor_ = WHITE;
    double strokeWidth_ = 0;
};

/// A rectangle, with rounded corners if asked; a circle is one that is all corners.
class Rect : public Shape {
public:
    explicit Rect(Size size, double cornerRadius = 0) : size_(size), cornerRadius_(cornerRadius) {}
    void setSize(Size size);
    Box localBounds() const override;
    double getCornerRadius() const { return cornerRadius_; }
    /// Square and all corners: drawn as a round.
    bool isCircle() const;

protected:
    void paint(Canvas& canvas, const DrawState& state) const override;
    bool contains(Vec2 local) const override;

private:
    Size size_;
    double cornerRadius_;
};

/// Runs from its origin to `end`, one unit wide at first.
class Line : public Shape {
public:
    explicit Line(Vec2 end);
    Box localBounds() const override;
    Vec2 getEnd() const { return end_; }

protected:
    void paint(Canvas& canvas, const DrawState& state) const override;
    bool contains(Vec2 local) const override;

private:
    Vec2 end_;
};

/// A picture file or one frame of a sheet.
class Image : public Shape {
public:
    Image(std::shared_ptr<const Texture> texture, Box pixels, Size size);
    Box localBounds() const override;

    /// False where the file was missing or did not decode; such an image draws nothing.
    bool loaded() const { return texture_ != nullptr; }
    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    /// The part of the texture shown, in its pixels.
    Box source() const { return pixels_; }

protected:
    void paint(Canvas& canvas, const DrawState& state) const override;

    void show(Box pixels, Size size);
    /// For pictures that change, such as a playing video.
    void setTexture(std::shared_ptr<const Texture> texture, Box pixels);

private:
    std::shared_ptr<const Texture> texture_;
    Box pixels_;
    Size size_;
};

} // namespace wobbletrek
