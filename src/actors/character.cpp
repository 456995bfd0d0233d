/*
 * Assembles a pilot, a hull and two particle layers into one display tree, and runs its per-frame
 * work from a map of named functions behind a single frame listener. The pilot must be built
 * before the hull, because it may choose the hull's number and colours. Effects write into
 * long-lived emitter records and pass them to the particle sink, which loads the record into one
 * emitter shared by its callers. Pausing removes the listener but keeps the named functions, so
 * resuming picks them up again. Disposal sets a flag that later subscriptions, sounds, hits,
 * resets, pauses and resumes check.
 */
#include "actors/character.h"

#include "actors/pilots.h"
#include "actors/powers.h"
#include "actors/ships.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace wobbletrek {
namespace {

constexpr std::string_view ANIMATION_LOOP = "animationLoop";
constexpr std::string_view SPEAK_LOOP = "speakLoop";
constexpr Color UNSET_POWER_COLOR{255, 255, 0};
// The limit itself counts as low: restExpression shows the worried face at 0.25 and the calm one
// at 0.26.
constexpr double LOW_ENERGY = 0.25;
constexpr double BARE_PILOT_RADIUS = 50;

struct VoiceRow {
    Voice voice;
    std::string_view name;
    std::string_view sound;
};

// Each Voice value needs a row here, since speak looks the voice up and uses the result without
// testing for a miss.
constexpr std::array<VoiceRow, 5> VOICES{{
    {Voice::voiceA, "voiceA", "CHARACTER_YUPPIE_SOUND_INDEX"},
    {Voice::voiceB, "voiceB", "CHARACTER_YAHAHA_SOUND_INDEX"},
    {Voice::voiceC, "voiceC", "CHARACTER_ANGRY_SOUND_INDEX"},
    {Voice::voiceD, "voiceD", "CHARACTER_NOOOOO_SOUND_INDEX"},
    {Voice::voiceE, "voiceE", "CHARACTER_HI_SOUND_INDEX"},
}};

/// The greeting is pitched up above the pilot's other voices.
constexpr double GREETING_PITCH = 1.75;
constexpr double GREETING_PITCH_FACTOR = 1.65;

// Out-of-range numbers move to the nearest end: 0 becomes 1 and 9 becomes 4.
int heldToFour(int number) {
    return std::clamp(number, 1, 4);
}

/// The seat of a ship without a pilot: a plain round that makes no faces.
class BarePilot : public PilotFigure {
public:
    explicit BarePilot(Display& display) { display.newCircle(*this, 0, 0, BARE_PILOT_RADIUS); }
};

/// Stands in for a hull whose sheet could not be had, so that the pilot still shows.
class BareShip : public ShipFigure {
public:
    // A null pilot, or a second one, is not adopted and is destroyed with the parameter.
    void setPilot(std::unique_ptr<PilotFigure> pilot) override {
        if (pilot && numChildren() == 0)
            adopt(std::move(pilot));
    }
};

} // namespace

FigureBuilders standardFigures() {
    return {.pilot = buildPilot, .ship = buildShip};
}

WorldParticles::WorldParticles(Runtime& runtime, Display& display, const SpriteManager& sprites,
                               Random& random)
    : runtime_(runtime) {
    const auto sheet = sprites.grabSheet(sheetOptions());
    // The range, thickness and duration are placeholders that emit overwrites before each
    // particle. Without a sheet, an empty one is passed in its place.
    emitter_ = Emitter::create(display, random, sheet ? sheet->sheet() : ImageSheet{},
                               {.maxRange = 1, .thickness = 1, .duration = 1});
}

SheetOptions WorldParticles::sheetOptions() {
    return {.data = "app.core.particles.sprite",
            .image = "app/core/particles/sprite",
            .width = 1024,
            .height = 512};
}

std::unique_ptr<DisplayObject> WorldParticles::makeLayer() {
    return std::make_unique<ParticleLayer>(runtime_);
}

