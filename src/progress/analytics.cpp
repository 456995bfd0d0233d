/*
 * Maps an event's name and datum to one analytics name and hands it to the provider, once init has
 * switched the service on. Events that arrive earlier, or match no mapping, end up in the log
 * only.
 */
#include "progress/analytics.h"

#include "shell/logger.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace wobbletrek {

// Whole numbers lose their fraction: 3.0 gives "3", while 2.5 stays "2.5". The finite and 1e15
// checks keep the cast to an integer within range. A datum that is neither text nor number gives
// an empty string.
std::string datumText(const EventDatum& datum) {
    if (const auto* text = std::get_if<std::string>(&datum))
        return *text;
    if (const auto* number = std::get_if<double>(&datum)) {
        if (std::isfinite(*number) && std::floor(*number) == *number && std::abs(*number) < 1e15)
            return fmt::format("{}", static_cast<long long>(*number));
        return fmt::format("{}", *number);
    }
    return {};
}

namespace {

struct Mapping {
    std::string_view contains;
    /// Joins the datum to the name; none keeps the name alone.
    std::optional<std::string_view> joiner;
};

// Tried in order, the first word found anywhere in the name decides.
constexpr std::array<Mapping, 26> MAPPINGS{{
    {"pause_game", {}},
    {"resume_game", {}},
    {"game_over", "_level_"},
    {"quit_game", {}},
    {"boot_game", {}},
    {"short_notification_reward", {}},
    {"long_notification_reward", {}},
    {"level_unlocked", "_"},
    {"level_selected", "_"},
    {"record_score", {}},
    {"record_distance", {}},
    {"reset_progress", {}},
    {"daily_reward", "_day"},
    {"captured", "_level"},
    {"destroyed", "_level"},
    {"weather_", {}},
    {"social_", {}},
    {"store_", {}},
    {"purchase_attempt", "_"},
    {"switch_", "_status_"},
    {"night_game", {}},
    {"day_game", {}},
    {"saving_boost", "_used0"},
    {"fast_repair", "_used0"},
    {"star_power_used", "_"},
    {"crystal_power_used", {}},
}};

} // namespace

std::optional<std::string> analyticsName(std::string_view name, const EventDatum& datum) {
    for (const auto& mapping : MAPPINGS) {
        // Matches anywhere in the name, so table order matters: "social_switch_x" stops at
        // "social_" and never gets the datum that "switch_" would add.
        if (name.find(mapping.contains) == std::string_view::npos)
            continue;
        std::string result(name);
        // "level_selected" with 12 becomes "level_selected_12"; with an empty datum the joiner
        // still stays at the end.
        if (mapping.joiner)
            result += std::string(*mapping.joiner) + datumText(datum);
        return result;
    }
    return std::nullopt;
}

void Analytics::init(bool onDevice) {
    if (!onDevice || active_)
        return;
    provider_.init(keys_);
    active_ = true;
}

void Analytics::logEvent(std::string_view name, const EventDatum& datum) {
    // Events before init are dropped, not kept for later.
    if (!active_) {
        logger_.log("ANALITICHE NON ATTIVE");
        return;
    }
    if (const auto mapped = analyticsName(name, datum))
        provider_.logEvent(*mapped);
    else
        logger_.log("ANALITICA NON GESTITA: " + std::string(name) +
                    "    data: " + datumText(datum));
}

} // namespace wobbletrek
