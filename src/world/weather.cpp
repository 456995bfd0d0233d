/*
 * Works out sun times, sky colours, light and weather for the game. The functions in sky compute
 * from their arguments; Weather feeds them the clock, the position and the forecast that init
 * reads. Calls such as record and getSunrise go through ensureInit, which loads that state once.
 * Sky colours come by way of adaptedTime, which stretches the real day onto a fixed one, then
 * skyColors, then a correction for the condition kept in record_. What simulation() returns
 * decides which of these steps apply.
 */
#include "world/weather.h"

#include "engine/core/math.h"
#include "engine/core/text.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace wobbletrek {
namespace sky {
namespace {

double sinDeg(double degrees) {
    return std::sin(math::rad(degrees));
}
double cosDeg(double degrees) {
    return std::cos(math::rad(degrees));
}
double tanDeg(double degrees) {
    return std::tan(math::rad(degrees));
}

/// The sun's centre this far below the zenith at sunrise and sunset: refraction and its radius.
constexpr double ZENITH = 90 + 50.0 / 60;

// The pair stands in for a sun that does not cross the horizon: rising 0:00 and setting 23:59 for
// endless day, rising 23:59 and setting 0:00, one minute later, for endless night.
constexpr ClockTime NEVER_EARLY{0, 0};
constexpr ClockTime NEVER_LATE{23, 59};

struct SkyRow {
    Color top;
    Color bottom;
};

constexpr SkyRow NIGHT_ROW{{0, 0, 50}, {50, 0, 50}};
constexpr SkyRow DEEP_NIGHT{{0, 0, 0}, {0, 0, 50}};
constexpr SkyRow MORNING{{100, 150, 255}, WHITE};
constexpr SkyRow NOON{{150, 200, 255}, WHITE};

/// The sky at each whole hour; row k is k:00, the last midnight.
constexpr std::array<SkyRow, 24> SKY_ROWS{{
    NIGHT_ROW,
    DEEP_NIGHT,
    DEEP_NIGHT,
    DEEP_NIGHT,
    DEEP_NIGHT,
    {{0, 0, 50}, {0, 50, 50}},
    {{0, 150, 255}, {255, 255, 150}},
    MORNING,
    MORNING,
    MORNING,
    MORNING,
    NOON,
    NOON,
    NOON,
    MORNING,
    MORNING,
    MORNING,
    MORNING,
    MORNING,
    {{100, 150, 255}, {200, 200, 255}},
    {{100, 150, 255}, {255, 185, 0}},
    {{0, 0, 150}, {150, 0, 0}},
    NIGHT_ROW,
    NIGHT_ROW,
}};

const SkyRow& row(int number) {
    return SKY_ROWS[static_cast<std::size_t>(number - 1)];
}

bool has(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

Color scaled(Color color, double factor) {
    return {color.r * factor, color.g * factor, color.b * factor};
}

Color clamped(Color color) {
    auto clamp = [](double channel) { return std::clamp(channel, 0.0, 255.0); };
    return {clamp(color.r), clamp(color.g), clamp(color.b)};
}

} // namespace

// Estimates the sun's place in its yearly path at the event, finds how far the earth must turn for
// the sun to stand at ZENITH, and turns that into local clock time. The steps hand their values to
// trace, if one is given.
ClockTime sunTime(SunEvent event, int dayIndex, double latitude, double longitude, double zoneHours,
                  const SunTrace& trace) {
    const auto note = [&trace](std::string_view name, double value) {
        if (trace)
            trace(name, value);
    };
    const bool rising = event == SunEvent::sunrise;
    note("zenith= ", ZENITH);
    note("doty= ", dayIndex);
    const double lngHour = longitude / 15;
    // The event's approximate moment in days, from 6 or 18 o'clock shifted by longitude: sunrise
    // on day 100 at 15 degrees east gives 100 + 5 / 24.
    const double t = dayIndex + ((rising ? 6 : 18) - lngHour) / 24;
    note("t= ", t);
    const double meanAnomaly = 0.9856 * t - 3.289;
    note("M= ", meanAnomaly);
    const double trueLongitude = math::mod(
        meanAnomaly + 1.916 * sinDeg(meanAnomaly) + 0.02 * sinDeg(2 * meanAnomaly) + 282.634, 360);
    note("L= ", trueLongitude);
    double ascension = math::mod(math::deg(std::atan(0.91764 * tanDeg(trueLongitude))), 360);
    // The right ascension lies in the same quadrant as the true longitude.
    const double lQuadrant = std::floor(trueLongitude / 90) * 90;
    const double raQuadrant = std::floor(ascension / 90) * 90;
    // The arctangent loses the quadrant. A true longitude of 100 gives about -79.1, folded to
    // 280.9; adding 90 and taking off 270 brings it to 100.9, or 6.7 hours.
    ascension = (ascension + lQuadrant - raQuadrant) / 15;
    note("RA= ", ascension);
    note("Lquadrant= ", lQuadrant);
    note("RAquadrant= ", raQuadrant);
    const double sinDec = 0.39782 * sinDeg(trueLongitude);
    const double cosDec = std::cos(std::asin(sinDec));
    note("sinDec= ", sinDec);
    note("cosDec= ", cosDec);
    const double cosH = (cosDeg(ZENITH) - sinDec * sinDeg(latitude)) / (cosDec * cosDeg(latitude));
    note("cosH= ", cosH);
    // Above 1 the sun stays below the horizon all day, under -1 it stays above. Both must leave
    // here, since acos has no answer outside -1 to 1.
    if (cosH > 1)
        return rising ? NEVER_LATE : NEVER_EARLY;
    if (cosH < -1)
        return rising ? NEVER_EARLY : NEVER_LATE;
    const double angle = math::deg(std::acos(cosH));
    const double hourAngle = (rising ? 360 - angle : angle) / 15;
    note("H= ", hourAngle);
    const double meanTime = hourAngle + ascension - 0.06571 * t - 6.622;
    note("T= ", meanTime);
    const double universal = math::mod(meanTime - lngHour, 24);
    note("UT= ", universal);
    const double local = math::mod(universal + zoneHours, 24);
    note("localT= ", local);
    const int hour = static_cast<int>(std::floor(local));
    return {hour, static_cast<int>(std::floor((local - hour) * 60))};
}

// Finds the share of the real day or night that has gone by and takes the same share of the
// canonical one. With sunrise at 7 and sunset at 17, noon is 5 of 10 hours in, so half of
// CANONICAL_DAY is added to CANONICAL_SUNRISE.
CanonicalTime canonicalTime(double now, double sunrise, double sunset) {
    // The modulus lets daylight run over midnight: rising at 22 and setting at 2 gives 4 hours. It
    // also keeps the length below 24, which leaves a night to divide by.
    const double dayLength = math::mod(sunset - sunrise, 24.0);
    const double sinceSunrise = math::mod(now - sunrise, 24.0);
    CanonicalTime time{.dayRatio = dayLength > 0 ? CANONICAL_DAY / dayLength : 0,
                       .nightRatio = CANONICAL_NIGHT / (24 - dayLength)};
    // A sun that rises and sets in the same minute leaves no day to stretch: it is all night.
    time.daytime = dayLength > 0 && sinceSunrise <= dayLength;
    if (time.daytime) {
        time.passed = sinceSunrise;
        time.hours = CANONICAL_SUNRISE + time.passed * CANONICAL_DAY / dayLength;
    } else {
        time.passed = sinceSunrise - dayLength;
        time.hours = CANONICAL_SUNSET + time.passed * CANONICAL_NIGHT / (24 - dayLength);
    }
    if (time.hours >= 24)
        time.hours -= 24;
    return time;
}

ClockTime splitHours(double value) {
    const int hour = static_cast<int>(std::floor(value));
    return {hour, static_cast<int>(math::round((value - hour) * 60))};
}

ClockTime applyOffset(ClockTime time, std::optional<int> hours, std::optional<int> minutes) {
    if (hours)
        time.hour = math::mod(time.hour + *hours, 24);
    if (minutes) {
        time.min += *minutes;
        while (time.min > 60) {
            time.hour = math::mod(time.hour + 1, 24);
            time.min -= 60;
        }
    }
    return time;
}

SkyColors skyColors(ClockTime time) {
    // 6:30 takes rows 6 and 7 with a share of 0.5. Hour 0 folds to row 24 and blends towards row
    // 1.
    const double share = time.min / 60.0;
    const SkyRow& from = row(math::mod(time.hour - 1, 24) + 1);
    const SkyRow& to = row(math::mod(time.hour, 24) + 1);
    return {mix(from.top, to.top, share), mix(from.bottom, to.bottom, share)};
}

// The curve peaks soon after 14 and would reach 1.1, so hours 11 to 17 are cut to 1; the darkest,
// hour 2, still gets about 0.6.
double lightIntensity(int hour) {
    return std::clamp(0.85 + 0.25 * std::sin(hour * 0.25 - 2), 0.0, 1.0);
}

// Words are looked for anywhere in the condition, and the first group that matches wins. The order
// matters: "mostly cloudy" must meet the test for "mostly", at 0.65, before the one for "cloudy",
// at 0.85.
double intensityCorrection(std::string_view condition, double light) {
    if (has(condition, "thunderstorm") || has(condition, "hurricane") || has(condition, "dust"))
        return light * 0.5;
    if (has(condition, "rain") || has(condition, "showers") || has(condition, "mostly"))
        return light * 0.65;
    if (has(condition, "cloudy"))
        return light * 0.85;
    return light;
}

double densityCorrection(std::string_view condition, double density) {
    if (has(condition, "fog") || has(condition, "dust"))
        density += 0.5;
    else if (has(condition, "snow"))
        density -= 0.15;
    return std::clamp(density, 0.0, 1.0);
}

Color colorCorrection(std::string_view condition, Color color, double light) {
    if (has(condition, "thunderstorm") || has(condition, "hurricane"))
        return clamped(scaled(color, 0.65));
    if (has(condition, "rain") || has(condition, "showers") || has(condition, "mostly"))
        return clamped(scaled(color, 0.8));
    if (has(condition, "cloudy"))
        return clamped(scaled(color, 0.9));
    if (has(condition, "dust")) {
        // Dust washes every colour towards one brownish grey, dimmed with the day's light.
        const double grey = 0.8 * std::max({color.r, color.g, color.b});
        // Light of 0 to 1 makes k 0.5 to 1, applied twice to the grey. White at k = 0.75 has a
        // grey of 204 and comes out as (153 + 5.1) * 0.75, about 118.6.
        const double k = 0.5 + 0.5 * light;
        auto wash = [&](double channel) { return (grey * k + (channel - grey) * 0.1) * k; };
        return clamped({wash(color.r), wash(color.g), wash(color.b)});
    }
    return color;
}

Color terrainCorrection(std::string_view condition, Color color) {
    // Squeezes 0..255 into base..base + range, so dark ground brightens and contrast shrinks: a
    // channel of 51 becomes 211 under snow, 131 in fog and 111 in dust.
    auto lift = [&](double base, double range) {
        return Color{base + color.r / 255 * range, base + color.g / 255 * range,
                     base + color.b / 255 * range};
    };
    if (has(condition, "snow"))
        return lift(200, 55);
    if (has(condition, "fog"))
        return lift(100, 155);
    if (has(condition, "dust"))
        return lift(100, 55);
    return color;
}

// Reads lines of the form 12="rain"; and skips the others. A slot given twice keeps its last word,
// and the words are copied, so the table does not depend on the text's lifetime.
std::map<long, std::string> parseForecast(std::string_view text) {
    std::map<long, std::string> table;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // Without a final newline the last line ends at npos, where end + 1 would wrap to 0 and
        // read the same text again for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        const std::size_t open = line.find("=\"");
        if (open == std::string_view::npos)
            continue;
        const std::size_t close = line.find('"', open + 2);
        if (close == std::string_view::npos || trim(line.substr(close + 1)) != ";")
            continue;
        const std::string_view slotText = trim(line.substr(0, open));
        long slot = 0;
        const auto [last, error] =
            std::from_chars(slotText.data(), slotText.data() + slotText.size(), slot);
        // The whole key must be a number: 12x parses as 12 but stops early, and is refused here.
        if (error != std::errc{} || last != slotText.data() + slotText.size())
            continue;
        table[slot] = std::string(line.substr(open + 2, close - open - 2));
    }
    return table;
}

// Counts whole slots from 0 at the start of the UTC year, so the number does not depend on the
// device's time zone.
long forecastSlot(UnixSeconds time) {
    const DateRecord now = Clock::utc(time);
    const UnixSeconds newYear = Clock::fromUtc({.year = now.year, .month = 1, .day = 1});
    return static_cast<long>((time - newYear) / FORECAST_SLOT);
}

} // namespace sky

