/// The enemy saucer: a four-layer hull in one of six colours with one eye, which fires homing
/// missiles at a point and bursts when the game says so.
#pragma once

#include "actors/character.h"
#include "actors/eye.h"
#include "actors/weapons.h"
#include "shell/sprites.h"

#include <array>
#include <memory>
#include <optional>

namespace wobbletrek {

/// The sheet that saucers and the mothership are cut from: four layers, the rim first.
SheetOptions saucerSheet();

inline constexpr int SAUCER_TYPES = 6;

struct SaucerColors {
    /// Tints the hull, its missiles' trails and its blasts.
    Color body;
    Color top = WHITE;
};
/// Types 1..6; any other gives type 1, the grey one.
SaucerColors saucerColors(int type);

enum class Facing { left, right };

/// One frame of the saucer sheet in `parent`, centred at `at` times its own size, scaled by
/// `factor`, in content units whichever density the sheet came in; null if the sheet lacks it.
Image* placeSaucerLayer(Display& display, Group& parent, const std::optional<SpriteSheet>& sheet,
                        int frame, Vec2 at, Vec2 factor, Color color);
/// The size of a layer in content units, before its own scale.
Size saucerLayerSize(const Image* layer, const std::optional<SpriteSheet>& sheet);

struct EnemyOptions {
    int type = 1;
    double scale = 1;
    /// Where its missiles fly and it bursts; without one it can be shown but neither fire nor
    /// explode. It must lie in content coordinates, since missiles start at content positions.
    FireLayer* particleLayer = nullptr;
    /// Its missiles check and hit; a saucer never seeks.
    WeaponCallbacks callbacks;
};

/// The saucer never moves by itself: its owner places it, turns it, tells it when to fire, pauses
/// and resumes it with the missiles of its layer, disposes of it and removes it.
class Enemy : public Group {
public:
    Enemy(FigureServices services, EnemyOptions options = {});

    void lookAt(Vec2 point, double focus);
    /// Passed to the eye only when it differs from the last one.
    void setExpression(Expression expression);
    /// Turns the saucer; the side it already faces changes nothing.
    void setDirection(Facing facing);
    Facing facing() const { return facing_; }

    /// Launches one missile from the saucer's centre toward a point of the content area. Empty
    /// without a particle layer.
    Weak<Missile> shootMissile(Vec2 target);
    Weak<Missile> shoot(Vec2 target) { return shootMissile(target); }
    /// Bursts, sets off every missile in flight in its layer, whoever fired it, and turns clear.
    void explode();

    /// Its sounds; the owner pauses and resumes the missiles of the layer.
    void pause() override;
    void resume() override;
    /// Lets go of its sheet, eye, sounds and blast; missiles in flight are the owner's.
    void dispose() override;

    const SaucerColors& colors() const { return colors_; }
    Group& body() { return *body_; }
    /// Frame 1..4 of the sheet as drawn here; null if the sheet lacked it.
    Image* layer(int frame) const { return layers_[static_cast<std::size_t>(frame - 1)]; }
    Eye& eye() { return *eye_; }
    const SoundMap& sounds() const { return *sounds_; }

private:
    Size sizeOf(int frame) const { return saucerLayerSize(layer(frame), sheet_); }
    /// The factor that shows a sheet pixel at the sheet's density.
    double density() const { return sheet_ ? 1.0 / sheet_->density() : 1; }

    FigureServices services_;
    EnemyOptions options_;
    /// Reads as null once the owner has taken the layer away.
    Weak<FireLayer> layer_;
    SaucerColors colors_;
    std::optional<SpriteSheet> sheet_;
    Group* body_ = nullptr;
    std::array<Image*, 4> layers_{};
    Eye* eye_ = nullptr;
    Facing facing_ = Facing::right;
    std::optional<Expression> expression_;
    std::shared_ptr<SoundMap> sounds_;
    std::optional<EmitterSettings> blast_;
};

} // namespace wobbletrek