// A particle layer is used directly. For a group, the first particle layer among its direct
// children is used, and one that has to be made is found again by the next call.
void WorldParticles::emit(const EmitterSettings& settings, DisplayObject& layer, Vec2 at) {
    auto* target = dynamic_cast<ParticleLayer*>(&layer);
    if (auto* group = dynamic_cast<Group*>(&layer); !target && group) {
        for (DisplayObject* child : group->children())
            if ((target = dynamic_cast<ParticleLayer*>(child)))
                break;
        if (!target)
            target = &group->add<ParticleLayer>(runtime_);
    }
    // A layer that is neither a particle layer nor a group gets no particle.
    if (!target || !emitter_)
        return;
    // The emitter keeps its settings between calls and serves each figure that uses this sink, so
    // the whole record is written again every time. A setting left out here would leak from the
    // previous effect.
    Emitter& e = *emitter_;
    e.setRange(settings.minRange, settings.maxRange);
    e.setThickness(settings.thickness);
    e.setThicknessRange(settings.thicknessRange);
    e.setDuration(settings.duration);
    if (settings.particle.empty())
        e.setType(ParticleKind::circle);
    else
        e.setType(ParticleKind::mask, settings.particle);
    e.setScale(settings.initScale, settings.endScale);
    e.setAlpha(settings.initAlpha, settings.endAlpha);
    e.setColor(settings.color.r, settings.color.g, settings.color.b);
    // The empty value in the other branch matters: it clears a variation colour left by an earlier
    // emission.
    if (settings.variation)
        e.setVariationColor({settings.variation->r, settings.variation->g, settings.variation->b});
    else
        e.setVariationColor({});
    e.setEmissionRange(settings.emissionRange.x, settings.emissionRange.y);
    e.setEmissionDistance(settings.emissionDistance);
    e.setEmissionAngle(settings.startAngle, settings.endAngle);
    e.setParticleEasing(settings.easing);
    e.setSpinEasing(settings.spinEasing);
    // A spin turns rotation on by itself: the figure's own word on rotation comes after it.
    e.setSpin(settings.spin);
    e.setRotation(settings.rotation);
    e.setBlending(settings.blend);
    e.emit(*target, at);
}

std::optional<Voice> voiceNamed(std::string_view name) {
    for (const auto& row : VOICES)
        if (row.name == name)
            return row.voice;
    return std::nullopt;
}

