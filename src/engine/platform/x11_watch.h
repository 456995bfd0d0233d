/// Notices that the game's window was destroyed by another program, so that the game ends as if
/// it had been closed instead of being stopped by the X server's complaints.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace wobbletrek {

/// Under X11 another program may destroy the window outright (a window manager that crashes, a
/// script's `windowclose`), without the polite request that the close button sends. The requests
/// about it that are still under way then fail, and Xlib's default answer to a failed request
/// ends the process: the game would never save nor close its files. While a watch stands those
/// failures are taken as the news that the window is gone. Elsewhere a watch does nothing.
class WindowWatch {
public:
    explicit WindowWatch(SDL_Window* window);
    /// Hands failed requests back to the handler that was there before, unless the window was
    /// lost.
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    /// The window no longer exists: the X server said it was destroyed, or refused a request
    /// about it.
    bool lost() const;
    /// Whether the event tells of the window's destruction; then it counts as lost.
    bool destroys(const SDL_Event& event);
    /// Waits for the answers to every request so far, so that a failure that tells of the
    /// window's loss arrives while the watch stands.
    void settle();
    /// Asks the X server whether the window is still there, and answers whether it is lost.
    /// Drawing into a window that is gone can bring the software renderer down, so the loop
    /// asks before every frame: one round trip to the server.
    bool check();

private:
    bool watching_ = false;
    /// The X display, while watching.
    void* display_ = nullptr;
};

} // namespace wobbletrek
