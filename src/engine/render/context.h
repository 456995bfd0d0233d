/// The OpenGL ES 3 contexts that the renderer draws with: one without a display, and one in a
/// window.
#pragma once

#include <memory>
#include <stdexcept>

struct SDL_Window;

namespace wobbletrek {

/// A size in device pixels.
struct PixelSize {
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(PixelSize, PixelSize) = default;
};

/// No OpenGL ES 3 to be had. The message is one line, fit for standard error.
class GlUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A context made current, and the framebuffer that shows what is drawn in it.
class GlContext {
public:
    virtual ~GlContext() = default;

    virtual void makeCurrent() = 0;
    /// The framebuffer to draw the screen into: 0 for a window.
    virtual unsigned framebuffer() const = 0;
    virtual PixelSize size() const = 0;
    /// Shows the frame drawn. Read the pixels back before this, since a window's buffer is then
    /// undefined.
    virtual void present() = 0;
};

/// Draws into an offscreen framebuffer of that size, with no display present (EGL, surfaceless
/// where the driver offers it, else a small pbuffer). Throws GlUnavailable.
std::unique_ptr<GlContext> makeHeadlessContext(PixelSize size);

/// Makes and binds a context for a window created with SDL_WINDOW_OPENGL and the ES 3.0
/// attributes, and swaps its buffers on `present`. Throws GlUnavailable.
std::unique_ptr<GlContext> makeWindowContext(SDL_Window& window);

/// Gives a headless context another size; a window's follows the window.
void resizeHeadless(GlContext& context, PixelSize size);

} // namespace wobbletrek
