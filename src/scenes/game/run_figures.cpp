/*
 * Passes the rules' calls for one flight member on to the Character that the world shows for its
 * record. The record is held weakly and the figure is looked up anew in each call, so no Character
 * pointer outlives a call here. A call that finds no figure is dropped, not stored for later.
 * Positions leave as content coordinates, and moveTo() brings one back by moving the record rather
 * than the figure.
 */
#include "scenes/game/run_figures.h"

namespace wobbletrek::game {

FlyerFigure::FlyerFigure(ParallaxWorld& world, WorldObject& record, int pilot)
    : world_(&world), record_(record), pilot_(pilot) {}

// Null when the record is gone, when it has no display object, or when that object is not a
// Character.
Character* FlyerFigure::character() const {
    const WorldObject* record = record_.get();
    return record ? dynamic_cast<Character*>(record->displayObject()) : nullptr;
}

// Without a figure this gives a default Vec2, which a caller cannot tell from a real position;
// shown() tells the two apart.
Vec2 FlyerFigure::position() const {
    const Character* figure = character();
    return figure ? figure->localToContent() : Vec2{};
}

void FlyerFigure::startShield(Millis duration) {
    if (Character* figure = character())
        figure->startShield(duration);
}
void FlyerFigure::stopShield() {
    if (Character* figure = character())
        figure->stopShield();
}
void FlyerFigure::startCloak(Millis duration) {
    if (Character* figure = character())
        figure->startCloak(duration);
}
void FlyerFigure::stopCloak() {
    if (Character* figure = character())
        figure->stopCloak();
}
void FlyerFigure::startMagnet(Millis duration) {
    if (Character* figure = character())
        figure->startMagnet(duration);
}
void FlyerFigure::stopMagnet() {
    if (Character* figure = character())
        figure->stopMagnet();
}
void FlyerFigure::startCombo(Millis) {
    // The combo's glow lasts as long as the combo; the rules end it.
    if (Character* figure = character())
        figure->startCombo();
}
void FlyerFigure::stopCombo() {
    if (Character* figure = character())
        figure->stopCombo();
}
void FlyerFigure::stopBoost() {
    if (Character* figure = character())
        figure->stopBoost();
}
void FlyerFigure::startCrystal(Color color) {
    if (Character* figure = character())
        figure->startCrystal({.r = color.r, .g = color.g, .b = color.b});
}
void FlyerFigure::stopCrystal() {
    if (Character* figure = character())
        figure->stopCrystal();
}
void FlyerFigure::stopRegeneration() {
    if (Character* figure = character())
        figure->stopRegeneration();
}
void FlyerFigure::lifeCollected() {
    if (Character* figure = character())
        figure->lifeCollected();
}
void FlyerFigure::speak(std::string_view voice) {
    if (Character* figure = character())
        figure->speak(voice);
}
void FlyerFigure::onHit(double) {
    if (Character* figure = character())
        figure->onHit();
}
void FlyerFigure::onProtectedHit(double) {
    if (Character* figure = character())
        figure->onProtectedHit();
}
void FlyerFigure::destroyed() {
    if (Character* figure = character())
        figure->destroyed();
}
void FlyerFigure::setSpeed(double speed) {
    if (Character* figure = character())
        figure->speed = speed;
}

void FlyerFigure::moveTo(Vec2 position) {
    WorldObject* record = record_.get();
    Character* figure = character();
    // The parent is needed for the conversion, and the scale is a divisor below, so it must be
    // present and above zero.
    if (!record || !figure || !figure->parent() || !record->scaling() || *record->scaling() <= 0)
        return;
    // The world draws a record at ((x - camera x) s, -(y - camera y) s) in its own group.
    const Vec2 local = figure->parent()->contentToLocal(position);
    const double s = *record->scaling();
    const Vec3 camera = world_->getCameraPosition();
    // With the camera at (100, 50), s = 0.5 and local = (20, -10), the record moves to (140, 70),
    // which the world draws at (20, -10) again.
    record->move(camera.x + local.x / s, camera.y - local.y / s);
}

} // namespace wobbletrek::game
