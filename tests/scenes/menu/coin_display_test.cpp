#include "scenes/fixture.h"
#include "scenes/menu/coin_display.h"
#include "shell/shadow_text.h"

#include <gtest/gtest.h>

namespace wobbletrek::menu {
namespace {

class CoinDisplayTest : public testing_scenes::ScenesTest {};

// The display's right edge, the end of the pill round the number, stands one margin in from the
// screen's edge whatever the number's length, at either anchor and while the page shrinks it.
TEST_F(CoinDisplayTest, TheNumberEndsOneMarginInFromTheRightEdge) {
    Services& s = start();
    Display& display = engine().display();
    const double edge = display.contentWidth() - display.contentHeight() / 100;
    for (const ReferencePoint anchor : {ReferencePoint::topRight, ReferencePoint::centerRight}) {
        auto& coins = display.getCurrentStage().add<CoinDisplay>(display, s.translation,
                                                                 engine().runtime(), anchor, 0);
        coins.setY(20);
        for (const double credit : {0.0, 7.0, 250.0, 98765.0, 450000.0, 3.0}) {
            SCOPED_TRACE(credit);
            coins.update(credit);
            for (const double scale : {1.0, 0.5}) {
                coins.scale(scale);
                const Box number = coins.text().contentBounds();
                EXPECT_NEAR(number.right(), edge - CoinDisplay::PLATE_PAD * scale, 0.5);
                EXPECT_NEAR(coins.contentBounds().right(), edge, 0.5);
            }
            coins.scale(1);
            EXPECT_DOUBLE_EQ(coins.getY(), 20) << "the page owns the height";
        }
        coins.removeSelf();
    }
}

} // namespace
} // namespace wobbletrek::menu
