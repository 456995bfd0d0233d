#include "scenes/game/suggestion.h"

#include "engine/display/display.h"
#include "scenes/game/tuning.h"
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

} // namespace

SuggestionText::SuggestionText(Display& display, Group& parent, Translation& translation,
                               Transition& transition, Timers& timers)
    : display_(display), translation_(translation), transition_(transition), timers_(timers) {
    Group& group = display.newGroup(parent);
    group.setTransparency(0);
    group_ = Weak<Group>(group);
    place();
}

int SuggestionText::lines() const {
    const Group* group = group_.get();
    return group ? group->numChildren() : 0;
}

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
        line.setShadowAlpha(1);
        tallest = std::max(tallest, line.getHeight());
        shown.push_back(&line);
    }
    // Line n a little less than a line below line n - 1, the pair centred on the group's origin.
    const double step = tallest * LINE_SPACING;
    const double first = -step * static_cast<double>(shown.size() - 1) / 2;
    double width = 0;
    for (std::size_t n = 0; n < shown.size(); ++n) {
        shown[n]->setPosition(0, first + step * static_cast<double>(n));
        width = std::max(width, shown[n]->getWidth());
    }
    const double height = step * static_cast<double>(shown.size() - 1) + tallest;
    const double W = display_.contentWidth(), H = display_.contentHeight();
    group->scale(std::min({1.0, MOST_HEIGHT * H / height, MOST_WIDTH * W / width}));
    place();
}

void SuggestionText::placeForTutorial(bool tutorial) {
    tutorial_ = tutorial;
    place();
}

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

} // namespace wobbletrek::game
