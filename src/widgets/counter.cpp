/*
 * Draws a number as columns of prebuilt images, each column holding the ten digits and a
 * placeholder with one of them visible. `updateCounter` walks the columns from the units up and
 * changes only what differs, while `last_` lets it skip a repeated number. `resetCounter` also
 * gives the images their first state, since the constructor ends with it.
 */
#include "widgets/counter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace wobbletrek {
namespace {

constexpr double PLACEHOLDER_ALPHA = 0.5;
/// Marks a position whose placeholder just gave way, so that its first digit shows, a 0 too.
constexpr int NONE = -1;

} // namespace

Counter::Counter(Display& display, CounterOptions options) {
    const int digits = options.digits < 1 ? DEFAULT_DIGITS : options.digits;
    positions_.resize(static_cast<std::size_t>(digits));
    const auto make = [&](Group& column, const std::string& file) -> DisplayObject& {
        Image& image = display.newImageRect(column, options.imgPath + "/" + file, DIGIT_SIZE.width,
                                            DIGIT_SIZE.height);
        image.setReferencePoint(ReferencePoint::topLeft);
        image.setPosition(0, 0);
        if (options.color)
            image.setColor(*options.color);
        return image;
    };
    for (int place = 1; place <= digits; ++place) {
        Group& column = display.newGroup(*this);
        // Place 1 is the rightmost: with 5 digits the units stand at 11 × 4 = 44 and the highest
        // place at 0.
        column.setPosition(DIGIT_SIZE.width * (digits - place), 0);
        Position& position = positions_[static_cast<std::size_t>(place - 1)];
        for (int digit = 0; digit <= 9; ++digit)
            position.digits.push_back(&make(column, "n" + std::to_string(digit) + ".png"));
        position.placeholder = &make(column, "default.png");
        position.placeholder->setTransparency(PLACEHOLDER_ALPHA);
    }
    resetCounter();
}

void Counter::resetCounter() {
    for (Position& position : positions_) {
        for (DisplayObject* digit : position.digits)
            digit->setVisibility(false);
        position.placeholder->setVisibility(true);
        position.digit = 0;
    }
    // Without this, the number shown before the reset would be taken as a repeat and leave only
    // placeholders.
    last_.reset();
}

void Counter::updateCounter(double value) {
    // A negative value would index no image: it shows as 0.
    const auto number = static_cast<long long>(std::floor(std::max(value, 0.0)));
    if (last_ == number)
        return;
    // After a reset, 42 shows 4 and 2 behind placeholders; a following 7 shows 07, as the tens
    // have already given up their placeholder. After a reset 0 reveals no digit, and digits above
    // the last position are dropped.
    long long power = 1;
    for (Position& position : positions_) {
        const int digit = static_cast<int>((number / power) % 10);
        if (power <= number && position.placeholder->getVisibility()) {
            position.placeholder->setVisibility(false);
            position.digit = NONE;
        }
        if (digit != position.digit && !position.placeholder->getVisibility()) {
            if (position.digit != NONE)
                position.digits[static_cast<std::size_t>(position.digit)]->setVisibility(false);
            position.digits[static_cast<std::size_t>(digit)]->setVisibility(true);
            position.digit = digit;
        }
        // Once the number is passed every higher position reads 0; stop before the power overflows.
        power = power > number / 10 ? number + 1 : power * 10;
    }
    last_ = number;
}

// An invalid place and a placeholder both give none.
std::optional<int> Counter::shown(int place) const {
    if (place < 1 || place > digitCount())
        return std::nullopt;
    const Position& position = positions_[static_cast<std::size_t>(place - 1)];
    if (position.placeholder->getVisibility())
        return std::nullopt;
    return position.digit;
}

} // namespace wobbletrek
