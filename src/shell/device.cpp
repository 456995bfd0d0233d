#include "shell/device.h"

#include "engine/core/math.h"
#include "engine/core/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace wobbletrek {
namespace {

/// The family that text objects fall back to; the engine's fonts resolve it alike.
constexpr std::string_view FALLBACK_FONT = "Helvetica";
/// Position fixes are kept to about ten metres.
constexpr double POSITION_STEPS = 10'000;

// The installation code: a key string and an alphabet chosen by chance and by the time.
constexpr std::array<std::string_view, 10> CODE_KEYS{
    "65528224187565914604", "15039853766281334571", "14672411379526779629", "24057184866028253071",
    "26556926481608982026", "50136868552823418332", "37395906613535361115", "08753219839981611987",
    "45592225160181208389", "44806243786695422023",
};
constexpr std::array<std::string_view, 10> CODE_ALPHABETS{
    "of9bgnm7rhvaqzsx01ypt638deucj4wkl2i5", "0vsiwnrx97f5jylgu8opkd3zm4te2hb1caq6",
    "cletr13uk5pbf6gd9ym4nq07ihwvzo2a8xsj", "upmtya6hbvwk39jslz2rifeon1cd5qgx7084",
    "tspx5ckfzj39hedqbml7nw40goir268uy1av", "hevquizs5p0n3y6xc8jl1b9o4fdwk7t2gram",
    "z9s3ejkp46qhmn0ru25gdwtvabyxf1oli7c8", "9f5aodus72tlm3wx8vqezn06bji1rkh4cgyp",
    "j5dtimncfgy3o9p0e4rzxq81wbh2vas76lku", "w25rdn04y7u3plo1tkvimesfzbxj8caq6h9g",
};
/// Seconds subtracted from the time before its digits enter the code.
constexpr UnixSeconds CODE_EPOCH = 1'300'000'000;

int digit(char c) {
    return c - '0';
}

} // namespace

std::string_view platformName(Platform platform) {
    switch (platform) {
    case Platform::ios:
        return "ios";
    case Platform::android:
        return "android";
    case Platform::windows:
        return "windows";
    case Platform::macos:
        return "macos";
    case Platform::simulator:
        return "simulator";
    case Platform::unknown:
        break;
    }
    return "unknown";
}

Platform platformOf(std::string_view name, std::string_view environment) {
    if (environment == "simulator")
        return Platform::simulator;
    const std::string lowered = lower(name);
    const auto has = [&](std::string_view part) { return lowered.find(part) != std::string::npos; };
    if (has("iphone"))
        return Platform::ios;
    if (has("android"))
        return Platform::android;
    if (has("win"))
        return Platform::windows;
    if (has("mac"))
        return Platform::macos;
    return Platform::unknown;
}

std::string_view connectionName(Connection connection) {
    switch (connection) {
    case Connection::wifi:
        return "wifi";
    case Connection::cellular:
        return "cellular";
    case Connection::none:
        break;
    }
    return "no connection";
}

ImageDensity imageDensity(double pixelsPerUnit) {
    if (!std::isfinite(pixelsPerUnit))
        return {"", 1};
    const double density = std::floor(pixelsPerUnit);
    if (density <= 1)
        return {"", 1};
    if (density <= 2)
        return {"@2x", 2};
    return {"@4x", 4};
}

Device::Device(DeviceParts parts)
    : runtime_(parts.runtime), stage_(parts.stage), net_(parts.net), settings_(parts.settings),
      clock_(parts.clock), random_(parts.random), log_(std::move(parts.log)), phone_(parts.phone),
      platform_(platformOf(parts.facts.platformName, parts.facts.environment)),
      model_(lower(parts.facts.model)) {}

void Device::init() {
    initialised_ = true;
    network_ = {};
    performance_ = 0;
    fonts_.clear();
    hosts_.clear();
    musicChannels_.clear();
    soundChannels_.clear();
    // Without a reachability host the network counts as unreachable: the game is offline.
    net_.setStatusListener(settings_.text(setting::reachabilityHost, ""),
                           guarded([this](const Reachability& report) { heard(report); }));
}

void Device::heard(const Reachability& report) {
    if (report.isReachable) {
        log("CONNECTION AVAILABLE! :-)");
        network_ = {.reachable = true,
                    .connection =
                        report.isReachableViaWiFi ? Connection::wifi : Connection::cellular};
    } else {
        log("CONNECTION UNAVAILABLE! :-(");
        network_ = {};
    }
}

void Device::monitorHost(std::string_view host) {
    if (host.empty() || hosts_.contains(host))
        return;
    hosts_.emplace(std::string(host), false);
    net_.setStatusListener(host,
                           guarded([this, name = std::string(host)](const Reachability& report) {
                               if (const auto found = hosts_.find(name); found != hosts_.end())
                                   found->second = report.isReachable;
                           }));
}

