/*
 * Checks how an eye turns an expression into tilt, masks and visibility, and how its pupil follows
 * a point. Each call of `eye()` builds a new display at the wanted density and puts one eye on its
 * stage at (100, 100), so the points looked at are to be read relative to that. The folders, fonts
 * and record of missing files are shared by all displays of a test.
 */
#include "actors/eye.h"
#include "engine/core/missing.h"
#include "engine/display/fonts.h"
#include "engine/system/folders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wobbletrek {
namespace {

class EyeTest : public ::testing::Test {
protected:
    // Replaces the display, and the old one goes with its stage. References to eyes made earlier
    // are invalid afterwards.
    Display& screen(double pixelsPerUnit) {
        display = std::make_unique<Display>(
            runtime, folders, fonts, missing,
            ScreenMetrics{.content = {480, 320}, .pixelsPerUnit = pixelsPerUnit});
        return *display;
    }
    // Because of `screen()`, a second call ends the life of the first eye. A test that needs
    // several eyes at once adds the others to `display->getCurrentStage()` itself.
    Eye& eye(double radius, EyeOptions options, double pixelsPerUnit = 1) {
        Display& shown = screen(pixelsPerUnit);
        Eye& made =
            shown.getCurrentStage().add<Eye>(shown, imageDensity(pixelsPerUnit), radius, options);
        made.setPosition(100, 100);
        return made;
    }

