/*
 * Lays out the options page and applies each setting as soon as it is changed, to the database and
 * to the game state or the mixer. The constructor builds the controls hidden; enterPage() fades
 * them in, makes the title's options button lead back, and only then enables them. The two sky
 * levers follow what the player owns, through skySwitches() and applySkyRule(). The reset lever
 * raises an overlay that passes through raising, raised, lowering and lowered, and a long press on
 * its confirm button, while it is raised, leads on to the reset.
 */
#include "scenes/menu/options_page.h"

#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/switch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace wobbletrek::menu {
namespace {

namespace p = parameters;

constexpr std::string_view BUTTONS = "media/images/universal/buttons/";
constexpr std::string_view LINE_BREAK = "\\n";
constexpr std::string_view CONFIRM_ICON = "__CONFIRM_ICON__";
constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
constexpr Paint DAYNIGHT_GRADIENT = newGradient({150, 200, 255}, {0, 0, 100});
constexpr Paint WEATHER_GRADIENT = newGradient({200, 150, 255}, {50, 0, 100});
constexpr double DIMMED = 0.5;
constexpr double UNLIT = 0.25;
constexpr double CREDITS_SIZE = 159;
/// The card's own lettering takes its top; the credits in the player's language fill the rest.
constexpr double CREDITS_TOP = 36;
constexpr double CREDITS_INNER_WIDTH = 143;
constexpr double CREDITS_LINE_STEP = 0.92;
constexpr double CREDITS_GAP = 5;
constexpr Paint CREDITS_HEADER = Paint(200, 35, 79);
constexpr std::array<std::string_view, 3> CREDITS_LINES{"credits_made", "credits_font",
                                                        "credits_soundfont"};
constexpr double SWITCH_WIDTH = 64;
constexpr double SWITCH_HEIGHT = 32;
constexpr double ARROW_SIZE = 40;
constexpr double BAR_STEP = 20;
/// The volume column: two arrows around ten indicators.
constexpr double VOLUME_WIDTH = 2 * ARROW_SIZE + VOLUME_STEPS * BAR_STEP;
constexpr double FADE = 100;
// Longer than FADE, so the page is already invisible when the options button ends its turn and
// exitPage() moves on.
constexpr double TURN = 250;
constexpr double OVERLAY_FADE = 200;
constexpr double OVERLAY_ALPHA = 0.85;
constexpr double CONFIRM_SIZE = 84;
constexpr std::string_view BUTTON_SOUND = "BUTTON_SOUND_INDEX";
constexpr std::string_view PROGRESS_SOUND = "PROGRESS_SOUND_INDEX";

// Rounds to the nearest step, so a channel that returns 0.6999 for 0.7 gives 6.999 + 0.5, floored
// to 7. A volume outside 0 to 1 is held to the ends of the bar.
int volumeLevel(double volume) {
    return std::clamp(static_cast<int>(std::floor(volume * VOLUME_STEPS + 0.5)), 0, VOLUME_STEPS);
}

/// Shrinks a header that is wider than the column it stands in.
void fitWidth(DisplayObject& object, double width) {
    const double own = object.getWidth();
    if (own > width && own > 0)
        object.scale(width / own);
}

} // namespace

// What is owned decides before what is selected. Owning neither mode leaves both levers disabled
// and dimmed at 0. Owning day and night frees that lever alone, and the weather lever stays dimmed
// at 0 even if weather is selected. Owning weather frees both, and selecting it puts both at 1,
// because weather includes day and night.
SkySwitches skySwitches(int owned, int selected) {
    const SwitchLook fixed{.enabled = false, .state = 0, .alpha = DIMMED};
    if (owned == p::SIMULATION_DAYNIGHT)
        return {.daynight = {.enabled = true,
                             .state = selected >= p::SIMULATION_DAYNIGHT ? 1 : 0,
                             .alpha = 1},
                .weather = fixed};
    if (owned == p::SIMULATION_WEATHER) {
        const int daynight =
            selected == p::SIMULATION_DAYNIGHT || selected == p::SIMULATION_WEATHER;
        const int weather = selected == p::SIMULATION_WEATHER;
        return {.daynight = {.enabled = true, .state = daynight, .alpha = 1},
                .weather = {.enabled = true, .state = weather, .alpha = 1}};
    }
    return {.daynight = fixed, .weather = fixed};
}

