/*
 * Chooses which of up to three densities of a sheet to load, reads its frame table and makes clips
 * that play its frames. SpriteManager::grabSheet turns the screen's pixels into a factor, picks an
 * image by it and falls back to the base pair when the denser table gives no frames. The chosen
 * density also divides the scale, which SpriteSheet hands to its clips. SpriteClip puts that scale
 * on the inner sprite, so the group's own scale stays free for the caller.
 */
#include "shell/sprites.h"

#include "engine/system/folders.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace wobbletrek {
namespace {

// The suffix goes into the names of both the image and its table; the divisor takes the extra
// pixels back out of the drawn size.
struct Density {
    int divisor;
    const char* suffix;
};

constexpr Density BASE{1, ""};
constexpr Density DOUBLE{2, "@2x"};
constexpr Density QUADRUPLE{4, "@4x"};

std::string imageFile(const SheetOptions& options, const Density& density) {
    return options.image + density.suffix + "." + options.extension;
}

} // namespace

SpriteClip::SpriteClip(Display& display, const ImageSheet& sheet, double resolvedScale,
                       std::string defaultName, bool visible,
                       const std::vector<ClipSequence>& sequences)
    : sprite_([&]() -> Sprite& {
          // The sprite is made inside the initialiser list because a reference member must be
          // bound there. The Group base is already built by then, so `*this` can be handed on as a
          // group.
          std::vector<SpriteSequence> list;
          for (const ClipSequence& sequence : sequences)
              list.push_back({.name = sequence.name,
                              .frames = sequence.frames,
                              .time = sequence.duration,
                              .loopCount = sequence.loop});
          return display.newSprite(*this, sheet, std::move(list));
      }()),
      resolvedScale_(resolvedScale), defaultName_(std::move(defaultName)) {
    sprite_.setPosition(0, 0);
    sprite_.scale(resolvedScale_);
    setVisibility(visible);
}

void SpriteClip::setScale(double x, double y) {
    // Set from the resolved scale each time, not from the current one: with a resolved scale of
    // 0.5, setScale(2, 2) gives 1 however often it is called.
    sprite_.setXScale(resolvedScale_ * x);
    sprite_.setYScale(resolvedScale_ * y);
}

void SpriteClip::setListener(Callback<void(const SpriteEvent&)> listener) {
    listener_.cancel();
    listener_ = sprite_.animation.add(std::move(listener));
}

void SpriteClip::clearListener() {
    listener_.cancel();
}

void SpriteClip::playClip(std::optional<std::string_view> name) {
    sprite_.setSequence(name.value_or(defaultName_));
    sprite_.play();
}

void SpriteClip::stopClip(std::optional<std::string_view> name) {
    // Unlike in playClip, a missing name does not mean the default clip. The return comes before
    // the pause, so a playing clip plays on.
    if (!name)
        return;
    sprite_.pause();
    sprite_.setSequence(*name);
}

void SpriteClip::pauseClip() {
    sprite_.pause();
}

void SpriteClip::resumeClip() {
    sprite_.resume();
}

void SpriteClip::setColor(const Paint& paint) {
    sprite_.setColor(paint);
}

SpriteClip& SpriteSheet::grabSprite(Group& parent, std::string defaultName, bool visible,
                                    const std::vector<ClipSequence>& sequences) const {
    return parent.add<SpriteClip>(*display_, sheet_, resolvedScale_, std::move(defaultName),
                                  visible, sequences);
}

SpriteManager::SpriteManager(Display& display, Folders& folders)
    : display_(display), folders_(folders), contentWidth_(display.contentWidth()),
      maxTextureSize_(display.maxTextureSize()) {}

