/// The stars and the moon of a dark sky: they come out as the sky's top darkens and fade again
/// with the light, behind every figure, the ridges and the clouds.
#pragma once

#include "engine/display/display.h"
#include "world/weather.h"

namespace wobbletrek {

/// How much of the night shows over a sky of these colours: none by day, all once its top is
/// darker than dusk.
double nightShare(const SkyColors& colors);

/// A band of stars along the top of the screen, seamless across any width, and the moon.
class NightSky : public Group {
public:
    NightSky(Display& display, Size content);

    /// `share` of the night, dimmed further when clouds hide part of the sky.
    void show(double share, bool clouded);
    double shown() const { return shown_; }

private:
    double shown_ = 0;
};

/// Where the night sky lies in the parallax world: deeper than every figure, the far ridge and the
/// deepest row of clouds (0.78 of the depth), so that no star or moon stands on a cloud or a peak;
/// the thick air there leaves the stars fainter than on the band itself, but clear.
inline constexpr double NIGHT_SKY_DEPTH_SHARE = 0.8;

} // namespace wobbletrek
