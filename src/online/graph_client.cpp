#include "online/graph_client.h"

#include "engine/system/json.h"
#include "engine/system/settings.h"
#include "engine/system/url.h"
#include "shell/utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace wobbletrek {
namespace {

constexpr std::string_view KEY_USER_TOKEN = "user_access_token";
constexpr std::string_view KEY_EXPIRY = "user_token_expiration";
constexpr std::string_view KEY_SCOPES = "user_token_scopes";
constexpr std::string_view KEY_APP_TOKEN = "app_access_token";

/// A lifetime beyond this is no lifetime a network gives.
constexpr std::int64_t LATEST_EXPIRY = 100LL * 365 * 86400;

/// The Graph error codes that mean the token no longer holds.
bool endsTheSession(std::int64_t code) {
    return code == 190 || code == 102 || code == 200;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string joinedScopes(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? "," : "") + names[i];
    return text;
}

} // namespace

bool isSafeToken(std::string_view token) {
    return !token.empty() && std::ranges::none_of(token, [](unsigned char c) {
        return c <= 0x20 || c == 0x7f || c == '"';
    });
}

bool isPrivateTransport(std::string_view address) {
    const auto url = parseUrl(address);
    if (!url || url->host.empty())
        return false;
    return url->scheme == "https" || (url->scheme == "http" && isLoopback(*url));
}

