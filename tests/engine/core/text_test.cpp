/*
 * Checks trimming and lowering of plain strings.
 */
#include "engine/core/text.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

TEST(Text, TrimDropsWhiteSpaceAtEitherEndOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"  a b \r\n", "a b"}, {"x", "x"}};
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(trim(text), trimmed) << '"' << text << '"';
}

TEST(Text, LowerTouchesOnlyLetters) {
    // The last two bytes are a capital É in UTF-8; only ASCII letters change, so they stay.
    EXPECT_EQ(lower("Content-TYPE: 2\xC3\x89"), "content-type: 2\xC3\x89");
}

} // namespace
} // namespace wobbletrek
