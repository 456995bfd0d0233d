/*
 * Draws a ship from a table of designs and animates it. The constructor turns the chosen design
 * into images, an empty seat group and a hidden shield bubble, and the other methods then recolour
 * or move those objects. `layers_` and `alarmed_` run parallel to the design's layer list, so one
 * index serves the three of them. `standing` works out poses from the clock instead of adding to
 * the last pose, so a skipped frame leaves no drift. The alarm and the pulse can want the same
 * layer, and `alarmed_` decides which of them may colour it.
 */
#include "actors/ships.h"

#include "engine/core/runtime.h"
#include "engine/display/texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace wobbletrek {
namespace {

constexpr Color RED{255, 0, 0};
/// Added to each channel of the secondary colour at the top of the pulse.
constexpr double PULSE_LIFT = 150;
/// How far the light of hull 1 bobs, against its height.
constexpr double LIGHT_DROP = 0.05;
// Added to each channel once per ring index, so ring 0 gets the plain colour and ring 1 the
// lighter one.
constexpr double SHIELD_RING_GAP = 100;

using enum HullTint;
using enum HullMotion;

// Hull n is entry n - 1. The order of the layers is the drawing order, so images listed before the
// frame 0 entry lie behind the pilot and those after it in front. Changing a frame number to 0
// would turn that layer into a seat.
const std::array<HullDesign, SHIP_COUNT> HULLS{{
    {.layers = {{.frame = 9, .at = {-0.55, -0.05}, .tint = secondary, .motion = pulse},
                {.frame = 8, .at = {-0.475, -0.1}, .motion = rotor},
                {.frame = 7, .at = {0.01, -0.5}, .tint = primary, .alarm = Color{255, 100, 100}},
                {.frame = 6, .at = {0, -0.45}},
                {.frame = 0},
                {.frame = 5, .at = {0.01, -0.5}, .alarm = RED},
                {.frame = 4, .at = {0.01, -0.275}, .alarm = Color{255, 150, 150}, .base = true},
                {.frame = 3, .at = {0.01, 0.7}, .tint = secondary, .motion = light},
                {.frame = 2, .at = {0.01, 0.4}},
                {.frame = 1, .at = {0, 0}, .tint = primary}},
     .slotFactor = 0.45,
     .slotCentre = {0.05, -0.125},
     .bubbleAt = {0.05, -0.1}},
    {.layers = {{.frame = 6, .at = {-0.6, 0.125}, .tint = secondary, .motion = pulse},
                {.frame = 5, .at = {0, 0}, .tint = primary, .base = true},
                {.frame = 4, .at = {-0.1, -0.3}, .tint = secondary, .motion = pulse},
                {.frame = 3, .at = {0.1, 0.14}, .alarm = RED},
                {.frame = 0},
                {.frame = 2, .at = {0.125, 0.75}, .tint = secondary, .motion = pulse},
                {.frame = 1, .at = {0, 0.577}, .tint = primary}},
     .slotFactor = 0.375,
     .slotCentre = {0.05, -0.04}},
    {.layers = {{.frame = 6, .at = {0.3, 1.75}, .tint = primary},
                {.frame = 5, .at = {0, 0}, .alarm = RED},
                {.frame = 0},
                {.frame = 4, .at = {0, 0}, .tint = primary, .base = true},
                {.frame = 3, .at = {0.005, 0.32}, .tint = secondary, .motion = pulse},
                {.frame = 1, .at = {0.0575, -0.125}, .tint = primary},
                {.frame = 2, .at = {-0.55, 2.1}, .tint = primary}},
     .slotFactor = 0.45,
     .slotCentre = {0.065, -0.02}},
    {.layers =
         {{.frame = 4, .at = {0.175, -0.06}, .tint = secondary, .motion = pulse, .alarm = RED},
          {.frame = 3, .at = {0, 0}, .tint = primary, .motion = tilt, .base = true},
          {.frame = 0},
          {.frame = 2, .at = {0, 0.0165}, .tint = primary, .motion = tilt},
          {.frame = 1, .at = {-0.5, 0.075}, .tint = secondary, .motion = pulse, .alarm = RED}},
     .slotFactor = 0.385,
     .slotCentre = {0.12, -0.02},
     .pulseRate = 0.0025},
}};

// Both the table index and the sheet name go through this, so 0 gives hull 1 and 9 gives hull 4 in
// both, and a design is not paired with another hull's pictures.
int clampHull(int hull) {
    return std::clamp(hull, 1, SHIP_COUNT);
}

// The pulse can push a channel past its range: 200 + 150 at the top gives 350, which becomes 255.
Color clampColor(Color color) {
    return {std::clamp(color.r, 0.0, 255.0), std::clamp(color.g, 0.0, 255.0),
            std::clamp(color.b, 0.0, 255.0)};
}

} // namespace

// The reference points into a constant table, which is why a `Hull` can keep it for life.
const HullDesign& hullDesign(int hull) {
    return HULLS[static_cast<std::size_t>(clampHull(hull) - 1)];
}

