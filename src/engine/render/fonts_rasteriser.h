/// Hands the renderer the game's fonts for setting its lines of text.
#pragma once

#include "engine/display/fonts.h"
#include "engine/render/renderer.h"

namespace wobbletrek {

/// The fonts must outlive the renderer.
inline LineRasteriser rasteriserOf(const Fonts& fonts) {
    return [&fonts](std::string_view line, std::string_view family, double fontSize,
                    double pixelsPerUnit) {
        return fonts.rasterise(line, family, fontSize, pixelsPerUnit);
    };
}

} // namespace wobbletrek
