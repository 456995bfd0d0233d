#include "scenes/boot/boot_scene.h"

#include "engine/system/device.h"
#include "scenes/names.h"
#include "scenes/services.h"
#include "shell/utils.h"

#include <algorithm>
#include <fstream>

namespace wobbletrek {
namespace {

constexpr Size INTRO_SIZE{960, 540};
/// Never 0, which a scale cannot be, and too short to see.
constexpr double BAR_START_SCALE = 0.0001;
/// Added to each target, so that the bar shows before the first step is done.
constexpr double BAR_HEAD_START = 0.001;
constexpr double BAR_LENGTH_SHARE = 1 / 1.5;
constexpr double BAR_THICKNESS_SHARE = 1.0 / 100;
constexpr double BAR_HEIGHT_SHARE = 47.0 / 50;
constexpr double GROOVE_ALPHA = 0.8;

Group& layer(Group& view) {
    return view.add<Group>();
}

/// The video plays only on an iPhone: not on Android, a desktop or in a simulator.
bool showsVideo(const Engine& engine) {
    return engine.config().device == DeviceKind::ios;
}

bool canRead(const Folders& folders, std::string_view file) {
    const auto path = folders.path(file, Folder::documents);
    return path && std::ifstream(*path).is_open();
}

} // namespace

BootScene::BootScene(Group& view, Services& services, const StepList& steps)
    : Scene(view), services_(services), background_(layer(view)), barLayer_(layer(view)),
      backdrop_(services.engine.display().newRect(background_, 0, 0,
                                                  services.engine.display().contentWidth(),
                                                  services.engine.display().contentHeight())),
      image_(services.engine.display().newImageRect(background_, INTRO_IMAGE, INTRO_SIZE.width,
                                                    INTRO_SIZE.height)),
      bar_(services.engine.display().newRect(
          barLayer_, 0, 0, services.engine.display().contentWidth() * BAR_LENGTH_SHARE,
          services.engine.display().contentHeight() * BAR_THICKNESS_SHARE)) {
    Engine& engine = services.engine;
    Display& display = engine.display();
    const double width = display.contentWidth(), height = display.contentHeight();
    const Vec2 centre = display.contentCenter();

    backdrop_.setColor(BLACK);
    if (showsVideo(engine)) {
        Video& video = newVideo(background_,
                                {.runtime = engine.runtime(),
                                 .audio = engine.audio(),
                                 .folders = engine.folders(),
                                 .missing = engine.missing()},
                                INTRO_SIZE);
        video.setPosition(centre);
        video.scale(INTRO_SIZE.width > INTRO_SIZE.height ? width / INTRO_SIZE.width
                                                         : height / INTRO_SIZE.height);
        // Above the backdrop and below the picture, which shows only once the video is gone.
        background_.insert(2, video);
        video_ = video;
    }
    image_.setPosition(centre);
    image_.scale(std::min({1.0, width / INTRO_SIZE.width, height / INTRO_SIZE.height}));
    image_.setTransparency(0);

    bar_.setReferencePoint(ReferencePoint::centerLeft);
    bar_.setPosition(centre.x - bar_.getWidth() / 2, height * BAR_HEIGHT_SHARE);
    // The bar fills a rounded groove with an ink rim, so that the wait reads as a bar from the
    // first step on.
    const double thick = bar_.getHeight(), rim = thick;
    Rect& groove =
        display.newRoundedRect(barLayer_, centre.x - bar_.getWidth() / 2 - rim,
                               height * BAR_HEIGHT_SHARE - thick / 2 - rim,
                               bar_.getWidth() + 2 * rim, thick + 2 * rim, thick / 2 + rim);
    groove.setColor(Color{29, 23, 51});
    groove.setStrokeColor(Color{255, 248, 231});
    groove.setStrokeWidth(thick / 3);
    barLayer_.insert(1, groove);
    groove_ = groove;
    bar_.setXScale(BAR_START_SCALE);
    bar_.setTransparency(0);
    groove.setTransparency(0);

    // Before the database step, whose fresh copy would hide it.
    facts_.firstInstall = !canRead(engine.folders(), SAVE_FILE);
    steps_ = steps(services, facts_);
    steps_.push_back({"bootwait", [this] { services_.log("bootwait..."); }});
    steps_.push_back({"exitScene", [this] { exitScene(); }});
    enter();
}

void BootScene::report(SceneState& state) const {
    state.ready = false;
}

void BootScene::enter() {
    done_ = 0;
    lastRecord_ = services_.engine.runtime().now();
    touchListener_ = backdrop_.touch.add(
        guarded([this](const TouchEvent& event) { return handleTouch(event); }));

    if (Video* video = video_.get()) {
        // A video that does not open reports so on the next frame, and the steps start then.
        videoListener_ =
            video->events().add(guarded([this](const VideoEvent& event) { handleVideo(event); }));
        if (video->load(INTRO_VIDEO)) {
            video->mute(services_.engine.audio().otherAudioPlaying());
            video->play();
        }
        return;
    }
    showImageAndBar();
    updateProgressBar();
}

bool BootScene::handleTouch(const TouchEvent& event) {
    if (event.phase != TouchEvent::Phase::began || !video_)
        return false;
    endIntro();
    return true;
}

void BootScene::handleVideo(const VideoEvent& event) {
    if (event.type == VideoEvent::Type::ended) {
        endIntro();
        return;
    }
    services_.log("INTRO VIDEO FAILED: " + event.error);
    showImageAndBar();
    updateProgressBar();
}

void BootScene::endIntro() {
    touchListener_.cancel();
    image_.setTransparency(1);
    videoListener_.cancel();
    if (Video* video = video_.get()) {
        video->pause();
        video->removeSelf();
    }
    video_.reset();
    bar_.setTransparency(1);
    if (Rect* groove = groove_.get())
        groove->setTransparency(GROOVE_ALPHA);
    updateProgressBar();
}

void BootScene::showImageAndBar() {
    image_.setTransparency(1);
    bar_.setTransparency(1);
    if (Rect* groove = groove_.get())
        groove->setTransparency(GROOVE_ALPHA);
}

void BootScene::processBootStep() {
    const int n = ++done_;
    const Millis now = services_.engine.runtime().now();
    records_.push_back("BOOT STEP #" + utils::numberText(n) + " at " +
                       utils::numberText(now / 1000) +
                       " duration: " + utils::numberText(now - lastRecord_));
    lastRecord_ = now;
    if (n <= stepCount())
        steps_[static_cast<std::size_t>(n - 1)].run();
    // The exit has handed the screen to the next scene: the bar is not this scene's to move.
    if (left_ || n >= stepCount())
        return;
    updateProgressBar();
}

void BootScene::updateProgressBar() {
    Transition& transition = services_.transition;
    if (barTween_)
        transition.cancel(*std::exchange(barTween_, std::nullopt));
    const double target = double(done_) / stepCount() + BAR_HEAD_START;
    if (target == bar_.getXScale()) {
        processBootStep();
        return;
    }
    barTween_ = transition.to(bar_, {.time = BAR_TIME,
                                     .xScale = target,
                                     .transition = easing::inOutQuad,
                                     .onComplete = guarded([this] {
                                         barTween_.reset();
                                         processBootStep();
                                     })});
}

void BootScene::exitScene() {
    left_ = true;
    // The menu, seeing where it came from, keeps the music that starts here.
    services_.gamestate.setCurrentPage(scenes::BOOT);
    if (barTween_)
        services_.transition.cancel(*std::exchange(barTween_, std::nullopt));
    for (const std::string& record : records_)
        services_.log(record);
    image_.setTransparency(0);
    if (Video* video = video_.get())
        video->removeSelf();
    video_.reset();
    startMusic(services_);
    services_.transition.reset();
    services_.director.changeScene(scenes::AFTER_BOOT);
}

} // namespace wobbletrek
