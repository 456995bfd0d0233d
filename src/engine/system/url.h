/// Addresses: percent-encoding, query strings and the parts of a URL.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// Encodes every byte but the unreserved ones (letters, digits, "-._~") as %XX.
std::string urlEncode(std::string_view text);

/// Decodes %XX, and "+" as a space when `plusIsSpace` (form and query values). A broken escape
/// stays as it stands.
std::string urlDecode(std::string_view text, bool plusIsSpace = false);

/// "a=1&b=x%20y" (with or without a leading "?") as a map of decoded names and values. A piece
/// without "=" has an empty value; empty pieces are dropped; the last of repeated names wins.
std::map<std::string, std::string> parseQuery(std::string_view query);

/// Builds "a=1&b=x%20y" from names and values, each encoded.
std::string buildQuery(const std::map<std::string, std::string>& values);

struct Url {
    std::string scheme;   ///< lower case
    std::string userinfo; ///< before "@", rarely given
    std::string host;     ///< lower case, without the brackets of an IPv6 address
    std::optional<int> port;
    std::string path;     ///< "/a/b", or the address of a mailto
    std::string query;    ///< after "?", still encoded
    std::string fragment; ///< after "#"

    /// The port given, else that of the scheme (80 for http, 443 for https).
    std::optional<int> effectivePort() const;
};

/// Splits an absolute address; nothing when it has no scheme or a port that is not a number.
std::optional<Url> parseUrl(std::string_view address);

/// True for "localhost", 127.0.0.0/8 and ::1.
bool isLoopback(const Url& url);

} // namespace wobbletrek