namespace {

constexpr double DEFAULT_TEMPERATURE = 30;
constexpr double VISIBILITY = 10;
constexpr double SEASONAL_AMPLITUDE = 20;
constexpr double DAILY_AMPLITUDE = 10;

WeatherCondition defaultRecord() {
    return {
        .location = std::string(sky::LOCATION),
        .condition = std::string(sky::NO_FORECAST),
        .sunrise_time = {6, 45},
        .sunset_time = {21, 20},
        .latitude = DEFAULT_POSITION.latitude,
        .longitude = DEFAULT_POSITION.longitude,
        .temperature = DEFAULT_TEMPERATURE,
        .visibility = VISIBILITY,
        .wind_speed = 0,
        .wind_direction = 0,
    };
}

} // namespace

Weather::Weather(WeatherParts parts) : parts_(parts), record_(defaultRecord()) {}

void Weather::init() {
    if (initialised_)
        return;
    // Marked first: the refresh below is a public call that would otherwise come back here.
    initialised_ = true;
    record_ = defaultRecord();
    forecast_.clear();
    // A missing or unreadable file is logged and leaves the table empty, so forecast lookups then
    // fall back to NO_FORECAST.
    if (!parts_.files.exists(sky::FORECAST_FILE, Folder::resources)) {
        parts_.logger.log("ERROR while opening weather file");
    } else if (auto text = parts_.files.read(sky::FORECAST_FILE, Folder::resources)) {
        forecast_ = sky::parseForecast(*text);
        parts_.logger.log(fmt::format("Caricate {} previsioni meteo!", forecast_.size()));
    } else {
        parts_.logger.log("ERROR while reading weather file");
    }

    // From SIMULATION_DAYNIGHT on, the device's own position counts; from SIMULATION_WEATHER on,
    // the record is also filled at once. Below SIMULATION_DAYNIGHT the position is set to the
    // default.
    if (simulation() >= parameters::SIMULATION_DAYNIGHT) {
        const GeoPosition where = parts_.whereabouts.getGPSPosition();
        if (simulation() >= parameters::SIMULATION_WEATHER)
            getLocalWeather({.latitude = where.latitude, .longitude = where.longitude});
    } else {
        parts_.whereabouts.setGPSPosition(DEFAULT_POSITION);
    }
}

