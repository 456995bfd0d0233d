/// The wrecks of the player's friends along the level: each smokes on the ground where that
/// friend's best flight ended, with the friend's first name over it.
#pragma once

#include "actors/character.h"
#include "engine/core/callback.h"
#include "engine/core/random.h"
#include "engine/core/signal.h"
#include "online/friends.h"
#include "world/parallax.h"
#include "world/particle.h"

#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {
class Services;
} // namespace wobbletrek

namespace wobbletrek::game {

inline constexpr Millis CRASH_SMOKE_PERIOD = 200;

/// Where a friend's wreck lies: `distance` in the units of the distance counter, from the start
/// of the attempt's level.
struct CrashPlan {
    FriendStruct friendInfo;
    double distance = 0;
};

/// The sites of an attempt from a friend list: shuffled, the player and friends at or before the
/// level's start left out, at most MAX_CRASHED_FRIENDS.
std::vector<CrashPlan> planCrashSites(std::vector<FriendStruct> friends, int currentLevel,
                                      Random& random);

/// The first word of a name, whole characters only; the whole name when it has no first word.
std::string firstName(const std::string& name);

/// Owns the crash sites of one attempt in the world's group "milestones".
class CrashSites : public Owner {
public:
    CrashSites(Services& services, ParallaxWorld& world, FigureServices figures,
               WorldParticles& particles, Size content);
    ~CrashSites();
    CrashSites(const CrashSites&) = delete;
    CrashSites& operator=(const CrashSites&) = delete;

    /// Places the sites of the friends service's list ahead of x0 (the level's start).
    void place(double x0, int currentLevel);
    /// The same from a given list.
    void place(std::vector<FriendStruct> friends, double x0, int currentLevel);
    /// Takes every site out of the world.
    void clear();

    int count() const;
    /// The names shown by sites the world has made.
    std::vector<std::string> shownNames() const;

private:
    struct Site;
    void add(const CrashPlan& plan, double x);
    DisplayObject* make(Site& site, Group& parent);
    void unmake(Site& site);
    void smoke(Site& site, Millis now);

    Services& services_;
    ParallaxWorld& world_;
    FigureServices figures_;
    WorldParticles& particles_;
    Size content_;
    std::vector<std::unique_ptr<Site>> sites_;
};

} // namespace wobbletrek::game
