/// The game's one window: made with SDL, resizable, HiDPI, with a surface for OpenGL ES 3.
#pragma once

#include "engine/core/math.h"
#include "engine/platform/input.h"
#include "engine/platform/viewport.h"
#include "engine/platform/x11_watch.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct SDL_Window;

namespace wobbletrek {

/// Why the window could not be opened, in one line for the player.
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Shows the player why the game cannot go on, in a box of its own, and waits for them to close it:
/// the game started from a menu has no terminal to read. Where there is no display, nothing.
void showFailure(const std::string& title, const std::string& message);

struct WindowOptions {
    std::string title;
    /// In window points; the drawable may have more pixels on a dense screen.
    PixelSize size{1280, 720};
    /// The size was not asked for: a window larger than the screen it opens on shrinks to fit.
    bool fitScreen = false;
    bool fullscreen = false;
    /// The picture that the window manager and the task bar show for the window.
    std::filesystem::path icon;
};

class Window {
public:
    /// Throws WindowError where there is no display to show it on.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// For the GL context alone.
    SDL_Window* handle() const { return window_; }
    PixelSize drawableSize() const;

    /// The next event, if one is waiting; or, with a timeout, after waiting up to that long.
    /// A window destroyed by another program comes as a close.
    std::optional<InputEvent> poll();
    std::optional<InputEvent> wait(Millis timeout);
    /// Whether the window can be drawn into: false once another program has destroyed it, and
    /// then the next event is a close.
    bool drawable();

    bool fullscreen() const;
    /// Between the whole screen and a window; F11 and Alt+Enter ask for it too.
    void toggleFullscreen();
    /// Brings the window back from the task bar and puts it in front of the others.
    void raise();

private:
    std::optional<InputEvent> translate(const void* sdlEvent);
    std::optional<InputEvent> translateKey(const void* sdlEvent);

    /// A close for a window that is gone, once.
    std::optional<InputEvent> lost();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowWatch> watch_;
    bool lostTold_ = false;
    /// The window's size before it took the whole screen, to go back to.
    std::optional<PixelSize> windowed_;
    /// A finger and the mouse it pretends to be must not count as two touches.
    bool mouseDown_ = false;
};

} // namespace wobbletrek
