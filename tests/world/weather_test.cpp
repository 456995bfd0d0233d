/*
 * Checks the arithmetic of sun and sky with fixed numbers, then the Weather object that chains it
 * together. A real time and place give sunrise and sunset, these map the time onto the game's
 * canonical day, an offset is added, and the resulting hour picks colours and light, which the
 * weather condition then corrects. The fixture puts clock, place, forecast file and time zone
 * under the test's control. The zone has to be set before a local time is chosen, and the forecast
 * written before Weather reads it.
 */
#include "engine/system/scratch_folder.h"
#include "shell/parameters.h"
#include "world/weather.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wobbletrek {
namespace {

using sky::SunEvent;

constexpr double ROME_LAT = 41.5;
constexpr double ROME_LON = 12.25;

TEST(SunTimes, MatchTheAlmanacAtTheDefaultPlace) {
    // Days count from 0, so 171 is 21 June in a common year and 0 is 1 January. The zone is passed
    // as 2 hours for both, which is why January's times are an hour later than a winter clock in
    // Rome shows.
    struct Case {
        int day;
        ClockTime sunrise;
        ClockTime sunset;
    };
    for (const Case& c : {Case{171, {5, 36}, {20, 48}}, Case{0, {8, 37}, {17, 50}}}) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(sky::sunTime(SunEvent::sunrise, c.day, ROME_LAT, ROME_LON, 2), c.sunrise);
        EXPECT_EQ(sky::sunTime(SunEvent::sunset, c.day, ROME_LAT, ROME_LON, 2), c.sunset);
    }
}

// At latitude 80 the midsummer day runs from 0:00 to 23:59. In the polar night the two times are
// swapped, so the sunset comes before the sunrise and canonicalHours has to cope with that order.
TEST(SunTimes, PolarDayAndNightGiveTheFixedTimes) {
    EXPECT_EQ(sky::sunTime(SunEvent::sunrise, 171, 80, 0, 0), (ClockTime{0, 0}));
    EXPECT_EQ(sky::sunTime(SunEvent::sunset, 171, 80, 0, 0), (ClockTime{23, 59}));
    EXPECT_EQ(sky::sunTime(SunEvent::sunrise, 0, 80, 0, 0), (ClockTime{23, 59}));
    EXPECT_EQ(sky::sunTime(SunEvent::sunset, 0, 80, 0, 0), (ClockTime{0, 0}));
}

TEST(SunTimes, HalfHourZonesKeepTheirHalfHour) {
    // New Delhi at midsummer: the sun rises at about 05:23 and sets at about 19:22 local time.
    const ClockTime rise = sky::sunTime(SunEvent::sunrise, 171, 28.61, 77.21, 5.5);
    const ClockTime set = sky::sunTime(SunEvent::sunset, 171, 28.61, 77.21, 5.5);
    // Compared as decimal hours, so that three minutes of tolerance also work across a full hour.
    EXPECT_NEAR(sky::hours(rise), 5 + 23 / 60.0, 3 / 60.0);
    EXPECT_NEAR(sky::hours(set), 19 + 22 / 60.0, 3 / 60.0);
}

TEST(CanonicalDay, MapsARealDayOntoTheGamesDay) {
    struct Case {
        double now;
        ClockTime canonical;
    };
    // Sunrise 06:00 and sunset 18:00: twelve real hours stretch over 14 h 35 min.
    for (const Case& c : {Case{6, {6, 45}}, Case{18, {21, 20}}, Case{20, {22, 54}}}) {
        SCOPED_TRACE(c.now);
        // For 20:00, two of the night's twelve real hours have passed. The canonical night lasts 9
        // h 25 min, a sixth of it is 1 h 34 min, and 21:20 plus that is 22:54.
        EXPECT_EQ(sky::splitHours(sky::canonicalHours(c.now, 6, 18)), c.canonical);
    }
    // Noon and midnight land two and a half minutes past the hour.
    EXPECT_NEAR(sky::canonicalHours(12, 6, 18), 14 + 2.5 / 60, 1e-9);
    // Half the night after 21:20 is 26:02.5, so this also checks that the result wraps at 24.
    EXPECT_NEAR(sky::canonicalHours(0, 6, 18), 2 + 2.5 / 60, 1e-9);
}

