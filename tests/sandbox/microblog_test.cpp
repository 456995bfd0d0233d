// The microblog's OAuth 1.0a exchanges, signed here by a signer of the test's own.
#include "fixture.h"
#include "oauth.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <map>

namespace wobbletrek::sandbox::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Escapes byte by byte with uppercase hex digits, leaving letters, digits and "-._~" as they are;
// a space becomes %20 and '&' becomes %26. The loop variable is unsigned because isalnum() is
// undefined for negative values, which bytes of UTF-8 text could otherwise be.
std::string percent(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) ||
            std::string_view("-._~").find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string base64Hmac(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    // A SHA-1 digest has 20 bytes, which make 28 base64 characters plus the closing zero, so 64 is
    // ample.
    unsigned char out[64] = {};
    EVP_EncodeBlock(out, digest, static_cast<int>(length));
    return reinterpret_cast<char*>(out);
}

/// A client's signing: the header for a request with these query and form parameters.
struct Signer {
    // The tests fill these by position, so their order must not change. An empty token means that
    // none has been issued yet.
    std::string consumerKey, consumerSecret, token, tokenSecret;
    // Goes up with each header made. A copied signer continues from the same number, so two copies
    // can produce the same nonce.
    int nonce = 0;

    // `params` are signed but do not appear in the header, since they travel in the query or form;
    // `extra` holds further oauth members, which are both signed and sent in the header.
    std::string header(const std::string& method, const std::string& url, const Pairs& params,
                       const Pairs& extra = {}) {
        // The timestamp is constant, so the nonce alone sets otherwise equal requests apart. The
        // first request, without a token, has "nonce1x0".
        Pairs oauth{{"oauth_consumer_key", consumerKey},
                    {"oauth_nonce", fmt::format("nonce{}x{}", ++nonce, token.size())},
                    {"oauth_signature_method", "HMAC-SHA1"},
                    {"oauth_timestamp", "1370000000"},
                    {"oauth_version", "1.0"}};
        if (!token.empty())
            oauth.emplace_back("oauth_token", token);
        oauth.insert(oauth.end(), extra.begin(), extra.end());
        // Works on a copy because the loop below encodes in place; the members in `oauth` stay
        // plain and are encoded once when the header is written.
        Pairs all = oauth;
        all.insert(all.end(), params.begin(), params.end());
        for (auto& [k, v] : all)
            k = percent(k), v = percent(v);
        // The order is part of what is signed: by encoded name, then by encoded value. Sorting
        // before encoding could give another order and so another signature.
        std::sort(all.begin(), all.end());
        std::string joined;
        for (const auto& [k, v] : all)
            joined += (joined.empty() ? "" : "&") + k + "=" + v;
        // The joined parameters are encoded a second time here: a space in a status is %20 in
        // `joined` and %2520 in the base string.
        const std::string base = method + "&" + percent(url) + "&" + percent(joined);
        // The '&' stays in the key even when the token secret is empty, as in the first exchange.
        // The signature joins the members after the base string is built, as it cannot cover
        // itself.
        oauth.emplace_back("oauth_signature",
                           base64Hmac(percent(consumerSecret) + "&" + percent(tokenSecret), base));
        std::string out = "OAuth ";
        // "OAuth " is 6 characters long, so a longer string means that a member has been written
        // and a comma is due.
        for (const auto& [k, v] : oauth)
            out += fmt::format("{}{}=\"{}\"", out.size() > 6 ? ", " : "", k, percent(v));
        return out;
    }
};

// Uses the same encoding as the signature, so a space is sent as %20, not '+'.
std::string form(const Pairs& params) {
    std::string out;
    for (const auto& [k, v] : params)
        out += (out.empty() ? "" : "&") + percent(k) + "=" + percent(v);
    return out;
}

// Reads both reply bodies and the query of a redirect. If a name is repeated, the last value wins.
std::map<std::string, std::string> fields(const std::string& body) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : oauth::parseForm(body))
        out[k] = v;
    return out;
}

TEST(OAuthSignature, MatchesTheWorkedExampleOfTheStandard) {
    // RFC 5849, section 1.2: the printer's signed request for a photo.
    const auto header = oauth::parseAuthorization(
        "OAuth realm=\"Photos\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", "
        "oauth_token=\"nnpp935s01sl7vtp\", oauth_signature_method=\"HMAC-SHA1\", "
        "oauth_timestamp=\"137131202\", oauth_nonce=\"chapoH\", "
        "oauth_signature=\"MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D\"");
    ASSERT_TRUE(header);
    // Checks the sandbox's own oauth functions against published values; the Signer above plays no
    // part, so a mistake shared by both sides cannot hide here.
    oauth::Parameters params{{"file", "vacation.jpg"}, {"size", "original"}};
    // The realm and the signature itself are not part of what is signed.
    for (const auto& [k, v] : *header)
        if (k != "realm" && k != "oauth_signature")
            params.emplace_back(k, v);
    EXPECT_EQ(oauth::sign("GET", "http://photos.example.net/photos", params, "kd94hf93k423kf44",
                          "pfkkdhi9sl3r4s00"),
              header->at("oauth_signature"));
    // The snowman is three bytes in UTF-8 and gives three escapes, while '~' stays as it is.
    EXPECT_EQ(oauth::encode("Ladies + Gentlemen, ☃~"), "Ladies%20%2B%20Gentlemen%2C%20%E2%98%83~");
}

