#include "engine/system/url.h"

#include "engine/core/text.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace wobbletrek {
namespace {

bool unreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string urlEncode(std::string_view text) {
    static constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const unsigned char c : text) {
        if (unreserved(c)) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += HEX[c >> 4];
            result += HEX[c & 15];
        }
    }
    return result;
}

std::string urlDecode(std::string_view text, bool plusIsSpace) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            result += ' ';
        } else {
            result += c;
        }
    }
    return result;
}

std::map<std::string, std::string> parseQuery(std::string_view query) {
    std::map<std::string, std::string> values;
    if (query.starts_with('?'))
        query.remove_prefix(1);
    while (!query.empty()) {
        const auto end = std::min(query.find('&'), query.size());
        const std::string_view field = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        if (field.empty())
            continue;
        const auto equals = field.find('=');
        const auto name = urlDecode(field.substr(0, equals), true);
        if (name.empty())
            continue;
        values[name] =
            equals == std::string_view::npos ? "" : urlDecode(field.substr(equals + 1), true);
    }
    return values;
}

std::string buildQuery(const std::map<std::string, std::string>& values) {
    std::string query;
    for (const auto& [name, value] : values) {
        if (!query.empty())
            query += '&';
        query += urlEncode(name) + "=" + urlEncode(value);
    }
    return query;
}

std::optional<int> Url::effectivePort() const {
    if (port)
        return port;
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    return std::nullopt;
}

std::optional<Url> parseUrl(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::string_view scheme = address.substr(0, colon);
    const bool schemeOk = std::isalpha(static_cast<unsigned char>(scheme[0])) != 0 &&
                          std::ranges::all_of(scheme, [](unsigned char c) {
                              return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
                          });
    if (!schemeOk)
        return std::nullopt;
    Url url{.scheme = lower(scheme)};
    std::string_view rest = address.substr(colon + 1);

    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = std::min(rest.find('/'), rest.size());
        std::string_view authority = rest.substr(0, slash);
        url.path = rest.substr(slash);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            url.userinfo = authority.substr(0, at);
            authority.remove_prefix(at + 1);
        }
        std::string_view portText;
        if (authority.starts_with('[')) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            url.host = lower(authority.substr(1, close - 1));
            const auto after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':')
                    return std::nullopt;
                portText = after.substr(1);
            }
        } else {
            const auto portColon = authority.rfind(':');
            url.host = lower(authority.substr(0, portColon));
            if (portColon != std::string_view::npos)
                portText = authority.substr(portColon + 1);
        }
        if (!portText.empty()) {
            int port = 0;
            const auto [end, error] =
                std::from_chars(portText.data(), portText.data() + portText.size(), port);
            if (error != std::errc() || end != portText.data() + portText.size() || port < 0 ||
                port > 65535)
                return std::nullopt;
            url.port = port;
        }
    } else {
        url.path = rest;
    }
    return url;
}

bool isLoopback(const Url& url) {
    in_addr v4{};
    in6_addr v6{};
    // "127.example.org" is a name like any other; only the address itself counts.
    if (::inet_pton(AF_INET, url.host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (::inet_pton(AF_INET6, url.host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return url.host == "localhost";
}

} // namespace wobbletrek
