/// The end of a run and the way back into it: the tractor beam that takes a caught hero, the
/// spin-out of a destroyed one, the timed rescue offer that follows each, and the two rescues.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/timers.h"
#include "scenes/game/game_scene.h"
#include "shell/sprites.h"
#include "shell/transition.h"
#include "widgets/button.h"
#include "world/animations.h"
#include "world/effects.h"
#include "world/particle.h"

#include <memory>
#include <optional>

namespace wobbletrek::game {

/// The two ways back: a saving boost after a capture, a fast repair after a destruction.
enum class RescueKind { savingBoost, fastRepair };

/// The breathing button of one rescue offer, with its ray lights and caption, popped over the
/// bottom of the screen.
class OfferBanner {
public:
    /// The button's side.
    static constexpr double BUTTON = 70;

    /// The button answers only while the scene's `buttons` are enabled.
    OfferBanner(Services& services, Group& parent, ButtonGroup& buttons, RescueKind kind,
                TouchCallback onRelease);
    ~OfferBanner();
    OfferBanner(const OfferBanner&) = delete;
    OfferBanner& operator=(const OfferBanner&) = delete;

    void start();
    void stop();
    void enable();
    void disable();
    void dispose();

    /// Null once the scene's display has gone.
    Group* group() const { return group_.get(); }
    Button* button() const { return button_.get(); }
    bool breathing() const { return breathe_ && breathe_->onAnimation(); }

private:
    Weak<Group> group_;
    std::optional<SpriteSheet> sheet_;
    Weak<Button> button_;
    Weak<Raylights> rays_;
    std::unique_ptr<Breathe> breathe_;
};

class Rescue : public RescuePart, public Owner {
public:
    /// The offer stays this long before the results open by themselves.
    static constexpr Millis OFFER_TIME = 2200;
    /// The beam sequences' time unit.
    static constexpr Millis T = 1500;

    explicit Rescue(GameScene& scene);
    ~Rescue() override;

    void animateCaptured() override;
    void animateDestroyed() override;
    void cancel() override;
    void emitExplosion(Vec2 at) override;
    void emitFreezeDust() override;

    /// The offer after a capture or a destruction: it waits `OFFER_TIME` for a press.
    void popOffer(RescueKind kind);
    /// Closes the offer, then runs `followUp`.
    void hideOffer(RescueKind kind, Action followUp = {});
    /// The offer's button: a unit owned is used, else one is bought, or coins are earned.
    void claim(RescueKind kind);
    void animateSavingBoost();
    void animateFastRepair();

    /// A unit's price in coins: it triples with each rescue of that kind in the attempt.
    long long price(RescueKind kind) const;

    OfferBanner& banner(RescueKind kind) {
        return kind == RescueKind::savingBoost ? *saving_ : *repair_;
    }
    ParticleLayer* sparks() const { return sparks_.get(); }

private:
    /// After the sequence: offer a rescue when one can be had, else the results.
    void decide(RescueKind kind);
    void justSaved();
    void results(bool social = false);
    void buyAndRescue(RescueKind kind);
    void rescue(RescueKind kind);
    Group& makeBeam(double width, double x);
    void closeBeam(Action then);
    void sparkle(double x, double emissionWidth);
    ParticleLayer& particleLayer();
    void later(Millis delay, Action action);
    void hide(OfferBanner& shown);
    /// A tween that a cancel stops.
    void tween(DisplayObject& target, TweenOptions options);

    GameScene& scene_;
    Services& services_;
    /// What this attempt's sequences have pending; a cancel ends all of it.
    std::unique_ptr<Owner> attempt_ = std::make_unique<Owner>();
    std::unique_ptr<OfferBanner> saving_;
    std::unique_ptr<OfferBanner> repair_;
    std::optional<Emitter> emitter_;
    Weak<ParticleLayer> sparks_;
    Weak<Group> beam_;
    Timer offerTimer_;
    std::vector<Timer> delayed_;
    std::vector<int> tweens_;
    std::optional<int> alert_;
    /// The hero's scales before the beam took it, for the figure it took.
    Weak<DisplayObject> captive_;
    Vec2 captiveScale_{1, 1};
};

} // namespace wobbletrek::game
