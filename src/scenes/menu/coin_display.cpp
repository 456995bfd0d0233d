/*
 * Shows the credit as a coin and a number held against the screen's right edge, and can count from
 * one amount to another. Each shown amount goes through update, which resizes the text, refits its
 * plate and places the whole group again. A count is a frame listener that calls update until the
 * target is shown.
 */
#include "scenes/menu/coin_display.h"

#include "engine/display/display.h"
#include "shell/plate.h"
#include "shell/translation.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::menu {
namespace {

constexpr Color YELLOW{255, 255, 0};
/// One per cent smaller for every 10,000 coins.
constexpr double SHRINK_PER_COIN = 0.000001;
constexpr double COUNT_FRAMES = 30;

} // namespace

// Rounds to the nearest whole step but never answers 0, which would leave a downward count
// standing still. From 0 to 300 the step is 10; from 0 to 10 it rounds to 0 and becomes 1.
double countStep(double from, double to) {
    const double step = std::floor((to - from) / COUNT_FRAMES + 0.5);
    if (step != 0)
        return step;
    return from < to ? 1 : -1;
}

CoinDisplay::CoinDisplay(Display& display, Translation& translation, Runtime& runtime,
                         ReferencePoint anchor, int credit)
    : display_(display), runtime_(runtime), anchor_(anchor),
      coin_(&display.newImageRect(*this, COIN_IMAGE, COIN_SIZE, COIN_SIZE)),
      text_(&translation.newText(*this, "", FONT_SIZE)), value_(credit) {
    coin_->scale(COIN_SCALE);
    coin_->setPosition(COIN_SIZE * COIN_SCALE / 2, 0);
    text_->setColor(YELLOW);
    update(credit);
}

CoinDisplay::~CoinDisplay() {
    stopCounting();
}

void CoinDisplay::update(double n) {
    if (!std::isfinite(n))
        return;
    text_->setText(n);
    // The lower bound matters for large credits: at 1,000,000 coins the formula alone reaches 0.
    text_->scale(std::max(MIN_TEXT_SCALE, 1 - SHRINK_PER_COIN * n));
    // The number's left edge stays just right of the coin.
    text_->setReferencePoint(ReferencePoint::centerLeft);
    text_->setPosition(COIN_SIZE * COIN_SCALE, 0);
    // The yellow figure stands on an ink pill, whatever sky lies behind it.
    refitPlate(plate_, display_, *text_, {.alpha = 0.7, .padX = PLATE_PAD, .padY = -2});
    value_ = n;
    // Comes last, because a new number changes the group's width.
    placeAgainstEdge();
}

void CoinDisplay::placeAgainstEdge() {
    const double y = getY();
    setReferencePoint(anchor_);
    setPosition(display_.contentWidth() - display_.contentHeight() / 100, y);
}

void CoinDisplay::count(double step, double from, double to) {
    // Ends a count still running, so that two never write the number in turn.
    stopCounting();
    update(from);
    if (from == to)
        return;
    running_ = from;
    step_ = step;
    target_ = to;
    ticks_ = runtime_.enterFrame.add(guarded([this] {
        update(running_);
        if (running_ == target_) {
            stopCounting();
            return;
        }
        const double next = running_ + step_;
        // Clamping makes the count land exactly on the target, which the equality test above
        // needs: from 0 to 100 in steps of 3, 99 is followed by 100, not 102.
        const bool passes = step_ > 0 ? next > target_ : next < target_;
        running_ = passes ? target_ : next;
    }));
}

void CoinDisplay::stopCounting() {
    ticks_.cancel();
}

} // namespace wobbletrek::menu
