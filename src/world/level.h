/// The level world: the sky gradient, the terrain carousel in front of it, the clouds and rain of
/// the day's weather, the world clock that colours them all, and lightning.
#pragma once

#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "progress/gamestate.h"
#include "shell/logger.h"
#include "shell/mixer.h"
#include "shell/sprites.h"
#include "world/carousel.h"
#include "world/night_sky.h"
#include "world/weather.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// The world clock's offset that every level world shares, in the menu and in the run alike.
/// Unset at first: then the sky applies no offset.
struct WorldClock {
    std::optional<ClockTime> offset;
};

/// How the clouds of one kind of weather look.
struct CloudLook {
    std::string_view mask;
    /// Height of the rows' foot on screen, in units of H; `fixedBase` when it is a fixed number.
    double baseShare;
    std::optional<double> fixedBase;
    /// Depth between the rows, in units of H.
    double depthStep;
    Color color;
    /// World units to the left at every check.
    double drift;
    double size;
    double opacity;
};

/// The clouds for a condition, or none for a clear sky.
std::optional<CloudLook> cloudLook(std::string_view condition);
/// Whether a condition brings the rain overlay.
bool hasRain(std::string_view condition);

struct WorldParts {
    Display& display;
    Runtime& runtime;
    Weather& weather;
    GameState& gamestate;
    Whereabouts& whereabouts;
    WorldClock& clock;
    const SpriteManager& sprites;
    const Logger& logger;
    Random& random;
    ImageDensity density;
    /// Plays the thunder; none plays nothing.
    Mixer* mixer = nullptr;
};

inline constexpr std::string_view THUNDER_SOUND = "THUNDER_SOUND_INDEX";
inline constexpr std::string_view WEATHER_GROUP = "weather";

/// Moves only when its owner calls `moveCamera` and sets the clock offset.
class World : public Group {
public:
    /// `startX` is where the clouds begin: the run passes its level's start, the menu 0.
    World(WorldParts parts, double startX);
    ~World() override;

    /// The shared offset, reduced to the day; the sky is recoloured only when it changed.
    void setCurrentTimeOffset(int hours, int minutes);
    /// Reads the weather again and rebuilds everything that follows from it.
    void refreshWorld();
    /// Lays the terrain of `terrain` over stretch `order`, turning to `nextTerrain`'s colour.
    void createLevel(int order, int terrain, int nextTerrain);
    void deleteLevel(int order);
    void moveCamera(Vec3 to);
    /// One flash: the light jumps to full and falls back, the air clears and thickens again.
    /// Ignored while one is running.
    void animateLightning(Millis duration);
    bool lightningRunning() const { return flash_.active(); }
    void dispose() override;

    ParallaxWorld& parallax() { return carousel_->parallax(); }
    Carousel& carousel() { return *carousel_; }
    Rect& sky() { return *sky_; }
    /// The stars and the moon; null until the parallax world has made them.
    NightSky* nightSky() { return nightSky_.get(); }
    const SkyColors& skyColors() const { return colors_; }
    double lightIntensity() const { return light_; }
    double airDensity() const { return density_; }
    /// The condition the overlays were built for; none below the weather mode.
    const std::optional<std::string>& condition() const { return condition_; }
    bool raining() const { return static_cast<bool>(rain_); }

private:
    void readWeather();
    void recolour();
    void buildOverlays();
    void addCloud(const CloudLook& look, int row, int column, double lift, const Mask& mask);
    void addRain();
    void addNightSky();
    void showNight();
    SkyQuery offsetQuery() const;

    WorldParts parts_;
    double startX_;
    Size content_;
    int simulation_ = 0;
    std::optional<std::string> condition_;
    ImageSheet rain_;
    SkyColors colors_;
    double light_ = 1;
    double density_ = 0;
    Rect* sky_;
    Carousel* carousel_;
    Weak<NightSky> nightSky_;
    Vec3 camera_;
    Listener flash_;
};

/// The rain's sheet, as `SpriteManager::grabSheet` takes it.
SheetOptions rainSheet();

} // namespace wobbletrek