// Without a recorded press, or with one stamped 0, nothing is confirmed. A hold of exactly
// RESET_HOLD is enough.
bool holdConfirms(std::optional<Millis> pressed, Millis released) {
    return pressed && *pressed > 0 && released - *pressed >= RESET_HOLD;
}

// The overlay is built last, after the controls it is to cover. The bars can be drawn only once
// buildVolumes() has filled them, since drawBar() uses their images without a null test.
OptionsPage::OptionsPage(PageHost& host)
    : host_(host), services_(host.services()), group_(host.pagesLayer().add<Group>()) {
    group_.setTransparency(0);
    buildHeader();
    buildSkyModes();
    buildVolumes();
    buildSwitchRows();
    buildOverlay();
    // The levels follow the channels as the scene finds them when it is entered.
    musicLevel_ = volumeLevel(services_.mixer.getChannelVolume("music01"));
    // This channel speaks for all the sound channels, as music01 does for the music: stepSound()
    // and stepMusic() give every channel of their kind the same volume.
    soundLevel_ = volumeLevel(services_.mixer.getChannelVolume("sounds"));
    services_.log("VOLUMI - music:" + utils::numberText(musicLevel_) +
                  " sound:" + utils::numberText(soundLevel_));
    drawBar(musicBar_, musicLevel_);
    drawBar(soundBar_, soundLevel_);
}

void OptionsPage::buildHeader() {
    Translation& words = services_.translation;
    const double margin = host_.margin();
    ShadowText& version = words.newText(
        group_,
        utils::replace(words.getLocalizedString("menu_version_text"), "__VERSION__", p::GAME_BUILD),
        10, {.shadow = false});
    version.setReferencePoint(ReferencePoint::topRight);
    version.setPosition(host_.width() - 2 * margin, 2 * margin);
    plateUnder(services_.engine.display(), version);

    Image& credits = services_.engine.display().newImageRect(
        group_, "media/images/universal/icons/credits_text.png", CREDITS_SIZE, CREDITS_SIZE);
    credits.setPosition(margin + CREDITS_SIZE / 2, margin + CREDITS_SIZE / 2);
    buildCredits(margin + CREDITS_SIZE / 2, margin);
}

void OptionsPage::buildCredits(double x, double top) {
    Translation& words = services_.translation;
    Group& block = group_.add<Group>();
    double y = 0;
    const auto line = [&](const std::string& text, double size, const Paint& paint) {
        ShadowText& made = words.newText(block, text, size, {.shadow = false});
        made.setColor(paint);
        fitWidth(made, CREDITS_INNER_WIDTH);
        made.setPosition(0, y + made.getHeight() * made.getYScale() / 2);
        y += made.getHeight() * made.getYScale() * CREDITS_LINE_STEP;
    };
    line(words.getLocalizedString("credits_header"), 12, CREDITS_HEADER);
    for (const std::string_view key : CREDITS_LINES) {
        y += CREDITS_GAP;
        for (const std::string& text : utils::split(words.getLocalizedString(key), LINE_BREAK))
            line(text, 8, Paint(INK));
    }
    // The lines fill what the card's lettering leaves free, in every language.
    fitWidth(block, CREDITS_INNER_WIDTH);
    // 159 - 36 - 8 leaves 115 for the lines, so a block 138 high shrinks by 115 / 138, about 0.83.
    // The height in tall already contains the factor from fitWidth(), which is therefore carried
    // into the new one.
    const double room = CREDITS_SIZE - CREDITS_TOP - 8;
    if (const double tall = block.getHeight() * block.getYScale(); tall > room)
        block.scale(block.getXScale() * room / tall);
    // What is left over is split above and below: a block 95 high in a room of 115 starts 10 under
    // the card's lettering.
    block.setPosition(x, top + CREDITS_TOP + (room - block.getHeight() * block.getYScale()) / 2);
}