TEST(CanonicalDay, ASunsetBeforeTheSunriseStillHasItsDay) {
    // The default place seen from UTC-8: the sun rises at 19:36 and sets at 10:48 local time.
    const double sunrise = 19.6;
    const double sunset = 10.8;
    // The day lasts 10.8 - 19.6 + 24 = 15.2 hours and 6.4 of them have passed at 2:00, which lands
    // near 12:53 on the canonical clock.
    const double morning = sky::canonicalHours(2, sunrise, sunset);
    EXPECT_GT(morning, sky::CANONICAL_SUNRISE);
    EXPECT_LT(morning, sky::CANONICAL_SUNSET);
    EXPECT_NEAR(sky::canonicalHours(sunrise, sunrise, sunset), sky::CANONICAL_SUNRISE, 1e-9);
    EXPECT_NEAR(sky::canonicalHours(sunset, sunrise, sunset), sky::CANONICAL_SUNSET, 1e-9);
    const double noon = sky::canonicalHours(15, sunrise, sunset);
    // The canonical night spans midnight, so being in it means being after the sunset or before
    // the sunrise, not between two bounds. Here 4.2 of 8.8 night hours have passed, which gives
    // about 1:50.
    EXPECT_TRUE(noon > sky::CANONICAL_SUNSET || noon < sky::CANONICAL_SUNRISE) << noon;
}

TEST(CanonicalDay, PolarDaysAndNightsStayOnTheClock) {
    // 23.99 lies past 23:59, inside the single minute that the pairs leave as night or as day.
    for (const double now : {0.0, 0.5, 12.0, 23.99}) {
        SCOPED_TRACE(now);
        // Equal times make a day of length zero, which must not end up as a divisor.
        for (const auto& [rise, set] : {std::pair{23 + 59 / 60.0, 0.0},
                                        std::pair{0.0, 23 + 59 / 60.0}, std::pair{12.0, 12.0}}) {
            const double canonical = sky::canonicalHours(now, rise, set);
            EXPECT_TRUE(std::isfinite(canonical));
            EXPECT_GE(canonical, 0);
            EXPECT_LT(canonical, 24);
        }
    }
    // No sunrise at all: the game's night goes round the clock.
    const double night = sky::canonicalHours(18, 12, 12);
    // Six of 24 night hours are a quarter of 9 h 25 min, so the clock reads about 23:41.
    EXPECT_TRUE(night > sky::CANONICAL_SUNSET || night < sky::CANONICAL_SUNRISE) << night;
}

TEST(WorldClock, OffsetsWrapTheDayAndCarryMinutesPastSixty) {
    EXPECT_EQ(sky::applyOffset({23, 30}, 2, std::nullopt), (ClockTime{1, 30}));
    EXPECT_EQ(sky::applyOffset({23, 50}, std::nullopt, 20), (ClockTime{0, 10}));
    // Minutes carry when they pass sixty, not when they reach it: 50 + 10 stays as 60, and 50 +
    // 130 = 180 carries two hours and leaves 60. Code that reads a ClockTime has to accept a
    // minute of 60.
    EXPECT_EQ(sky::applyOffset({10, 50}, std::nullopt, 10), (ClockTime{10, 60}));
    EXPECT_EQ(sky::applyOffset({10, 50}, 0, 130), (ClockTime{12, 60}));
    EXPECT_EQ(sky::applyOffset({10, 50}, std::nullopt, std::nullopt), (ClockTime{10, 50}));
}

