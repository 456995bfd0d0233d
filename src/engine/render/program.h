/// The shader programs that draw every piece: shapes by their distance field, images,
/// text, masks and folded multiply layers; one source, specialised by what a quad needs.
#pragma once

#include "engine/render/gl.h"

namespace wobbletrek {

/// Texture units, fixed for the life of the program.
inline constexpr int TEXTURE_UNIT = 0;
inline constexpr int FIRST_MASK_UNIT = 1;
inline constexpr int MASK_SLOTS = 4;
inline constexpr int RAMP_UNIT = FIRST_MASK_UNIT + MASK_SLOTS;

/// What each corner of a piece carries, in the order of the shader's inputs.
struct Vertex {
    /// In the target's pixels, from the top left.
    float x, y;
    /// From the piece's centre, in pixels along the piece's own axes.
    float localX, localY;
    /// Premultiplied, opacity included.
    float r, g, b, a;
    /// Half the width and height, the corner radius and the stroke width, in pixels; no stroke
    /// is a fill.
    float halfWidth, halfHeight, radius, stroke;
    /// 0 for a rounded rectangle, 1 for an ellipse.
    float kind;
    /// The multiply fold that applies: the count of full-screen runs before the piece.
    float epoch;
    /// For the full-screen draw of a run of multiply layers: the run; else -1.
    float run;
    /// What the quad needs of its program: the QUAD_ flags below.
    float flags;
    /// The source rectangle in the texture, 0 to 1.
    float u0, v0, u1, v1;
};

/// The quad has pixels that its piece covers only in part: its edge, a corner or a stroke.
inline constexpr int QUAD_EDGE = 1;
/// Every pixel of the quad ends opaque whatever lies under it, so it may draw without blending.
inline constexpr int QUAD_OPAQUE = 2;
/// The quad lies where the mask of the first slot covers whole, so it draws without it; shifted
/// by a slot's number, the same for that slot's mask.
inline constexpr int QUAD_WITHOUT_MASK = 4;

/// A piece's program has only what its quads need: on a software renderer every step of the
/// fragment shader costs on each pixel.
struct Features {
    bool textured = false;
    /// The masks multiplied in, or ANY_MASKS for the general program that reads how many from a
    /// uniform at every pixel.
    int masks = 0;
    bool folded = false;
    /// The coverage of the shape's signed distance; without it every pixel drawn is covered whole.
    bool edge = true;

    static constexpr int ANY_MASKS = -1;
    static constexpr int COUNT = 2 * 2 * 2 * (MASK_SLOTS + 2);

    int index() const {
        return (textured ? 1 : 0) + (folded ? 2 : 0) + (edge ? 4 : 0) + 8 * (masks + 1);
    }
};

class Program {
public:
    explicit Program(Features features);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void use() const { glUseProgram(program_); }
    GLint target() const { return target_; }
    GLint maskCount() const { return maskCount_; }
    GLint maskMatrices() const { return maskMatrices_; }
    GLint multiply() const { return multiply_; }
    GLint runs() const { return runs_; }

    /// Points the vertex array in use at a buffer of Vertex.
    static void describeVertices();

private:
    GLuint program_ = 0;
    GLint target_ = -1;
    GLint maskCount_ = -1;
    GLint maskMatrices_ = -1;
    GLint multiply_ = -1;
    GLint runs_ = -1;
};

} // namespace wobbletrek
