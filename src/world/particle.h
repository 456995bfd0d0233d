/// Particle emitters and the layers that their particles fly in: short-lived shapes that leave a
/// point along a direction, fading, scaling and spinning along an easing curve.
#pragma once

#include "engine/core/color.h"
#include "engine/core/easing.h"
#include "engine/core/signal.h"
#include "engine/display/object.h"
#include "engine/display/shapes.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Display;
class Random;
class Runtime;
class Texture;
struct TextLayout;

enum class ParticleKind { square, circle, roundedSquare, mask, custom, text };
enum class Movement { straight, sinusoidal, parabolic };

/// The names of the particle sheet's frames, in the order of its frame table.
inline constexpr std::array<std::string_view, 32> PARTICLE_FRAMES{
    "blob",           "cloud",         "cross",       "diamond",       "doll",         "dust",
    "empty_blob",     "empty_diamond", "empty_moon",  "empty_patch",   "empty_square", "empty_star",
    "empty_triangle", "fading_dust",   "fading_rays", "fading_sphere", "flake",        "flower",
    "gear",           "heart",         "leaf01",      "leaf02",        "leaf03",       "moon",
    "ninja",          "patch",         "rays",        "ring",          "spark",        "star",
    "star2",          "triangle"};

/// The frame of the particle sheet that a name gives, from 1; nothing for a name it lacks.
std::optional<int> particleFrame(std::string_view name);

/// How a side-wave or an arc bends the flight; each part left out takes its default.
struct MovementParams {
    std::optional<double> angle;
    std::optional<double> amplitude;
    std::optional<double> speed;
};

/// A channel left out is drawn at random for each particle.
struct ParticleColor {
    std::optional<double> r;
    std::optional<double> g;
    std::optional<double> b;
};

/// What `Emitter::create` takes. The three left empty are required.
struct EmitterOptions {
    std::optional<double> maxRange;
    double minRange = 0;
    std::optional<double> thickness;
    std::optional<Millis> duration;
    ParticleKind type = ParticleKind::square;
    /// The sheet frame of a `mask`, or the image file of a `custom` particle.
    std::string name;
    EasingFunction easing = easing::linear;
    /// Empty: the same as `easing`.
    EasingFunction spinEasing = nullptr;
    double initAlpha = 1;
    double endAlpha = 0;
    double initScale = 1;
    double endScale = 0;
    bool rotation = true;
    /// Turns during the flight.
    double spin = 1;
    Millis period = 50;
};

/// One flying particle: its settings, copied at emission, and where it stands now.
struct Particle {
    Millis start = 0;
    Millis duration = 0;
    Vec2 origin;
    Vec2 heading;
    double direction = 0;
    double distance = 0;
    double spinTotal = 0;
    EasingFunction easing = easing::linear;
    EasingFunction spinEasing = easing::linear;
    double initScale = 1;
    double endScale = 0;
    double initAlpha = 1;
    double endAlpha = 0;
    bool rotation = true;
    Movement movement = Movement::straight;
    Vec2 side;
    double amplitude = 0;
    double frequency = 0;

    ParticleKind kind = ParticleKind::square;
    /// The shape's size before scaling: d by d, or the image's box.
    Size size;
    Color color = WHITE;
    std::optional<BlendMode> blend;
    std::shared_ptr<const Texture> texture;
    Box source;
    std::shared_ptr<const TextLayout> text;

    Vec2 position;
    double scale = 1;
    double angle = 0;
    double alpha = 1;
};

/// Where particles fly. It steps them all from one frame listener, which it holds only while some
/// fly, and lets each go the moment it finishes: emitting, stepping and retiring cost the same
/// whatever the number in flight.
class ParticleLayer : public DisplayObject {
public:
    explicit ParticleLayer(Runtime& runtime);
    ~ParticleLayer() override;

    int count() const { return static_cast<int>(particles_.size()); }
    /// Counted from 1, oldest first.
    const Particle& particle(int place) const {
        return particles_.at(static_cast<std::size_t>(place - 1));
    }
    bool isPaused() const { return pausedAt_.has_value(); }

    /// Stops the flights where they are; `resume` goes on as if no time had passed.
    void pause() override;
    void resume() override;
    /// Lets every particle go at once.
    void dispose() override;

    Box localBounds() const override;

    /// For `Emitter`: puts a particle in flight now.
    void launch(Particle particle);
    /// Moves every particle to `now`; the frame listener calls it.
    void step(Millis now);

protected:
    void paint(Canvas& canvas, const DrawState& state) const override;

private:
    void listen();

