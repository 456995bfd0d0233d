#include "engine/display/texture.h"

namespace wobbletrek {

double Texture::alphaAt(Vec2 pixel) const {
    // A texture whose pixels went to the GPU has none left to read.
    if (!(pixel.x >= 0 && pixel.y >= 0 && pixel.x < pixels_.width && pixel.y < pixels_.height) ||
        pixels_.rgba.empty())
        return 0;
    const auto x = static_cast<std::size_t>(pixel.x);
    const auto y = static_cast<std::size_t>(pixel.y);
    return pixels_.rgba[(y * static_cast<std::size_t>(pixels_.width) + x) * 4 + 3] / 255.0;
}

} // namespace wobbletrek
