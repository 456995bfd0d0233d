// The microblog: OAuth 1.0a authorisation, statuses with or without an image, and follows.
// Every request must be signed with the consumer secret the sandbox was given.
#include "oauth.h"
#include "service.h"

#include <fmt/format.h>

#include <random>

namespace wobbletrek::sandbox {
namespace {

// Kept as text because it goes into form replies and the access token; user() turns it into a
// number, so it must stay all digits.
constexpr const char* PLAYER_USER_ID = "20000";
constexpr const char* PLAYER_SCREEN_NAME = "sandboxpilot";
/// The status limit of the time, in characters (not bytes).
constexpr std::size_t MAX_STATUS = 280;

std::string randomText(std::size_t length) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // An engine changes with each draw and has no lock of its own, so each thread gets a separate
    // one, seeded once.
    thread_local std::mt19937 engine{std::random_device{}()};
    // The bounds are inclusive and sizeof counts the closing NUL: 63 - 2 = 61 is the index of the
    // last of the 62 characters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += letters[pick(engine)];
    return out;
}

/// A value only the consumer secret can make, so access tokens outlive a restart.
std::string mark(const Shared& shared, std::string_view what, std::size_t length) {
    // SHA-1's 20 bytes make 28 base64 characters, the last of them "=", so at most 27 remain. Each
    // "+" or "/" dropped shortens the result further, and length is therefore an upper limit, not
    // a promise. What is left needs no encoding in a form reply.
    std::string out;
    for (const char c : oauth::hmacSha1(shared.config.accounts.consumerSecret, what))
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out.substr(0, length);
}

// Computed afresh on each call and stored nowhere: the token handed out by microblogAccessToken
// and the one playerToken compares with agree because both come from here. Changing the label or
// length invalidates tokens that clients have saved.
std::string accessToken(const Shared& shared) {
    return fmt::format("{}-{}", PLAYER_USER_ID, mark(shared, "access token", 24));
}

std::string accessSecret(const Shared& shared) {
    return mark(shared, "access secret", 27);
}

// The extra pair of braces makes "errors" an array holding one object, as in
// {"errors":[{"code":32,"message":"..."}]}; without it the two pairs would become a plain object.
void refuse(httplib::Response& res, int status, int code, const std::string& message) {
    replyJson(res, status, {{"errors", {{{"code", code}, {"message", message}}}}});
}

// Counts the bytes that don't continue a UTF-8 sequence, that is, those not of the form 10xxxxxx.
// "é" is C3 A9: C3 & C0 = C0 is counted, A9 & C0 = 80 is not, giving 1.
std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Judges by the leading bytes and not by the type the client declares. "GIF8" covers both GIF87a
// and GIF89a.
bool isImage(std::string_view data) {
    return data.starts_with("\x89PNG\r\n\x1a\n") || data.starts_with("\xFF\xD8\xFF") ||
           data.starts_with("GIF8");
}

/// The parameters a signature covers: the header's oauth members, the query and a form body.
oauth::Parameters signedParameters(const httplib::Request& req,
                                   const std::map<std::string, std::string>& header) {
    oauth::Parameters parameters;
    // A signature can't cover itself, and OAuth leaves realm out too. Any other member is kept,
    // even one unknown here, because the client signed it as well.
    for (const auto& [name, value] : header)
        if (name != "realm" && name != "oauth_signature")
            parameters.emplace_back(name, value);
    // Pairs are appended to a list, not put in a map, so a name that occurs twice is signed twice,
    // as OAuth asks.
    for (auto& pair : oauth::parseForm(rawQuery(req)))
        parameters.push_back(std::move(pair));
    // Only a form body is part of the signature. The parts of a multipart upload are not, so for
    // updateWithMedia the header and the query are all that is signed.
    if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
        for (auto& pair : oauth::parseForm(req.body))
            parameters.push_back(std::move(pair));
    return parameters;
}

std::string baseUri(const httplib::Request& req, const Shared& shared) {
    std::string host = req.get_header_value("Host");
    if (host.empty())
        host = shared.address.substr(std::string_view("http://").size());
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host.ends_with(":80"))
        host.resize(host.size() - 3);
    return "http://" + host + req.path;
}

