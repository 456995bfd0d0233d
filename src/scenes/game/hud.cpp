/*
 * Builds the run's instruments in one hidden group, lays them out for the screen, then shows the
 * numbers it is handed. The layout is a chain: most parts are placed from the measured bounds of
 * earlier ones, so the order of the steps in the Hud constructor matters. After that, values come
 * in through the update methods, which pass them on to the bars and counters; a bar given a
 * fraction outside 0..1 goes on showing what it showed. A frame listener fades the energy glow,
 * and Breathe animations run on the star meter and the crystal slots. Throughout, setTransparency
 * takes an opacity: 0 hides and 1 is solid.
 */
#include "scenes/game/hud.h"

#include "engine/core/runtime.h"
#include "scenes/game/tuning.h"
#include "shell/parameters.h"

#include <algorithm>

namespace wobbletrek::game {
namespace {

constexpr std::string_view ICONS = "media/images/universal/icons/";
constexpr Color RED{255, 0, 0};
constexpr Color ORANGE{255, 125, 0};
constexpr Color GREEN{0, 255, 0};
constexpr Color YELLOW{255, 255, 0};
// Drawn at 50 and scaled by 0.65, a pointer shows 32.5 wide, so it reaches 16.25 to either side of
// the point it marks.
constexpr double POINTER = 50;
constexpr double POINTER_SCALE = 0.65;
constexpr double SLOT_BREATH_OFF_OPACITY = 0.2;
/// Each crystal slot sits in a dark hollow this much wider than itself, so that an empty, pale
/// slot still shows on a pale sky.
constexpr double SOCKET_SHARE = 1.15;
/// The HUD's plates are near opaque: wingmen and scenery pass beneath them without blurring them.
constexpr double PLATE_OPACITY = 0.85;
/// The empty part of the energy tube, in the ink of the outlines.
constexpr Color TUBE{29, 23, 51};
constexpr double TUBE_OPACITY = 0.55;
/// The distance counter's plate, in the cream of the digits' own rim.
constexpr Color DIGITS_PLATE{255, 248, 231};
constexpr double DIGITS_PLATE_OPACITY = 0.75;
constexpr double DIGITS_PLATE_PADDING = 0.12;
/// How fast the energy glow fades, a frame at a time.
constexpr double GLOW_FADE = 0.05 * (30.0 / parameters::GAME_FPS);
// Added once for each rising update, not each frame, so gains in quick succession build the glow
// up while a single one barely shows.
constexpr double GLOW_GAIN = 0.075;
/// The pause button's shown width, which the chase bar keeps clear of.
constexpr double PAUSE_WIDTH = 40 * 0.75;
constexpr double CHASE_SCALE = 0.85;

std::string icon(std::string_view name) {
    return std::string(ICONS) + std::string(name);
}

// The limit itself counts as a tablet: 1024 by 768 passes, while 1280 by 800, at 1.6, does not.
bool tabletShaped(Size content) {
    return content.width / content.height <= 4.0 / 3.0;
}

/// Puts an object's shown top-left corner at a point.
void placeTopLeft(DisplayObject& object, Vec2 at) {
    const Box bounds = object.contentBounds();
    // Moves by the gap between the shown corner and the wanted one, so the object's reference
    // point and scale don't matter. An object at x 40 whose bounds start at 30, sent to 12, ends
    // at 40 + 12 - 30 = 22. Bounds are in screen units and positions in the parent's, so this
    // holds only under a parent that is not scaled.
    object.setPosition(object.getX() + at.x - bounds.left, object.getY() + at.y - bounds.top);
}

} // namespace

Color fullStarColour(int starTier) {
    // The table is read at the tier + 1.
    const Color c = parameters::POWER_COLORS[static_cast<std::size_t>(std::clamp(starTier, 1, 5))];
    // Squeezes a channel from 0..255 into 100..255: 0 becomes 100, 51 becomes 131 and 255 stays.
    // No channel ends up dark, yet the tier's hue remains.
    const auto lift = [](double channel) { return 100 + 155 * channel / 255; };
    return {lift(c.r), lift(c.g), lift(c.b)};
}

// Three ramps of equal length that meet without a jump; 765 is 3 * 255, one whole channel per
// third. A lead of 0.1 gives (255, 76.5, 0), 0.5 gives (127.5, 255, 0) and 1 gives (0, 255, 255).
// Outside 0..1 a channel would leave 0..255, so the caller checks the range first.
Color chaseColor(double p) {
    if (p < 1.0 / 3)
        return {255, 765 * p, 0};
    if (p < 2.0 / 3)
        return {255 * (1 - 3 * (p - 1.0 / 3)), 255, 0};
    return {0, 255, 765 * (p - 2.0 / 3)};
}

ChaseBar::ChaseBar(Display& display, Group& parent) : group_(&display.newGroup(parent)) {
    Group& bar = display.newGroup(*group_);
    bar.setTransparency(0.75);
    Rect& track = display.newRect(bar, 0, 0, LENGTH, THICKNESS);
    track.setStrokeColor(BLACK);
    track.setStrokeWidth(1);
    track.setTransparency(0.25);
    fill_ = &display.newRect(bar, 0, 0, LENGTH, THICKNESS);
    // Anchored at its left end, the fill shrinks towards x = 0 when it is scaled; anchored at its
    // centre it would draw in from both ends.
    fill_->setReferencePoint(ReferencePoint::centerLeft);
    fill_->setPosition(0, THICKNESS / 2);
    Image& ship =
        display.newImageRect(*group_, icon("progress_bar_evil_pointer.png"), POINTER, POINTER);
    ship.setColor(RED);
    ship.scale(POINTER_SCALE);
    ship.setPosition(0, THICKNESS / 2);
    Image& hero =
        display.newImageRect(*group_, icon("progress_bar_character_pointer.png"), POINTER, POINTER);
    hero.scale(POINTER_SCALE);
    hero.setPosition(LENGTH, THICKNESS / 2);
    heroPointer_ = &hero;
    // Has to come after fill_ and heroPointer_ are set, since it writes to both. It takes the hero
    // from the right end, where it was just placed, to the left.
    updateProgress(0);
}

void ChaseBar::updateProgress(double p) {
    // Only the drawing is limited to 0..1. The value is stored below in either case, so progress()
    // can differ from what the bar shows.
    if (p >= 0 && p <= 1) {
        fill_->setColor(chaseColor(p));
        // Comes to LENGTH * p, the same point as the end of the fill: a lead of 0.25 puts the hero
        // at 75, and the fill is then 75 long.
        heroPointer_->setX(LENGTH + LENGTH * (p - 1));
        fill_->setXScale(p);
    }
    progress_ = p;
}

Color ChaseBar::fillColor() const {
    return fill_->getColor().first;
}

PowerBar::PowerBar(Display& display, Group& parent, Color fullStar)
    : group_(&display.newGroup(parent)), fullStar_(fullStar) {
    Image& backdrop =
        display.newImageRect(*group_, icon("power_bar_bg.png"), SIZE.width, SIZE.height);
    backdrop.setTransparency(PLATE_OPACITY);
    fill_ = &display.newImageRect(*group_, icon("power_bar_progress.png"), SIZE.width, SIZE.height);
    fill_->setTransparency(0.8);
    fill_->setMask(display.newMask("media/images/universal/simple_mask.png"));
    fill_->setMaskScaleX(SIZE.width / 768);
    fill_->setMaskScaleY(SIZE.height / 1024);
    // A full bar's width to the left, a little further than the -75.2 that an update with p = 0
    // gives.
    maskX_ = -SIZE.width;
    fill_->setMaskX(maskX_);
    glow_ = &display.newImageRect(*group_, icon("power_bar_progress.png"), SIZE.width, SIZE.height);
    glow_->setBlendMode(BlendMode::add);
    glow_->setTransparency(0);
    star_ = &display.newImageRect(*group_, icon("star.png"), 64, 64);
    star_->scale(0.35);
    star_->setX(0.19 * SIZE.width);
    star_->setTransparency(0.25);
    group_->setTransparency(1);
    breathe_ = std::make_unique<Breathe>(display.runtime(), *group_);
}

void PowerBar::update(double p, bool ready) {
    // A value out of range drops the whole call, `ready` included: the glow, the star and the
    // breathing stay as they were.
    if (p < 0 || p > 1)
        return;
    progress_ = p;
    // The mask slides right as p grows: -75.2 at 0, -40.8 at a half and -6.4 at 1. Its travel is
    // 0.86 of the bar's width, not all of it.
    maskX_ = SIZE.width * (-0.94 + 0.86 * p);
    fill_->setMaskX(maskX_);
    // The colour follows the record's meter, not the value shown.
    if (!ready) {
        glowPaint_ = WHITE;
        glow_->setTransparency(0);
        star_->setColor(WHITE);
        star_->setTransparency(0.25);
        if (breathe_->onAnimation())
            breathe_->stop();
        return;
    }
    glowPaint_ = fullStar_;
    glow_->setColor(fullStar_);
    glow_->setTransparency(0.75);
    star_->setColor(fullStar_);
    star_->setTransparency(1);
    // Update may be called again and again with the same `ready`, so the breathing is started only
    // if it isn't running, and stopped above only if it is.
    if (!breathe_->onAnimation())
        breathe_->start();
}

EnergyBar::EnergyBar(Display& display, Group& parent) : group_(&display.newGroup(parent)) {
    constexpr Size FRAME{40, 320};
    glow_ = &display.newImageRect(*group_, icon("energybar_fx.png"), FRAME.width, FRAME.height);
    glow_->setTransparency(0);
    // Inset 12 from the frame's right and 8 from its top.
    const double left = FRAME.width / 2 - 12 - FILL.width;
    // In the group's own units, with the frame centred on 0, left is 20 - 12 - 16 = -8 and top is
    // -160 + 8 = -152. The tube, the fill and the marker are all placed from these two.
    const double top = -FRAME.height / 2 + 8;
    Rect& tube = display.newRoundedRect(*group_, left, top, FILL.width, FILL.height, 4);
    tube.setColor(TUBE);
    tube.setTransparency(TUBE_OPACITY);
    fill_ = &display.newImageRect(*group_, icon("energybar_fill.png"), FILL.width, FILL.height);
    // Anchored at the bottom so that scaling by the energy lowers the top of the fill and leaves
    // its foot in place.
    fill_->setReferencePoint(ReferencePoint::bottomCenter);
    fill_->setPosition(left + FILL.width / 2, top + FILL.height);
    // The frame's glass lies over the fill: its gloss and shade round the tinted colour.
    display.newImageRect(*group_, icon("energybar_bar.png"), FRAME.width, FRAME.height);
    marker_ = &display.newImageRect(*group_, icon("energybar_indicator.png"), 40, 10);
    markerBase_ = top;
    group_->setTransparency(1);
    // percentage_ is still -1 here, so 1 counts as a change and as a gain: the bar starts full and
    // green, with a faint green glow.
    updateEnergy(1);
}

bool EnergyBar::updateEnergy(double f) {
    if (f < 0 || f > 1 || f == percentage_)
        return false;
    // At 0 the fill is hidden rather than scaled to nothing, so fillScale() keeps its last value;
    // fillShown() is what tells that the bar is empty.
    if (f <= 0) {
        fill_->setTransparency(0);
    } else {
        fill_->setTransparency(1);
        fill_->setYScale(f);
    }
    // The marker moves down as energy falls: about -148.4 when full and 153.6 when empty. The
    // 0.012 sets it some 3.6 units below the level itself.
    marker_->setY(markerBase_ + FILL.height * (0.012 + (1 - f)));
    // The limits belong to the upper colour: exactly 0.2 is orange and exactly 0.4 is green.
    fillColor_ = f < 0.2 ? RED : f < 0.4 ? ORANGE : GREEN;
    fill_->setColor(fillColor_);
    // Compared with the old value, so percentage_ must be written only after this. A loss sets the
    // glow to 0.75 at once, whatever it was; a gain adds to what is left of it, up to 1.
    if (f < percentage_) {
        glowColor_ = RED;
        glow_->setTransparency(0.75);
    } else {
        glowColor_ = GREEN;
        glow_->setTransparency(std::clamp(glow_->getTransparency() + GLOW_GAIN, 0.0, 1.0));
    }
    glow_->setColor(glowColor_);
    percentage_ = f;
    return true;
}

void EnergyBar::animateEnergy() {
    // At GAME_FPS frames a second this takes off 1.5 a second, so the flare of a loss is gone in
    // half a second.
    glow_->setTransparency(std::clamp(glow_->getTransparency() - GLOW_FADE, 0.0, 1.0));
}

CrystalIndicator::CrystalIndicator(Display& display, Group& parent, double spacing)
    : group_(&display.newGroup(parent)) {
    for (int n = 0; n < 3; ++n) {
        Image& socket = display.newImageRect(*group_, icon("crystal_socket.png"),
                                             SOCKET_SHARE * SLOT, SOCKET_SHARE * SLOT);
        // With a spacing of 1.25 the slots stand at 0, 25 and 50. A socket is 23 wide and is drawn
        // over the slot before it, so a spacing under SOCKET_SHARE would hide part of a neighbour.
        socket.setX(n * spacing * SLOT);
        Image& image = display.newImageRect(*group_, icon("crystal.png"), SLOT, SLOT);
        image.setX(n * spacing * SLOT);
        slots_[static_cast<std::size_t>(n)] = {
            .image = &image, .breathe = std::make_unique<Breathe>(display.runtime(), image)};
    }
    reset();
}

void CrystalIndicator::reset() {
    for (int n = 1; n <= 3; ++n)
        setCrystal(1, false, n);
    // Off for any positive slot number stops the breathing of all three, so one call is enough.
    onCrystal(1, false);
}

void CrystalIndicator::setCrystal(int type, bool on, int n) {
    // Any number but 1 and 2 means the third slot here, 0 included, whereas slot() alone would
    // take 0 as the first.
    Slot& s = slot(n == 1 || n == 2 ? n : 3);
    const auto kind = static_cast<std::size_t>(std::clamp(type, 1, parameters::TOTAL_CRYSTALS) - 1);
    s.color = on ? parameters::CRYSTAL_COLORS[kind] : WHITE;
    s.image->setColor(s.color);
    s.image->setTransparency(on ? 1 : SLOT_BREATH_OFF_OPACITY);
}

void CrystalIndicator::onCrystal(int n, bool on) {
    // Zero or less is ignored outright, even with `on` false: a slot that breathes goes on
    // breathing.
    if (n <= 0)
        return;
    for (int k = 1; k <= 3; ++k) {
        Breathe& breathe = *slot(k).breathe;
        // Numbers above 3 mean the third slot. Starting one slot stops the others in the same
        // pass, so at most one breathes.
        const bool wanted = on && k == std::clamp(n, 1, 3);
        if (wanted && !breathe.onAnimation())
            breathe.start();
        else if (!wanted && breathe.onAnimation())
            breathe.stop();
    }
}

void CrystalIndicator::dispose() {
    onCrystal(1, false);
}

bool CrystalIndicator::active(int n) const {
    // Read from the image's opacity, which setCrystal sets to exactly 1 for a filled slot and 0.2
    // for a cleared one.
    return slot(n).image->getTransparency() == 1;
}

Color CrystalIndicator::slotColor(int n) const {
    return slot(n).color;
}

bool CrystalIndicator::breathing(int n) const {
    return slot(n).breathe->onAnimation();
}

Hud::Hud(Display& display, Group& parent, int starTier, Callback<void(double)> energyShown)
    : group_(&display.newGroup(parent)), energyShown_(std::move(energyShown)) {
    const Size content{display.contentWidth(), display.contentHeight()};
    const double margin = hudMargin(content.height);
    const bool tablet = tabletShaped(content);

    chase_ = std::make_unique<ChaseBar>(display, *group_);

    distance_ = &group_->add<Counter>(
        display, CounterOptions{.imgPath = "media/images/universal/counter/black", .digits = 5});
    placeTopLeft(*distance_, {2 * margin, 2 * margin});
    const Box distanceBox = distance_->contentBounds();
    // The black digits stand on a pale plate, so that they read on a night sky as on a day one.
    const double pad = DIGITS_PLATE_PADDING * distanceBox.height;
    Rect& digitsPlate = display.newRoundedRect(
        *group_, distanceBox.left - pad, distanceBox.top - pad, distanceBox.width + 2 * pad,
        distanceBox.height + 2 * pad, distanceBox.height / 2 + pad);
    digitsPlate.setColor(DIGITS_PLATE);
    digitsPlate.setTransparency(DIGITS_PLATE_OPACITY);
    // The plate needs the digits' bounds, so it is made after them and lies on top. Moving it one
    // place down puts it under the counter but over the chase bar.
    group_->insert(group_->numChildren() - 1, digitsPlate);

    coins_ = &group_->add<Counter>(display,
                                   CounterOptions{.imgPath = "media/images/universal/counter/white",
                                                  .digits = 5,
                                                  .color = YELLOW});
    // Scaled before it is placed, because placeTopLeft works from the bounds as shown.
    coins_->scale(0.85);
    placeTopLeft(*coins_, {distanceBox.left, distanceBox.bottom()});
    const Box coinsBox = coins_->contentBounds();

    // Apart by at least their hollows' width, so that no hollow covers the next.
    crystals_ = std::make_unique<CrystalIndicator>(display, *group_, tablet ? SOCKET_SHARE : 1.25);
    Group& crystals = crystals_->group();
    const double crystalsWidth = crystals.contentBounds().width;
    placeTopLeft(crystals,
                 {distanceBox.right() + crystalsWidth * (tablet ? 0.025 : 0.25), distanceBox.top});

    // The chase bar takes the room between the crystal slots and the pause button, at most at
    // its usual size: on a narrow screen it shrinks rather than cover a slot.
    Group& chase = chase_->group();
    // The room kept for the pause button is 30 * 1.425 = 42.75 on a tablet and 60 elsewhere, on
    // top of the margin.
    const double chaseRight = content.width - margin - PAUSE_WIDTH * (tablet ? 1.425 : 2);
    const double chaseRoom = chaseRight - (crystals.contentBounds().right() + margin);
    chase.scale(std::min(CHASE_SCALE, chaseRoom / chase.contentBounds().width));
    placeTopLeft(chase, {chaseRight - chase.contentBounds().width, 0});

    power_ = std::make_unique<PowerBar>(display, *group_, fullStarColour(starTier));
    Group& power = power_->group();
    const Box powerBox = power.contentBounds();
    // Its left end lines up with the counters' so that the whole meter stays on the screen.
    power.setPosition(power.getX() + distanceBox.left - powerBox.left,
                      coinsBox.top + 0.9 * coinsBox.height + powerBox.height / 2);

    energy_ = std::make_unique<EnergyBar>(display, *group_);
    energy_->group().scale(0.75);
    Group& energy = energy_->group();
    energy.setPosition(4 * margin, 0.62 * content.height);
    // The level marker points in from the tube's left: keep it on the screen.
    if (const double left = energy.contentBounds().left; left < margin)
        energy.setX(energy.getX() + margin - left);

    group_->setTransparency(0);
    // The callback uses energy_, so it is added once that exists. frames_ and owner_ are declared
    // after energy_ and are therefore destroyed before it.
    frames_ = display.runtime().enterFrame.add(
        owner_.guarded([this](const FrameEvent&) { energy_->animateEnergy(); }));
}

Hud::~Hud() {
    // Runs while the members are still whole, so the breathing stops before the slots go.
    crystals_->dispose();
}

double Hud::topRowBottom() {
    return std::max(chase_->group().contentBounds().bottom(),
                    crystals_->group().contentBounds().bottom());
}

void Hud::updateDistance(double shown) {
    distance_->updateCounter(shown);
}

void Hud::updateCoins(double coins) {
    coins_->updateCounter(coins);
}

void Hud::updateEnergy(double fraction) {
    // The callback hears only values the bar took. A repeated or out-of-range fraction doesn't
    // reach it, nor does the first 1, which EnergyBar sets on itself.
    if (energy_->updateEnergy(fraction))
        energyShown_(fraction);
}

void Hud::updateProgress(double lead) {
    chase_->updateProgress(lead);
}

void Hud::updatePower(double p, bool ready) {
    power_->update(p, ready);
}

void Hud::setOpacity(double opacity) {
    group_->setTransparency(std::clamp(opacity, 0.0, 1.0));
}

void Hud::reset() {
    distance_->resetCounter();
    coins_->resetCounter();
    updateEnergy(1);
    power_->update(0, false);
    crystals_->reset();
}

} // namespace wobbletrek::game
