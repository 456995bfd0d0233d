/*
 * Builds OAuth 1.0a signatures and sends the requests that carry them. Each exchange takes a fresh
 * stamp, has oauthAuthorization turn it into a header together with the credentials and
 * parameters, and hands the request to post, which refuses the address or passes it to the
 * network. The server works the signature out again from what arrives, so the header is made from
 * the same method and address that are then sent. Both token exchanges read their reply through
 * splitPairs.
 */
#include "engine/social/oauth.h"

#include "engine/core/runtime.h"
#include "engine/system/clock.h"
#include "engine/system/url.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace wobbletrek {
namespace {

constexpr std::string_view SIGNATURE_METHOD = "HMAC-SHA1";
constexpr std::string_view VERSION = "1.0";
constexpr std::size_t NONCE_BYTES = 16;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

/// The address without query and fragment, its scheme and host in lower case and its port only
/// when it is not the scheme's own. Text that is no address is used as it stands.
std::string baseAddress(std::string_view address) {
    const auto url = parseUrl(address);
    if (!url)
        return std::string(address.substr(0, address.find_first_of("?#")));
    // A colon in the host means an IPv6 address, which needs its brackets back so that its own
    // colons are not taken for the one before the port.
    std::string host = url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
    // Port 80 is left out under http only and 443 under https only, so https on port 80 keeps its
    // :80 in the signed text.
    const bool defaultPort = !url->port || (url->scheme == "http" && *url->port == 80) ||
                             (url->scheme == "https" && *url->port == 443);
    if (!defaultPort)
        host += ":" + std::to_string(*url->port);
    return lower(url->scheme) + "://" + lower(host) + (url->path.empty() ? "/" : url->path);
}

/// The query of an address as decoded pairs, in order, "+" a space as forms have it.
OAuthParameters queryPairs(std::string_view address) {
    // Pairs are decoded here and encoded again by oauthBaseString, so a query that escapes its
    // characters differently still signs the same. Empty pieces are dropped and a name without an
    // equals sign gets an empty value: ?x=1&&y gives x with 1 and y with nothing.
    OAuthParameters out;
    const auto start = address.find('?');
    if (start == std::string_view::npos)
        return out;
    std::string_view query = address.substr(start + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const auto end = query.find('&');
        const auto piece = query.substr(0, end);
        if (!piece.empty()) {
            const auto equals = piece.find('=');
            out.emplace_back(urlDecode(piece.substr(0, equals), true),
                             equals == std::string_view::npos
                                 ? std::string()
                                 : urlDecode(piece.substr(equals + 1), true));
        }
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return out;
}

std::string formBody(const OAuthParameters& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        if (!out.empty())
            out += '&';
        out += urlEncode(name) + "=" + urlEncode(value);
    }
    return out;
}

std::string randomNonce() {
    std::array<unsigned char, NONCE_BYTES> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return {};
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

bool isSuccess(const HttpResponse& response) {
    return !response.isError && response.status >= 200 && response.status < 300;
}

} // namespace

std::string oauthBaseString(std::string_view method, std::string_view address,
                            const OAuthParameters& parameters) {
    OAuthParameters all = queryPairs(address);
    all.insert(all.end(), parameters.begin(), parameters.end());
    // Encoding comes before sorting because the order is defined on the encoded text. Pairs
    // compare by name, then by value: b=1, a=2, a=1 becomes a=1, a=2, b=1.
    for (auto& [name, value] : all) {
        name = urlEncode(name);
        value = urlEncode(value);
    }
    std::sort(all.begin(), all.end());
    std::string normalised;
    for (const auto& [name, value] : all) {
        if (!normalised.empty())
            normalised += '&';
        normalised += name + "=" + value;
    }
    // The joined parameters are encoded a second time as a whole: an ampersand inside a value is
    // %26 after the first pass and %2526 here, while one between pairs becomes %26. The bare
    // ampersands added here mark off the three parts.
    return upper(method) + "&" + urlEncode(baseAddress(address)) + "&" + urlEncode(normalised);
}

std::string hmacSha1Base64(std::string_view key, std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &length);
    // Base64 writes four characters for every three bytes begun, and EVP_EncodeBlock adds a null,
    // hence the extra one. A SHA-1 digest of 20 bytes needs 4 * 7 + 1 = 29; the call returns 28,
    // and the resize cuts the null off.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest.data(),
                                        static_cast<int>(length));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string oauthSignature(std::string_view method, std::string_view address,
                           const OAuthParameters& parameters, std::string_view consumerSecret,
                           std::string_view tokenSecret) {
    // The ampersand stays even when there is no token yet, so a request for the first token signs
    // with the consumer secret followed by a bare &. Encoding keeps an & inside a secret from
    // passing for the joint.
    const std::string key = urlEncode(consumerSecret) + "&" + urlEncode(tokenSecret);
    return hmacSha1Base64(key, oauthBaseString(method, address, parameters));
}

