/// Requests signed with OAuth 1.0a (HMAC-SHA1), as the microblog asks of its clients: the request
/// and access tokens, and signed posts with or without an image.
#pragma once

#include "engine/core/callback.h"
#include "engine/net/http.h"
#include "engine/net/network.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wobbletrek {

class Clock;
class Runtime;

/// Name and value pairs of a request, in the order they are sent.
using OAuthParameters = std::vector<std::pair<std::string, std::string>>;

/// A key with its secret: the consumer's, or a request or access token's.
struct OAuthCredentials {
    std::string key;
    std::string secret;
};

/// What makes each signed request unique.
struct OAuthStamp {
    std::string nonce;
    std::string timestamp;
};

/// A signed exchange gives up after this long, so that a dead host never holds a share for long.
inline constexpr Millis OAUTH_TIMEOUT = 5'000;
/// Token replies are a line of pairs; anything much larger is not one.
inline constexpr std::size_t OAUTH_MAX_TOKEN_REPLY = 16 * 1024;

/// The signature base string: the method in capitals, the base address (scheme and host in lower
/// case, no default port, no query) and the sorted, encoded parameters, the address's query
/// parameters among them.
std::string oauthBaseString(std::string_view method, std::string_view address,
                            const OAuthParameters& parameters);

/// HMAC-SHA1 of `text` under `key`, in base64.
std::string hmacSha1Base64(std::string_view key, std::string_view text);

/// The HMAC-SHA1 signature over the base string, keyed by both secrets.
std::string oauthSignature(std::string_view method, std::string_view address,
                           const OAuthParameters& parameters, std::string_view consumerSecret,
                           std::string_view tokenSecret);

/// The value of the Authorization header of a signed request. `parameters` are those sent in the
/// body as a form (none for a multipart body); `protocol` adds oauth_callback or oauth_verifier.
std::string oauthAuthorization(const OAuthCredentials& consumer, const OAuthCredentials& token,
                               std::string_view method, std::string_view address,
                               const OAuthParameters& parameters, const OAuthStamp& stamp,
                               const OAuthParameters& protocol = {});

/// Splits "a=1&b=2" into its pairs; a last value runs to the end, and nothing is unescaped.
std::map<std::string, std::string> splitPairs(std::string_view text);

/// True for an address that may carry a token or a secret: https, or http to this machine.
bool isPrivateAddress(std::string_view address);

/// An image sent with a signed post.
struct OAuthImage {
    std::string data;
    std::string filename;
    std::string contentType = "image/jpeg";
};

/// The four exchanges of an OAuth 1.0a client. Every answer comes in a later frame, never before
/// the call returns; an address that is neither https nor loopback is refused without a connection.
class OAuthClient : public Owner {
public:
    using NonceSource = std::function<std::string()>;
    using TokenAnswer = Callback<void(const std::optional<OAuthCredentials>&)>;
    using PairsAnswer = Callback<void(const std::optional<std::map<std::string, std::string>>&)>;

    /// `nonce` defaults to 128 random bits in hex.
    OAuthClient(Runtime& runtime, Network& network, const Clock& clock, NonceSource nonce = {});

    /// Asks for a request token, naming where the player is sent back to. Nothing unless a 2xx
    /// reply holds both the token and its secret.
    void requestToken(const OAuthCredentials& consumer, std::string_view callbackAddress,
                      std::string_view address, TokenAnswer answer);

    /// Exchanges the authorised request token and the verifier for an access token. The pairs of
    /// a 2xx reply; nothing on any other.
    void accessToken(const OAuthCredentials& consumer, const OAuthCredentials& requestToken,
                     std::string_view verifier, std::string_view address, PairsAnswer answer);

    /// A signed request whose parameters go as a form (in the query for GET).
    void send(const OAuthCredentials& consumer, const OAuthCredentials& token,
              std::string_view method, std::string_view address, const OAuthParameters& parameters,
              ResponseCallback answer);

    /// A signed multipart POST: each parameter a part, the image the part `imagePart`. Multipart
    /// parameters are not signed.
    void sendWithImage(const OAuthCredentials& consumer, const OAuthCredentials& token,
                       std::string_view address, const OAuthParameters& parameters,
                       OAuthImage image, ResponseCallback answer,
                       std::string_view imagePart = "media[]");

private:
    OAuthStamp stamp() const;
    void post(HttpRequest request, ResponseCallback answer);

    Runtime& runtime_;
    Network& network_;
    const Clock& clock_;
    NonceSource nonce_;
};

} // namespace wobbletrek