bool Device::isHostReachable(std::string_view host) const {
    const auto found = hosts_.find(host);
    return found != hosts_.end() && found->second;
}

GeoPosition Device::getGPSPosition() {
    if (latitude_ && longitude_)
        return {*latitude_, *longitude_};
    if (!locationListener_.active() && !isSimulator())
        locationListener_ =
            runtime_.location.add(guarded([this](const LocationEvent& event) { located(event); }));
    return DEFAULT_POSITION;
}

void Device::setGPSPosition(std::optional<GeoPosition> position) {
    latitude_ = position ? std::optional(position->latitude) : std::nullopt;
    longitude_ = position ? std::optional(position->longitude) : std::nullopt;
}

void Device::located(const LocationEvent& event) {
    if (event.errorCode) {
        log("device.locationHandler: ERROR - " + event.errorMessage);
        return;
    }
    const auto kept = [](double value) {
        return math::round(value * POSITION_STEPS) / POSITION_STEPS;
    };
    if (event.latitude)
        latitude_ = kept(*event.latitude);
    if (event.longitude)
        longitude_ = kept(*event.longitude);
    // The first whole fix stays: later ones would move the sun under a running day.
    if (latitude_ && longitude_)
        locationListener_.cancel();
}

void Device::setFont(std::string_view family, double ratio) {
    if (!initialised_ || family.empty() || !(ratio > 0) || fonts_.contains(family))
        return;
    fonts_.emplace(std::string(family), FontChoice{std::string(family), ratio});
}

FontChoice Device::getFont(std::string_view family) const {
    if (const auto found = fonts_.find(family); found != fonts_.end())
        return found->second;
    return {std::string(FALLBACK_FONT), 1};
}

void Device::setImageDensity(ImageDensity density) {
    density_ = density;
    log(fmt::format("DYNAMIC CONTENT SCALING imgSuffix:{} imgScale:{}", density.suffix,
                    density.scale));
}

void Device::addMusicChannel(std::string_view channel) {
    if (initialised_ && !channel.empty())
        musicChannels_.emplace_back(channel);
}

void Device::addSoundChannel(std::string_view channel) {
    if (initialised_ && !channel.empty())
        soundChannels_.emplace_back(channel);
}

bool Device::vibrate() {
    if (!vibration_)
        return false;
    if (phone_)
        phone_->vibrate();
    else
        log("VIBRATE");
    return true;
}

void Device::setScreenOrientation(std::string_view name) {
    orientation_ = std::string(name);
    const std::optional<double> angle = name == "normal"    ? std::optional(0.0)
                                        : name == "flipped" ? std::optional(180.0)
                                                            : std::nullopt;
    if (!angle)
        return;
    stage_.setReferencePoint(ReferencePoint::center);
    stage_.setAngle(*angle);
}

void Device::setDeviceCode(std::string_view code) {
    if (!code.empty())
        deviceCode_ = code;
}

const std::string& Device::getDeviceCode() {
    if (deviceCode_.empty()) {
        deviceCode_ = newDeviceCode();
        log("SUBSCRIPTION CODE: " + deviceCode_);
    }
    return deviceCode_;
}

std::string Device::newDeviceCode() {
    const int key = random_.random(0, 9);
    const int chance = random_.random(0, 9);
    constexpr UnixSeconds TEN_DIGITS = 10'000'000'000;
    const UnixSeconds since = clock_.unixSeconds() - CODE_EPOCH;
    const std::string time =
        fmt::format("{:010}", ((since % TEN_DIGITS) + TEN_DIGITS) % TEN_DIGITS);
    const std::string_view keys = CODE_KEYS[static_cast<std::size_t>(key)];

    std::string letters;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int alphabet = (digit(keys[i]) + chance) % 10;
        const int place =
            (digit(time[i % time.size()]) * 7 + digit(keys[i]) * 3 + static_cast<int>(i) + chance) %
            36;
        letters +=
            CODE_ALPHABETS[static_cast<std::size_t>(alphabet)][static_cast<std::size_t>(place)];
    }
    // The four groups, interleaved so that none stands out at either end.
    return letters.substr(0, 5) + std::to_string(key) + letters.substr(5, 5) + time.substr(0, 5) +
           std::to_string(chance) + letters.substr(10, 5) + time.substr(5, 5) +
           letters.substr(15, 5);
}

Vec2 Device::getObjectAbsPos(const DisplayObject* object, Vec2 point) {
    return object ? object->localToContent(point) : Vec2{};
}

void Device::log(std::string_view line) const {
    if (log_)
        log_(line);
}

} // namespace wobbletrek
