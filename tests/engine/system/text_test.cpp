/*
 * Checks the limits of the JSON reader and the address helpers on short literal texts. A text the
 * JSON or address parser refuses gives an empty result instead of an exception, so most cases test
 * just for a value, often on both sides of a limit. Percent coding and query maps are also checked
 * by a round trip.
 */
#include "engine/system/json.h"
#include "engine/system/url.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(Json, BadHugeAndDeepTextsGiveNothing) {
    EXPECT_EQ(parseJson(R"({"a": [1, "x", null]})")->at("a").at(1), "x");
    EXPECT_TRUE(parseJson(nested(64)));
    // The default depth limit is 64: that many brackets pass and one more does not.
    EXPECT_FALSE(parseJson(nested(65)));
    EXPECT_FALSE(parseJson(nested(100000))) << "must not exhaust the stack";
    EXPECT_TRUE(parseJson(R"({"text": ")" + std::string(200, '[') + R"("})"))
        << "brackets inside strings do not nest";
    // If the escaped quote were taken for the string's end, the four brackets after it would count
    // as nesting and break the limit of 1.
    EXPECT_TRUE(parseJson(R"(["\"[[[[", 1])", {.maxDepth = 1})) << "an escaped quote";
    for (const char* bad : {"", "{", "{'a': 1}", "[1,]", "nul", "\"\\x\""})
        EXPECT_FALSE(parseJson(bad)) << bad;
    // The quotes count as well: the text is 102 bytes, so a limit of 102 accepts it and 101 does
    // not.
    const std::string big = "\"" + std::string(100, 'a') + "\"";
    EXPECT_TRUE(parseJson(big, {.maxBytes = big.size()}));
    EXPECT_FALSE(parseJson(big, {.maxBytes = big.size() - 1}));
}

TEST(Json, WritingNeverThrowsOnBadText) {
    EXPECT_EQ(writeJson(Json{{"a", 1}}), R"({"a":1})");
    // The bytes ff fe are not valid UTF-8; only the absence of an exception is checked, not what
    // is written.
    EXPECT_NO_THROW(writeJson(Json(std::string("\xff\xfe"))));
}

TEST(Url, EncodingKeepsOnlyTheUnreserved) {
    EXPECT_EQ(urlEncode("aZ09-._~"), "aZ09-._~");
    // The é is two bytes in UTF-8 and so becomes two escapes.
    EXPECT_EQ(urlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(urlDecode(urlEncode("a b&c=d/é+")), "a b&c=d/é+");
    // An incomplete escape stays as it is, and a plus turns into a space only when the second
    // argument is true.
    EXPECT_EQ(urlDecode("a+b%2"), "a+b%2");
    EXPECT_EQ(urlDecode("a+b%zz", true), "a b%zz");
}

TEST(Url, QueriesBecomeMaps) {
    // The leading `?` is dropped, the empty pair in `&&` and the nameless `=lost` are skipped,
    // `flag` gets an empty value and the last `dup` wins.
    const auto values =
        parseQuery("?oauth_token=ab%2Fc&oauth_verifier=x+y&flag&&=lost&dup=1&dup=2");
    const std::map<std::string, std::string> expected{
        {"oauth_token", "ab/c"}, {"oauth_verifier", "x y"}, {"flag", ""}, {"dup", "2"}};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(parseQuery(buildQuery({{"a b", "1&2"}, {"c", ""}})),
              (std::map<std::string, std::string>{{"a b", "1&2"}, {"c", ""}}));
}

TEST(Url, AddressesSplitIntoTheirParts) {
    // The scheme and the host come back in lower case.
    const auto url = parseUrl("HTTPS://user@Example.ORG:8443/a/b?c=d#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->userinfo, "user");
    EXPECT_EQ(url->host, "example.org");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b");
    EXPECT_EQ(url->query, "c=d");
    EXPECT_EQ(url->fragment, "top");
    EXPECT_EQ(parseUrl("http://example.org")->effectivePort(), 80);
    EXPECT_EQ(parseUrl("http://[::1]:81/")->host, "::1");
    EXPECT_EQ(parseUrl("mailto:help@example.org")->path, "help@example.org");
    // Port 99999 is above 65535, and a scheme may not begin with a digit.
    for (const char* bad :
         {"no scheme", "/time.php", "http://host:port/", "http://host:99999/", "1http://host/"})
        EXPECT_FALSE(parseUrl(bad)) << bad;

    const struct {
        const char* address;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080/", true},   {"http://127.1.2.3/", true},
        {"http://localhost/", true},        {"http://[::1]/", true},
        {"http://127.example.org/", false}, {"http://10.0.0.1/", false},
        {"http://example.org/", false},
    };
    for (const auto& [address, loopback] : cases)
        EXPECT_EQ(isLoopback(*parseUrl(address)), loopback) << address;
}

} // namespace
} // namespace wobbletrek