double SpriteManager::resolutionFactor(const SheetOptions& options) const {
    // In this order, so that the factor is the one the device's image scale comes from.
    const double pixels = contentWidth_ / display_.contentScaleX();
    // A content width of 320 units on 800 pixels gives 2.5 at scale 1, and so a factor of 2.
    double factor = std::floor(pixels * options.scale / contentWidth_);
    const double wide = options.width * factor;
    const double high = options.height * factor;
    if (wide > maxTextureSize_ || high > maxTextureSize_) {
        // The side that is further over the limit decides, and the other shrinks with it. With a
        // limit of 4096, 5000 by 1000 pixels at factor 2 make 10000 by 2000, so the factor falls
        // to 2 * 0.4096, about 0.82.
        const double across = wide > maxTextureSize_ ? maxTextureSize_ / wide : 1;
        const double down = high > maxTextureSize_ ? maxTextureSize_ / high : 1;
        factor *= std::min(across, down);
    }
    return factor;
}

std::optional<SpriteSheet> SpriteManager::grabSheet(const SheetOptions& options) const {
    if (options.data.empty() || options.image.empty() || options.width <= 0 || options.height <= 0)
        return std::nullopt;

    const double factor = resolutionFactor(options);
    const auto exists = [&](const Density& density) {
        return folders_.existing(imageFile(options, density), Folder::resources).has_value();
    };
    // Factors above 1 and up to 2 ask for the "@2x" image, larger ones for "@4x". If that one
    // image is missing the base stays chosen; the other dense image is not tried.
    Density density = BASE;
    if (factor <= 1)
        density = BASE;
    else if (factor <= 2 && exists(DOUBLE))
        density = DOUBLE;
    else if (factor > 2 && exists(QUADRUPLE))
        density = QUADRUPLE;

    auto table = folders_.path(tableFile(options.data, density.suffix), Folder::resources);
    auto frames = table ? readFrames(*table) : std::nullopt;
    // The density goes back together with the table, because the image name and the scale below
    // are both taken from it. A base table that has just failed is not read a second time.
    if (!frames && density.divisor != BASE.divisor) {
        // A denser image without its table is of no use: the base pair still shows the sheet.
        density = BASE;
        table = folders_.path(tableFile(options.data, ""), Folder::resources);
        frames = table ? readFrames(*table) : std::nullopt;
    }
    if (!frames)
        return std::nullopt;

    ImageSheet sheet = display_.newImageSheet(imageFile(options, density), std::move(*frames));
    if (!sheet)
        return std::nullopt;
    // At scale 1 the "@4x" sheet resolves to 0.25, so a frame 400 pixels wide is drawn 100 units
    // wide, just as a 100 pixel frame of the base image is.
    return SpriteSheet(display_, std::move(sheet), options.scale / density.divisor,
                       density.divisor);
}

std::optional<std::vector<Box>> SpriteManager::readFrames(const std::filesystem::path& table) {
    std::ifstream in(table);
    if (!in)
        return std::nullopt;
    // With exceptions switched off here, a syntax error comes back as a discarded value. A missing
    // or mistyped field still throws from `at` and `get`, which the try below catches.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("frames") ||
        !json["frames"].is_array())
        return std::nullopt;
    std::vector<Box> frames;
    try {
        for (const auto& frame : json["frames"]) {
            const auto& rect = frame.at("textureRect");
            frames.push_back({.left = rect.at("x").get<double>(),
                              .top = rect.at("y").get<double>(),
                              .width = rect.at("width").get<double>(),
                              .height = rect.at("height").get<double>()});
        }
    } catch (const nlohmann::json::exception&) {
        // One bad frame drops the whole table: clips name frames by their place in it, and leaving
        // one out would shift the numbers of those after it.
        return std::nullopt;
    }
    if (frames.empty())
        return std::nullopt;
    return frames;
}

std::string SpriteManager::tableFile(std::string_view data, std::string_view suffix) {
    std::string file(data);
    // Done before the suffix and ".json" are added, so that their own dots survive.
    std::ranges::replace(file, '.', '/');
    return file + std::string(suffix) + ".json";
}

} // namespace wobbletrek
