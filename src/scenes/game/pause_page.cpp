/*
 * Builds and runs the page shown while the game is paused, together with the pause button, the
 * audio toggles and the hardware keys. A touch on the pause button moves the run to the paused
 * phase and fades the page in, and only then is the scene told to pause. The ways out through
 * resume, restart and quit share one fade, which hands over to the scene at its end. Three flags,
 * for enabled, fading and disposed, keep late touches and calls from acting twice. Audio changes
 * go through one function that sets the run's level, the channel volumes and the saved row
 * together.
 */
#include "scenes/game/pause_page.h"

#include "progress/configuration.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/utils.h"
#include "widgets/button.h"

#include <algorithm>

namespace wobbletrek::game {
namespace {

namespace p = parameters;

constexpr std::string_view BUTTONS = "media/images/universal/buttons/";
// Two characters, a backslash and an n, as they stand in the translated text; not a real line
// break.
constexpr std::string_view LINE_BREAK = "\\n";
constexpr std::string_view BUTTON_SOUND = "BUTTON_SOUND_INDEX";
constexpr std::string_view PROGRESS_SOUND = "PROGRESS_SOUND_INDEX";
constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
constexpr Color HINT_GREY{225, 225, 225};
constexpr Color HINT_MET{0, 225, 0};
constexpr Color TOGGLE_ON{100, 255, 100};
constexpr Color TOGGLE_OFF{255, 150, 100};
constexpr double BACKDROP_ALPHA = 0.75;
constexpr double ACTION_SIZE = 84;
/// As a button sets its words, a little below its centre.
constexpr double TEXT_DROP = 0.05;
constexpr Size TOGGLE_SIZE{91, 38};
constexpr double PAUSE_SIZE = 40;
constexpr double PAUSE_SCALE = 0.75;
constexpr double PAUSE_ALPHA = 0.5;
// Highest audio level; one level is a tenth of the full volume.
constexpr int MAX_LEVEL = 10;
// The level a toggle switches to when turned on, whatever the level was before it was turned off.
constexpr int TOGGLE_LEVEL = 5;
constexpr Millis PAGE_FADE = 200;
constexpr Millis FLASH_FADE = 150;
constexpr Millis SILENT_FADE = 100;
/// The row stands higher by this share of the height while no hint is shown.
constexpr double RAISE = 0.15;
/// Shares of the height: the header, the name, the hint's caption and first line, the row.
constexpr double HEADER_Y = 0.13;
constexpr double NAME_Y = 0.245;
constexpr double CAPTION_Y = 0.35;
constexpr double FIRST_LINE_Y = 0.415;
constexpr double LINE_STEP = 0.045;
constexpr double ROW_Y = 0.69;

std::string twoDigits(int number) {
    return utils::normalizeNumber(number, 2);
}

// Names of the saved rows that hold the two levels.
const char* rowName(AudioKind kind) {
    return kind == AudioKind::music ? "music_volume" : "sound_volume";
}

} // namespace

// The label tells the present state, not what a press would do. Any level above 0 counts as on.
ToggleLook toggleLook(AudioKind kind, int level) {
    const bool on = level > 0;
    if (kind == AudioKind::music)
        return {on ? "button_text_musicon" : "button_text_musicoff", on ? TOGGLE_ON : TOGGLE_OFF};
    return {on ? "button_text_soundson" : "button_text_soundsoff", on ? TOGGLE_ON : TOGGLE_OFF};
}

// Creates the page hidden, in an order that matters: the texts and buttons must exist before
// update() fills and places them, and the key listener is added last, when the page is ready to
// answer.
PausePage::PausePage(GameScene& scene)
    : scene_(scene), services_(scene.services()), content_(scene.content()),
      group_(&services_.engine.display().newGroup(*scene.layers().overlay)) {
    Display& display = services_.engine.display();
    // The pause button lies under the page, outside it.
    Group& overlay = *scene.layers().overlay;
    // Acts on the press itself, while the page's own buttons act on release.
    pauseButton_ = &overlay.add<Button>(
        services_.widgets, ButtonKind::image, Size{PAUSE_SIZE, PAUSE_SIZE},
        ButtonOptions{.name = "pauseButton",
                      .onPress = guarded([this](const TouchEvent&) { touchPause(); }),
                      .defaultImage = std::string(BUTTONS) + "control_pause-over.png",
                      .over = std::string(BUTTONS) + "control_pause-down.png"});
    pauseButton_->scale(PAUSE_SCALE);
    pauseButton_->setTransparency(PAUSE_ALPHA);
    const double margin = content_.height / 100;
    // Half of the button as drawn: 40 by 0.75 is 30, so 15. With a content height of 500 the
    // margin is 5, and the centre lies 20 in from the right and from the top.
    const double half = PAUSE_SIZE * PAUSE_SCALE / 2;
    pauseButton_->setPosition(content_.width - margin - half, margin + half);
    // The group was made before the button was added, so it is inserted again to lie above it.
    overlay.insert(*group_);

    Rect& backdrop = display.newRect(*group_, 0, 0, content_.width, content_.height);
    backdrop.setColor(BLACK);
    backdrop.setTransparency(BACKDROP_ALPHA);
    buildTexts();
    buildButtons();
    group_->setTransparency(0);
    update();
    keys_ = services_.engine.runtime().key.add(
        guarded([this](const KeyEvent& event) { return androidKeyListener(event); }));
}

PausePage::~PausePage() {
    // The listener holds a pointer to this page and must not outlive it.
    keys_.cancel();
}

void PausePage::buildTexts() {
    Translation& words = services_.translation;
    const double x = content_.width / 2, H = content_.height;
    header_ = &words.newText(*group_, "", 30);
    header_->setColor(GOLD);
    header_->setPosition(x, HEADER_Y * H);
    name_ = &words.newText(*group_, "", 24);
    name_->setPosition(x, NAME_Y * H);
    // The caption and the condition's lines share this group, so one transparency shows or hides
    // the whole hint.
    hint_ = &services_.engine.display().newGroup(*group_);
    caption_ = &words.newText(*hint_, words.getLocalizedString("paused_suggestion_text"), 14);
    caption_->setColor(GOLD);
    caption_->setPosition(x, CAPTION_Y * H);
}

// The sound comes on press and the command on release. The button belongs to the scene's group, so
// disabling that group also silences a second command during a fade. The command is copied into
// the handler, as it is used long after this call.
Button& PausePage::makeAction(std::string name, std::string_view image, Action command) {
    const std::string file(image);
    return row_->add<Button>(
        services_.widgets, ButtonKind::image, Size{ACTION_SIZE, ACTION_SIZE},
        ButtonOptions{.name = std::move(name),
                      .onPress = guarded([this](const TouchEvent&) { onPressButton(); }),
                      .onRelease = guarded([command](const TouchEvent&) { command(); }),
                      .group = &scene_.buttons(),
                      .defaultImage = std::string(BUTTONS) + file + "-over.png",
                      .over = std::string(BUTTONS) + file + "-down.png"});
}

// Like an action button in its press and release, but with words on a shared image; the blank text
// is replaced by relabel().
Button& PausePage::makeToggle(std::string name, Action command) {
    // In no group: the toggles answer while the page is up, whatever the scene's buttons do.
    return row_->add<Button>(
        services_.widgets, ButtonKind::image, TOGGLE_SIZE,
        ButtonOptions{.name = std::move(name),
                      .onPress = guarded([this](const TouchEvent&) { onPressButton(); }),
                      .onRelease = guarded([command](const TouchEvent&) { command(); }),
                      .defaultImage = std::string(BUTTONS) + "big_button.png",
                      .fontSize = 20,
                      .defaultText = " ",
                      .defaultTextColor = BLACK,
                      .overTextColor = WHITE});
}

void PausePage::buildButtons() {
    row_ = &services_.engine.display().newGroup(*group_);
    row_->setX(content_.width / 2);
    // 1.25 by 84 is 105, so the three actions stand at -105, 0 and 105 from the middle. The
    // toggles stand at -52.5 and 52.5, 63 lower.
    const double step = 1.25 * ACTION_SIZE;
    restart_ = &makeAction("restartButton", "action_restart", guarded([this] { touchRestart(); }));
    restart_->setX(-step);
    resume_ = &makeAction("resumeButton", "action_play", guarded([this] { touchResume(); }));
    levels_ = &makeAction("levelsButton", "action_levels", guarded([this] { touchQuit(); }));
    levels_->setX(step);
    const double below = 0.75 * ACTION_SIZE;
    music_ = &makeToggle("musicToggle", guarded([this] { touchMusic(); }));
    music_->setPosition(-step / 2, below);
    sound_ = &makeToggle("soundToggle", guarded([this] { touchSound(); }));
    sound_->setPosition(step / 2, below);
    // Needs both toggles to exist and must come before the relabels: it finds the shared size of
    // words and leaves the music toggle with the wrong words.
    fitLabels();
    relabel(AudioKind::music);
    relabel(AudioKind::sound);
}

// Rewrites the page for the run's present level. The scene calls it at each level crossing, after
// the current and next level have been set, as both are read here.
void PausePage::update() {
    Translation& words = services_.translation;
    const GameVars& v = scene_.vars();
    const double H = content_.height;
    header_->setText(utils::replace(words.getLocalizedString("gameover_level_header"),
                                    "__LEVEL_NUMBER__", std::to_string(v.current_level)));
    // Brings levels past the last back into the range of names: the last level keeps its own
    // number and the one after it becomes 1.
    const int shown = math::mod(v.current_level - 1, p::TOTAL_LEVELS) + 1;
    name_->setText(words.getLocalizedString("level_name_01" + twoDigits(shown)));

    // The number after the current one, with the last level followed by 1.
    const int next = math::mod(v.current_level, p::TOTAL_LEVELS) + 1;
    // lines_ holds bare pointers, so clearing it alone would leave the old words on the page; each
    // text is taken down first.
    for (ShadowText* line : lines_) {
        line->dispose();
        line->removeSelf();
    }
    lines_.clear();
    const std::string condition =
        words.getLocalizedString("level_description_01_" + twoDigits(next));
    double y = FIRST_LINE_Y * H;
    // Each piece of the condition gets its own line, at 0.415, 0.46, 0.505 of the height and so
    // on.
    for (std::string& text : utils::split(condition, LINE_BREAK)) {
        ShadowText& line = words.newText(*hint_, std::move(text), 10);
        // On level 3, the condition for 4 shows as met once the run has 4 decided as its next
        // level, and grey while the next is still 3.
        line.setColor(v.next_level >= next ? HINT_MET : HINT_GREY);
        line.setPosition(content_.width / 2, y);
        lines_.push_back(&line);
        y += LINE_STEP * H;
    }
    // No next level, or one that is open already: nothing to aim for.
    const bool aim = v.current_level + 1 <= p::TOTAL_LEVELS &&
                     v.current_level + 1 > services_.gamestate.getUnlockedLevels();
    hint_->setTransparency(aim ? 1 : 0);
    // Without the hint the row moves up from 0.69 to 0.54 of the height, into the space left free.
    row_->setY((aim ? ROW_Y : ROW_Y - RAISE) * H);
}

// Tells of the hint's own transparency, so it can be true while the page itself is hidden.
bool PausePage::hintShown() const {
    return hint_->getTransparency() > 0;
}

double PausePage::rowY() const {
    return row_->getY();
}

void PausePage::enable() {
    // Repeated calls do nothing, and a disposed page cannot be switched on again.
    if (enabled_ || disposed_)
        return;
    enabled_ = true;
    for (Button* button : {restart_, resume_, levels_, music_, sound_})
        button->enable();
}

void PausePage::disable() {
    if (!enabled_)
        return;
    enabled_ = false;
    for (Button* button : {restart_, resume_, levels_, music_, sound_})
        button->disable();
}

void PausePage::show() {
    // While a fade runs, the transparency is left to it; setting it here would make the page jump.
    if (!fading_)
        group_->setTransparency(1);
    leaving_ = false;
    enable();
}

// Puts the page out of use before its destruction: after this, enable(), enablePauseButton() and
// the key listener refuse to act. The order counts little, but the flag alone would leave buttons
// that are already on still answering.
void PausePage::dispose() {
    disable();
    disablePauseButton();
    keys_.cancel();
    disposed_ = true;
}

void PausePage::enablePauseButton() {
    if (!disposed_)
        pauseButton_->enable();
}

void PausePage::disablePauseButton() {
    pauseButton_->disable();
}

void PausePage::onPressButton() {
    services_.mixer.play(BUTTON_SOUND, {.channel = "sounds"});
}

// Pausing and leaving.

void PausePage::touchPause() {
    GameVars& v = scene_.vars();
    // Only a run in progress, or one about to start, can be paused.
    switch (v.game_phase) {
    case GamePhase::touchtostart:
    case GamePhase::escaping:
    case GamePhase::playing:
    case GamePhase::tutorial:
        break;
    default:
        // Paused already, or the attempt is over.
        return;
    }
    // Kept off during the fade; touchBack() reads this same state to ignore the back key
    // meanwhile.
    scene_.buttons().disable();
    setPhase(v, GamePhase::paused);
    scene_.setTouchEnabled(false);
    onPressButton();
    services_.engine.display().getCurrentStage().releaseFocus();
    fading_ = true;
    leaving_ = false;
    services_.transition.to(*group_, {.time = PAGE_FADE,
                                      .alpha = 1,
                                      .transition = easing::inOutQuad,
                                      .onComplete = guarded([this] {
                                          // Cleared before the scene is told, so that a show()
                                          // reached from there may set the transparency itself.
                                          fading_ = false;
                                          scene_.pauseGame();
                                      })});
}

// The common way out: the page's buttons go off at once, and the given command runs once the page
// has faded, 200 ms later.
void PausePage::fadeOut(Action then) {
    disable();
    fading_ = true;
    leaving_ = true;
    services_.transition.to(*group_, {.time = PAGE_FADE,
                                      .alpha = 0,
                                      .transition = easing::inOutQuad,
                                      .onComplete = guarded([this, then] {
                                          // Both flags are cleared first, as the command may bring
                                          // the page up again or leave the scene.
                                          fading_ = false;
                                          leaving_ = false;
                                          then();
                                      })});
}

void PausePage::touchResume() {
    scene_.buttons().disable();
    fadeOut(guarded([this] { scene_.resumeGame(); }));
}

void PausePage::touchRestart() {
    scene_.buttons().disable();
    // The curtain may be absent. Where there is one, it needs 150 ms and so is fully up before the
    // page's 200 ms fade ends and the restart begins.
    if (DisplayObject* flash = scene_.flashCurtain())
        services_.transition.to(*flash,
                                {.time = FLASH_FADE, .alpha = 1, .transition = easing::inOutQuad});
    fadeOut(guarded([this] { scene_.restartGame(); }));
}

void PausePage::touchQuit() {
    scene_.buttons().disable();
    // Set before the fade, so the target is in place when the scene is left.
    services_.gamestate.setTargetPage(3);
    fadeOut(guarded([this] { scene_.quitGame(); }));
}

// The audio.

// Both toggles keep one size of words, that of the longest of their four labels, so that neither
// changes size when it is pressed.
void PausePage::fitLabels() {
    Translation& words = services_.translation;
    for (const char* key : {"button_text_musicon", "button_text_musicoff", "button_text_soundson",
                            "button_text_soundsoff"}) {
        // The music toggle serves as the measure for all four labels, one after another. The
        // smallest scale is kept, and it never grows again, as it is only ever lowered.
        music_->setText(words.getLocalizedString(key));
        if (const ShadowText* label = music_->restingText())
            labelScale_ = std::min(labelScale_, label->getXScale());
    }
}

// Setting the words can change their size, so the shared scale and the drop are applied again
// afterwards. With a scale of 0.8 and a height of 25, the drop is 1.
void PausePage::relabel(AudioKind kind) {
    const GameVars& v = scene_.vars();
    Button& toggle = kind == AudioKind::music ? *music_ : *sound_;
    const ToggleLook look =
        toggleLook(kind, kind == AudioKind::music ? v.musicLevel : v.soundLevel);
    toggle.setDefaultColor({look.color});
    toggle.setText(services_.translation.getLocalizedString(look.key));
    if (ShadowText* label = toggle.restingText()) {
        label->scale(labelScale_);
        label->setY(TEXT_DROP * labelScale_ * label->getHeight());
    }
}

void PausePage::applyLevel(AudioKind kind, int level) {
    GameVars& v = scene_.vars();
    // Level 5 gives 0.5 and level 10 gives 1.
    const double volume = level * 0.1;
    if (kind == AudioKind::music) {
        v.musicLevel = level;
        for (const std::string& channel : services_.device.getMusicChannels())
            services_.mixer.setChannelVolume(channel, volume);
    } else {
        v.soundLevel = level;
        for (const std::string& channel : services_.device.getSoundChannels())
            services_.mixer.setChannelVolume(channel, volume);
        services_.mixer.setAutoChannelVolume(volume);
    }
    // Saved on each change, with the level and not the volume.
    writeRow(services_.database, rowName(kind), std::to_string(level));
}

void PausePage::touchMusic() {
    // Any level above 0 goes to 0, and 0 goes to 5; a level of 8 switched off and on again
    // therefore comes back as 5.
    applyLevel(AudioKind::music, scene_.vars().musicLevel > 0 ? 0 : TOGGLE_LEVEL);
    // The results music waits silent on its own channel.
    services_.mixer.setChannelVolume("music02", 0);
    relabel(AudioKind::music);
}

void PausePage::touchSound() {
    applyLevel(AudioKind::sound, scene_.vars().soundLevel > 0 ? 0 : TOGGLE_LEVEL);
    relabel(AudioKind::sound);
}

// Moves both levels by one, each within 0 to 10 on its own: with sound at 10 and music at 7, a
// step up leaves sound alone and takes music to 8. The sound plays only when its level has moved,
// at the new volume.
void PausePage::stepAudio(int step) {
    const GameVars& v = scene_.vars();
    if (const int level = v.soundLevel + step; level >= 0 && level <= MAX_LEVEL) {
        applyLevel(AudioKind::sound, level);
        services_.mixer.play(PROGRESS_SOUND, {.channel = "sounds"});
    }
    if (const int level = v.musicLevel + step; level >= 0 && level <= MAX_LEVEL) {
        applyLevel(AudioKind::music, level);
        // On the results page the game music is the one kept quiet.
        services_.mixer.fadeOut(v.game_phase == GamePhase::gameover ? "music01" : "music02",
                                SILENT_FADE);
    }
    // Measures with the music toggle again, so both relabels must follow to put the right words
    // back.
    fitLabels();
    relabel(AudioKind::music);
    relabel(AudioKind::sound);
}

void PausePage::increaseAudio() {
    stepAudio(1);
}

void PausePage::decreaseAudio() {
    stepAudio(-1);
}

// The keys.

bool PausePage::androidKeyListener(const KeyEvent& event) {
    using Key = KeyEvent::Key;
    using Phase = KeyEvent::Phase;
    if (disposed_)
        return false;
    // Back acts on release and the volume keys on press, so one push of a key acts once in either
    // case.
    if (event.key == Key::back) {
        if (event.phase == Phase::up)
            touchBack();
        return false;
    }
    if (event.phase != Phase::down)
        return false;
    if (event.key == Key::volumeUp)
        increaseAudio();
    else if (event.key == Key::volumeDown)
        decreaseAudio();
    else
        return false;
    // Reported for a press of either volume key, even when both levels are already at their limit.
    return true;
}

// What the back key does depends on the phase: nothing while a lost attempt is being closed,
// quitting from the paused page, leaving from the results, and otherwise pausing and quitting in
// one go.
void PausePage::touchBack() {
    const GamePhase phase = scene_.vars().game_phase;
    switch (phase) {
    case GamePhase::captured:
    case GamePhase::destroyed:
        return;
    case GamePhase::paused:
        // While the page is coming or going its buttons are off, and so is the key: a second way
        // out of the same page would run both commands.
        if (scene_.buttons().isEnabled())
            touchQuit();
        return;
    case GamePhase::gameover:
        // The results page also leaves during its count-up; it ignores a second way out itself.
        if (resultsBack_)
            resultsBack_();
        else
            scene_.quitGame();
        return;
    default:
        // Pausing comes first and hiding second, so that a page shown by the pause is hidden again
        // at once. The quit then runs its usual fade, unseen, before the scene is left.
        scene_.pauseGame();
        // Straight through to the menu: the page is never shown.
        group_->setTransparency(0);
        touchQuit();
        return;
    }
}

} // namespace wobbletrek::game
