#include "way.h"

#include <fmt/format.h>

#include <algorithm>

namespace wobbletrek::steer {
namespace {

/// Nearest first. The levels buttons quit a run from the pause page and from the results.
constexpr std::string_view WAY_BACK[] = {
    "socialBrowserCloseButton",
    "leaderboardCloseButton",
    "resetCancelButton",
    "storeBackButton",
    "socialBackButton",
    "levelsBackButton",
    "levelsButton",
    "resultsLevelsButton",
    "pauseButton",
};
constexpr int OPTIONS_PAGE = 2;
/// Every third step on a title that is not ready is a touch: the day's reward waits for one.
constexpr int TOUCH_EVERY = 3;

} // namespace

bool isTitle(const nlohmann::json& state) {
    return state["scene"] == "app.pages.menu" && state["page"] == 1 && state["ready"] == true;
}

bool offers(const nlohmann::json& state, std::string_view name) {
    return std::ranges::any_of(
        state["widgets"], [&](const nlohmann::json& widget) { return widget["name"] == name; });
}

bool showsDailyReward(const nlohmann::json& state) {
    const auto texts = state.find("texts");
    return texts != state.end() && std::ranges::any_of(*texts, [](const nlohmann::json& text) {
               return text.is_string() && text.get<std::string>() == "Tap to collect!";
           });
}

std::string nextStepBack(const nlohmann::json& state, int attempt) {
    if (!state["alert"].is_null())
        return "answer 0";
    // The day's reward can come up on the way to the title too, while the menu still stands on
    // the page it leaves.
    if (showsDailyReward(state))
        return "tap 160 160\nwait 1500";
    for (const std::string_view name : WAY_BACK)
        if (offers(state, name))
            return "press " + std::string(name);
    if (state["page"] == OPTIONS_PAGE && offers(state, "optionsButton"))
        return "press optionsButton";
    if (state["page"] == 1 && state["ready"] == false && attempt % TOUCH_EVERY == TOUCH_EVERY - 1)
        return "tap 160 160";
    return "wait 1000";
}

std::string where(const nlohmann::json& state) {
    return fmt::format("scene {} page {} ready {} phase {} alert {}", state["scene"].dump(),
                       state["page"].dump(), state["ready"].dump(), state["phase"].dump(),
                       state["alert"].is_null() ? "none" : state["alert"]["title"].dump());
}

} // namespace wobbletrek::steer
