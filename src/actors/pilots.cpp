/*
 * Assembles a pilot from a design table and animates its face frame by frame. The constructor
 * builds the back body layers, eyes, mouth and front layers in that order, which is also their
 * drawing order. Each mouth exists twice, at rest and speaking: showImages() picks the row that
 * fits a face, showSpeaking() picks the set, and a mouth is seen only where both agree. Blinks and
 * voices change the picture without touching context_.lastExpression, which setExpression()
 * records, so they can return to the right face.
 */
#include "actors/pilots.h"

#include "engine/display/texture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace wobbletrek {
namespace {

/// The odds, each frame, that a standing pilot blinks, and how long the blink lasts.
constexpr double BLINK_CHANCE = 0.015;
constexpr Millis BLINK_TIME = 100;
// The X scale of the first body layer, as a share of the sheet's density factor, while a blink
// lasts.
constexpr double BLINK_SQUEEZE = 0.9925;
/// The mouth's bob: its height in units and its rate per millisecond.
constexpr double BOB_HEIGHT = 0.3;
// One full bob takes 2 pi / 0.004, about 1571 ms.
constexpr double BOB_RATE = 0.004;

/// The mouths of every pilot, but for the two places that pilots 2 and 3 move.
constexpr std::array<MouthRow, 4> MOUTH{{
    {"scared,wow", 2, {0, 0}, 4, {-0.03, 0}},
    {"sad,disappointed", 6, {0, -0.1}, 3, {0, 0}},
    {"serious,worried,angry,shy", 2, {0, -0.1}, 7, {0, 0}},
    {"happy,evil,calm", 5, {0, -0.1}, 1, {0, 0}},
}};

// Works on a copy, so MOUTH stays as it is for the other pilots. Rows count from 0 here.
constexpr std::array<MouthRow, 4> moved(std::array<MouthRow, 4> rows, std::size_t row,
                                        Vec2 restingAt) {
    rows[row].restingAt = restingAt;
    return rows;
}

// Pilot 1 is entry 0. faceAfter counts the body layers that go behind the face, and tint is an
// index into the same pilot's tints. sizedBy counts from 1 and must not exceed faceAfter: the eyes
// are built before the front layers, so a later layer cannot be measured and the radius becomes 0.
const std::array<PilotDesign, PILOT_COUNT> PILOTS{{
    {.propulsion = "cloud",
     .shipId = 1,
     .primary = {100, 150, 255},
     .secondary = {255, 255, 0},
     .pitch = 1,
     .bodySheet = 1,
     .mouthSheet = 1,
     .body = {{.frame = 1, .at = {-0.01, -0.185}, .tint = 0},
              {.frame = 2, .at = {-0.01, -0.425}},
              {.frame = 3, .at = {0, 0}, .tint = 0},
              {.frame = 4, .at = {0.075, 0.05}}},
     .faceAfter = 4,
     .eyes = {},
     .mouth = MOUTH,
     .tints = {{200, 255, 50}}},
    {.propulsion = "heart",
     .shipId = 2,
     .primary = {150, 255, 255},
     .secondary = {255, 0, 255},
     .pitch = 1.25,
     .bodySheet = 2,
     .mouthSheet = 2,
     .body = {{.frame = 1, .at = {0, 0.25}, .tint = 0},
              {.frame = 2, .at = {-0.01, -0.2}, .tint = 0},
              {.frame = 3, .at = {0, 0}, .tint = 0},
              {.frame = 4, .at = {0, -0.075}},
              {.frame = 5, .at = {-0.015, -0.2}, .tint = 0}},
     .faceAfter = 4,
     .eyes = {.gender = EyeGender::female, .spacing = 1.47},
     .mouth = moved(MOUTH, 0, {0, -0.1}),
     .tints = {{255, 100, 200}}},
    {.propulsion = "cloud",
     .shipId = 3,
     .primary = {255, 150, 0},
     .secondary = {200, 200, 200},
     .pitch = 0.95,
     .bodySheet = 1,
     .mouthSheet = 1,
     .body = {{.frame = 1, .at = {-0.01, -0.1}, .tint = 0},
              {.frame = 2, .at = {-0.01, -0.25}, .xScale = 1.5},
              {.frame = 3, .at = {0, 0}, .xScale = 1.05, .tint = 0}},
     .faceAfter = 3,
     .eyes = {.pair = false, .radius = 0.235, .sizedBy = 3, .border = 0.075, .at = {0.1, -0.25}},
     .mouth = moved(MOUTH, 2, {0, 0}),
     .mouthXScale = 1.1,
     .tints = {{175, 220, 255}}},
    {.propulsion = "ninja",
     .shipId = 4,
     .primary = {200, 0, 20},
     .secondary = {200, 200, 200},
     .pitch = 1,
     .bodySheet = 3,
     .mouthSheet = 1,
     .body = {{.frame = 1, .at = {0, 0}, .tint = 0},
              {.frame = 2, .at = {0.34, 0.1}, .tint = 1},
              {.frame = 3, .at = {-0.05, -0.25}, .tint = 1}},
     .faceAfter = 1,
     .eyes = {.pair = false,
              .radius = 0.225,
              .sizedBy = 1,
              .border = 0.075,
              .at = {0.32, -0.4},
              .angle = -3},
     .mouth = MOUTH,
     .mouthAt = {0.22, 0.275},
     .tints = {{255, 200, 200}, {255, 220, 0}},
     .blinkSqueezes = false,
     .mouthBobs = false},
}};

/// One stretch of a voice: the mouth's state below an upper bound of the phase.
struct VoiceStep {
    // An exclusive bound: a phase equal to it belongs to the next step, so the steps of a voice
    // must be in rising order.
    double below;
    MouthState mouth;
};

// Closes each voice's list, so that any finite phase finds a step.
constexpr double END = std::numeric_limits<double>::infinity();
constexpr MouthState OPEN{.speaking = true};
constexpr MouthState SHUT{.speaking = false};

struct VoiceDesign {
    Millis duration;
    std::vector<VoiceStep> steps;
};

// Indexed by the numeric value of Voice, so the rows must follow the order of its enumerators and
// a new voice needs a row here.
const std::array<VoiceDesign, 5> VOICES{{
    {550, {{0.15, OPEN}, {0.375, SHUT}, {0.9, OPEN}, {END, SHUT}}},
    {750, {{0.15, OPEN}, {0.2, SHUT}, {0.9, OPEN}, {END, SHUT}}},
    {1500,
     {{0.1, OPEN},
      {0.25, SHUT},
      {0.35, OPEN},
      {0.4, SHUT},
      {0.6, OPEN},
      {0.65, SHUT},
      {0.7, OPEN},
      {0.8, {.speaking = false, .scared = false}},
      {0.9, {.speaking = true, .scared = true}},
      {END, {.speaking = false, .scared = false}}}},
    {1400, {{0.95, OPEN}, {END, SHUT}}},
    {550, {{0.1, SHUT}, {0.7, OPEN}, {END, SHUT}}},
}};

const VoiceDesign& voiceDesign(Voice voice) {
    return VOICES[static_cast<std::size_t>(voice)];
}

std::string sheetNumber(int sheet) {
    return std::to_string(sheet);
}

} // namespace

