/*
 * Checks the signing functions on their own, then an OAuthClient talking to a server on this
 * machine. The signing tests compare against worked examples and against a hash and HMAC built
 * here. In the client tests the Recorder is told what to answer, the client sends, frames run
 * until the guarded callback fires, and the recorded request is then taken apart. Clock and nonce
 * are fixed, so each expected base string can be written out by hand and signed again with
 * hmacOfOurOwn.
 */
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/social/oauth.h"
#include "engine/system/url.h"
#include "support/loopback_server.h"
#include "support/network_rig.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace wobbletrek {
namespace {

using namespace std::chrono_literals;

// A SHA-1, HMAC and base64 of the test's own, written from FIPS 180 and RFC 2104, so that the
// signatures are checked against something other than the library that made them.
std::array<std::uint8_t, 20> sha1(std::string_view text) {
    // The running state: each block of 64 bytes is mixed into these five words, and what they hold
    // after the last block is the digest.
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string data(text);
    // The length is taken in bits and before padding, because the padding must not count towards
    // it.
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    data += '\x80';
    // Stops 8 bytes short of a full block, which leaves exactly the room for the length. A text of
    // 3 bytes gets the marker, 52 zeros and 8 length bytes, 64 in all; one of 56 bytes no longer
    // fits and grows to 128.
    while (data.size() % 64 != 56)
        data += '\0';
    // The length goes in with its highest byte first.
    for (int i = 7; i >= 0; --i)
        data += static_cast<char>((bits >> (i * 8)) & 0xFF);
    // Good for n from 1 to 31 only, as a shift by 32 is undefined; the calls below use 1, 5 and
    // 30.
    const auto rotl = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    for (std::size_t block = 0; block < data.size(); block += 64) {
        std::uint32_t w[80];
        // Four bytes make one word, highest byte first. Each goes through uint8_t first: where
        // char is signed, a byte such as 0x80 would otherwise widen to 0xFFFFFF80 and spoil the
        // bytes above it.
        for (int i = 0; i < 16; ++i)
            w[i] = static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[block + 4 * i]))
                       << 24 |
                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[block + 4 * i + 1]))
                       << 16 |
                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[block + 4 * i + 2]))
                       << 8 |
                   static_cast<std::uint8_t>(data[block + 4 * i + 3]);
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        // Work on copies, since the old state is still needed for the additions after the rounds.
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            // The mixing function changes every twenty rounds: b chooses between c and d, then
            // parity, then the majority of the three, then parity again.
            const std::uint32_t f = i < 20   ? (b & c) | (~b & d)
                                    : i < 40 ? b ^ c ^ d
                                    : i < 60 ? (b & c) | (b & d) | (c & d)
                                             : b ^ c ^ d;
            const std::uint32_t k = i < 20   ? 0x5A827999
                                    : i < 40 ? 0x6ED9EBA1
                                    : i < 60 ? 0x8F1BBCDC
                                             : 0xCA62C1D6;
            // Must be worked out before the shift below, which overwrites e and a. The sum wraps
            // at 32 bits, as the algorithm wants, because the type is unsigned.
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        // Adding instead of assigning chains the blocks, so each digest depends on all blocks
        // before.
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<std::uint8_t, 20> out{};
    // Words are written highest byte first: for i = 5 this takes h[1] >> 16, the second byte of
    // the second word.
    for (int i = 0; i < 20; ++i)
        out[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

// Returns the HMAC-SHA1 of the text in base64, the form in which hmacSha1Base64 and the
// oauth_signature member give it.
std::string hmacOfOurOwn(std::string key, std::string_view text) {
    // A key longer than one block is replaced by its 20-byte digest; one of exactly 64 bytes is
    // used as it is.
    if (key.size() > 64) {
        const auto digest = sha1(key);
        key.assign(digest.begin(), digest.end());
    }
    // Shorter keys are filled with zeros to a whole block, so an empty key works too.
    key.resize(64, '\0');
    std::string inner, outer;
    for (const char c : key) {
        inner += static_cast<char>(c ^ 0x36);
        outer += static_cast<char>(c ^ 0x5c);
    }
    // The text is hashed behind the inner pad, and that raw digest, not its hex form, is hashed
    // again behind the outer pad.
    const auto first = sha1(inner + std::string(text));
    const auto mac = sha1(outer + std::string(first.begin(), first.end()));
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four characters. The 20 bytes make six full groups and one of two bytes,
    // so the result has 28 characters and ends in a single '='.
    for (std::size_t i = 0; i < mac.size(); i += 3) {
        // Bytes past the end count as zero here; the tests on i below turn their characters into
        // '='.
        const std::uint32_t n = mac[i] << 16 | (i + 1 < mac.size() ? mac[i + 1] << 8 : 0) |
                                (i + 2 < mac.size() ? mac[i + 2] : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < mac.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < mac.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// The method comes out in capitals, the host in small letters and the default port is dropped.
// Query and header parameters are sorted together by name and then by value, so a3=2%20q stands
// before a3=a. Each value is decoded, encoded and then encoded once more with the whole list:
// r%20b ends as r%2520b.
TEST(OAuthSigning, TheWorkedExamplesOfTheStandard) {
    // The request of section 3.4.1.1, whose query holds encoded and repeated names.
    EXPECT_EQ(oauthBaseString("post",
                              "http://EXAMPLE.com:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
                              {{"oauth_consumer_key", "9djdj82h48djs9d2"},
                               {"oauth_token", "kkg2d1bg8f75shh5"},
                               {"oauth_signature_method", "HMAC-SHA1"},
                               {"oauth_timestamp", "137131201"},
                               {"oauth_nonce", "7d8f3e4a"},
                               {"c2", ""},
                               {"a3", "2 q"}}),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%"
              "3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_"
              "nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%"
              "3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");

    // The photo request of section 1.2, with its secrets.
    EXPECT_EQ(oauthSignature("GET",
                             "http://photos.example.net/photos?file=vacation.jpg&size=original",
                             {{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                              {"oauth_token", "nnpp935s01sl7vtp"},
                              {"oauth_signature_method", "HMAC-SHA1"},
                              {"oauth_timestamp", "137131202"},
                              {"oauth_nonce", "chapoH"}},
                             "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"),
              "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
}

TEST(OAuthSigning, HmacAgreesWithAnIndependentOne) {
    // Longer than a block, so that the branch which hashes the key first is compared as well.
    const std::string longKey(100, 'k');
    // The last text starts with a zero byte, so its length of 9 is given; without it the string
    // would end up empty.
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {"kd94hf93k423kf44&", "POST&https%3A%2F%2Fapi%2F&a%3D1"},
             {longKey, "a text longer than one block of sixty-four bytes, to cross a boundary.."},
             {"s%C3%A9cret&t", std::string("\0\xff\x80 bytes", 9)}})
        EXPECT_EQ(hmacSha1Base64(key, text), hmacOfOurOwn(key, text)) << key;
}

// A pair is cut at its first '=', so the secret keeps the second one and reads "s=1". The escape
// %2B stays as sent, and a piece without '=' is left out.
TEST(OAuthSigning, RepliesSplitWithoutUnescaping) {
    EXPECT_EQ(splitPairs("oauth_token=a%2Bb&oauth_token_secret=s=1&user_id=7&junk"),
              (std::map<std::string, std::string>{
                  {"oauth_token", "a%2Bb"}, {"oauth_token_secret", "s=1"}, {"user_id", "7"}}));
    EXPECT_TRUE(splitPairs("").empty());
}

// With https any host will do. Plain http is accepted only if the whole host is this machine, so a
// longer name that merely begins with the loopback number is refused; so are another scheme and an
// address with none.
TEST(OAuthSigning, SecretsTravelOnlyOverHttpsOrToThisMachine) {
    for (const auto& [address, allowed] : std::vector<std::pair<std::string, bool>>{
             {"https://api.example.org/1.1/statuses/update.json", true},
             {"http://127.0.0.1:8080/oauth/request_token", true},
             {"http://localhost/oauth", true},
             {"http://api.example.org/oauth/request_token", false},
             {"http://127.0.0.1.example.org/oauth", false},
             {"ftp://127.0.0.1/oauth", false},
             {"api.example.org/oauth", false}})
        EXPECT_EQ(isPrivateAddress(address), allowed) << address;
}

/// A loopback server that keeps what it was sent and answers as told.
class Recorder {
public:
    // The handler holds a pointer to this object, which therefore must stay where it was built.
    Recorder() {
        const auto keep = [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads while the test reads from its own, so the list
            // is touched under the lock.
            const std::lock_guard lock(mutex);
            requests.push_back(req);
            res.status = status;
            res.set_content(reply, "text/plain");
        };
        // Both methods go to the same handler, whatever the path, and are registered before the
        // server starts to listen.
        loopback.server.Post(".*", keep);
        loopback.server.Get(".*", keep);
        loopback.start();
    }
    std::string url(std::string_view path) const { return loopback.url(path); }
    int port() const { return loopback.port(); }
    // Returns a copy made under the lock. At least one request must have arrived, as back() of an
    // empty vector is undefined; the tests call it after their callback has run.
    httplib::Request last() {
        const std::lock_guard lock(mutex);
        return requests.back();
    }

    std::mutex mutex;
    std::vector<httplib::Request> requests;
    int status = 200;
    std::string reply;
    // Last, so that it stops before the handlers lose what they work on.
    testing::LoopbackServer loopback;
};

/// The members of an Authorization header, decoded (the server may have decoded them already).
std::map<std::string, std::string> members(std::string header) {
    std::map<std::string, std::string> out;
    EXPECT_TRUE(header.starts_with("OAuth ")) << header;
    // Six characters are the scheme and its space.
    header.erase(0, 6);
    std::size_t at = 0;
    while (at < header.size()) {
        // In a="1", b="2" the first pass finds equals at 1 and close at 4, so the value is the one
        // character at 3; the search from 5 then skips comma and space and goes on at 7.
        const auto equals = header.find("=\"", at);
        const auto close = header.find('"', equals + 2);
        out[header.substr(at, equals - at)] =
            urlDecode(header.substr(equals + 2, close - equals - 2));
        at = header.find_first_not_of(", ", close + 1);
        if (at == std::string::npos)
            break;
    }
    return out;
}

// The rig is a base class, so its runtime, network and clock are built before the client that
// takes them.
class OAuthClientTest : public ::testing::Test, protected testing::NetworkRig<Recorder> {
protected:
    // A fixed nonce makes the signature repeatable.
    OAuthClient client{runtime, network, clock, [] { return std::string("n0nce"); }};
    // The space here and the '&' in the token's secret show whether secrets are encoded: a bare
    // '&' would look like the sign that joins the two in the key.
    OAuthCredentials consumer{.key = "ck", .secret = "c s"};
    OAuthCredentials token{.key = "tk", .secret = "t&s"};
    Owner owner;
};

TEST_F(OAuthClientTest, ASignedPostCarriesASignatureThatAnIndependentCheckAccepts) {
    std::optional<HttpResponse> reply;
    // The method is given in small letters, while the base string below has it in capitals.
    client.send(consumer, token, "post", server.url("/1.1/friendships/create.json"),
                {{"screen_name", "wobble trek"}, {"follow", "true"}},
                owner.guarded([&](const HttpResponse& response) { reply = response; }));
    EXPECT_FALSE(reply) << "answers come in a later frame";
    ASSERT_TRUE(runUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->status, 200);

    const auto request = server.last();
    // The body keeps the caller's order and writes a space as %20; the base string sorts the same
    // fields, so follow comes first there.
    EXPECT_EQ(request.body, "screen_name=wobble%20trek&follow=true") << "kept in order";
    auto o = members(request.get_header_value("Authorization"));
    EXPECT_EQ(o["oauth_timestamp"], "1782043200");
    EXPECT_EQ(o["oauth_nonce"], "n0nce");
    EXPECT_EQ(o["oauth_token"], "tk");
    // The port is no default one and so stays in the address. The space in the screen name is
    // encoded twice, first to %20 and then to %2520.
    const std::string base =
        "POST&http%3A%2F%2F127.0.0.1%3A" + std::to_string(server.port()) +
        "%2F1.1%2Ffriendships%2Fcreate.json&follow%3Dtrue%26oauth_consumer_key%3Dck%26oauth_"
        "nonce%3Dn0nce%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1782043200%"
        "26oauth_token%3Dtk%26oauth_version%3D1.0%26screen_name%3Dwobble%2520trek";
    // Both secrets are encoded into the key: "c s" and "t&s".
    EXPECT_EQ(o["oauth_signature"], hmacOfOurOwn("c%20s&t%26s", base));
}

TEST_F(OAuthClientTest, AnImageGoesAsAPartAndOnlyTheOAuthMembersAreSigned) {
    bool answered = false;
    // The image bytes are not text, so their length is given. The test names no content type, yet
    // image/jpeg is expected of the part.
    client.sendWithImage(consumer, token, server.url("/1.1/statuses/update_with_media.json"),
                         {{"status", "Flew 1200 m"}},
                         {.data = std::string("\xFF\xD8\xFF\xE0jpeg", 8), .filename = "s.jpg"},
                         owner.guarded([&](const HttpResponse&) { answered = true; }));
    ASSERT_TRUE(runUntil([&] { return answered; }));
    const auto request = server.last();
    ASSERT_TRUE(request.has_file("media[]"));
    EXPECT_EQ(request.get_file_value("media[]").content, std::string("\xFF\xD8\xFF\xE0jpeg", 8));
    EXPECT_EQ(request.get_file_value("media[]").content_type, "image/jpeg");
    EXPECT_EQ(request.get_file_value("status").content, "Flew 1200 m");
    auto o = members(request.get_header_value("Authorization"));
    // The status text is missing here on purpose: fields of a multipart body do not enter the
    // signature.
    const std::string base = "POST&http%3A%2F%2F127.0.0.1%3A" + std::to_string(server.port()) +
                             "%2F1.1%2Fstatuses%2Fupdate_with_media.json&oauth_consumer_key%"
                             "3Dck%26oauth_nonce%3Dn0nce%26oauth_signature_method%3DHMAC-SHA1%"
                             "26oauth_timestamp%3D1782043200%26oauth_token%3Dtk%26oauth_version%"
                             "3D1.0";
    EXPECT_EQ(o["oauth_signature"], hmacOfOurOwn("c%20s&t%26s", base));
}

TEST_F(OAuthClientTest, TokensComeOnlyFromASuccessfulReplyThatHoldsThem) {
    struct Case {
        int status;
        std::string body;
        bool token;
    };
    // The second reply lacks the secret, the third is complete but has an error status, and the
    // fourth is a page instead of pairs.
    for (const auto& c : std::vector<Case>{
             {200, "oauth_token=rt&oauth_token_secret=rs&oauth_callback_confirmed=true", true},
             {200, "oauth_token=rt", false},
             {401, "oauth_token=rt&oauth_token_secret=rs", false},
             {200, "<html>sign in</html>", false}}) {
        server.status = c.status;
        server.reply = c.body;
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a token; a single one could not tell "no token" from "no answer yet".
        std::optional<std::optional<OAuthCredentials>> got;
        client.requestToken(
            consumer, "wobbletrek://microblog", server.url("/oauth/request_token"),
            owner.guarded([&](const std::optional<OAuthCredentials>& answer) { got = answer; }));
        ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->has_value(), c.token) << c.body;
    }
    auto o = members(server.last().get_header_value("Authorization"));
    EXPECT_EQ(o["oauth_callback"], "wobbletrek://microblog");
    // Uses count because operator[] would add the missing member.
    EXPECT_EQ(o.count("oauth_token"), 0u) << "no token yet";
}

TEST_F(OAuthClientTest, APlainHttpHostIsRefusedWithoutAConnection) {
    std::optional<HttpResponse> reply;
    client.send(consumer, token, "POST", "http://api.example.org/1.1/statuses/update.json",
                {{"status", "hi"}},
                owner.guarded([&](const HttpResponse& response) { reply = response; }));
    // Checked before a frame runs: the refusal puts nothing on the network, but the callback still
    // waits for the next frame, as a real answer would.
    EXPECT_EQ(network.inFlight(), 0);
    runtime.runFrame(runtime.now() + FRAME_TIME);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isError);
}

} // namespace
} // namespace wobbletrek
