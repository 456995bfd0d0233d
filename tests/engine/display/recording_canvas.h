/// A canvas that writes down what it is asked to draw, for tests of the display tree.
#pragma once

#include "engine/display/canvas.h"
#include "engine/display/fonts.h"
#include "engine/display/texture.h"

#include <string>
#include <vector>

namespace wobbletrek::testing {

// One draw call, kept by value so that it can be examined after the draw state has changed or
// gone. The texture is the exception: it is a bare pointer, usable only while the texture lives.
struct Drawn {
    enum class Kind { rect, rectOutline, ellipse, ellipseOutline, line, image, text };
    Kind kind;
    Transform transform;
    double alpha = 1;
    BlendMode blend{};
    /// The masks in force, outermost first, copied out of the draw state.
    std::vector<MaskState> masks;
    Box box;
    Paint paint;
    // Set for images and null for every other kind.
    const Texture* texture = nullptr;
    std::string text;

    /// Where the piece's box centre lands in the content area.
    Vec2 center() const { return transform.apply(box.center()); }
};

class RecordingCanvas : public Canvas {
public:
    // By default one unit is one pixel, so a test can read positions as pixels.
    explicit RecordingCanvas(Box view = {0, 0, 480, 320}, double pixelsPerUnit = 1)
        : view_(view), pixelsPerUnit_(pixelsPerUnit) {}

    Box viewport() const override { return view_; }
    double pixelsPerUnit() const override { return pixelsPerUnit_; }

    // The unnamed parameters here and below are not recorded, so a test cannot check them through
    // this canvas.
    void fillRect(const DrawState& state, Box box, double, const Paint& paint) override {
        record(Drawn::Kind::rect, state, box, paint);
    }
    void strokeRect(const DrawState& state, Box box, double, double, Color color) override {
        record(Drawn::Kind::rectOutline, state, box, color);
    }
    void fillEllipse(const DrawState& state, Box box, const Paint& paint) override {
        record(Drawn::Kind::ellipse, state, box, paint);
    }
    void strokeEllipse(const DrawState& state, Box box, double, Color color) override {
        record(Drawn::Kind::ellipseOutline, state, box, color);
    }
    void drawLine(const DrawState& state, Vec2 from, Vec2 to, double, Color color) override {
        // The box holds the start and the signed distance to the end. A line from (10, 10) to (40,
        // 0) becomes {10, 10, 30, -10}, so width and height may be negative.
        record(Drawn::Kind::line, state, {from.x, from.y, to.x - from.x, to.y - from.y}, color);
    }
    void drawImage(const DrawState& state, const Texture& texture, Box, Box box,
                   const Paint& tint) override {
        // The texture is filled in through the reference that record returns, since the other
        // kinds have none to pass.
        record(Drawn::Kind::image, state, box, tint).texture = &texture;
    }
    void drawText(const DrawState& state, const TextLayout& layout, const Paint& paint) override {
        auto& drawn = record(Drawn::Kind::text, state, layout.box, paint);
        // Lines are joined with a line break, so a test can compare wrapped text as one string.
        for (const auto& line : layout.lines)
            drawn.text += (drawn.text.empty() ? "" : "\n") + line.text;
    }

    // Calls in the order they were made, back to front for a tree. Nothing here clears the list,
    // so a second draw adds to it.
    std::vector<Drawn> drawn;

private:
    // The returned reference points into `drawn` and holds only until the next call is recorded,
    // because the vector may move its elements. Callers with a plain colour rely on its conversion
    // to a Paint.
    Drawn& record(Drawn::Kind kind, const DrawState& state, Box box, const Paint& paint) {
        return drawn.emplace_back(Drawn{.kind = kind,
                                        .transform = state.transform,
                                        .alpha = state.alpha,
                                        .blend = state.blend,
                                        .masks = {state.masks.begin(), state.masks.end()},
                                        .box = box,
                                        .paint = paint});
    }

    Box view_;
    double pixelsPerUnit_;
};

} // namespace wobbletrek::testing
