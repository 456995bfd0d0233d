/*
 * Plays the sequences that end a run, offers a way back, and then either returns the hero to play
 * or opens the results. animateCaptured and animateDestroyed both finish in decide, which pops a
 * banner or goes to results; a press runs claim, which spends an owned unit, sells one through an
 * alert, or gives up. Both rescue animations finish in justSaved, which takes the unit off and
 * hands control back to the scene. Pending steps are guarded by attempt_ and recorded, so that
 * cancel can end them together. The effects share one emitter, whose settings carry over from one
 * effect to the next.
 */
#include "scenes/game/rescue.h"

#include "actors/character.h"
#include "scenes/game/legible.h"
#include "scenes/game/powers.h"
#include "scenes/game/run_figures.h"
#include "scenes/game/scoring.h"
#include "scenes/game/tuning.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::game {
namespace {

namespace p = parameters;

constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
// An upper limit rather than a fixed place: the constructor raises the banner when its words would
// run past the bottom edge.
constexpr double BANNER_Y = 0.8;
constexpr std::string_view CALL_TO_ACTION = "consumable_banner_call_text";
constexpr Color PLATE_INK{29, 23, 51};
constexpr double PLATE_OPACITY = 0.5;
/// The words stand this share of the button below its centre, under the item.
constexpr double CAPTION_BELOW = 0.47;
constexpr double START_SCALE = 0.1;
constexpr Millis BANNER_TIME = 200;
/// The spin-out: five turns as the destroyed hero shrinks away.
constexpr Millis SPIN_TIME = 1500;
constexpr double SPIN_DEGREES = 1800;
// The laugh starts 225 ms before the 1500 ms spin ends, so it is already playing when the offer
// appears.
constexpr Millis DESTROYED_LAUGH = 1275;
constexpr Millis REPAIR_TIME = 500;
constexpr int SPARKS = 100;
constexpr int REPAIR_PUFFS = 30;
constexpr int EXPLOSION_PUFFS = 10;
/// The size of the freeze's dust, as a share of the screen's height.
constexpr double FREEZE_DUST_UNIT = 0.085;
constexpr std::size_t MAX_TWEENS = 64;

// What differs between the two offers, so that the rest of the code can treat them alike. `used`
// points to a GameVars counter, which lets price read the right one without a branch. `raysBelow`
// is a share of the button's side: 0.185 of 70 puts the rays 12.95 below the centre.
struct OfferLook {
    int storeId;
    int GameVars::*used;
    std::string_view sheet;
    std::string_view caption;
    std::string_view button;
    std::string_view lossEvent;
    std::string_view rescueEvent;
    Color tint;
    double raysBelow;
};

// Both tables are function statics, so the returned reference stays valid and callers may hold on
// to it. The string views in them refer to literals, which live as long as the program.
const OfferLook& look(RescueKind kind) {
    static const OfferLook saving{.storeId = p::STORE_BONUS_SAVINGBOOST,
                                  .used = &GameVars::savingBoostUsed,
                                  .sheet = "saving_boost",
                                  .caption = "consumable_savingboost_banner_text",
                                  .button = "savingBoostButton",
                                  .lossEvent = "captured",
                                  .rescueEvent = "saving_boost",
                                  .tint = WHITE,
                                  .raysBelow = 0.185};
    static const OfferLook repair{.storeId = p::STORE_BONUS_FASTREPAIR,
                                  .used = &GameVars::fastRepairUsed,
                                  .sheet = "fast_repair",
                                  .caption = "consumable_fastrepair_banner_text",
                                  .button = "fastRepairButton",
                                  .lossEvent = "destroyed",
                                  .rescueEvent = "fast_repair",
                                  .tint = {0, 255, 0},
                                  .raysBelow = 0.15};
    return kind == RescueKind::savingBoost ? saving : repair;
}

} // namespace

// The offer's banner.

