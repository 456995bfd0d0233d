#include "engine/engine.h"

#include "engine/platform/window.h"

#include <fmt/format.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <system_error>

namespace wobbletrek {
namespace {

constexpr std::filesystem::perms PRIVATE_FOLDER = std::filesystem::perms::owner_all;

/// Makes the folder, only the user's, and fails when the game could not write there.
void prepare(const std::filesystem::path& folder, std::string_view what) {
    std::error_code error;
    const bool made = std::filesystem::create_directories(folder, error);
    if (error)
        throw EngineError(fmt::format("cannot make the {} folder {}: {}", what, folder.string(),
                                      error.message()));
    if (made)
        std::filesystem::permissions(folder, PRIVATE_FOLDER, error);
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw EngineError(fmt::format("the {} folder {} is not writable: {}", what, folder.string(),
                                      std::generic_category().message(errno)));
}

/// A settings file that does not parse is named with its line, before anything starts.
void checkSettings(const std::optional<std::filesystem::path>& file) {
    std::error_code error;
    if (!file || !std::filesystem::exists(*file, error))
        return;
    try {
        (void)toml::parse_file(file->string());
    } catch (const toml::parse_error& failure) {
        throw EngineError(fmt::format("{}:{}: {}", file->string(), failure.source().begin.line,
                                      failure.description()));
    }
}

} // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), folders_(config_.roots), random_(config_.seed),
      content_(wobbletrek::contentSize(config_.size)) {
    prepareFolders(config_.roots);
    checkSettings(config_.settings);
    if (config_.surface == Surface::window) {
        try {
            window_ = std::make_unique<Window>(WindowOptions{
                .title = "Wobbletrek", .size = config_.size, .fullscreen = config_.fullscreen});
        } catch (const WindowError& failure) {
            throw EngineError(failure.what());
        }
    }
}

Engine::~Engine() = default;

void Engine::prepareFolders(const FolderRoots& roots) {
    prepare(roots.documents, "data");
    prepare(roots.temporary, "temporary");
}

Viewport Engine::viewport() const {
    return Viewport(content_, window_ ? window_->drawableSize() : config_.size);
}

void Engine::start(Host& host) {
    host_ = &host;
    guard([&] { host.start(*this); });
    runtime_.settle();
}

void Engine::frame(Millis time) {
    guard([&] {
        if (host_)
            host_->frame(FrameEvent{time});
        runtime_.runFrame(time);
    });
}

void Engine::draw() {}

std::optional<Pixels> Engine::capture() {
    return std::nullopt;
}

void Engine::finishDrawing() {}

int Engine::drawCalls() const {
    return 0;
}

double Engine::fillYardstick() {
    return 0;
}

void Engine::touch(TouchEvent::Phase phase, Vec2 position, int id) {
    if (phase == TouchEvent::Phase::began || !touchStart_)
        touchStart_ = position;
    const TouchEvent event{.phase = phase,
                           .position = position,
                           .start = *touchStart_,
                           .time = runtime_.now(),
                           .id = id};
    (void)event;
    if (phase == TouchEvent::Phase::ended || phase == TouchEvent::Phase::cancelled)
        touchStart_.reset();
    runtime_.settle();
}

bool Engine::key(KeyEvent event) {
    bool taken = false;
    guard([&] { taken = runtime_.key.emit(event); });
    runtime_.settle();
    return taken;
}

void Engine::suspend() {
    if (suspended_ || closed_)
        return;
    suspended_ = true;
    dispatch({.type = SystemEvent::Type::suspend});
}

void Engine::resume() {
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

template <class Work>
void Engine::guard(Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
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
