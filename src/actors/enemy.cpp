/*
 * Builds a saucer from four sheet layers and an eye inside body_, and fires and bursts through a
 * particle layer it does not own. The constructor leaves the saucer facing right; setDirection()
 * later rewrites the same offsets and scales with the sign turned, so the numbers in both places
 * must agree. layers_ is indexed by frame number less one and holds null for a frame the sheet
 * lacks. shootMissile() and explode() first ask layer_ whether the particle layer still exists,
 * and explode() also gives up once dispose() has dropped blast_.
 */
#include "actors/enemy.h"

#include "engine/display/texture.h"
#include "shell/utils.h"

#include <algorithm>

namespace wobbletrek {
namespace {

constexpr std::array<SaucerColors, SAUCER_TYPES> SAUCERS{{
    {.body = {150, 150, 150}},
    {.body = {100, 200, 0}},
    {.body = {255, 150, 0}},
    {.body = {200, 50, 0}},
    {.body = {150, 50, 200}},
    {.body = {50, 100, 255}},
}};

/// The rim behind the hull, seen from below and faint.
constexpr double RIM_SCALE = 0.75;
constexpr double RIM_ALPHA = 0.35;
// Flattens frames 1 to 3 to 95% of their height; the rim takes RIM_SCALE both ways instead.
constexpr double SQUEEZE = 0.95;
// A share of the hull's width: a hull 200 units wide gets an eye of radius 25.
constexpr double EYE_RADIUS = 0.125;
constexpr double EYE_TILT = 10;
constexpr int BLAST_PARTICLES = 10;

} // namespace

SheetOptions saucerSheet() {
    return {.data = "app.sprites.motherships.1.sprite",
            .image = "media/images/universal/sprites/motherships/1/sprite",
            .width = 256,
            .height = 512};
}

// Type 4 reads entry 3, {200, 50, 0}. The range test settles the index before the cast, since a
// negative number turned into size_t would point far outside the table.
SaucerColors saucerColors(int type) {
    return SAUCERS[static_cast<std::size_t>(type >= 1 && type <= SAUCER_TYPES ? type - 1 : 0)];
}

// The scale carries 1 / density and the offset is a share of the resulting size: a frame 200
// pixels wide on a sheet of density 2 covers 100 units, so at.x = 0.5 puts it at x = 50. factor
// stretches the drawing but does not move it.
Image* placeSaucerLayer(Display& display, Group& parent, const std::optional<SpriteSheet>& sheet,
                        int frame, Vec2 at, Vec2 factor, Color color) {
    if (!sheet || !sheet->sheet() || frame > sheet->sheet()->frameCount())
        return nullptr;
    Image& image = display.newImage(parent, sheet->sheet(), frame);
    const double density = 1.0 / sheet->density();
    image.setXScale(factor.x * density);
    image.setYScale(factor.y * density);
    const Size size = saucerLayerSize(&image, sheet);
    image.setPosition(at.x * size.width, at.y * size.height);
    image.setColor(color);
    return &image;
}

Size saucerLayerSize(const Image* layer, const std::optional<SpriteSheet>& sheet) {
    // Callers may measure a frame that the sheet lacks; they get a default Size and need no null
    // test of their own.
    if (!layer)
        return {};
    const double density = sheet ? 1.0 / sheet->density() : 1;
    return {layer->getWidth() * density, layer->getHeight() * density};
}

// The parameter is moved into options_ first, so the later members have to read options_ and not
// options.
Enemy::Enemy(FigureServices services, EnemyOptions options)
    : services_(services), options_(std::move(options)), layer_(options_.particleLayer),
      colors_(saucerColors(options_.type)), sheet_(services_.sprites.grabSheet(saucerSheet())),
      sounds_(std::make_shared<SoundMap>(services_.mixer)) {
    Display& display = services_.display;
    body_ = &display.newGroup(*this);
    // Later children cover earlier ones, hence the order rim, hull, top, eye, window.
    layers_[3] =
        placeSaucerLayer(display, *body_, sheet_, 4, {-0.01, -0.2}, {-RIM_SCALE, RIM_SCALE}, WHITE);
    if (layers_[3])
        layers_[3]->setTransparency(RIM_ALPHA);
    layers_[2] = placeSaucerLayer(display, *body_, sheet_, 3, {0, 0}, {1, SQUEEZE}, colors_.body);
    layers_[1] =
        placeSaucerLayer(display, *body_, sheet_, 2, {0, -0.105}, {1, SQUEEZE}, colors_.top);
    // Needs frame 3 in layers_ already, because the hull's width sets the radius.
    eye_ = &body_->add<Eye>(display, services_.density, EYE_RADIUS * sizeOf(3).width,
                            EyeOptions{.type = EyeSide::center,
                                       .gender = EyeGender::female,
                                       .borderColor = WHITE,
                                       .borderWidth = 0});
    eye_->setReferencePoint(ReferencePoint::center);
    eye_->setPosition(0.9 * eye_->getWidth(), -0.25 * eye_->getHeight());
    eye_->setYScale(0.9);
    eye_->setRotation(-EYE_TILT);
    layers_[0] = placeSaucerLayer(display, *body_, sheet_, 1, {0.5, -0.045}, {1, SQUEEZE}, BLACK);
    // Centred only after the last layer is in, so that the scale below works around the middle of
    // the whole saucer.
    body_->setReferencePoint(ReferencePoint::center);
    body_->setPosition(0, 0);
    body_->scale(options_.scale);

    // Measured before options_.scale applies: a rim 100 units wide gives u = 10 and a maxRange of
    // 40. explode() replaces the ranges, thickness, alphas and particle, and keeps the duration,
    // colours and spin.
    const double u = 0.1 * sizeOf(4).width;
    blast_ = EmitterSettings{.minRange = 0,
                             .maxRange = 4 * u,
                             .thickness = u,
                             .thicknessRange = 0.1 * u,
                             .duration = 500,
                             .particle = "ninja",
                             .initAlpha = 1,
                             .endAlpha = 1,
                             .color = colors_.body,
                             .variation = scaled(colors_.body, 1.5),
                             .emissionRange = {0.5 * u, 0.5 * u},
                             .spin = 8};
}

void Enemy::lookAt(Vec2 point, double focus) {
    eye_->lookAt(point, focus);
}

void Enemy::setExpression(Expression expression) {
    // expression_ starts empty, so the first call reaches the eye whatever face it asks for.
    if (expression_ == expression)
        return;
    expression_ = expression;
    eye_->setExpression(expression);
}

void Enemy::setDirection(Facing facing) {
    if (facing == facing_)
        return;
    facing_ = facing;
    // Facing left mirrors every layer but the hull; the rim, drawn mirrored, turns back.
    const double side = facing == Facing::left ? -1 : 1;
    // A side of 1 restores the constructor's pose. Facing left, a rim 100 units wide goes from x =
    // -1 to x = 1 and its X scale from -0.75 to 0.75 times density().
    if (Image* rim = layer(4)) {
        rim->setX(-side * 0.01 * sizeOf(4).width);
        rim->setXScale(-side * RIM_SCALE * density());
    }
    if (Image* top = layer(2))
        top->setXScale(side * density());
    eye_->setX(side * 0.9 * eye_->getWidth());
    eye_->setRotation(-side * EYE_TILT);
    if (Image* window = layer(1)) {
        window->setX(side * 0.5 * sizeOf(1).width);
        window->setXScale(side * density());
    }
}

Weak<Missile> Enemy::shootMissile(Vec2 target) {
    FireLayer* fire = layer_.get();
    if (!fire)
        return {};
    const Vec2 from = localToContent();
    const double aim = utils::getAngle(from.x, from.y, target.x, target.y);
    Missile& missile = fire->add<Missile>(
        Missile::Services{services_.runtime, services_.display, services_.random},
        MissileDesign{.trailColor = colors_.body, .angle = 0.0},
        WeaponCallbacks{.check = options_.callbacks.check, .hit = options_.callbacks.hit}, sounds_);
    missile.launch(fire->contentToLocal(from), target, aim);
    return missile;
}

void Enemy::explode() {
    FireLayer* fire = layer_.get();
    if (!fire || !blast_)
        return;
    // options_.scale sits on body_, inside this group; the X scale multiplied in here is the
    // saucer's own.
    const double width = getWidth() * getXScale();
    EmitterSettings blast = *blast_;
    blast.minRange = 0;
    blast.maxRange = width;
    blast.thickness = width;
    blast.thicknessRange = 0.25 * width;
    blast.emissionRange = {0, 0.1 * width};
    blast.startAngle = 0;
    blast.endAngle = 360;
    blast.initAlpha = 1;
    blast.endAlpha = 0;
    blast.particle = "cloud";
    *blast_ = blast;
    const Vec2 at = fire->contentToLocal(localToContent());
    for (int i = 0; i < BLAST_PARTICLES; ++i)
        fire->emit(blast, at);
    fire->explodeMissiles();
    // Transparency counts as opacity: 0 hides the saucer, which stays in its group until the owner
    // removes it.
    setTransparency(0);
}

void Enemy::pause() {
    sounds_->pause();
}

void Enemy::resume() {
    sounds_->resume();
}

void Enemy::dispose() {
    if (sheet_)
        sheet_->dispose();
    eye_->dispose();
    sounds_->dispose();
    blast_.reset();
}

} // namespace wobbletrek
