/// Everything the phone gives the game, in one object: services, screen, events and lifetime.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/missing.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/display/texture.h"
#include "engine/native/alerts.h"
#include "engine/net/network.h"
#include "engine/platform/host.h"
#include "engine/platform/pressables.h"
#include "engine/platform/viewport.h"
#include "engine/system/clock.h"
#include "engine/system/device.h"
#include "engine/system/files.h"
#include "engine/system/folders.h"
#include "engine/system/settings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace wobbletrek {

class Window;
class GlContext;
class Renderer;

/// Why the engine could not start, in one line for the player.
struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Where the game draws: into a window, or off the screen for the driver and the tests.
enum class Surface { window, headless };

struct EngineConfig {
    FolderRoots roots;
    /// Read when given; the default file is optional.
    std::optional<std::filesystem::path> settings;
    DeviceKind device = DeviceKind::android;
    Surface surface = Surface::headless;
    /// Of the window in points, or of the headless screen in pixels.
    PixelSize size{1280, 720};
    /// The size was not asked for: a window shrinks to fit the screen it opens on.
    bool fitScreen = false;
    /// The content area then takes the screen's shape.
    bool fullscreen = false;
    /// Empty: the language of the environment.
    std::string language;
    std::uint64_t seed = 1;
    /// Milliseconds since 1970 at the first frame. Without it a window runs on the real clock,
    /// and the headless engine on a virtual one that starts now.
    std::optional<double> startDate;
    bool log = false;
    /// Without it a window plays through the system's device and the headless engine is silent;
    /// a test that listens to the game gives the loopback device.
    std::optional<AudioOutput> audio;
};

/// Owns the services in the order they are made and bound; each takes references to those made
/// before it, so two engines can live in one process. Events from outside arrive through the
/// members below, between frames.
class Engine {
public:
    /// Throws EngineError when a folder is unwritable, the settings are malformed, or there is no
    /// display or OpenGL ES.
    explicit Engine(EngineConfig config);
    /// Makes the documents and temporary folders, only the user's, or throws EngineError. The
    /// constructor does it too; a launcher calls it first to claim the folder.
    static void prepareFolders(const FolderRoots& roots);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    Runtime& runtime() { return runtime_; }
    Missing& missing() { return missing_; }
    Folders& folders() { return folders_; }
    Clock& clock() { return *clock_; }
    Files& files() { return files_; }
    const Settings& settings() const { return settings_; }
    Fonts& fonts() { return fonts_; }
    Display& display() { return display_; }
    Audio& audio() { return audio_; }
    Network& network() { return network_; }
    Alerts& alerts() { return alerts_; }
    Random& random() { return random_; }
    Pressables& pressables() { return pressables_; }
    /// Null when headless.
    Window* window() { return window_.get(); }

    /// 320 units high; its width follows the shape of the window at the start.
    Size contentSize() const { return content_; }
    /// Takes the window's shape now, after a change to or from the whole screen: the director
    /// calls it between two scenes, since a scene lays itself out once. A window whose shape is
    /// unchanged keeps its content area, and so does the headless screen.
    void refitContent();
    /// Where the content lies on the screen now.
    Viewport viewport() const;

    /// Does ahead, at the start, the work that the renderer would otherwise do on the first frame
    /// that needs it, in the middle of a run. For a program that draws many frames; tests that
    /// draw a few spare themselves the wait.
    void prepareDrawing();

    /// Hands the engine to the game: `host.start` runs now, `host.frame` with every frame.
    void start(Host& host);
    Host* host() const { return host_; }

    /// Moves the application clock to `time` and runs one frame.
    void frame(Millis time);
    /// Draws the stage and shows it; the driver skips it except for shots and benchmarks.
    void draw();
    /// Draws and reads back the screen; none without a renderer.
    std::optional<Pixels> capture();
    /// Null when there is none; for comparing its ways of drawing.
    Renderer* renderer() { return renderer_.get(); }
    /// Waits until the GPU has done what it was given, so that drawing can be timed.
    void finishDrawing();
    /// Of the last frame drawn.
    int drawCalls() const;
    /// Milliseconds to draw one flat, blended rectangle over the whole screen: the yardstick for
    /// the other drawing times of the same run.
    double fillYardstick();

    /// A touch in content units, through the hit testing of the stage.
    void touch(TouchEvent::Phase phase, Vec2 position, int id = 0);
    /// True when a listener took the key.
    bool key(KeyEvent event);
    void suspend();
    void resume();
    void open(std::string address);
    /// Suspends if need be, then tells every system listener of the exit.
    void close();
    void deliver(const NotificationEvent& event);
    void deliver(const LocationEvent& event);

    bool suspended() const { return suspended_; }
    bool closed() const { return closed_; }
    /// What went wrong in a listener, if anything did; the game ends after it.
    const std::optional<std::string>& failure() const { return failure_; }

private:
    /// Runs `work`, and turns what it throws into an unhandled-error event.
    template <class Work>
    void guard(Work&& work);
    void dispatch(const SystemEvent& event);
    /// Draws the stage into the context, without showing it.
    void render();

    EngineConfig config_;
    Runtime runtime_;
    Missing missing_;
    Folders folders_;
    std::unique_ptr<Clock> clock_;
    Files files_;
    Settings settings_;
    /// Before the display, which takes its measures.
    std::unique_ptr<Window> window_;
    Size content_;
    Fonts fonts_;
    /// Before the display, which takes the GPU's limits from it.
    std::unique_ptr<GlContext> gl_;
    std::unique_ptr<Renderer> renderer_;
    Display display_;
    Audio audio_;
    Network network_;
    Alerts alerts_;
    Random random_;
    Pressables pressables_;
    std::unique_ptr<Snapshots> snapshots_;

    Host* host_ = nullptr;
    std::optional<Vec2> touchStart_;
    bool suspended_ = false;
    bool closed_ = false;
    std::optional<std::string> failure_;
};

} // namespace wobbletrek
