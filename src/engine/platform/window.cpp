#include "engine/platform/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace wobbletrek {
namespace {

/// The drivers that SDL falls back to when it finds no display: they show nothing.
bool showsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

/// A window fitted to its screen leaves this share of it to the panels and the window's frame.
constexpr double SCREEN_SHARE = 0.9;

/// The size shrunk, keeping its shape, so that the window and its frame fit on the screen the
/// window opens on: a corner button off the screen cannot be pressed.
PixelSize fitted(PixelSize size) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return size;
    const double scale = std::min(
        {1.0, SCREEN_SHARE * usable.w / size.width, SCREEN_SHARE * usable.h / size.height});
    return {static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
}

void setIcon(SDL_Window* window, const std::filesystem::path& file) {
    if (file.empty())
        return;
    // Without its picture the window still works: the window manager shows its own.
    if (SDL_Surface* icon = IMG_Load(file.c_str())) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

constexpr const char* NO_DISPLAY = "no display found: set DISPLAY or WAYLAND_DISPLAY, or use "
                                   "wobbletrek-drive to run without a window";

} // namespace

void showFailure(const std::string& title, const std::string& message) {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

Window::Window(const WindowOptions& options) {
    // The loop hears SIGINT and SIGTERM itself, as a suspend and then an exit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // OpenGL ES through EGL, not GLX: the software renderer behind GLX reads the size of a window
    // destroyed by another program as whatever its memory held, and crashes drawing into it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Spares the player the probing drivers' own complaints when there is plainly no display.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
        throw WindowError(NO_DISPLAY);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || showsNothing(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError(NO_DISPLAY);
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    PixelSize size = options.fitScreen ? fitted(options.size) : options.size;
    // The whole screen's size from the start: the content area takes its shape from the first
    // frame, and a screen without a window manager, which would not enlarge it, is filled too.
    if (SDL_Rect screen; options.fullscreen && SDL_GetDisplayBounds(0, &screen) == 0)
        size = {screen.w, screen.h};
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (!window_) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("cannot open a window: " + reason);
    }
    setIcon(window_, options.icon);
    watch_ = std::make_unique<WindowWatch>(window_);
}

Window::~Window() {
    // The failures about a window destroyed a moment ago arrive now, while the watch stands.
    watch_->settle();
    if (watch_->lost()) {
        // A window that is gone cannot be destroyed, and the video's shutdown would hand the
        // failures still on their way to Xlib's default handler, which ends the process with an
        // error. The process is ending: the system takes the display's connections back.
        return;
    }
    SDL_DestroyWindow(window_);
    watch_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize Window::drawableSize() const {
    PixelSize size;
    SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
    return size;
}

std::optional<InputEvent> Window::lost() {
    if (lostTold_ || !watch_->lost())
        return std::nullopt;
    lostTold_ = true;
    return input::Close{};
}

bool Window::drawable() {
    return !watch_->check();
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::toggleFullscreen() {
    // The window manager is asked, and the window moved and sized as well: a screen without a
    // window manager would leave it as it was.
    if (fullscreen()) {
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_) {
            SDL_SetWindowSize(window_, windowed_->width, windowed_->height);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        return;
    }
    PixelSize size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    windowed_ = size;
    SDL_Rect screen;
    const bool measured = SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0;
    if (measured) {
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::raise() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0)
        SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

std::optional<InputEvent> Window::poll() {
    if (auto close = lost())
        return close;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (auto translated = translate(&event))
            return translated;
    }
    return std::nullopt;
}

std::optional<InputEvent> Window::wait(Millis timeout) {
    if (auto close = lost())
        return close;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(timeout))) == 0)
        return std::nullopt;
    return translate(&event);
}

std::optional<InputEvent> Window::translate(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    const auto pixel = [this](int x, int y) {
        int pointsWide = 1, pointsHigh = 1;
        SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
        const PixelSize drawable = drawableSize();
        return Vec2{x * double(drawable.width) / std::max(1, pointsWide),
                    y * double(drawable.height) / std::max(1, pointsHigh)};
    };
    bool& held = mouseDown_;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT)
            return std::nullopt;
        held = true;
        return input::Touch{TouchEvent::Phase::began, pixel(event.button.x, event.button.y)};
    case SDL_MOUSEMOTION:
        if (!held)
            return std::nullopt;
        return input::Touch{TouchEvent::Phase::moved, pixel(event.motion.x, event.motion.y)};
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !held)
            return std::nullopt;
        held = false;
        return input::Touch{TouchEvent::Phase::ended, pixel(event.button.x, event.button.y)};
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return translateKey(sdlEvent);
    case SDL_QUIT:
        return input::Close{};
    case SDL_SYSWMEVENT:
        if (!watch_->destroys(event))
            return std::nullopt;
        lostTold_ = true;
        return input::Close{};
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            return input::Hidden{};
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            return input::Shown{};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return input::Resized{};
        case SDL_WINDOWEVENT_EXPOSED:
            return input::Exposed{};
        case SDL_WINDOWEVENT_CLOSE:
            return input::Close{};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<InputEvent> Window::translateKey(const void* sdlEvent) {
    const SDL_KeyboardEvent& event = static_cast<const SDL_Event*>(sdlEvent)->key;
    const bool down = event.type == SDL_KEYDOWN;
    if (event.repeat)
        return std::nullopt;
    const SDL_Keycode key = event.keysym.sym;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (key == SDLK_F11 || (enter && (event.keysym.mod & KMOD_ALT) != 0)) {
        if (down)
            toggleFullscreen();
        return std::nullopt;
    }
    using Key = KeyEvent::Key;
    std::optional<Key> meant;
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        meant = Key::back;
        break;
    case SDLK_SPACE:
    case SDLK_UP:
        meant = Key::climb;
        break;
    case SDLK_LEFT:
        meant = Key::swipeLeft;
        break;
    case SDLK_RIGHT:
        meant = Key::swipeRight;
        break;
    default:
        if (enter)
            meant = Key::confirm;
    }
    if (!meant)
        return std::nullopt;
    return input::Key{.key = *meant, .down = down};
}

} // namespace wobbletrek
