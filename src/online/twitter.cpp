#include "online/twitter.h"

#include "engine/net/network.h"
#include "engine/social/share.h"
#include "engine/system/files.h"
#include "engine/system/settings.h"
#include "shell/logger.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace wobbletrek {
namespace {

constexpr std::string_view REQUEST_TOKEN_PATH = "/oauth/request_token";
constexpr std::string_view AUTHORIZE_PATH = "/oauth/authorize";
constexpr std::string_view ACCESS_TOKEN_PATH = "/oauth/access_token";
constexpr std::string_view UPDATE_PATH = "/1.1/statuses/update.json";
constexpr std::string_view UPDATE_WITH_MEDIA_PATH = "/1.1/statuses/update_with_media.json";
constexpr std::string_view FOLLOW_PATH = "/1.1/friendships/create.json";
/// A token file is two short members; anything larger is not ours.
constexpr std::size_t MAX_TOKEN_FILE = 4096;

bool isSuccess(const HttpResponse& response) {
    return !response.isError && response.status >= 200 && response.status < 300;
}

bool complete(const TwitterCallbacks& callbacks) {
    return callbacks.twitterSuccess && callbacks.twitterFailed && callbacks.twitterCancel;
}

std::string contentTypeOf(std::string_view file) {
    std::string lower(file);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.ends_with(".png") ? "image/png" : "image/jpeg";
}

} // namespace

std::string_view twitterPhaseName(TwitterPhase phase) {
    switch (phase) {
    case TwitterPhase::authorised:
        return "authorised";
    case TwitterPhase::failed:
        return "failed";
    case TwitterPhase::deauthorised:
        return "deauthorised";
    case TwitterPhase::posted:
        return "posted";
    case TwitterPhase::followed:
        return "followed";
    }
    return "failed";
}

bool isSoundToken(std::string_view token) {
    return !token.empty() && token.size() <= MAX_TWITTER_TOKEN &&
           std::all_of(token.begin(), token.end(), [](unsigned char c) {
               return c > ' ' && c < 0x7F && c != '"' && c != '\'' && c != '\\';
           });
}

Twitter::Twitter(TwitterServices services) : s_(services) {}

void Twitter::init(std::string_view consumerKey, std::string_view consumerSecret,
                   std::string_view callbackUrl) {
    if (initialised_ || consumerKey.empty() || consumerSecret.empty() || callbackUrl.empty())
        return;
    consumer_ = {.key = std::string(consumerKey), .secret = std::string(consumerSecret)};
    callbackUrl_ = callbackUrl;
    token_ = {};
    userId_.clear();
    screenName_.clear();
    frame_ = {.left = 0, .top = 0, .width = s_.content.width, .height = s_.content.height};
    load();
    initialised_ = true;
}

void Twitter::setWindowSize(double width, double height, double x, double y) {
    frame_ = {.left = x, .top = y, .width = width, .height = height};
}

void Twitter::load() {
    const auto text = s_.files.read(TWITTER_TOKEN_FILE, Folder::documents);
    if (!text || text->size() > MAX_TOKEN_FILE)
        return;
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object())
        return;
    const auto token = json.find("accessToken");
    const auto secret = json.find("accessTokenSecret");
    if (token == json.end() || secret == json.end() || !token->is_string() || !secret->is_string())
        return;
    const auto key = token->get<std::string>();
    const auto keySecret = secret->get<std::string>();
    if (!isSoundToken(key) || !isSoundToken(keySecret))
        return;
    token_ = {.key = key, .secret = keySecret};
}

void Twitter::save() {
    const nlohmann::json json = {{"accessToken", token_.key}, {"accessTokenSecret", token_.secret}};
    if (!s_.files.write(TWITTER_TOKEN_FILE, Folder::documents, json.dump()))
        log("Twitter: could not save the token file");
}

void Twitter::deauthorise() {
    token_ = {};
    userId_.clear();
    screenName_.clear();
    s_.files.remove(TWITTER_TOKEN_FILE, Folder::documents);
}

std::optional<std::string> Twitter::api(std::string_view path) const {
    return s_.network.address(setting::microblogApiHost, path);
}

void Twitter::log(std::string_view line) const {
    s_.logger.log(line);
}

void Twitter::tweet(const TweetMessage& message, std::optional<TwitterCallbacks> callbacks) {
    run(
        "tweet", [this, message](Report report) { post(message, std::move(report)); },
        std::move(callbacks));
}

void Twitter::follow(std::string_view screenName, std::optional<TwitterCallbacks> callbacks) {
    if (screenName.empty())
        return;
    run(
        "follow",
        [this, name = std::string(screenName)](Report report) {
            sendFollow(name, std::move(report));
        },
        std::move(callbacks));
}

void Twitter::popup(const TweetMessage& message, std::string_view url,
                    std::optional<TwitterCallbacks> callbacks) {
    run(
        "popup",
        [this, message, link = std::string(url)](Report report) {
            s_.share.share({.service = "twitter", .message = message.message, .url = link},
                           guarded([report](bool shared) {
                               report(shared ? TwitterPhase::posted : TwitterPhase::failed);
                           }));
        },
        std::move(callbacks));
}

