/// The terrain carousel: one parallax world that lays out each level's near, distant and far
/// strips of masked ground, coloured from the level's colour to the next one's.
#pragma once

#include "engine/core/color.h"
#include "engine/display/display.h"
#include "shell/device.h"
#include "shell/logger.h"
#include "world/parallax.h"

#include <array>
#include <deque>
#include <optional>
#include <string>

namespace wobbletrek {

/// The three depths of a level's ground.
enum class Strip { near, distant, far };

struct StripLook {
    Strip strip;
    /// Depth behind a camera at z 0, as a share of the world's depth.
    double depthShare;
    /// Height of the ground's foot above the bottom of the screen, as a share of H.
    double baseShare;
    std::string_view folder;
};

inline constexpr std::array<StripLook, 3> STRIPS{{
    {Strip::near, 0.08, 0, "near"},
    {Strip::distant, 0.275, 0.2, "distant"},
    {Strip::far, 0.66, 0.5, "far"},
}};

/// The world is this many screen heights wide, high and deep.
inline constexpr double WORLD_SIZE = 300;

/// Masks are 512 by 128 pixels at image scale 1.
inline constexpr double MASK_WIDTH = 512;
inline constexpr double MASK_HEIGHT = 128;

struct LevelStrips {
    /// 300 × H when missing.
    std::optional<double> width;
    double offset = 0;
    Color startColor = BLACK;
    Color endColor = BLACK;
    /// The terrain when missing.
    std::optional<int> order;
};

/// A level's colour at a world x: its own for most of its length, turning to the next level's
/// towards its end, through hues as bright as the two and never through grey.
Color rampColor(double x, double offset, double width, Color start, Color end);

/// The name of the parallax group that holds the blocks of the level of that order.
std::string levelGroup(int order);

struct CarouselParts {
    Display& display;
    const Logger& logger;
    /// The masks' file suffix and their pixels per unit.
    ImageDensity density;
};

/// A block of terrain: base, shade and masked skyline, standing on its bottom-left corner.
class TerrainBlock : public Group {
public:
    TerrainBlock(double width, double baseHeight, double maskHeight, const Mask& ground,
                 const Mask& skyline, int imageScale);

    /// Colours the base and the skyline; the shade stays black.
    void setColor(const Paint& paint) override;
    void dispose() override;

private:
    Rect* base_;
    Rect* shade_;
    Rect* skyline_;
};

class Carousel : public Group {
public:
    Carousel(CarouselParts parts, Size content);

    /// Adds the three strips of a level; nothing for a terrain below 1.
    void createLevel(int terrain, const LevelStrips& strips = {});
    /// Decodes the skylines of a terrain ahead, so that creating its level later costs no frame.
    void prefetchLevel(int terrain);
    void removeLevel(int order);
    /// Ends the parallax world and forgets the mask.
    void dispose() override;

    ParallaxWorld& parallax() { return *world_; }
    const ParallaxWorld& parallax() const { return *world_; }

    /// The mask of one kind and number, loaded once.
    Mask mask(std::string_view path);
    std::string maskFile(std::string_view name) const;
    int imageScale() const { return parts_.density.scale; }

private:
    CarouselParts parts_;
    Size content_;
    ParallaxWorld* world_;
    Mask ground_;
    /// The skylines of the last levels made, held past their levels' removal: a run that starts
    /// again makes the same levels at once, and should not read their files again.
    std::deque<Mask> recent_;
};

} // namespace wobbletrek