/// The secret that goes with the token a request names; none when the token is unknown.
using SecretOf = std::function<std::optional<std::string>(const std::string& token)>;

/// Checks the request's signature; answers its oauth members, or refuses and answers nothing.
/// Call with the lock held.
std::optional<std::map<std::string, std::string>> verify(Shared& shared,
                                                         const httplib::Request& req,
                                                         httplib::Response& res,
                                                         const SecretOf& secretOf) {
    // The flag prevents a second decoding, which would turn a "+" in the base64 signature into a
    // space and make a correct signature fail.
    auto header = oauth::parseAuthorization(req.get_header_value("Authorization"), true);
    if (!header) {
        refuse(res, 400, 215, "Bad Authentication data.");
        return std::nullopt;
    }
    // Looked up without adding, so an absent member does not join the signed ones.
    const auto o = [&header](const char* name) {
        const auto found = header->find(name);
        return found == header->end() ? std::string() : found->second;
    };
    const std::string stamp = o("oauth_timestamp");
    // These checks need no token secret, so they come before the lookup. oauth_version may be
    // missing, but if present it must be 1.0.
    if (o("oauth_consumer_key") != shared.config.accounts.consumerKey ||
        o("oauth_signature_method") != "HMAC-SHA1" || o("oauth_signature").empty() ||
        o("oauth_nonce").empty() || stamp.empty() ||
        !std::all_of(stamp.begin(), stamp.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        (header->contains("oauth_version") && o("oauth_version") != "1.0")) {
        refuse(res, 401, 32, "Could not authenticate you.");
        return std::nullopt;
    }
    // The token's secret is half of the signing key, so an unknown token has to be refused before
    // a signature can be computed. A request without a token passes an empty string here, and
    // secretOf decides whether that is allowed.
    const auto tokenSecret = secretOf(o("oauth_token"));
    if (!tokenSecret) {
        refuse(res, 401, 89, "Invalid or expired token.");
        return std::nullopt;
    }
    const std::string expected =
        oauth::sign(req.method, baseUri(req, shared), signedParameters(req, *header),
                    shared.config.accounts.consumerSecret, *tokenSecret);
    // A nonce may be used once with its time stamp: a replayed request is refused.
    const std::string once = o("oauth_nonce") + "@" + stamp;
    // The order matters: the nonce is recorded only once the signature has matched, so a wrongly
    // signed request doesn't use it up. insert reports false for a pair already seen.
    if (expected != o("oauth_signature") || !shared.nonces.insert(once).second) {
        refuse(res, 401, 32, "Could not authenticate you.");
        return std::nullopt;
    }
    return header;
}

// For the first step of the login, where no token exists yet. The optional holds a value for the
// empty token, so verify goes on to the signature; a request that does name a token gets error 89.
SecretOf noToken() {
    return [](const std::string& token) {
        return token.empty() ? std::optional<std::string>("") : std::nullopt;
    };
}

// The returned function refers to shared and reads it when called, so it must not outlive it; the
// handlers here use it within a single verify call.
SecretOf playerToken(const Shared& shared) {
    return [&shared](const std::string& token) {
        return token == accessToken(shared) ? std::optional(accessSecret(shared)) : std::nullopt;
    };
}

nlohmann::json user(const std::string& screenName, const std::string& id) {
    return {
        {"id", std::stoll(id)}, {"id_str", id}, {"screen_name", screenName}, {"name", screenName}};
}

nlohmann::json tweet(Shared& shared, const std::string& status) {
    // The prefix keeps status ids apart in form from the media ids, which start with 40: if
    // nextId() gives "7", the status id is 307.
    const std::string id = "30" + shared.nextId();
    return {{"id", std::stoll(id)},
            {"id_str", id},
            {"text", status},
            {"created_at", "Wed May 01 12:00:00 +0000 2013"},
            {"user", user(PLAYER_SCREEN_NAME, PLAYER_USER_ID)}};
}

// First step of the login: stores a pending entry under a new token. authorize() then adds a
// verifier to it, and microblogAccessToken() trades it in and removes it.
void requestToken(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(shared.mutex);
    auto o = verify(shared, req, res, noToken());
    if (!o)
        return;
    const std::string callback = (*o)["oauth_callback"];
    if (callback.empty())
        return refuse(res, 401, 32, "Could not authenticate you: no oauth_callback.");
    const std::string token = randomText(32);
    const std::string secret = randomText(40);
    shared.requestTokens[token] = {.secret = secret, .callback = callback};
    replyForm(res, 200,
              fmt::format("oauth_token={}&oauth_token_secret={}&oauth_callback_confirmed=true",
                          token, secret));
}

// Opened by a browser, so it carries no signature and verify is not called; the request token
// alone finds the pending login.
void authorize(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(shared.mutex);
    const std::string token = req.get_param_value("oauth_token");
    const auto found = shared.requestTokens.find(token);
    if (found == shared.requestTokens.end()) {
        res.status = 400;
        res.set_content("<!doctype html><title>Authorise</title>"
                        "<p>This request token is unknown, or was used already.</p>\n",
                        "text/html");
        return;
    }
    auto& pending = found->second;
    // Appends to a query the callback may already have: "/done" becomes "/done?denied=T", and
    // "/done?x=1" becomes "/done?x=1&denied=T".
    const char joint = pending.callback.find('?') == std::string::npos ? '?' : '&';
    if (shared.denyLogins) {
        // pending refers into the map entry, so the callback is copied before erase destroys it. A
        // refused token can't be used again.
        const std::string callback = pending.callback;
        shared.requestTokens.erase(found);
        return res.set_redirect(fmt::format("{}{}denied={}", callback, joint, token));
    }
    // Opening the page again before the token is traded makes a new verifier, and the earlier one
    // stops working.
    pending.authorised = true;
    pending.verifier = randomText(32);
    // "oob" means the client has no address to return to, so the player reads the verifier here
    // and types it into the game.
    if (pending.callback == "oob") {
        res.set_content("<!doctype html><title>Authorise</title><p>Your PIN: " + pending.verifier +
                            "</p>\n",
                        "text/html");
        return;
    }
    res.set_redirect(fmt::format("{}{}oauth_token={}&oauth_verifier={}", pending.callback, joint,
                                 token, pending.verifier));
}

void updateStatus(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(shared.mutex);
    if (!verify(shared, req, res, playerToken(shared)))
        return;
    // httplib puts the query and a form body into the same parameters, so the status may arrive
    // either way.
    const std::string status = req.get_param_value("status");
    if (status.empty())
        return refuse(res, 403, 170, "Missing required parameter: status.");
    if (characters(status) > MAX_STATUS)
        return refuse(res, 403, 186, "Status is over 280 characters.");
    // The null media gives these entries the same keys as those of updateWithMedia.
    shared.remember("tweets", {{"status", status}, {"media", nullptr}});
    replyJson(res, 200, tweet(shared, status));
}

void updateWithMedia(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(shared.mutex);
    if (!verify(shared, req, res, playerToken(shared)))
        return;
    // Returns a pointer into the request's own parts, or null when the part is missing, so callers
    // must test it before use.
    const auto part = [&req](const char* name) -> const httplib::MultipartFormData* {
        const auto found = req.files.find(name);
        return found == req.files.end() ? nullptr : &found->second;
    };
    const auto* status = part("status");
    const auto* media = part("media[]") ? part("media[]") : part("media");
    if (!status || status->content.empty())
        return refuse(res, 403, 170, "Missing required parameter: status.");
    if (characters(status->content) > MAX_STATUS)
        return refuse(res, 403, 186, "Status is over 280 characters.");
    if (!media || !isImage(media->content))
        return refuse(res, 400, 324, "The media[] part holds no PNG, JPEG or GIF image.");
    shared.remember("tweets", {{"status", status->content},
                               {"media",
                                {{"bytes", media->content.size()},
                                 {"filename", media->filename},
                                 {"type", media->content_type}}}});
    // Only the image's size, name and type are recorded above. The reply names a fixed picture,
    // whatever was uploaded.
    auto reply = tweet(shared, status->content);
    reply["entities"]["media"] = {{{"id_str", "40" + shared.nextId()},
                                   {"media_url", shared.address + "/pages/score.png"},
                                   {"type", "photo"}}};
    replyJson(res, 200, reply);
}

void follow(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(shared.mutex);
    if (!verify(shared, req, res, playerToken(shared)))
        return;
    const std::string name = req.get_param_value("screen_name");
    const std::string id = req.get_param_value("user_id");
    if (name.empty() && id.empty())
        return refuse(res, 403, 108, "Cannot find specified user.");
    shared.remember(
        "follows",
        {{"screen_name", name}, {"user_id", id}, {"follow", req.get_param_value("follow")}});
    // No list of users is consulted; the half the client left out is made up. user_id 55 alone
    // yields the name "user55", and a name alone yields the id 21000.
    auto reply = user(name.empty() ? "user" + id : name, id.empty() ? "21000" : id);
    reply["following"] = true;
    replyJson(res, 200, reply);
}

} // namespace