// The contexts copy services_ and not the parameter, which has already been moved from. The timed
// visuals hold addresses of this object's flags and the callbacks capture this, so the figure must
// stay at one address.
Character::Character(FigureServices services, FigureBuilders builders, ParticleSink& particles,
                     CharacterOptions options)
    : services_(std::move(services)), particles_(particles),
      context_(std::make_unique<CharacterContext>(CharacterContext{.services = services_})),
      shipContext_{.services = services_}, particleLayer_(options.particleLayer),
      shield_(std::make_unique<TimedVisual>(TimedVisual{
          .kind = "shield",
          .power = PowerKind::shield,
          .period = SHIELD_PERIOD,
          .loop = "updateShield",
          .sound = "SHIELDACTIVATED_SOUND_INDEX",
          .flag = &onShield_,
      })),
      cloak_(std::make_unique<TimedVisual>(TimedVisual{
          .kind = "cloak",
          .power = PowerKind::cloak,
          .period = CLOAK_PERIOD,
          .loop = "updateCloak",
          .sound = "CLOAKACTIVATED_SOUND_INDEX",
          .flag = &onCloak_,
      })),
      magnet_(std::make_unique<TimedVisual>(TimedVisual{
          .kind = "magnet",
          .power = PowerKind::magnet,
          .period = MAGNET_PERIOD,
          .loop = "updateMagnet",
          .sound = "MAGNETACTIVATED_SOUND_INDEX",
          .flag = &onMagnet_,
      })) {
    // The figure is kept transparent while its parts are put together, and shown by the last
    // statement.
    setTransparency(0);
    colors_.fill(UNSET_POWER_COLOR);
    const double height = services_.display.contentHeight();
    emitters_.generic = {.maxRange = height / 2,
                         .thickness = 50,
                         .duration = 500,
                         .particle = "star",
                         .initAlpha = 1,
                         .spin = 4};
    // These thicknesses and ranges are only starting values: setScale replaces the thicknesses,
    // and adaptRangeToSpeed replaces the ranges.
    emitters_.boostEngine1 = {.minRange = 1,
                              .maxRange = 2,
                              .thickness = 37.5,
                              .duration = 1000,
                              .particle = "cloud",
                              .initAlpha = 1,
                              .endAlpha = 0.5,
                              .spin = 8};
    emitters_.boostEngine2 = {.minRange = 1,
                              .maxRange = 2,
                              .thickness = 37.5,
                              .duration = 1000,
                              .particle = "star",
                              .initAlpha = 0.75,
                              .endAlpha = 0.25,
                              .spin = 4};
    // This is a copy, so later changes to boostEngine1, such as the colour from setEngineColor, do
    // not reach the exhaust.
    emitters_.propulsion = emitters_.boostEngine1;

    // The callback reads the black-and-white flag at each call, so parts that keep it follow setBW
    // without being handed a new one.
    auto grey = [this](Color color) { return processColor(color); };
    context_->processColor = grey;
    context_->identifier = heldToFour(options.identifier);
    context_->customColor = options.customColor;
    context_->noPilot = options.noPilot;
    // Only the effects use this value for now; the hull's own x and y scale are first set in
    // setScale.
    characterScale_ = options.scale;
    shipContext_.processColor = grey;
    shipContext_.identifier = heldToFour(options.ship);

    // The back layer is adopted before the hull and the front layer after it, which fixes their
    // order among the children.
    back_ = &adopt(particles_.makeLayer());

    std::unique_ptr<PilotFigure> pilot;
    if (!options.noPilot && builders.pilot)
        pilot = builders.pilot(*context_);
    // Covers three cases: no pilot was wanted, there is no builder, or the builder returned
    // nothing. From here on pilot_ is never null, and the other methods rely on that.
    if (!pilot)
        pilot = std::make_unique<BarePilot>(services_.display);
    // The raw pointer is taken now because the owning pointer is moved into the hull further down.
    pilot_ = pilot.get();
    pilot_->setReferencePoint(ReferencePoint::center);
    pilot_->setPosition(0, 0);
    // The pilot's colours and hull number must be in shipContext_ before the hull builder runs.
    // The pilot's number wins: with option 2 and a pilot that names 3, hull 3 is built.
    shipContext_.colorScheme = pilot_->shipColors.value_or(ShipColors{});
    if (pilot_->shipId)
        shipContext_.identifier = heldToFour(*pilot_->shipId);

    std::unique_ptr<ShipFigure> ship;
    if (builders.ship)
        ship = builders.ship(shipContext_);
    if (!ship)
        ship = std::make_unique<BareShip>();
    ship_ = &adopt(std::move(ship));
    // Ownership passes to the hull while pilot_ stays a borrowed pointer, so the hull has to keep
    // the pilot alive as long as the figure uses it.
    ship_->setPilot(std::move(pilot));
    ship_->setReferencePoint(ReferencePoint::center);
    ship_->setPosition(0, 0);

    front_ = &adopt(particles_.makeLayer());

    setExpression(Expression::calm);
    play("stand");
    setTransparency(1);
}

Character::~Character() = default;

// An unknown name yields the generic record. The reference is to the live record, so its values
// change with the next effect that writes to it.
const EmitterSettings& Character::emitter(std::string_view name) const {
    if (name == "boostEngine1")
        return emitters_.boostEngine1;
    if (name == "boostEngine2")
        return emitters_.boostEngine2;
    if (name == "propulsion")
        return emitters_.propulsion;
    return emitters_.generic;
}

Color Character::processColor(Color color) const {
    return blackAndWhite_ ? utils::RGBToBW(color) : color;
}

double Character::pilotWidth() const {
    return pilot_->getWidth();
}

double Character::pilotHeight() const {
    return pilot_->getHeight();
}

