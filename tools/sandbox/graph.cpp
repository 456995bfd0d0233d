// The social network: its login dialog, application tokens and the Graph reads and posts.
#include "oauth.h"
#include "service.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace wobbletrek::sandbox {
namespace {

/// Sixty days, as the social network gives a long-lived token.
constexpr std::int64_t TOKEN_LIFE = 60 * 24 * 3600;
constexpr int MAX_PAGE = 5000;
constexpr int DEFAULT_PAGE = 25;
constexpr const char* OTHER_APP_ID = "1999999999999";

std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// A mark only this sandbox's secret can make, so tokens need no memory and outlive a restart.
std::string mark(const Shared& shared, std::string_view what) {
    // Letters and digits alone survive, so a mark can stand in a URL fragment or a query without
    // escaping. The same secret and text give the same mark, which is how holderOf checks a token:
    // it makes the token again and compares.
    std::string out;
    for (const char c : oauth::hmacSha1(shared.config.accounts.socialAppSecret, what))
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out.substr(0, 20);
}

// The expiry stands in clear between the prefix and the Z, so that holderOf can read it back and
// make the mark again; an expiry of 1700000000 gives SBXU1700000000Z and then the mark.
std::string userToken(const Shared& shared, std::int64_t expiry) {
    return fmt::format("SBXU{}Z{}", expiry, mark(shared, fmt::format("user:{}", expiry)));
}

// Carries no expiry, so it holds for as long as the id and secret in the configuration stay the
// same.
std::string appToken(const Shared& shared) {
    return shared.config.accounts.socialAppId + "|" + mark(shared, "app");
}

enum class Holder { none, user, app };

// Sorts a token by rebuilding it: the application's token is compared whole, a user's is first
// taken apart for its expiry. A malformed, altered or expired token comes out as none, and graph
// answers these cases alike.
Holder holderOf(const Shared& shared, const std::string& token) {
    if (token == appToken(shared))
        return Holder::app;
    if (!token.starts_with("SBXU"))
        return Holder::none;
    const auto z = token.find('Z');
    if (z == std::string::npos)
        return Holder::none;
    std::int64_t expiry = 0;
    const auto [end, error] = std::from_chars(token.data() + 4, token.data() + z, expiry);
    // The number must fill the whole gap up to the Z, and the rebuilt token must match to the last
    // character, so an expiry written with leading zeros is refused too.
    if (error != std::errc() || end != token.data() + z || token != userToken(shared, expiry) ||
        expiry <= unixNow())
        return Holder::none;
    return Holder::user;
}

void graphError(httplib::Response& res, int status, int code, const std::string& message,
                const std::string& type = "OAuthException") {
    replyJson(res, status, {{"error", {{"message", message}, {"type", type}, {"code", code}}}});
}

nlohmann::json application(const Shared& shared) {
    return {{"name", "Wobbletrek"},
            {"namespace", "wobbletrek"},
            {"id", shared.config.accounts.socialAppId}};
}

std::string objectUrl(const Shared& shared, const std::string& name) {
    return fmt::format("http://{}/objects/{}", shared.config.objectHost, name);
}

std::string achievementUrl(const Shared& shared, const std::string& identifier) {
    return fmt::format("http://{}/achievements/{}", shared.config.objectHost, identifier);
}

std::string pictureUrl(const Shared& shared, const std::string& id) {
    return fmt::format("{}/pictures/{}.png", shared.address, id);
}

/// The kind word of an object address ("level" of ".../objects/level003").
std::string kindOf(const std::string& url) {
    // A bare name without a slash is taken whole, since progressOf passes names such as
    // "power021", which becomes "power". A name with no digits at the end, such as an
    // achievement's, comes back unchanged.
    const auto slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}

/// The progress a user holds: a friend's made-up one, or what the player has posted.
struct Progress {
    std::string id, name;
    std::optional<int> score;
    std::vector<std::string> achievementUrls;
    std::vector<std::pair<std::string, std::string>> unlocks; // kind, url
    std::vector<nlohmann::json> shared;                       // score actions' data
};

// Gathers progress into one shape from either source, so that reads need not tell the player from
// a friend. An unknown id would come back with an empty name and no progress, so graph asks
// knownUser first.
Progress progressOf(const Shared& shared, const std::string& id) {
    Progress p{.id = id};
    if (id == PLAYER_ID) {
        p.name = PLAYER_NAME;
        // Looks before it reads, because operator[] on a const JSON object must not be given a
        // missing key. A kind the player has never posted gives an empty array, so the loops below
        // simply do nothing.
        const auto kept = [&](const char* kind) {
            return shared.activity.contains(kind) ? shared.activity[kind] : nlohmann::json::array();
        };
        // Each entry overwrites the one before, so the last one stored counts, even when it is
        // lower.
        for (const auto& s : kept("scores"))
            p.score = s["score"].get<int>();
        for (const auto& a : kept("achievements"))
            p.achievementUrls.push_back(a["achievement"]);
        for (const auto& u : kept("unlock"))
            p.unlocks.emplace_back(u["kind"], u["url"]);
        for (const auto& s : kept("score"))
            p.shared.push_back(s["data"]);
        return p;
    }
    for (const auto& f : shared.friends) {
        if (f.id != id)
            continue;
        p.name = f.name;
        if (!f.installed)
            return p;
        p.score = f.score;
        for (const auto& a : f.achievements)
            p.achievementUrls.push_back(achievementUrl(shared, a));
        for (const auto& u : f.unlocked)
            p.unlocks.emplace_back(kindOf(u), objectUrl(shared, u));
        for (const auto& s : f.shared)
            p.shared.push_back(
                {{"points", s.points},
                 {"distance", s.distance},
                 {"level", {{"url", objectUrl(shared, s.level)}, {"type", "wobbletrek:level"}}},
                 {"pilot", {{"url", objectUrl(shared, s.pilot)}, {"type", "wobbletrek:pilot"}}}});
    }
    return p;
}

bool knownUser(const Shared& shared, const std::string& id) {
    return id == PLAYER_ID || std::any_of(shared.friends.begin(), shared.friends.end(),
                                          [&](const Friend& f) { return f.id == id; });
}

// Takes the text as a whole or not at all: empty text, "12a", " 12", "+12" and numbers beyond int
// give nullopt. A minus sign is accepted, so callers that need zero or more check it themselves.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

nlohmann::json userRecord(const Shared& shared, const std::string& id, const std::string& fields) {
    const Progress p = progressOf(shared, id);
    // The name is cut at the first space: "Maple Quill" gives "Maple" and "Quill". Without a
    // space, substr takes the whole name as the first name and the last name stays empty.
    const auto space = p.name.find(' ');
    nlohmann::json all{
        {"id", id},
        {"name", p.name},
        {"first_name", p.name.substr(0, space)},
        {"last_name", space == std::string::npos ? "" : p.name.substr(space + 1)},
        {"link", fmt::format("{}/profile.php?id={}", shared.address, id)},
        {"username", fmt::format("pilot{}", id)},
        {"gender", "female"},
        {"timezone", 1},
        {"locale", "en_GB"},
        {"verified", true},
        {"updated_time", "2013-05-01T12:00:00+0000"},
        {"picture", {{"data", {{"url", pictureUrl(shared, id)}, {"is_silhouette", false}}}}}};
    if (fields.empty())
        return all;
    nlohmann::json chosen{{"id", id}};
    // The form parser serves as a list splitter: with its commas turned into ampersands,
    // "name,picture" reads as a form with two names, and the values are ignored.
    for (const auto& [name, _] : oauth::parseForm([&] {
             std::string form = fields;
             std::replace(form.begin(), form.end(), ',', '&');
             return form;
         }()))
        if (all.contains(name))
            chosen[name] = all[name];
    return chosen;
}

nlohmann::json friendList(const Shared& shared, int offset, int limit) {
    nlohmann::json data = nlohmann::json::array();
    const int count = static_cast<int>(shared.friends.size());
    for (int i = std::max(0, offset); i < std::min(count, offset + limit); ++i) {
        const Friend& f = shared.friends[i];
        nlohmann::json item{
            {"id", f.id},
            {"name", f.name},
            {"picture", {{"data", {{"url", pictureUrl(shared, f.id)}, {"is_silhouette", false}}}}}};
        if (f.installed)
            item["installed"] = true; // the network leaves the field out for those who do not play
        data.push_back(item);
    }
    nlohmann::json reply{{"data", data}, {"paging", nlohmann::json::object()}};
    // The link is there only while friends remain: with 12 friends and a limit of 5, the pages at
    // offsets 0 and 5 have one and the page at 10 has none. It carries no access token, so the
    // client must add its own.
    if (offset + limit < count)
        reply["paging"]["next"] = fmt::format("{}/me/friends?fields=installed,name,id,picture"
                                              "&limit={}&offset={}",
                                              shared.address, limit, offset + limit);
    return reply;
}

nlohmann::json from(const Progress& p) {
    return {{"id", p.id}, {"name", p.name}};
}

// Lists one edge of a user's progress as items under "data". A name it does not know gives an
// empty list, so graph lets through just the edges handled here.
nlohmann::json reads(const Shared& shared, const Progress& p, const std::string& edge) {
    nlohmann::json data = nlohmann::json::array();
    if (edge == "scores") {
        if (p.score) {
            data.push_back(
                {{"user", from(p)}, {"score", *p.score}, {"application", application(shared)}});
            // Another game's score: a reader must pick the items of its own application.
            data.push_back({{"user", from(p)},
                            {"score", *p.score * 10 + 7},
                            {"application", {{"name", "Other Game"}, {"id", OTHER_APP_ID}}}});
        }
    } else if (edge == "achievements") {
        // The id is the user's id followed by the item's place, counted from 1 because the size is
        // read before the push: the first item of 10001 is 100011.
        for (const auto& url : p.achievementUrls)
            data.push_back(
                {{"id", fmt::format("{}{}", p.id, data.size() + 1)},
                 {"from", from(p)},
                 {"application", application(shared)},
                 {"type", "games.achieves"},
                 {"data",
                  {{"achievement",
                    {{"url", url}, {"type", "game.achievement"}, {"title", kindOf(url)}}}}}});
    } else if (edge == "wobbletrek:unlock") {
        for (const auto& [kind, url] : p.unlocks)
            data.push_back({{"id", fmt::format("{}{}", p.id, data.size() + 1)},
                            {"from", from(p)},
                            {"application", application(shared)},
                            {"type", "wobbletrek:unlock"},
                            {"data", {{kind, {{"url", url}, {"type", "wobbletrek:" + kind}}}}}});
    } else if (edge == "wobbletrek:score") {
        for (const auto& d : p.shared)
            data.push_back({{"id", fmt::format("{}{}", p.id, data.size() + 1)},
                            {"from", from(p)},
                            {"application", application(shared)},
                            {"type", "wobbletrek:score"},
                            {"data", d}});
    }
    return {{"data", data}};
}

/// A post by the player; answers false when the request was refused.
void post(Shared& shared, const httplib::Request& req, httplib::Response& res,
          const std::string& edge) {
    const auto param = [&](const char* name) { return req.get_param_value(name); };
    // Every refusal below returns before remember is called, so a refused post leaves the player's
    // activity as it was.
    if (edge == "scores") {
        const auto score = wholeNumber(param("score"));
        if (!score || *score < 0)
            return graphError(res, 400, 100, "(#100) Score must be a whole number.");
        shared.remember("scores", {{"score", *score}});
        replyJson(res, 200, true);
    } else if (edge == "achievements") {
        const std::string url = param("achievement");
        if (!url.starts_with("http") || url.find("/achievements/") == std::string::npos)
            return graphError(res, 400, 100,
                              "(#100) Param achievement must be an achievement URL.");
        // Tested with contains because operator[] on a JSON object that is not const would insert
        // a null under the missing key, and progressOf would then take the kind as present.
        if (shared.activity.contains("achievements"))
            for (const auto& a : shared.activity["achievements"])
                if (a["achievement"] == url)
                    return graphError(res, 400, 3501,
                                      "(#3501) User is already associated to the "
                                      "game.achievement object " +
                                          url);
        shared.remember("achievements", {{"achievement", url}});
        replyJson(res, 200, {{"id", shared.nextId()}});
    } else if (edge == "wobbletrek:unlock") {
        // The first kind in this order with a value wins and the rest are ignored: a post naming
        // both a level and a power is stored as the power. The parameter's name is kept as the
        // kind, which reads later uses as a key.
        for (const char* kind : {"power", "mode", "pilot", "level"}) {
            const std::string url = param(kind);
            if (url.empty())
                continue;
            if (!url.starts_with("http"))
                return graphError(res, 400, 100, fmt::format("(#100) {} is an object URL.", kind));
            shared.remember("unlock", {{"kind", kind}, {"url", url}});
            return replyJson(res, 200, {{"id", shared.nextId()}});
        }
        graphError(res, 400, 100, "(#100) An unlock names a power, mode, pilot or level.");
    } else if (edge == "wobbletrek:score") {
        const auto points = wholeNumber(param("points"));
        if (!points)
            return graphError(res, 400, 100, "(#100) points must be a whole number.");
        nlohmann::json data{{"points", *points}};
        if (const auto distance = wholeNumber(param("distance")))
            data["distance"] = *distance;
        for (const char* object : {"level", "pilot"})
            if (!param(object).empty())
                data[object] = {{"url", param(object)}};
        // Kept under "score", apart from the "scores" of the other edge: progressOf takes the
        // player's score from that one and the shared runs from this one.
        shared.remember("score", {{"data", data}});
        replyJson(res, 200, {{"id", shared.nextId()}});
    } else if (edge == "feed") {
        if (param("message").empty() && param("link").empty() && param("picture").empty() &&
            param("name").empty())
            return graphError(res, 400, 100, "(#100) Missing message or attachment.");
        nlohmann::json entry = nlohmann::json::object();
        // The token is left out because graph hands the stored entries back to whoever reads the
        // feed.
        for (const auto& [name, value] : req.params)
            if (name != "access_token")
                entry[name] = value;
        shared.remember("feed", entry);
        replyJson(res, 200, {{"id", fmt::format("{}_{}", PLAYER_ID, shared.nextId())}});
    } else {
        graphError(res, 400, 2500, "Unknown path components: /" + edge);
    }
}

// Answers the reads and posts under a node, in a fixed order: token, then node, then edge. Because
// the token comes first, a caller without a valid one learns nothing about which users exist.
void graph(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const std::string node = req.matches[1];
    const std::string edge = req.matches[2];
    const std::string below = req.matches[3];
    // Held until the answer is written, since post and the reads below work on the shared activity
    // without locking it themselves.
    const std::lock_guard lock(shared.mutex);

    const std::string token = req.get_param_value("access_token");
    if (token.empty())
        return graphError(res, 400, 2500,
                          "An active access token must be used to query information.");
    const Holder holder = holderOf(shared, token);
    if (holder == Holder::none)
        return graphError(res, 400, 190, "Invalid OAuth access token.");
    std::string id = node;
    if (node == "me") {
        if (holder == Holder::app)
            return graphError(res, 400, 2500, "An application token has no \"me\".");
        id = PLAYER_ID;
    }
    if (!knownUser(shared, id))
        return graphError(res, 400, 100,
                          fmt::format("Unsupported request: object {} does not exist.", id),
                          "GraphMethodException");

    if (req.method == "POST") {
        if (id != PLAYER_ID)
            return graphError(res, 403, 200, "(#200) Only the player's own edges take posts.");
        return post(shared, req, res, edge);
    }
    if (edge.empty())
        return replyJson(res, 200, userRecord(shared, id, req.get_param_value("fields")));
    if (edge == "friends") {
        if (id != PLAYER_ID)
            return graphError(res, 403, 200, "(#200) Friends of friends are private.");
        // A missing parameter takes its default, while one that is present but malformed becomes
        // nullopt and is refused below.
        const auto limit = req.has_param("limit") ? wholeNumber(req.get_param_value("limit"))
                                                  : std::optional<int>(DEFAULT_PAGE);
        const auto offset = req.has_param("offset") ? wholeNumber(req.get_param_value("offset"))
                                                    : std::optional<int>(0);
        if (!limit || !offset || *limit <= 0 || *offset < 0)
            return graphError(res, 400, 100, "(#100) limit and offset are whole numbers.");
        // friendList gets the limit already cut, so the next link repeats the cut value and the
        // offsets follow without a gap: after a limit of 9000 from offset 0, it would go on at
        // offset 5000.
        return replyJson(res, 200, friendList(shared, *offset, std::min(*limit, MAX_PAGE)));
    }
    if (edge == "likes") {
        nlohmann::json data = nlohmann::json::array();
        const bool liked = id == PLAYER_ID && shared.activity.contains("likes");
        // With a page id below the edge, the question is whether that one page is liked; another
        // id gives an empty list, not an error.
        if (liked && (below.empty() || below == shared.config.accounts.socialPageId))
            data.push_back({{"id", shared.config.accounts.socialPageId},
                            {"name", "Wobbletrek"},
                            {"category", "Games/toys"}});
        return replyJson(res, 200, {{"data", data}});
    }
    if (edge == "feed") {
        nlohmann::json data = nlohmann::json::array();
        if (id == PLAYER_ID && shared.activity.contains("feed"))
            data = shared.activity["feed"];
        return replyJson(res, 200, {{"data", data}});
    }
    if (edge == "scores" || edge == "achievements" || edge == "wobbletrek:unlock" ||
        edge == "wobbletrek:score")
        return replyJson(res, 200, reads(shared, progressOf(shared, id), edge));
    graphError(res, 400, 2500, "Unknown path components: /" + edge);
}

// Approves or denies a login at once, without asking anyone. A bad application id or return
// address is answered with a page, because a redirect would send the browser to an address not yet
// checked.
void dialog(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const auto& accounts = shared.config.accounts;
    const std::string redirect = req.get_param_value("redirect_uri");
    const auto refuse = [&res](const std::string& why) {
        res.status = 400;
        res.set_content("<!doctype html><title>Login</title><p>" + why + "</p>\n", "text/html");
    };
    if (req.get_param_value("client_id") != accounts.socialAppId)
        return refuse("Invalid application id.");
    if (!redirect.starts_with("fb" + accounts.socialAppId + "://"))
        return refuse("The return address is not the application's own.");
    if (req.get_param_value("response_type") != "token")
        return refuse("Only response_type=token is offered.");

    const std::lock_guard lock(shared.mutex);
    if (shared.denyLogins) {
        res.set_redirect(redirect +
                         "#error=access_denied&error_code=200"
                         "&error_description=Permissions+error&error_reason=user_denied");
        return;
    }
    // The scope is recorded for the activity but not bound into the token, which carries an expiry
    // and nothing else about the grant.
    shared.remember("logins", {{"scope", req.get_param_value("scope")}});
    // The token goes after the #, a part that a browser does not send to a server, so the
    // application reads it from the address it is opened with. The lifetime is given in seconds,
    // 5184000.
    res.set_redirect(fmt::format("{}#access_token={}&expires_in={}", redirect,
                                 userToken(shared, unixNow() + TOKEN_LIFE), TOKEN_LIFE));
}

void applicationToken(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    const auto& accounts = shared.config.accounts;
    if (req.get_param_value("grant_type") != "client_credentials")
        return graphError(res, 400, 100, "grant_type is client_credentials.");
    if (req.get_param_value("client_id") != accounts.socialAppId ||
        req.get_param_value("client_secret") != accounts.socialAppSecret)
        return graphError(res, 400, 1, "Error validating client secret.");
    res.set_content("access_token=" + appToken(shared), "text/plain");
}

} // namespace