    Runtime runtime;
    Folders folders{{WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES, WOBBLETREK_RESOURCES}};
    Fonts fonts;
    Missing missing;
    // Declared last and so destroyed first, while the runtime, folders, fonts and missing list it
    // was built from still exist.
    std::unique_ptr<Display> display;
};

TEST_F(EyeTest, ExpressionsTiltASideEyeAndLeaveACentreEyeAlone) {
    struct Case {
        Expression expression;
        EyeGender gender;
        // The rotation expected of the left eye. The right eye must show its negative and the
        // centre eye 0.
        double left;
    };
    const Case cases[] = {
        {Expression::clear, EyeGender::male, 10},   {Expression::angry, EyeGender::male, 30},
        {Expression::evil, EyeGender::male, 30},    {Expression::sad, EyeGender::male, -30},
        {Expression::scared, EyeGender::male, -20}, {Expression::calm, EyeGender::male, 0},
        {Expression::calm, EyeGender::female, 10},  {Expression::happy, EyeGender::male, 10},
        {Expression::blink, EyeGender::male, 10},   {Expression::wow, EyeGender::male, 10},
    };
    for (const auto& c : cases) {
        Eye& left = eye(10, {.type = EyeSide::left, .gender = c.gender, .borderWidth = 1});
        Eye& right = display->getCurrentStage().add<Eye>(
            *display, ImageDensity{"", 1}, 10,
            EyeOptions{.type = EyeSide::right, .gender = c.gender, .borderWidth = 1});
        Eye& centre = display->getCurrentStage().add<Eye>(*display, ImageDensity{"", 1}, 10,
                                                          EyeOptions{.borderWidth = 1});
        // Gives the left eye a tilt of 30 beforehand. An expression has to set the tilt and not
        // add to it: clear must then read 10, not 40.
        left.setExpression(Expression::angry);
        for (Eye* each : {&left, &right, &centre})
            each->setExpression(c.expression);
        SCOPED_TRACE(std::string(expressionName(c.expression)));
        EXPECT_DOUBLE_EQ(left.getRotation(), c.left);
        EXPECT_DOUBLE_EQ(right.getRotation(), -c.left);
        EXPECT_DOUBLE_EQ(centre.getRotation(), 0);
        // The pupil turns against the eye, so the two cancel out: with angry, 30 and -30 leave the
        // highlight upright.
        EXPECT_DOUBLE_EQ(left.pupil().getAngle(), -c.left) << "the highlight keeps its place";
    }
}

// With radius 20 and border 2 the range is 10 - 6 = 4 units. The looks below cover a point on the
// eye, one nearer than the range, one far off with a far focus, and one seen from a turned eye.
TEST_F(EyeTest, ThePupilFollowsAPointWithinItsRangeAndHoldsBackForAFarFocus) {
    Eye& e = eye(20, {.type = EyeSide::left, .borderWidth = 2});
    ASSERT_DOUBLE_EQ(e.pupilRange(), 0.5 * 20 - 3 * 2);
    // The eye's own centre gives no direction to look in. The pupil has to rest in the middle.
    e.lookAt({100, 100}, 50);
    EXPECT_NEAR(e.pupil().getPosition().length(), 0, 1e-9);
    // The point is 3 units away, less than the range of 4, so the pupil goes to the point and no
    // further.
    e.lookAt({103, 100}, 50);
    EXPECT_NEAR(e.pupil().getPosition().length(), 3, 1e-9) << "a near point pulls only so far";
    // The point is 1000 units away, which would pull the pupil to its full 4. A focus of 240
    // weakens that by 100/240, to about 1.67.
    e.lookAt({1100, 100}, 240);
    EXPECT_NEAR(e.pupil().getPosition().length(), 4 * 100.0 / 240, 1e-9);

    // Turned, the eye still aims its pupil at the point on screen.
    e.setRotation(25);
    e.lookAt({100, 1100}, 100);
    // Taken in content coordinates, so the eye's rotation of 25 is included. The point lies
    // straight below, so the pupil must sit 4 units below the centre on screen, whatever its local
    // position is.
    const Vec2 onScreen = e.pupil().localToContent() - e.localToContent();
    EXPECT_NEAR(onScreen.x, 0, 1e-9);
    EXPECT_NEAR(onScreen.y, 4, 1e-9);
}

// Without a border the lid has no height and cannot cover anything. Blinking hides the eyeball
// instead, and the next open face must show it again.
TEST_F(EyeTest, ABorderlessEyeBlinksOutWhole) {
    Eye& e = eye(10, {});
    EXPECT_EQ(e.border().numChildren(), 0);
    EXPECT_DOUBLE_EQ(e.lid().getHeight(), 0);
    e.setExpression(Expression::blink);
    EXPECT_FALSE(e.eyeball().getVisibility());
    e.setExpression(Expression::calm);
    EXPECT_TRUE(e.eyeball().getVisibility());
}

TEST_F(EyeTest, ExpressionMasksCoverTheEyeAtEveryDensityAndGoWithDispose) {
    for (const double density : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(density);
        const double r = 10;
        const double b = 1;
        Eye& e = eye(r, {.type = EyeSide::right, .borderWidth = b}, density);
        e.setExpression(Expression::angry);
        ASSERT_TRUE(e.border().getMask());
        ASSERT_TRUE(e.eyeball().getMask());
        // The mask pictures grow with the density: 64, 128 and 256 pixels. The scales must shrink
        // to match, or a mask would outgrow its eye.
        const double m = 64 * density;
        EXPECT_EQ(e.border().getMask()->width(), m);
        // With radius 10, border 1 and density 1 this is 20 / 62, about 0.323. The border's mask
        // allows for the border within the picture, while the eyeball's below uses the full width:
        // 18 / 64, about 0.281.
        EXPECT_DOUBLE_EQ(e.border().getMaskScaleX(), 2 * r / (m - 2 * b));
        EXPECT_DOUBLE_EQ(e.border().getMaskPosition().y, -0.035 * 2 * r);
        EXPECT_DOUBLE_EQ(e.eyeball().getMaskScaleX(), 2 * (r - b) / m);
        e.setExpression(Expression::wow);
        EXPECT_FALSE(e.border().getMask()) << "a face without a mask clears the last one";
        e.setExpression(Expression::sad);
        e.dispose();
        EXPECT_FALSE(e.border().getMask());
        EXPECT_FALSE(e.eyeball().getMask());
    }
    // The message after `<<` is evaluated only when the check fails, so `begin()` is not
    // dereferenced while the set is empty.
    EXPECT_TRUE(missing.names().empty()) << *missing.names().begin();
}

// An unknown name cannot be told from clear by the result alone, since both give the same value.
TEST_F(EyeTest, NamesTheGameDoesNotKnowReadAsClear) {
    EXPECT_EQ(expressionNamed("intimidating"), Expression::intimidating);
    EXPECT_EQ(expressionNamed("grumpy"), Expression::clear);
    EXPECT_EQ(expressionName(Expression::disappointed), "disappointed");
}

} // namespace
} // namespace wobbletrek