    Runtime& runtime_;
    std::vector<Particle> particles_;
    Box bounds_;
    std::optional<Millis> pausedAt_;
    Listener ticks_;
};

/// Holds only settings; every particle takes a copy of them when it is emitted, so later changes
/// touch only later particles. Emitters share the particle sheet's texture.
class Emitter {
public:
    /// Nothing when `maxRange`, `thickness` or `duration` is missing. `particles` is the particle
    /// sheet, whose frames follow `PARTICLE_FRAMES`; without it `mask` particles are not made.
    static std::optional<Emitter> create(Display& display, Random& random, ImageSheet particles,
                                         EmitterOptions options);

    void setRange(std::optional<double> least, std::optional<double> most);
    void setRotation(bool rotation) { rotation_ = rotation; }
    void setSpinRange(std::optional<double> least, std::optional<double> most);
    void setThickness(double thickness) { thickness_ = thickness; }
    void setDuration(Millis duration);
    /// Clamped to 0..255; `setColor({})` makes every channel random again.
    void setColor(ParticleColor color);
    void setColor(double r, double g, double b) { setColor(ParticleColor{r, g, b}); }
    void setFont(std::string font) { font_ = std::move(font); }
    void setBlending(std::optional<BlendMode> mode) { blend_ = mode; }
    /// Above 0 it also turns rotation on.
    void setSpin(double turns);
    /// `mask` and `custom` change only with a name.
    void setType(ParticleKind kind, std::string_view name = {});
    /// The colour that a particle may shift towards, by up to `share`; `{}` clears it.
    void setVariationColor(ParticleColor color, std::optional<double> share = std::nullopt);
    /// Each angle is raised into 0..360; an end below the start goes round once more.
    void setEmissionAngle(std::optional<double> start, std::optional<double> end);
    void setEmissionRange(std::optional<double> x, std::optional<double> y);
    void setEmissionDistance(double distance) { emissionDistance_ = distance; }
    /// Kept below the thickness.
    void setThicknessRange(double spread);
    /// Only when both lie within 0..1.
    void setAlpha(double start, double end);
    void setScale(double start, double end);
    void setParticleEasing(EasingFunction easing);
    void setSpinEasing(EasingFunction easing);
    /// Only `sinusoidal` and `parabolic` change the movement; params, when given, replace.
    void setMovementType(Movement movement, std::optional<MovementParams> params = std::nullopt);
    /// At least 40 ms.
    void setPeriod(Millis period);

    /// Sends one particle from `at`, in the layer's coordinates. `text` is shown by text particles.
    void emit(ParticleLayer& layer, Vec2 at, std::string_view text = {});
    /// Lets go of the sheet; particles in flight fly on.
    void dispose();

    double minRange() const { return minRange_; }
    double maxRange() const { return maxRange_; }
    double thickness() const { return thickness_; }
    double thicknessRange() const { return thicknessRange_; }
    Millis duration() const { return duration_; }
    ParticleKind type() const { return type_; }
    const std::string& name() const { return name_; }
    std::pair<double, double> emissionAngle() const { return {startAngle_, endAngle_}; }
    Millis period() const { return period_; }
    bool rotation() const { return rotation_; }

private:
    Emitter(Display& display, Random& random, ImageSheet particles);
    /// Finds the picture of a `custom` particle once for each file.
    void loadCustom();
    /// The shape's look, or false when it cannot be made.
    bool shape(Particle& particle, double size, double thickness, std::string_view text) const;

    Display* display_;
    Random* random_;
    ImageSheet sheet_;
    std::shared_ptr<const Texture> custom_;
    Box customSource_;

    double maxRange_ = 0;
    double minRange_ = 0;
    double thickness_ = 1;
    double thicknessRange_ = 0;
    Millis duration_ = 0;
    ParticleKind type_ = ParticleKind::square;
    std::string name_;
    EasingFunction easing_ = easing::linear;
    EasingFunction spinEasing_ = easing::linear;
    double initAlpha_ = 1;
    double endAlpha_ = 0;
    double initScale_ = 1;
    double endScale_ = 0;
    bool rotation_ = true;
    double spin_ = 1;
    double spinMin_ = 0;
    double spinMax_ = 0;
    double startAngle_ = 0;
    double endAngle_ = 360;
    double emissionX_ = 0;
    double emissionY_ = 0;
    double emissionDistance_ = 0;
    Movement movement_ = Movement::straight;
    MovementParams movementParams_;
    ParticleColor color_;
    ParticleColor variation_;
    double maxVariation_ = 1;
    std::string font_;
    std::optional<BlendMode> blend_;
    Millis period_ = 50;
};

} // namespace wobbletrek
