/// The way back to the title by the buttons a player sees, read from the driver's `state`.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace wobbletrek::steer {

/// The menu's title page, taking input.
bool isTitle(const nlohmann::json& state);

/// Whether a widget of that name can be pressed.
bool offers(const nlohmann::json& state, std::string_view name);

/// Whether the day's reward covers the menu, waiting for a touch to collect it.
bool showsDailyReward(const nlohmann::json& state);

/// The next command on the way back, the `attempt`-th in a row: a press, an answer, a tap
/// that collects the day's reward, or a wait while things move.
std::string nextStepBack(const nlohmann::json& state, int attempt);

/// Where the game stands, in a few words, for a failure message.
std::string where(const nlohmann::json& state);

} // namespace wobbletrek::steer