TEST(SkyColors, BlendBetweenTheHoursRows) {
    EXPECT_EQ(sky::skyColors({14, 0}), (SkyColors{{150, 200, 255}, {255, 255, 255}}));
    // A quarter of the way from the dark 06:00 sky to the 07:00 dawn.
    EXPECT_EQ(sky::skyColors({6, 15}), (SkyColors{{0, 37.5, 101.25}, {63.75, 101.25, 75}}));
    // Halfway from the 21:00 sunset to the 22:00 dusk.
    EXPECT_EQ(sky::skyColors({21, 30}), (SkyColors{{50, 75, 202.5}, {202.5, 92.5, 0}}));
    // Midnight is the last row; a quarter past leans a quarter towards 01:00.
    EXPECT_EQ(sky::skyColors({0, 0}), (SkyColors{{0, 0, 50}, {50, 0, 50}}));
    // The colours equal those of midnight, so the row of 01:00 holds the same ones; what counts
    // here is the step from the last row back to the first.
    EXPECT_EQ(sky::skyColors({0, 15}), (SkyColors{{0, 0, 50}, {50, 0, 50}}));
    // Sixty minutes reads as the next hour.
    EXPECT_EQ(sky::skyColors({6, 60}), sky::skyColors({7, 0}));
}

TEST(LightIntensity, FollowsTheWholeHour) {
    EXPECT_NEAR(sky::lightIntensity(0), 0.6227, 1e-4);
    EXPECT_NEAR(sky::lightIntensity(2), 0.6006, 1e-4);
    EXPECT_NEAR(sky::lightIntensity(8), 0.85, 1e-9);
    for (int hour = 11; hour <= 17; ++hour)
        EXPECT_EQ(sky::lightIntensity(hour), 1) << hour;
    // Hour 2 is the darkest of the day, though its light stays at about 0.6.
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_GE(sky::lightIntensity(hour), sky::lightIntensity(2)) << hour;
}

TEST(Corrections, TheFirstMatchingWordWins) {
    struct Case {
        std::string_view condition;
        double light;
        double colour;
    };
    // The order of matching matters because the words overlap: "mostly cloudy" also contains
    // "cloudy" but must get 0.65, not 0.85.
    for (const Case& c :
         {Case{"clear", 1, 1}, Case{"partly cloudy", 0.85, 0.9}, Case{"mostly cloudy", 0.65, 0.8},
          Case{"cloudy", 0.85, 0.9}, Case{"rain and snow", 0.65, 0.8}, Case{"showers", 0.65, 0.8},
          Case{"thunderstorm", 0.5, 0.65}, Case{"hurricane", 0.5, 0.65}}) {
        SCOPED_TRACE(c.condition);
        EXPECT_DOUBLE_EQ(sky::intensityCorrection(c.condition, 1), c.light);
        EXPECT_EQ(sky::colorCorrection(c.condition, {100, 200, 250}, 1),
                  (Color{100 * c.colour, 200 * c.colour, 250 * c.colour}));
    }
    EXPECT_DOUBLE_EQ(sky::intensityCorrection("dust", 0.8), 0.4);
}

TEST(Corrections, AirAndTerrain) {
    EXPECT_EQ(sky::densityCorrection("fog", 0), 0.5);
    EXPECT_EQ(sky::densityCorrection("dust", 0), 0.5);
    EXPECT_EQ(sky::densityCorrection("snow", 0), 0);
    EXPECT_EQ(sky::densityCorrection("clear", 0), 0);

    EXPECT_EQ(sky::terrainCorrection("snow", BLACK), (Color{200, 200, 200}));
    EXPECT_EQ(sky::terrainCorrection("snow", WHITE), WHITE);
    // The terrain takes this as snow, although the light and colour factors for the same words are
    // those of rain.
    EXPECT_EQ(sky::terrainCorrection("rain and snow", BLACK), (Color{200, 200, 200}));
    // Fog squeezes 0..255 into 100..255, so 51 becomes 100 + 51 * 155 / 255 = 131. Dust squeezes
    // it into 100..155, where 51 becomes 111.
    EXPECT_EQ(sky::terrainCorrection("fog", {255, 0, 51}), (Color{255, 100, 131}));
    EXPECT_EQ(sky::terrainCorrection("dust", {255, 0, 51}), (Color{155, 100, 111}));
    EXPECT_EQ(sky::terrainCorrection("rain", {30, 70, 0}), (Color{30, 70, 0}));
}

