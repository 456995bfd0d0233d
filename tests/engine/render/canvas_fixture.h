/// A headless renderer on a small screen, and ways to read what it drew.
#pragma once

#include "engine/display/object.h"
#include "engine/display/texture.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace wobbletrek::testing {

// Opaque unless told otherwise, so expected colours can be written with three numbers.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

// Rows run from the top, four bytes a pixel: (25, 50) in a picture 100 wide starts at byte (5000 +
// 25) * 4 = 20100. Nothing checks the range, so x and y must lie inside the picture.
inline Rgba pixelAt(const Pixels& pixels, int x, int y) {
    const auto* p = &pixels.rgba[(std::size_t(y) * pixels.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline std::string describe(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

/// Within `tolerance` levels on every channel.
inline ::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 2) {
    const bool ok = std::abs(actual.r - expected.r) <= tolerance &&
                    std::abs(actual.g - expected.g) <= tolerance &&
                    std::abs(actual.b - expected.b) <= tolerance &&
                    std::abs(actual.a - expected.a) <= tolerance;
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << describe(actual) << " is not " << describe(expected);
}

/// Pixels of one colour, premultiplied as textures hold them.
inline Pixels solid(int width, int height, Rgba c) {
    // The colour is stored as given, so the caller premultiplies: half-clear white is {128, 128,
    // 128, 128}.
    Pixels p{.width = width, .height = height};
    for (int i = 0; i < width * height; ++i) {
        p.rgba.insert(p.rgba.end(),
                      {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), std::uint8_t(c.a)});
    }
    return p;
}

class CanvasTest : public ::testing::Test {
protected:
    /// One pixel a unit unless the screen's shape differs from the content's.
    void open(PixelSize screen = {100, 100}, Size content = {100, 100},
              RendererOptions options = {}, LineRasteriser text = {}) {
        // The old renderer was built on the context, so it goes before the context is resized.
        renderer_.reset();
        try {
            // One context serves the whole test; a second `open` with another size resizes it.
            if (!context_) {
                context_ = makeHeadlessContext(screen);
            } else {
                resizeHeadless(*context_, screen);
            }
        } catch (const GlUnavailable& error) {
            // Leaves `renderer_` null. Called from SetUp, the skip also keeps the test body from
            // running.
            GTEST_SKIP() << "no OpenGL ES 3 here: " << error.what();
        }
        renderer_ = std::make_unique<Renderer>(*context_, content, std::move(text), options);
    }

    void SetUp() override { open(); }

    /// Draws one frame and reads it back.
    Pixels frame(const std::function<void(Canvas&)>& draw) {
        renderer_->beginFrame();
        draw(*renderer_);
        renderer_->endFrame();
        return renderer_->readPixels();
    }

    // Declared before `renderer_`, so it is destroyed after it.
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<Renderer> renderer_;
};

inline DrawState plain(double alpha = 1, BlendMode blend = BlendMode::normal) {
    return {.alpha = alpha, .blend = blend};
}

} // namespace wobbletrek::testing