const PilotDesign& pilotDesign(int pilot) {
    // Numbers outside the table are pulled to its nearest end: 0 gives the first pilot, and
    // anything above PILOT_COUNT gives the last.
    return PILOTS[static_cast<std::size_t>(std::clamp(pilot, 1, PILOT_COUNT) - 1)];
}

SheetOptions bodySheet(int sheet) {
    return {.data = "app.sprites.characters.bodies." + sheetNumber(sheet) + ".sprite",
            .image = "media/images/universal/sprites/characters/bodies/" + sheetNumber(sheet) +
                     "/sprite",
            .width = sheet == 2 ? 256 : 128,
            .height = 256};
}

SheetOptions mouthSheet(int sheet) {
    return {.data = "app.sprites.characters.mouths." + sheetNumber(sheet) + ".sprite",
            .image = "media/images/universal/sprites/characters/mouths/" + sheetNumber(sheet) +
                     "/sprite",
            .width = 64,
            .height = 256};
}

Millis voiceDuration(Voice voice) {
    return voiceDesign(voice).duration;
}

MouthState mouthAt(Voice voice, double phase) {
    // The first bound above the phase wins. In the first voice 0.1 is open, 0.15 is already shut
    // and 0.5 is open again.
    for (const VoiceStep& step : voiceDesign(voice).steps)
        if (phase < step.below)
            return step.mouth;
    // Reached only by a phase that is infinite or not a number, since neither is below END.
    return SHUT;
}