// The frame-loop registry.

void Character::subscribeToLoop(std::string name, std::function<void(const FrameEvent&)> function) {
    // A name in use is left alone, so replacing a loop means unsubscribing first, as play and
    // speak do.
    if (disposed_ || !function || loops_.contains(name))
        return;
    loops_.emplace(std::move(name), std::move(function));
    listen();
}

void Character::unsubscribeToLoop(std::string_view name) {
    if (const auto found = loops_.find(name); found != loops_.end())
        loops_.erase(found);
}

// Loops run in the alphabetical order of the map, so "animationLoop" comes before "speakLoop". One
// added under a new name during a frame first runs on the next frame.
void Character::mainLoop(const FrameEvent& event) {
    // A loop may drop itself, or any other, while the registry runs: walk a list of names.
    std::vector<std::string> names;
    names.reserve(loops_.size());
    for (const auto& [name, function] : loops_)
        names.push_back(name);
    for (const auto& name : names) {
        // Looked up afresh because an earlier loop in this same frame may have erased it.
        const auto found = loops_.find(name);
        if (found == loops_.end())
            continue;
        // The function is copied so that a loop that unsubscribes itself does not destroy the
        // closure it is running in.
        const auto function = found->second;
        function(event);
    }
}

// Does nothing while a listener is active, so however many loops subscribe, mainLoop is called
// through one listener.
void Character::listen() {
    if (frames_.active() || disposed_)
        return;
    frames_ =
        services_.runtime.enterFrame.add(guarded([this](const FrameEvent& e) { mainLoop(e); }));
}

// The registered loops stay in the map, ready for the next listen.
void Character::deafen() {
    frames_.cancel();
}

// Sounds.

void Character::playSound(std::string_view id, SoundOptions options) {
    // Stopping first means that one id never sounds twice from this figure. It comes before the
    // disposed check, so even a disposed figure silences the old sound.
    stopSound(id);
    if (disposed_)
        return;
    // The pilot's pitch multiplies the requested one: a greeting at 1.75 from a pilot with pitch
    // 1.2 plays at 2.1.
    if (options.channel == "character")
        options.pitch *= context_->pitch;
    // The mixer may return no handle; the id then has no entry, since the old one was removed
    // above.
    if (auto handle = services_.mixer.play(id, std::move(options)))
        sounds_.insert_or_assign(std::string(id), *handle);
}

void Character::stopSound(std::string_view id) {
    if (const auto found = sounds_.find(id); found != sounds_.end()) {
        SoundHandle handle = found->second;
        // The entry leaves the map before the handle is disposed, so any callback finds the sound
        // already gone. The id may be a view of this entry's own key, as it is when called from
        // dispose, so it must not be read after the erase.
        sounds_.erase(found);
        handle.dispose();
    }
}

// The idle loop and the voices.

void Character::play(std::string_view name) {
    // Any name ends the current idle loop, so a name other than "stand" acts like stop.
    unsubscribeToLoop(ANIMATION_LOOP);
    // Both parts must have an idle motion. With the plain round or the bare hull, hasStanding
    // stays false and no loop is registered.
    if (name == "stand" && pilot_->hasStanding() && ship_->hasStanding())
        subscribeToLoop(std::string(ANIMATION_LOOP), [this](const FrameEvent& event) {
            pilot_->standing(event);
            ship_->standing(event);
        });
}

void Character::stop() {
    unsubscribeToLoop(ANIMATION_LOOP);
}

void Character::speak(std::string_view voice, SpeakOptions options) {
    if (const auto named = voiceNamed(voice)) {
        speak(*named, std::move(options));
        return;
    }
    // An unknown name ends here: the mouth loop is dropped and the voice state is put back for the
    // next voice.
    unsubscribeToLoop(SPEAK_LOOP);
    context_->voiceTimestamp.reset();
    context_->voiceRatio = 1 - (context_->pitch - 1);
}

