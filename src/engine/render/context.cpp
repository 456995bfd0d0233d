/*
 * Sets up OpenGL ES 3 either through EGL into an offscreen renderbuffer or through SDL into a
 * window, and hides both behind the same interface. Each constructor creates its context, makes it
 * current and only then checks the version, because GL can answer that question only with a
 * context bound. The headless kind then builds a framebuffer that takes all its drawing, while the
 * window kind draws into framebuffer 0 and swaps. Failures to set up or bind a context are thrown
 * as GlUnavailable.
 */
#include "engine/render/context.h"

#include "engine/render/gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace wobbletrek {
namespace {

/// Fails unless the context that is current speaks OpenGL ES 3 or later.
void requireEs3(const char* where) {
    // glGetString gives null when no context is current. The pattern takes the major number alone:
    // "OpenGL ES 3.2" yields 3 and passes, while a desktop string such as "4.6.0" does not match
    // at all and is refused, however high its number.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (version == nullptr || std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) {
        throw GlUnavailable(std::string(where) +
                            ": OpenGL ES 3 is not available (the driver offers " +
                            (version ? version : "nothing") + ")");
    }
}

// Gives the code in hexadecimal as the EGL header lists it, so EGL_BAD_MATCH reads 0x3009. The
// longest result, "0x" with eight digits, fits the buffer.
std::string eglFailure(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", eglGetError());
    return std::string("EGL: ") + step + " failed (" + code + "), so OpenGL ES 3 is not available";
}

// Owns the context, the pbuffer if there is one, and a framebuffer with a single colour
// attachment. Nothing is drawn into the pbuffer: it exists only so that the context has a surface
// to be bound with.
class HeadlessContext final : public GlContext {
public:
    explicit HeadlessContext(PixelSize size) {
        openDisplay();
        // eglCreateContext makes a context for whichever API is bound on this thread, so this has
        // to come before it.
        eglBindAPI(EGL_OPENGL_ES_API);
        // Pbuffer support is asked for even when the display turns out to be surfaceless, so one
        // list serves both ways.
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        // EGL can report success with no match, leaving config unset, hence the check of the count
        // as well.
        if (!eglChooseConfig(display_, wanted, &config, 1, &found) || found == 0) {
            throw GlUnavailable(eglFailure("choosing an ES 3 configuration"));
        }
        const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, version);
        if (context_ == EGL_NO_CONTEXT) {
            throw GlUnavailable(eglFailure("creating an ES 3 context"));
        }
        // On a surfaceless display surface_ stays EGL_NO_SURFACE, and makeCurrent then binds the
        // context without any surface.
        if (!surfaceless_) {
            const EGLint tiny[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display_, config, tiny);
            if (surface_ == EGL_NO_SURFACE) {
                release();
                throw GlUnavailable(eglFailure("creating a pbuffer"));
            }
        }
        makeCurrent();
        // A constructor that throws gets no destructor call, so the context and surface are given
        // back here before the error goes on.
        try {
            requireEs3("EGL");
        } catch (...) {
            release();
            throw;
        }
        // The names are made once and kept; resize only gives the renderbuffer new storage.
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        resize(size);
    }

    ~HeadlessContext() override {
        // A destructor must not throw: a context that cannot be made current takes its buffers
        // with it when it is destroyed.
        if (eglMakeCurrent(display_, surface_, surface_, context_)) {
            glDeleteRenderbuffers(1, &colour_);
            glDeleteFramebuffers(1, &framebuffer_);
        }
        release();
    }

    void makeCurrent() override {
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
            throw GlUnavailable(eglFailure("making the context current"));
        }
    }
    unsigned framebuffer() const override { return framebuffer_; }
    PixelSize size() const override { return size_; }
    // There is nothing to swap: the frame stays in the renderbuffer, to be read from
    // framebuffer().
    void present() override {}

    // GL calls act on the current context, so this one is bound first and stays bound afterwards,
    // with its framebuffer. New storage discards the old pixels. Sizes below one are raised, so
    // 0x-5 becomes 1x1, since an attachment without area would leave the framebuffer incomplete.
    void resize(PixelSize size) {
        makeCurrent();
        size_ = {std::max(size.width, 1), std::max(size.height, 1)};
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size_.width, size_.height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            throw GlUnavailable("OpenGL ES: no framebuffer of " + std::to_string(size_.width) +
                                "x" + std::to_string(size_.height) + " pixels");
        }
    }

private:
    // Tries the surfaceless platform first and falls back to the default display. The query
    // without a display lists the client extensions, and gives null where EGL cannot answer it.
    void openDisplay() {
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        const bool platforms = extensions && std::strstr(extensions, "EGL_EXT_platform_base");
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The extension list is checked along with the pointer, because eglGetProcAddress may
        // return an address for a function that is not supported. Testing platforms first also
        // means that the second search never gets a null list.
        if (platforms && getPlatformDisplay &&
            std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
            display_ =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            // Counts as surfaceless only once initialised; otherwise the block below replaces
            // display_ with the default one.
            surfaceless_ = display_ != EGL_NO_DISPLAY && eglInitialize(display_, nullptr, nullptr);
        }
        if (!surfaceless_) {
            display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
                throw GlUnavailable(eglFailure("opening a display"));
            }
        }
    }

    // Unbinds before destroying, because EGL puts off the destruction of a context or surface that
    // is still current.
    void release() {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) {
            eglDestroySurface(display_, surface_);
        }
        eglDestroyContext(display_, context_);
        // The display stays initialised: other contexts of this process may share it.
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    bool surfaceless_ = false;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    PixelSize size_;
};

// Keeps a reference to the window, which must therefore outlive the context. The size is asked of
// SDL at each call, in pixels rather than window points, so a resize needs no work here.
class WindowContext final : public GlContext {
public:
    explicit WindowContext(SDL_Window& window) : window_(window) {
        context_ = SDL_GL_CreateContext(&window_);
        if (context_ == nullptr) {
            throw GlUnavailable(std::string("SDL: no OpenGL ES 3 context for the window (") +
                                SDL_GetError() + ")");
        }
        makeCurrent();
        try {
            requireEs3("SDL");
        } catch (...) {
            // The destructor does not run after a throw from the constructor, so the context is
            // deleted by hand.
            SDL_GL_DeleteContext(context_);
            throw;
        }
    }
    ~WindowContext() override { SDL_GL_DeleteContext(context_); }

    void makeCurrent() override {
        if (SDL_GL_MakeCurrent(&window_, context_) != 0) {
            throw GlUnavailable(std::string("SDL: cannot bind the OpenGL ES context (") +
                                SDL_GetError() + ")");
        }
    }
    unsigned framebuffer() const override { return 0; }
    PixelSize size() const override {
        PixelSize size;
        SDL_GL_GetDrawableSize(&window_, &size.width, &size.height);
        return size;
    }
    void present() override { SDL_GL_SwapWindow(&window_); }

private:
    SDL_Window& window_;
    SDL_GLContext context_ = nullptr;
};

} // namespace

std::unique_ptr<GlContext> makeHeadlessContext(PixelSize size) {
    return std::make_unique<HeadlessContext>(size);
}

std::unique_ptr<GlContext> makeWindowContext(SDL_Window& window) {
    return std::make_unique<WindowContext>(window);
}

void resizeHeadless(GlContext& context, PixelSize size) {
    // The cast gives null for a window's context, which is then left alone. For a headless one
    // this also makes it current, and can throw GlUnavailable.
    if (auto* headless = dynamic_cast<HeadlessContext*>(&context)) {
        headless->resize(size);
    }
}

} // namespace wobbletrek
