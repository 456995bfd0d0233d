/// The game's microblog client: authorises the player in a web pop-up, keeps the access token in
/// "twitter.dat", posts a status (with an image, if given) and follows an account.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/folder.h"
#include "engine/core/math.h"
#include "engine/net/http.h"
#include "engine/social/oauth.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Files;
class Logger;
class Network;
class ShareSheet;

inline constexpr std::string_view TWITTER_TOKEN_FILE = "twitter.dat";
/// No token of ours comes near this; a longer one is no token.
inline constexpr std::size_t MAX_TWITTER_TOKEN = 512;

/// The web pop-up that shows the authorisation page, telling of each address before it loads it.
class AuthorisationPopup {
public:
    /// Answers whether the pop-up may load the address.
    using WillLoad = Callback<bool(const std::string& address)>;
    virtual ~AuthorisationPopup() = default;
    virtual void show(std::string_view address, Box frame, WillLoad willLoad) = 0;
    virtual void close() = 0;
};

/// What the caller hears; with callbacks given, all three must be set, or nothing is done.
struct TwitterCallbacks {
    Action twitterSuccess;
    Action twitterFailed;
    /// Never called by the client; required so that every caller is ready for it.
    Action twitterCancel;
};

/// An image to attach: a file in one of the game's folders.
struct TwitterImage {
    std::string file;
    Folder folder = Folder::temporary;
};

struct TweetMessage {
    std::string message;
    std::optional<TwitterImage> image;
};

enum class TwitterPhase { authorised, failed, deauthorised, posted, followed };
std::string_view twitterPhaseName(TwitterPhase phase);

/// True for a token fit to store and send: printable, without quotes, and not over-long.
bool isSoundToken(std::string_view token);

struct TwitterServices {
    OAuthClient& oauth;
    /// Builds the addresses of the API and upload hosts from the settings.
    const Network& network;
    Files& files;
    AuthorisationPopup& popup;
    ShareSheet& share;
    const Logger& logger;
    /// The content area, the pop-up's frame until a window sets one.
    Size content;
};

class Twitter : public Owner {
public:
    explicit Twitter(TwitterServices services);

    /// Does nothing unless all three are given; runs once.
    void init(std::string_view consumerKey, std::string_view consumerSecret,
              std::string_view callbackUrl);
    void setWindowSize(double width, double height, double x, double y);

    void tweet(const TweetMessage& message, std::optional<TwitterCallbacks> callbacks = {});
    void follow(std::string_view screenName, std::optional<TwitterCallbacks> callbacks = {});
    /// The platform's share pop-up for the microblog, once authorised.
    void popup(const TweetMessage& message, std::string_view url,
               std::optional<TwitterCallbacks> callbacks = {});

    bool initialised() const { return initialised_; }
    bool isAuthorised() const { return !token_.key.empty(); }
    const std::string& userId() const { return userId_; }
    const std::string& screenName() const { return screenName_; }

    /// Forgets the tokens and deletes their file.
    void deauthorise();

private:
    using Report = Callback<void(TwitterPhase)>;
    using Operation = std::function<void(Report)>;

    void run(std::string_view what, Operation operation, std::optional<TwitterCallbacks> callbacks);
    void authorise(Report report);
    bool willLoad(const std::string& address, std::uint64_t attempt);
    void exchange(const std::map<std::string, std::string>& reply, std::uint64_t attempt);
    void finishAttempt(TwitterPhase phase);
    void post(const TweetMessage& message, Report report);
    void sendFollow(const std::string& screenName, Report report);
    void load();
    void save();
    std::optional<std::string> api(std::string_view path) const;
    void log(std::string_view line) const;

    TwitterServices s_;
    bool initialised_ = false;
    OAuthCredentials consumer_;
    std::string callbackUrl_;
    OAuthCredentials token_;
    std::string userId_;
    std::string screenName_;
    Box frame_;

    /// The authorisation under way: its request token and who waits for it.
    struct Attempt {
        std::uint64_t id = 0;
        OAuthCredentials requestToken;
        Report report;
        bool exchanging = false;
    };
    std::optional<Attempt> attempt_;
    std::uint64_t attempts_ = 0;
};

} // namespace wobbletrek
