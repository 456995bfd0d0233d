// The time service, push registration, pictures and the page-view beacon.
#include "fixture.h"

#include <zlib.h>

#include <chrono>

namespace wobbletrek::sandbox::testing {
namespace {

// A reader that gives up early leaves valid false, though width and height may already be filled
// in.
struct Png {
    int width = 0, height = 0;
    bool valid = false;
};

// Reads four bytes, highest first: 00 00 01 00 gives 256. The cast to uint8 comes first because a
// signed char of 0xFF would otherwise widen to 0xFFFFFFFF and spoil the upper bytes. The caller
// must make sure that at + 3 lies inside the string.
std::uint32_t big32(const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

/// Walks the chunks, checks every CRC and inflates the image data to its promised size.
Png readPng(const std::string& file) {
    Png png;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // for the eight signature bytes.
    if (file.rfind("\x89PNG\r\n\x1a\n", 0) != 0)
        return png;
    std::string packed;
    bool ended = false;
    // Chunks follow the signature at offset 8. Each has 12 bytes around its data: four for the
    // length, four for the type and four for the CRC.
    for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
        const std::uint32_t length = big32(file, at);
        // This has to come before the CRC and the copies below, which trust length to stay inside
        // the file.
        if (at + 12 + length > file.size())
            return png;
        const std::string type = file.substr(at + 4, 4);
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the size length + 4.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
        if (crc != big32(file, at + 8 + length))
            return png;
        if (type == "IHDR") {
            png.width = static_cast<int>(big32(file, at + 8));
            png.height = static_cast<int>(big32(file, at + 12));
        } else if (type == "IDAT") {
            // The image data may be split over several chunks that form one zlib stream, so the
            // pieces are joined before inflating.
            packed += file.substr(at + 8, length);
        }
        ended = type == "IEND";
        at += 12 + length;
    }
    // Each row is one filter byte and four bytes per pixel. A 64 × 64 picture therefore needs 64 ×
    // (1 + 256) = 16448 bytes.
    const std::size_t expected = std::size_t(png.height) * (1 + 4 * std::size_t(png.width));
    // The spare byte exposes a stream that is too long: one extra byte makes size differ from
    // expected, and more than that makes uncompress fail.
    std::string rows(expected + 1, '\0');
    uLongf size = rows.size();
    // uncompress reads size as the room available and overwrites it with the bytes produced, so
    // the comparison with expected must come after the call.
    png.valid = ended &&
                uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                           reinterpret_cast<const Bytef*>(packed.data()), packed.size()) == Z_OK &&
                size == expected;
    return png;
}

std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

using ServicesTest = SandboxTest;

TEST_F(ServicesTest, TimeIsADecimalBodyThatTestsCanSetAndAdvance) {
    const auto reply = client().Get("/time.php");
    ASSERT_TRUE(reply);
    EXPECT_NEAR(std::stoll(reply->body), now(), 5);
    // stoll stops quietly at the first character that is no digit, so this line is what rules out
    // trailing text or a newline.
    EXPECT_EQ(reply->body.find_first_not_of("0123456789"), std::string::npos);

    ASSERT_EQ(client().Post("/sandbox/time?now=1780000000", "", "text/plain")->status, 200);
    // The second of tolerance allows for a tick between setting the clock and reading it.
    // Advancing by 86400 then gives 1780000000 + 86400 = 1780086400.
    EXPECT_NEAR(std::stoll(client().Get("/time.php")->body), 1780000000, 1);
    client().Post("/sandbox/time?advance=86400", "", "text/plain");
    EXPECT_NEAR(std::stoll(client().Get("/time.php")->body), 1780086400, 1);
}

TEST_F(ServicesTest, PushRegistrationChecksTheRequestAndKeepsIt) {
    const nlohmann::json good{{"request",
                               {{"application", accounts().pushAppCode},
                                {"push_token", "abc123"},
                                {"language", "en"},
                                {"hwid", "device-1"},
                                {"timezone", 7200},
                                {"device_type", 3}}}};
    const auto reply = client().Post("/json/1.3/registerDevice", good.dump(), "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // Success is stated twice, in the HTTP status and in the JSON body, and both are checked.
    EXPECT_EQ(json(reply)["status_code"], 200);
    ASSERT_EQ(activity("registrations").size(), 1u);
    EXPECT_EQ(activity("registrations")[0]["push_token"], "abc123");

    // Each body is wrong in the way its label says, from broken JSON to a time zone sent as text
    // instead of a number.
    const std::vector<std::pair<std::string, nlohmann::json>> broken{
        {"not json", "{\"request\": "},
        {"no request", {{"application", accounts().pushAppCode}}},
        {"another application", {{"request", {{"application", "OTHER"}}}}},
        {"no token",
         {{"request",
           {{"application", accounts().pushAppCode},
            {"hwid", "d"},
            {"timezone", 0},
            {"device_type", 1}}}}},
        {"device type 2",
         {{"request",
           {{"application", accounts().pushAppCode},
            {"push_token", "t"},
            {"hwid", "d"},
            {"timezone", 0},
            {"device_type", 2}}}}},
        {"zone as text",
         {{"request",
           {{"application", accounts().pushAppCode},
            {"push_token", "t"},
            {"hwid", "d"},
            {"timezone", "+2"},
            {"device_type", 1}}}}},
    };
    for (const auto& [why, body] : broken) {
        // The broken JSON is held as a string value and must be sent raw, because dump() would
        // quote it and turn it into valid JSON.
        const std::string text = body.is_string() ? body.get<std::string>() : body.dump();
        const auto refused = client().Post("/json/1.3/registerDevice", text, "application/json");
        ASSERT_TRUE(refused) << why;
        EXPECT_EQ(refused->status, 400) << why;
    }
    // Still the one good registration: a refused request leaves no record.
    EXPECT_EQ(activity("registrations").size(), 1u);
}

TEST_F(ServicesTest, IconsAndFriendsPicturesArePngsThatDecode) {
    // Paths with the edge length expected of each picture, which is square.
    const std::vector<std::pair<std::string, int>> pictures{
        {"/media/facebook/wobbletrek/achievements_icons/welcometothejungle.png", 64},
        {"/pictures/10001.png", 100},
        {"/pages/score.png", 200},
    };
    for (const auto& [path, size] : pictures) {
        const auto reply = client().Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 200) << path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "image/png") << path;
        const Png png = readPng(reply->body);
        EXPECT_TRUE(png.valid) << path;
        EXPECT_EQ(png.width, size) << path;
        EXPECT_EQ(png.height, size) << path;
    }
    // Two friends must not share one picture, and an id without a friend is answered with 404.
    EXPECT_NE(client().Get("/pictures/10001.png")->body, client().Get("/pictures/10002.png")->body);
    EXPECT_EQ(client().Get("/pictures/99999.png")->status, 404);
}