OfferBanner::OfferBanner(Services& services, Group& parent, ButtonGroup& buttons, RescueKind kind,
                         TouchCallback onRelease)
    : group_(parent.add<Group>()) {
    Group& group = *group_.get();
    const OfferLook& offer = look(kind);
    Display& display = services.engine.display();
    const std::string item(offer.sheet);
    // The sheet stays in a member because the button is given a pointer to it. If it can't be had,
    // the banner has rays and words but no button, and its offer can only run out.
    sheet_ = services.sprites.grabSheet(
        {.data = "app.sprites.items." + item + ".sprite",
         .image = "media/images/universal/sprites/items/" + item + "/sprite",
         .width = 256,
         .height = 512});
    // Added before the button, so that the rays lie behind the item.
    Raylights& rays = group.add<Raylights>(
        display, services.engine.random(), BUTTON / 2,
        RaylightOptions{.speed = 1.5, .color = WHITE, .blend = BlendMode::add});
    rays.setPosition(0, offer.raysBelow * BUTTON);
    rays_ = rays;
    if (sheet_) {
        Button& button = group.add<Button>(
            services.widgets, ButtonKind::sprite, Size{BUTTON, BUTTON},
            ButtonOptions{.name = std::string(offer.button),
                          .onPress = group.guarded([&mixer = services.mixer](const TouchEvent&) {
                              mixer.play("BUTTON_SOUND_INDEX", {.channel = "sounds"});
                          }),
                          .onRelease = std::move(onRelease),
                          .group = &buttons,
                          .defaultColor = {offer.tint},
                          .spritesheet = &*sheet_,
                          .frames = rockingItemFrames()});
        button_ = button;
        breathe_ = std::make_unique<Breathe>(services.engine.runtime(), button);
    }
    // The offer's name and what to do with it, on a dark plate that holds them over any scenery.
    Group& words = group.add<Group>();
    ShadowText& caption = services.translation.newText(
        words, services.translation.getLocalizedString(offer.caption), 15);
    caption.setColor(GOLD);
    makeLegible(caption);
    caption.setPosition(0, CAPTION_BELOW * BUTTON);
    ShadowText& call = services.translation.newText(
        words, services.translation.getLocalizedString(CALL_TO_ACTION), 11);
    call.setColor(WHITE);
    makeLegible(call);
    call.setPosition(0, caption.getY() + 0.5 * (caption.getHeight() + call.getHeight()));
    // The plate is sized from the finished words, with twice the padding at the sides as above and
    // below. For a call text 10 high, pad is 3: the plate is 12 wider and 6 higher than the words,
    // with a corner radius of 9.
    const Box shown = words.contentBounds();
    const double pad = 0.3 * call.getHeight();
    Rect& plate = display.newRoundedRect(words, shown.left - 2 * pad, shown.top - pad,
                                         shown.width + 4 * pad, shown.height + 2 * pad, 3 * pad);
    plate.setColor(PLATE_INK);
    plate.setTransparency(PLATE_OPACITY);
    // The plate could only be made after the words were measured, which puts it in front of them.
    // Inserting both texts again brings them back above it.
    words.insert(caption);
    words.insert(call);
    const Size content{display.contentWidth(), display.contentHeight()};
    // Raised as far as it takes to keep the words whole above the screen's bottom edge.
    const double wordsBottom = words.contentBounds().bottom();
    // wordsBottom was measured while the group stood at its origin and at full scale, so it is the
    // distance from the banner's centre to the end of the words. Moving or scaling the group
    // before that would spoil it. With a height of 320, a margin of 10 and words reaching 60 down,
    // the limits are 256 and 250, and the banner goes to 250.
    group.setPosition(content.width / 2,
                      std::min(BANNER_Y * content.height,
                               content.height - hudMargin(content.height) - wordsBottom));
    group.setTransparency(0);
    group.scale(START_SCALE);
}

OfferBanner::~OfferBanner() {
    dispose();
}

// Either part may be missing: there is no breathing without a sprite sheet, and the rays are held
// weakly, so they can go with the display.
void OfferBanner::start() {
    if (breathe_)
        breathe_->start();
    if (Raylights* rays = rays_.get())
        rays->start();
}

void OfferBanner::stop() {
    if (breathe_)
        breathe_->stop();
    if (Raylights* rays = rays_.get())
        rays->stop();
}

// Kept apart from start because the banner moves before it may be pressed: popOffer calls this
// only when the growing tween has ended.
void OfferBanner::enable() {
    if (Button* button = button_.get())
        button->enable();
}

void OfferBanner::disable() {
    if (Button* button = button_.get())
        button->disable();
}

void OfferBanner::dispose() {
    if (breathe_)
        breathe_->dispose();
    if (Button* button = button_.get())
        button->dispose();
    if (Raylights* rays = rays_.get())
        rays->dispose();
}

// The sequences.