std::string oauthAuthorization(const OAuthCredentials& consumer, const OAuthCredentials& token,
                               std::string_view method, std::string_view address,
                               const OAuthParameters& parameters, const OAuthStamp& stamp,
                               const OAuthParameters& protocol) {
    OAuthParameters oauth = protocol;
    oauth.emplace_back("oauth_consumer_key", consumer.key);
    oauth.emplace_back("oauth_nonce", stamp.nonce);
    oauth.emplace_back("oauth_signature_method", std::string(SIGNATURE_METHOD));
    oauth.emplace_back("oauth_timestamp", stamp.timestamp);
    // requestToken passes empty credentials; the parameter is then missing from header and
    // signature alike.
    if (!token.key.empty())
        oauth.emplace_back("oauth_token", token.key);
    oauth.emplace_back("oauth_version", std::string(VERSION));

    // The request's own parameters are signed but stay out of the header, so they join a copy.
    // oauth_signature is added only after signing, as it cannot be part of what it signs.
    OAuthParameters signedOnes = oauth;
    signedOnes.insert(signedOnes.end(), parameters.begin(), parameters.end());
    oauth.emplace_back("oauth_signature",
                       oauthSignature(method, address, signedOnes, consumer.secret, token.secret));
    std::sort(oauth.begin(), oauth.end());

    std::string header = "OAuth ";
    for (std::size_t i = 0; i < oauth.size(); ++i) {
        if (i > 0)
            header += ", ";
        header += urlEncode(oauth[i].first) + "=\"" + urlEncode(oauth[i].second) + "\"";
    }
    return header;
}

