/// Walks a display tree lowest first and hands each shown piece to a canvas.
#pragma once

#include "engine/display/canvas.h"
#include "engine/display/object.h"

#include <vector>

namespace wobbletrek {

/// Keeps its buffers from one walk to the next, so a frame allocates nothing.
class Painter {
public:
    Painter();

    /// Draws `root` and all in it; `base` maps the root's parent's coordinates to the canvas's.
    void draw(const DisplayObject& root, Canvas& canvas, const Transform& base = {});
    /// As `draw`, on top of what the last walk drew, adding to its counts.
    void drawMore(const DisplayObject& root, Canvas& canvas, const Transform& base = {});

    /// Pieces drawn and pieces left out as off the canvas, in the last walk.
    int drawnCount() const { return drawn_; }
    int skippedCount() const { return skipped_; }

private:
    void walk(const DisplayObject& object, const Transform& parent, double alpha, BlendMode blend);
    bool onCanvas(const DisplayObject& object, const Transform& toCanvas) const;

    Canvas* canvas_ = nullptr;
    Box view_;
    std::vector<MaskState> masks_;
    int drawn_ = 0;
    int skipped_ = 0;
};

/// Where the mask's pixels lie for an object whose own coordinates map by `toContent`.
Transform maskToPixels(const DisplayObject& object, const Transform& toContent);

} // namespace wobbletrek
