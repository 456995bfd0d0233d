/*
 * Builds the game's services and passes frames, input and system events on to them. Calls into the
 * host and the listeners run inside guard, which catches their exceptions, keeps the first in
 * failure_ and emits each as an unhandled error. The methods that deliver events settle the
 * runtime afterwards. While the engine is built, failures of folders, settings, window or GL
 * become EngineError. suspended_ and closed_ keep suspend, resume and exit in order, and nothing
 * of these goes out after close.
 */
#include "engine/engine.h"

#include "engine/display/painter.h"
#include "engine/platform/window.h"
#include "engine/render/fonts_rasteriser.h"
#include "engine/render/renderer.h"

namespace wobbletrek {
namespace {

/// The game's own face; alerts and titles are set in it.
constexpr const char* GAME_FONT = "Dosis";
constexpr const char* GAME_FONT_STYLE = "ExtraBold";
/// Beside the resources, where a build may ship it, and where Debian's package puts it: the last
/// is for a machine whose font configuration does not find the face.
constexpr const char* GAME_FONT_FILE = "fonts/Dosis-ExtraBold.otf";
constexpr const char* PACKAGED_GAME_FONT = "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf";

constexpr const char* WINDOW_ICON = "Icon.png";

// A given start date wins whatever the surface; a headless engine without one reads the real time
// once, as its virtual start.
std::unique_ptr<Clock> makeClock(const EngineConfig& config, const Runtime& runtime) {
    if (config.startDate)
        return std::make_unique<VirtualClock>(*config.startDate, runtime);
    if (config.surface == Surface::headless)
        return std::make_unique<VirtualClock>(RealClock().unixMillis(), runtime);
    return std::make_unique<RealClock>();
}

/// Folders first and settings next, so that a bad start fails before a window opens.
Settings loadSettings(const EngineConfig& config) {
    Engine::prepareFolders(config.roots);
    if (!config.settings)
        return {};
    try {
        return Settings::load(*config.settings);
    } catch (const SettingsError& failure) {
        // Rethrown as EngineError, as for folders, window and GL context, so that whoever builds
        // the engine meets one type for all four.
        throw EngineError(failure.what());
    }
}

std::unique_ptr<Window> openWindow(const EngineConfig& config, const Folders& folders) {
    if (config.surface != Surface::window)
        return nullptr;
    try {
        const auto icon = folders.existing(WINDOW_ICON, Folder::resources);
        return std::make_unique<Window>(WindowOptions{.title = "Wobbletrek",
                                                      .size = config.size,
                                                      .fitScreen = config.fitScreen,
                                                      .fullscreen = config.fullscreen,
                                                      .icon = icon.value_or("")});
    } catch (const WindowError& failure) {
        throw EngineError(failure.what());
    }
}

std::unique_ptr<GlContext> makeContext(Window* window, PixelSize size) {
    try {
        return window ? makeWindowContext(*window->handle()) : makeHeadlessContext(size);
    } catch (const GlUnavailable& failure) {
        throw EngineError(failure.what());
    }
}

/// The map from a group's own coordinates to the content area.
Transform contentTransform(const DisplayObject* group) {
    // Starts from the identity, which is also the answer for null, and puts each outer map on the
    // left: for b inside a it gives a.toParent() * b.toParent().
    Transform transform;
    for (; group; group = group->parent())
        transform = group->toParent() * transform;
    return transform;
}

/// Draws one object on its own, for saving it as a picture.
class RendererSnapshots final : public Snapshots {
public:
    explicit RendererSnapshots(Renderer& renderer) : renderer_(renderer) {}
    std::optional<Pixels> capture(const DisplayObject& object) override {
        const Transform base = contentTransform(object.parent());
        return renderer_.capture(object.contentBounds(), [&](Canvas& canvas) {
            Painter painter;
            painter.draw(object, canvas, base);
        });
    }

private:
    Renderer& renderer_;
};

ScreenMetrics metrics(Size content, PixelSize pixels, const Renderer& renderer) {
    return {.content = content,
            .pixelsPerUnit = Viewport(content, pixels).pixelsPerUnit(),
            .maxTextureSize = renderer.maxTextureSize()};
}

} // namespace

// Members are built in the order in which the class declares them, not the order of this list, and
// later ones use earlier ones: the window decides the content size and the GL context, and the
// renderer needs both of those. The parameter has been moved from, so everything after it reads
// config_.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), folders_(config_.roots), clock_(makeClock(config_, runtime_)),
      files_(folders_), settings_(loadSettings(config_)), window_(openWindow(config_, folders_)),
      content_(wobbletrek::contentSize(window_ ? window_->drawableSize() : config_.size)),
      gl_(makeContext(window_.get(), config_.size)),
      renderer_(std::make_unique<Renderer>(*gl_, content_, rasteriserOf(fonts_))),
      display_(runtime_, folders_, fonts_, missing_,
               metrics(content_, window_ ? window_->drawableSize() : config_.size, *renderer_)),
      audio_(runtime_, folders_, missing_,
             config_.audio.value_or(config_.surface == Surface::headless ? AudioOutput::none
                                                                         : AudioOutput::system)),
      network_(runtime_, folders_, *clock_, settings_), alerts_(display_, runtime_),
      random_(config_.seed), snapshots_(std::make_unique<RendererSnapshots>(*renderer_)) {
    display_.setSnapshots(snapshots_.get());
    // In order of preference: the first file that registers ends the search. If none does, the
    // engine still starts.
    const std::optional<std::filesystem::path> candidates[] = {
        folders_.existing(GAME_FONT_FILE, Folder::resources),
        Fonts::installed(GAME_FONT, GAME_FONT_STYLE), std::filesystem::path(PACKAGED_GAME_FONT)};
    for (const auto& file : candidates)
        if (file && fonts_.registerFamily(GAME_FONT, *file))
            break;
}

Engine::~Engine() = default;

void Engine::prepareFolders(const FolderRoots& roots) {
    try {
        prepareDataFolders(roots);
    } catch (const DataFolderError& failure) {
        throw EngineError(failure.what());
    }
}

Viewport Engine::viewport() const {
    return Viewport(content_, window_ ? window_->drawableSize() : config_.size);
}

void Engine::refitContent() {
    if (!window_)
        return;
    const PixelSize pixels = window_->drawableSize();
    const Size shape = wobbletrek::contentSize(pixels);
    if (shape == content_)
        return;
    content_ = shape;
    renderer_->setContent(shape);
    display_.setScreen(metrics(shape, pixels, *renderer_));
}

void Engine::prepareDrawing() {
    renderer_->prepareShrinking();
}

void Engine::start(Host& host) {
    host_ = &host;
    guard([&] { host.start(*this); });
    // Outside guard, so it also runs after the host threw; objects removed meanwhile wait for it,
    // as the stage defers their freeing.
    runtime_.settle();
}

void Engine::frame(Millis time) {
    // One guard covers both steps: if the host's frame throws, runFrame is left out this time.
    guard([&] {
        if (host_)
            host_->frame(FrameEvent{time});
        runtime_.runFrame(time);
    });
}

void Engine::render() {
    renderer_->beginFrame();
    display_.getCurrentStage().draw(*renderer_);
    renderer_->endFrame();
}

void Engine::draw() {
    render();
    gl_->present();
}

std::optional<Pixels> Engine::capture() {
    render();
    // Read before present, since a buffer swap may leave the contents of the drawn buffer
    // undefined.
    Pixels shot = renderer_->readPixels();
    gl_->present();
    return shot;
}

void Engine::finishDrawing() {
    renderer_->finish();
}

int Engine::drawCalls() const {
    return renderer_->stats().drawCalls;
}

double Engine::fillYardstick() {
    return renderer_->measureFill();
}

void Engine::touch(TouchEvent::Phase phase, Vec2 position, int id) {
    // The start is held until the touch ends: began at (10, 20) and moved to (15, 20) still
    // reports a start of (10, 20). A phase that finds no start on record uses its own position, so
    // the dereference below has a value.
    if (phase == TouchEvent::Phase::began || !touchStart_)
        touchStart_ = position;
    const TouchEvent event{.phase = phase,
                           .position = position,
                           .start = *touchStart_,
                           .time = runtime_.now(),
                           .id = id};
    guard([&] { display_.getCurrentStage().dispatchTouch(event); });
    if (phase == TouchEvent::Phase::ended || phase == TouchEvent::Phase::cancelled)
        touchStart_.reset();
    runtime_.settle();
}

bool Engine::key(KeyEvent event) {
    // Stays false if a listener throws, as the assignment is then not reached.
    bool taken = false;
    guard([&] { taken = runtime_.key.emit(event); });
    runtime_.settle();
    return taken;
}

void Engine::suspend() {
    if (suspended_ || closed_)
        return;
    // Set before the dispatch, so that a listener which calls suspend again returns at once and
    // the event goes out once.
    suspended_ = true;
    dispatch({.type = SystemEvent::Type::suspend});
}

void Engine::resume() {
    // Only a suspended engine resumes, so each resume event follows a suspend.
    if (!suspended_ || closed_)
        return;
    suspended_ = false;
    dispatch({.type = SystemEvent::Type::resume});
}

void Engine::open(std::string address) {
    if (closed_)
        return;
    dispatch({.type = SystemEvent::Type::open, .url = std::move(address)});
}

void Engine::close() {
    if (closed_)
        return;
    // Comes before closed_ is set, because suspend does nothing on a closed engine. Listeners thus
    // hear suspend and then exit; if the engine was suspended already, only exit goes out here.
    suspend();
    closed_ = true;
    dispatch({.type = SystemEvent::Type::exit});
}

void Engine::deliver(const NotificationEvent& event) {
    guard([&] { runtime_.notification.emit(event); });
    runtime_.settle();
}

void Engine::deliver(const LocationEvent& event) {
    guard([&] { runtime_.location.emit(event); });
    runtime_.settle();
}

void Engine::dispatch(const SystemEvent& event) {
    guard([&] { runtime_.system.emit(event); });
    runtime_.settle();
}

// Runs the work at once, so callers may capture their locals by reference. What derives from
// std::exception stops here and does not reach the caller.
template <class Work>
void Engine::guard(Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        // Later failures do not replace the first, but each is still emitted below.
        if (!failure_)
            failure_ = error.what();
        // A listener that fails here again must not hide the first fault.
        try {
            runtime_.unhandledError.emit(UnhandledErrorEvent{error.what()});
        } catch (const std::exception&) {
        }
    }
}

} // namespace wobbletrek