// Each lever joins the host's button group, the one that changeScene() switches off and ready()
// switches on.
Switch& OptionsPage::makeSwitch(Group& parent, std::string name, Callback<void(int)> onSwitch) {
    return parent.add<Switch>(
        services_.widgets,
        SwitchOptions{.name = std::move(name),
                      .width = SWITCH_WIDTH,
                      .height = SWITCH_HEIGHT,
                      .group = &host_.buttons(),
                      .background = std::string(BUTTONS) + "switch_background.png",
                      .slider = std::string(BUTTONS) + "switch_lever.png",
                      .sliderWidth = SWITCH_HEIGHT,
                      .onSwitch = std::move(onSwitch)});
}

void OptionsPage::buildSkyModes() {
    Translation& words = services_.translation;
    const double x = host_.margin() + CREDITS_SIZE / 2;
    const auto header = [&](std::string_view key, const Paint& paint, double y) {
        ShadowText& text = words.newText(group_, words.getLocalizedString(key), 16);
        text.setColor(paint);
        fitWidth(text, CREDITS_SIZE);
        text.setPosition(x, y);
        plateUnder(services_.engine.display(), text, LIGHT_PLATE);
    };
    const double top = host_.margin() + CREDITS_SIZE;
    header("options_header_daynight", DAYNIGHT_GRADIENT, top + 14);
    daynight_ = &makeSwitch(group_, "daynightSwitch",
                            guarded([this](int state) { daynightSwitched(state); }));
    daynight_->setPosition(x, top + 42);
    header("options_header_weather", WEATHER_GRADIENT, top + 76);
    weather_ = &makeSwitch(group_, "weatherSwitch",
                           guarded([this](int state) { weatherSwitched(state); }));
    weather_->setPosition(x, top + 104);
    // Only the levers' positions and opacity are set here. Whether they can be moved is settled by
    // applySkyRule() after each entrance, which reads what is owned anew.
    const SkySwitches look = skySwitches(services_.gamestate.getSimulationLevel(),
                                         services_.gamestate.getSimulationSelected());
    daynight_->setState(services_.gamestate.getSimulationSelected() >= p::SIMULATION_DAYNIGHT);
    weather_->setState(services_.gamestate.getSimulationSelected() >= p::SIMULATION_WEATHER);
    daynight_->setTransparency(look.daynight.alpha);
    weather_->setTransparency(look.weather.alpha);
}

// One up-arrow picture serves both ends of a bar, turned a quarter either way by angle. The
// handler keeps its own copy of step, so the caller's action need not outlive this call.
Button& OptionsPage::makeArrow(Group& parent, std::string name, double angle, Action step) {
    Button& arrow = parent.add<Button>(
        services_.widgets, ButtonKind::image, Size{ARROW_SIZE, ARROW_SIZE},
        ButtonOptions{.name = std::move(name),
                      .onRelease = guarded([step](const TouchEvent&) { step(); }),
                      .group = &host_.buttons(),
                      .defaultImage = std::string(BUTTONS) + "control_up-over.png",
                      .over = std::string(BUTTONS) + "control_up-down.png"});
    arrow.setAngle(angle);
    return arrow;
}

