/// The pause overlay of a run, with the pause button, the music and sound toggles and the keys:
/// the commands that stop an attempt and leave the page again.
#pragma once

#include "engine/core/events.h"
#include "engine/core/signal.h"
#include "engine/display/group.h"
#include "scenes/game/game_scene.h"

#include <string>
#include <vector>

namespace wobbletrek {
class Button;
class ShadowText;
} // namespace wobbletrek

namespace wobbletrek::game {

/// Music or sound, each a level 0 to 10 of the run's records and a row of the configuration.
enum class AudioKind { music, sound };

/// Built hidden and disabled in the scene's overlay, once per visit. The page answers only
/// between the end of a pause and the next command that leaves it.
class PausePage : public Owner {
public:
    explicit PausePage(GameScene& scene);
    ~PausePage();
    PausePage(const PausePage&) = delete;
    PausePage& operator=(const PausePage&) = delete;

    /// The header, the level's name and the next level's hint for the level flown now.
    void update();
    /// The five buttons of the page, once; `disable` only when enabled.
    void enable();
    void disable();
    bool enabled() const { return enabled_; }
    /// Opaque at once, unless a fade is under way.
    void show();
    /// A fade out is running: the page has been left.
    bool leaving() const { return leaving_; }
    /// The scene's exit: nothing answers any more.
    void dispose();

    void enablePauseButton();
    void disablePauseButton();

    // The commands.
    void touchPause();
    void touchResume();
    void touchRestart();
    void touchQuit();
    void touchMusic();
    void touchSound();
    void increaseAudio();
    void decreaseAudio();
    /// True for the volume keys, which it takes; the back key is handled but left to others.
    bool androidKeyListener(const KeyEvent& event);
    void touchBack();
    /// What the back key does on the results page; without it the key leaves for the menu.
    void setResultsBack(Action levels) { resultsBack_ = std::move(levels); }

    // What is shown, for the scene and its tests.
    Group& group() const { return *group_; }
    Button& pauseButton() const { return *pauseButton_; }
    Button& restartButton() const { return *restart_; }
    Button& resumeButton() const { return *resume_; }
    Button& levelsButton() const { return *levels_; }
    Button& musicToggle() const { return *music_; }
    Button& soundToggle() const { return *sound_; }
    const ShadowText& header() const { return *header_; }
    const ShadowText& levelName() const { return *name_; }
    /// The caption and the lines of the next level's condition.
    bool hintShown() const;
    const std::vector<ShadowText*>& hintLines() const { return lines_; }
    /// The centre of the button row.
    double rowY() const;

private:
    void buildTexts();
    void buildButtons();
    Button& makeAction(std::string name, std::string_view image, Action command);
    Button& makeToggle(std::string name, Action command);
    void fitLabels();
    void relabel(AudioKind kind);
    /// Stores a level and sets its channels.
    void applyLevel(AudioKind kind, int level);
    void stepAudio(int step);
    void fadeOut(Action then);
    void onPressButton();

    GameScene& scene_;
    Services& services_;
    Size content_;
    Group* group_;
    Group* row_ = nullptr;
    ShadowText* header_ = nullptr;
    ShadowText* name_ = nullptr;
    Group* hint_ = nullptr;
    ShadowText* caption_ = nullptr;
    std::vector<ShadowText*> lines_;
    Button* pauseButton_ = nullptr;
    Button* restart_ = nullptr;
    Button* resume_ = nullptr;
    Button* levels_ = nullptr;
    Button* music_ = nullptr;
    Button* sound_ = nullptr;
    /// The one scale of both toggles' words.
    double labelScale_ = 1;
    bool enabled_ = false;
    bool fading_ = false;
    bool leaving_ = false;
    bool disposed_ = false;
    Action resultsBack_;
    Listener keys_;
};

/// The label key and colour of a toggle for a level.
struct ToggleLook {
    std::string key;
    Color color;
};
ToggleLook toggleLook(AudioKind kind, int level);

} // namespace wobbletrek::game
