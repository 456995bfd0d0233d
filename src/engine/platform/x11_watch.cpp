// Xlib's macros (None, Bool, Status...) stay in this file.
#include "engine/platform/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

namespace wobbletrek {
namespace {

/// What the error handler knows. Xlib calls its handler with no context of ours, and there is
/// one handler per process, so this is the one place where such state cannot be a member.
struct Watched {
    std::atomic<unsigned long> window{0};
    std::atomic<bool> lost{false};
    XErrorHandler previous = nullptr;
};

Watched& watched() {
    static Watched state;
    return state;
}

int onError(::Display* display, XErrorEvent* error) {
    Watched& state = watched();
    const unsigned long window = state.window.load();
    const bool aboutWindow = window != 0 && error->resourceid == window &&
                             (error->error_code == BadWindow || error->error_code == BadDrawable);
    // Once the window is gone, whatever still refers to it fails too: the game is closing.
    if (aboutWindow || (window != 0 && state.lost.load())) {
        state.lost = true;
        return 0;
    }
    return state.previous ? state.previous(display, error) : 0;
}

} // namespace

WindowWatch::WindowWatch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Watched& state = watched();
    state.lost = false;
    state.window = info.info.x11.window;
    state.previous = XSetErrorHandler(onError);
    display_ = info.info.x11.display;
    // The destruction itself comes only as one of X11's own events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    watching_ = true;
}

WindowWatch::~WindowWatch() {
    // After a loss the handler stays: what the process still tears down may fail about the
    // window until it ends.
    if (!watching_ || lost())
        return;
    Watched& state = watched();
    XSetErrorHandler(state.previous);
    state.previous = nullptr;
    state.window = 0;
}

void WindowWatch::settle() {
    if (watching_)
        XSync(static_cast<::Display*>(display_), False);
}

bool WindowWatch::check() {
    if (!watching_ || lost())
        return lost();
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // A window that is gone answers with a failure, which the handler takes as its loss.
    if (!XGetGeometry(static_cast<::Display*>(display_), watched().window.load(), &root, &x, &y,
                      &width, &height, &border, &depth))
        watched().lost = true;
    return lost();
}

bool WindowWatch::lost() const {
    return watching_ && watched().lost.load();
}

bool WindowWatch::destroys(const SDL_Event& event) {
    if (!watching_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || x.xdestroywindow.window != watched().window.load())
        return false;
    watched().lost = true;
    return true;
}

} // namespace wobbletrek
