#include "world/carousel.h"

#include "engine/core/math.h"
#include "shell/parameters.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wobbletrek {
namespace {

constexpr double SHADE_OPACITY = 0.15;
/// How far, in mask pixels, the base reaches up under the skyline. Every skyline is solid in its
/// lowest five rows.
constexpr double SEAM_ROWS = 2;
/// The strips of two levels: the one flown and the next.
constexpr std::size_t RECENT_SKYLINES = 2 * STRIPS.size();

/// Stretches a mask over a rectangle of the given size.
void fitMask(Rect& rect, const Mask& mask, double width, double height, int imageScale) {
    if (!mask)
        return;
    rect.setMask(mask);
    rect.setMaskScaleX(width / (MASK_WIDTH * imageScale - 1));
    rect.setMaskScaleY(height / (MASK_HEIGHT * imageScale - 1));
}

/// The skyline of a strip of a terrain.
int number(int terrain, Strip strip) {
    const parameters::Terrain& look = parameters::TERRAINS[static_cast<std::size_t>(
        math::mod(terrain - 1, parameters::TOTAL_LEVELS))];
    return strip == Strip::near ? look.near : strip == Strip::distant ? look.distant : look.far;
}

/// A colour in a space where equal steps look equal: lightness, and a hue plane whose distance
/// from grey is how colourful it is.
struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

double toLinear(double channel) {
    const double c = channel / 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toScreen(double linear) {
    const double c =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::clamp(c * 255, 0.0, 255.0);
}

Lab toLab(Color color) {
    const double r = toLinear(color.r), g = toLinear(color.g), b = toLinear(color.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {.l = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            .a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            .b = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Color toColor(Lab lab) {
    const double l = std::pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
    const double m = std::pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
    const double s = std::pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
    return {toScreen(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
            toScreen(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
            toScreen(-0.0040960771 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

constexpr double GREY = 1e-4;

} // namespace

Color rampColor(double x, double offset, double width, Color start, Color end) {
    const double share = std::clamp(std::pow((x - offset) / width, 4), 0.0, 1.0);
    const Color straight = mix(start, end, share);
    if (share <= 0 || share >= 1 || start == end)
        return straight;
    // Mixed channel by channel, two colours of opposite hues meet in a muddy grey: keep the
    // straight mix's lightness, but turn its hue round the shorter way from one colour to the
    // other and keep it as colourful as they are.
    const Lab from = toLab(start);
    const Lab to = toLab(end);
    const double chromaFrom = std::hypot(from.a, from.b);
    const double chromaTo = std::hypot(to.a, to.b);
    if (chromaFrom < GREY && chromaTo < GREY)
        return straight;
    const double hueFrom = chromaFrom < GREY ? std::atan2(to.b, to.a) : std::atan2(from.b, from.a);
    const double hueTo = chromaTo < GREY ? hueFrom : std::atan2(to.b, to.a);
    const double turn = std::remainder(hueTo - hueFrom, 2 * std::numbers::pi);
    const double hue = hueFrom + turn * share;
    const double chroma = chromaFrom + (chromaTo - chromaFrom) * share;
    return toColor(
        {.l = toLab(straight).l, .a = chroma * std::cos(hue), .b = chroma * std::sin(hue)});
}

std::string levelGroup(int order) {
    return fmt::format("level{}", order);
}

TerrainBlock::TerrainBlock(double width, double baseHeight, double maskHeight, const Mask& ground,
                           const Mask& skyline, int imageScale) {
    // The base reaches up behind the skyline's solid foot: two smoothed edges meeting on one row
    // would each cover part of its pixels and let the sky through between them.
    const double seam = SEAM_ROWS * maskHeight / MASK_HEIGHT;
    base_ = &add<Rect>(Size{width, baseHeight + seam});
    base_->setPosition(width / 2, -(baseHeight + seam) / 2);
    shade_ = &add<Rect>(Size{width, baseHeight});
    shade_->setPosition(width / 2, -baseHeight / 2);
    shade_->setColor(BLACK);
    shade_->setTransparency(SHADE_OPACITY);
    fitMask(*shade_, ground, width, baseHeight, imageScale);
    skyline_ = &add<Rect>(Size{width, maskHeight});
    skyline_->setPosition(width / 2, -baseHeight - maskHeight / 2);
    fitMask(*skyline_, skyline, width, maskHeight, imageScale);
}

void TerrainBlock::setColor(const Paint& paint) {
    base_->setColor(paint);
    skyline_->setColor(paint);
}

void TerrainBlock::dispose() {
    shade_->setMask({});
    skyline_->setMask({});
}

Carousel::Carousel(CarouselParts parts, Size content) : parts_(parts), content_(content) {
    const double size = WORLD_SIZE * content.height;
    world_ = &add<ParallaxWorld>(
        content,
        ParallaxOptions{.width = size, .height = size, .depth = size, .camera = {0, 0, 0}});
    world_->setPosition(0, content.height);
    ground_ = mask(maskFile("ground_gradient"));
}

std::string Carousel::maskFile(std::string_view name) const {
    return fmt::format("media/images/universal/stages/mask/{}{}.png", name, parts_.density.suffix);
}

Mask Carousel::mask(std::string_view path) {
    return parts_.display.newMask(path);
}

void Carousel::prefetchLevel(int terrain) {
    if (terrain < 1 || !world_)
        return;
    for (const StripLook& strip : STRIPS)
        parts_.display.prefetchMask(
            maskFile(fmt::format("{}/{}", strip.folder, number(terrain, strip.strip))));
}

void Carousel::createLevel(int terrain, const LevelStrips& strips) {
    if (terrain < 1 || !world_)
        return;
    const double width = strips.width.value_or(WORLD_SIZE * content_.height);
    const int order = strips.order.value_or(terrain);
    const std::string group = levelGroup(order);

    for (const StripLook& strip : STRIPS) {
        const Mask skyline =
            mask(maskFile(fmt::format("{}/{}", strip.folder, number(terrain, strip.strip))));
        recent_.push_back(skyline);
        if (recent_.size() > RECENT_SKYLINES)
            recent_.pop_front();
        const double z = strip.depthShare * WORLD_SIZE * content_.height;
        const double scale = world_->getScaling(z);
        // One screen unit more on each block, so that neighbours overlap and show no gap.
        const double pad = std::ceil(1 / scale);
        // No block is wider on screen than the mask's 512 pixels.
        const int count = static_cast<int>(std::ceil(width * scale / MASK_WIDTH));
        const double blockWidth = width / count;
        const double maskHeight = blockWidth * MASK_HEIGHT / MASK_WIDTH;
        const double baseHeight = strip.baseShare * content_.height / scale;

        for (int k = 1; k <= count; ++k) {
            const double x = strips.offset + (k - 1) * blockWidth;
            const int imageScale = parts_.density.scale;
            world_->addObject({
                .create = guarded([=, ground = ground_](Group& parent) -> DisplayObject* {
                    return &parent.add<TerrainBlock>(blockWidth + pad, baseHeight, maskHeight,
                                                     ground, skyline, imageScale);
                }),
                .destroy = {},
                .x = x,
                .y = 0,
                .z = z,
                .xMin = x,
                .xMax = x + blockWidth,
                .yMin = 0,
                .yMax = baseHeight + maskHeight,
                .group = group,
                .lifecycle = -1,
                .tint = DepthTint{.start = rampColor(x, strips.offset, width, strips.startColor,
                                                     strips.endColor),
                                  .end = rampColor(x + blockWidth, strips.offset, width,
                                                   strips.startColor, strips.endColor)},
                .blockId = k,
            });
        }
    }
}

void Carousel::removeLevel(int order) {
    parts_.logger.log(fmt::format("REMOVING LEVEL #{}", order));
    if (world_)
        world_->removeGroup(levelGroup(order));
}

void Carousel::dispose() {
    if (world_) {
        world_->dispose();
        world_->removeSelf();
        world_ = nullptr;
    }
    ground_.reset();
    recent_.clear();
}

} // namespace wobbletrek
