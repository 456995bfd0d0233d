/// The four pilots: one builder over a table of four, each pilot a stack of body frames with code
/// drawn eyes, a mouth that follows the expression and moves while the pilot speaks, and the data
/// from which its hull is built.
#pragma once

#include "actors/character.h"
#include "actors/eye.h"
#include "engine/core/events.h"
#include "engine/display/display.h"
#include "shell/sprites.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace wobbletrek {

inline constexpr int PILOT_COUNT = 4;

/// A body frame in drawing order.
struct BodyLayer {
    int frame = 1;
    /// The centre, in multiples of the layer's own width for x and y alike.
    Vec2 at;
    double xScale = 1;
    /// Which of the pilot's tints, from 0; none leaves the layer as drawn.
    std::optional<int> tint;
};

struct PilotEyes {
    /// A left and a right eye, or one in the centre.
    bool pair = true;
    EyeGender gender = EyeGender::male;
    /// The radius against the width of body layer `sizedBy` (from 1).
    double radius = 0.15;
    int sizedBy = 3;
    /// The border's width against the radius.
    double border = 0.1;
    /// The right eye's centre, in multiples of the left eye's width.
    double spacing = 1.475;
    /// The group's centre, in multiples of its own width, and its turn.
    Vec2 at{0.07, -0.12};
    double angle = 0;
};

/// One family of expressions: its resting and its speaking image.
struct MouthRow {
    /// The names of the family, joined by commas.
    std::string_view expression;
    int restingFrame = 1;
    /// In multiples of the image's own width.
    Vec2 restingAt;
    int speakingFrame = 1;
    Vec2 speakingAt;
};

struct PilotDesign {
    /// A frame name of the particle sheet, for the exhaust.
    std::string_view propulsion = "cloud";
    int shipId = 1;
    Color primary;
    Color secondary;
    double pitch = 1;
    int bodySheet = 1;
    int mouthSheet = 1;
    /// In drawing order; the eyes, then the mouth, go in after the first `faceAfter`.
    std::vector<BodyLayer> body;
    std::size_t faceAfter = 4;
    PilotEyes eyes;
    std::array<MouthRow, 4> mouth;
    /// The mouth group's centre, in multiples of its own width, and its x-scale.
    Vec2 mouthAt{0.0875, 0.35};
    double mouthXScale = 1;
    /// Before the context's process.
    std::vector<Color> tints;
    /// Whether a blink also narrows body layer 1, and whether the mouth bobs.
    bool blinkSqueezes = true;
    bool mouthBobs = true;
};

/// The design of pilot 1 to 4; other numbers are clamped.
const PilotDesign& pilotDesign(int pilot);
/// The body and mouth sheets as `grabSheet` takes them.
SheetOptions bodySheet(int sheet);
SheetOptions mouthSheet(int sheet);

/// What the mouth does at one phase of a voice.
struct MouthState {
    bool speaking = false;
    /// For the angry voice: true shows the scared images, false those of the last expression.
    std::optional<bool> scared;
};
/// How long a voice moves the mouth, before the context's ratio stretches it.
Millis voiceDuration(Voice voice);
/// The mouth at phase `phase`, which runs from 0 to the square of the voice's ratio.
MouthState mouthAt(Voice voice, double phase);

/// A pilot made from its design. It never moves by itself: the hero centres it, seats it in the
/// hull, calls `standing` and the voice each frame and changes its face.
class Pilot : public PilotFigure {
public:
    /// Sets the context's pitch. Every mouth image shows until the first expression.
    explicit Pilot(CharacterContext& context);

    void refreshColors() override;
    void lookAt(Vec2 point, double focus) override;
    /// The eyes take it; a mouth image shows when the name belongs to its family.
    void setExpression(Expression expression) override;
    bool hasStanding() const override { return true; }
    /// Blinks now and then, and bobs the mouth.
    void standing(const FrameEvent& event) override;
    bool hasVoice(Voice) const override { return true; }
    /// Moves the mouth for one frame of a voice; once it has ended, closes the mouth.
    void voice(Voice voice, const FrameEvent& event) override;
    /// Lets go of both sheets; the parts stay until the owner removes the figure.
    void dispose() override;

    const PilotDesign& design() const { return design_; }
    /// Counted from 1 as in the design; null for a frame that the sheet lacked.
    Image* bodyLayer(int layer) const;
    const std::vector<Eye*>& eyes() const { return eyes_; }
    Group& eyeGroup() const { return *eyeGroup_; }
    Group& mouthGroup() const { return *mouthGroup_; }
    bool isSpeaking() const { return sets_[1]->getVisibility(); }
    /// Of one set, in the order of the mouth table; null for a frame that the sheet lacked.
    Image* mouthImage(bool speaking, std::size_t row) const;
    bool isBlinking() const { return blinkStart_.has_value(); }
    /// Null once let go of.
    const SpriteSheet* sheet(bool mouth) const;

private:
    void buildBody(std::size_t from, std::size_t to);
    void buildEyes();
    void buildMouth();
    void showImages(std::string_view name);
    void showSpeaking(bool speaking);
    Image* frameImage(Group& parent, const std::optional<SpriteSheet>& sheet, int frame,
                      double density);

    CharacterContext& context_;
    const PilotDesign& design_;
    std::optional<SpriteSheet> bodySheet_;
    std::optional<SpriteSheet> mouthSheet_;
    /// Frames are shown at 1 / their sheet's density: the figure is in content units, and keeps its
    /// size whichever density a sheet falls back to.
    double bodyDensity_ = 1;
    double mouthDensity_ = 1;
    std::vector<Image*> body_;
    std::vector<Eye*> eyes_;
    Group* eyeGroup_ = nullptr;
    Group* mouthGroup_ = nullptr;
    std::array<Group*, 2> sets_{};
    /// Of both sets, row by row, each resting image before its speaking one.
    std::vector<std::pair<Image*, std::string_view>> mouthImages_;
    double mouthWidth_ = 0;
    std::optional<Millis> blinkStart_;
};

/// Builds pilot `context.identifier`, clamped to 1..4.
std::unique_ptr<PilotFigure> buildPilot(CharacterContext& context);

} // namespace wobbletrek
