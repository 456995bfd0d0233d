/// Decoded pictures in memory, shared by every object that shows them.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wobbletrek {

/// Rows from the top, four bytes a pixel, red first, with the colour premultiplied by alpha.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
};

/// Whether a texture's pixels stay in memory once they are on the GPU.
enum class PixelsKept { untilUploaded, always };

/// A picture as the renderer receives it. It is uploaded on its first use and freed on the GPU when
/// the last object that shows it lets go. Its pixels go once uploaded, unless something reads them
/// again (a mask's, for hit tests and for where it covers).
class Texture {
public:
    explicit Texture(Pixels pixels, PixelsKept kept = PixelsKept::untilUploaded)
        : pixels_(std::move(pixels)), kept_(kept) {}
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return pixels_.width; }
    int height() const { return pixels_.height; }
    /// Empty once the renderer has uploaded a texture that does not keep them.
    const Pixels& pixels() const { return pixels_; }
    /// For the renderer alone, once it has uploaded them.
    void uploaded() const {
        if (kept_ == PixelsKept::untilUploaded) {
            pixels_.rgba = {};
        }
    }

    /// The opacity, 0 to 1, of the pixel under a point given in the texture's pixels.
    double alphaAt(Vec2 pixel) const;

    /// For the renderer alone: what it keeps of this texture on the GPU.
    struct Resident {
        virtual ~Resident() = default;
    };
    mutable std::unique_ptr<Resident> resident;

private:
    mutable Pixels pixels_;
    PixelsKept kept_;
};

/// A picture in white and black: it shows where white, hides where black and outside its edges.
/// Its texture carries the grey as opacity, so that a shader can read it as a coverage.
class MaskImage {
public:
    explicit MaskImage(Pixels grey) : texture_(std::move(grey), PixelsKept::always) {}

    int width() const { return texture_.width(); }
    int height() const { return texture_.height(); }
    const Texture& texture() const { return texture_; }
    /// How much a point in the mask's pixels shows, 0 to 1; 0 outside.
    double coverageAt(Vec2 pixel) const { return texture_.alphaAt(pixel); }

private:
    Texture texture_;
};

/// Frames of one picture, counted from 1, in the picture's pixels.
class SheetData {
public:
    SheetData(std::shared_ptr<const Texture> texture, std::vector<Box> frames)
        : texture_(std::move(texture)), frames_(std::move(frames)) {}

    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    /// Counted from 1; an unknown frame is an empty box.
    Box frame(int number) const {
        return number >= 1 && number <= frameCount() ? frames_[number - 1] : Box{};
    }

private:
    std::shared_ptr<const Texture> texture_;
    std::vector<Box> frames_;
};

} // namespace wobbletrek
