/// Turns game events into the names an analytics service would record, for a provider that
/// records nothing.
#pragma once

#include "progress/event.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Logger;

/// The analytics name of an event, or none for the events that have no such name.
std::optional<std::string> analyticsName(std::string_view name, const EventDatum& datum);

struct AnalyticsKeys {
    std::string gameKey;
    std::string secretKey;
    std::string buildName;
};

/// The analytics service behind the mapping. This one keeps nothing and sends nothing.
class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;
    virtual void init(const AnalyticsKeys& /*keys*/) {}
    virtual void logEvent(std::string_view /*name*/) {}
};

class Analytics {
public:
    Analytics(AnalyticsProvider& provider, AnalyticsKeys keys, const Logger& logger)
        : provider_(provider), keys_(std::move(keys)), logger_(logger) {}

    /// Sets the provider up once, and only on a device: a simulator sends nothing.
    void init(bool onDevice);
    bool active() const { return active_; }

    void logEvent(std::string_view name, const EventDatum& datum);

private:
    AnalyticsProvider& provider_;
    AnalyticsKeys keys_;
    const Logger& logger_;
    bool active_ = false;
};

} // namespace wobbletrek
