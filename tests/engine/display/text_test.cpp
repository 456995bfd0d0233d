/*
 * Text is laid out and rasterised with a real font file, and the tests compare sizes with one
 * another instead of with fixed numbers, so they do not depend on the font's exact measures. They
 * cover wrapping, cutting at a height, alignment, fallback for unknown families and the pixels
 * produced.
 */
#include "engine/display/fonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wobbletrek {
namespace {

const std::filesystem::path DOSIS = "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf";

struct Setting : ::testing::Test {
    // Without the font the measures would come from a fallback, so the tests are skipped, not
    // failed.
    void SetUp() override {
        if (!fonts.registerFamily("Dosis", DOSIS))
            GTEST_SKIP() << "the Dosis font is not installed";
    }
    Fonts fonts;
};

// Steps from lead byte to lead byte and fails on a character cut at either end. "é" is C3 A9: a
// line starting with A9 is refused as a continuation byte, and one ending after C3 needs two bytes
// but has one. The bytes after a lead are not checked.
bool wholeUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead & 0xC0) == 0x80 || i + length > text.size())
            return false;
        i += length;
    }
    return true;
}

TEST_F(Setting, WrapsAtSpacesAndBreaksAndNeverSplitsACharacter) {
    const double word = fonts.layout("Fahrenheit", "Dosis", 20).box.width;
    // One and a half words of width hold one word but never two, so the space must break the line
    // just as the line break does.
    const auto set = fonts.layout("Fahrenheit Fahrenheit\nFahrenheit", "Dosis", 20, word * 1.5);
    ASSERT_EQ(set.lines.size(), 3u);
    for (const auto& line : set.lines)
        EXPECT_EQ(line.text, "Fahrenheit");
    EXPECT_EQ(set.box.width, word * 1.5);
    EXPECT_NEAR(set.box.height, set.lineHeight * 3, 1e-9);
    // The box is centred on zero vertically.
    EXPECT_NEAR(set.box.top, -set.box.height / 2, 1e-9);

    // A long word of two-byte characters breaks between whole characters.
    const std::string long_ = "ééééééééééééééééééééééééé";
    const auto broken = fonts.layout(long_, "Dosis", 20, 40);
    ASSERT_GT(broken.lines.size(), 1u);
    std::string joined;
    for (const auto& line : broken.lines) {
        EXPECT_TRUE(wholeUtf8(line.text)) << line.text;
        EXPECT_LE(line.width, 40);
        joined += line.text;
    }
    // Joining the pieces shows that no character was lost or doubled at a break.
    EXPECT_EQ(joined, long_);
}

TEST_F(Setting, CutsAtTheHeightAndAligns) {
    const auto one = fonts.layout("a", "Dosis", 20);
    const auto cut = fonts.layout("one two three four", "Dosis", 20, 1000, one.lineHeight * 2.5);
    EXPECT_EQ(cut.lines.size(), 1u);
    // Room for 2.5 lines shows two: a line that does not fit whole is left out.
    const auto lines = fonts.layout("one\ntwo\nthree\nfour", "Dosis", 20, 200, one.lineHeight * 2.5,
                                    TextAlign::right);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_NEAR(lines.lines[1].origin.x + lines.lines[1].width, 200, 1e-9);
    EXPECT_NEAR(lines.lines[1].origin.y, one.lineHeight, 1e-9);
    const auto centred = fonts.layout("ab\nabcdef", "Dosis", 20, 0, 0, TextAlign::center);
    // Centring means x = (box - line) / 2, so twice x plus the line's width gives the box's width.
    EXPECT_NEAR(centred.lines[0].origin.x * 2 + centred.lines[0].width, centred.box.width, 1e-9);
}

TEST_F(Setting, UnknownFamiliesFallBackAndCoverageIsTold) {
    EXPECT_FALSE(fonts.knows("Nonesuch"));
    EXPECT_FALSE(fonts.resolve("Nonesuch").empty());
    EXPECT_GT(fonts.layout("hello", "Nonesuch", 16).box.width, 0);
    EXPECT_TRUE(fonts.covers("Dosis", "Hello, world!"));
    EXPECT_FALSE(fonts.covers("Dosis", "日本"));
    EXPECT_FALSE(fonts.registerFamily("Broken", "/nonexistent/font.ttf"));
}

TEST_F(Setting, RasterisesWhiteCoverageAtTheScreensSize) {
    const Pixels small = fonts.rasterise("Hi", "Dosis", 20, 1);
    const Pixels big = fonts.rasterise("Hi", "Dosis", 20, 2);
    ASSERT_FALSE(small.empty());
    // Heights are whole pixels at each scale, so doubling may miss by a pixel or two.
    EXPECT_NEAR(big.height, small.height * 2, 2);
    bool inked = false;
    for (std::size_t i = 0; i < big.rgba.size(); i += 4) {
        // White with premultiplied alpha has red equal to alpha in every pixel.
        EXPECT_EQ(big.rgba[i], big.rgba[i + 3]);
        inked = inked || big.rgba[i + 3] == 255;
    }
    EXPECT_TRUE(inked);
    EXPECT_TRUE(fonts.rasterise("", "Dosis", 20, 1).empty());
}

} // namespace
} // namespace wobbletrek