void OptionsPage::buildVolumes() {
    Translation& words = services_.translation;
    Display& display = services_.engine.display();
    const double margin = host_.margin();
    // The column keeps clear of the credits on the narrowest screens.
    const double room = host_.width() - CREDITS_SIZE - 6 * margin;
    // On a screen 480 wide with a margin of 10 there is room for 480 - 159 - 60 = 261 of the
    // column's 280, so it shrinks to about 0.93. A wide screen does not enlarge it past 1.
    const double scale = std::min(1.0, room / VOLUME_WIDTH);
    Group& column = group_.add<Group>();
    column.scale(scale);
    column.setPosition(host_.width() - 2 * margin - scale * VOLUME_WIDTH / 2, 0);

    // Builds one volume row. The down arrow goes into slot first of volumeButtons_ and the up
    // arrow into the next: 0 and 1 for music, 2 and 3 for sounds. The loops that enable, disable
    // and dispose of the arrows make no null test, so no slot may stay empty.
    const auto row = [&](std::string_view key, std::string prefix, double y, Bar& bar, Action down,
                         Action up, int first) {
        ShadowText& header = words.newText(column, words.getLocalizedString(key), 20);
        header.setColor(GOLD);
        header.setPosition(0, y);
        plateUnder(display, header);
        const double barY = y + 30;
        volumeButtons_[static_cast<std::size_t>(first)] =
            &makeArrow(column, prefix + "DownButton", -90, std::move(down));
        volumeButtons_[static_cast<std::size_t>(first)]->setPosition(
            -VOLUME_WIDTH / 2 + ARROW_SIZE / 2, barY);
        for (int i = 0; i < VOLUME_STEPS; ++i) {
            Image& step = display.newImageRect(
                column, "media/images/universal/indicator/" + std::to_string(i + 1) + ".png",
                BAR_STEP, BAR_STEP);
            // The column's origin is its middle: the indicators run from -90 for the first to 90
            // for the tenth, between arrows centred at -120 and 120.
            step.setPosition(-VOLUME_WIDTH / 2 + ARROW_SIZE + BAR_STEP * (i + 0.5), barY);
            bar[static_cast<std::size_t>(i)] = &step;
        }
        volumeButtons_[static_cast<std::size_t>(first + 1)] =
            &makeArrow(column, prefix + "UpButton", 90, std::move(up));
        volumeButtons_[static_cast<std::size_t>(first + 1)]->setPosition(
            VOLUME_WIDTH / 2 - ARROW_SIZE / 2, barY);
    };
    row("options_header_music", "music", 44, musicBar_, guarded([this] { decreaseMusic(); }),
        guarded([this] { increaseMusic(); }), 0);
    row("options_header_sounds", "sound", 110, soundBar_, guarded([this] { decreaseSound(); }),
        guarded([this] { increaseSound(); }), 2);
}

void OptionsPage::buildSwitchRows() {
    Translation& words = services_.translation;
    const double margin = host_.margin();
    const double right = host_.width() - 2 * margin;
    const double left = 3 * margin + CREDITS_SIZE;
    const auto row = [&](std::string_view key, std::string name, double y,
                         Callback<void(int)> onSwitch) {
        Switch& lever = makeSwitch(group_, std::move(name), std::move(onSwitch));
        lever.setPosition(right - SWITCH_WIDTH / 2, y);
        ShadowText& header = words.newText(group_, words.getLocalizedString(key), 14);
        header.setColor(GOLD);
        // The header gets what lies between the credits card and the lever: at a width of 480 and
        // a margin of 10, that is 460 - 64 - 20 - 189 = 187.
        fitWidth(header, right - SWITCH_WIDTH - 2 * margin - left);
        header.setReferencePoint(ReferencePoint::centerRight);
        header.setPosition(right - SWITCH_WIDTH - 2 * margin, y);
        plateUnder(services_.engine.display(), header);
        return &lever;
    };
    const double top = 195;
    reminders_ = row("options_header_reminders", "remindersSwitch", top,
                     guarded([this](int state) { remindersSwitched(state); }));
    tutorial_ = row("options_header_tutorial", "tutorialSwitch", top + 40,
                    guarded([this](int state) { tutorialSwitched(state); }));
    // The lever's new state is ignored: moving it either way asks for the overlay, and touchUndo()
    // puts it back to 0.
    reset_ = row("options_header_reset", "resetSwitch", top + 80,
                 guarded([this](int) { touchResetButton(); }));
    // A switch never set reads 2, which leaves the lever at 0.
    reminders_->setState(services_.gamestate.getSwitchState("reminders"));
    tutorial_->setState(services_.gamestate.getSwitchState("tutorial"));
}

