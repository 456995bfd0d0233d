/// The four ship hulls: one builder over a table of four, each hull a stack of sheet frames with a
/// seat for its pilot, a shield bubble of two rings and an idle animation.
#pragma once

#include "actors/character.h"
#include "engine/display/display.h"
#include "shell/sprites.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace wobbletrek {

inline constexpr int SHIP_COUNT = 4;

enum class HullTint { none, primary, secondary };

/// What the idle animation does to a layer.
enum class HullMotion {
    still,
    /// Takes the pulse colour.
    pulse,
    /// Pulses and bobs downwards.
    light,
    /// Turns without end, with a swing.
    rotor,
    /// Rocks by a degree either way.
    tilt,
};

/// One frame of the ship sheet, or the pilot's seat, in drawing order.
struct HullLayer {
    /// 0 is the seat.
    int frame = 0;
    /// The centre, in multiples of the layer's own width (x) and height (y).
    Vec2 at;
    HullTint tint = HullTint::none;
    HullMotion motion = HullMotion::still;
    /// Worn from `alarmOn` to `alarmOff`.
    std::optional<Color> alarm;
    /// The shield bubble is sized from this one.
    bool base = false;
};

struct HullDesign {
    std::vector<HullLayer> layers;
    /// How wide the seated pilot may be, against the hull's width.
    double slotFactor = 0.45;
    /// Where the seat's centre lies, in multiples of the hull's width.
    Vec2 slotCentre;
    /// Where the bubble's centre lies: x in multiples of the base layer's height, y of its width.
    Vec2 bubbleAt;
    /// Of the pulse's sine, per millisecond.
    double pulseRate = 0.0075;
};

/// The design of hull 1 to 4; other numbers are clamped.
const HullDesign& hullDesign(int hull);
/// The sheet of hull 1 to 4, as `grabSheet` takes it.
SheetOptions shipSheet(int hull);

/// A hull made from its design. It never moves by itself: its owner places it and calls
/// `standing` each frame.
class Hull : public ShipFigure {
public:
    /// The context outlives the hull: the hero figure holds both.
    explicit Hull(ShipContext& context);

    /// Seats the pilot, shrunk to fit and never enlarged; only the first call with one counts.
    void setPilot(std::unique_ptr<PilotFigure> pilot) override;
    /// Tints the layers with the scheme's colours through the context's process.
    void refreshColors() override;
    bool hasStanding() const override { return true; }
    /// The idle animation; it reads the application clock itself.
    void standing(const FrameEvent& event) override;
    void alarmOn() override;
    void alarmOff() override;
    /// Shows the bubble; a colour tints the lower ring with it and the upper one 100 lighter.
    void shieldOn(std::optional<Color> color) override;
    void shieldOff() override;
    /// Colours again, and the moving parts back where they began; an alarm stays on.
    void reset() override;
    /// Lets go of the sheet; the layers stay until the owner removes the figure.
    void dispose() override;

    const HullDesign& design() const { return design_; }
    /// The image of a layer, counted as in the design from 0; null for the seat or a frame that
    /// the sheet lacked.
    Image* layer(std::size_t index) const;
    Group& slot() const { return *slot_; }
    Group& bubble() const { return *bubble_; }
    /// 1 is the lower ring.
    Rect& ring(int which) const { return *rings_[which == 1 ? 0 : 1]; }
    /// Null once the sheet is let go of.
    const SpriteSheet* sheet() const { return sheet_ ? &*sheet_ : nullptr; }

private:
    Color colorOf(HullTint tint) const;
    void paintLayer(std::size_t index, Color color);
    /// The layer's picture in the figure's units: see `density_`.
    Size sizeOf(const Image& image) const;

    ShipContext& context_;
    const HullDesign& design_;
    std::optional<SpriteSheet> sheet_;
    /// One per layer of the design; null for the seat.
    std::vector<Image*> layers_;
    /// Whether a layer wears its alarm colour now.
    std::vector<bool> alarmed_;
    Group* slot_ = nullptr;
    Group* bubble_ = nullptr;
    std::array<Rect*, 2> rings_{};
    /// Frames are shown at 1 / their sheet's density: the figure is in content units, and keeps its
    /// size whichever density a sheet falls back to.
    double density_ = 1;
};

/// Builds hull `context.identifier`, clamped to 1..4.
std::unique_ptr<ShipFigure> buildShip(ShipContext& context);

} // namespace wobbletrek