void Weather::ensureInit() {
    if (!initialised_)
        init();
}

const WeatherCondition& Weather::record() {
    ensureInit();
    return record_;
}

// Does not load anything, so callers here run ensureInit first, directly or through adaptedTime.
// The view points into record_ and must not be kept past its next replacement.
std::string_view Weather::condition() const {
    return record_.condition ? std::string_view(*record_.condition) : sky::NO_FORECAST;
}

bool Weather::weatherMode() const {
    return simulation() >= parameters::SIMULATION_WEATHER;
}

GeoPosition Weather::place(std::optional<double> latitude, std::optional<double> longitude) {
    if (latitude && longitude)
        return {*latitude, *longitude};
    const GeoPosition device = parts_.whereabouts.getGPSPosition();
    return {latitude.value_or(device.latitude), longitude.value_or(device.longitude)};
}

int Weather::dayIndex(const DateRecord& date) const {
    // Through the calendar, so that the field days and months of any date agree; the year's day
    // then counts from 0 on 1 January whatever daylight saving does in between.
    if (auto moment = parts_.clock.fromLocal(date))
        return parts_.clock.local(*moment).yday - 1;
    return date.yday - 1;
}

ClockTime Weather::sunTime(sky::SunEvent event, const DateRecord& date, GeoPosition where) {
    // The true offset, so that zones half an hour off the hour get their sun right.
    const double zoneHours = parts_.clock.zoneOffset() / 3600.0;
    const Logger& logger = parts_.logger;
    sky::SunTrace trace;
    // The trace stays empty while logging is off, which spares building a string for each step.
    if (logger.enabled())
        trace = [&logger](std::string_view name, double value) {
            logger.log(std::string(name) + utils::numberText(value));
        };
    return sky::sunTime(event, dayIndex(date), where.latitude, where.longitude, zoneHours, trace);
}

