/// The game's own client of the social network's Graph API: the player's token and the
/// application's, kept in the token file, the login through the network's app or web dialog, and
/// Graph requests.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/social/webpopup.h"
#include "engine/system/clock.h"
#include "engine/system/files.h"
#include "shell/logger.h"
#include "shell/netmanager.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

inline constexpr std::string_view TOKEN_FILE = "fbtoken.ini";
/// A token file larger than this is no file of ours.
inline constexpr std::size_t MAX_TOKEN_FILE_BYTES = 64 * 1024;

using GraphParameters = std::map<std::string, std::string>;

/// What the client's listeners hear: a login delivered, or the reply of a Graph request.
struct ClientEvent {
    enum class Type { session, request };
    Type type = Type::session;
    /// "login" for a login; "ended" for a reply.
    std::string phase = "login";
    bool isError = false;
    /// The raw reply body of a request.
    std::optional<std::string> response;
    /// The player's token when the event was made.
    std::optional<std::string> token;
    int status = 0;
};

using ClientListener = Callback<void(const ClientEvent&)>;

enum class TokenKind { user, app };

struct LoginState {
    bool logged = false;
    std::optional<std::string> token;
};

/// The token file's contents.
struct StoredTokens {
    std::optional<std::string> userToken;
    std::optional<UnixSeconds> userTokenExpiry;
    std::vector<std::string> scopes;
    std::optional<std::string> appToken;
    friend bool operator==(const StoredTokens&, const StoredTokens&) = default;
};

/// What a login's return address carries after its last "?" or "#": the token as it came, and an
/// expiry in seconds only when it is a whole number of sane size.
struct LoginReturn {
    std::optional<std::string> token;
    std::optional<std::int64_t> expiresIn;
};
LoginReturn parseLoginReturn(std::string_view address);

/// Lines of key="value"; for the four keys; other lines are ignored. A user token is kept only
/// with its expiry and scopes.
StoredTokens parseTokenFile(std::string_view text);
std::string writeTokenFile(const StoredTokens& tokens);

/// A token goes into the file between quotes and into addresses: none with quotes, blanks or
/// control characters, and none empty.
bool isSafeToken(std::string_view token);
/// A request that carries a token or a secret goes over https, or to loopback.
bool isPrivateTransport(std::string_view address);

struct GraphClientParts {
    Runtime& runtime;
    NetManager& net;
    const Network& network;
    const Files& files;
    const Clock& clock;
    AddressOpener& opener;
    const Logger& logger;
};

class GraphClient : public Owner {
public:
    explicit GraphClient(GraphClientParts parts);

    /// Calls `listener` once with a login event when the player is logged in with `permissions`.
    void login(std::string_view appId, std::string_view appSecret, ClientListener listener,
               const std::vector<std::string>& permissions);
    void logout();
    /// The token answered is given even when it is no longer valid.
    LoginState isLogged(TokenKind kind);
    /// Sends nothing, and never answers, while the player's token is not valid.
    void request(ClientListener listener, std::string_view target, std::string_view method = "GET",
                 GraphParameters parameters = {});
    /// There is no feed dialog on a desktop.
    void showDialog() { init(); }

    /// What is held now, as it would be written.
    StoredTokens held() const;
    int pendingLogins() const { return static_cast<int>(pending_.size()); }

private:
    void init();
    bool checkToken(const std::vector<std::string>& permissions) const;
    bool userTokenValid() const;
    void checkReplyError(const std::string& body);
    void deliverLogin();
    void requestAppAccessToken();
    void appTokenArrived(const HttpResponse& response);
    void saveTokens();
    void onSystemEvent(const SystemEvent& event);
    void returned(std::string_view address);
    std::string loginContinuation(const std::vector<std::string>& scopes) const;
    UnixSeconds now() const { return p_.clock.unixSeconds(); }
    void log(std::string_view line) const { p_.logger.log(line); }

    GraphClientParts p_;
    std::optional<std::string> appId_;
    std::optional<std::string> appSecret_;
    std::optional<std::string> userToken_;
    std::optional<UnixSeconds> userTokenExpiry_;
    std::optional<std::vector<std::string>> scopes_;
    /// The permissions asked for by the login under way; held once its token comes back.
    std::vector<std::string> askedScopes_;
    std::optional<std::string> appToken_;
    bool appTokenAsked_ = false;
    std::vector<ClientListener> pending_;
    bool initialised_ = false;
};

} // namespace wobbletrek
