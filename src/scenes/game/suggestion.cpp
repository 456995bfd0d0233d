/*
 * Builds two kinds of on-screen text, the fading advice of a run and the captioned tip, each as
 * shadowed lines over a dark rounded plate scaled to fit the screen. For the first, showSuggestion
 * and showCondition lead to setText, which rebuilds the group and then places it, while one stored
 * fade and one timer hold whatever is still pending. Whoever starts a new text must cancel both,
 * or an older callback would replace or hide it later. The tip has no fades: its update rebuilds
 * everything and moves the rotation on by one.
 */
#include "scenes/game/suggestion.h"

#include "engine/display/display.h"
#include "progress/gamestate.h"
#include "scenes/game/legible.h"
#include "scenes/game/tuning.h"
#include "shell/database.h"
#include "shell/shadow_text.h"
#include "shell/transition.h"
#include "shell/translation.h"
#include "shell/utils.h"

#include <algorithm>
#include <vector>

namespace wobbletrek::game {
namespace {

constexpr std::string_view LINE_BREAK = "\\n";
constexpr std::size_t MOST_LINES = 2;
/// The text is never taller than this share of the screen, nor wider than this share.
constexpr double MOST_HEIGHT = 0.15;
constexpr double MOST_WIDTH = 0.94;
constexpr double TUTORIAL_Y = 0.2;

constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
/// The header's top, and the widest it may be, as shares of the screen.
constexpr double HEADER_TOP = 0.05;
constexpr double HEADER_MOST_WIDTH = 0.825;
/// The tip's plate reaches this share of the caption's height round its words.
constexpr double PLATE_PADDING = 0.3;
constexpr double PLATE_OPACITY = 0.5;
/// The tip's lines stand this share of a line's height apart: with their deep shadows any
/// closer and one line's tails touch the next one's heads.
constexpr double LINE_STEP = 0.8;

} // namespace

// The group starts at opacity 0 (setTransparency takes an opacity here), so the first
// showSuggestion fades straight in without a fade-out before it.
SuggestionText::SuggestionText(Display& display, Group& parent, Translation& translation,
                               Transition& transition, Timers& timers)
    : display_(display), translation_(translation), transition_(transition), timers_(timers) {
    Group& group = display.newGroup(parent);
    group.setTransparency(0);
    group_ = Weak<Group>(group);
    place();
}

// An emptied group has no plate either, so the subtraction gives -1 and is held at 0.
int SuggestionText::lines() const {
    const Group* group = group_.get();
    // All but the plate.
    return group ? std::max(0, group->numChildren() - 1) : 0;
}

// Rebuilds the lines from nothing at scale 1, because the sizes measured below must not carry the
// shrinking of the text before. An empty or too long text leaves the group bare, text_ empty and
// the position as it was.
void SuggestionText::setText(std::string_view text) {
    Group* group = group_.get();
    if (!group)
        return;
    group->removeAll();
    group->scale(1);
    text_.clear();
    const std::vector<std::string> pieces = utils::split(text, LINE_BREAK);
    if (text.empty() || pieces.size() > MOST_LINES)
        return;
    text_ = std::string(text);
    std::vector<ShadowText*> shown;
    double tallest = 0;
    for (const std::string& piece : pieces) {
        ShadowText& line = translation_.newText(*group, piece, FONT_SIZE);
        line.setColor(WHITE);
        makeLegible(line);
        tallest = std::max(tallest, line.getHeight());
        shown.push_back(&line);
    }
    // Line n a little less than a line below line n - 1, the pair centred on the group's origin.
    const double step = tallest * LINE_SPACING;
    // With a tallest line of 20 the step is 15, so two lines stand at -7.5 and 7.5 and the block
    // is 35 high; a single line stands at 0.
    const double first = -step * static_cast<double>(shown.size() - 1) / 2;
    double width = 0;
    for (std::size_t n = 0; n < shown.size(); ++n) {
        shown[n]->setPosition(0, first + step * static_cast<double>(n));
        width = std::max(width, shown[n]->getWidth());
    }
    const double height = step * static_cast<double>(shown.size() - 1) + tallest;
    // The same dark plate as the tip's: hints stand over pale sky and snow as well as over hills.
    const Box words = group->localBounds();
    // The words are measured before the plate joins the group, otherwise the plate would count
    // towards its own size. Padding is twice as wide at the sides as above and below.
    const double pad = PLATE_PADDING * tallest;
    Rect& plate = display_.newRoundedRect(*group, words.left - 2 * pad, words.top - pad,
                                          words.width + 4 * pad, words.height + 2 * pad, 2 * pad);
    plate.setColor(WORDS_INK);
    plate.setTransparency(PLATE_OPACITY);
    // Child 1 is the rearmost, so this puts the plate behind the lines; it was created last and
    // would cover them.
    group->insert(1, plate);
    const double W = display_.contentWidth(), H = display_.contentHeight();
    // The limits apply to the words, not the plate, and the text is never enlarged. A block 35
    // high on a screen 200 high may take 30, which gives a scale of about 0.86. Placing comes
    // afterwards since it reads this scale.
    group->scale(std::min({1.0, MOST_HEIGHT * H / height, MOST_WIDTH * W / width}));
    place();
}

void SuggestionText::placeForTutorial(bool tutorial) {
    tutorial_ = tutorial;
    place();
}

// The words stay in the group and in text_; only the opacity drops. At opacity 0 the next
// showSuggestion skips its fade-out.
void SuggestionText::hide() {
    closeTimer_.cancel();
    if (fade_) {
        transition_.cancel(*fade_);
        fade_.reset();
    }
    if (Group* group = group_.get())
        group->setTransparency(0);
}

// Local bounds ignore the group's own scale, hence the multiplication. On a screen 320 high the
// margin is 3.2, so a text reaching 20 below its origin is set at y 296.8.
void SuggestionText::place() {
    Group* group = group_.get();
    if (!group)
        return;
    const double W = display_.contentWidth(), H = display_.contentHeight();
    if (tutorial_) {
        group->setPosition(W / 2, TUTORIAL_Y * H);
        return;
    }
    // Its bottom one margin above the screen's bottom edge.
    const double bottom =
        group->numChildren() > 0 ? group->localBounds().bottom() * group->getYScale() : 0;
    group->setPosition(W / 2, H - hudMargin(H) - bottom);
}

// A visible text, even one halfway through a fade, is first faded out, and the new one is built
// only when that ends. The view is copied into a string because the caller's characters may be
// gone by then.
void SuggestionText::showSuggestion(std::string_view text, std::optional<Millis> ms) {
    closeTimer_.cancel();
    Group* group = group_.get();
    if (!group)
        return;
    if (fade_) {
        transition_.cancel(*fade_);
        fade_.reset();
    }
    if (group->getTransparency() <= 0) {
        fadeIn(std::string(text), ms);
        return;
    }
    fade_ = transition_.to(
        *group,
        {.time = FADE, .alpha = 0, .onComplete = guarded([this, next = std::string(text), ms] {
                                       fade_.reset();
                                       fadeIn(next, ms);
                                   })});
}

// Skips the fade-out of a present text and replaces it outright. The whole run takes 250 ms in,
// 5000 held and 250 out; the second transition takes over fade_, so a hide or a new text during
// the hold still cancels it. Afterwards text_ keeps the condition.
void SuggestionText::showCondition(std::string_view text) {
    closeTimer_.cancel();
    Group* group = group_.get();
    if (!group)
        return;
    if (fade_)
        transition_.cancel(*fade_);
    group->setTransparency(0);
    setText(text);
    fade_ = transition_.to(*group, {.time = FADE,
                                    .alpha = CONDITION_OPACITY,
                                    .transition = easing::outQuad,
                                    .onComplete = guarded([this] {
                                        fade_ = transition_.to(
                                            *group_.get(),
                                            {.time = FADE,
                                             .delay = CONDITION_HOLD,
                                             .alpha = 0,
                                             .onComplete = guarded([this] { fade_.reset(); })});
                                    })});
}

// The closing timer starts only once the fade-in is complete: with ms at 2000 the clearing begins
// 2250 ms after this call. No value, 0 or less leaves the text up until something replaces it.
void SuggestionText::fadeIn(std::string text, std::optional<Millis> ms) {
    Group* group = group_.get();
    if (!group)
        return;
    group->setTransparency(0);
    setText(text);
    fade_ = transition_.to(*group, {.time = FADE,
                                    .alpha = 1,
                                    .transition = easing::outQuad,
                                    .onComplete = guarded([this, ms] {
                                        fade_.reset();
                                        if (ms && *ms > 0)
                                            closeTimer_ = timers_.performWithDelay(
                                                *ms, guarded([this] { showSuggestion(""); }));
                                    })});
}

SuggestionHeader::SuggestionHeader(Display& display, Group& parent, Translation& translation,
                                   GameState& gamestate, Database& database)
    : display_(display), translation_(translation), gamestate_(gamestate), database_(database) {
    group_ = Weak<Group>(display.newGroup(parent));
    update();
}

int SuggestionHeader::lines() const {
    const Group* group = group_.get();
    // All but the plate and the caption.
    return group ? std::max(0, group->numChildren() - 2) : 0;
}

void SuggestionHeader::update() {
    Group* group = group_.get();
    if (!group)
        return;
    group->removeAll();
    // The content bounds read below include the group's own scale and position, so both go back to
    // neutral before anything is measured.
    group->scale(1);
    group->setPosition(0, 0);
    ShadowText& caption = translation_.newText(
        *group, translation_.getLocalizedString("suggestion_header"), CAPTION_SIZE);
    caption.setColor(GOLD);
    makeLegible(caption);

    const std::vector<std::string> keys = gamestate_.getSuggestions();
    if (!keys.empty()) {
        const int count = static_cast<int>(keys.size());
        // Turns the last number into the next one, counted from 1 and wrapped: with five tips, 4
        // gives 5, 5 gives 1, and -1 gives 5. The double remainder keeps a negative number in
        // range.
        const int next = ((gamestate_.getLastSuggestion() % count) + count) % count + 1;
        // The saved number keeps growing while the one in memory is wrapped. With an unchanged
        // count they agree on the next tip: of five, a saved 6 and a remembered 1 both lead to 2.
        // Both advance before the length check, so a tip too long to show does not block the
        // rotation.
        database_.exec("UPDATE configuration SET value = CAST(value AS INTEGER) + 1 "
                       "WHERE name = 'last_suggestion'");
        gamestate_.setLastSuggestion(next);
        const std::vector<std::string> pieces = utils::split(
            translation_.getLocalizedString(keys[static_cast<std::size_t>(next - 1)]), LINE_BREAK);
        if (pieces.size() <= MOST_LINES) {
            for (std::size_t n = 0; n < pieces.size(); ++n) {
                ShadowText& line = translation_.newText(*group, pieces[n], LINE_SIZE);
                line.setColor(WHITE);
                makeLegible(line);
                line.setY(0.75 * caption.getHeight() +
                          static_cast<double>(n) * LINE_STEP * line.getHeight());
            }
        }
    }
    // A dark plate under the tip: the top of the screen is bright sky on some levels, at
    // any hour.
    const Box words = group->contentBounds();
    const double pad = PLATE_PADDING * caption.getHeight();
    Rect& plate = display_.newRoundedRect(*group, words.left - 2 * pad, words.top - pad,
                                          words.width + 4 * pad, words.height + 2 * pad, 2 * pad);
    plate.setColor(WORDS_INK);
    plate.setTransparency(PLATE_OPACITY);
    group->insert(1, plate);
    const double W = display_.contentWidth(), H = display_.contentHeight();
    // Measured with the plate included, so here the width limit holds for the plate as well as the
    // words.
    const Box bounds = group->contentBounds();
    if (bounds.width > 0)
        group->scale(std::min(1.0, HEADER_MOST_WIDTH * W / bounds.width));
    // Its top centre at the top of the screen, a little down.
    const Box shown = group->contentBounds();
    // The bounds are read again after scaling. On a 480 by 320 screen, bounds centred on 0 with
    // their top at -12 put the group at 240, 28.
    group->setPosition(W / 2 - (shown.left + shown.width / 2), HEADER_TOP * H - shown.top);
}

} // namespace wobbletrek::game
