// The small services: server time, push registration, pictures, icons, the beacon and pages.
#include "pictures.h"
#include "service.h"

#include <fmt/format.h>

#include <regex>

namespace wobbletrek::sandbox {
namespace {

constexpr int FACE_SIZE = 100;
constexpr int ICON_SIZE = 64;
/// The beacon's query keys, in the order the tracker sends them.
constexpr std::array BEACON_KEYS{"utmwv", "utmn",  "utmsr", "utmsc", "utmul", "utmje", "utmfl",
                                 "utmdt", "utmhn", "utmr",  "utmp",  "utmac", "utmcc"};

// Takes the lock itself, so call it without holding it. A clock set to 1000 reads 1005 five
// seconds later; those seconds come from the steady clock, so adjusting the machine's time does
// not disturb them.
std::int64_t serverTime(Shared& shared) {
    const std::lock_guard lock(shared.mutex);
    // With no base set, the machine's own Unix time is given.
    if (!shared.timeBase)
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    return *shared.timeBase + std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::steady_clock::now() - shared.timeSetAt)
                                  .count();
}

// Title and text go into the HTML as they stand, so they must already be fit for it. The callers
// below pass fixed words and matches of lower-case letters, digits and underscores.
void page(httplib::Response& res, int status, const std::string& title, const std::string& text) {
    res.status = status;
    res.set_content(fmt::format("<!doctype html><html><head><meta charset=\"utf-8\"><title>{0}"
                                "</title></head><body><h1>{0}</h1><p>{1}</p></body></html>\n",
                                title, text),
                    "text/html; charset=utf-8");
}

/// The push service answers in its own envelope; 210 is its word for bad arguments.
void pushReply(httplib::Response& res, int status, int code, const std::string& message) {
    // `status` is the HTTP status and `code` the one inside the envelope; the two need not agree,
    // as with 400 and 210.
    replyJson(res, status,
              {{"status_code", code}, {"status_message", message}, {"response", nullptr}});
}

// Checks the fields one after another and answers with the first that fails. A registration is
// kept only when all of them pass.
void registerDevice(Shared& shared, const httplib::Request& req, httplib::Response& res) {
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so ends
    // in the first refusal.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    // Points into `body`, so it is valid only as long as `body` lives.
    const nlohmann::json* request =
        body.is_object() && body.contains("request") ? &body["request"] : nullptr;
    if (!request || !request->is_object())
        return pushReply(res, 400, 210, "Argument error: no request object");
    // True only for a key that is present and holds a non-empty string.
    const auto text = [&](const char* key) {
        const auto found = request->find(key);
        return found != request->end() && found->is_string() && !found->get<std::string>().empty();
    };
    // The test comes first because `get<std::string>` throws on a value that is not a string.
    if (!text("application") ||
        (*request)["application"].get<std::string>() != shared.config.accounts.pushAppCode)
        return pushReply(res, 400, 210, "Argument error: unknown application");
    if (!text("push_token") || !text("hwid"))
        return pushReply(res, 400, 210, "Argument error: push_token and hwid are needed");
    const auto type = request->find("device_type");
    // The number must be a JSON integer: the string "1" and the fraction 1.0 are both refused.
    if (type == request->end() || !type->is_number_integer() || (*type != 1 && *type != 3))
        return pushReply(res, 400, 210, "Argument error: device_type is 1 or 3");
    const auto zone = request->find("timezone");
    if (zone == request->end() || !zone->is_number())
        return pushReply(res, 400, 210, "Argument error: timezone is a number");
    // Language may be left out, but if it is given it must be a non-empty string.
    if (request->contains("language") && !text("language"))
        return pushReply(res, 400, 210, "Argument error: language is a code");
    // Locked only once the checks are done; `remember` relies on the caller for this.
    const std::lock_guard lock(shared.mutex);
    shared.remember("registrations", *request);
    pushReply(res, 200, 200, "OK");
}

} // namespace

