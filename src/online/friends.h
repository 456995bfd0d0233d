/// The player's social-network friends who play, with what the network knows of their progress:
/// the friend list in pages, each friend's scores, unlocks and achievements polled in turn, their
/// pictures, and a cache of it all that survives restarts.
#pragma once

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/system/clock.h"
#include "engine/system/files.h"
#include "engine/system/json.h"
#include "online/facebook.h"
#include "progress/achievements.h"
#include "progress/gamestate.h"
#include "progress/neighbours.h"
#include "progress/store.h"
#include "shell/logger.h"
#include "shell/netmanager.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wobbletrek {

inline constexpr std::string_view FRIENDS_CACHE_FILE = "fbfriendscache.json";
inline constexpr Millis FRIENDS_TICK = 5000;
inline constexpr Millis FRIEND_LIST_SPACING = 30'000;
inline constexpr int FRIENDS_PAGE_SIZE = 50;
inline constexpr UnixSeconds PICTURE_SPACING = 15;
inline constexpr UnixSeconds PICTURE_AGE = 259'200;

/// The re-read intervals of a friend's four Graph reads, in module seconds.
inline constexpr UnixSeconds SCORES_INTERVAL = 90;
inline constexpr UnixSeconds UNLOCKS_INTERVAL = 97;
inline constexpr UnixSeconds SHARES_INTERVAL = 107;
inline constexpr UnixSeconds ACHIEVEMENTS_INTERVAL = 101;

/// The picture file of a friend in the temporary folder.
std::string friendPictureFile(std::string_view id);

/// One friend who plays, as the cache file keeps them.
struct FriendCacheEntry {
    std::string id;
    std::string name;
    std::string picture;
    double score = -1;
    double distance = -1;
    std::map<std::string, bool> discovered;
    std::map<std::string, bool> modes;
    std::map<std::string, bool> powers;
    std::map<std::string, bool> pilots;
    std::map<std::string, int> achievements;
    std::optional<UnixSeconds> scoreTimestamp;
    std::optional<UnixSeconds> unlockTimestamp;
    std::optional<UnixSeconds> sharingTimestamp;
    std::optional<UnixSeconds> achievementsTimestamp;
    std::optional<UnixSeconds> pictureTimestamp;
};

/// The cache file's friends; entries without a usable id are skipped, fields of the wrong type
/// are taken as unknown. Nothing for a file that is no JSON list.
/// The most friends the game keeps. A list or cache that holds more is read up to here: no
/// player has that many, and every friend costs a look-up on each reply.
inline constexpr std::size_t MAX_FRIENDS = 5000;

std::optional<std::vector<FriendCacheEntry>> parseFriendsCache(std::string_view text);
std::string writeFriendsCache(const std::vector<FriendCacheEntry>& cache);

enum class FriendSource { unknown, facebook, gamecenter, local };

/// One line of the leaderboard.
struct FriendStruct {
    FriendSource source = FriendSource::unknown;
    /// "-1" for the player.
    std::string id = "-1";
    std::string name = "nil";
    /// The picture's file in the temporary folder, when it is there.
    std::optional<std::string> picture;
    double score = -1;
    double distance = -1;
    int discovered = 1;
    int modes = 0;
    int powers = 1;
    int pilots = 1;
    std::map<std::string, int> achievements;
    bool isPlayer = false;
    int rank = 1;
    int rankPoints = 0;
};

struct FriendList {
    std::vector<FriendStruct> friends;
    bool hasFacebook = false;
    bool hasGameCenter = false;
};

struct FriendsParts {
    Runtime& runtime;
    Facebook& facebook;
    NetManager& net;
    const Files& files;
    const Folders& folders;
    const Clock& clock;
    Random& random;
    GameState& gamestate;
    const Store& store;
    const ProgressRecords& records;
    const Achievements& achievements;
    const Texts& texts;
    const Logger& logger;
    /// The platform's name as the device reports it ("simulator" in the simulator), for the log.
    std::string platform;
    /// The object host that older versions wrote into object addresses. A friend's progress under
    /// it is moved to the host of the save's own addresses, which it is matched against.
    std::string legacyObjectHost;
    /// Whether the social network's web host answers; nothing is polled while it does not.
    std::function<bool()> hostReachable;
};

class Friends : public Owner {
public:
    explicit Friends(FriendsParts parts);

    void init(std::string_view appId);
    /// At exit: saves the cache.
    void destroy();
    /// Friends in cache order, then the player; asks for the next page of friends now and then.
    FriendList getFriends();

    const std::vector<FriendCacheEntry>& cache() const { return cache_; }

private:
    void onSystemEvent(const SystemEvent& event);
    void mainLoop(const FrameEvent& event);
    void saveFriends();
    void requestFacebookFriends();
    void parseFacebookFriends(int page, const GraphReply& reply);
    void parseUserScores(const GraphReply& reply);
    void parseUserUnlockedItems(const GraphReply& reply);
    void parseUserSharedItems(const GraphReply& reply);
    void parseUserAchievements(const GraphReply& reply);
    void processPictureDownload();
    void pictureArrived(const std::string& id, const HttpResponse& response);
    FriendStruct friendStruct(const FriendCacheEntry& entry) const;
    FriendStruct playerStruct() const;
    FriendCacheEntry* entry(std::string_view id);
    /// A legacy object address under the save's own host; any other address as it is.
    std::string moved(std::string url) const;
    /// The reply's data list, for this game, or nothing.
    std::vector<const Json*> items(const GraphReply& reply) const;
    /// A post of this game's, by a friend in the cache, with its data.
    struct Post {
        FriendCacheEntry& from;
        const Json& data;
    };
    std::vector<Post> posts(const GraphReply& reply);
    UnixSeconds moduleSeconds() const;
    void log(std::string_view line) const { p_.logger.log(line); }

    FriendsParts p_;
    bool initialised_ = false;
    std::string appId_;
    std::optional<Millis> lastTick_;
    std::optional<Millis> friendListStamp_;
    /// Friend-list pages that came back with friends in this run.
    int pageCounter_ = 0;
    std::optional<UnixSeconds> lastPictureStep_;
    std::vector<FriendCacheEntry> cache_;
    /// Where each friend stands in `cache_`; emptied whenever the cache is reordered.
    std::unordered_map<std::string, std::size_t> places_;
};

} // namespace wobbletrek
