/*
 * Pins down the small helpers for text, numbers, colours, angles and lists, and a few values from
 * parameters. Most tests compare a call with a fixed result, and the cases lean towards the edges:
 * empty input, positions outside a list, cut-off characters and numbers at the limit of their
 * digits.
 */
#include "shell/parameters.h"
#include "shell/utils.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

using Pieces = std::vector<std::string>;

TEST(Utils, SplitKeepsEmptyPieces) {
    struct Case {
        std::string text, separator;
        Pieces pieces;
    };
    // Splitting always leaves at least one piece here, even for an empty text. The "\\n" separator
    // is a backslash followed by an n, not a line feed, and an empty separator returns the text
    // whole.
    const Case cases[] = {
        {"a__b", "_", {"a", "", "b"}},
        {"", "_", {""}},
        {"abc", "_", {"abc"}},
        {"a_", "_", {"a", ""}},
        {"one\\ntwo", "\\n", {"one", "two"}},
        {"x__CONFIRM_ICON__y", "__CONFIRM_ICON__", {"x", "y"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils::split(c.text, c.separator), c.pieces) << c.text;
}

TEST(Utils, ReplaceAndNumbers) {
    EXPECT_EQ(utils::replace("http://a/http://", "http://", ""), "a/");
    EXPECT_EQ(utils::replace("aaa", "", "b"), "aaa");
    // Short numbers are padded with zeros on the left, and long ones lose their leading digits, so
    // 12345 at width 3 becomes "345". Fractions are cut off, not rounded: 12.9 gives "012".
    EXPECT_EQ(utils::normalizeNumber(5, 3), "005");
    EXPECT_EQ(utils::normalizeNumber(12345, 3), "345");
    EXPECT_EQ(utils::normalizeNumber(7, 2), "07");
    EXPECT_EQ(utils::normalizeNumber(12.9, 3), "012");
    EXPECT_EQ(utils::normalizeNumber(12, 0), "");
    EXPECT_EQ(*utils::formatThousands("1234567", "."), "1.234.567");
    EXPECT_EQ(*utils::formatThousands("-1234", "."), "-1.234");
    EXPECT_EQ(*utils::formatThousands("999", "."), "999");
    // Only the whole part is grouped; the fraction keeps its own point, even when the separator is
    // a point too.
    EXPECT_EQ(*utils::formatThousands("1234.5", "."), "1.234.5");
    EXPECT_EQ(utils::formatThousands("12a", "."), std::nullopt);
    EXPECT_EQ(utils::formatThousands(1000000, "."), "1.000.000");
}

TEST(Utils, NumberTextKeepsFourteenSignificantDigits) {
    // Rounding to 14 digits hides the binary error in 0.1 + 0.2. The 15 digits of 123456789012346
    // do not fit, so it is rounded and takes an exponent, while 99999999999999 just fits.
    const std::pair<double, std::string_view> cases[] = {
        {1250, "1250"},
        {12.5, "12.5"},
        {0.5, "0.5"},
        {-1.5, "-1.5"},
        {-40, "-40"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3, "0.66666666666667"},
        {99999999999999, "99999999999999"},
        {123456789012346, "1.2345678901235e+14"},
        {1e20, "1e+20"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(utils::numberText(number), text) << number;
}

TEST(Utils, GreyKeepsPerceivedLightness) {
    // A plain average would give 85 for each pure colour; the weights make green much lighter than
    // blue. Greys stay as they are.
    const std::pair<Color, double> cases[] = {
        {{255, 0, 0}, 149}, {{0, 255, 0}, 201}, {{0, 0, 255}, 95},
        {WHITE, 255},       {BLACK, 0},         {{128, 128, 128}, 128},
    };
    for (const auto& [colour, grey] : cases)
        EXPECT_EQ(utils::RGBToBW(colour), (Color{grey, grey, grey}));
}

TEST(Utils, AnglePointsDownTheScreen) {
    EXPECT_DOUBLE_EQ(utils::getAngle(0, 0, 1, 0), 0);
    EXPECT_DOUBLE_EQ(utils::getAngle(0, 0, 0, 1), 90);
    EXPECT_DOUBLE_EQ(utils::getAngle(0, 0, -1, 0), 180);
    EXPECT_DOUBLE_EQ(utils::getAngle(0, 0, 0, -1), 270);
    EXPECT_DOUBLE_EQ(utils::getAngle(0, 0, 1, -1), 315);
    // Two equal points have no direction, and the answer is 90, not the 0 that atan2 usually
    // gives.
    EXPECT_DOUBLE_EQ(utils::getAngle(3, 3, 3, 3), 90);
    EXPECT_DOUBLE_EQ(utils::getDistance(0, 0, 3, 4), 5);
}

TEST(Utils, ListsCountFromOne) {
    std::vector<int> list{1, 2, 3};
    // Positions 0 and 5 both append here: 0 lies outside the list, and 5 is just past its four
    // items by then. Removing at 0 or 7 changes nothing.
    utils::insert(0, 9, list);
    utils::insert(5, 8, list);
    utils::insert(1, 7, list);
    EXPECT_EQ(list, (std::vector<int>{7, 1, 2, 3, 9, 8}));
    utils::remove(0, list);
    utils::remove(7, list);
    utils::remove(2, list);
    EXPECT_EQ(list, (std::vector<int>{7, 2, 3, 9, 8}));

    // The fixed seed keeps the final check repeatable, since a shuffle may by chance return the
    // sorted order.
    Random random(7);
    std::vector<int> one{4};
    EXPECT_EQ(utils::shuffle(one, random), std::vector<int>{4});
    std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
    utils::shuffle(many, random);
    std::vector<int> sorted = many;
    std::ranges::sort(sorted);
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(many, sorted);
}

TEST(Utils, Utf8KeepsCharactersWhole) {
    EXPECT_EQ(utils::utf8::characters("né€😀"), (Pieces{"n", "é", "€", "😀"}));
    // A lead byte with nothing after it is kept as a piece of its own.
    EXPECT_EQ(utils::utf8::characters("a\xC3"), (Pieces{"a", "\xC3"}));
    EXPECT_EQ(utils::utf8::upper("élan façade ñandú œuvre straße"),
              "ÉLAN FAÇADE ÑANDÚ ŒUVRE STRAßE");
    EXPECT_EQ(utils::stringToArray("ab"), (Pieces{"a", "b"}));
}

TEST(Parameters, DerivedValues) {
    EXPECT_EQ(parameters::MIN_TIMER_CLOCK, 34);
    EXPECT_DOUBLE_EQ(parameters::LEVEL_RATIO, 1000.0 / 1100.0);
    EXPECT_EQ(parameters::defaultFontName("android"), "foo");
    EXPECT_EQ(parameters::defaultFontName("ios"), "Foo");
    EXPECT_DOUBLE_EQ(parameters::dashLength(569, 320), 32);
    for (int level = 1; level <= parameters::TOTAL_LEVELS; ++level) {
        const auto terrain = *parameters::terrain(level);
        // Levels 11 and 12 swap their distant layers; elsewhere all three layers carry the level's
        // own number.
        const int distant = level == 11 ? 12 : level == 12 ? 11 : level;
        EXPECT_EQ(terrain.near, level);
        EXPECT_EQ(terrain.far, level);
        EXPECT_EQ(terrain.distant, distant);
    }
    EXPECT_FALSE(parameters::terrain(16));
    EXPECT_EQ(parameters::pilotStats(1)->stat("speed"), 0);
    // An unknown stat name reads as 0.
    EXPECT_EQ(parameters::pilotStats(2)->stat("nothing"), 0);
}

} // namespace
} // namespace wobbletrek