// Registers the routes of the small services. Handlers that need `shared` hold it by reference, so
// it has to outlive the server.
void addServices(httplib::Server& server, Shared& shared) {
    server.Get("/time.php", [&shared](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(serverTime(shared)), "text/plain");
    });

    server.Post("/json/1.3/registerDevice",
                [&shared](const httplib::Request& req, httplib::Response& res) {
                    registerDevice(shared, req, res);
                });

    server.Get(R"(/media/facebook/wobbletrek/achievements_icons/([a-z0-9_]+)\.png)",
               [](const httplib::Request& req, httplib::Response& res) {
                   // The icon name from the address is the seed, so any name that fits the pattern
                   // gets a badge, the same one each time.
                   res.set_content(encodePng(drawBadge(req.matches[1].str(), ICON_SIZE)),
                                   "image/png");
               });

    server.Get(R"(/pictures/([0-9]+)\.png)",
               [&shared](const httplib::Request& req, httplib::Response& res) {
                   const std::string id = req.matches[1];
                   // Only the player and the made friends have a picture. `friends` is read
                   // without the lock, as it lies outside what the mutex guards.
                   const bool known =
                       id == PLAYER_ID || std::any_of(shared.friends.begin(), shared.friends.end(),
                                                      [&](const Friend& f) { return f.id == id; });
                   if (!known)
                       return page(res, 404, "Not found", "Nobody has that picture.");
                   // The id doubles as the seed, so a person keeps the same face from one run to
                   // the next.
                   res.set_content(encodePng(drawFace(id, FACE_SIZE)), "image/png");
               });

    server.Get("/__utm.gif", [&shared](const httplib::Request& req, httplib::Response& res) {
        std::vector<std::string> missing;
        // A key only has to be present; its value may be empty. The reply names the first one
        // missing, in the order of `BEACON_KEYS`.
        for (const char* key : BEACON_KEYS)
            if (!req.has_param(key))
                missing.emplace_back(key);
        // The account is compared as well, so a page view for another tracker is refused and not
        // recorded.
        if (!missing.empty() ||
            req.get_param_value("utmac") != shared.config.accounts.trackerAccount) {
            res.status = 400;
            res.set_content(missing.empty() ? "unknown account\n"
                                            : "missing " + missing.front() + "\n",
                            "text/plain");
            return;
        }
        {
            const std::lock_guard lock(shared.mutex);
            shared.remember("pageviews", {{"page", req.get_param_value("utmp")},
                                          {"host", req.get_param_value("utmhn")},
                                          {"cookie", req.get_param_value("utmcc")}});
        }
        // Asks clients not to reuse the picture unchecked, so that repeated page views still reach
        // the sandbox.
        res.set_header("Cache-Control", "no-cache");
        res.set_content(transparentGif(), "image/gif");
    });

    // The game's object addresses, so an address copied from a post shows something.
    server.Get(R"(/(objects|achievements)/([a-z0-9_]+))",
               [](const httplib::Request& req, httplib::Response& res) {
                   page(res, 200, "Wobbletrek",
                        fmt::format("The {} {}.", req.matches[1].str(), req.matches[2].str()));
               });

    server.Get("/pages/score.png", [](const httplib::Request&, httplib::Response& res) {
        // A fixed seed at 200 pixels, so the picture is the same on each request.
        res.set_content(encodePng(drawBadge("score", 2 * FACE_SIZE)), "image/png");
    });
    // The whole path has to match and the pattern allows no dot, so `/pages/score.png` cannot end
    // up here.
    server.Get(R"(/pages/([a-z_]+))", [](const httplib::Request& req, httplib::Response& res) {
        page(res, 200, "Wobbletrek sandbox",
             fmt::format("This page stands in for the game's {} page.", req.matches[1].str()));
    });
    // `settingsText` gives this address as the microblog callback, so a login in a browser ends on
    // a readable page.
    server.Get("/microblog/callback", [](const httplib::Request&, httplib::Response& res) {
        page(res, 200, "Wobbletrek sandbox", "You can close this window.");
    });
}

} // namespace wobbletrek::sandbox
