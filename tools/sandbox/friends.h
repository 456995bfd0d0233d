/// The made-up players of the sandbox's social network: the player and their friends, with the
/// progress that their reads answer.
#pragma once

#include <string>
#include <vector>

namespace wobbletrek::sandbox {

/// A friend and what the social network knows of their play. Object names are the last part of
/// the game's object addresses ("level003", "pilot202").
struct Friend {
    std::string id;
    std::string name;
    /// Whether they play the game: only players appear with `installed` in the friend list.
    bool installed = true;
    int score = 0;
    int distance = 0;
    std::vector<std::string> unlocked;
    std::vector<std::string> achievements;
    /// The score actions they shared: points, distance, level, pilot.
    struct Shared {
        int points;
        int distance;
        std::string level;
        std::string pilot;
    };
    std::vector<Shared> shared;
};

inline constexpr const char* PLAYER_ID = "10000";
inline constexpr const char* PLAYER_NAME = "Sandbox Pilot";

/// `count` friends, always the same for the same count; every fifth does not play.
std::vector<Friend> makeFriends(int count);

} // namespace wobbletrek::sandbox