Rescue::Rescue(GameScene& scene) : scene_(scene), services_(scene.services()) {
    Group& overlay = *scene.layers().overlay;
    // Both banners are built once and used again for later offers. Their handlers are therefore
    // guarded by this object and not by attempt_, whose guards end with each cancel; otherwise the
    // buttons would stop answering after the first one.
    saving_ = std::make_unique<OfferBanner>(
        services_, overlay, scene.buttons(), RescueKind::savingBoost,
        guarded([this](const TouchEvent&) { claim(RescueKind::savingBoost); }));
    repair_ = std::make_unique<OfferBanner>(
        services_, overlay, scene.buttons(), RescueKind::fastRepair,
        guarded([this](const TouchEvent&) { claim(RescueKind::fastRepair); }));
    const Size content = scene.content();
    const auto sheet = services_.sprites.grabSheet(WorldParticles::sheetOptions());
    // Creation may yield nothing, so each effect checks emitter_ first and the sequences run on
    // without particles.
    emitter_ = Emitter::create(services_.engine.display(), services_.engine.random(),
                               sheet ? sheet->sheet() : ImageSheet{},
                               {.maxRange = content.width / 3,
                                .minRange = content.width * 0.125,
                                .thickness = 0.1 * content.height,
                                .duration = 1000,
                                .type = ParticleKind::mask,
                                .name = "star",
                                .initAlpha = 0.75,
                                .spin = 2});
}

Rescue::~Rescue() {
    cancel();
    if (emitter_)
        emitter_->dispose();
}

// Stops whatever is in progress and leaves both banners hidden. The guards are revoked before
// anything else, so that a callback set off while the timers, tweens and alert are being cancelled
// can't start the next step of a sequence. No results are opened and no unit is spent here.
void Rescue::cancel() {
    attempt_->revoke();
    offerTimer_.cancel();
    for (Timer& timer : delayed_)
        timer.cancel();
    delayed_.clear();
    // Nothing takes an id out when its tween completes, so the list can hold finished tweens as
    // well as running ones.
    for (const int id : tweens_)
        services_.transition.cancel(id);
    tweens_.clear();
    if (alert_)
        services_.engine.alerts().cancel(*alert_);
    alert_.reset();
    hide(*saving_);
    hide(*repair_);
    if (Group* beam = beam_.get())
        beam->removeSelf();
    captive_ = {};
}

// Shuts a banner at once, where hideOffer shrinks it over BANNER_TIME and then goes on to a
// follow-up. A cancel needs this form because it leaves no tween behind to finish the job.
void Rescue::hide(OfferBanner& shown) {
    shown.disable();
    shown.stop();
    if (Group* group = shown.group()) {
        group->setTransparency(0);
        group->scale(START_SCALE);
    }
}

// Records the id of each tween so that cancel can stop it. Once the list holds 65 ids the oldest
// 32 are dropped, leaving 33 before the new one is added; a dropped id is out of cancel's reach,
// so a sequence must not have that many tweens running. No id is kept when the transition returns
// none.
void Rescue::tween(DisplayObject& target, TweenOptions options) {
    // A sequence runs a handful of short tweens: the older half of a long list has long ended.
    if (tweens_.size() > MAX_TWEENS)
        tweens_.erase(tweens_.begin(), tweens_.begin() + MAX_TWEENS / 2);
    if (const auto id = services_.transition.to(target, std::move(options)))
        tweens_.push_back(*id);
}

// Holds the timer so that cancel can reach it, first clearing out those that have fired. Callers
// pass an action already guarded by attempt_.
void Rescue::later(Millis delay, Action action) {
    std::erase_if(delayed_, [](const Timer& timer) { return !timer.active(); });
    delayed_.push_back(
        services_.engine.runtime().timers.performWithDelay(delay, std::move(action)));
}

ParticleLayer& Rescue::particleLayer() {
    // A restart empties the popup layer; the sparks come back with the next effect.
    if (!sparks_.get())
        sparks_ = scene_.layers().popup->add<ParticleLayer>(services_.engine.runtime());
    return *sparks_.get();
}

// Makes a beam centred on x and starts opening it, removing an earlier one so that a single beam
// is shown at a time. The widening takes 750 ms, and callers start their other steps without
// waiting for it.
Group& Rescue::makeBeam(double width, double x) {
    if (Group* old = beam_.get())
        old->removeSelf();
    Display& display = services_.engine.display();
    const double H = scene_.content().height;
    Group& beam = display.newGroup(*scene_.layers().input);
    // Both halves hang from their right edge at the centre, and a scale of -1 flips the second
    // across it. For a width of 100 they cover -50 to 0 and 0 to 50, with the gradient mirrored.
    // Under additive blending the black end adds no light, so the beam has no hard edge there.
    for (const double side : {1.0, -1.0}) {
        Rect& half = display.newRect(beam, 0, 0, width / 2, H);
        half.setColor(Paint({0, 0, 0}, {150, 100, 100}, GradientDirection::left));
        half.setReferencePoint(ReferencePoint::centerRight);
        half.setPosition(0, 0);
        half.setBlendMode(BlendMode::add);
        half.setXScale(side);
    }
    beam.setPosition(x, H / 2);
    beam.setTransparency(0);
    beam.setXScale(0.1);
    beam_ = beam;
    tween(beam, {.time = 0.5 * T, .xScale = 1, .alpha = 0.75, .transition = easing::outQuad});
    return beam;
}

