/*
 * Builds an eye from masked squares and reshapes it by swapping the masks on its two groups.
 * border_ holds the outline, eyeball_ the white with the pupil over it, and lid_ replaces both
 * during a blink. setExpression() first takes off the masks of the last face and the tilt of a
 * side eye, then applies the row that rowOf() picks, so faces never add up. The pupil keeps its
 * place inside the eye through all this, but its direction on screen turns with the eye until the
 * next lookAt().
 */
#include "actors/eye.h"

#include "engine/display/pictures.h"
#include "shell/utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace wobbletrek {
namespace {

// Both lookups search this table, so a new expression needs a row here; without one its name reads
// as "clear" and cannot be looked up.
constexpr std::array<std::pair<Expression, std::string_view>, 15> NAMES{{
    {Expression::calm, "calm"},
    {Expression::happy, "happy"},
    {Expression::worried, "worried"},
    {Expression::wow, "wow"},
    {Expression::sad, "sad"},
    {Expression::angry, "angry"},
    {Expression::evil, "evil"},
    {Expression::disappointed, "disappointed"},
    {Expression::scared, "scared"},
    {Expression::serious, "serious"},
    {Expression::shy, "shy"},
    {Expression::intimidating, "intimidating"},
    {Expression::relaxed, "relaxed"},
    {Expression::blink, "blink"},
    {Expression::clear, "clear"},
}};

constexpr double SIDE_TILT = 10;
constexpr double PUPIL_SHARE = 0.5;
// A share of the pupil, not of the eye: an eye of radius 20 has a pupil of 10 and a highlight of
// 1.2.
constexpr double HIGHLIGHT_SHARE = 0.12;
constexpr double FULL_FOCUS = 100;

/// How an expression reshapes the eye: the mask, how much of the border it eats, where the border's
/// mask sits (a share of the layer's height plus a share of the border width) and the tilt of a
/// left eye (a right one leans the other way).
struct Row {
    std::string_view mask;
    // Counted in border widths, which setExpression() takes off the mask's side before it scales
    // the border's mask.
    double borders = 0;
    double heightShare = 0;
    double borderShare = 0;
    // The default asks for no turn beyond the lean that a side eye has anyway.
    double tilt = SIDE_TILT;
};

// Worried, wow, blink and clear get the default row, whose empty mask leaves the eye whole. A mask
// named here belongs in EXPRESSION_MASKS too, or it is not loaded ahead of its first use.
Row rowOf(Expression expression, EyeGender gender) {
    switch (expression) {
    case Expression::angry:
    case Expression::evil:
    case Expression::disappointed:
        return {.mask = "angry", .borders = 2, .heightShare = -0.035, .tilt = 30};
    case Expression::scared:
        return {.mask = "sad", .borders = 2, .heightShare = -0.275, .tilt = -20};
    case Expression::sad:
        return {.mask = "sad", .borders = 4, .tilt = -30};
    case Expression::intimidating:
        return {.mask = "intimidating", .borders = 4, .borderShare = -0.5};
    case Expression::relaxed:
    case Expression::serious:
        return {.mask = "relaxed", .borders = 4};
    case Expression::calm:
        // A calm male side eye stands level; a calm female one keeps its lean of 10 degrees.
        return {
            .mask = "relaxed", .borders = 4, .tilt = gender == EyeGender::female ? SIDE_TILT : 0};
    // The masks are crossed on purpose: a happy or shy eye is the scared shape turned up.
    case Expression::shy:
    case Expression::happy:
        return {.mask = "scared", .borders = 4};
    default:
        return {};
    }
}

/// The masks that rowOf() names.
constexpr std::array<std::string_view, 5> EXPRESSION_MASKS{"angry", "sad", "intimidating",
                                                           "relaxed", "scared"};

} // namespace

Expression expressionNamed(std::string_view name) {
    for (const auto& [expression, text] : NAMES)
        if (text == name)
            return expression;
    return Expression::clear;
}

std::string_view expressionName(Expression expression) {
    for (const auto& [known, text] : NAMES)
        if (known == expression)
            return text;
    return "clear";
}

// The references bind in the order the class declares them, so eyeball_ has to stay ahead of
// pupil_, which is made inside it. The same order stacks the lid over the eyeball and the eyeball
// over the border.
Eye::Eye(Display& display, ImageDensity density, double radius, EyeOptions options)
    : display_(display), density_(density), radius_(radius), options_(options),
      border_(add<Group>()), eyeball_(add<Group>()), pupil_(eyeball_.add<Group>()),
      lid_(display.newRoundedRect(*this, -radius, -0.75 * options.borderWidth, 2 * radius,
                                  1.5 * options.borderWidth, options.borderWidth)) {
    const double b = options_.borderWidth;
    const double r = radius_;
    const double p = PUPIL_SHARE * r;
    // Shapes the border and the white; the pupil and highlight use the male mask for either
    // gender.
    const Mask gender =
        loadMask(options_.gender == EyeGender::female ? "/gender/female" : "/gender/male");
    male_ = loadMask("/gender/male");

    auto square = [&](Group& parent, double half, Color color, const Mask& mask) -> Rect& {
        Rect& made = display_.newRect(parent, -half, -half, 2 * half, 2 * half);
        made.setColor(color);
        made.setMask(mask);
        // Fits the mask to the square at any resolution: a half of 16 with a mask 64 pixels wide
        // gives 32 / 64 = 0.5.
        made.setMaskScale(2 * half / side(mask));
        return made;
    };
    if (b > 0)
        square(border_, r, options_.borderColor, gender);
    // The white goes under the pupil, which was made first so that the members could bind to it.
    Rect& white = square(eyeball_, r - b, WHITE, gender);
    eyeball_.insert(1, white);
    square(pupil_, p, BLACK, male_);
    Rect& highlight = square(pupil_, HIGHLIGHT_SHARE * p, WHITE, male_);
    highlight.setPosition(-0.5 * p, -0.5 * p);
    lid_.setColor(BLACK);
    lid_.setTransparency(0);
    // Every expression's mask is read now, so that a first frown costs the frame no file.
    for (const std::string_view name : EXPRESSION_MASKS)
        expressions_.push_back(loadMask("/expressions/" + std::string(name)));
    // Hides the lid and gives a side eye its lean before the owner sets a first face.
    setExpression(Expression::clear);
}

