/// Reports a named page view to the web-analytics service, as one GET of its beacon.
#pragma once

#include "engine/core/random.h"
#include "engine/net/network.h"
#include "engine/system/clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

inline constexpr std::string_view BEACON_PATH = "/__utm.gif";

struct TrackerOptions {
    std::optional<std::string> utmac;
    std::optional<std::string> utmhn;
    std::optional<std::string> app;
    std::optional<std::string> referer;
};

class PageTracker : private Owner {
public:
    PageTracker(Network& network, Random& random, const Clock& clock)
        : network_(network), random_(random), clock_(clock) {}

    /// Once, and only with all four options.
    void init(const TrackerOptions& options);
    bool initialised() const { return initialised_; }
    /// Sends one page view, straight to the network; the reply is not read.
    void logEvent(std::string_view page);

    /// The beacon's query for one page view, its random numbers drawn now.
    std::string query(std::string_view page);

private:
    Network& network_;
    Random& random_;
    const Clock& clock_;
    bool initialised_ = false;
    std::string account_;
    std::string hostName_;
    std::string app_;
    std::string referer_;
};

} // namespace wobbletrek