Pilot::Pilot(CharacterContext& context)
    : context_(context), design_(pilotDesign(context.identifier)) {
    propulsion = std::string(design_.propulsion);
    shipId = design_.shipId;
    // A custom colour replaces only the primary one; the secondary comes from the design.
    shipColors = ShipColors{.primary = context.customColor.value_or(design_.primary),
                            .secondary = design_.secondary};
    context.pitch = design_.pitch;

    const FigureServices& services = context.services;
    bodySheet_ = services.sprites.grabSheet(bodySheet(design_.bodySheet));
    mouthSheet_ = services.sprites.grabSheet(mouthSheet(design_.mouthSheet));
    if (bodySheet_)
        bodyDensity_ = 1.0 / bodySheet_->density();
    if (mouthSheet_)
        mouthDensity_ = 1.0 / mouthSheet_->density();

    // Pilot 2 has five body layers and a faceAfter of 4, so its fifth layer is drawn over the
    // face. The smaller value keeps both buildBody() ranges inside the list.
    const std::size_t face = std::min(design_.faceAfter, design_.body.size());
    buildBody(0, face);
    buildEyes();
    buildMouth();
    buildBody(face, design_.body.size());
    // Comes last because the front layers need their tints too.
    refreshColors();
}

Image* Pilot::frameImage(Group& parent, const std::optional<SpriteSheet>& sheet, int frame,
                         double density) {
    if (!sheet || !sheet->sheet() || frame > sheet->sheet()->frameCount())
        return nullptr;
    Image& image = context_.services.display.newImage(parent, sheet->sheet(), frame);
    image.scale(density);
    return &image;
}

void Pilot::buildBody(std::size_t from, std::size_t to) {
    for (std::size_t index = from; index < to; ++index) {
        const BodyLayer& layer = design_.body[index];
        Image* image = frameImage(*this, bodySheet_, layer.frame, bodyDensity_);
        // A null is stored as well, so that body_[i] stays paired with design_.body[i];
        // bodyLayer() and refreshColors() rely on that.
        body_.push_back(image);
        if (!image)
            continue;
        const double width = image->getWidth() * bodyDensity_;
        // Replaces the X scale that frameImage() set; the Y scale keeps the plain density factor.
        image->setXScale(bodyDensity_ * layer.xScale);
        // Both offsets are shares of the width, the vertical one included: {-0.01, -0.185} on a
        // layer 100 units wide is (-1, -18.5).
        image->setPosition(layer.at.x * width, layer.at.y * width);
    }
}

