#include "online/friends.h"

#include "engine/display/pictures.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>

namespace wobbletrek {
namespace {

constexpr std::string_view MENU_PAGE = "app.pages.menu";
constexpr std::string_view LANDING_SUFFIX = ".new";

/// A member of an object, if it is there and an object itself.
const Json* member(const Json& object, std::string_view name) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> textOf(const Json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_number_integer())
        return std::to_string(value->get<std::int64_t>());
    return std::nullopt;
}

std::optional<double> numberOf(const Json* value) {
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

/// `object.a.b` as text.
std::optional<std::string> path(const Json& object, std::string_view a, std::string_view b) {
    const Json* first = member(object, a);
    return first ? textOf(member(*first, b)) : std::nullopt;
}

/// A time in seconds since 1970; one no clock could show (beyond the year 5000, or before 1970)
/// counts as none, so the friend is asked about again.
std::optional<UnixSeconds> stampOf(const Json* value) {
    constexpr double LATEST = 95'617'584'000.0;
    const auto number = numberOf(value);
    if (!number || !std::isfinite(*number) || *number < 0 || *number > LATEST)
        return std::nullopt;
    return static_cast<UnixSeconds>(*number);
}

std::map<std::string, bool> setOf(const Json* value) {
    std::map<std::string, bool> set;
    if (value && value->is_object())
        for (const auto& [key, flag] : value->items())
            if (flag.is_boolean())
                set[key] = flag.get<bool>();
    return set;
}

bool due(const std::optional<UnixSeconds>& stamp, UnixSeconds interval, UnixSeconds now) {
    return !stamp || *stamp + interval < now;
}

int countOf(const std::map<std::string, bool>& set) {
    return static_cast<int>(set.size());
}

} // namespace

std::string friendPictureFile(std::string_view id) {
    return fmt::format("fbfriend_{}.jpg", id);
}

std::optional<std::vector<FriendCacheEntry>> parseFriendsCache(std::string_view text) {
    const auto list = parseJson(text);
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<FriendCacheEntry> cache;
    std::unordered_set<std::string> seen;
    for (const Json& item : *list) {
        if (cache.size() >= MAX_FRIENDS)
            break;
        const auto id = textOf(member(item, "id"));
        if (!id || !isSafeId(*id) || !seen.insert(*id).second)
            continue;
        FriendCacheEntry entry{.id = *id};
        entry.name = textOf(member(item, "name")).value_or("");
        entry.picture = textOf(member(item, "picture")).value_or("");
        entry.score = numberOf(member(item, "score")).value_or(-1);
        entry.distance = numberOf(member(item, "distance")).value_or(-1);
        entry.discovered = setOf(member(item, "discovered"));
        entry.modes = setOf(member(item, "modes"));
        entry.powers = setOf(member(item, "powers"));
        entry.pilots = setOf(member(item, "pilots"));
        if (const Json* achievements = member(item, "achievements");
            achievements && achievements->is_object())
            for (const auto& [key, points] : achievements->items())
                if (points.is_number_integer())
                    entry.achievements[key] = static_cast<int>(points.get<std::int64_t>());
        entry.scoreTimestamp = stampOf(member(item, "scoreTimestamp"));
        entry.unlockTimestamp = stampOf(member(item, "unlockTimestamp"));
        entry.sharingTimestamp = stampOf(member(item, "sharingTimestamp"));
        entry.achievementsTimestamp = stampOf(member(item, "achievementsTimestamp"));
        entry.pictureTimestamp = stampOf(member(item, "pictureTimestamp"));
        cache.push_back(std::move(entry));
    }
    return cache;
}

std::string writeFriendsCache(const std::vector<FriendCacheEntry>& cache) {
    Json list = Json::array();
    for (const auto& entry : cache) {
        Json item{{"id", entry.id},
                  {"name", entry.name},
                  {"score", entry.score},
                  {"distance", entry.distance},
                  {"discovered", entry.discovered},
                  {"modes", entry.modes},
                  {"powers", entry.powers},
                  {"pilots", entry.pilots},
                  {"achievements", entry.achievements}};
        if (!entry.picture.empty())
            item["picture"] = entry.picture;
        const auto stamp = [&item](std::string_view key, const std::optional<UnixSeconds>& value) {
            if (value)
                item[std::string(key)] = *value;
        };
        stamp("scoreTimestamp", entry.scoreTimestamp);
        stamp("unlockTimestamp", entry.unlockTimestamp);
        stamp("sharingTimestamp", entry.sharingTimestamp);
        stamp("achievementsTimestamp", entry.achievementsTimestamp);
        stamp("pictureTimestamp", entry.pictureTimestamp);
        list.push_back(std::move(item));
    }
    return writeJson(list);
}

Friends::Friends(FriendsParts parts) : p_(std::move(parts)) {}

UnixSeconds Friends::moduleSeconds() const {
    const UnixSeconds now = p_.clock.unixSeconds();
    return now + p_.clock.zoneOffset(now);
}

std::string Friends::moved(std::string url) const {
    // The save's addresses carry the host of the database they came from, which need not be the
    // host the settings name (under the sandbox that is the sandbox itself), so the save is asked.
    // Only a whole host moves: one host name may lie inside the other.
    const auto level = p_.store.getLevelDescriptor(1);
    const auto objects = level ? level->facebook_id.find("/objects/") : std::string::npos;
    if (p_.legacyObjectHost.empty() || objects == std::string::npos)
        return url;
    const std::string legacy = "http://" + p_.legacyObjectHost + "/";
    if (!url.starts_with(legacy))
        return url;
    return level->facebook_id.substr(0, objects + 1) + url.substr(legacy.size());
}

void Friends::init(std::string_view appId) {
    if (initialised_)
        return;
    initialised_ = true;
    appId_ = std::string(appId);
    log(fmt::format("gameNetworkManager.init: platform = {}", p_.platform));
    if (const auto text = p_.files.read(FRIENDS_CACHE_FILE, Folder::temporary)) {
        cache_ = parseFriendsCache(*text).value_or(std::vector<FriendCacheEntry>{});
        places_.clear();
        log(fmt::format("gameNetworkManager: {} friends in the cache", cache_.size()));
    }
    for (auto& entry : cache_) {
        for (auto* set : {&entry.discovered, &entry.modes, &entry.powers, &entry.pilots}) {
            std::map<std::string, bool> keys;
            for (const auto& [key, value] : *set)
                keys[moved(key)] = value;
            *set = std::move(keys);
        }
        std::map<std::string, int> achievements;
        for (const auto& [key, value] : entry.achievements)
            achievements[moved(key)] = value;
        entry.achievements = std::move(achievements);
    }
    if (p_.facebook.isLogged().logged)
        requestFacebookFriends();
    p_.facebook.addEventListener("friendsOnLogin", SessionPhase::login,
                                 guarded([this] { requestFacebookFriends(); }));
    p_.runtime.system.add(guarded([this](const SystemEvent& event) { onSystemEvent(event); }));
    p_.runtime.enterFrame.add(guarded([this](const FrameEvent& event) { mainLoop(event); }));
}

void Friends::destroy() {
    if (!initialised_)
        return;
    log("gameNetworkManager destroy called");
    saveFriends();
    initialised_ = false;
}

void Friends::onSystemEvent(const SystemEvent& event) {
    if (event.type == SystemEvent::Type::suspend || event.type == SystemEvent::Type::exit)
        saveFriends();
    else if (event.type == SystemEvent::Type::resume)
        friendListStamp_.reset();
}

void Friends::saveFriends() {
    if (!cache_.empty())
        p_.files.write(FRIENDS_CACHE_FILE, Folder::temporary, writeFriendsCache(cache_));
}

FriendCacheEntry* Friends::entry(std::string_view id) {
    if (places_.size() != cache_.size()) {
        places_.clear();
        for (std::size_t i = 0; i < cache_.size(); ++i)
            places_.emplace(cache_[i].id, i);
    }
    const auto found = places_.find(std::string(id));
    return found == places_.end() ? nullptr : &cache_[found->second];
}

void Friends::requestFacebookFriends() {
    const int page = pageCounter_;
    p_.facebook.queryGraph(
        {.target = "me/friends",
         .method = "GET",
         .parameters = {{"fields", "installed,name,id,picture"},
                        {"limit", std::to_string(FRIENDS_PAGE_SIZE)},
                        {"offset", std::to_string(FRIENDS_PAGE_SIZE * page)}}},
        guarded([this, page](const GraphReply& reply) { parseFacebookFriends(page, reply); }));
}

void Friends::parseFacebookFriends(int page, const GraphReply& reply) {
    const Json* data = reply ? member(*reply, "data") : nullptr;
    if (!data || !data->is_array()) {
        friendListStamp_.reset();
        return;
    }
    // The next page is asked for only once this one has come back with friends on it.
    if (!data->empty() && page == pageCounter_)
        ++pageCounter_;
    for (const Json& item : *data) {
        const auto id = textOf(member(item, "id"));
        const Json* installed = member(item, "installed");
        if (!id || !isSafeId(*id) || !installed || !installed->is_boolean() ||
            !installed->get<bool>())
            continue;
        FriendCacheEntry* known = entry(*id);
        if (!known) {
            if (cache_.size() >= MAX_FRIENDS)
                continue;
            places_.emplace(*id, cache_.size());
            cache_.push_back({.id = *id});
            known = &cache_.back();
        }
        // A name, once known, stays the one the friend was first seen with.
        if (known->name.empty())
            known->name = textOf(member(item, "name")).value_or("");
        if (const Json* picture = member(item, "picture"))
            if (const auto url = path(*picture, "data", "url"))
                known->picture = *url;
    }
}

std::vector<const Json*> Friends::items(const GraphReply& reply) const {
    std::vector<const Json*> found;
    const Json* data = reply ? member(*reply, "data") : nullptr;
    if (appId_.empty() || cache_.empty() || !data || !data->is_array())
        return found;
    for (const Json& item : *data)
        if (path(item, "application", "id") == appId_)
            found.push_back(&item);
    return found;
}

void Friends::parseUserScores(const GraphReply& reply) {
    for (const Json* item : items(reply)) {
        const auto score = numberOf(member(*item, "score"));
        const auto user = path(*item, "user", "id");
        if (!score || !user)
            continue;
        if (auto* known = entry(*user))
            known->score = std::max(known->score, *score);
    }
}

std::vector<Friends::Post> Friends::posts(const GraphReply& reply) {
    std::vector<Post> found;
    for (const Json* item : items(reply)) {
        const auto user = path(*item, "from", "id");
        const Json* data = member(*item, "data");
        if (auto* known = user ? entry(*user) : nullptr; known && data)
            found.push_back({*known, *data});
    }
    return found;
}

void Friends::parseUserSharedItems(const GraphReply& reply) {
    for (const auto& [known, data] : posts(reply)) {
        if (const auto points = numberOf(member(data, "points")))
            known.score = std::max(known.score, *points);
        if (const auto distance = numberOf(member(data, "distance")))
            known.distance = std::max(known.distance, *distance);
        if (const auto level = path(data, "level", "url"))
            known.discovered[*level] = true;
        if (const auto pilot = path(data, "pilot", "url"))
            known.pilots[*pilot] = true;
    }
}

void Friends::parseUserUnlockedItems(const GraphReply& reply) {
    for (const auto& [known, data] : posts(reply)) {
        const std::pair<std::string_view, std::map<std::string, bool>*> kinds[] = {
            {"power", &known.powers},
            {"mode", &known.modes},
            {"pilot", &known.pilots},
            {"level", &known.discovered}};
        for (const auto& [kind, set] : kinds) {
            if (!member(data, kind))
                continue;
            if (const auto url = path(data, kind, "url"))
                (*set)[moved(*url)] = true;
            break;
        }
    }
}

void Friends::parseUserAchievements(const GraphReply& reply) {
    for (const Json* item : items(reply)) {
        const auto user = path(*item, "from", "id");
        const Json* data = member(*item, "data");
        const auto url = data ? path(*data, "achievement", "url") : std::nullopt;
        if (!user || !url)
            continue;
        const auto record = p_.achievements.getAchievement(moved(*url));
        if (!record || record->identifier.empty())
            continue;
        // The cache holds each friend once, so one look-up finds every entry of that id.
        if (auto* known = entry(*user))
            known->achievements[record->identifier] = record->points;
    }
}

void Friends::mainLoop(const FrameEvent& event) {
    if (lastTick_ && *lastTick_ + FRIENDS_TICK >= event.time)
        return;
    lastTick_ = event.time;
    if (p_.gamestate.getCurrentPage() != MENU_PAGE || !p_.hostReachable || !p_.hostReachable())
        return;
    const UnixSeconds now = moduleSeconds();
    using Parser = void (Friends::*)(const GraphReply&);
    struct Read {
        std::optional<UnixSeconds> FriendCacheEntry::*stamp;
        UnixSeconds interval;
        std::string_view edge;
        Parser parser;
    };
    static constexpr Read READS[] = {
        {&FriendCacheEntry::scoreTimestamp, SCORES_INTERVAL, "/scores", &Friends::parseUserScores},
        {&FriendCacheEntry::unlockTimestamp, UNLOCKS_INTERVAL, "/wobbletrek:unlock",
         &Friends::parseUserUnlockedItems},
        {&FriendCacheEntry::sharingTimestamp, SHARES_INTERVAL, "/wobbletrek:score",
         &Friends::parseUserSharedItems},
        {&FriendCacheEntry::achievementsTimestamp, ACHIEVEMENTS_INTERVAL, "/achievements",
         &Friends::parseUserAchievements},
    };
    // Replies may change the cache: walk a copy of the ids.
    std::vector<std::string> ids;
    for (const auto& known : cache_)
        ids.push_back(known.id);
    for (const auto& id : ids) {
        bool asked = false;
        for (const Read& read : READS) {
            FriendCacheEntry* known = entry(id);
            if (!known || !due(known->*read.stamp, read.interval, now))
                continue;
            known->*read.stamp = now;
            asked = true;
            p_.facebook.queryGraph({.target = id + std::string(read.edge), .method = "GET"},
                                   guarded([this, parser = read.parser](const GraphReply& reply) {
                                       (this->*parser)(reply);
                                   }));
        }
        if (asked)
            break;
    }
    processPictureDownload();
}

void Friends::processPictureDownload() {
    const UnixSeconds now = moduleSeconds();
    if (cache_.empty() || (lastPictureStep_ && *lastPictureStep_ + PICTURE_SPACING >= now))
        return;
    lastPictureStep_ = now;
    utils::shuffle(cache_, p_.random);
    places_.clear();
    const auto chosen = std::ranges::find_if(cache_, [now](const FriendCacheEntry& known) {
        return !known.picture.empty() &&
               (!known.pictureTimestamp || *known.pictureTimestamp + PICTURE_AGE < now);
    });
    if (chosen == cache_.end())
        return;
    const std::string id = chosen->id;
    // The picture lands beside its file, and takes its place only once it proves a picture.
    p_.net.download({.url = chosen->picture}, friendPictureFile(id) + std::string(LANDING_SUFFIX),
                    Folder::temporary, guarded([this, id](const HttpResponse& response) {
                        pictureArrived(id, response);
                    }));
}

void Friends::pictureArrived(const std::string& id, const HttpResponse& response) {
    const std::string file = friendPictureFile(id);
    const std::string landed = file + std::string(LANDING_SUFFIX);
    const auto partial = p_.folders.path(landed, Folder::temporary);
    const auto final = p_.folders.path(file, Folder::temporary);
    const bool ok = !response.isError && response.status >= 200 && response.status < 300 &&
                    partial && final && Pictures::decode(*partial);
    if (!ok) {
        p_.files.remove(landed, Folder::temporary);
        log("gameNetworkManager.processFacebookPictureDownload: download failed");
        return;
    }
    std::error_code error;
    std::filesystem::rename(*partial, *final, error);
    if (error) {
        p_.files.remove(landed, Folder::temporary);
        return;
    }
    if (auto* known = entry(id))
        known->pictureTimestamp = moduleSeconds();
}

FriendStruct Friends::friendStruct(const FriendCacheEntry& known) const {
    FriendStruct made{.source = FriendSource::facebook,
                      .id = known.id,
                      .name = known.name,
                      .score = known.score,
                      .distance = known.distance};
    if (p_.files.exists(friendPictureFile(known.id), Folder::temporary))
        made.picture = friendPictureFile(known.id);
    for (int level = 1; level <= parameters::TOTAL_LEVELS; ++level) {
        const auto descriptor = p_.store.getLevelDescriptor(level);
        if (!descriptor || descriptor->facebook_id.empty())
            continue;
        const auto found = known.discovered.find(descriptor->facebook_id);
        if (found != known.discovered.end() && found->second)
            made.discovered = std::max(made.discovered, level);
    }
    made.modes = countOf(known.modes);
    made.powers = 1 + countOf(known.powers);
    // Every player flies the hero: counted once, whether or not an unlock of it was seen.
    const auto hero = p_.store.getPilotDescriptor(1);
    const bool heroListed =
        hero && !hero->facebook_id.empty() && known.pilots.contains(hero->facebook_id);
    made.pilots = 1 + countOf(known.pilots) - (heroListed ? 1 : 0);
    made.achievements = known.achievements;
    const auto points = [&made](std::string_view id) {
        const auto found = made.achievements.find(std::string(id));
        return found == made.achievements.end() ? 0 : found->second;
    };
    if (points("mirage") > 0)
        made.discovered = std::max(made.discovered, 3);
    if (points("welcometothejungle") > 0)
        made.discovered = std::max(made.discovered, 5);
    if (points("starpower") > 0)
        made.powers = std::max(made.powers, 5);
    return made;
}

FriendStruct Friends::playerStruct() const {
    FriendStruct player{.source = FriendSource::local,
                        .id = "-1",
                        .name = p_.texts.text("leaderboard_player_name"),
                        .score = p_.records.getBestScore("classic", "score"),
                        .distance = p_.records.getBestScore("classic", "distance"),
                        .discovered = p_.gamestate.getUnlockedLevels(),
                        .isPlayer = true};
    const int simulation = p_.gamestate.getSimulationLevel();
    player.modes = simulation >= parameters::SIMULATION_WEATHER    ? 2
                   : simulation >= parameters::SIMULATION_DAYNIGHT ? 1
                                                                   : 0;
    player.pilots = static_cast<int>(p_.gamestate.getUnlockedPilots().size());
    player.achievements = p_.records.completedAchievements();
    player.powers = 1;
    for (const std::string_view kind : {"star", "shield", "cloak", "magnet", "life"})
        player.powers += p_.gamestate.getItemPower(kind) - 1;
    return player;
}

FriendList Friends::getFriends() {
    FriendList list;
    for (const auto& known : cache_)
        list.friends.push_back(friendStruct(known));
    list.friends.push_back(playerStruct());
    for (auto& made : list.friends) {
        const Rank rank = calcRank({.score = made.score,
                                    .discovered = made.discovered,
                                    .powers = made.powers,
                                    .pilots = made.pilots,
                                    .achievements = made.achievements,
                                    .modes = made.modes});
        made.rank = rank.rank;
        made.rankPoints = rank.points;
    }
    list.hasFacebook = !cache_.empty();
    const Millis now = p_.runtime.now();
    if (!friendListStamp_ || *friendListStamp_ + FRIEND_LIST_SPACING < now) {
        friendListStamp_ = now;
        requestFacebookFriends();
    }
    return list;
}

} // namespace wobbletrek
