/// The model behind every sky: the forecast, today's sun times, the game's canonical day, and the
/// sky colours, light, air and terrain corrections that the level world applies.
#pragma once

#include "engine/core/color.h"
#include "engine/core/random.h"
#include "engine/system/clock.h"
#include "engine/system/files.h"
#include "progress/gamestate.h"
#include "shell/device.h"
#include "shell/logger.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// The two colours of the sky gradient, top first.
struct SkyColors {
    Color top;
    Color bottom;

    friend bool operator==(const SkyColors&, const SkyColors&) = default;
};

/// Where the player is, as the device knows it.
class Whereabouts {
public:
    virtual ~Whereabouts() = default;
    virtual GeoPosition getGPSPosition() = 0;
    virtual void setGPSPosition(std::optional<GeoPosition> position) = 0;
};

/// The device service as the weather model's whereabouts.
class DeviceWhereabouts : public Whereabouts {
public:
    explicit DeviceWhereabouts(Device& device) : device_(device) {}
    GeoPosition getGPSPosition() override { return device_.getGPSPosition(); }
    void setGPSPosition(std::optional<GeoPosition> position) override {
        device_.setGPSPosition(position);
    }

private:
    Device& device_;
};

namespace sky {

/// The day every clock is mapped onto.
inline constexpr double CANONICAL_SUNRISE = 6 + 45.0 / 60;
inline constexpr double CANONICAL_SUNSET = 21 + 20.0 / 60;
inline constexpr double CANONICAL_DAY = CANONICAL_SUNSET - CANONICAL_SUNRISE;
inline constexpr double CANONICAL_NIGHT = 24 - CANONICAL_DAY;
/// Seconds that one forecast entry covers.
inline constexpr int FORECAST_SLOT = 1200;
inline constexpr std::string_view FORECAST_FILE = "media/text/weather.txt";
/// What a slot without an entry reads.
inline constexpr std::string_view NO_FORECAST = "clear";
inline constexpr std::string_view LOCATION = "Zibbonia";

enum class SunEvent { sunrise, sunset };

/// Hours from midnight, with the minutes as a fraction.
constexpr double hours(ClockTime time) {
    return time.hour + time.min / 60.0;
}

/// Hears each step of the sun's reckoning by its name ("zenith= ", "cosH= ", ...) and value.
using SunTrace = std::function<void(std::string_view name, double value)>;

/// The local time of sunrise or sunset on the day `dayIndex` (0 on 1 January) at a place, with the
/// local zone `zoneHours` ahead of UTC. A sun that never rises gives sunrise 23:59 and sunset 0:00;
/// one that never sets, sunrise 0:00 and sunset 23:59.
ClockTime sunTime(SunEvent event, int dayIndex, double latitude, double longitude, double zoneHours,
                  const SunTrace& trace = {});

/// A real time of day mapped onto the canonical day, and how it got there.
struct CanonicalTime {
    /// Hours on the canonical day.
    double hours = 0;
    bool daytime = false;
    /// Real hours since the sunrise by day, since the sunset by night.
    double passed = 0;
    /// How much longer a real hour of the day, and of the night, is on the canonical clock.
    double dayRatio = 0;
    double nightRatio = 0;
};

/// A real time of day, in hours, on the canonical day, given the real sunrise and sunset. The day
/// runs from sunrise to sunset around midnight when need be, so a place whose local sunset falls
/// before its sunrise still has its day.
CanonicalTime canonicalTime(double now, double sunrise, double sunset);
inline double canonicalHours(double now, double sunrise, double sunset) {
    return canonicalTime(now, sunrise, sunset).hours;
}

/// Hours as a whole hour and minutes rounded; the minutes can read 60.
ClockTime splitHours(double value);

/// Moves a clock by the world's offset; whole hours wrap the day and the minutes carry over past
/// 60, so that exactly 60 stays.
ClockTime applyOffset(ClockTime time, std::optional<int> hours, std::optional<int> minutes);

/// The sky at a time of day, between the table's rows for the hour and the next.
SkyColors skyColors(ClockTime time);

/// From 0.6 at night to 1 around noon; only the whole hour counts.
double lightIntensity(int hour);

/// Multiplies the light for the condition: storms, rain and clouds darken it.
double intensityCorrection(std::string_view condition, double light);
/// Adds to the air's density for fog, dust and snow; clamped to 0..1.
double densityCorrection(std::string_view condition, double density);
/// Darkens or tints a sky colour for the condition; `light` is the light at the device's place,
/// which dust needs.
Color colorCorrection(std::string_view condition, Color color, double light);
/// Whitens or fades the terrain under snow, fog and dust; not clamped.
Color terrainCorrection(std::string_view condition, Color color);

/// Slot number to condition word, from lines `N="word";`; other lines are skipped.
std::map<long, std::string> parseForecast(std::string_view text);
/// The slot of a moment: twenty-minute steps from 1 January, 00:00 UTC, of its year.
long forecastSlot(UnixSeconds time);

} // namespace sky

struct SkyQuery {
    std::optional<double> latitude;
    std::optional<double> longitude;
    /// The world clock's offset; none leaves the clock as it is.
    std::optional<int> offsetHours;
    std::optional<int> offsetMinutes;
};

struct LocalWeatherQuery {
    std::optional<double> latitude;
    std::optional<double> longitude;
    /// Local; now when missing.
    std::optional<DateRecord> date;
    std::function<void(const WeatherCondition&)> onComplete;
};

struct WeatherParts {
    const Clock& clock;
    const Files& files;
    const Logger& logger;
    GameState& gamestate;
    Whereabouts& whereabouts;
    Random& random;
};

/// The game's one weather service. Every public call sets it up first if `init` has not run.
class Weather : public SunTimes {
public:
    explicit Weather(WeatherParts parts);

    /// Builds the default record, reads the forecast and, by the sky mode, asks for the position
    /// and the weather there. Runs once.
    void init();

    /// Refills the one record from the forecast of now, hands it to the game state, then to the
    /// callback.
    const WeatherCondition& getLocalWeather(const LocalWeatherQuery& query = {});
    double getLightIntensity(const SkyQuery& query = {});
    double getAirDensity();
    SkyColors getSkyColors(const SkyQuery& query = {});
    ClockTime getSunrise(std::optional<double> latitude, std::optional<double> longitude);
    ClockTime getSunset(std::optional<double> latitude, std::optional<double> longitude);
    /// The colour of a terrain under today's condition, from the weather mode on.
    Color terrainCorrection(Color color);

    /// At the device's place.
    ClockTime getSunrise() override { return getSunrise(std::nullopt, std::nullopt); }
    ClockTime getSunset() override { return getSunset(std::nullopt, std::nullopt); }

    const WeatherCondition& record();
    /// The clock of the canonical day now: noon below the day-and-night mode.
    ClockTime adaptedTime(std::optional<double> latitude, std::optional<double> longitude);
    std::size_t forecastEntries() const { return forecast_.size(); }

private:
    void ensureInit();
    GeoPosition place(std::optional<double> latitude, std::optional<double> longitude);
    ClockTime sunTime(sky::SunEvent event, const DateRecord& date, GeoPosition where);
    int dayIndex(const DateRecord& date) const;
    double averageTemperature(GeoPosition where, const DateRecord& date);
    int simulation() const { return parts_.gamestate.getSimulationSelected(); }
    std::string_view condition() const;
    bool weatherMode() const;

    WeatherParts parts_;
    bool initialised_ = false;
    WeatherCondition record_;
    std::map<long, std::string> forecast_;
};

} // namespace wobbletrek