void Character::speak(Voice voice, SpeakOptions options) {
    // The old loop must go first, because subscribing under a name in use would keep the previous
    // voice's mouth. Clearing the timestamp lets the pilot stamp the new start.
    unsubscribeToLoop(SPEAK_LOOP);
    context_->voiceTimestamp.reset();
    // This equals 2 minus the pitch, so a higher voice gets a smaller ratio: pitch 1.2 gives 0.8.
    context_->voiceRatio = 1 - (context_->pitch - 1);
    if (!pilot_->hasVoice(voice))
        return;
    const auto row = std::ranges::find(VOICES, voice, &VoiceRow::voice);
    double pitch = options.pitch.value_or(1);
    // An explicit pitch replaces the default greeting pitch and does not multiply it: no pitch
    // gives 1.75, pitch 1 gives 1.65 and pitch 2 gives 3.3.
    if (voice == Voice::voiceE)
        pitch = options.pitch ? GREETING_PITCH_FACTOR * *options.pitch : GREETING_PITCH;
    playSound(row->sound, {.channel = options.channel, .pitch = pitch});
    subscribeToLoop(std::string(SPEAK_LOOP),
                    [this, voice](const FrameEvent& event) { pilot_->voice(voice, event); });
}

void Character::setExpression(Expression expression) {
    pilot_->setExpression(expression);
}

void Character::lookAt(Vec2 point, double focus) {
    pilot_->lookAt(point, focus);
}

void Character::showShip() {
    ship_->setTransparency(1);
}

void Character::hideShip() {
    ship_->setTransparency(0);
}

void Character::showPilot() {
    pilot_->setTransparency(1);
}

void Character::hidePilot() {
    pilot_->setTransparency(0);
}

void Character::setScale(double scale) {
    characterScale_ = scale;
    const double cs = scale;
    // Widths are treated as unscaled and multiplied by the scale below. With a hull of 100, a
    // pilot of 60 and scale 0.5, the first engine gets thickness 37.5, thickness range 6.25 and
    // emission range 12.5 by 7.5.
    const double w = ship_->getWidth();
    const double pw = pilotWidth();
    auto& engine1 = emitters_.boostEngine1;
    engine1.thickness = 0.75 * w * cs;
    engine1.thicknessRange = 0.125 * w * cs;
    engine1.emissionRange = {0.25 * w * cs, 0.25 * pw * cs};
    auto& engine2 = emitters_.boostEngine2;
    engine2.thickness = 0.75 * w * cs;
    engine2.thicknessRange = 0.125 * w * cs;
    engine2.emissionRange = {0.5 * w * cs, 0.25 * pw * cs};
    engine2.emissionDistance = 0.5 * w * cs;
    // Puts back only the fields named here; colour, alpha, particle and the rest keep what the
    // last effect wrote.
    auto& generic = emitters_.generic;
    generic.minRange = 0;
    generic.maxRange = 0.5 * services_.display.contentHeight() * cs;
    generic.thickness = w * cs;
    generic.thicknessRange = 0;
    generic.easing = easing::linear;
    generic.spinEasing = easing::linear;
    generic.rotation = true;
    // Only the hull is scaled. The particle layers are its siblings, which is why the sizes above
    // carry the scale themselves.
    ship_->setXScale(cs);
    ship_->setYScale(cs);
}

void Character::setBW(bool blackAndWhite) {
    // The flag must change before the parts refresh, since processColor reads it when they ask for
    // their colours.
    blackAndWhite_ = blackAndWhite;
    pilot_->refreshColors();
    ship_->refreshColors();
}

void Character::setEngineColor(Color color) {
    colors_[static_cast<std::size_t>(PowerKind::engine)] = color;
    // Only the first engine's trail takes the colour. Calling setPowerColor for the engine changes
    // the table alone.
    emitters_.boostEngine1.variation = color;
}

void Character::setPowerColor(PowerKind kind, Color color) {
    colors_[static_cast<std::size_t>(kind)] = color;
}

// Particles.

void Character::emit(const EmitterSettings& settings, DisplayObject& layer, Vec2 at) {
    particles_.emit(settings, layer, at);
}

