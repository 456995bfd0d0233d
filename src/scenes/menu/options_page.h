/// The settings screen of the menu: sky modes, volumes, reminders, tutorial and the reset of all
/// progress behind a confirmation that has to be held.
#pragma once

#include "engine/core/timers.h"
#include "scenes/menu/pages.h"
#include "widgets/button.h"

#include <array>
#include <optional>

namespace wobbletrek {

class Switch;
class Image;

namespace menu {

/// How one sky-mode switch stands while the page is usable.
struct SwitchLook {
    bool enabled = false;
    int state = 0;
    double alpha = 0.5;
};
struct SkySwitches {
    SwitchLook daynight;
    SwitchLook weather;
};
/// What the owned sky mode lets the player switch, and where the levers stand for the selection.
SkySwitches skySwitches(int owned, int selected);

/// The confirm button must be held this long for the progress to go.
inline constexpr Millis RESET_HOLD = 3000;
/// Whether a release at `released` ends a hold long enough; no press, no reset.
bool holdConfirms(std::optional<Millis> pressed, Millis released);

/// Volume steps run from silence to full.
inline constexpr int VOLUME_STEPS = 10;

class OptionsPage final : public Page {
public:
    explicit OptionsPage(PageHost& host);

    PageId id() const override { return PageId::options; }
    void enterPage() override;
    void exitPage(std::string_view target) override;
    BackKey back() override;
    /// Sound first, then music, as the volume keys step them.
    void stepVolume(int step) override;
    void dispose() override;

    void increaseSound() { stepSound(+1); }
    void decreaseSound() { stepSound(-1); }
    void increaseMusic() { stepMusic(+1); }
    void decreaseMusic() { stepMusic(-1); }

    int musicLevel() const { return musicLevel_; }
    int soundLevel() const { return soundLevel_; }
    /// Raised, or on its way up or down.
    bool overlayShown() const { return overlay_ != Overlay::lowered; }
    bool overlayRaised() const { return overlay_ == Overlay::raised; }

    Group& group() { return group_; }
    Switch& daynightSwitch() { return *daynight_; }
    Switch& weatherSwitch() { return *weather_; }
    Switch& remindersSwitch() { return *reminders_; }
    Switch& tutorialSwitch() { return *tutorial_; }
    Switch& resetSwitch() { return *reset_; }
    Button& resetConfirmButton() { return *confirm_; }
    Button& resetCancelButton() { return *cancel_; }

    /// The handlers, as the controls call them.
    void touchResetButton();
    void touchReset(const TouchEvent& event);
    void touchUndo();
    void daynightSwitched(int state);
    void weatherSwitched(int state);
    void remindersSwitched(int state);
    void tutorialSwitched(int state);

private:
    enum class Overlay { lowered, raising, raised, lowering };
    using Bar = std::array<Image*, VOLUME_STEPS>;

    void buildHeader();
    /// The credits in the player's language, centred on `x`, over the card whose top is `top`.
    void buildCredits(double x, double top);
    void buildSkyModes();
    void buildVolumes();
    void buildSwitchRows();
    void buildOverlay();
    Switch& makeSwitch(Group& parent, std::string name, Callback<void(int)> onSwitch);
    Button& makeArrow(Group& parent, std::string name, double angle, Action step);
    void drawBar(const Bar& bar, int level);
    void stepSound(int step);
    void stepMusic(int step);
    void storeSwitch(std::string_view name, int state);
    void applySkyRule();
    /// The page's own controls, the options button and the volume buttons with them; the sky-mode
    /// switches only by their rule.
    void enableControls();
    void disableControls();
    void hideResetPage();
    void playButtonSound();

    PageHost& host_;
    Services& services_;
    Group& group_;
    Group* overlayGroup_ = nullptr;
    Switch* daynight_ = nullptr;
    Switch* weather_ = nullptr;
    Switch* reminders_ = nullptr;
    Switch* tutorial_ = nullptr;
    Switch* reset_ = nullptr;
    Button* confirm_ = nullptr;
    Button* cancel_ = nullptr;
    std::array<Button*, 4> volumeButtons_{};
    Bar musicBar_{};
    Bar soundBar_{};
    int musicLevel_ = 0;
    int soundLevel_ = 0;
    Overlay overlay_ = Overlay::lowered;
    std::optional<Millis> pressTime_;
    /// What the options button did before it became the way back.
    TouchCallback titleRelease_;
    bool turned_ = false;
    Listener shadeTouch_;
};

} // namespace menu
} // namespace wobbletrek