// Registers the handlers, each holding a reference to shared, which must therefore outlive the
// server's use of them. The fixed paths go in before the general pattern: httplib takes the first
// match in order of registration, and /dialog/oauth would also fit the pattern as node "dialog"
// with edge "oauth".
void addGraph(httplib::Server& server, Shared& shared) {
    server.Get("/dialog/oauth", [&shared](const httplib::Request& req, httplib::Response& res) {
        dialog(shared, req, res);
    });
    // The microblog's token exchange shares the address; its requests carry an OAuth header.
    server.Get("/oauth/access_token",
               [&shared](const httplib::Request& req, httplib::Response& res) {
                   if (req.has_header("Authorization"))
                       return microblogAccessToken(shared, req, res);
                   applicationToken(shared, req, res);
               });
    server.Get("/profile.php", [&shared](const httplib::Request& req, httplib::Response& res) {
        // Visiting the game's page likes it at once, as the dialog approves at once.
        if (req.get_param_value("id") == shared.config.accounts.socialPageId) {
            const std::lock_guard lock(shared.mutex);
            // A second visit adds nothing, so the player likes the page once however often it is
            // opened.
            if (!shared.activity.contains("likes"))
                shared.remember("likes", {{"page", shared.config.accounts.socialPageId}});
        }
        res.set_content("<!doctype html><title>Wobbletrek</title><h1>Wobbletrek</h1>"
                        "<p>You like this page.</p>\n",
                        "text/html");
    });
    // One to three parts: /me, /me/friends, or /me/likes/ and a page id. The colon is allowed in
    // the middle part for edges such as wobbletrek:score; a dot fits nowhere, which keeps
    // /profile.php out of this pattern.
    const char* path = R"(/([A-Za-z0-9_]+)(?:/([A-Za-z0-9_:]+)(?:/([A-Za-z0-9_]+))?)?)";
    const auto handler = [&shared](const httplib::Request& req, httplib::Response& res) {
        graph(shared, req, res);
    };
    server.Get(path, handler);
    server.Post(path, handler);
}

} // namespace wobbletrek::sandbox