void Character::adaptRangeToSpeed() {
    double k = 1;
    // The factor grows with the square of the speed: world speed gives 0.25 and twice that gives
    // 1, the same as when no speed is set.
    if (speed)
        k = 0.25 * std::pow(*speed / parameters::WORLD_SPEED, 2);
    k *= characterScale_;
    const double height = services_.display.contentHeight();
    // With a content height of 400, scale 1 and world speed, the trails reach from 25 to 50.
    for (auto* engine : {&emitters_.boostEngine1, &emitters_.boostEngine2}) {
        engine->minRange = 0.25 * height * k;
        engine->maxRange = 0.5 * height * k;
    }
    // The lean grows slowly from 90 degrees and stops at 160, a cap reached once k is about 64.
    // The spread is always 30 degrees.
    const double angle = std::min(160.0, 90 + 1.1 * k);
    emitters_.propulsion.startAngle = angle;
    emitters_.propulsion.endAngle = angle + 30;
    // A hull 100 wide at scale 1 and world speed gives 100.5, so the exhaust reaches from 100.5 to
    // 301.5.
    const double d = ship_->getWidth() * characterScale_ + 2 * k;
    emitters_.propulsion.minRange = d;
    emitters_.propulsion.maxRange = 3 * d;
}

void Character::propulsion(int puffs) {
    // Must run first: it sets the angles and ranges of the exhaust record, which the lines below
    // leave untouched.
    adaptRangeToSpeed();
    const double t = 0.5 * ship_->getWidth() * characterScale_;
    // Less energy darkens the variation colour: 0.4 gives a grey of 102, while full or unset
    // energy gives 255, equal to the white base.
    const double e = energy ? 255 * *energy : 255;
    auto& puff = emitters_.propulsion;
    puff.thickness = t;
    puff.thicknessRange = 0.25 * t;
    puff.initScale = 1;
    puff.endScale = 0;
    puff.initAlpha = 0.5;
    puff.endAlpha = 1;
    puff.duration = 400;
    puff.particle = pilot_->propulsion;
    puff.color = WHITE;
    puff.variation = Color{e, e, e};
    puff.emissionDistance = 0;
    puff.spin = 0.5;
    puff.easing = easing::linear;
    puff.spinEasing = easing::linear;
    puff.rotation = false;
    const Vec2 exhaust{0, 0.1 * ship_->getHeight() * characterScale_};
    // A count of zero or less sends nothing, though the record has still been updated.
    for (int i = 0; i < puffs; ++i)
        emit(puff, *back_, exhaust);
}

// The layers stay in the tree after this, and emissions after a reset go into them again.
void Character::cleanParticleLayers() {
    back_->dispose();
    front_->dispose();
}

void Character::sweepOwnerLayer(void (DisplayObject::*what)()) {
    // The owner's layer is held weakly, so it may be gone by now; then there is nothing to sweep.
    DisplayObject* layer = particleLayer_.get();
    if (!layer)
        return;
    // The owner's layer may be a group of other things, whose particle layers alone are ours.
    auto* group = dynamic_cast<Group*>(layer);
    if (!group) {
        (layer->*what)();
        return;
    }
    for (DisplayObject* child : group->children())
        if (dynamic_cast<ParticleLayer*>(child))
            (child->*what)();
}

void Character::sweepLayers(void (DisplayObject::*what)()) {
    sweepOwnerLayer(what);
    (back_->*what)();
    (front_->*what)();
}

// The life of the figure.

void Character::restExpression() {
    // Unset energy counts as enough and gives the calm face.
    setExpression(energy && *energy <= LOW_ENERGY ? Expression::worried : Expression::calm);
}

void Character::reset() {
    if (disposed_)
        return;
    sweepOwnerLayer(&DisplayObject::dispose);
    cleanParticleLayers();
    // This drops the idle loop along with the effects, so play("stand") has to come at the end to
    // start it again.
    loops_.clear();
    colors_.fill(UNSET_POWER_COLOR);
    stopBoost();
    stopShield();
    stopCloak();
    stopMagnet();
    stopCrystal();
    stopRegeneration();
    pilot_->reset();
    ship_->reset();
    play("stand");
}