LoginReturn parseLoginReturn(std::string_view address) {
    const auto mark = address.find_last_of("?#");
    if (mark == std::string_view::npos)
        return {};
    std::map<std::string, std::string, std::less<>> pieces;
    for (const auto& piece : utils::split(address.substr(mark + 1), "&")) {
        const auto equals = piece.find('=');
        if (equals != std::string::npos)
            pieces[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    LoginReturn answer;
    if (const auto token = pieces.find("access_token"); token != pieces.end())
        answer.token = token->second;
    if (const auto expires = pieces.find("expires_in"); expires != pieces.end()) {
        if (const auto seconds = wholeNumber(expires->second);
            seconds && *seconds > -LATEST_EXPIRY && *seconds < LATEST_EXPIRY)
            answer.expiresIn = *seconds;
    }
    return answer;
}

StoredTokens parseTokenFile(std::string_view text) {
    std::map<std::string, std::string, std::less<>> entries;
    for (const auto& raw : utils::split(text, "\n")) {
        std::string_view line = raw;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        const std::string_view rest = line.substr(equals + 1);
        if (rest.size() < 4 || !rest.starts_with('"') || !rest.ends_with("\";"))
            continue;
        const std::string_view value = rest.substr(1, rest.size() - 3);
        if (!value.empty())
            entries[std::string(line.substr(0, equals))] = std::string(value);
    }
    StoredTokens tokens;
    const auto entry = [&entries](std::string_view key) -> const std::string* {
        const auto found = entries.find(key);
        return found == entries.end() ? nullptr : &found->second;
    };
    if (const auto* app = entry(KEY_APP_TOKEN); app && isSafeToken(*app))
        tokens.appToken = *app;
    const auto* user = entry(KEY_USER_TOKEN);
    const auto* expiry = entry(KEY_EXPIRY);
    const auto* scopes = entry(KEY_SCOPES);
    if (user && expiry && scopes && isSafeToken(*user)) {
        if (const auto seconds = wholeNumber(*expiry)) {
            tokens.userToken = *user;
            tokens.userTokenExpiry = *seconds;
            tokens.scopes = utils::split(*scopes, ",");
        }
    }
    return tokens;
}

std::string writeTokenFile(const StoredTokens& tokens) {
    std::string text;
    const auto line = [&text](std::string_view key, std::string_view value) {
        text += fmt::format("{}=\"{}\";\n", key, value);
    };
    if (tokens.userToken)
        line(KEY_USER_TOKEN, *tokens.userToken);
    if (tokens.userTokenExpiry)
        line(KEY_EXPIRY, std::to_string(*tokens.userTokenExpiry));
    if (!tokens.scopes.empty())
        line(KEY_SCOPES, joinedScopes(tokens.scopes));
    if (tokens.appToken)
        line(KEY_APP_TOKEN, *tokens.appToken);
    return text;
}

GraphClient::GraphClient(GraphClientParts parts) : p_(parts) {
    // Listening starts at once: the game may be opened with a return address before any call.
    p_.runtime.system.add(guarded([this](const SystemEvent& event) { onSystemEvent(event); }));
}

void GraphClient::init() {
    if (initialised_)
        return;
    initialised_ = true;
    const auto text = p_.files.read(TOKEN_FILE, Folder::documents);
    if (!text)
        return;
    log("Facebook Token File found!");
    if (text->size() > MAX_TOKEN_FILE_BYTES)
        return;
    const StoredTokens tokens = parseTokenFile(*text);
    if (tokens.appToken)
        appToken_ = tokens.appToken;
    if (tokens.userToken) {
        userToken_ = tokens.userToken;
        userTokenExpiry_ = tokens.userTokenExpiry;
        scopes_ = tokens.scopes;
        if (isLogged(TokenKind::user).logged)
            deliverLogin();
    }
}

bool GraphClient::userTokenValid() const {
    return userToken_ && userTokenExpiry_ && now() < *userTokenExpiry_;
}

bool GraphClient::checkToken(const std::vector<std::string>& permissions) const {
    if (!scopes_ || scopes_->empty())
        return false;
    return std::ranges::all_of(permissions, [this](const std::string& permission) {
        return std::ranges::find(*scopes_, permission) != scopes_->end();
    });
}

std::string GraphClient::loginContinuation(const std::vector<std::string>& scopes) const {
    return fmt::format("response_type=token&client_id={0}&redirect_uri=fb{0}://authorize&scope={1}",
                       *appId_, joinedScopes(scopes));
}

void GraphClient::login(std::string_view appId, std::string_view appSecret, ClientListener listener,
                        const std::vector<std::string>& permissions) {
    init();
    if (appId.empty() || appSecret.empty() || !listener || permissions.empty()) {
        log("facebookStandalone.login: Missing Parameter");
        return;
    }
    appId_ = std::string(appId);
    appSecret_ = std::string(appSecret);
    pending_.push_back(std::move(listener));
    if (checkToken(permissions) && userTokenValid()) {
        deliverLogin();
        return;
    }
    // The permissions are held only once the network answers with a token for them.
    askedScopes_ = scopes_.value_or(std::vector<std::string>{});
    for (const auto& permission : permissions)
        if (std::ranges::find(askedScopes_, permission) == askedScopes_.end())
            askedScopes_.push_back(permission);
    const std::string continuation = loginContinuation(askedScopes_);
    if (p_.opener.openAddress("fbauth2://authorize?" + continuation))
        return;
    const auto dialog = p_.network.address(setting::socialWebHost, "/dialog/oauth?" + continuation);
    if (!dialog || !p_.opener.openAddress(*dialog))
        log("facebookStandalone.login: no login dialog can be opened");
}

void GraphClient::onSystemEvent(const SystemEvent& event) {
    if (!event.url.empty() && appId_) {
        returned(event.url);
        return;
    }
    if (event.type == SystemEvent::Type::suspend || event.type == SystemEvent::Type::exit)
        saveTokens();
}

void GraphClient::returned(std::string_view address) {
    if (!address.starts_with("fb" + *appId_ + "://"))
        return;
    // Only the answer to a login of ours may set the token.
    if (pending_.empty()) {
        log("facebookStandalone: a return address came with no login waiting");
        return;
    }
    const LoginReturn answer = parseLoginReturn(address);
    if (!answer.token)
        return; // refused or cancelled: the listeners wait for a later login
    if (!isSafeToken(*answer.token)) {
        log("facebookStandalone: the returned token is malformed");
        return;
    }
    userToken_ = answer.token;
    if (answer.expiresIn)
        userTokenExpiry_ = now() + *answer.expiresIn;
    scopes_ = askedScopes_;
    saveTokens();
    deliverLogin();
}

void GraphClient::deliverLogin() {
    const ClientEvent event{
        .type = ClientEvent::Type::session, .phase = "login", .token = userToken_};
    auto waiting = std::exchange(pending_, {});
    for (auto listener = waiting.rbegin(); listener != waiting.rend(); ++listener)
        (*listener)(event);
    if (!appToken_)
        requestAppAccessToken();
}

LoginState GraphClient::isLogged(TokenKind kind) {
    init();
    LoginState state{.token = kind == TokenKind::app ? appToken_ : userToken_};
    const bool valid = userTokenValid();
    if (!appToken_ && valid)
        requestAppAccessToken();
    state.logged = valid && scopes_ && !scopes_->empty() && (kind != TokenKind::app || appToken_);
    log(state.logged ? "FACEBOOK LOGGATO!" : "FACEBOOK SLOGGATO!");
    return state;
}

void GraphClient::requestAppAccessToken() {
    // One request at a time: every look at the login would otherwise send one more.
    if (!appId_ || !appSecret_ || appToken_ || appTokenAsked_)
        return;
    const auto address = p_.network.address(
        setting::socialGraphHost,
        fmt::format(
            "/oauth/access_token?client_id={}&client_secret={}&grant_type=client_credentials",
            urlEncode(*appId_), urlEncode(*appSecret_)));
    if (!address || !isPrivateTransport(*address)) {
        log("facebookStandalone: the application token is asked for only over a private line");
        return;
    }
    const auto sent = p_.net.request(
        {.url = *address},
        guarded([this](const HttpResponse& response) { appTokenArrived(response); }));
    appTokenAsked_ = sent.has_value();
}

void GraphClient::appTokenArrived(const HttpResponse& response) {
    appTokenAsked_ = false;
    const bool ok = !response.isError && response.status >= 200 && response.status < 300;
    const auto equals = response.body.rfind('=');
    if (ok && equals != std::string::npos && response.body.substr(0, equals) == "access_token") {
        std::string token = response.body.substr(equals + 1);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        if (isSafeToken(token) && userTokenValid()) {
            appToken_ = std::move(token);
            return;
        }
    }
    log(fmt::format("facebookStandalone: no application token ({})", response.status));
}

void GraphClient::request(ClientListener listener, std::string_view target, std::string_view method,
                          GraphParameters parameters) {
    init();
    if (!listener || target.empty() || !userTokenValid())
        return;
    if (!parameters.contains("access_token"))
        parameters["access_token"] = *userToken_;
    std::string query;
    for (const auto& [name, value] : parameters)
        query += (query.empty() ? "?" : "&") + name + "=" + urlEncode(value);
    const auto address =
        p_.network.address(setting::socialGraphHost, "/" + std::string(target) + query);
    const auto token = userToken_;
    if (!address || !isPrivateTransport(*address)) {
        log("fbNetwork: a token goes only over a private line; nothing sent");
        listener(ClientEvent{
            .type = ClientEvent::Type::request, .phase = "ended", .isError = true, .token = token});
        return;
    }
    p_.net.request({.method = std::string(method.empty() ? "GET" : method), .url = *address},
                   guarded([this, listener](const HttpResponse& response) {
                       ClientEvent event{.type = ClientEvent::Type::request,
                                         .phase = "ended",
                                         .isError = response.isError,
                                         .token = userToken_,
                                         .status = response.status};
                       if (!response.body.empty()) {
                           event.response = response.body;
                           checkReplyError(response.body);
                       }
                       listener(event);
                   }));
}

void GraphClient::checkReplyError(const std::string& body) {
    const auto reply = parseJson(body);
    if (!reply || !reply->is_object() || !reply->contains("error"))
        return;
    const Json& error = (*reply)["error"];
    if (!error.is_object() || !error.contains("code") || !error["code"].is_number_integer())
        return;
    const auto code = error["code"].get<std::int64_t>();
    log(fmt::format("fbNetwork: RICEVUTO ERRORE VALIDO={}", code));
    if (endsTheSession(code)) {
        log("fdNetwork: token non valido!");
        userToken_.reset();
        userTokenExpiry_.reset();
        scopes_.reset();
        appToken_.reset();
    }
}

void GraphClient::logout() {
    init();
    userToken_.reset();
    userTokenExpiry_.reset();
    appToken_.reset();
}

StoredTokens GraphClient::held() const {
    return {.userToken = userToken_,
            .userTokenExpiry = userTokenExpiry_,
            .scopes = scopes_.value_or(std::vector<std::string>{}),
            .appToken = appToken_};
}

void GraphClient::saveTokens() {
    // Before the file was read, what is held says nothing of what it holds.
    if (!initialised_)
        return;
    if (!p_.files.write(TOKEN_FILE, Folder::documents, writeTokenFile(held())))
        log("facebookStandalone: the token file cannot be written");
}

} // namespace wobbletrek
