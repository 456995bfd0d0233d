/// What the sandbox's services share: the configuration, the kept records and the lock on them.
#pragma once

#include "friends.h"
#include "sandbox.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace wobbletrek::sandbox {

/// A microblog request token between its issue and its exchange.
struct RequestToken {
    std::string secret;
    std::string callback;
    std::string verifier;
    bool authorised = false;
};

struct Shared {
    Config config;
    std::string address;
    std::vector<Friend> friends;

    std::mutex mutex; // guards everything below; handlers run on several threads
    /// Every request but the control ones, as {method, path, query, body, status}.
    nlohmann::json requests = nlohmann::json::array();
    /// What the services were given, by kind: "feed", "scores", "achievements", "unlock",
    /// "score", "tweets", "follows", "registrations", "pageviews", "likes".
    nlohmann::json activity = nlohmann::json::object();
    std::vector<Fault> faults;
    std::optional<std::int64_t> timeBase;
    std::chrono::steady_clock::time_point timeSetAt;
    bool denyLogins = false;
    std::map<std::string, RequestToken> requestTokens;
    std::set<std::string> nonces;
    int lastId = 0;

    /// Appends to `activity[kind]`; call with the lock held.
    void remember(const std::string& kind, nlohmann::json entry);
    /// A new number for an object the services make; call with the lock held.
    std::string nextId() { return std::to_string(++lastId); }
};

/// A reply of JSON text.
void replyJson(httplib::Response& res, int status, const nlohmann::json& body);
/// A reply of form-encoded text, as OAuth token endpoints give.
void replyForm(httplib::Response& res, int status, const std::string& body);

/// The query string of a request, as it came.
std::string rawQuery(const httplib::Request& req);

/// The microblog's exchange of a request token for an access token.
void microblogAccessToken(Shared& shared, const httplib::Request& req, httplib::Response& res);

void addGraph(httplib::Server& server, Shared& shared);
void addMicroblog(httplib::Server& server, Shared& shared);
void addServices(httplib::Server& server, Shared& shared);

} // namespace wobbletrek::sandbox
