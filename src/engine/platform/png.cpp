/*
 * Turns premultiplied pixels into plain colour in a copy, wraps the copy in an SDL surface and
 * writes that as PNG.
 */
#include "engine/platform/png.h"

#include <SDL.h>
#include <SDL_image.h>

namespace wobbletrek {

bool savePng(const Pixels& pixels, const std::filesystem::path& file) {
    if (pixels.empty() || pixels.rgba.size() < std::size_t(pixels.width) * pixels.height * 4)
        return false;
    std::vector<std::uint8_t> plain(pixels.rgba.begin(), pixels.rgba.end());
    for (std::size_t at = 0; at + 3 < plain.size(); at += 4) {
        const int alpha = plain[at + 3];
        // Alpha 0 would divide by zero, and 255 leaves colours as they are.
        if (alpha == 0 || alpha == 255)
            continue;
        // Adding half of alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        for (std::size_t channel = 0; channel < 3; ++channel)
            plain[at + channel] = static_cast<std::uint8_t>(
                std::min(255, (plain[at + channel] * 255 + alpha / 2) / alpha));
    }
    // The surface borrows the memory of plain, which must outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        plain.data(), pixels.width, pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface)
        return false;
    const bool saved = IMG_SavePNG(surface, file.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

} // namespace wobbletrek