SheetOptions shipSheet(int hull) {
    const std::string number = std::to_string(clampHull(hull));
    return {.data = "app.sprites.ships." + number + ".sprite",
            .image = "media/images/universal/sprites/ships/" + number + "/sprite",
            .width = 256,
            .height = 256};
}

Hull::Hull(ShipContext& context)
    : context_(context), design_(hullDesign(context.identifier)),
      sheet_(context.services.sprites.grabSheet(shipSheet(context.identifier))) {
    Display& display = context.services.display;
    // Set before the layers are made, because both their scale and their positions depend on it.
    if (sheet_)
        density_ = 1.0 / sheet_->density();
    // Without a usable sheet the count is 0, so the image layers become null while the seat and
    // the bubble are still created.
    const int frames = sheet_ && sheet_->sheet() ? sheet_->sheet()->frameCount() : 0;
    Image* base = nullptr;
    // Each pass adds exactly one entry to both vectors, null ones included. Skipping an entry
    // would shift the indices against the design.
    for (const HullLayer& layer : design_.layers) {
        alarmed_.push_back(false);
        if (layer.frame == 0) {
            slot_ = &display.newGroup(*this);
            layers_.push_back(nullptr);
            continue;
        }
        if (layer.frame > frames) {
            layers_.push_back(nullptr);
            continue;
        }
        Image& image = display.newImage(*this, sheet_->sheet(), layer.frame);
        image.scale(density_);
        // At density 2 a frame 256 wide counts as 128, so an `at.x` of -0.5 places its centre at
        // -64.
        const Size size = sizeOf(image);
        image.setPosition(layer.at.x * size.width, layer.at.y * size.height);
        layers_.push_back(&image);
        if (layer.base)
            base = &image;
    }

    // With no base image both sizes are 0 and the bubble shrinks to nothing at the hull's origin.
    const double baseWidth = base ? base->getWidth() * base->getXScale() : 0;
    const double baseHeight = base ? base->getHeight() * base->getYScale() : 0;
    bubble_ = &display.newGroup(*this);
    const double radius = 0.75 * baseWidth;
    Rect& upper = display.newCircle(*bubble_, 0, 0, radius);
    Rect& lower = display.newCircle(*bubble_, 0, 0, 0.45 * upper.getWidth());
    // The lower ring is made second because its radius comes from the upper one's width, so it has
    // to be moved to the first place to lie behind.
    bubble_->insert(1, lower);
    lower.setTransparency(0.35);
    upper.setTransparency(0.5);
    rings_ = {&lower, &upper};
    bubble_->setReferencePoint(ReferencePoint::center);
    bubble_->setPosition(design_.bubbleAt.x * baseHeight, design_.bubbleAt.y * baseWidth);
    bubble_->setAngle(90);
    // Here 0 means invisible and 1 fully shown. The bubble's value doubles as the shield's on/off
    // state, which `standing` tests.
    bubble_->setTransparency(0);

    // Last, since painting goes through `layers_`, which must be complete.
    refreshColors();
}

Size Hull::sizeOf(const Image& image) const {
    return {image.getWidth() * density_, image.getHeight() * density_};
}

Image* Hull::layer(std::size_t index) const {
    return index < layers_.size() ? layers_[index] : nullptr;
}

// Scheme colours pass through the context's process if there is one. An untinted layer gets plain
// white, which is also how `alarmOff` takes the alarm colour off it.
Color Hull::colorOf(HullTint tint) const {
    const auto process = [this](Color color) {
        return context_.processColor ? context_.processColor(color) : color;
    };
    switch (tint) {
    case HullTint::primary:
        return process(context_.colorScheme.primary);
    case HullTint::secondary:
        return process(context_.colorScheme.secondary);
    case HullTint::none:
        break;
    }
    return WHITE;
}

void Hull::paintLayer(std::size_t index, Color color) {
    if (layers_[index])
        layers_[index]->setColor(color);
}

// A pilot that is refused is destroyed with the parameter. The flag that marks the seat as taken
// lives in the shared context, not in the hull.
void Hull::setPilot(std::unique_ptr<PilotFigure> pilot) {
    if (!pilot || context_.withPilot || !slot_)
        return;
    context_.withPilot = true;
    DisplayObject* figure = &slot_->adopt(std::move(pilot));
    const double hullWidth = getWidth();
    // With a hull 200 wide, a factor of 0.45 and an unscaled pilot 180 wide, the fit is 90 / 180 =
    // 0.5. A pilot 60 wide would give 1.5, which the clamp cuts to 1. A pilot without width avoids
    // the division and takes 1.
    const double fit = figure->getWidth() > 0 ? design_.slotFactor * hullWidth /
                                                    figure->getWidth() * figure->getXScale()
                                              : 1;
    const double k = std::clamp(fit, 0.0, 1.0);
    slot_->setXScale(k);
    slot_->setYScale(k);
    slot_->setReferencePoint(ReferencePoint::center);
    // Measured again, because shrinking the seat can change the width of the whole hull.
    const double scaledWidth = getWidth();
    slot_->setPosition(design_.slotCentre.x * scaledWidth, design_.slotCentre.y * scaledWidth);
}