// A piece with no equals sign or an empty name is skipped, and of repeated names the last wins.
// Only the first equals sign divides: c=1=2&b&=3 gives just c with the value 1=2.
std::map<std::string, std::string> splitPairs(std::string_view text) {
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        const auto end = text.find('&');
        const auto piece = text.substr(0, end);
        const auto equals = piece.find('=');
        if (equals != std::string_view::npos && equals > 0)
            out[std::string(piece.substr(0, equals))] = std::string(piece.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// Text that does not parse or names no host counts as not private, so post refuses it.
bool isPrivateAddress(std::string_view address) {
    const auto url = parseUrl(address);
    if (!url || url->host.empty())
        return false;
    return url->scheme == "https" || (url->scheme == "http" && isLoopback(*url));
}

OAuthClient::OAuthClient(Runtime& runtime, Network& network, const Clock& clock, NonceSource nonce)
    : runtime_(runtime), network_(network), clock_(clock),
      nonce_(nonce ? std::move(nonce) : NonceSource(randomNonce)) {}

// Called anew for each request, since a nonce must not be used twice with the same timestamp.
OAuthStamp OAuthClient::stamp() const {
    return {.nonce = nonce_(), .timestamp = std::to_string(clock_.unixSeconds())};
}

void OAuthClient::post(HttpRequest request, ResponseCallback answer) {
    if (!isPrivateAddress(request.url)) {
        // Refused here, so that the secrets in the header never leave the machine in the clear.
        runtime_.defer(guarded([answer] {
            answer(HttpResponse{.error = "refused: a signed request goes over https only",
                                .isError = true});
        }));
        return;
    }
    request.timeout = OAUTH_TIMEOUT;
    network_.request(std::move(request), std::move(answer));
}

void OAuthClient::requestToken(const OAuthCredentials& consumer, std::string_view callbackAddress,
                               std::string_view address, TokenAnswer answer) {
    const std::string header =
        oauthAuthorization(consumer, {}, "POST", address, {}, stamp(),
                           {{"oauth_callback", std::string(callbackAddress)}});
    post({.method = "POST",
          .url = std::string(address),
          .headers = {{"Authorization", header}},
          .maxResponseBytes = OAUTH_MAX_TOKEN_REPLY},
         guarded([answer](const HttpResponse& response) {
             if (!isSuccess(response))
                 return answer(std::nullopt);
             // The map is not const because operator[] adds an empty string for a missing name, so
             // missing and empty fields take the same way out. A reply with oauth_token alone
             // gives nothing.
             auto pairs = splitPairs(response.body);
             if (pairs["oauth_token"].empty() || pairs["oauth_token_secret"].empty())
                 return answer(std::nullopt);
             answer(OAuthCredentials{.key = pairs["oauth_token"],
                                     .secret = pairs["oauth_token_secret"]});
         }));
}

void OAuthClient::accessToken(const OAuthCredentials& consumer,
                              const OAuthCredentials& requestToken, std::string_view verifier,
                              std::string_view address, PairsAnswer answer) {
    const std::string header =
        oauthAuthorization(consumer, requestToken, "POST", address, {}, stamp(),
                           {{"oauth_verifier", std::string(verifier)}});
    post({.method = "POST",
          .url = std::string(address),
          .headers = {{"Authorization", header}},
          .maxResponseBytes = OAUTH_MAX_TOKEN_REPLY},
         guarded([answer](const HttpResponse& response) {
             if (!isSuccess(response))
                 return answer(std::nullopt);
             // The whole reply is handed on, and the caller has to look for the fields it needs.
             // An empty 2xx body gives an empty map, not nothing.
             answer(splitPairs(response.body));
         }));
}

void OAuthClient::send(const OAuthCredentials& consumer, const OAuthCredentials& token,
                       std::string_view method, std::string_view address,
                       const OAuthParameters& parameters, ResponseCallback answer) {
    // One spelling serves the signature, the request and the GET test below, so "get" and "GET"
    // behave alike.
    const std::string verb = upper(method);
    // Signed before the query is extended: the base string reads the address's own query itself,
    // so parameters already appended there would be counted twice.
    const std::string header =
        oauthAuthorization(consumer, token, verb, address, parameters, stamp());
    HttpRequest request{
        .method = verb, .url = std::string(address), .headers = {{"Authorization", header}}};
    if (verb == "GET") {
        // An address that has a query is continued with &, another starts one with ?: adding b=2
        // to an address ending in ?a=1 gives ?a=1&b=2.
        if (!parameters.empty())
            request.url +=
                (request.url.find('?') == std::string::npos ? "?" : "&") + formBody(parameters);
    } else {
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        request.body = formBody(parameters);
    }
    post(std::move(request), std::move(answer));
}

void OAuthClient::sendWithImage(const OAuthCredentials& consumer, const OAuthCredentials& token,
                                std::string_view address, const OAuthParameters& parameters,
                                OAuthImage image, ResponseCallback answer,
                                std::string_view imagePart) {
    // The empty list keeps the parts out of the signature; a query in the address is still signed,
    // since oauthBaseString takes it from there.
    HttpRequest request{.method = "POST",
                        .url = std::string(address),
                        .headers = {{"Authorization", oauthAuthorization(consumer, token, "POST",
                                                                         address, {}, stamp())}}};
    for (const auto& [name, value] : parameters)
        request.parts.push_back({.name = name, .data = value});
    request.parts.push_back({.name = std::string(imagePart),
                             .data = std::move(image.data),
                             .filename = std::move(image.filename),
                             .contentType = std::move(image.contentType)});
    post(std::move(request), std::move(answer));
}

} // namespace wobbletrek
