/*
 * Builds the daily reward page, turns a touch on it into a collection and plays the animation that
 * follows. getDailyPage adds a page only when a reward is due, and the constructor lays everything
 * out from top to bottom around the centre. Once enabled, the backdrop passes touches to onTouch,
 * which stops listening, collects into the purse and reports the sum to the callback. celebrate is
 * a separate step for the caller and works on the block, amount and pill that the constructor
 * stored for today.
 */
#include "rewards/daily_page.h"

#include "engine/display/display.h"
#include "engine/display/shapes.h"
#include "shell/plate.h"
#include "shell/transition.h"
#include "shell/translation.h"
#include "shell/utils.h"

#include <algorithm>
#include <string>

namespace wobbletrek {
namespace {

constexpr Paint BACKDROP = newGradient({190, 230, 255}, {255, 250, 210});
constexpr Paint YELLOW = newGradient({255, 255, 0}, {255, 200, 0});
// Dark enough to read on the pale backdrop and on a gold face.
constexpr Paint GREY = newGradient({112, 108, 122}, {72, 68, 84});
constexpr Paint BLUE = newGradient({30, 110, 200}, {12, 52, 140});
constexpr Color PALE{255, 248, 231};
constexpr Color GOLD{255, 210, 63};
constexpr Color FLAT_GREY{118, 114, 128};
constexpr Color COIN{255, 255, 0};
constexpr double BACKDROP_ALPHA = 0.85;
/// Under the veil, so that the title page does not show through it.
constexpr double UNDERLAY_ALPHA = 0.8;
constexpr double COLLECTED_ALPHA = 0.2;
constexpr double FADED_PICTURE = 0.5;
constexpr double FADED_SHADOW = 0.5;
/// The collection shows for this long before the page goes, so that the player sees what came in.
constexpr double CELEBRATE_TIME = 800;
constexpr double CELEBRATE_BOUNCE = 140;
/// The row of days keeps to this width on wide screens, so that it fits the height.
constexpr double MOST_WIDTH_PER_HEIGHT = 1.6;
constexpr std::string_view DAY_PICTURES = "media/images/universal/slides/daily/day";
constexpr std::string_view CHECK = "media/images/universal/icons/status_big_checked.png";
constexpr std::string_view COIN_ICON = "media/images/universal/icons/coin_normal.png";

/// Shrinks an object wider than `width`.
void fitWidth(DisplayObject& object, double width) {
    // Measures the width as drawn, with the scale the object already has, so a text scaled before
    // is judged by its real size.
    const double own = object.getWidth() * object.getXScale();
    if (own > width && own > 0)
        object.scale(width / own);
}

} // namespace

// The amount and the day are copied here because a collection moves the reward on to the next day.
// After day 5 is collected the reward stands at day 1, yet this page must still celebrate block 5
// and its 10000.
DailyPage::DailyPage(DailyReward& daily, GameState& purse, Display& display, Translation& words,
                     CollectCallback onCollect)
    : daily_(daily), purse_(purse), display_(display), words_(words),
      onCollect_(std::move(onCollect)), amount_(daily.amount()), day_(daily.count()) {
    const double W = display.contentWidth(), H = display.contentHeight();
    // On a 568 by 320 screen the row takes 1.6 * 320 = 512; on 480 by 320 it takes the full 480.
    const double across = std::min(W, MOST_WIDTH_PER_HEIGHT * H);
    Rect& underlay = display.newRect(*this, -W / 2, -H / 2, W, H);
    underlay.setColor(PALE);
    underlay.setTransparency(UNDERLAY_ALPHA);
    backdrop_ = &display.newRect(*this, -W / 2, -H / 2, W, H);
    backdrop_->setColor(BACKDROP);
    backdrop_->setTransparency(BACKDROP_ALPHA);

    // y starts near the top edge, as the origin is the centre of the page, and each part below
    // moves it down before it is placed. A changed step therefore shifts everything after it.
    double y = -H / 2 + 0.075 * H;
    ShadowText& header =
        words.newText(*this, words.getLocalizedString("reward_page_header_text"), 26);
    header.setColor(YELLOW);
    fitWidth(header, 0.9 * W);
    header.setY(y);
    plateUnder(display, header, {.alpha = 0.8, .padX = 14, .padY = 0});

    // Blocks stand across / 5 apart but are narrower than that, which leaves the gaps: with 512
    // across, the pitch is 102.4 and a block about 89.
    const double blockWidth = across / 5.75;
    const double blockHeight = 1.5 * blockWidth;
    // Blocks are built around their own centre, so y goes half a block further than the gap, and
    // the other half is added after the loop.
    y += 0.085 * H + blockHeight / 2;
    for (int day = 1; day <= DAILY_STREAK; ++day) {
        Group& block = display.newGroup(*this);
        // Day 3 lands in the middle at x 0, days 1 and 5 at two fifths of the row to either side.
        // The 3 and the 5 hold for a streak of five days.
        block.setPosition((day - 3) * across / 5, y);
        buildBlock(block, day, blockWidth, words, display);
        blocks_[static_cast<std::size_t>(day - 1)] = &block;
    }
    y += blockHeight / 2 + 0.05 * H;

    ShadowText& bonus =
        words.newText(*this, words.getLocalizedString("reward_bonus_header_text"), 10);
    bonus.setColor(GREY);
    bonus.setY(y);

    // The label stands clear above the box's frame.
    const double boxWidth = 0.25 * across, boxHeight = boxWidth / 4;
    y += bonus.getHeight() / 2 + 4 + boxHeight / 2;
    Group& box = display.newGroup(*this);
    box.setY(y);
    Rect& frame = display.newRoundedRect(box, -boxWidth / 2 - 2, -boxHeight / 2 - 2, boxWidth + 4,
                                         boxHeight + 4, boxHeight / 3);
    frame.setColor(BLACK);
    frame.setTransparency(0.25);
    Rect& inside = display.newRoundedRect(box, -boxWidth / 2, -boxHeight / 2, boxWidth, boxHeight,
                                          boxHeight / 3);
    inside.setTransparency(0.75);
    ShadowText& sum =
        words.newText(box, std::to_string(amount_), 0.7 * boxHeight, {.shadow = false});
    sum.setColor(BLACK);
    const double coin = 0.8 * boxHeight;
    Image& icon = display.newImageRect(box, COIN_ICON, coin, coin);
    icon.setColor(COIN);
    const double textWidth = sum.getWidth() * sum.getXScale();
    const double gap = 0.1 * boxHeight;
    // Text and coin are centred as a pair. With a text 40 wide, a coin of 20 and a gap of 2.5, the
    // text sits at -11.25 and the coin at 21.25, so together they span -31.25 to 31.25.
    sum.setX(-(coin + gap) / 2);
    icon.setX(textWidth / 2 + gap / 2);

    y += boxHeight / 2 + 0.05 * H;
    ShadowText& suggestion =
        words.newText(*this, words.getLocalizedString("reward_suggestion_text"), 14);
    suggestion.setColor(GREY);
    fitWidth(suggestion, 0.9 * W);
    suggestion.setY(y);

    y += 0.075 * H;
    ShadowText& collect =
        words.newText(*this, words.getLocalizedString("reward_collect_button_text"), 18);
    collect.setColor(BLUE);
    collect.setY(y);
    // The value is an opacity, so 0 hides the page until the caller fades it in.
    setTransparency(0);
}

// Draws one day in one of three looks: collected, today or still to come. It reads day_, which the
// constructor has set before its body runs.
void DailyPage::buildBlock(Group& block, int day, double width, Translation& words,
                           Display& display) {
    const double height = 1.5 * width;
    // With day_ at 3, days 1 and 2 are collected, 3 is today, and 4 and 5 are neither.
    const bool collected = day < day_, today = day == day_;
    Rect& face =
        display.newRoundedRect(block, -width / 2, -height / 2, width, height, 0.12 * width);
    face.setColor(today ? GOLD : PALE);
    face.setStrokeColor(Color{29, 23, 51});
    face.setStrokeWidth(2);

    ShadowText& title =
        words.newText(block,
                      utils::replace(words.getLocalizedString("reward_block_header_text"),
                                     "__DAY_NUMBER__", std::to_string(day)),
                      26);
    title.setColor(today ? BLUE : Paint(FLAT_GREY));
    title.setShadowAlpha(today ? 1 : FADED_SHADOW);
    // Unlike fitWidth this also enlarges, so that the titles come out equally wide. The lower
    // bound of 1 keeps an empty title from dividing by zero.
    title.scale(0.85 * width / std::max(1.0, title.getWidth()));
    title.setY(-height / 2 + 0.11 * height);

    const double picture = 0.9 * width;
    Image& heap = display.newImageRect(
        block, std::string(DAY_PICTURES) + std::to_string(day) + ".png", picture, picture);
    // Puts the picture's top edge a fifth of the way down the block: at 100 by 150 the picture is
    // 90 high and its centre falls at -75 + 30 + 45 = 0.
    heap.setY(-height / 2 + 0.2 * height + picture / 2);
    if (today) {
        heap.setColor(COIN);
    } else {
        heap.setTransparency(FADED_PICTURE);
    }

    const double bottom = height / 2 - 0.1 * height;
    if (collected) {
        const double mark = 0.18 * height;
        display.newImageRect(block, CHECK, mark, mark).setY(bottom);
        block.setTransparency(COLLECTED_ALPHA);
        // Leaving here keeps this day's entry in amounts_ null, as a collected block shows a check
        // in place of its sum.
        return;
    }
    ShadowText& sum =
        words.newText(block, std::to_string(DAILY_REWARDS[static_cast<std::size_t>(day - 1)]), 20);
    sum.setColor(today ? YELLOW : Paint(FLAT_GREY));
    sum.setShadowAlpha(today ? 1 : FADED_SHADOW);
    fitWidth(sum, 0.85 * width);
    sum.setY(bottom);
    // Today's yellow amount stands on an ink pill, clear of the gold face.
    if (today)
        todayPlate_ = &plateUnder(display, sum, {.alpha = 0.85, .padX = 4, .padY = 0});
    amounts_[static_cast<std::size_t>(day - 1)] = &sum;
}

// `tween` is captured by reference for the second half of the jump, so it must outlive the first
// half.
void DailyPage::celebrate(Transition& tween, Action done) {
    Group& block = *blocks_[static_cast<std::size_t>(day_ - 1)];
    const double width = block.getWidth();
    // The block jumps, and the check stamps over its amount.
    block.toFront();
    tween.to(block, {.time = CELEBRATE_BOUNCE,
                     .xScale = 1.15,
                     .yScale = 1.15,
                     .transition = easing::outQuad,
                     .onComplete = guarded([this, &tween] {
                         tween.to(*blocks_[static_cast<std::size_t>(day_ - 1)],
                                  {.time = CELEBRATE_BOUNCE * 1.5,
                                   .xScale = 1,
                                   .yScale = 1,
                                   .transition = easing::outBounce});
                     })});
    const double mark = 0.27 * width;
    // Never null here: buildBlock returns early only for days before day_, so today's amount has
    // been stored.
    ShadowText& amount = *amounts_[static_cast<std::size_t>(day_ - 1)];
    // The amount gives way to the check, its pill with it.
    for (DisplayObject* part :
         {static_cast<DisplayObject*>(&amount), static_cast<DisplayObject*>(todayPlate_)})
        if (part)
            tween.to(*part, {.time = CELEBRATE_BOUNCE, .delay = CELEBRATE_BOUNCE, .alpha = 0});
    // The check is a child of the block and shares its jump. It starts growing at 140 ms, as the
    // amount begins to fade, and is full size at 420 ms.
    Image& check = display_.newImageRect(block, CHECK, mark, mark);
    check.setY(amount.getY());
    check.scale(0.01);
    tween.to(check, {.time = CELEBRATE_BOUNCE * 2,
                     .delay = CELEBRATE_BOUNCE,
                     .xScale = 1,
                     .yScale = 1,
                     .transition = easing::outBack});
    // The coins rise from the block towards the purse.
    Group& gain = display_.newGroup(*this);
    ShadowText& sum = words_.newText(gain, "+" + std::to_string(amount_), 28);
    sum.setColor(YELLOW);
    plateUnder(display_, sum, {.alpha = 0.85, .padX = 8, .padY = 0});
    // Over the heap of today's block, where the coins come from, and up a little.
    gain.setPosition(block.getX(), block.getY() + 0.05 * block.getHeight());
    gain.scale(0.5);
    tween.to(
        gain,
        {.time = CELEBRATE_TIME * 0.4, .xScale = 1, .yScale = 1, .transition = easing::outBack});
    // This runs beside the growing and the fading of the same group; the three tweens change
    // different properties and so do not disturb each other.
    tween.to(gain, {.time = CELEBRATE_TIME,
                    .y = block.getY() - 0.05 * block.getHeight(),
                    .transition = easing::outQuad});
    tween.to(gain, {.time = CELEBRATE_TIME * 0.4, .delay = CELEBRATE_TIME * 0.7, .alpha = 0});
    // This tween changes nothing on the page and serves as a timer. The sum fades from 560 to 880
    // ms, and `done` runs at 880 ms, when it is gone.
    tween.to(*this, {.time = CELEBRATE_TIME * 1.1, .onComplete = std::move(done)});
}

void DailyPage::enable() {
    if (listener_.active())
        return;
    listener_ =
        backdrop_->touch.add(guarded([this](const TouchEvent& event) { return onTouch(event); }));
}

void DailyPage::disable() {
    listener_.cancel();
}

void DailyPage::dispose() {
    disable();
}

bool DailyPage::onTouch(const TouchEvent& event) {
    Stage& stage = display_.getCurrentStage();
    if (event.phase == TouchEvent::Phase::began) {
        // The focus ties the rest of this touch to the backdrop, even when the finger moves over
        // something else.
        stage.setFocus(backdrop_, event.id);
        // A second finger replaces the first: if 1 and then 2 come down, lifting 1 does nothing
        // and lifting 2 collects.
        touchId_ = event.id;
        return true;
    }
    if (event.phase == TouchEvent::Phase::moved)
        return false;
    // Only a touch that began on the page collects.
    if (touchId_ != event.id)
        return false;
    touchId_.reset();
    // Listening and focus end before the callback runs, so no further touch can start a second
    // collection while the caller reacts to this one.
    disable();
    stage.releaseFocus();
    // A reward that can no longer be recorded (the day has lapsed meanwhile, or the server's
    // time is gone) still closes the page, but pays nothing.
    onCollect_(daily_.collect(purse_) ? amount_ : 0);
    return true;
}

DailyPage* getDailyPage(DailyReward& daily, GameState& purse, Display& display, Translation& words,
                        Group& parent, CollectCallback onCollect) {
    // The check can itself reset a lapsed streak, and then answers no. The next call finds day 1
    // due and builds the page for it, as long as the server's time is there.
    if (!daily.isDailyReward())
        return nullptr;
    return &parent.add<DailyPage>(daily, purse, display, words, std::move(onCollect));
}

} // namespace wobbletrek
