/// What the game runs on, and the handful of device settings that every scene reads: platform and
/// model, reachability of the network and of named hosts, the player's position, font ratios, the
/// image density, the mixer's channel lists, vibration and the installation's code.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/net/http.h"
#include "engine/system/clock.h"
#include "engine/system/device.h"
#include "engine/system/phone.h"
#include "engine/system/settings.h"
#include "shell/netmanager.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

enum class Platform { ios, android, windows, macos, unknown, simulator };

/// "ios", "android", "windows", "macos", "unknown" or "simulator".
std::string_view platformName(Platform platform);
/// The platform from the phone's own name and environment.
Platform platformOf(std::string_view name, std::string_view environment);

enum class Connection { wifi, cellular, none };
/// "wifi", "cellular" or "no connection".
std::string_view connectionName(Connection connection);

struct NetworkStatus {
    bool reachable = false;
    Connection connection = Connection::none;
};

struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const GeoPosition&, const GeoPosition&) = default;
};

/// Where the player is until the phone says otherwise.
inline constexpr GeoPosition DEFAULT_POSITION{41.5, 12.25};

/// A family that text objects are set in, and the factor on their sizes.
struct FontChoice {
    std::string name;
    double ratio = 1;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

/// Which image files the game sizes by hand: "", "@2x" or "@4x", shown at 1 / scale.
struct ImageDensity {
    std::string_view suffix;
    int scale = 1;
    friend bool operator==(const ImageDensity&, const ImageDensity&) = default;
};

/// From device pixels per content unit, floored: 1 or less, 2, more; not a number counts as 1.
ImageDensity imageDensity(double pixelsPerUnit);

inline constexpr std::size_t DEVICE_CODE_LENGTH = 32;

/// What the device service is made of.
struct DeviceParts {
    Runtime& runtime;
    Stage& stage;
    NetManager& net;
    const Settings& settings;
    const Clock& clock;
    Random& random;
    DeviceFacts facts;
    LogSink log;
    /// Vibrates; without it a wish to vibrate is only logged.
    PhoneServices* phone = nullptr;
};

class Device : public Owner {
public:
    explicit Device(DeviceParts parts);

    Platform platform() const { return platform_; }
    std::string_view platformName() const { return wobbletrek::platformName(platform_); }
    /// As the phone names it, in lower case.
    const std::string& model() const { return model_; }
    bool isSimulator() const { return platform_ == Platform::simulator; }

    /// Empties the registries and lists, and starts watching the network.
    void init();

    NetworkStatus isNetworkReachable() const { return network_; }
    /// Starts watching a host; nothing for an empty name or a host watched already.
    void monitorHost(std::string_view host);
    /// True only for a watched host whose last report said reachable.
    bool isHostReachable(std::string_view host) const;

    /// The stored position, else the default one, and then the service listens for a fix.
    GeoPosition getGPSPosition();
    /// Storing none clears the position, so that the next ask listens for a fix again.
    void setGPSPosition(std::optional<GeoPosition> position);
    bool isListeningForLocation() const { return locationListener_.active(); }

    /// The first registration of a family stays; a ratio must be above 0. Nothing before `init`.
    void setFont(std::string_view family, double ratio);
    /// "Helvetica" at 1 for a family never registered.
    FontChoice getFont(std::string_view family) const;

    void setImageDensity(ImageDensity density);
    std::string_view getImageSuffix() const { return density_.suffix; }
    int getImageScale() const { return density_.scale; }
    void setModelSubdir(std::string name) { modelSubdir_ = std::move(name); }
    const std::string& getModelSubdir() const { return modelSubdir_; }

    /// Nothing for an empty name or before `init`.
    void addMusicChannel(std::string_view channel);
    void addSoundChannel(std::string_view channel);
    std::vector<std::string> getMusicChannels() const { return musicChannels_; }
    std::vector<std::string> getSoundChannels() const { return soundChannels_; }

    void enableVibration(bool enabled) { vibration_ = enabled; }
    bool isVibrationEnabled() const { return vibration_; }
    /// Only while vibration is on; true when it asked the phone.
    bool vibrate();

    /// "normal" turns the stage upright, "flipped" upside down; the name is stored either way.
    void setScreenOrientation(std::string_view name);
    const std::optional<std::string>& getScreenOrientation() const { return orientation_; }

    void setPerformanceLevel(double level) { performance_ = level; }
    double getPerformanceLevel() const { return performance_; }

    /// An empty code is not stored.
    void setDeviceCode(std::string_view code);
    /// The stored code, or a new one, then stored.
    const std::string& getDeviceCode();

    /// Where a point of the object's own coordinates lies in the content area; (0, 0) without one.
    static Vec2 getObjectAbsPos(const DisplayObject* object, Vec2 point = {});

    static bool isNativeFacebookAvailable() { return true; }
    static bool isNativeTwitterAvailable() { return true; }

private:
    void heard(const Reachability& report);
    void located(const LocationEvent& event);
    std::string newDeviceCode();
    void log(std::string_view line) const;

    Runtime& runtime_;
    Stage& stage_;
    NetManager& net_;
    const Settings& settings_;
    const Clock& clock_;
    Random& random_;
    LogSink log_;
    PhoneServices* phone_;
    Platform platform_;
    std::string model_;

    bool initialised_ = false;
    NetworkStatus network_;
    std::map<std::string, bool, std::less<>> hosts_;
    std::map<std::string, FontChoice, std::less<>> fonts_;
    std::vector<std::string> musicChannels_;
    std::vector<std::string> soundChannels_;
    ImageDensity density_;
    std::string modelSubdir_;
    bool vibration_ = false;
    std::optional<std::string> orientation_;
    double performance_ = 0;
    std::optional<double> latitude_;
    std::optional<double> longitude_;
    Listener locationListener_;
    std::string deviceCode_;
};

} // namespace wobbletrek
