/*
 * Shows a banner for a level: a happy pilot before turning rays, with up to two lines of text. The
 * constructor builds it all hidden and small, and show() runs it: text and rays first, then a pop
 * to full size, a hold, and a fade whose end stops the rays. A delayed sound runs on a timer
 * beside this. cancel() ends the sequence at any stage, and both show() and the destructor go
 * through it. The display objects can go before the banner does, so they are held weakly and
 * looked up again at each use.
 */
#include "scenes/game/level_banner.h"

#include "engine/core/easing.h"
#include "scenes/game/legible.h"
#include "scenes/services.h"
#include "shell/utils.h"

namespace wobbletrek::game {
namespace {

// A backslash and the letter n, two characters as they stand in the translated text, not a
// newline.
constexpr std::string_view LINE_BREAK = "\\n";
constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
/// The figure stands this share of its height above the banner's centre.
constexpr double FIGURE_RAISE = 0.15;
/// The ray lights are this many figure widths wide.
constexpr double RAYS_WIDTH = 1.25;
/// The name's line sits this share of the figure's height below the centre, where the ship's
/// hull ends, and then this share of its own height lower.
constexpr double NAME_BELOW = 0.225;
constexpr double NAME_GAP = 0.75;
/// The banner stands this share of the screen's height below its middle, leaving the top to the
/// HUD and the banners that drop from it.
constexpr double BANNER_LOWER = 0.08;

} // namespace

LevelBanner::LevelBanner(Services& services, Group& parent, FigureServices figures,
                         ParticleSink& particles, int pilot)
    : services_(services), group_(parent.add<Group>()) {
    Group& group = *group_.get();
    Display& display = services.engine.display();
    Character& figure = group.add<Character>(std::move(figures), standardFigures(), particles,
                                             CharacterOptions{.identifier = pilot});
    figure.setScale(1);
    figure.setReferencePoint(ReferencePoint::center);
    figure.stop();
    figure.setExpression(Expression::happy);
    // Measured while the group is still at full scale. Once it is scaled to HIDDEN_SCALE at the
    // end, the height and the rays' radius would come out wrong.
    const Box bounds = figure.contentBounds();
    figureHeight_ = bounds.height;
    Raylights& rays = group.add<Raylights>(
        display, services.engine.random(), RAYS_WIDTH * bounds.width / 2,
        RaylightOptions{.speed = 0.75, .color = {255, 255, 0}, .blend = BlendMode::add});
    rays_ = rays;
    // The lights turn behind the pilot.
    group.insert(figure);
    figure.setPosition(0, -FIGURE_RAISE * figureHeight_);
    text_ = group.add<Group>();
    group.setPosition(display.contentWidth() / 2, (0.5 + BANNER_LOWER) * display.contentHeight());
    group.setTransparency(0);
    group.scale(HIDDEN_SCALE);
}

LevelBanner::~LevelBanner() {
    cancel();
}

void LevelBanner::update(int level) {
    Group* text = text_.get();
    if (!text)
        return;
    // The lines are built afresh for each level, so the old ones must go or the new would lie over
    // them.
    text->removeAll();
    Translation& words = services_.translation;
    const std::string name =
        words.getLocalizedString("level_name_01" + utils::normalizeNumber(level, 2));
    // The name is put in before the split, so a break inside a translated name also starts a new
    // line.
    lines_ = utils::split(utils::replace(words.getLocalizedString("level_unlocked_banner_text"),
                                         "__LEVEL_NAME__", name),
                          LINE_BREAK);
    // There are places for two lines only, one above the figure and one below; further ones are
    // dropped.
    if (lines_.size() > 2)
        lines_.resize(2);
    // The figure's centre is raised by 0.15 of its height, so its top is at 0.65 above the middle,
    // and the first line is centred there. For a figure 200 high that is -130, and the second line
    // goes to 45 plus 0.75 of its own height.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        ShadowText& line = words.newText(*text, lines_[i], i == 0 ? 20 : 24);
        line.setColor(i == 0 ? Paint{WHITE} : GOLD);
        makeLegible(line);
        line.setReferencePoint(ReferencePoint::center);
        // The name stands under the figure's feet, never across it.
        line.setPosition(0, i == 0 ? -(0.5 + FIGURE_RAISE) * figureHeight_
                                   : NAME_BELOW * figureHeight_ + NAME_GAP * line.getHeight());
    }
}

void LevelBanner::show(int level) {
    Group* group = group_.get();
    if (!group)
        return;
    // A banner still on screen is ended first, so its sound and its fade can't break into the new
    // one.
    cancel();
    sound_ = services_.engine.runtime().timers.performWithDelay(
        SOUND_DELAY, guarded([this] { services_.mixer.play("LEVELREACHED_SOUND_INDEX"); }));
    update(level);
    animate();
    // Runs when the pop ends. The hold is simply the delay of the second tween, whose id is kept
    // too, so that cancel() also reaches a banner that is waiting or fading.
    const auto popped = guarded([this] {
        Group* shown = group_.get();
        if (!shown)
            return;
        if (const auto id =
                services_.transition.to(*shown, {.time = FADE_TIME,
                                                 .delay = HOLD_TIME,
                                                 .xScale = HIDDEN_SCALE,
                                                 .yScale = HIDDEN_SCALE,
                                                 .alpha = 0,
                                                 .transition = easing::easeInOut,
                                                 .onComplete = guarded([this] { deanimate(); })}))
            tweens_.push_back(*id);
    });
    if (const auto id = services_.transition.to(*group, {.time = POP_TIME,
                                                         .xScale = 1,
                                                         .yScale = 1,
                                                         .alpha = 1,
                                                         .transition = easing::inOutElastic,
                                                         .onComplete = popped}))
        tweens_.push_back(*id);
}

void LevelBanner::cancel() {
    sound_.cancel();
    // Ids are removed only here, so the list may also hold tweens that have already finished.
    for (const int id : tweens_)
        services_.transition.cancel(id);
    tweens_.clear();
    // Stops the rays directly, since otherwise only the end of the fade does so, and a cancelled
    // banner may never get there.
    deanimate();
    if (Group* group = group_.get()) {
        group->setTransparency(0);
        group->scale(HIDDEN_SCALE);
    }
}

bool LevelBanner::raysTurning() const {
    const Raylights* rays = rays_.get();
    // False both when the rays are still and when they are gone.
    return rays && rays->started();
}

std::vector<std::string> LevelBanner::lines() const {
    return lines_;
}

void LevelBanner::animate() {
    if (Raylights* rays = rays_.get())
        rays->start();
}

void LevelBanner::deanimate() {
    if (Raylights* rays = rays_.get())
        rays->stop();
}

} // namespace wobbletrek::game