void Twitter::run(std::string_view what, Operation operation,
                  std::optional<TwitterCallbacks> callbacks) {
    if (!initialised_ || (callbacks && !complete(*callbacks)))
        return;
    const std::string name(what);
    const TwitterPhase success = what == "follow" ? TwitterPhase::followed : TwitterPhase::posted;
    auto done = guarded([this, name, success, callbacks](TwitterPhase phase) {
        if (!callbacks)
            return;
        if (phase == success) {
            log("Twitter: " + name + " success=" + std::string(twitterPhaseName(phase)));
            callbacks->twitterSuccess();
        } else {
            log("Twitter: " + name + " error=" + std::string(twitterPhaseName(phase)));
            callbacks->twitterFailed();
        }
    });
    if (isAuthorised())
        return operation(done);
    authorise(guarded([this, operation, done, callbacks](TwitterPhase phase) {
        if (phase == TwitterPhase::authorised)
            return operation(done);
        log("Twitter: auth error=" + std::string(twitterPhaseName(phase)));
        deauthorise();
        if (callbacks)
            callbacks->twitterFailed();
    }));
}

void Twitter::authorise(Report report) {
    if (isAuthorised())
        return report(TwitterPhase::authorised);
    const auto address = api(REQUEST_TOKEN_PATH);
    if (!address)
        return report(TwitterPhase::failed);
    // A new attempt takes over from one whose window was closed; the old one hears nothing.
    const std::uint64_t id = ++attempts_;
    attempt_ = Attempt{.id = id, .report = std::move(report)};
    s_.oauth.requestToken(consumer_, callbackUrl_, *address,
                          guarded([this, id](const std::optional<OAuthCredentials>& requestToken) {
                              if (!attempt_ || attempt_->id != id)
                                  return;
                              const auto page = api(AUTHORIZE_PATH);
                              if (!requestToken || !isSoundToken(requestToken->key) || !page)
                                  return finishAttempt(TwitterPhase::failed);
                              attempt_->requestToken = *requestToken;
                              s_.popup.show(*page + "?oauth_token=" + requestToken->key, frame_,
                                            guarded([this, id](const std::string& next) {
                                                return willLoad(next, id);
                                            }));
                          }));
}

bool Twitter::willLoad(const std::string& address, std::uint64_t attempt) {
    // Only our own return address ends the authorisation; one that merely mentions it is a page.
    if (!address.starts_with(callbackUrl_))
        return true;
    if (!attempt_ || attempt_->id != attempt || attempt_->exchanging)
        return false;
    const auto query = address.find('?');
    const auto reply =
        splitPairs(query == std::string::npos ? std::string_view()
                                              : std::string_view(address).substr(query + 1));
    const auto token = reply.find("oauth_token");
    const auto verifier = reply.find("oauth_verifier");
    s_.popup.close();
    if (token == reply.end() || token->second != attempt_->requestToken.key ||
        verifier == reply.end() || !isSoundToken(verifier->second)) {
        finishAttempt(TwitterPhase::failed);
        return false;
    }
    const auto exchangeAddress = api(ACCESS_TOKEN_PATH);
    if (!exchangeAddress) {
        finishAttempt(TwitterPhase::failed);
        return false;
    }
    attempt_->exchanging = true;
    s_.oauth.accessToken(
        consumer_, attempt_->requestToken, verifier->second, *exchangeAddress,
        guarded([this, attempt](const std::optional<std::map<std::string, std::string>>& pairs) {
            if (!attempt_ || attempt_->id != attempt)
                return;
            exchange(pairs.value_or(std::map<std::string, std::string>{}), attempt);
        }));
    return false;
}

void Twitter::exchange(const std::map<std::string, std::string>& reply, std::uint64_t /*attempt*/) {
    const auto value = [&reply](const char* name) {
        const auto found = reply.find(name);
        return found == reply.end() ? std::string() : found->second;
    };
    const std::string token = value("oauth_token");
    const std::string secret = value("oauth_token_secret");
    if (!isSoundToken(token) || !isSoundToken(secret))
        return finishAttempt(TwitterPhase::failed);
    token_ = {.key = token, .secret = secret};
    userId_ = value("user_id");
    screenName_ = value("screen_name");
    save();
    finishAttempt(TwitterPhase::authorised);
}

void Twitter::finishAttempt(TwitterPhase phase) {
    if (!attempt_)
        return;
    const Report report = std::move(attempt_->report);
    attempt_.reset();
    report(phase);
}

void Twitter::post(const TweetMessage& message, Report report) {
    const auto answer = guarded([report](const HttpResponse& response) {
        report(isSuccess(response) ? TwitterPhase::posted : TwitterPhase::failed);
    });
    const OAuthParameters parameters = {{"status", message.message}};
    if (!message.image) {
        const auto address = api(UPDATE_PATH);
        if (!address)
            return report(TwitterPhase::failed);
        return s_.oauth.send(consumer_, token_, "POST", *address, parameters, answer);
    }
    const auto address = s_.network.address(setting::microblogUploadHost, UPDATE_WITH_MEDIA_PATH);
    auto data = s_.files.read(message.image->file, message.image->folder);
    if (!address || !data)
        return report(TwitterPhase::failed);
    const auto slash = message.image->file.find_last_of('/');
    s_.oauth.sendWithImage(consumer_, token_, *address, parameters,
                           {.data = std::move(*data),
                            .filename = slash == std::string::npos
                                            ? message.image->file
                                            : message.image->file.substr(slash + 1),
                            .contentType = contentTypeOf(message.image->file)},
                           answer);
}

void Twitter::sendFollow(const std::string& screenName, Report report) {
    const auto address = api(FOLLOW_PATH);
    if (!address)
        return report(TwitterPhase::failed);
    s_.oauth.send(consumer_, token_, "POST", *address,
                  {{"screen_name", screenName}, {"follow", "true"}},
                  guarded([report](const HttpResponse& response) {
                      report(isSuccess(response) ? TwitterPhase::followed : TwitterPhase::failed);
                  }));
}

} // namespace wobbletrek