ClockTime Weather::getSunrise(std::optional<double> latitude, std::optional<double> longitude) {
    ensureInit();
    return sunTime(sky::SunEvent::sunrise, parts_.clock.localNow(), place(latitude, longitude));
}

ClockTime Weather::getSunset(std::optional<double> latitude, std::optional<double> longitude) {
    ensureInit();
    return sunTime(sky::SunEvent::sunset, parts_.clock.localNow(), place(latitude, longitude));
}

// Adds a base by latitude, a swing over the year and one over the day. At 60 degrees north cosLat
// is 0.5: the base is 0, the season adds between -10 and 20, and the day between -5 and 5. At the
// equator both swings vanish and 30 remains.
double Weather::averageTemperature(GeoPosition where, const DateRecord& date) {
    const double cosLat = std::cos(math::rad(where.latitude));
    const double base = DEFAULT_TEMPERATURE - 60 * (1 - cosLat);

    const int day = dayIndex(date);
    const DateRecord lastDay{
        .year = parts_.clock.localNow().year, .month = 12, .day = 31, .hour = 12};
    const int yearEnd = dayIndex(lastDay);
    // The year is mapped onto 0 to 180, so the sine makes one hump. The shifts of 10 days and 23.4
    // degrees put its peak near day 219 in the north; the south moves by 90, half a year.
    double season = 180.0 * math::mod(day + 10, yearEnd) / yearEnd;
    season = math::mod(season - 23.4, 180.0);
    if (where.latitude < 0)
        season = math::mod(season + 90, 180.0);
    const double seasonal = (-SEASONAL_AMPLITUDE +
                             2 * SEASONAL_AMPLITUDE * std::sin(math::rad(season)) * (2 - cosLat)) *
                            (1 - cosLat);

    const double sunrise = sky::hours(sunTime(sky::SunEvent::sunrise, date, where));
    const double sunset = sky::hours(sunTime(sky::SunEvent::sunset, date, where));
    const double dayLength = math::mod(sunset - sunrise, 24.0);
    const double since = math::mod(date.hour + date.min / 60.0 - sunrise, 24.0);
    // The angle runs from 0 to 180 between sunrise and sunset, so the middle of the day gives 90
    // and the full amplitude; just after sunset the sine turns negative and cools. The test keeps
    // a day of length 0 out of the division.
    const double elevation =
        dayLength > 0 ? std::asin(std::sin(math::rad(180 * since / dayLength))) : 0;
    const double daily = DAILY_AMPLITUDE * std::sin(elevation) * (1 - cosLat);
    return base + seasonal + daily;
}