class MicroblogTest : public SandboxTest {
protected:
    // The signature covers the full address, whereas the client sends just the path.
    std::string url(const std::string& path) { return sandbox().address() + path; }

    httplib::Result signedPost(Signer& signer, const std::string& path, const Pairs& params,
                               const Pairs& extra = {}) {
        // Signs and sends the same `params`; a test that needs the two to differ builds its header
        // itself.
        const httplib::Headers headers{
            {"Authorization", signer.header("POST", url(path), params, extra)}};
        return client().Post(path, headers, form(params), "application/x-www-form-urlencoded");
    }

    /// Runs the whole authorisation as the game's pop-up would; answers the player's signer.
    Signer authorise() {
        // Begins with the consumer's pair alone; the token fields are filled twice below, first
        // with the temporary token and then with the access token.
        Signer signer{accounts().consumerKey, accounts().consumerSecret, "", ""};
        const std::string callback = url("/microblog/callback");
        const auto issued =
            signedPost(signer, "/oauth/request_token", {}, {{"oauth_callback", callback}});
        EXPECT_EQ(issued->status, 200) << issued->body;
        auto granted = fields(issued->body);
        EXPECT_EQ(granted["oauth_callback_confirmed"], "true");

        const auto page = client().Get("/oauth/authorize?oauth_token=" + granted["oauth_token"]);
        EXPECT_EQ(page->status, 302);
        const std::string back = page->get_header_value("Location");
        EXPECT_TRUE(back.starts_with(callback + "?oauth_token=" + granted["oauth_token"])) << back;
        // Keeps what follows the '?', which holds the verifier needed for the exchange.
        const auto query = fields(back.substr(back.find('?') + 1));

        // The exchange must be signed with the temporary token and its secret, so both are set
        // before signedPost().
        signer.token = granted["oauth_token"];
        signer.tokenSecret = granted["oauth_token_secret"];
        const auto exchanged = signedPost(signer, "/oauth/access_token", {},
                                          {{"oauth_verifier", query.at("oauth_verifier")}});
        EXPECT_EQ(exchanged->status, 200) << exchanged->body;
        auto access = fields(exchanged->body);
        EXPECT_EQ(access["screen_name"], "sandboxpilot");
        // From here on the signer acts for the player, and the temporary token is no longer used.
        signer.token = access["oauth_token"];
        signer.tokenSecret = access["oauth_token_secret"];
        return signer;
    }
};

TEST_F(MicroblogTest, AuthorisesThenTweetsWithAndWithoutAnImageAndFollows) {
    Signer player = authorise();
    ASSERT_FALSE(player.token.empty());

    // The '%' and '&' would break the form or the signature if either side encoded them
    // differently.
    const auto tweeted = signedPost(player, "/1.1/statuses/update.json",
                                    {{"status", "Flying high in Wobbletrek! 100% fun & more"}});
    EXPECT_EQ(tweeted->status, 200) << tweeted->body;
    EXPECT_EQ(json(tweeted)["text"], "Flying high in Wobbletrek! 100% fun & more");

    // Takes a real picture from the sandbox, since an upload is checked for being an image.
    const std::string png = client().Get("/pages/score.png")->body;
    const httplib::MultipartFormDataItems parts{{"status", "My best run", "", ""},
                                                {"media[]", png, "score.png", "image/png"}};
    // A multipart body is not signed: only the oauth members and the query are.
    const httplib::Headers headers{
        {"Authorization", player.header("POST", url("/1.1/statuses/update_with_media.json"), {})}};
    const auto withImage = client().Post("/1.1/statuses/update_with_media.json", headers, parts);
    EXPECT_EQ(withImage->status, 200) << withImage->body;

    const auto followed = signedPost(player, "/1.1/friendships/create.json",
                                     {{"screen_name", "wobbletrek"}, {"follow", "true"}});
    EXPECT_EQ(followed->status, 200) << followed->body;
    EXPECT_EQ(json(followed)["following"], true);

    const auto tweets = activity("tweets");
    ASSERT_EQ(tweets.size(), 2u);
    // Tweets are listed in the order sent, so the one with the picture is second; its byte count
    // must match the upload.
    EXPECT_EQ(tweets[1]["status"], "My best run");
    EXPECT_EQ(tweets[1]["media"]["bytes"], png.size());
    EXPECT_EQ(activity("follows")[0]["screen_name"], "wobbletrek");
}