void Pilot::buildEyes() {
    const PilotEyes& look = design_.eyes;
    Display& display = context_.services.display;
    eyeGroup_ = &display.newGroup(*this);
    const std::size_t sizedBy = static_cast<std::size_t>(look.sizedBy - 1);
    // body_ holds only the layers behind the face at this point. A sizedBy of 0 wraps to a huge
    // index and fails the same test as one that is too large.
    const Image* measure = sizedBy < body_.size() ? body_[sizedBy] : nullptr;
    const double radius = look.radius * (measure ? measure->getWidth() * bodyDensity_ : 0);
    const EyeSide sides[] = {EyeSide::left, EyeSide::right};
    const int count = look.pair ? 2 : 1;
    for (int which = 0; which < count; ++which) {
        Eye& eye =
            eyeGroup_->add<Eye>(display, context_.services.density, radius,
                                EyeOptions{.type = look.pair ? sides[which] : EyeSide::center,
                                           .gender = look.gender,
                                           .borderColor = BLACK,
                                           .borderWidth = look.border * radius});
        eye.setReferencePoint(ReferencePoint::center);
        // The second eye is spaced by the width of the first, which is in eyes_ by then: a spacing
        // of 1.47 and a width of 20 put it at x = 29.4.
        eye.setPosition(which == 0 ? 0 : look.spacing * eyes_.front()->getWidth(), 0);
        // A rebuilt pilot takes up the face that the context remembers.
        eye.setExpression(context_.lastExpression);
        eyes_.push_back(&eye);
    }
    // Centred once the eyes are in, so that the position and angle below apply to the middle of
    // the pair.
    eyeGroup_->setReferencePoint(ReferencePoint::center);
    const double width = eyeGroup_->getWidth();
    eyeGroup_->setPosition(look.at.x * width, look.at.y * width);
    eyeGroup_->setAngle(look.angle);
}

// Fills sets_[0] with resting mouths and sets_[1] with speaking ones, and adds both to
// mouthImages_ in turn, row by row. mouthImage() depends on that alternation, so a missing frame
// still takes its place as null.
void Pilot::buildMouth() {
    Display& display = context_.services.display;
    mouthGroup_ = &display.newGroup(*this);
    sets_ = {&display.newGroup(*mouthGroup_), &display.newGroup(*mouthGroup_)};
    const auto place = [this](Image* image, Vec2 at) {
        if (!image)
            return;
        const double width = image->getWidth() * mouthDensity_;
        image->setPosition(at.x * width, at.y * width);
    };
    for (const MouthRow& row : design_.mouth) {
        Image* resting = frameImage(*sets_[0], mouthSheet_, row.restingFrame, mouthDensity_);
        place(resting, row.restingAt);
        mouthImages_.emplace_back(resting, row.expression);
        Image* speaking = frameImage(*sets_[1], mouthSheet_, row.speakingFrame, mouthDensity_);
        place(speaking, row.speakingAt);
        mouthImages_.emplace_back(speaking, row.expression);
    }
    for (Group* set : sets_) {
        set->setReferencePoint(ReferencePoint::center);
        set->setPosition(0, 0);
    }
    sets_[1]->setVisibility(false);
    mouthGroup_->setReferencePoint(ReferencePoint::center);
    // Measured before the X scale is set and then kept, because standing() works out the mouth's
    // height from it on each call.
    mouthWidth_ = mouthGroup_->getWidth();
    mouthGroup_->setPosition(design_.mouthAt.x * mouthWidth_, design_.mouthAt.y * mouthWidth_);
    mouthGroup_->setXScale(design_.mouthXScale);
}

Image* Pilot::bodyLayer(int layer) const {
    const auto index = static_cast<std::size_t>(layer - 1);
    // Layers count from 1. The cast turns 0 into a huge index, but the test of layer itself
    // already rejects it.
    return layer >= 1 && index < body_.size() ? body_[index] : nullptr;
}

Image* Pilot::mouthImage(bool speaking, std::size_t row) const {
    // Resting and speaking images alternate: the speaking mouth of row 2 is at 2 * 2 + 1 = 5.
    const std::size_t index = 2 * row + (speaking ? 1 : 0);
    return index < mouthImages_.size() ? mouthImages_[index].first : nullptr;
}

const SpriteSheet* Pilot::sheet(bool mouth) const {
    const auto& held = mouth ? mouthSheet_ : bodySheet_;
    // Gives null both when no sheet was grabbed and when the one held has no picture sheet behind
    // it.
    return held && held->sheet() ? &*held : nullptr;
}

void Pilot::refreshColors() {
    for (std::size_t index = 0; index < body_.size(); ++index) {
        const auto& tint = design_.body[index].tint;
        if (!tint || !body_[index])
            continue;
        // Starts from the design's tint and not from the colour now on the image, so repeated
        // calls do not process a colour twice.
        const Color color = design_.tints[static_cast<std::size_t>(*tint)];
        body_[index]->setColor(context_.processColor ? context_.processColor(color) : color);
    }
}