TEST(Corrections, DustWashesTheSkyTowardsOneGrey) {
    // The brightest channel is 255, so the grey is 204; at full light k is 1.
    EXPECT_EQ(sky::colorCorrection("dust", {100, 150, 255}, 1), (Color{193.6, 198.6, 209.1}));
    // At light 0 k is a half: every channel is halved after the wash.
    const Color dim = sky::colorCorrection("dust", {100, 150, 255}, 0);
    // The grey is dimmed too, from 204 to 102, before the whole is halved: red comes to (102 -
    // 10.4) * 0.5 = 45.8.
    EXPECT_NEAR(dim.r, (102 + (100 - 204) * 0.1) * 0.5, 1e-9);
    EXPECT_NEAR(dim.b, (102 + (255 - 204) * 0.1) * 0.5, 1e-9);
    // Storms clamp nothing that stays in range, but nothing leaves 0..255.
    EXPECT_EQ(sky::colorCorrection("rain", {-10, 300, 0}, 1), (Color{0, 240, 0}));
}

TEST(Forecast, ReadsSlotsAndSkipsOtherLines) {
    // A line counts when it has a number, a quoted word and a closing semicolon. Spaces around the
    // number, a carriage return and a missing last line break do no harm; slot 8 lacks its
    // semicolon and slot 9 its quotes.
    const auto table = sky::parseForecast("0=\"clear\";\n"
                                          "1=\"partly cloudy\";\r\n"
                                          "  7 =\"rain\";\n"
                                          "x=\"fog\";\n"
                                          "8=\"fog\"\n"
                                          "9=fog;\n"
                                          "\n"
                                          "12=\"thunderstorm\";");
    EXPECT_EQ(table, (std::map<long, std::string>{
                         {0, "clear"}, {1, "partly cloudy"}, {7, "rain"}, {12, "thunderstorm"}}));
}

TEST(Forecast, SlotsAreTwentyMinutesOfTheUtcYear) {
    const UnixSeconds newYear = Clock::fromUtc({.year = 2026, .month = 1, .day = 1});
    EXPECT_EQ(sky::forecastSlot(newYear), 0);
    EXPECT_EQ(sky::forecastSlot(newYear + 1199), 0);
    EXPECT_EQ(sky::forecastSlot(newYear + 1200), 1);
    EXPECT_EQ(sky::forecastSlot(newYear + 86400), 72);
    // One second before the new year belongs to the last slot of 2025, which has 365 days of 72
    // slots counted from 0.
    EXPECT_EQ(sky::forecastSlot(newYear - 1), 365 * 72 - 1);
}

// Time stands still until a test sets it, so several questions to Weather see the same moment.
class FixedClock : public Clock {
public:
    double unixMillis() const override { return millis; }
    double millis = 0;
};

// Answers with the default position until one is set. Tests read position to see what Weather
// stored, and asked to see that it was consulted.
struct Place : Whereabouts {
    GeoPosition getGPSPosition() override {
        ++asked;
        return position.value_or(DEFAULT_POSITION);
    }
    void setGPSPosition(std::optional<GeoPosition> where) override { position = where; }
    std::optional<GeoPosition> position;
    int asked = 0;
};

struct Heard : EventSink {
    // Copied into a string, because a view need not outlive the call.
    void notify(std::string_view event) override { events.emplace_back(event); }
    std::vector<std::string> events;
};