TEST_F(MicroblogTest, AWrongSignatureOrAReplayIsRefused) {
    const Signer player = authorise();
    const std::string path = "/1.1/statuses/update.json";
    const Pairs status{{"status", "hello"}};

    // Signed and sent parameters are kept apart so that a case can change the body after signing.
    struct Case {
        const char* why;
        Signer signer;
        Pairs signedParams;
        Pairs sentParams;
        int code;
    };
    // Each case changes one thing from a valid request. A token nobody holds has its own code, 89;
    // the others share 32.
    const std::vector<Case> cases{
        {"another consumer secret",
         {player.consumerKey, "guess", player.token, player.tokenSecret},
         status,
         status,
         32},
        {"another token secret",
         {player.consumerKey, player.consumerSecret, player.token, "guess"},
         status,
         status,
         32},
        {"status changed after signing", player, status, {{"status", "hellO"}}, 32},
        {"another consumer key",
         {"stranger", player.consumerSecret, player.token, player.tokenSecret},
         status,
         status,
         32},
        {"unknown token",
         {player.consumerKey, player.consumerSecret, "20000-x", player.tokenSecret},
         status,
         status,
         89},
    };
    int nonce = 100;
    // Copies the case, because making a header changes the signer. The cases sign with nonces 111,
    // 121 and so on up to 151, clear of those used by authorise(), so a refusal cannot come from a
    // repeated nonce.
    for (auto c : cases) {
        c.signer.nonce = nonce += 10;
        const httplib::Headers headers{
            {"Authorization", c.signer.header("POST", url(path), c.signedParams)}};
        const auto reply =
            client().Post(path, headers, form(c.sentParams), "application/x-www-form-urlencoded");
        EXPECT_EQ(reply->status, 401) << c.why;
        EXPECT_EQ(json(reply)["errors"][0]["code"], c.code) << c.why;
    }

    Signer once = player;
    // One header is built and sent twice: the first post succeeds, and the second differs in
    // nothing, so its 401 is due to the repeat.
    const httplib::Headers replayed{{"Authorization", once.header("POST", url(path), status)}};
    EXPECT_EQ(
        client().Post(path, replayed, form(status), "application/x-www-form-urlencoded")->status,
        200);
    EXPECT_EQ(
        client().Post(path, replayed, form(status), "application/x-www-form-urlencoded")->status,
        401);
    // With no Authorization header at all the answer is 400, not 401.
    EXPECT_EQ(client().Post(path, "status=hello", "application/x-www-form-urlencoded")->status,
              400);
    // Just the first post of `replayed` went through; the refused ones must not be recorded.
    EXPECT_EQ(activity("tweets").size(), 1u);
}

TEST_F(MicroblogTest, ARefusingPlayerIsSentBackWithoutAVerifier) {
    client().Post("/sandbox/deny?logins=1", "", "text/plain");
    Signer signer{accounts().consumerKey, accounts().consumerSecret, "", ""};
    const auto issued = signedPost(signer, "/oauth/request_token", {},
                                   {{"oauth_callback", url("/microblog/callback")}});
    const auto token = fields(issued->body)["oauth_token"];
    const auto page = client().Get("/oauth/authorize?oauth_token=" + token);
    // Comparing the whole address shows that it carries the denied token and no verifier.
    EXPECT_EQ(page->get_header_value("Location"), url("/microblog/callback?denied=" + token));
    // The token is spent: it cannot be exchanged any more.
    signer.token = token;
    // The secret is the one issued with the token, so the request is properly signed.
    signer.tokenSecret = fields(issued->body)["oauth_token_secret"];
    EXPECT_EQ(signedPost(signer, "/oauth/access_token", {}, {{"oauth_verifier", "x"}})->status,
              401);
}

TEST_F(MicroblogTest, AnUploadThatIsNoImageIsRefused) {
    Signer player = authorise();
    // The file name and content type claim a PNG, but the bytes are HTML, so the check has to look
    // at the content.
    const httplib::MultipartFormDataItems parts{
        {"status", "My best run", "", ""}, {"media[]", "<html>oops</html>", "a.png", "image/png"}};
    const httplib::Headers headers{
        {"Authorization", player.header("POST", url("/1.1/statuses/update_with_media.json"), {})}};
    EXPECT_EQ(client().Post("/1.1/statuses/update_with_media.json", headers, parts)->status, 400);
    EXPECT_TRUE(activity("tweets").empty());
}

} // namespace
} // namespace wobbletrek::sandbox::testing