void Character::pause() {
    if (disposed_)
        return;
    sweepLayers(&DisplayObject::pause);
    // The handles stay in the map, which is how resume finds the same sounds.
    for (auto& [id, handle] : sounds_)
        handle.pause();
    deafen();
}

void Character::resume() {
    if (disposed_)
        return;
    sweepLayers(&DisplayObject::resume);
    for (auto& [id, handle] : sounds_)
        handle.resume();
    listen();
}

void Character::dispose() {
    if (disposed_)
        return;
    loops_.clear();
    pilot_->dispose();
    deafen();
    ship_->dispose();
    // A figure taken away mid-effect leaves no looping power sound, voice or alarm behind.
    onHit_ = false;
    // Starts again from the first entry each time, because stopSound erases it and would
    // invalidate a running iterator. With onHit_ already false, an alarm listener called during
    // this returns without changing the face or the hull.
    while (!sounds_.empty())
        stopSound(sounds_.begin()->first);
    cleanParticleLayers();
    disposed_ = true;
}

// Reactions.

void Character::onHit() {
    // A hit during a running alarm is ignored, so the alarm is neither restarted nor prolonged.
    if (onHit_ || disposed_)
        return;
    // The listener carries its own copy of this number, so that alarmEnded can match the ending
    // sound to its reaction.
    const int reaction = ++hitReaction_;
    playSound("DAMAGEALARM_SOUND_INDEX",
              {.listener = guarded([this, reaction] { alarmEnded(reaction); })});
    setExpression(Expression::wow);
    ship_->alarmOn();
    onHit_ = true;
}

void Character::alarmEnded(int reaction) {
    // The end of an alarm that a capture cut short must not end a later reaction.
    if (!onHit_ || reaction != hitReaction_)
        return;
    onHit_ = false;
    restExpression();
    ship_->alarmOff();
}

void Character::onProtectedHit() {
    // The generic record is shared between effects, so values left by another one are overwritten
    // here. The circle grows from a quarter to full size while it fades out.
    auto& ring = emitters_.generic;
    ring.thickness = 3 * ship_->getWidth() * characterScale_;
    ring.initScale = 0.25;
    ring.endScale = 1;
    ring.initAlpha = 1;
    ring.endAlpha = 0;
    ring.duration = SHIELD_PERIOD;
    ring.minRange = 1;
    ring.maxRange = 30;
    // An empty name makes the sink draw a circle in place of a sheet frame.
    ring.particle.clear();
    ring.color = powerColor(PowerKind::shield);
    ring.variation.reset();
    ring.emissionDistance = 0;
    ring.startAngle = 0;
    ring.endAngle = 360;
    ring.spin = 0;
    ring.thicknessRange = 0;
    ring.easing = easing::linear;
    ring.spinEasing = easing::linear;
    ring.rotation = true;
    emit(ring, *back_);
}

void Character::captured() {
    sweepOwnerLayer(&DisplayObject::dispose);
    // With the flag cleared, the alarm's end no longer calls restExpression, so the sad face
    // stays.
    onHit_ = false;
    setExpression(Expression::sad);
    const auto& display = services_.display;
    // Content of 480 by 320 gives the point (72, 320); saved uses the same x with y at 0.
    lookAt({0.15 * display.contentWidth(), display.contentHeight()}, 50);
}

void Character::destroyed() {
    sweepOwnerLayer(&DisplayObject::dispose);
    onHit_ = false;
}

// After destroyed has cleared onHit_, alarmEnded leaves the hull's alarm on, so a rescue from that
// state turns it off here.
void Character::saved(Rescue how) {
    if (how == Rescue::captured)
        playSound("CHARTELEPORT_SOUND_INDEX");
    else
        ship_->alarmOff();
    setExpression(Expression::calm);
    lookAt({0.15 * services_.display.contentWidth(), 0}, 50);
}

} // namespace wobbletrek