void OptionsPage::buildOverlay() {
    Translation& words = services_.translation;
    Display& display = services_.engine.display();
    const double width = host_.width();
    const double height = host_.height();
    overlayGroup_ = &group_.add<Group>();
    overlayGroup_->setTransparency(0);
    Rect& shade = display.newRect(*overlayGroup_, 0, 0, width, height);
    shade.setColor(BLACK);
    shade.setTransparency(OVERLAY_ALPHA);
    // It takes the touches that would reach the page below while it is up.
    shade.setHitTestable(false);
    // The answer tells whether the touch is consumed, so the shade holds touches back only while
    // overlayShown() is true.
    shadeTouch_ = shade.touch.add(guarded([this](const TouchEvent&) { return overlayShown(); }));

    Group& banner = overlayGroup_->add<Group>();
    double y = 0;
    for (const std::string& line :
         utils::split(words.getLocalizedString("reset_banner_text"), LINE_BREAK)) {
        ShadowText& text = words.newText(banner, line, 26);
        text.setColor(GOLD);
        text.setPosition(0, y);
        y += text.getHeight() * 0.9;
    }
    // The sub-text runs left to right with the confirm icon in place of its marker.
    Group& sub = banner.add<Group>();
    double x = 0;
    double textHeight = 0;
    const std::vector<std::string> parts =
        utils::split(words.getLocalizedString("reset_banner_subtext"), CONFIRM_ICON);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ShadowText& text = words.newText(sub, parts[i], 12);
        text.setReferencePoint(ReferencePoint::centerLeft);
        text.setPosition(x, 0);
        x += text.getWidth();
        textHeight = std::max(textHeight, text.getHeight());
        // The icon follows the first part only, and a text without the marker has one part and
        // gets no icon. With text 14 high the icon is centred 8.4 further on and the next part
        // starts at 16.8, which leaves a gap of 1.4 on either side.
        if (i == 0 && parts.size() > 1) {
            const double icon = text.getHeight();
            Image& mark = display.newImageRect(
                sub, std::string(BUTTONS) + "action_confirm-over.png", icon, icon);
            mark.setPosition(x + icon * 0.6, 0);
            x += icon * 1.2;
        }
    }
    sub.setPosition(-x / 2, y + textHeight * 0.2);
    fitWidth(banner, width * 0.85);
    banner.setPosition(width / 2, height * 0.2);

    const auto button = [&](std::string name, std::string_view image, double dx) {
        Button& made = overlayGroup_->add<Button>(
            services_.widgets, ButtonKind::image, Size{CONFIRM_SIZE, CONFIRM_SIZE},
            ButtonOptions{.name = std::move(name),
                          .group = &host_.buttons(),
                          .defaultImage = std::string(BUTTONS) + std::string(image) + "-over.png",
                          .over = std::string(BUTTONS) + std::string(image) + "-down.png"});
        made.setPosition(width / 2 + dx, height * 0.7);
        return &made;
    };
    confirm_ = button("resetConfirmButton", "action_confirm", -CONFIRM_SIZE * 0.8);
    // Press and release share one handler, which tells them apart by phase and measures the time
    // between them.
    confirm_->setOnPress(guarded([this](const TouchEvent& event) { touchReset(event); }));
    confirm_->setOnRelease(guarded([this](const TouchEvent& event) { touchReset(event); }));
    cancel_ = button("resetCancelButton", "action_cancel", CONFIRM_SIZE * 0.8);
    cancel_->setOnPress(guarded([this](const TouchEvent&) { host_.onPressButton(); }));
    cancel_->setOnRelease(guarded([this](const TouchEvent&) { touchUndo(); }));
}