const WeatherCondition& Weather::getLocalWeather(const LocalWeatherQuery& query) {
    ensureInit();
    GeoPosition where;
    if (query.latitude && query.longitude)
        where = {*query.latitude, *query.longitude};
    else
        where = parts_.whereabouts.getGPSPosition();
    const DateRecord date = query.date.value_or(parts_.clock.localNow());

    const double temperature = math::round(averageTemperature(where, date));
    const auto entry = forecast_.find(sky::forecastSlot(parts_.clock.unixSeconds()));
    const std::string word =
        entry != forecast_.end() ? entry->second : std::string(sky::NO_FORECAST);
    parts_.logger.log("CURRENT FORECAST: " + word);

    // Wind needs the exact word, unlike the corrections, which search within the condition; any
    // other word leaves it at 0.
    double wind = 0;
    if (word == "clear")
        wind = parts_.random.random(0, 30);
    else if (word == "thunderstorm")
        wind = parts_.random.random(50, 100);
    else if (word == "hurricane")
        wind = parts_.random.random(100, 150);

    // The stored record is replaced before it goes to the game state and then to the callback, so
    // both get the new one.
    record_ = {
        .location = std::string(sky::LOCATION),
        .condition = word,
        .sunrise_time = sunTime(sky::SunEvent::sunrise, date, where),
        .sunset_time = sunTime(sky::SunEvent::sunset, date, where),
        .latitude = where.latitude,
        .longitude = where.longitude,
        .temperature = temperature,
        .visibility = VISIBILITY,
        .wind_speed = wind,
        .wind_direction = 0,
    };
    parts_.gamestate.setWeatherCondition(record_);
    if (query.onComplete)
        query.onComplete(record_);
    return record_;
}