// Narrows the beam to nothing in 150 ms and then runs `then`. With no beam it runs `then` at once,
// before returning, so a sequence still moves on when the display group has gone.
void Rescue::closeBeam(Action then) {
    Group* beam = beam_.get();
    if (!beam) {
        then();
        return;
    }
    tween(*beam,
          {.time = 0.1 * T, .xScale = 0, .alpha = 0, .onComplete = attempt_->guarded([this, then] {
               // Looked up again because the group may have been removed while the tween ran.
               if (Group* shown = beam_.get())
                   shown->removeSelf();
               then();
           })});
}

void Rescue::sparkle(double x, double emissionWidth) {
    if (!emitter_)
        return;
    const Size c = scene_.content();
    Emitter& sparks = *emitter_;
    sparks.setDuration(3 * T);
    sparks.setAlpha(0, 0.2);
    sparks.setScale(1, 0);
    sparks.setParticleEasing(easing::outQuad);
    sparks.setSpinEasing(easing::outQuad);
    sparks.setBlending(BlendMode::add);
    sparks.setType(ParticleKind::mask, "spark");
    sparks.setThickness(0.05 * c.width);
    sparks.setThicknessRange(0.025 * c.width);
    sparks.setEmissionAngle(-90, -90);
    sparks.setEmissionRange(emissionWidth, 0.25 * c.height);
    sparks.setColor(255, 255, 255);
    sparks.setVariationColor({200, 200, 255});
    sparks.setRange(0.5 * c.height, 3 * c.height);
    ParticleLayer& layer = particleLayer();
    // The sparks start a quarter of a screen below the bottom edge, out of sight, and come into
    // view as they travel.
    for (int k = 0; k < SPARKS; ++k)
        sparks.emit(layer, {x, 1.25 * c.height});
}

// The steps are timed in parts of T, 1500 ms. The beam opens from 0 to 750 ms, the laugh comes at
// 750, the hero rises from 450 to 1050, the beam is shut by 1200, and only then is a rescue
// considered. Without a hero a 1050 ms timer stands in for the lift, so the timing stays the same.
void Rescue::animateCaptured() {
    const Size c = scene_.content();
    Character* hero = scene_.hero();
    double x = 0;
    if (hero) {
        x = hero->localToContent().x;
        hero->captured();
        services_.mixer.play("CHARTELEPORT_SOUND_INDEX");
        hero->speak("voiceD");
    }
    const int n = scene_.getFriendPilotsAmount();
    // The beam widens to take in the wingmen: with two of them it is 0.15 + 2 * 0.05 = 0.25 of the
    // screen's width. Its centre also shifts left a little for each one.
    const double width = 0.15 * c.width + n * 0.05 * c.width;
    makeBeam(width, x - n * p::GAMEBOARD_WIDTH * 0.01);
    later(0.5 * T, attempt_->guarded([this] {
        services_.mixer.play("MOTHERSHIP_LAUGHING_SOUND_INDEX", {.channel = "mothership"});
    }));
    sparkle(x, width * 0.5);

    // Once the hero is up the beam it closes, the wingmen are gone, and a rescue may be offered.
    const Action taken = attempt_->guarded([this] {
        closeBeam(attempt_->guarded([this] {
            // The crew lets them go; seating it takes their records out of the world.
            scene_.wingmen().clear();
            scene_.seatCrew();
            decide(RescueKind::savingBoost);
        }));
    });
    // Draws a figure two screen heights up while it thins to nothing. animateSavingBoost starts
    // the hero from this same end state. `c` is captured by reference, so this lambda must not be
    // kept beyond the call.
    const auto liftAway = [this, &c](DisplayObject& figure, Millis delay, Millis time,
                                     Action done) {
        tween(figure, {.time = time,
                       .delay = delay,
                       .y = figure.getY() - 2 * c.height,
                       .xScale = 0,
                       .yScale = 0.25,
                       .alpha = 0,
                       .transition = easing::inQuad,
                       .onComplete = std::move(done)});
    };
    if (hero) {
        // Must come before the lift, which leaves the scales at 0 and 0.25. The weak reference
        // lets a later rescue check that it still has the same figure before using them.
        captive_ = Weak<DisplayObject>(*hero);
        captiveScale_ = {hero->getXScale(), hero->getYScale()};
        liftAway(*hero, 0.3 * T, 0.4 * T, taken);
    } else {
        later(0.7 * T, taken);
    }
    // Random delays of up to 450 ms keep the wingmen from rising in step. With 450 ms of flight
    // they are done by 900 ms, ahead of the hero at 1050, so the clearing that follows the beam
    // doesn't cut a lift short. Figures that are not a FlyerFigure, or that seat no character, are
    // passed over.
    Random& random = services_.engine.random();
    for (Flyer& mate : scene_.wingmen())
        if (auto* seat = dynamic_cast<FlyerFigure*>(mate.figure))
            if (Character* figure = seat->character())
                liftAway(*figure, 0.3 * T * random.random(), 0.3 * T, {});
}

