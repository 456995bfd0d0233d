/// The first scene: the intro, then the start-up steps one after another behind a progress bar.
#pragma once

#include "engine/video/video.h"
#include "scenes/boot/steps.h"
#include "scenes/scene.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class Rect;
class Image;
class Services;

/// On an iPhone the intro video plays first, and a touch skips it; elsewhere the intro picture
/// shows at once. Every entry of the step list runs at the end of a short movement of the bar, so
/// the player sees the start-up move on; the last entry leaves for the next scene.
class BootScene : public Scene {
public:
    static constexpr std::string_view INTRO_VIDEO = "media/videos/intro.m4v";
    static constexpr std::string_view INTRO_IMAGE = "media/images/universal/intro.png";
    static constexpr std::string_view SAVE_FILE = "db.sqlite";
    /// Each movement of the bar, in milliseconds.
    static constexpr double BAR_TIME = 50;

    /// Makes the start-up steps; a test gives steps of its own.
    using StepList = std::function<std::vector<BootStep>(Services&, const BootFacts&)>;

    /// The scene adds its own last two entries to the steps: a pause for the bar, and the exit.
    BootScene(Group& view, Services& services, const StepList& steps = startupSteps);

    void report(SceneState& state) const override;

    /// The entries run so far, its own last two included.
    int stepsDone() const { return done_; }
    int stepCount() const { return static_cast<int>(steps_.size()); }
    const BootFacts& facts() const { return facts_; }
    /// While the video plays no step runs.
    bool introPlaying() const { return static_cast<bool>(video_); }
    const Rect& bar() const { return bar_; }
    const Image& image() const { return image_; }
    /// One line a step, as the log shows them at the exit.
    const std::vector<std::string>& records() const { return records_; }

private:
    void enter();
    bool handleTouch(const TouchEvent& event);
    void handleVideo(const VideoEvent& event);
    void endIntro();
    void showImageAndBar();
    void processBootStep();
    void updateProgressBar();
    void exitScene();

    Services& services_;
    Group& background_;
    Group& barLayer_;
    Rect& backdrop_;
    Weak<Video> video_;
    Image& image_;
    Rect& bar_;
    Weak<Rect> groove_;
    BootFacts facts_;
    std::vector<BootStep> steps_;
    int done_ = 0;
    std::optional<int> barTween_;
    Millis lastRecord_ = 0;
    std::vector<std::string> records_;
    Listener touchListener_;
    Listener videoListener_;
    bool left_ = false;
};

} // namespace wobbletrek
