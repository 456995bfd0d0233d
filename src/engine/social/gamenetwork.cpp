/*
 * Answers the game network's requests from local data: scores and achievements live in two maps,
 * read from a JSON file at the first login and written back whole after each change. A request is
 * ignored on a device without the network, gets an error event before login, and otherwise works
 * on the maps and reports the result. `init` therefore has to come first. Events go out through
 * `answer`, which defers the callback until after the request has returned.
 */
#include "engine/social/gamenetwork.h"

#include "engine/core/runtime.h"
#include "engine/system/json.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {

namespace {

constexpr std::size_t MAX_NAME = 200;
// A saved file nests three objects deep (root, section, achievement), so it stays within this.
constexpr int FILE_DEPTH = 6;

// Infinity and NaN become 0 rather than reaching the clamp, which would let NaN through: 150 gives
// 100, -5 gives 0, infinity gives 0.
double clampPercent(double percent) {
    return std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
}

/// A number read from the file, or nothing for any other type or a value that is not finite.
std::optional<double> number(const Json& value) {
    if (!value.is_number())
        return std::nullopt;
    const double read = value.get<double>();
    return std::isfinite(read) ? std::optional(read) : std::nullopt;
}

// A missing key or a value of another type counts as false, so a damaged entry cannot make `get`
// throw.
bool flag(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

// Takes 1 to 200 bytes of visible ASCII without quotes or backslashes: "level-1" passes, "level 1"
// fails on its space, and any accented letter in UTF-8 fails on its high bytes. Requests and
// `load` share this rule, so a name that was saved is accepted when read back.
bool isGameNetworkName(std::string_view name) {
    if (name.empty() || name.size() > MAX_NAME)
        return false;
    return std::ranges::all_of(name, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f && c != '"' && c != '\\';
    });
}

GameNetworkFacade::GameNetworkFacade(Runtime& runtime, const Files& files, const Clock& clock,
                                     DeviceKind device, LogSink log)
    : runtime_(runtime), files_(files), clock_(clock), log_(std::move(log)),
      present_(device == DeviceKind::ios) {}

// Another provider or device returns without calling the callback at all. Login itself has no
// failure case here.
void GameNetworkFacade::init(GameNetworkProvider provider, GameNetworkCallback callback) {
    if (!present_ || provider != GameNetworkProvider::gameCenter)
        return;
    // Loading comes before the login flag, so the first accepted request already works on the
    // stored scores and achievements.
    load();
    loggedIn_ = true;
    answer(std::move(callback),
           {.type = GameNetworkRequest::login, .hasData = true, .playerAlias = "Player"});
}

void GameNetworkFacade::setHighScore(std::string_view category, double value,
                                     GameNetworkCallback callback) {
    if (!present_)
        return;
    GameNetworkEvent event{.type = GameNetworkRequest::setHighScore};
    // A value that is not finite is refused here, which keeps NaN out of the comparison below and
    // out of the file.
    if (!loggedIn_ || !isGameNetworkName(category) || !std::isfinite(value)) {
        event.isError = true;
        event.errorMessage = loggedIn_ ? "not a score" : "not logged in";
        answer(std::move(callback), std::move(event));
        return;
    }
    // `try_emplace` stores the value only for a new category, so a first score counts even when
    // negative. After that the higher one stays: with 50 stored, 30 leaves 50 and 70 makes it 70.
    // The event carries the best, not the value sent.
    auto& best = scores_.try_emplace(std::string(category), value).first->second;
    best = std::max(best, value);
    save();
    event.hasData = true;
    event.bestScore = best;
    answer(std::move(callback), std::move(event));
}

void GameNetworkFacade::unlockAchievement(std::string_view identifier, double percentComplete,
                                          bool showsCompletionBanner,
                                          GameNetworkCallback callback) {
    if (!present_)
        return;
    GameNetworkEvent event{.type = GameNetworkRequest::unlockAchievement};
    if (!loggedIn_ || !isGameNetworkName(identifier)) {
        event.isError = true;
        event.errorMessage = loggedIn_ ? "not an achievement" : "not logged in";
        answer(std::move(callback), std::move(event));
        return;
    }
    // Creates the entry at the first report. A later report keeps `isHidden` as it was, since
    // nothing below sets it.
    auto& entry = achievements_[std::string(identifier)];
    entry.identifier = identifier;
    // The latest report wins, even a lower one: 80 followed by 50 leaves 50.
    entry.percentComplete = clampPercent(percentComplete);
    // Tested after the clamp, so a report of 150 is stored as 100 and counts as completed.
    entry.isCompleted = entry.percentComplete >= 100;
    entry.showsCompletionBanner = showsCompletionBanner;
    entry.lastReportedDate = static_cast<double>(clock_.unixSeconds());
    save();
    event.hasData = true;
    event.achievements.push_back(entry);
    answer(std::move(callback), std::move(event));
}

void GameNetworkFacade::loadAchievements(GameNetworkCallback callback) {
    if (!present_)
        return;
    GameNetworkEvent event{.type = GameNetworkRequest::loadAchievements};
    if (!loggedIn_) {
        event.isError = true;
        event.errorMessage = "not logged in";
    } else {
        // Having no achievements is not an error: the event then has `hasData` false and an empty
        // list.
        event.hasData = !achievements_.empty();
        for (const auto& [name, entry] : achievements_)
            event.achievements.push_back(entry);
    }
    answer(std::move(callback), std::move(event));
}

void GameNetworkFacade::resetAchievements(GameNetworkCallback callback) {
    if (!present_)
        return;
    GameNetworkEvent event{.type = GameNetworkRequest::reset};
    if (!loggedIn_) {
        event.isError = true;
        event.errorMessage = "not logged in";
    } else {
        // Scores are left alone; the save writes them again beside an empty achievements section.
        achievements_.clear();
        save();
        event.hasData = true;
    }
    answer(std::move(callback), std::move(event));
}

// Logs whatever view is asked for, but answers true for the two known names only.
bool GameNetworkFacade::show(std::string_view view) {
    if (!present_ || !loggedIn_)
        return false;
    log("game network view: " + std::string(view));
    return view == "leaderboard" || view == "achievements";
}

// Needs no login, but finds nothing until `init` has loaded the file or a score has been set.
std::optional<double> GameNetworkFacade::bestScore(std::string_view category) const {
    const auto found = scores_.find(category);
    return found == scores_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<NetworkAchievementEntry>
GameNetworkFacade::achievement(std::string_view identifier) const {
    const auto found = achievements_.find(identifier);
    return found == achievements_.end() ? std::nullopt : std::optional(found->second);
}

void GameNetworkFacade::load() {
    if (loaded_)
        return;
    // Set before reading, so a missing or unreadable file is not tried again, and a repeated
    // `init` does not overwrite newer values in memory.
    loaded_ = true;
    const auto text = files_.read(GAME_NETWORK_FILE, Folder::documents);
    if (!text)
        return;
    const auto root =
        parseJson(*text, {.maxBytes = GAME_NETWORK_FILE_LIMIT, .maxDepth = FILE_DEPTH});
    if (!root || !root->is_object()) {
        log("game network file unreadable, starting afresh");
        return;
    }
    if (const auto scores = root->find("scores"); scores != root->end() && scores->is_object()) {
        for (const auto& [name, value] : scores->items()) {
            // Bad entries are skipped one by one; the rest of the section is still taken.
            if (const auto best = number(value); best && isGameNetworkName(name))
                scores_[name] = *best;
        }
    }
    const auto list = root->find("achievements");
    if (list == root->end() || !list->is_object())
        return;
    for (const auto& [name, value] : list->items()) {
        // `value` throws on anything but an object, hence the check first. A missing key yields
        // null, which `number` turns into nothing.
        const auto percent =
            value.is_object() ? number(value.value("percentComplete", Json())) : std::nullopt;
        if (!percent || !isGameNetworkName(name))
            continue;
        // The flags are taken as stored, not worked out from the percentage; a missing date
        // becomes 0.
        achievements_[name] = {
            .identifier = name,
            .percentComplete = clampPercent(*percent),
            .isCompleted = flag(value, "isCompleted"),
            .isHidden = flag(value, "isHidden"),
            .lastReportedDate = number(value.value("lastReportedDate", Json())).value_or(0),
            .showsCompletionBanner = flag(value, "showsCompletionBanner"),
        };
    }
}

void GameNetworkFacade::save() const {
    // Both sections start as empty objects, so they are written even with no entries. The JSON
    // library reads this list of string-first pairs as an object, not an array.
    Json root = {{"scores", Json::object()}, {"achievements", Json::object()}};
    for (const auto& [name, best] : scores_)
        root["scores"][name] = best;
    for (const auto& [name, entry] : achievements_) {
        root["achievements"][name] = {
            {"percentComplete", entry.percentComplete},
            {"isCompleted", entry.isCompleted},
            {"isHidden", entry.isHidden},
            {"lastReportedDate", entry.lastReportedDate},
            {"showsCompletionBanner", entry.showsCompletionBanner},
        };
    }
    // A failed write is only logged: the maps keep the change, and the next save writes everything
    // again.
    if (!files_.write(GAME_NETWORK_FILE, Folder::documents, writeJson(root)))
        log("game network file not written: " + files_.lastError());
}

// An empty callback is allowed and drops the event. Otherwise both are moved into the deferred
// call, which owns them until it runs.
void GameNetworkFacade::answer(GameNetworkCallback callback, GameNetworkEvent event) {
    if (!callback)
        return;
    runtime_.defer(
        guarded([callback = std::move(callback), event = std::move(event)] { callback(event); }));
}

void GameNetworkFacade::log(std::string_view line) const {
    if (log_)
        log_(line);
}

} // namespace wobbletrek
