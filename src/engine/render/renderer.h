/// The OpenGL ES 3 canvas: draws the display tree into a context, letterboxed, in few calls.
#pragma once

#include "engine/display/canvas.h"
#include "engine/display/texture.h"
#include "engine/render/context.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace wobbletrek {

/// Sets one line of text in white, its alpha the coverage, at `fontSize * pixelsPerUnit` pixels;
/// `Fonts::rasterise` in the game (see `rasteriserOf` in fonts_rasteriser.h).
using LineRasteriser = std::function<Pixels(std::string_view line, std::string_view family,
                                            double fontSize, double pixelsPerUnit)>;

struct RendererOptions {
    /// Whether full-screen multiply layers are folded together and into what lies behind them.
    /// Off, each is drawn as it stands (for comparisons).
    bool foldMultiplyLayers = true;
    /// Whether a piece under one mask leaves out, in bands, the rows above the mask's cover.
    /// Off, each is drawn whole (for comparisons).
    bool trimToMasks = true;
    /// Whether each quad draws with a program made for what it needs: its count of masks, the
    /// distance edge only where a piece covers pixels in part, blending only where it shows.
    /// Off, every piece draws whole with the general program (the reference for comparisons).
    bool specialise = true;
};

/// What the last frame took.
struct FrameStats {
    /// Calls of glDrawElements.
    int drawCalls = 0;
    /// Shapes, lines, images and lines of text that the tree asked for.
    int pieces = 0;
    /// Of those, the ones left out: clear, empty or off the screen.
    int culled = 0;
    /// Full-screen multiply layers merged, and the full-screen draws that they still needed.
    int multiplyLayers = 0;
    int multiplyDraws = 0;
};

class Renderer final : public Canvas {
public:
    /// `content` is the content area in units, shown as large as it fits in the context's pixels
    /// and centred between black bars. The context must outlive the renderer.
    Renderer(GlContext& context, Size content, LineRasteriser text, RendererOptions options = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Starts a frame at the context's present size. Every draw goes between the two calls.
    void beginFrame();
    /// Sends the frame to the GPU. The caller then reads pixels back, if it wishes, and presents.
    void endFrame();

    /// Waits until the GPU has drawn all that was sent, for timing a frame.
    void finish();

    /// The whole framebuffer as the last frame left it, rows from the top, bars included.
    Pixels readPixels() const;

    /// What `draw` puts on the canvas within `area` (content units), at the screen's pixels per
    /// unit, on a clear background; nothing if the area is empty or too large for the GPU.
    std::optional<Pixels> capture(Box area, const std::function<void(Canvas&)>& draw);

    /// The yardstick: milliseconds for one flat, blended rectangle over the whole framebuffer,
    /// glFinish included (the median of a few, drawn aside so that the frame is kept).
    double measureFill();

    /// Takes effect at the next frame; drawing changes no state, so a frame may be drawn again
    /// under other options and compared.
    void setOptions(RendererOptions options);
    RendererOptions options() const;

    /// Shrinks a tiny picture of each shape that the software renderer tells apart, sides a power
    /// of two or not. It builds the code for each kind the first time a picture of that kind is
    /// shrunk, which takes it most of 100 ms: done here, at the start, it does not stall a frame
    /// of a run a few seconds in.
    void prepareShrinking();

    /// The content area takes a new shape from the next frame on.
    void setContent(Size content);

    const FrameStats& stats() const;
    /// The widest and tallest texture that the GPU takes, in pixels.
    int maxTextureSize() const;

    Box viewport() const override;
    double pixelsPerUnit() const override;
    void fillRect(const DrawState& state, Box box, double cornerRadius,
                  const Paint& paint) override;
    void strokeRect(const DrawState& state, Box box, double cornerRadius, double width,
                    Color color) override;
    void fillEllipse(const DrawState& state, Box box, const Paint& paint) override;
    void strokeEllipse(const DrawState& state, Box box, double width, Color color) override;
    void drawLine(const DrawState& state, Vec2 from, Vec2 to, double width, Color color) override;
    void drawImage(const DrawState& state, const Texture& texture, Box source, Box box,
                   const Paint& tint) override;
    void drawText(const DrawState& state, const TextLayout& layout, const Paint& paint) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace wobbletrek
