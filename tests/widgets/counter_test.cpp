/*
 * Feeds numbers to a counter and reads its digits back position by position, then measures where
 * the digit images lie.
 */
#include "fixture.h"
#include "widgets/counter.h"

namespace wobbletrek {
namespace {

struct Counters : testing::WidgetTest {
    Counter& make(int digits = 5) {
        return stage().add<Counter>(
            display,
            CounterOptions{.imgPath = "media/images/universal/counter/white", .digits = digits});
    }
    /// The highest position first; "." a placeholder.
    static std::string reading(const Counter& counter) {
        // Position 1 is the units, so counting down to it spells the number as it is read.
        std::string shown;
        for (int place = counter.digitCount(); place >= 1; --place) {
            const auto digit = counter.shown(place);
            shown += digit ? char('0' + *digit) : '.';
        }
        return shown;
    }
};

TEST_F(Counters, ShowPlaceholdersUntilTheNumberReachesTheirPositions) {
    Counter& counter = make();
    const std::pair<double, const char*> steps[] = {
        {0, "....."}, {7, "....7"},   {1234, ".1234"},
        {5, ".0005"}, {5.9, ".0005"}, {123456, "23456"},
    };
    // One counter takes the steps in turn: after 1234, the 5 reads ".0005", as positions once
    // reached keep zeros until the reset.
    for (const auto& [value, expected] : steps) {
        counter.updateCounter(value);
        EXPECT_EQ(reading(counter), expected) << value;
    }
    counter.resetCounter();
    EXPECT_EQ(reading(counter), ".....");
    counter.updateCounter(30);
    EXPECT_EQ(reading(counter), "...30");
}

TEST_F(Counters, LayOutElevenImagesPerPositionUnitsRightmost) {
    // Zero digits fall back to five, each 11 wide, so four positions lie left of the units: 4 * 11
    // = 44.
    Counter& counter = make(0);
    EXPECT_EQ(counter.digitCount(), 5);
    EXPECT_DOUBLE_EQ(counter.getWidth(), 55);
    EXPECT_DOUBLE_EQ(counter.getHeight(), 15);
    EXPECT_TRUE(missing.names().empty());
    counter.updateCounter(9);
    const Box units = counter.child(1).contentBounds();
    EXPECT_DOUBLE_EQ(units.left, 44);
}

} // namespace
} // namespace wobbletrek
