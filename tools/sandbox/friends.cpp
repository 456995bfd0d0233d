/*
 * Builds a repeatable cast of friends for the sandbox, with each field worked out from the
 * friend's index and no random source. makeFriends picks names, achievements, pilots and powers
 * from fixed tables by index or remainder, so neighbours differ while the same count gives the
 * same list. A friend who does not play keeps an id and a name and leaves the loop before any
 * progress is filled in.
 */
#include "friends.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace wobbletrek::sandbox {
namespace {

constexpr std::array NAMES{"Maple Quill", "Otto Brisk",    "Juno Fennick",  "Pim Larkspur",
                           "Ned Okapi",   "Rosa Tumble",   "Ivo Marchpane", "Lula Skerry",
                           "Bram Wicket", "Tess Hollyhock"};
constexpr std::array ACHIEVEMENTS{"rainbreak", "mirage", "starpower", "welcometothejungle",
                                  "goldrush",  "medic",  "iceman",    "farfaraway"};
constexpr std::array PILOTS{"pilot201", "pilot202", "pilot203", "pilot204"};
constexpr std::array POWERS{"power021", "power031", "power041", "power022", "power051"};
constexpr int LEVELS = 15;

std::string level(int n) {
    return fmt::format("level{:03}", n);
}

} // namespace

std::vector<Friend> makeFriends(int count) {
    std::vector<Friend> friends;
    for (int i = 0; i < count; ++i) {
        Friend f{.id = std::to_string(10001 + i),
                 .name =
                     i < static_cast<int>(NAMES.size()) ? NAMES[i] : fmt::format("Pilot {}", i + 1),
                 .installed = i % 5 != 4};
        if (!f.installed) {
            friends.push_back(std::move(f));
            continue;
        }
        // The remainder repeats every five friends, so those who play reach level 2, 5, 8 or 11;
        // for i = 3 that is 2 + 9 = 11.
        const int reached = std::min(LEVELS, 2 + (i * 3) % LEVELS);
        f.score = 1200 + 3700 * (i % 7) + 150 * i;
        f.distance = 900 + 2100 * (i % 6) + 40 * i;
        for (int n = 2; n <= reached; ++n)
            f.unlocked.push_back(level(n));
        // One to three powers in a row, wrapping past the table's end: i = 8 takes power022,
        // power051 and power021.
        for (int p = 0; p <= i % 3; ++p)
            f.unlocked.push_back(POWERS[(i + p) % POWERS.size()]);
        if (i % 2 == 1)
            f.unlocked.push_back("mode011");
        if (i % 4 == 3)
            f.unlocked.push_back("mode012");
        f.unlocked.push_back(PILOTS[1 + i % 3]);
        for (std::size_t a = 0; a < ACHIEVEMENTS.size(); ++a)
            if ((i + a) % 3 == 0)
                f.achievements.push_back(ACHIEVEMENTS[a]);
        // The best run was shared, and an older, weaker one before it.
        f.shared.push_back({.points = f.score,
                            .distance = f.distance,
                            .level = level(reached),
                            .pilot = PILOTS[i % PILOTS.size()]});
        f.shared.push_back({.points = f.score / 3,
                            .distance = f.distance / 2,
                            .level = level(1),
                            .pilot = PILOTS[0]});
        friends.push_back(std::move(f));
    }
    return friends;
}

} // namespace wobbletrek::sandbox
