/*
 * Turns a weather condition and the clock offset into the level's picture: sky colours, light and
 * air density go to the sky rectangle and the parallax world, and the condition's words choose
 * clouds and rain. The constructor and `refreshWorld` follow the same order, first the condition,
 * then the colours, then the overlays, because the later steps read what the earlier ones stored.
 * Clouds and rain share one group, so that a rebuild can take them down together. `dispose` sets
 * `carousel_` to null, which `recolour`, `buildOverlays`, `moveCamera` and the level calls test
 * before they use it.
 */
#include "world/level.h"

#include "engine/core/math.h"
#include "shell/parameters.h"

#include <fmt/format.h>

namespace wobbletrek {
namespace {

constexpr int RAIN_WIDTH = 2048;
constexpr int RAIN_HEIGHT = 1024;
constexpr double RAIN_OPACITY = 0.2;
constexpr Millis RAIN_CYCLE = 480;
constexpr int RAIN_FRAMES = 8;
constexpr int CLOUD_ROWS = 3;
constexpr int CLOUD_COLUMNS = 3;
/// The foot of the rows that lie in the fog, dust and snow, below the bottom of the screen.
constexpr double LOW_CLOUDS = -64;

bool has(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

} // namespace

// The first match wins, so the order of the tests matters. "partly cloudy" and "mostly cloudy"
// also contain "cloudy" and must be tested before it, and a text with both "rain" and
// "thunderstorm" gets the look for rain. The match is by substring and depends on case.
std::optional<CloudLook> cloudLook(std::string_view condition) {
    if (has(condition, "partly"))
        return CloudLook{"partly_cloudy", 0.65, {}, 156, WHITE, 5, 1, 0.35};
    if (has(condition, "mostly") || has(condition, "rain"))
        return CloudLook{"mostly_cloudy", 0.8, {}, 156, WHITE, 50, 1.5, 0.5};
    if (has(condition, "cloudy") || has(condition, "shower"))
        return CloudLook{"cloudy", 0.7, {}, 156, WHITE, 10, 1.25, 0.5};
    if (has(condition, "thunderstorm"))
        return CloudLook{"mostly_cloudy", 0.65, {}, 104, WHITE, 5, 1.5, 0.5};
    // A fixed base takes the place of the share in `addCloud`, so the 0 before it has no effect
    // here.
    if (has(condition, "fog"))
        return CloudLook{"mostly_cloudy", 0, LOW_CLOUDS, 18, WHITE, 10, 1.85, 0.5};
    if (has(condition, "hurricane"))
        return CloudLook{"mostly_cloudy", 0, 0.0, 6, WHITE, 175, 4, 0.5};
    if (has(condition, "dust"))
        return CloudLook{"mostly_cloudy", 0, LOW_CLOUDS, 6, {200, 175, 150}, 200, 3.5, 0.5};
    if (has(condition, "snow"))
        return CloudLook{"cloudy", 0, LOW_CLOUDS, 12, WHITE, 2, 1.25, 0.2};
    return std::nullopt;
}

// One of the words is enough, whichever look the clouds got: "partly rainy" brings partly cloudy
// masks and rain together.
bool hasRain(std::string_view condition) {
    return has(condition, "rain") || has(condition, "showers") || has(condition, "thunderstorm");
}

SheetOptions rainSheet() {
    return {.data = "app.sprites.weather.rain.sprite",
            .image = "media/images/universal/sprites/weather/rain/sprite",
            .width = RAIN_WIDTH,
            .height = RAIN_HEIGHT};
}

World::World(WorldParts parts, double startX)
    : parts_(parts),
      startX_(startX), content_{parts.display.contentWidth(), parts.display.contentHeight()} {
    // Has to come first: the night sky and the overlays below both depend on `condition_`.
    readWeather();
    const SkyQuery query = offsetQuery();
    colors_ = parts_.weather.getSkyColors(query);
    light_ = parts_.weather.getLightIntensity(query);
    density_ = parts_.weather.getAirDensity();

    sky_ = &add<Rect>(content_);
    sky_->setPosition(content_.width / 2, content_.height / 2);
    sky_->setColor(newGradient(colors_.top, colors_.bottom, GradientDirection::down));

    carousel_ = &add<Carousel>(CarouselParts{.display = parts_.display,
                                             .logger = parts_.logger,
                                             .density = parts_.density},
                               content_);
    parallax().setLightIntensity(light_);
    parallax().setAirColors(colors_.top, colors_.bottom);
    parallax().setAirDensity(density_);
    // Sets the brightness of the stars itself, because `buildOverlays` returns before its own
    // `showNight` when there is no condition.
    addNightSky();
    buildOverlays();
}

World::~World() {
    // The frame callback holds `this`, so it must not outlive the world.
    flash_.cancel();
}

void World::readWeather() {
    simulation_ = parts_.gamestate.getSimulationSelected();
    // From the weather mode up there is a condition even without a forecast, as a missing one is
    // replaced by `NO_FORECAST`; below that mode it is unset, and no overlays are built.
    if (simulation_ >= parameters::SIMULATION_WEATHER)
        condition_ = parts_.weather.record().condition.value_or(std::string(sky::NO_FORECAST));
    else
        condition_.reset();
}

SkyQuery World::offsetQuery() const {
    if (!parts_.clock.offset)
        return {};
    return {.offsetHours = parts_.clock.offset->hour, .offsetMinutes = parts_.clock.offset->min};
}

void World::recolour() {
    const SkyQuery query = offsetQuery();
    colors_ = parts_.weather.getSkyColors(query);
    light_ = parts_.weather.getLightIntensity(query);
    density_ = parts_.weather.getAirDensity();
    sky_->setColor(newGradient(colors_.top, colors_.bottom, GradientDirection::down));
    showNight();
    if (!carousel_)
        return;
    parallax().setLightIntensity(light_);
    parallax().setAirColors(colors_.top, colors_.bottom);
    parallax().setAirDensity(density_);
}

void World::setCurrentTimeOffset(int hours, int minutes) {
    // Hours and minutes wrap separately, with no carry: 25 hours and 70 minutes become 1 and 10.
    const ClockTime offset{math::mod(hours, 24), math::mod(minutes, 60)};
    // An unset offset differs from 0:00, so a first call with zeros still stores it and recolours.
    if (parts_.clock.offset == offset)
        return;
    parts_.clock.offset = offset;
    recolour();
}

void World::refreshWorld() {
    simulation_ = parts_.gamestate.getSimulationSelected();
    if (simulation_ >= parameters::SIMULATION_DAYNIGHT) {
        const GeoPosition where = parts_.whereabouts.getGPSPosition();
        parts_.weather.getLocalWeather({.latitude = where.latitude, .longitude = where.longitude});
    } else {
        parts_.weather.getLocalWeather(
            {.latitude = DEFAULT_POSITION.latitude, .longitude = DEFAULT_POSITION.longitude});
    }
    readWeather();
    recolour();
    buildOverlays();
}

void World::buildOverlays() {
    if (!carousel_)
        return;
    if (!condition_) {
        parts_.logger.log("level: weatherCondition is nil");
        return;
    }
    parts_.logger.log("REMOVING OLD WEATHER CONDITION CREATING --> " + *condition_);
    // The old pieces go before new ones are added, or another nine clouds would pile up on the
    // same sky at each rebuild.
    parallax().removeGroup(std::string(WEATHER_GROUP));

    if (const auto look = cloudLook(*condition_)) {
        const Mask mask = carousel_->mask(fmt::format(
            "media/images/universal/weather/mask/{}{}.png", look->mask, parts_.density.suffix));
        for (int row = 1; row <= CLOUD_ROWS; ++row) {
            // One height for the whole row: pieces at different heights show a step where
            // they meet.
            const double lift = parts_.random.random();
            for (int column = 1; column <= CLOUD_COLUMNS; ++column)
                addCloud(*look, row, column, lift, mask);
        }
    }

    showNight();
    // Cleared first, so that `raining` is false when the new condition has no rain or its sheet
    // cannot be had.
    rain_.reset();
    if (hasRain(*condition_))
        if (const auto sheet = parts_.sprites.grabSheet(rainSheet()))
            rain_ = sheet->sheet();
    if (rain_)
        addRain();
}

// Places one piece of a cloud row in the parallax world. Sizes and heights are worked out as they
// should look on screen and then divided by the scale of the row's depth, which cancels the
// shrinking that the parallax world applies. Rows differ in depth: with a step of 156 they lie at
// 78, 156 and 234 screen heights.
void World::addCloud(const CloudLook& look, int row, int column, double lift, const Mask& mask) {
    const double h = content_.height;
    const double z = look.depthStep * h * row * 0.5;
    const double scale = parallax().getScaling(z);
    // A whole number of pixels wide on screen, so that the three pieces of a row meet on pixel
    // edges: translucent neighbours that share a smoothed edge show a line where they meet.
    const double pixels = parts_.display.screen().pixelsPerUnit;
    // A wanted width of 100.3 units at 2 pixels a unit is 200.6 pixels; it is rounded to 201,
    // which is 100.5 units before the division by the scale.
    const double width = math::round(MASK_WIDTH * look.size * pixels) / pixels / scale;
    const double height = MASK_HEIGHT * look.size / scale;
    const double base = look.fixedBase.value_or(look.baseShare * h);
    // The three columns start at -0.5, 0.5 and 1.5 widths from `startX_`, so the row reaches from
    // half a width before it to two and a half after it.
    const double x = startX_ + (column - 1.5) * width;
    // A lift of 0 lowers the foot to 0.9 of the base, 0.5 leaves it as it is and 1 raises it to
    // 1.1.
    const double y = (0.9 + 0.2 * lift) * base / scale;
    const int imageScale = parts_.density.scale;

    // The closure copies what it needs, because it runs again when a piece comes back into view,
    // after this call has returned. The lifecycle of -1 sets no limit on how often that may
    // happen.
    WorldObject* cloud = parallax().addObject({
        .create = guarded([=](Group& parent) -> DisplayObject* {
            Rect& piece = parent.add<Rect>(Size{width, height});
            piece.setColor(look.color);
            if (mask) {
                piece.setMask(mask);
                piece.setMaskScaleX(width / (MASK_WIDTH * imageScale - 1));
                piece.setMaskScaleY(height / (MASK_HEIGHT * imageScale - 1));
            }
            piece.setTransparency(look.opacity);
            piece.setReferencePoint(ReferencePoint::bottomLeft);
            return &piece;
        }),
        .destroy = {},
        .x = x,
        .y = y,
        .z = z,
        .xMin = x,
        .xMax = x + width,
        .yMin = y,
        .yMax = y + height,
        .group = std::string(WEATHER_GROUP),
        .lifecycle = -1,
        .blockId = -2,
    });
    if (!cloud)
        return;
    // Each row drifts left and wraps round the camera, three pieces wide. The piece keeps its
    // true place and stands at the nearest whole pixel to it; its right edge stands where its
    // neighbour's left one does, on a whole pixel too, whatever the camera's depth. Translucent
    // pieces whose smoothed edges share a pixel let the sky through there: a hairline that moves
    // with the drift.
    Weak<WorldObject> handle(cloud);
    // `along` holds the unrounded place from check to check, so that rounding errors do not add up
    // in the drift. Checks come from camera moves, not from time, so the clouds stand still while
    // the camera does.
    const double span = CLOUD_COLUMNS * width;
    cloud->update = guarded([this, handle, span, width, height, scale, pixels, imageScale,
                             drift = look.drift, along = x]() mutable {
        WorldObject* piece = handle.get();
        if (!piece)
            return;
        along -= drift;
        // After both loops the right edge lies between the camera and one span beyond it. With a
        // width of 100 and the camera at 1000, a piece at 895 ends at 995 and jumps to 1195; after
        // a move back, one at 1250 ends beyond 1300 and returns to 950.
        while (along + width < camera_.x)
            along += span;
        while (along + width > camera_.x + span)
            along -= span;
        const double perPixel = piece->scaling().value_or(scale) * pixels;
        // Both edges are rounded, not one edge and the width. With a width of 101, a piece 10.6
        // units from the camera and 0.5 pixels a unit, the edges 5.3 and 55.8 become 5 and 56. The
        // piece is then shown 102 units wide, and its right neighbour starts at 56 too.
        const double left = math::round((along - camera_.x) * perPixel);
        const double right = math::round((along + width - camera_.x) * perPixel);
        piece->move(camera_.x + left / perPixel, piece->y);
        // Out of view there is no display object, but the record still drifts and wraps, which is
        // how it comes back on the other side.
        if (auto* shown = dynamic_cast<Rect*>(piece->displayObject())) {
            const double fitted = (right - left) / perPixel;
            shown->setSize({fitted, height});
            shown->setMaskScaleX(fitted / (MASK_WIDTH * imageScale - 1));
        }
    });
}

// Lays one animated sprite over the whole screen. It is pinned, so camera moves do not shift it,
// and its depth of 1 puts it in front of the clouds, whose nearest row lies at 3 screen heights (6
// * 1 * 0.5).
void World::addRain() {
    const ImageSheet sheet = rain_;
    const Size content = content_;
    Runtime& runtime = parts_.runtime;
    parallax().addObject({
        .create = guarded([sheet, content, &runtime](Group& parent) -> DisplayObject* {
            std::vector<int> frames;
            for (int frame = 1; frame <= RAIN_FRAMES; ++frame)
                frames.push_back(frame);
            Sprite& rain = parent.add<Sprite>(
                runtime, sheet,
                std::vector<SpriteSequence>{
                    {.name = "action01", .frames = frames, .time = RAIN_CYCLE, .loopCount = 0}});
            rain.setReferencePoint(ReferencePoint::bottomLeft);
            rain.setTransparency(RAIN_OPACITY);
            rain.setXScale(content.width / rain.getWidth());
            rain.setYScale(content.height / rain.getHeight());
            rain.play();
            return &rain;
        }),
        .destroy = {},
        .x = 0,
        .y = 0,
        .z = 1,
        .xMin = 0,
        .xMax = content_.width,
        .yMin = 0,
        .yMax = content_.height,
        .group = std::string(WEATHER_GROUP),
        .mode = WorldMode::pinned,
        .blockId = -2,
    });
}

void World::addNightSky() {
    const Size content = content_;
    Display& display = parts_.display;
    WorldObject* night = parallax().addObject({
        .create = guarded([this, content, &display](Group& parent) -> DisplayObject* {
            NightSky& sky = parent.add<NightSky>(display, content);
            nightSky_ = sky;
            return &sky;
        }),
        .destroy = {},
        .x = 0,
        .y = 0,
        .z = NIGHT_SKY_DEPTH_SHARE * WORLD_SIZE * content_.height,
        .xMin = 0,
        .xMax = content_.width,
        .yMin = 0,
        .yMax = content_.height,
        .mode = WorldMode::pinned,
        .blockId = -3,
    });
    // A pinned object is made while `addObject` runs, so `nightSky_` is already set here.
    if (night)
        showNight();
}

void World::showNight() {
    // No condition and a condition without clouds both leave the stars undimmed.
    if (NightSky* sky = nightSky_.get())
        sky->show(nightShare(colors_), condition_ && cloudLook(*condition_).has_value());
}

void World::createLevel(int order, int terrain, int nextTerrain) {
    if (!carousel_)
        return;
    // Terrain numbers start at 1 and wrap: 1 gives index 0, and so does `TOTAL_LEVELS` + 1.
    const auto colour = [](int level) {
        return parameters::TERRAINS[static_cast<std::size_t>(
                                        math::mod(level - 1, parameters::TOTAL_LEVELS))]
            .color;
    };
    Color start = colour(terrain);
    Color end = colour(nextTerrain);
    // Both ends get the same correction, so that this stretch's end colour meets the start colour
    // of the next one when that is laid with `nextTerrain`.
    if (simulation_ >= parameters::SIMULATION_WEATHER && condition_) {
        start = sky::terrainCorrection(*condition_, start);
        end = sky::terrainCorrection(*condition_, end);
    }
    carousel_->createLevel(terrain, {.width = parameters::LEVEL_WIDTH,
                                     .offset = (order - 1) * parameters::LEVEL_WIDTH,
                                     .startColor = start,
                                     .endColor = end,
                                     .order = order});
    // The level after this one comes at the next boundary.
    carousel_->prefetchLevel(nextTerrain);
    parts_.logger.log(fmt::format("CREATO LIVELLO numero {} tipo #{}", order, terrain));
}

void World::deleteLevel(int order) {
    if (carousel_)
        carousel_->removeLevel(order);
}

void World::moveCamera(Vec3 to) {
    // Stored before the parallax world moves, because the clouds' update callbacks run inside that
    // call and read `camera_`.
    camera_ = to;
    if (carousel_)
        parallax().moveCamera(to);
}

// Fades in a straight line from full light and clear air back to the values held at the start.
// With a light of 0.4 and a density of 0.2, a quarter of the way through gives 0.4 + 0.75 * 0.6 =
// 0.85 and 0.05.
void World::animateLightning(Millis duration) {
    if (flash_.active() || !carousel_)
        return;
    const double light = light_;
    const double density = density_;
    const Millis start = parts_.runtime.now();
    if (parts_.mixer)
        parts_.mixer->play(THUNDER_SOUND);
    flash_ = parts_.runtime.enterFrame.add(
        guarded([this, light, density, start, duration](const FrameEvent& event) {
            if (!carousel_) {
                flash_.cancel();
                return;
            }
            if (event.time <= start + duration) {
                // A duration of 0 counts as finished, which avoids dividing by zero.
                const double share = duration > 0 ? (event.time - start) / duration : 1;
                parallax().setLightIntensity(light + (1 - share) * (1 - light));
                parallax().setAirDensity(share * density);
                return;
            }
            // The last frame inside the duration can fall short of a full share, so the first one
            // after it sets the exact values.
            flash_.cancel();
            parallax().setLightIntensity(light);
            parallax().setAirDensity(density);
        }));
}

void World::dispose() {
    // The flash ends before the carousel it draws on is taken away. A second call finds
    // `carousel_` null and skips that part.
    flash_.cancel();
    if (carousel_) {
        carousel_->dispose();
        carousel_->removeSelf();
        carousel_ = nullptr;
    }
    rain_.reset();
}

} // namespace wobbletrek
