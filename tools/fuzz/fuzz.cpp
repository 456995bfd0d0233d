// One fuzz target over everything the game reads from outside: the first byte picks the reader,
// the rest is what a peer, a return address or a file on disk could hold. Each reader must
// answer without crashing, and what it writes back must read back the same.
#include "engine/net/http.h"
#include "engine/social/oauth.h"
#include "engine/social/push.h"
#include "engine/social/webpopup.h"
#include "engine/system/clock.h"
#include "engine/system/json.h"
#include "engine/system/settings.h"
#include "engine/system/url.h"
#include "online/facebook.h"
#include "online/friends.h"
#include "online/graph_client.h"
#include "online/twitter.h"
#include "shell/logger.h"
#include "shell/time.h"
#include "shell/translation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace wobbletrek {
namespace {

enum class Reader : std::uint8_t {
    json,
    graphReply,
    serverTime,
    oauthPairs,
    query,
    address,
    redirect,
    loginReturn,
    tokenFile,
    queueFile,
    friendsCache,
    settings,
    localeLine,
    date,
    logLine,
    count,
};

/// A fault the sanitizers cannot see: a write that does not read back.
void require(bool holds) {
    if (!holds)
        std::abort();
}

void read(Reader reader, std::string_view text) {
    switch (reader) {
    case Reader::json:
        if (const auto value = parseJson(text))
            require(parseJson(writeJson(*value)).has_value());
        break;
    case Reader::graphReply: {
        GraphReply reply = parseJson(text);
        (void)checkError(reply);
        break;
    }
    case Reader::serverTime:
        if (const auto seconds = parseServerTime({.status = 200, .body = std::string(text)}))
            require(*seconds > 0 && *seconds <= LATEST_SERVER_TIME);
        break;
    case Reader::oauthPairs:
        for (const auto& [name, value] : splitPairs(text))
            (void)isSoundToken(value);
        break;
    case Reader::query:
        (void)parseQuery(text);
        break;
    case Reader::address:
        if (parseUrl(text)) {
            (void)isPrivateAddress(text);
            (void)isPrivateTransport(text);
        }
        break;
    case Reader::redirect: {
        const auto cut = text.find('\n');
        const std::string_view base = text.substr(0, cut);
        const std::string_view location =
            cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        (void)resolveAddress(base, location);
        break;
    }
    case Reader::loginReturn:
        if (const auto answer = parseLoginReturn(text); answer.token)
            (void)isSafeToken(*answer.token);
        break;
    case Reader::tokenFile: {
        const StoredTokens tokens = parseTokenFile(text);
        require(parseTokenFile(writeTokenFile(tokens)) == tokens);
        break;
    }
    case Reader::queueFile:
        if (const auto queue = parseQueueFile(text)) {
            const auto again = parseQueueFile(writeQueueFile(*queue));
            require(again && again->size() == queue->size());
        }
        break;
    case Reader::friendsCache:
        if (const auto cache = parseFriendsCache(text)) {
            const auto again = parseFriendsCache(writeFriendsCache(*cache));
            require(again && again->size() == cache->size());
        }
        break;
    case Reader::settings:
        try {
            const Settings settings = Settings::parse(text);
            for (const auto& [name, value] : settings.values()) {
                (void)settings.integer(name);
                (void)settings.number(name);
                (void)settings.flag(name);
            }
        } catch (const SettingsError&) {
            // A malformed file is refused with a message; that is the answer wanted.
        }
        break;
    case Reader::logLine: {
        // Whatever reaches the log, it prints as one line of plain characters.
        const std::string shown = Logger::printable(text);
        for (const char c : shown)
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        break;
    }
    case Reader::localeLine:
        (void)parseLocaleLine(text);
        break;
    case Reader::date:
        (void)parseDate(text);
        (void)isPushToken(text);
        break;
    case Reader::count:
        break;
    }
}

} // namespace
} // namespace wobbletrek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wobbletrek::Reader;
    if (size == 0)
        return 0;
    const auto reader = static_cast<Reader>(data[0] % static_cast<std::uint8_t>(Reader::count));
    wobbletrek::read(reader, {reinterpret_cast<const char*>(data + 1), size - 1});
    return 0;
}