// Every indicator is set, so the bar comes out right whatever it showed before. Level 3 lights
// indicators 0 to 2 and dims the rest.
void OptionsPage::drawBar(const Bar& bar, int level) {
    for (int i = 0; i < VOLUME_STEPS; ++i)
        bar[static_cast<std::size_t>(i)]->setTransparency(i < level ? 1 : UNLIT);
}

// A step past either end is dropped whole, with nothing drawn, stored or played: at level 10, a
// step of 1 gives 11 and returns.
void OptionsPage::stepSound(int step) {
    const int level = soundLevel_ + step;
    if (level < 0 || level > VOLUME_STEPS)
        return;
    soundLevel_ = level;
    drawBar(soundBar_, soundLevel_);
    // The table keeps the step and the mixer gets a tenth of it: level 7 is stored as 7 and played
    // at 0.7. An UPDATE adds no row, so the setting must already be in the table.
    services_.database.exec("UPDATE configuration SET value = ? WHERE name = 'sound_volume'",
                            {std::to_string(level)});
    for (const std::string& channel : services_.device.getSoundChannels())
        services_.mixer.setChannelVolume(channel, level * 0.1);
    services_.mixer.setAutoChannelVolume(level * 0.1);
    // Played after the channels are set, so the sample is heard at the new volume.
    services_.mixer.play(PROGRESS_SOUND, {.channel = "sounds"});
}

void OptionsPage::stepMusic(int step) {
    const int level = musicLevel_ + step;
    if (level < 0 || level > VOLUME_STEPS)
        return;
    musicLevel_ = level;
    drawBar(musicBar_, musicLevel_);
    services_.database.exec("UPDATE configuration SET value = ? WHERE name = 'music_volume'",
                            {std::to_string(level)});
    for (const std::string& channel : services_.device.getMusicChannels())
        services_.mixer.setChannelVolume(channel, level * 0.1);
}

// Each volume stops at its own end: from sound 10 and music 4, a step up leaves the sound alone
// and takes the music to 5. The gap between the two can therefore change at the ends.
void OptionsPage::stepVolume(int step) {
    stepSound(step);
    stepMusic(step);
}

void OptionsPage::playButtonSound() {
    services_.mixer.play(BUTTON_SOUND, {.channel = "sounds"});
}

// The state is a lever's position or, for simulation_selected, the sky mode itself.
void OptionsPage::storeSwitch(std::string_view name, int state) {
    services_.database.exec("UPDATE configuration SET value = ? WHERE name = ?",
                            {std::int64_t{state}, std::string(name)});
}

// Weather cannot run without day and night, so switching this off takes the weather along: in the
// stored mode, in both switch states and on the weather lever. Switching it on selects day and
// night alone.
void OptionsPage::daynightSwitched(int state) {
    GameState& game = services_.gamestate;
    if (state > 0) {
        storeSwitch("simulation_selected", p::SIMULATION_DAYNIGHT);
        game.setSwitchState("daynight", state);
        game.setSimulationSelected(p::SIMULATION_DAYNIGHT);
    } else {
        storeSwitch("simulation_selected", p::SIMULATION_NONE);
        game.setSwitchState("daynight", 0);
        game.setSwitchState("weather", 0);
        game.setSimulationSelected(p::SIMULATION_NONE);
        weather_->setState(0);
    }
    services_.events.notify("switch_daynight", EventDatum{double(state)});
    playButtonSound();
}