void Pilot::lookAt(Vec2 point, double focus) {
    for (Eye* eye : eyes_)
        eye->lookAt(point, focus);
}

// Matches the name as a piece of the row's comma-separated list, so "sad" finds
// "sad,disappointed". A name must therefore not be part of another row's names. One that is in no
// row, such as "relaxed", hides every mouth.
void Pilot::showImages(std::string_view name) {
    for (const auto& [image, family] : mouthImages_)
        if (image)
            image->setVisibility(family.find(name) != std::string_view::npos);
}

// Switches whole groups and leaves the choice made by showImages() as it is in both of them.
void Pilot::showSpeaking(bool speaking) {
    sets_[0]->setVisibility(!speaking);
    sets_[1]->setVisibility(speaking);
}

void Pilot::setExpression(Expression expression) {
    for (Eye* eye : eyes_)
        eye->setExpression(expression);
    showImages(expressionName(expression));
    // The face that a finished blink and the angry voice go back to.
    context_.lastExpression = expression;
}

// Meant for each frame of standing: a blink that has begun ends only in a later call, or when
// setExpression() gives the eyes a new face.
void Pilot::standing(const FrameEvent& event) {
    const Millis t = event.time;
    Image* squeezed = design_.blinkSqueezes ? bodyLayer(1) : nullptr;
    // No number is drawn while a blink runs. A chance of 0.015 starts one on about every 67th
    // frame without a blink.
    if (!blinkStart_ && context_.services.random.random() < BLINK_CHANCE) {
        // Goes to the eyes directly, since setExpression() would record the blink as the last face
        // and change the mouth.
        for (Eye* eye : eyes_)
            eye->setExpression(Expression::blink);
        if (squeezed)
            squeezed->setXScale(BLINK_SQUEEZE * bodyDensity_);
        blinkStart_ = t;
    } else if (blinkStart_ && t - *blinkStart_ >= BLINK_TIME) {
        for (Eye* eye : eyes_)
            eye->setExpression(context_.lastExpression);
        // The squeezed image is layer 1, so its normal width comes from the first entry of the
        // design.
        if (squeezed)
            squeezed->setXScale(design_.body.front().xScale * bodyDensity_);
        blinkStart_.reset();
    }
    // Worked out afresh from the resting height, so the bob cannot drift: it stays within 0.3
    // units of that height.
    if (design_.mouthBobs)
        mouthGroup_->setY(design_.mouthAt.y * mouthWidth_ + BOB_HEIGHT * std::sin(BOB_RATE * t));
}

void Pilot::voice(Voice which, const FrameEvent& event) {
    const Millis t = event.time;
    const Millis duration = voiceDuration(which);
    const double ratio = context_.voiceRatio;
    // An empty timestamp means a voice that has yet to start. It is stamped below and not cleared
    // here, so calls after the end do no more than shut a mouth that is still open.
    const bool running =
        !context_.voiceTimestamp || *context_.voiceTimestamp + duration * ratio > t;
    if (!running) {
        if (isSpeaking())
            showSpeaking(false);
        return;
    }
    if (!context_.voiceTimestamp)
        context_.voiceTimestamp = t;
    const double phase = (t - *context_.voiceTimestamp) / duration * ratio;
    const MouthState mouth = mouthAt(which, phase);
    // The angry voice shouts with the scared mouth, and falls back to the face between shouts.
    if (which == Voice::voiceC)
        showImages(expressionName(Expression::scared));
    // Has to follow the scared mouth above, which it overrides within the same frame. Only the
    // mouth images change, so the eyes keep their face.
    if (mouth.scared == false)
        showImages(expressionName(context_.lastExpression));
    showSpeaking(mouth.speaking);
}

void Pilot::dispose() {
    if (bodySheet_)
        bodySheet_->dispose();
    if (mouthSheet_)
        mouthSheet_->dispose();
}

std::unique_ptr<PilotFigure> buildPilot(CharacterContext& context) {
    return std::make_unique<Pilot>(context);
}

} // namespace wobbletrek