/// A weather service over a forecast file of its own, in a zone set by `TZ`.
class WeatherService : public ::testing::Test {
protected:
    // In this notation the sign is turned round: CET-1 is an hour ahead of UTC, and PST8 is eight
    // behind. Summer time runs from the last Sunday of March to that of October, so dates in June
    // have an offset of 2.
    void SetUp() override { zone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    void TearDown() override {
        // The zone belongs to the whole process, so it is taken back before another test runs.
        unsetenv("TZ");
        tzset();
    }

    static void zone(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library takes up a changed TZ for sure once tzset has run.
        tzset();
    }

    void forecast(std::string_view text) {
        std::filesystem::create_directories(scratch / "media/text");
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(scratch / "media/text/weather.txt") << text;
    }

    void at(int year, int month, int day, int hour, int min) {
        // The fields are read in the zone set at that moment; calling zone afterwards would leave
        // the instant as it is and change its local hour.
        clock.millis =
            1000.0 * static_cast<double>(*clock.fromLocal(
                         {.year = year, .month = month, .day = day, .hour = hour, .min = min}));
    }

    // Members are built in this order and each uses earlier ones, from the folder's path to the
    // Weather, so moving one up would hand it something not yet built.
    testing::ScratchFolder scratch;
    Folders folders{
        {.resources = scratch.path(), .documents = scratch.path(), .temporary = scratch.path()}};
    Files files{folders};
    std::ostringstream lines;
    Logger logger{true, lines};
    Database database{folders, logger};
    FixedClock clock;
    Random random{7};
    GameState gamestate{database, logger, clock, random};
    Place place;
    Heard heard;
    Weather weather{{clock, files, logger, gamestate, place, random}};
};

TEST_F(WeatherService, WithoutTheSkyModesTheClockStandsAtNoon) {
    at(2026, 6, 21, 3, 0);
    // The real 3:00 is ignored: noon plus the offset of 2 gives the 14:00 row.
    EXPECT_EQ(weather.getSkyColors({.offsetHours = 2}), (SkyColors{{150, 200, 255}, WHITE}));
    EXPECT_EQ(weather.getLightIntensity({.offsetHours = 2}), 1);
    EXPECT_EQ(weather.getAirDensity(), 0);
    // position started out empty, so Weather itself stored the default place.
    EXPECT_EQ(place.position, DEFAULT_POSITION);
    EXPECT_NE(lines.str().find("ERROR while opening weather file"), std::string::npos);
}

TEST_F(WeatherService, TheDayAndNightClockFollowsTheRealSun) {
    gamestate.setSimulationSelected(parameters::SIMULATION_DAYNIGHT);
    place.position = GeoPosition{ROME_LAT, ROME_LON};
    // Midsummer at the default place: sunrise 05:36, sunset 20:48.
    at(2026, 6, 21, 5, 36);
    EXPECT_EQ(weather.getSunrise(), (ClockTime{5, 36}));
    EXPECT_EQ(weather.getSunset(), (ClockTime{20, 48}));
    EXPECT_EQ(weather.adaptedTime(std::nullopt, std::nullopt), (ClockTime{6, 45}));
    // Each reckoning of the clock is written out, step by step, its numbers to fourteen digits.
    for (const char* line :
         {"\nzenith= 90.833333333333\n", "\ndoty= 171\n", "\ncosH= ", "\nlocalT= 5.6",
          "\nSUNRISE AT: 5:36\n", "\nSUNSET AT: 20:48\n", "\ndayDurationRatio: 0.9",
          " nightDurationRatio:1.0", "\nè giorno e sono passate 0"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(lines.str().find(line), std::string::npos);
    }
    at(2026, 6, 21, 3, 0);
    weather.adaptedTime(std::nullopt, std::nullopt);
    // From 20:48 to 3:00 are 6.2 hours, so the night branch must count across midnight.
    EXPECT_NE(lines.str().find("\nè notte sono passate 6."), std::string::npos);
    at(2026, 6, 21, 20, 48);
    EXPECT_EQ(weather.adaptedTime(std::nullopt, std::nullopt), (ClockTime{21, 20}));
    at(2026, 6, 21, 3, 0);
    EXPECT_LT(weather.getLightIntensity(), 0.7);
    EXPECT_EQ(weather.getSkyColors({.offsetHours = 12}),
              sky::skyColors(sky::applyOffset(weather.adaptedTime({}, {}), 12, {})));
    EXPECT_GE(place.asked, 1);
}

TEST_F(WeatherService, SeenFromUtcMinusEightTheDefaultPlaceStillHasDays) {
    zone("PST8");
    gamestate.setSimulationSelected(parameters::SIMULATION_DAYNIGHT);
    // 02:00 in California is 11:00 at the default place: broad day there.
    at(2026, 6, 21, 2, 0);
    const ClockTime clockThere = weather.adaptedTime(ROME_LAT, ROME_LON);
    EXPECT_GT(clockThere.hour, 7);
    EXPECT_LT(clockThere.hour, 20);
    EXPECT_EQ(weather.getLightIntensity({.latitude = ROME_LAT, .longitude = ROME_LON}),
              sky::lightIntensity(clockThere.hour));
}

TEST_F(WeatherService, AHalfHourZoneKeepsItsHalfHour) {
    // New Delhi at midsummer: the sun rises at about 05:23 and sets at about 19:22 local time.
    zone("IST-5:30");
    gamestate.setSimulationSelected(parameters::SIMULATION_DAYNIGHT);
    at(2026, 6, 21, 12, 0);
    EXPECT_NEAR(sky::hours(weather.getSunrise(28.61, 77.21)), 5 + 23 / 60.0, 3 / 60.0);
    EXPECT_NEAR(sky::hours(weather.getSunset(28.61, 77.21)), 19 + 22 / 60.0, 3 / 60.0);
}

TEST_F(WeatherService, TheWeatherModeReadsTheSlotOfNowAndRecolours) {
    // 21 June 2026 is day 171: slots 171 × 72 onwards. 12:10 UTC is slot 36 of the day.
    forecast("12348=\"thunderstorm\";\n12349=\"fog\";\n");
    // With local time equal to UTC, the hours given to at are also the hours of the forecast
    // slots.
    zone("UTC0");
    gamestate.setEventSink(&heard);
    gamestate.setSimulationSelected(parameters::SIMULATION_WEATHER);
    at(2026, 6, 21, 12, 10);
    weather.init();
    EXPECT_EQ(weather.forecastEntries(), 2u);
    EXPECT_EQ(weather.record().condition, "thunderstorm");
    EXPECT_GE(weather.record().wind_speed, 50);
    EXPECT_LE(weather.record().wind_speed, 100);
    EXPECT_EQ(gamestate.getWeatherCondition()->condition, "thunderstorm");

    const SkyColors plain = sky::skyColors(weather.adaptedTime({}, {}));
    const SkyColors stormy = weather.getSkyColors();
    // Colour and light have separate factors in a storm, 0.65 and 0.5.
    EXPECT_DOUBLE_EQ(stormy.top.b, plain.top.b * 0.65);
    EXPECT_DOUBLE_EQ(weather.getLightIntensity(),
                     sky::lightIntensity(weather.adaptedTime({}, {}).hour) * 0.5);

    at(2026, 6, 21, 12, 20);
    const WeatherCondition& foggy = weather.getLocalWeather();
    EXPECT_EQ(foggy.condition, "fog");
    EXPECT_EQ(foggy.wind_speed, 0);
    EXPECT_EQ(weather.getAirDensity(), 0.5);
    EXPECT_EQ(weather.terrainCorrection(BLACK), (Color{100, 100, 100}));
    // The list holds just the change to fog: the storm found by init sent no event.
    EXPECT_EQ(heard.events, std::vector<std::string>{"weather_fog"});

    // Past the table's end a slot reads clear, and the day's wind blows.
    at(2026, 6, 21, 13, 0);
    bool called = false;
    weather.getLocalWeather({.onComplete = [&](const WeatherCondition& record) {
        called = true;
        EXPECT_EQ(record.condition, "clear");
    }});
    // The callback has run by the time getLocalWeather returns.
    EXPECT_TRUE(called);
    EXPECT_EQ(weather.getAirDensity(), 0);
    EXPECT_EQ(weather.record().location, "Zibbonia");
}

TEST_F(WeatherService, TemperatureFollowsSeasonAndLatitude) {
    // An empty file opens and yields no entries, unlike a missing one, which logs an error.
    forecast("");
    gamestate.setSimulationSelected(parameters::SIMULATION_WEATHER);
    at(2026, 7, 15, 15, 0);
    const double summer = weather.getLocalWeather().temperature;
    // The same hour as in July, so that the season alone makes the difference.
    at(2026, 1, 15, 15, 0);
    const double winter = weather.getLocalWeather().temperature;
    EXPECT_GT(summer, winter);
    const double equator =
        weather.getLocalWeather({.latitude = 0, .longitude = ROME_LON}).temperature;
    EXPECT_EQ(equator, 30);
    EXPECT_NE(lines.str().find("Caricate 0 previsioni meteo!"), std::string::npos);
}

} // namespace
} // namespace wobbletrek
