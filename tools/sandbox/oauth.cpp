/*
 * Recomputes the signature a client should have sent, so that the caller can compare the two.
 * parseAuthorization and parseForm take a request apart into names and values; sign then joins the
 * method, address and parameters into one base string and puts it through HMAC-SHA1 under a key
 * made of both secrets. The functions share no state and keep none between calls. Both sides must
 * arrive at the same bytes, so letter case, encoding and sort order all matter here.
 */
#include "oauth.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace wobbletrek::sandbox::oauth {
namespace {

// Returns -1 for anything but a hex digit, which decode uses to recognise a stray "%".
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string encode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // The high four bits come first: "/" is 2F, giving "%2F". The digits must be upper
            // case, since "%2f" would change the base string and with it the signature.
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Handled before "%", so a real plus sign has to arrive as "%2B": 2 * 16 + 11 = 43,
            // the code of "+".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Parameters parseForm(std::string_view text) {
    Parameters out;
    while (!text.empty()) {
        const auto end = text.find('&');
        const auto piece = text.substr(0, end);
        if (!piece.empty()) {
            // Splits at the first "=" only, and before decoding, so "a=b=c" gives the value "b=c"
            // and an encoded "%3D" or "%26" can't split anything.
            const auto equals = piece.find('=');
            out.emplace_back(decode(piece.substr(0, equals)),
                             equals == std::string_view::npos ? std::string()
                                                              : decode(piece.substr(equals + 1)));
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::optional<std::map<std::string, std::string>> parseAuthorization(std::string_view header,
                                                                     bool decoded) {
    header = trim(header);
    constexpr std::string_view scheme = "OAuth ";
    // The length is tested first because std::equal reads as many characters from the header as
    // the scheme has. The scheme's name matches in any letter case.
    if (header.size() < scheme.size() ||
        !std::equal(scheme.begin(), scheme.end(), header.begin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return std::nullopt;
    header.remove_prefix(scheme.size());

    std::map<std::string, std::string> members;
    while (!header.empty()) {
        const auto comma = header.find(',');
        const auto piece = trim(header.substr(0, comma));
        const auto equals = piece.find('=');
        // A piece without "=" is skipped, so the result may be an empty map, which differs from
        // nullopt: the scheme was right but no members came. A name given twice keeps its last
        // value.
        if (equals != std::string_view::npos) {
            auto value = trim(piece.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            const auto name = trim(piece.substr(0, equals));
            members[decoded ? std::string(name) : decode(name)] =
                decoded ? std::string(value) : decode(value);
        }
        if (comma == std::string_view::npos)
            break;
        header.remove_prefix(comma + 1);
    }
    return members;
}

std::string baseString(std::string_view method, std::string_view baseUri, Parameters parameters) {
    // Encoding comes before sorting because OAuth orders the encoded forms, by name and then by
    // value. The parameters were taken by value, so the caller's list stays as it was.
    for (auto& [name, value] : parameters) {
        name = encode(name);
        value = encode(value);
    }
    std::sort(parameters.begin(), parameters.end());
    std::string normalised;
    for (const auto& [name, value] : parameters) {
        if (!normalised.empty())
            normalised += '&';
        normalised += name + "=" + value;
    }
    std::string upper(method);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Values end up encoded twice: a space becomes "%20" above and "%2520" here. The three parts
    // can then be told apart by the two bare "&".
    return upper + "&" + encode(baseUri) + "&" + encode(normalised);
}

std::string hmacSha1(std::string_view key, std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &length);
    // Base64 turns each started group of 3 bytes into 4 characters: 20 bytes give 4 * (22 / 3) =
    // 28. EVP_EncodeBlock also writes a NUL after them, which falls on the string's own
    // terminator.
    std::string out(4 * ((length + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest.data(),
                                        static_cast<int>(length));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string sign(std::string_view method, std::string_view baseUri, const Parameters& parameters,
                 std::string_view consumerSecret, std::string_view tokenSecret) {
    // The "&" stays even when there is no token secret yet, as in the request for a first token.
    const std::string key = encode(consumerSecret) + "&" + encode(tokenSecret);
    return hmacSha1(key, baseString(method, baseUri, parameters));
}

} // namespace wobbletrek::sandbox::oauth