void Rescue::animateDestroyed() {
    Character* hero = scene_.hero();
    Vec2 at{};
    if (hero) {
        at = hero->localToContent();
        hero->destroyed();
        services_.mixer.play("CHARDESTROYED_SOUND_INDEX");
        hero->speak("voiceC");
    }
    emitExplosion(at);
    later(DESTROYED_LAUGH, attempt_->guarded([this] {
        services_.mixer.play("MOTHERSHIP_LAUGHING_SOUND_INDEX", {.channel = "mothership"});
    }));
    // The rescue is considered after SPIN_TIME with or without a hero: the tween's completion
    // leads to it when there is a figure to spin, and a plain timer when there is none.
    const Action spunOut = attempt_->guarded([this] { decide(RescueKind::fastRepair); });
    if (hero)
        tween(*hero, {.time = SPIN_TIME,
                      .xScale = 0,
                      .yScale = 0,
                      .alpha = 0,
                      .rotation = SPIN_DEGREES,
                      .transition = easing::outExpo,
                      .onComplete = spunOut});
    else
        later(SPIN_TIME, spunOut);
}

// Throws out ten stars and then ten clouds from one point. The second batch changes only the type,
// colours, range, easing and alpha; duration, thickness, angles and scale stay as set for the
// stars, so a change to those affects both.
void Rescue::emitExplosion(Vec2 at) {
    if (!emitter_)
        return;
    const double W = scene_.content().width;
    Emitter& burst = *emitter_;
    burst.setDuration(1500);
    burst.setThickness(0.125 * W);
    burst.setThicknessRange(0.03125 * W);
    burst.setEmissionAngle(0, 360);
    burst.setEmissionRange(0.03125 * W, 0.03125 * W);
    burst.setScale(1, 0);
    burst.setBlending(BlendMode::normal);
    burst.setType(ParticleKind::mask, "star");
    burst.setColor(255, 255, 0);
    burst.setVariationColor({255, 150, 0});
    burst.setRange(0.25 * W, 0.5 * W);
    burst.setParticleEasing(easing::outQuad);
    burst.setSpinEasing(easing::outQuad);
    burst.setAlpha(1, 0);
    ParticleLayer& layer = particleLayer();
    for (int k = 0; k < EXPLOSION_PUFFS; ++k)
        burst.emit(layer, at);
    burst.setType(ParticleKind::mask, "cloud");
    burst.setColor(255, 255, 255);
    burst.setVariationColor({255, 255, 0});
    burst.setRange(0, 0.4 * W);
    burst.setParticleEasing(easing::linear);
    burst.setAlpha(0.75, 0);
    for (int k = 0; k < EXPLOSION_PUFFS; ++k)
        burst.emit(layer, at);
}

// Emits a single particle per call, from a random place along the bottom edge, so a steady drift
// needs repeated calls. Sizes follow the screen's height: at 320, h is 27.2 and the range runs
// from 68 to 204.
void Rescue::emitFreezeDust() {
    if (!emitter_)
        return;
    const double W = scene_.content().width, H = scene_.content().height;
    const double h = FREEZE_DUST_UNIT * H;
    Emitter& dust = *emitter_;
    dust.setType(ParticleKind::mask, "fading_dust");
    dust.setRange(2.5 * h, 7.5 * h);
    dust.setDuration(1500);
    dust.setAlpha(0, 1);
    dust.setScale(1, 0);
    dust.setSpin(0.2);
    dust.setThickness(h);
    dust.setThicknessRange(0.5 * h);
    dust.setColor(150, 200, 255);
    dust.setVariationColor({0, 0, 255});
    dust.setEmissionRange(0.25 * h, 0.25 * h);
    dust.setEmissionDistance(0);
    dust.setBlending(BlendMode::add);
    dust.setRotation(true);
    dust.setEmissionAngle(260, 280);
    dust.setParticleEasing(easing::outQuad);
    dust.setSpinEasing(easing::outQuad);
    dust.emit(particleLayer(),
              {static_cast<double>(services_.engine.random().random(0, static_cast<int>(W))), H});
}