// The part brings its own leading slash: "/expressions/sad" becomes
// media/images/universal/eye/expressions/sad.png.
Mask Eye::loadMask(std::string_view part) const {
    const std::string file = "media/images/universal/eye" + std::string(part) + ".png";
    // Where the dense file is missing the plain one serves: its scale follows its own side, so
    // the eye keeps its size.
    if (!density_.suffix.empty())
        if (Mask dense = display_.newMask(Pictures::withSuffix(file, density_.suffix)))
            return dense;
    return display_.newMask(file);
}

double Eye::side(const Mask& mask) {
    constexpr double PLAIN_SIDE = 64;
    // Callers divide by this value, so a null or empty mask counts as 64 pixels and not as zero.
    return mask && mask->width() > 0 ? mask->width() : PLAIN_SIDE;
}

double Eye::sideTilt() const {
    switch (options_.type) {
    case EyeSide::left:
        return SIDE_TILT;
    case EyeSide::right:
        return -SIDE_TILT;
    default:
        return 0;
    }
}

double Eye::pupilRange() const {
    // Radius 20 and border 2 leave 10 - 6 = 4. A border of 4 would give -2, so the range stops at
    // 0 and the pupil stays in the middle.
    return std::max(0.0, (1 - PUPIL_SHARE) * radius_ - 3 * options_.borderWidth);
}

void Eye::lookAt(Vec2 point, double focus) {
    const Vec2 centre = localToContent();
    // The pupil moves in the eye's own turned frame, so the eye's rotation comes off: a point at
    // 90 degrees lies at 80 for an eye turned by 10.
    const double angle =
        math::mod(utils::getAngle(centre.x, centre.y, point.x, point.y) - getRotation(), 360.0);
    const double distance = utils::getDistance(centre.x, centre.y, point.x, point.y);
    // A focus of 200 halves the pupil's travel and one of 50 leaves it whole; zero and below are
    // caught before the division.
    const double hold = focus > 0 ? std::min(1.0, FULL_FOCUS / focus) : 1.0;
    // Taking the smaller of the two keeps the pupil from passing a point that lies inside the eye.
    pupil_.setPosition(math::direction(angle) * (std::min(distance, pupilRange()) * hold));
}

void Eye::setExpression(Expression expression) {
    border_.setMask({});
    eyeball_.setMask({});
    // A centre eye is left alone, since its rotation belongs to the owner, as with the saucer's
    // tilted eye.
    if (options_.type != EyeSide::center)
        setRotation(sideTilt());
    const bool blink = expression == Expression::blink;
    border_.setTransparency(blink ? 0 : 1);
    eyeball_.setTransparency(blink ? 0 : 1);
    lid_.setTransparency(blink ? 1 : 0);

    const Row row = rowOf(expression, options_.gender);
    if (!row.mask.empty()) {
        const double b = options_.borderWidth;
        const Mask mask = loadMask("/expressions/" + std::string(row.mask));
        const double m = side(mask);
        // A smaller divisor stretches the border's mask further than the eyeball's. With a mask of
        // 64, a border of 2 and 4 borders, d is 56, so a border 112 wide gets a scale of 2 where
        // 64 would give 1.75.
        const double d = m - row.borders * b;
        border_.setMask(mask);
        border_.setMaskScaleX(border_.getWidth() / d);
        border_.setMaskScaleY(border_.getHeight() / d);
        border_.setMaskX(0);
        border_.setMaskY(row.heightShare * border_.getHeight() +
                         (row.borderShare != 0 ? math::round(row.borderShare * b) : 0));
        eyeball_.setMask(mask);
        eyeball_.setMaskScaleX(eyeball_.getWidth() / m);
        eyeball_.setMaskScaleY(eyeball_.getHeight() / m);
    }
    // An angry left eye goes to 30 degrees and a right one to -30; a row with the usual tilt was
    // already served above.
    if (options_.type != EyeSide::center && row.tilt != SIDE_TILT)
        setRotation(options_.type == EyeSide::left ? row.tilt : -row.tilt);
}

void Eye::setRotation(double degrees) {
    setAngle(degrees);
    // Cancels the eye's own angle only; the tilt of a parent group still reaches the highlight.
    pupil_.setAngle(-degrees);
}

void Eye::dispose() {
    border_.setMask({});
    eyeball_.setMask({});
    male_.reset();
    expressions_.clear();
}

} // namespace wobbletrek
