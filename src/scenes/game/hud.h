/// The run's head-up display: the chase bar, the distance and coins counters, the star meter,
/// the energy bar and the three crystal slots, which show what the run tells them.
#pragma once

#include "engine/display/display.h"
#include "scenes/game/game_scene.h"
#include "widgets/counter.h"
#include "world/animations.h"

#include <array>
#include <memory>
#include <optional>

namespace wobbletrek::game {

/// The lead over the mothership, 0 to 1: the fill turns red to yellow to green to cyan.
class ChaseBar {
public:
    static constexpr double LENGTH = 300;
    static constexpr double THICKNESS = 12;

    ChaseBar(Display& display, Group& parent);
    /// Values outside 0..1 change nothing shown but are kept: the star boost reads them.
    void updateProgress(double p);
    double progress() const { return progress_; }
    Color fillColor() const;
    double fillScale() const { return fill_->getXScale(); }
    /// The hero pointer's x from the bar's left end.
    double heroPointerX() const { return heroPointer_->getX() - fill_->getX(); }
    Group& group() { return *group_; }

private:
    Group* group_;
    Rect* fill_;
    DisplayObject* heroPointer_;
    double progress_ = 0;
};

/// The star meter: fills with p, and glows and breathes once the boost is ready.
class PowerBar {
public:
    static constexpr Size SIZE{80, 40};

    PowerBar(Display& display, Group& parent, Color fullStar);
    /// `ready` is the record's meter reaching 1; p is what the bar shows.
    void update(double p, bool ready);
    double progress() const { return progress_; }
    double maskX() const { return maskX_; }
    double glowOpacity() const { return glow_->getTransparency(); }
    double starOpacity() const { return star_->getTransparency(); }
    Paint glowColor() const { return glowPaint_; }
    bool breathing() const { return breathe_->onAnimation(); }
    Group& group() { return *group_; }

private:
    Group* group_;
    Image* fill_;
    Image* glow_;
    Image* star_;
    Color fullStar_;
    Paint glowPaint_;
    std::unique_ptr<Breathe> breathe_;
    double progress_ = 0;
    double maskX_ = 0;
};

/// The energy left, 0 to 1, with a glow that flares on a change and fades every frame.
class EnergyBar {
public:
    static constexpr Size FILL{16, 302};

    EnergyBar(Display& display, Group& parent);
    /// False when f lies outside 0..1 or is what the bar already shows: nothing changes then.
    bool updateEnergy(double f);
    void animateEnergy();
    /// -1 before the first update; the level boundary reads it.
    double percentage() const { return percentage_; }
    Color fillColor() const { return fillColor_; }
    bool fillShown() const { return fill_->getTransparency() > 0; }
    double fillScale() const { return fill_->getYScale(); }
    double markerY() const { return marker_->getY(); }
    double glowOpacity() const { return glow_->getTransparency(); }
    Color glowColor() const { return glowColor_; }
    Group& group() { return *group_; }

private:
    Group* group_;
    Image* glow_;
    Image* fill_;
    Image* marker_;
    Color fillColor_ = WHITE;
    Color glowColor_ = WHITE;
    double percentage_ = -1;
    double markerBase_ = 0;
};

/// Three slots for the level's crystals; the newest one breathes while its power can be spent.
class CrystalIndicator {
public:
    static constexpr double SLOT = 20;

    CrystalIndicator(Display& display, Group& parent, double spacing);
    void reset();
    /// Slot 1 or 2, any other the third; `on` false clears it.
    void setCrystal(int type, bool on, int slot);
    /// Only that slot breathes, or none.
    void onCrystal(int slot, bool on);
    void dispose();
    bool active(int slot) const;
    Color slotColor(int slot) const;
    bool breathing(int slot) const;
    Group& group() { return *group_; }

private:
    struct Slot {
        Image* image;
        std::unique_ptr<Breathe> breathe;
        Color color = WHITE;
    };
    Slot& slot(int n) { return slots_[static_cast<std::size_t>(std::clamp(n, 1, 3) - 1)]; }
    const Slot& slot(int n) const {
        return slots_[static_cast<std::size_t>(std::clamp(n, 1, 3) - 1)];
    }

    Group* group_;
    std::array<Slot, 3> slots_;
};

/// The HUD group, laid out for the content area; it starts hidden and the escape fades it in.
class Hud : public HudPart {
public:
    /// `starTier` 1 to 5 colours the full star meter; `energyShown` hears each new energy fraction
    /// the bar takes, for the hero's figure.
    Hud(Display& display, Group& parent, int starTier, Callback<void(double)> energyShown = {});
    ~Hud() override;

    void updateDistance(double shown) override;
    void updateEnergy(double fraction) override;
    void updateProgress(double lead) override;
    void setOpacity(double opacity) override;
    /// A restart: counters, bars and crystal slots back to their start.
    void reset() override;
    void updateCoins(double coins) override;
    void updatePower(double p, bool ready) override;

    Group& group() { return *group_; }
    /// The lowest edge of the chase bar and the crystal slots, the row along the top: what a
    /// banner dropping from the top must stay below.
    double topRowBottom();
    ChaseBar& chaseBar() { return *chase_; }
    Counter& distanceCounter() { return *distance_; }
    Counter& coinsCounter() { return *coins_; }
    PowerBar& powerBar() { return *power_; }
    EnergyBar& energyBar() { return *energy_; }
    CrystalIndicator& crystalIndicator() { return *crystals_; }

private:
    Group* group_;
    Counter* distance_;
    Counter* coins_;
    std::unique_ptr<ChaseBar> chase_;
    std::unique_ptr<PowerBar> power_;
    std::unique_ptr<EnergyBar> energy_;
    std::unique_ptr<CrystalIndicator> crystals_;
    Callback<void(double)> energyShown_;
    Listener frames_;
    Owner owner_;
};

/// The full star meter's colour for a star tier: the tier's power colour, lightened.
Color fullStarColour(int starTier);
/// The chase bar's fill for a lead of p in 0..1.
Color chaseColor(double p);

} // namespace wobbletrek::game