void microblogAccessToken(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(shared.mutex);
    // Here the signing secret is that of the pending request token, not the player's access
    // secret.
    const auto secretOf = [&shared](const std::string& token) -> std::optional<std::string> {
        const auto found = shared.requestTokens.find(token);
        if (found == shared.requestTokens.end())
            return std::nullopt;
        return found->second.secret;
    };
    auto o = verify(shared, req, res, secretOf);
    if (!o)
        return;
    // The entry must exist: verify has just found this token through secretOf, and the lock has
    // been held since.
    const auto found = shared.requestTokens.find((*o)["oauth_token"]);
    const std::string verifier = (*o).contains("oauth_verifier")
                                     ? (*o)["oauth_verifier"]
                                     : req.get_param_value("oauth_verifier");
    // A wrong or early verifier leaves the entry in place, so the client may try again with a new
    // nonce.
    if (!found->second.authorised || verifier != found->second.verifier)
        return refuse(res, 401, 32, "Could not authenticate you: wrong oauth_verifier.");
    // A request token is good for one trade; a second attempt fails in verify with error 89.
    shared.requestTokens.erase(found);
    replyForm(res, 200,
              fmt::format("oauth_token={}&oauth_token_secret={}&user_id={}&screen_name={}",
                          accessToken(shared), accessSecret(shared), PLAYER_USER_ID,
                          PLAYER_SCREEN_NAME));
}

void addMicroblog(httplib::Server& server, Shared& shared) {
    // Adapts a plain handler to the form httplib calls. The routes keep a reference to shared, so
    // it must live as long as the server does.
    const auto bind =
        [&shared](void (*handler)(Shared&, const httplib::Request&, httplib::Response&)) {
            return [&shared, handler](const httplib::Request& req, httplib::Response& res) {
                handler(shared, req, res);
            };
        };
    server.Post("/oauth/request_token", bind(requestToken));
    server.Get("/oauth/authorize", bind(authorize));
    server.Post("/oauth/access_token", bind(microblogAccessToken));
    server.Post("/1.1/statuses/update.json", bind(updateStatus));
    server.Post("/1.1/statuses/update_with_media.json", bind(updateWithMedia));
    server.Post("/1.1/friendships/create.json", bind(follow));
}

} // namespace wobbletrek::sandbox
