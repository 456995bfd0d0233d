#include "world/night_sky.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

constexpr std::string_view STARS_FILE = "media/images/universal/stages/night/stars.png";
constexpr std::string_view MOON_FILE = "media/images/universal/stages/night/moon.png";
constexpr Size STARS_SIZE{512, 128};
constexpr double MOON_SIZE = 44;
/// The moon stands high on the right, clear of the ridges and of the mothership's climb.
constexpr Vec2 MOON_AT{0.8, 0.16};
/// The brightness of the sky's top, 0 to 1, at which the stars are all out and all gone.
constexpr double ALL_OUT = 0.08;
constexpr double ALL_GONE = 0.3;
/// Clouds veil most of the stars.
constexpr double CLOUDED = 0.35;

double brightness(Color color) {
    return (0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b) / 255;
}

} // namespace

double nightShare(const SkyColors& colors) {
    const double share = (ALL_GONE - brightness(colors.top)) / (ALL_GONE - ALL_OUT);
    return std::clamp(share, 0.0, 1.0);
}

NightSky::NightSky(Display& display, Size content) {
    // The parallax world's group stands on the bottom of the screen: the sky's top is at -H.
    const int tiles = static_cast<int>(std::ceil(content.width / STARS_SIZE.width));
    for (int i = 0; i < tiles; ++i) {
        Image& band = display.newImageRect(*this, STARS_FILE, STARS_SIZE.width, STARS_SIZE.height);
        band.setPosition((i + 0.5) * STARS_SIZE.width, -content.height + STARS_SIZE.height / 2);
    }
    Image& moon = display.newImageRect(*this, MOON_FILE, MOON_SIZE, MOON_SIZE);
    moon.setPosition(MOON_AT.x * content.width, -content.height * (1 - MOON_AT.y));
    setTransparency(0);
}

void NightSky::show(double share, bool clouded) {
    shown_ = std::clamp(share * (clouded ? CLOUDED : 1.0), 0.0, 1.0);
    setTransparency(shown_);
}

} // namespace wobbletrek
