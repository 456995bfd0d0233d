/// Checks OAuth 1.0a HMAC-SHA1 signatures the way the microblog does, so a client's signing is
/// tested against a server that refuses what it gets wrong.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wobbletrek::sandbox::oauth {

using Parameters = std::vector<std::pair<std::string, std::string>>;

/// Percent-encoding that leaves only the unreserved characters as they are.
std::string encode(std::string_view text);
/// Form decoding: "+" is a space and "%XX" a byte; a stray "%" stays as it is.
std::string decode(std::string_view text);
/// "a=1&b=2" as decoded pairs, in order; a piece without "=" has an empty value.
Parameters parseForm(std::string_view text);

/// The members of an `Authorization: OAuth ...` header, decoded; nothing when it is not one.
/// `decoded`: the values were percent-decoded already, as the HTTP server hands headers over.
std::optional<std::map<std::string, std::string>> parseAuthorization(std::string_view header,
                                                                     bool decoded = false);

/// The signature base string: method, base address and the sorted, encoded parameters.
std::string baseString(std::string_view method, std::string_view baseUri, Parameters parameters);

/// HMAC-SHA1 of `text` under `key`, in base64.
std::string hmacSha1(std::string_view key, std::string_view text);

/// The HMAC-SHA1 signature of a request whose parameters hold every oauth_ member but the
/// signature itself.
std::string sign(std::string_view method, std::string_view baseUri, const Parameters& parameters,
                 std::string_view consumerSecret, std::string_view tokenSecret);

} // namespace wobbletrek::sandbox::oauth