ClockTime Weather::adaptedTime(std::optional<double> latitude, std::optional<double> longitude) {
    ensureInit();
    // Below this level the sky stands at noon, whatever the clock or the place.
    if (simulation() < parameters::SIMULATION_DAYNIGHT)
        return {12, 0};
    const GeoPosition where = place(latitude, longitude);
    const DateRecord now = parts_.clock.localNow();
    const ClockTime rise = sunTime(sky::SunEvent::sunrise, now, where);
    const ClockTime set = sunTime(sky::SunEvent::sunset, now, where);
    const sky::CanonicalTime canonical =
        sky::canonicalTime(now.hour + now.min / 60.0, sky::hours(rise), sky::hours(set));
    const Logger& logger = parts_.logger;
    if (logger.enabled()) {
        logger.log(fmt::format("SUNRISE AT: {}:{}", rise.hour, rise.min));
        logger.log(fmt::format("SUNSET AT: {}:{}", set.hour, set.min));
        logger.log("dayDurationRatio: " + utils::numberText(canonical.dayRatio) +
                   " nightDurationRatio:" + utils::numberText(canonical.nightRatio));
        const std::string passed = utils::numberText(canonical.passed);
        logger.log(canonical.daytime ? "è giorno e sono passate " + passed + " ore dall'alba"
                                     : "è notte sono passate " + passed + " ore dal tramonto");
    }
    return sky::splitHours(canonical.hours);
}

SkyColors Weather::getSkyColors(const SkyQuery& query) {
    // adaptedTime also runs ensureInit, which must come before condition() is read below.
    const ClockTime time = sky::applyOffset(adaptedTime(query.latitude, query.longitude),
                                            query.offsetHours, query.offsetMinutes);
    SkyColors colors = sky::skyColors(time);
    if (weatherMode()) {
        const double light = getLightIntensity();
        colors.top = sky::colorCorrection(condition(), colors.top, light);
        colors.bottom = sky::colorCorrection(condition(), colors.bottom, light);
    }
    return colors;
}

double Weather::getLightIntensity(const SkyQuery& query) {
    const ClockTime time = sky::applyOffset(adaptedTime(query.latitude, query.longitude),
                                            query.offsetHours, query.offsetMinutes);
    // Takes the hour alone, so light changes in hourly steps.
    const double light = sky::lightIntensity(time.hour);
    return weatherMode() ? sky::intensityCorrection(condition(), light) : light;
}

double Weather::getAirDensity() {
    ensureInit();
    // Starts from 0, so the air is clear unless the condition names fog or dust, which give 0.5.
    return weatherMode() ? sky::densityCorrection(condition(), 0) : 0;
}

Color Weather::terrainCorrection(Color color) {
    ensureInit();
    return weatherMode() ? sky::terrainCorrection(condition(), color) : color;
}

} // namespace wobbletrek