// The offers.

long long Rescue::price(RescueKind kind) const {
    const OfferLook& offer = look(kind);
    const auto item = services_.store.getItemDescriptor(offer.storeId);
    // An item the store doesn't describe counts as costing 0, which any credit that isn't negative
    // covers.
    const double base = item ? item->price : 0;
    // With a base price of 100 the first rescue costs 100, the second 300 and the third 900. The
    // exponent is the kind's own counter, so using one kind leaves the other's price alone.
    return static_cast<long long>(math::round(base * std::pow(3.0, scene_.vars().*offer.used)));
}

// An owned unit brings up the offer straight away, with no loss event. Otherwise the event is sent
// and the offer appears if the price is within the credit or sponsoredSocialEnabled is set. At a
// price of 300 and a credit of 250 with the flag off, the results open.
void Rescue::decide(RescueKind kind) {
    const OfferLook& offer = look(kind);
    if (services_.gamestate.getBonusAmount(offer.storeId) > 0) {
        popOffer(kind);
        return;
    }
    const GameVars& v = scene_.vars();
    services_.events.notify(offer.lossEvent, EventDatum{double(v.current_level)});
    if (price(kind) <= services_.gamestate.getCredit() || v.sponsoredSocialEnabled)
        popOffer(kind);
    else
        results();
}

void Rescue::popOffer(RescueKind kind) {
    OfferBanner& shown = banner(kind);
    if (!shown.group())
        return;
    shown.start();
    tween(*shown.group(),
          {.time = BANNER_TIME,
           .xScale = 1,
           .yScale = 1,
           .alpha = 1,
           .onComplete = attempt_->guarded([this, kind] { banner(kind).enable(); })});
    // The time runs from the start of the pop, and the button is enabled only when the 200 ms
    // tween ends, which leaves about 2000 of the 2200 ms for a press. An earlier timer is
    // cancelled so that it can't close this offer.
    offerTimer_.cancel();
    offerTimer_ = services_.engine.runtime().timers.performWithDelay(
        OFFER_TIME, attempt_->guarded([this, kind] {
            hideOffer(kind, attempt_->guarded([this] { results(); }));
        }));
}

// The timer goes first, so that an offer already answered can't also open the results by running
// out. The button is disabled before the shrinking starts, so that a second press in those 200 ms
// can't claim again.
void Rescue::hideOffer(RescueKind kind, Action followUp) {
    offerTimer_.cancel();
    OfferBanner& shown = banner(kind);
    shown.disable();
    if (!shown.group()) {
        followUp();
        return;
    }
    tween(*shown.group(), {.time = BANNER_TIME,
                           .xScale = START_SCALE,
                           .yScale = START_SCALE,
                           .alpha = 0,
                           .onComplete = attempt_->guarded([this, kind, followUp] {
                               banner(kind).stop();
                               followUp();
                           })});
}

// The banner shrinks while the choice is carried out, without holding it up. An owned unit is used
// without asking; the alert comes up only for a purchase or for the sponsored way, and its answer
// decides what follows.
void Rescue::claim(RescueKind kind) {
    const OfferLook& offer = look(kind);
    hideOffer(kind);
    if (services_.gamestate.getBonusAmount(offer.storeId) > 0) {
        rescue(kind);
        return;
    }
    Translation& words = services_.translation;
    const long long cost = price(kind);
    const bool affordable = cost <= services_.gamestate.getCredit();
    if (!affordable && !scene_.vars().sponsoredSocialEnabled) {
        results();
        return;
    }
    std::string title, text;
    if (affordable) {
        const auto item = services_.store.getItemDescriptor(offer.storeId);
        title = words.getLocalizedString("alerts_confirm_unlock_header");
        text = utils::replace(words.getLocalizedString("alerts_confirm_unlock_text"),
                              "__ITEM_NAME__", item ? item->name : std::string());
        text = utils::replace(text, "__ITEM_PRICE__", utils::numberText(double(cost)));
    } else {
        title = words.getLocalizedString("alerts_sponsored_social_header");
        text = words.getLocalizedString("alerts_sponsored_social_text");
    }
    // Only the second button rescues or leaves for coins: a dismissed alert declines, so that the
    // run never stands still unsaved.
    alert_ = services_.engine.alerts().show(
        std::move(title), std::move(text),
        {words.getLocalizedString("alerts_confirm_unlock_btn2"),
         words.getLocalizedString("alerts_confirm_unlock_btn1")},
        attempt_->guarded([this, kind, affordable](const AlertEvent& answer) {
            // The alert has been answered, so its id is dropped first; a cancel from here on has
            // no alert to close.
            alert_.reset();
            // Positions in the list count from one, so index 2 is the label
            // "alerts_confirm_unlock_btn1", which is listed last. Changing the order of the labels
            // would swap accepting and declining.
            const bool accepted = answer.action == AlertEvent::Action::clicked && answer.index == 2;
            if (!accepted)
                results();
            else if (affordable)
                buyAndRescue(kind);
            else
                results(true);
        }));
}