TEST_F(ServicesTest, TheBeaconWantsEveryKeyAndTheAccount) {
    // The last value is percent-encoded, %3D for = and %3B for ;, and stands for
    // __utma=1.2.3.3.3.2; once decoded.
    const std::string query =
        "utmwv=1&utmn=1234567890&utmsr=-&utmsc=-&utmul=-&utmje=0&utmfl=-&utmdt=-"
        "&utmhn=wobbletrek.example&utmr=-&utmp=/app/wobbletrek/menu&utmac=" +
        accounts().trackerAccount + "&utmcc=__utma%3D1.2.3.3.3.2%3B";
    const auto reply = client().Get("/__utm.gif?" + query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "image/gif");
    EXPECT_TRUE(reply->body.starts_with("GIF89a"));
    ASSERT_EQ(activity("pageviews").size(), 1u);
    EXPECT_EQ(activity("pageviews")[0]["page"], "/app/wobbletrek/menu");

    EXPECT_EQ(client().Get("/__utm.gif?utmwv=1&utmp=/app/x/y")->status, 400);
    // Cutting the query before &utmac= keeps the earlier keys, and the two appended ones complete
    // the set. No key is missing, so the foreign account is left as the ground for refusal.
    EXPECT_EQ(
        client()
            .Get("/__utm.gif?" + query.substr(0, query.find("&utmac=")) + "&utmac=UA-1-1&utmcc=x")
            ->status,
        400);
    // Neither refused beacon was counted as a page view.
    EXPECT_EQ(activity("pageviews").size(), 1u);
}

} // namespace
} // namespace wobbletrek::sandbox::testing