// The table and the game state hold one selected mode for both levers. Weather on therefore also
// marks day and night as on and pulls its lever up to 1, which keeps the two levers in step with
// that mode.
void OptionsPage::weatherSwitched(int state) {
    GameState& game = services_.gamestate;
    if (state > 0) {
        storeSwitch("simulation_selected", p::SIMULATION_WEATHER);
        game.setSwitchState("daynight", state);
        game.setSwitchState("weather", state);
        game.setSimulationSelected(p::SIMULATION_WEATHER);
        daynight_->setState(1);
    } else {
        // Day and night stays on: only the weather goes.
        storeSwitch("simulation_selected", p::SIMULATION_DAYNIGHT);
        game.setSwitchState("weather", 0);
        game.setSimulationSelected(p::SIMULATION_DAYNIGHT);
    }
    services_.events.notify("switch_weather", EventDatum{double(state)});
    playButtonSound();
}

void OptionsPage::remindersSwitched(int state) {
    storeSwitch("reminders", state);
    services_.gamestate.setSwitchState("reminders", state);
    services_.events.notify("switch_reminders", EventDatum{double(state)});
    playButtonSound();
}

// The loading page reads this switch from the game state, so a change counts from the next wait
// on: with a state above 0 it shows no advert.
void OptionsPage::tutorialSwitched(int state) {
    storeSwitch("tutorial", state);
    services_.gamestate.setSwitchState("tutorial", state);
    services_.events.notify("switch_tutorial", EventDatum{double(state)});
    playButtonSound();
}

// Sets position, opacity and enabling of both sky levers together, from what is owned and selected
// now. enableControls() leaves these two out, so wherever it runs this call has to follow.
void OptionsPage::applySkyRule() {
    const SkySwitches look = skySwitches(services_.gamestate.getSimulationLevel(),
                                         services_.gamestate.getSimulationSelected());
    const auto apply = [](Switch& lever, const SwitchLook& how) {
        lever.setState(how.state);
        lever.setTransparency(how.alpha);
        if (how.enabled)
            lever.enable();
        else
            lever.disable();
    };
    apply(*daynight_, look.daynight);
    apply(*weather_, look.weather);
}

void OptionsPage::enableControls() {
    if (Button* options = host_.optionsButton())
        options->enable();
    for (Button* button : volumeButtons_)
        button->enable();
    reminders_->enable();
    tutorial_->enable();
    reset_->enable();
}

// Unlike enableControls(), this includes the sky levers, so that none of them can be moved during
// an exit or under the overlay.
void OptionsPage::disableControls() {
    if (Button* options = host_.optionsButton())
        options->disable();
    for (Button* button : volumeButtons_)
        button->disable();
    for (Switch* lever : {daynight_, weather_, reminders_, tutorial_, reset_})
        lever->disable();
}

void OptionsPage::enterPage() {
    Button* options = host_.optionsButton();
    if (options) {
        options->setAngle(90);
        options->setTransparency(1);
        options->scale(1);
    }
    services_.transition.to(
        group_,
        {.time = FADE, .alpha = 1, .onComplete = guarded([this] {
                                       // The options button leads back to the title while this page
                                       // is shown.
                                       if (Button* button = host_.optionsButton();
                                           button && !turned_) {
                                           // The title's own handler is kept for exitPage() to put
                                           // back. Without the test on turned_, a second entrance
                                           // with no exit between would save this page's handler
                                           // as the title's and lose the real one.
                                           titleRelease_ = button->getOnRelease();
                                           button->setOnRelease(guarded([this](const TouchEvent&) {
                                               host_.changeScene(target::TITLE);
                                           }));
                                           turned_ = true;
                                       }
                                       enableControls();
                                       applySkyRule();
                                       // Comes last, so the buttons are given back only when the
                                       // handler and the levers are in place.
                                       host_.ready(PageId::options);
                                   })});
}