// Works the price out again instead of taking the one shown in the alert. The unit bought is added
// to those held and taken off later by justSaved, so a purchase passes through the same count as a
// unit owned before.
void Rescue::buyAndRescue(RescueKind kind) {
    const OfferLook& offer = look(kind);
    GameState& game = services_.gamestate;
    const long long cost = price(kind);
    // The price may have outgrown the credit while the alert was open.
    if (cost > game.getCredit()) {
        results();
        return;
    }
    // The price and the unit it buys are kept together or not at all.
    const auto credit = game.getCredit();
    const int held = game.getBonusAmount(offer.storeId);
    {
        Database::Transaction transaction(services_.database);
        game.setCredit(credit - cost);
        game.setBonusAmount(offer.storeId, held + 1);
        // With a credit of 500, a cost of 300 and no units held, success leaves 200 and 1. If the
        // commit fails, the game state is set back to 500 and 0 by hand and the run goes on to the
        // results.
        if (!transaction.commit()) {
            game.setCredit(credit);
            game.setBonusAmount(offer.storeId, held);
            results();
            return;
        }
    }
    services_.store.update();
    rescue(kind);
}

void Rescue::rescue(RescueKind kind) {
    if (kind == RescueKind::savingBoost)
        animateSavingBoost();
    else
        animateFastRepair();
}

// Plays the capture backwards: the beam opens, the hero comes down between 450 and 1050 ms, the
// beam closes by 1200, and justSaved follows. The beam has its basic width, as the wingmen were
// cleared before the offer.
void Rescue::animateSavingBoost() {
    const double H = scene_.content().height;
    Character* hero = scene_.hero();
    const double x = hero ? hero->localToContent().x : 0;
    if (hero)
        hero->saved(Character::Rescue::captured);
    makeBeam(0.15 * scene_.content().width, x);
    sparkle(x, 0.075 * scene_.content().width);
    if (Mothership* ship = scene_.mothership())
        ship->setExpression(Expression::wow);
    services_.mixer.play("MOTHERSHIP_QUESTIONING_SOUND_INDEX", {.channel = "mothership"});

    const Action down =
        attempt_->guarded([this] { closeBeam(attempt_->guarded([this] { justSaved(); })); });
    if (!hero) {
        later(0.7 * T, down);
        return;
    }
    // The world puts the figure back at its place every frame, and the tween is applied after
    // it: so the figure comes down from above to exactly where the world shows it.
    const double placeY = hero->getY();
    const Vec2 placeScale{hero->getXScale(), hero->getYScale()};
    // The recorded scales belong to the figure that the beam took. If the scene now has another
    // hero, the scales it has at this point are used instead.
    const bool sameFigure = captive_.get() == hero;
    const Vec2 scale = sameFigure ? captiveScale_ : placeScale;
    hero->setY(placeY - 2 * H);
    hero->setXScale(0);
    hero->setYScale(0.25);
    hero->setTransparency(0);
    tween(*hero, {.time = 0.4 * T,
                  .delay = 0.3 * T,
                  .y = placeY,
                  .xScale = scale.x,
                  .yScale = scale.y,
                  .alpha = 1,
                  .transition = easing::inQuad,
                  .onComplete = down});
}