void Hull::refreshColors() {
    for (std::size_t index = 0; index < design_.layers.size(); ++index) {
        const HullTint tint = design_.layers[index].tint;
        if (tint == HullTint::none)
            continue;
        paintLayer(index, colorOf(tint));
        // Cleared along with the repaint, so that a pulsing layer is free to take its pulse again.
        alarmed_[index] = false;
    }
}

void Hull::standing(const FrameEvent&) {
    const double t = context_.services.runtime.now();
    // Brings the sine from -1..1 to 0..1. At a rate of 0.0075 a full pulse takes about 838 ms, at
    // 0.0025 about 2513 ms.
    const double p = (std::sin(design_.pulseRate * t) + 1) / 2;
    const Color s = colorOf(HullTint::secondary);
    const Color pulseColor =
        clampColor({s.r + PULSE_LIFT * p, s.g + PULSE_LIFT * p, s.b + PULSE_LIFT * p});
    for (std::size_t index = 0; index < design_.layers.size(); ++index) {
        Image* image = layers_[index];
        if (!image)
            continue;
        const HullLayer& layer = design_.layers[index];
        switch (layer.motion) {
        case HullMotion::light:
            // Counted from the design's place: a layer at 0.7 moves between 0.70 and 0.75 of its
            // height.
            image->setY((layer.at.y + LIGHT_DROP * p) * sizeOf(*image).height);
            [[fallthrough]];
        case HullMotion::pulse:
            // A layer that is also an alarm light keeps showing the hit until the alarm ends.
            if (!alarmed_[index])
                image->setColor(pulseColor);
            break;
        case HullMotion::rotor: {
            // The steady part is one turn in two seconds. The swing adds or takes up to 0.4 turns
            // per second, so the speed stays between 0.1 and 0.9 and the rotor does not run
            // backwards.
            const double swing = std::sin(0.0008 * t);
            image->setAngle(360 * (0.0005 * t + 0.5 * swing * swing));
            break;
        }
        case HullMotion::tilt:
            image->setAngle(std::sin(0.005 * t));
            break;
        case HullMotion::still:
            break;
        }
    }

    if (bubble_->getTransparency() > 0) {
        const double scale = 1 + 0.05 * std::sin(0.005 * t);
        // The bubble grows fainter as it swells: about 0.6 at scale 0.95, 0.5 at 1 and 0.4 at
        // 1.05.
        const double alpha = std::min(0.65, std::max(0.0, 1.5 - scale * scale));
        rings_[0]->setXScale(scale);
        rings_[0]->setYScale(0.95 * scale);
        // The rings are slightly flattened, so turning them in opposite directions shows as a
        // shimmer.
        rings_[0]->setAngle(0.5 * t);
        rings_[1]->setXScale(scale);
        rings_[1]->setYScale(0.94 * scale);
        rings_[1]->setAngle(-0.4 * t);
        for (Rect* ring : rings_)
            ring->setTransparency(alpha);
    }
}

void Hull::alarmOn() {
    for (std::size_t index = 0; index < design_.layers.size(); ++index)
        if (const auto& alarm = design_.layers[index].alarm) {
            paintLayer(index, *alarm);
            // Keeps `standing` from painting the pulse over the alarm on the next frame.
            alarmed_[index] = true;
        }
}

void Hull::alarmOff() {
    for (std::size_t index = 0; index < design_.layers.size(); ++index)
        if (design_.layers[index].alarm) {
            paintLayer(index, colorOf(design_.layers[index].tint));
            alarmed_[index] = false;
        }
}

// Without a colour the rings keep the one they had. Given 200, 40, 0, the lower ring takes it as
// it is and the upper one becomes 255, 140, 100.
void Hull::shieldOn(std::optional<Color> color) {
    bubble_->setTransparency(1);
    if (!color)
        return;
    for (int ring = 0; ring < 2; ++ring) {
        const double lift = SHIELD_RING_GAP * ring;
        rings_[static_cast<std::size_t>(ring)]->setColor(Color{std::min(255.0, color->r + lift),
                                                               std::min(255.0, color->g + lift),
                                                               std::min(255.0, color->b + lift)});
    }
}

void Hull::shieldOff() {
    bubble_->setTransparency(0);
}

void Hull::reset() {
    refreshColors();
    for (std::size_t index = 0; index < design_.layers.size(); ++index) {
        Image* image = layers_[index];
        if (!image)
            continue;
        const HullLayer& layer = design_.layers[index];
        if (layer.motion == HullMotion::light)
            image->setY(layer.at.y * sizeOf(*image).height);
        else if (layer.motion == HullMotion::rotor)
            image->setAngle(0);
    }
}

void Hull::dispose() {
    if (sheet_)
        sheet_->dispose();
}

std::unique_ptr<ShipFigure> buildShip(ShipContext& context) {
    return std::make_unique<Hull>(context);
}

} // namespace wobbletrek