void OptionsPage::exitPage(std::string_view target) {
    disableControls();
    // A copy, since the text behind the view may be gone by the time the turn ends.
    const std::string to(target);
    const auto finish = [this, to] {
        if (Button* button = host_.optionsButton(); button && turned_) {
            button->setOnRelease(titleRelease_);
            titleRelease_ = {};
            turned_ = false;
        }
        host_.changePage(to);
    };
    Button* options = host_.optionsButton();
    // finish normally hangs on the turn of the options button, so an exit without that button has
    // to run it directly. The reset does the same and skips the animation.
    if (target == target::RESET || !options) {
        group_.setTransparency(0);
        if (options)
            options->setTransparency(0);
        finish();
        return;
    }
    services_.transition.to(group_, {.time = FADE, .alpha = 0});
    services_.transition.to(*options, {.time = TURN,
                                       .rotation = 0,
                                       .transition = easing::easeInOut,
                                       .onComplete = guarded(finish)});
}

BackKey OptionsPage::back() {
    // The overlay goes down first; only then does the key lead off the page.
    if (overlay_ == Overlay::raised) {
        touchUndo();
        return {};
    }
    // Here the overlay is still on its way up or down, and the key changes nothing.
    if (overlayShown())
        return {};
    return {.kind = BackKey::Kind::go, .target = std::string(target::TITLE)};
}

// The buttons stay off until the fade has ended, so a tap cannot answer a question that is only
// half visible.
void OptionsPage::touchResetButton() {
    if (overlayShown())
        return;
    host_.buttons().disable();
    disableControls();
    overlay_ = Overlay::raising;
    // Forgets an earlier press, so that only one made during this showing of the overlay can
    // confirm.
    pressTime_.reset();
    overlayGroup_->toFront();
    services_.transition.to(*overlayGroup_,
                            {.time = OVERLAY_FADE, .alpha = 1, .onComplete = guarded([this] {
                                                                   overlay_ = Overlay::raised;
                                                                   confirm_->enable();
                                                                   cancel_->enable();
                                                                   host_.buttons().enable();
                                                               })});
}

// The press is timed when it begins and weighed when it ends; moving the finger in between does
// not restart the hold.
void OptionsPage::touchReset(const TouchEvent& event) {
    switch (event.phase) {
    case TouchEvent::Phase::began:
        pressTime_ = event.time;
        playButtonSound();
        return;
    case TouchEvent::Phase::moved:
        return;
    case TouchEvent::Phase::ended:
    case TouchEvent::Phase::cancelled:
        if (overlay_ == Overlay::raised && holdConfirms(pressTime_, event.time)) {
            // The scene answers with exitPage() for the reset target, which finishes at once and
            // lets the scene begin its own fade.
            host_.buttons().disable();
            host_.changeScene(target::RESET);
        }
        return;
    }
}

// Shared by the cancel button and the back key, so both leave the lever at 0 and the overlay on
// its way down.
void OptionsPage::touchUndo() {
    host_.buttons().disable();
    reset_->setState(0);
    hideResetPage();
}

// The reverse of touchResetButton(): the overlay counts as lowered only after its fade of 200 ms,
// and the controls below come back then, not before.
void OptionsPage::hideResetPage() {
    confirm_->disable();
    cancel_->disable();
    overlay_ = Overlay::lowering;
    services_.transition.to(*overlayGroup_,
                            {.time = OVERLAY_FADE, .alpha = 0, .onComplete = guarded([this] {
                                                                   overlay_ = Overlay::lowered;
                                                                   enableControls();
                                                                   host_.buttons().enable();
                                                                   // Last, so that a sky lever the player does not own
                                                                   // ends up disabled whatever the calls before it
                                                                   // enabled.
                                                                   applySkyRule();
                                                               })});
}

// The scene calls this from cleanUp(), before it disposes of the button group these controls
// belong to.
void OptionsPage::dispose() {
    for (Button* button : volumeButtons_)
        button->dispose();
    for (Switch* lever : {daynight_, weather_, reminders_, tutorial_, reset_})
        lever->dispose();
    confirm_->dispose();
    cancel_->dispose();
}

} // namespace wobbletrek::menu