// The repair has no beam: a cloud bursts at the hero's place while the figure fades back in over
// 500 ms. The energy bar is shown full at once, but the pilot's energy itself is restored only in
// justSaved, at the end.
void Rescue::animateFastRepair() {
    const double W = scene_.content().width;
    Character* hero = scene_.hero();
    Vec2 at{};
    if (hero)
        at = hero->localToContent();
    if (HudPart* hud = scene_.hud())
        hud->updateEnergy(1);
    if (hero)
        hero->saved(Character::Rescue::destroyed);
    if (Mothership* ship = scene_.mothership())
        ship->setExpression(Expression::wow);
    services_.mixer.play("MOTHERSHIP_QUESTIONING_SOUND_INDEX", {.channel = "mothership"});
    if (emitter_) {
        Emitter& puffs = *emitter_;
        puffs.setRange(0.1 * W, 0.25 * W);
        puffs.setDuration(1000);
        puffs.setType(ParticleKind::mask, "cloud");
        puffs.setAlpha(1, 0);
        puffs.setScale(1, 0);
        puffs.setSpin(3);
        puffs.setThickness(0.15 * W);
        puffs.setThicknessRange(0.0375 * W);
        puffs.setColor(255, 255, 200);
        puffs.setVariationColor({200, 255, 150});
        puffs.setEmissionAngle(0, 360);
        puffs.setEmissionRange(0.0375 * W, 0.0375 * W);
        puffs.setEmissionDistance(0);
        puffs.setBlending(BlendMode::normal);
        puffs.setParticleEasing(easing::linear);
        puffs.setSpinEasing(easing::linear);
        ParticleLayer& layer = particleLayer();
        for (int k = 0; k < REPAIR_PUFFS; ++k)
            puffs.emit(layer, at);
        // Neither sparkle nor emitExplosion sets a spin, so the value given at creation is put
        // back for them on the shared emitter.
        puffs.setSpin(2);
    }
    const Action repaired = attempt_->guarded([this] {
        if (Mothership* ship = scene_.mothership())
            ship->setExpression(Expression::angry);
        justSaved();
    });
    if (!hero) {
        later(REPAIR_TIME, repaired);
        return;
    }
    TweenOptions back{
        .time = REPAIR_TIME, .alpha = 1, .transition = easing::inQuad, .onComplete = repaired};
    if (captive_.get() == hero) {
        back.xScale = captiveScale_.x;
        back.yScale = captiveScale_.y;
    }
    tween(*hero, back);
}

// The unit is spent here, after the animation, so a cancel during the animation leaves it with the
// player. The phase tells which kind to settle and is read before scene_.justSaved() takes over;
// if play is already on, nothing is charged. Raising the used counter is what makes the next
// rescue of that kind dearer.
void Rescue::justSaved() {
    GameVars& v = scene_.vars();
    if (v.game_phase == GamePhase::playing)
        return;
    GameState& game = services_.gamestate;
    const Millis now = scene_.now();
    if (v.game_phase == GamePhase::captured) {
        game.setBonusAmount(p::STORE_BONUS_SAVINGBOOST,
                            game.getBonusAmount(p::STORE_BONUS_SAVINGBOOST) - 1);
        services_.store.update();
        ++v.savingBoostUsed;
        services_.events.notify("saving_boost", EventDatum{double(v.savingBoostUsed)});
        // Without a powers part the flag is set directly, so the boost still starts.
        if (PowersPart* powers = scene_.powers())
            powers->setCharacterPhase(PowerFlag::boost, true);
        else
            v.onBoost = true;
        v.boostStartTimestamp = now;
        if (WorldObject* ship = scene_.mothershipObject())
            ship->move(ship->x - 1, ship->y);
        // Halves only what the ship has gained over its starting speed: from a start of 100, a
        // speed of 180 becomes 140. A fast repair takes it all the way back to the start.
        v.mothership_speed =
            p::MOTHERSHIP_START_SPEED + (v.mothership_speed - p::MOTHERSHIP_START_SPEED) * 0.5;
        if (Character* hero = scene_.hero()) {
            hero->speak("voiceA");
            hero->startBoost();
        }
        if (Mothership* ship = scene_.mothership())
            ship->setExpression(Expression::angry);
    } else if (v.game_phase == GamePhase::destroyed) {
        game.setBonusAmount(p::STORE_BONUS_FASTREPAIR,
                            game.getBonusAmount(p::STORE_BONUS_FASTREPAIR) - 1);
        services_.store.update();
        ++v.fastRepairUsed;
        v.mothership_speed = p::MOTHERSHIP_START_SPEED;
        v.pilot_energy = v.pilotStartEnergy;
        // The energy has just been set to its starting value, so the share is 1; the test avoids
        // dividing by a starting energy of 0.
        if (HudPart* hud = scene_.hud())
            hud->updateEnergy(v.pilotStartEnergy > 0 ? v.pilot_energy / v.pilotStartEnergy : 1);
        if (Character* hero = scene_.hero())
            hero->speak("voiceB");
        services_.events.notify("fast_repair", EventDatum{double(v.fastRepairUsed)});
    }
    scene_.justSaved();
}

// Each way of giving up ends here. `social` is true only when the player accepted the sponsored
// alert.
void Rescue::results(bool social) {
    scene_.showResults(social);
}

} // namespace wobbletrek::game
