#include "engine/render/renderer.h"

#include "engine/display/fonts.h"
#include "engine/display/object.h"
#include "engine/render/gl.h"
#include "engine/render/multiply.h"
#include "engine/render/program.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace wobbletrek {
namespace {

constexpr double TINY = 1e-9;
/// A multiply draw is a factor on what lies under it, so no later fold may touch it.
constexpr float NEVER_FOLDED = 1e9F;
/// Frames that a line of text stays rasterised without being drawn.
constexpr std::uint64_t TEXT_FRAMES_KEPT = 90;
constexpr int FILL_SAMPLES = 5;
/// Rows of pixels that a piece's strip covers when its fold goes into its colours: a multiple of
/// the software renderer's blocks, so that the strips cost no more than the piece did.
constexpr int FOLD_STRIP = 16;
/// How far a fold taken into colours may stray from the exact one, in parts of one level.
constexpr double FOLD_ERROR = 0.25 / 255;
/// Columns of a mask's texels that share one highest row with anything in it.
constexpr int MASK_BAND = 64;
/// The fewest pixels wholly inside a piece for which its inside is drawn apart from its edges:
/// below it the extra quads cost more than the distance that they spare.
constexpr double INSIDE_APART = 32 * 32;
/// Programs made ahead in each of the first frames.
constexpr int WARMED_A_FRAME = 2;
/// How near a whole pixel an edge must lie to be taken as on it, in pixels.
constexpr double ON_PIXEL = 1e-3;

/// Texture names that were let go of; deleted when the renderer's context is current.
struct Graveyard {
    std::vector<GLuint> textures;
};

struct GlTexture final : Texture::Resident {
    GlTexture(GLuint name, std::weak_ptr<Graveyard> owner)
        : id(name), graveyard(std::move(owner)) {}
    ~GlTexture() override {
        if (auto alive = graveyard.lock()) {
            alive->textures.push_back(id);
        }
    }
    GLuint id;
    std::weak_ptr<Graveyard> graveyard;
};

/// Where pixels go: the screen's framebuffer, or one made for a capture.
struct Target {
    GLuint framebuffer = 0;
    PixelSize size;
    PixelMapping mapping;
    /// The content area, in units.
    Box viewport;
    /// The pixels that may be drawn, from the top left.
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    /// The screen starts black, a capture clear.
    bool opaque = true;
};

struct MaskSlot {
    GLuint texture = 0;
    std::array<float, 9> matrix{};
    /// Nowhere shrunk on the target, so sampled without mipmaps.
    bool enlarged = false;
    friend bool operator==(const MaskSlot&, const MaskSlot&) = default;
};

/// Consecutive pieces that share a texture, a blend and masks: one draw call.
struct Batch {
    GLuint texture = 0;
    /// The texture is nowhere shrunk on the target, so sampled without mipmaps.
    bool enlarged = false;
    BlendMode blend = BlendMode::normal;
    int maskCount = 0;
    std::array<MaskSlot, MASK_SLOTS> masks{};
    int firstQuad = 0;
    int quads = 0;
    /// The lowest fold epoch of its pieces, and whether it draws a run of layers.
    float epoch = NEVER_FOLDED;
    bool run = false;

    bool sameState(const Batch& other) const {
        return texture == other.texture && enlarged == other.enlarged && blend == other.blend &&
               maskCount == other.maskCount &&
               std::equal(masks.begin(), masks.begin() + maskCount, other.masks.begin());
    }
};

/// Full-screen multiply layers that came one after another. Folded, they multiply what was drawn
/// before them through each piece's shader; else one full-screen draw shows them all.
struct Run {
    std::vector<MultiplyLayer> layers;
    bool folded = true;
};

struct Recording {
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    std::vector<Run> runs;
    /// Whether the last piece drawn was the last run's layer, so that a next layer joins it.
    bool runOpen = false;
    /// Additive light saturates, so a fold after it would not give the same picture.
    bool additive = false;
};

/// One piece as the shader sees it, in its own coordinates.
struct Piece {
    Transform transform;
    Box box;
    double radius = 0;
    double stroke = 0;
    float kind = 0;
    Paint paint;
    Box gradientBox;
    GLuint texture = 0;
    std::array<float, 4> source{0, 0, 1, 1};
    /// Texels of the texture along each of the piece's own axes, per unit; none for a texture
    /// without mipmaps.
    std::optional<Vec2> texelsPerUnit;
    int run = -1;
};

/// Whether a texture is nowhere shrunk where the map from target pixels to texels is the linear
/// map [a c; b d]. GL then samples it with the magnification filter alone, mipmaps or not; a
/// sampler without them gives the same picture and spares a software renderer the level of detail
/// on every pixel.
bool enlarged(double a, double b, double c, double d) {
    // GL's scale factor: the longer of the steps in texels that one pixel across and down make.
    return std::max(std::hypot(a, b), std::hypot(c, d)) <= 1;
}

Color clamped(Color c) {
    return {std::clamp(c.r, 0.0, 255.0), std::clamp(c.g, 0.0, 255.0), std::clamp(c.b, 0.0, 255.0)};
}

/// The paint at a point, extended past the gradient's box in a straight line so that the corners
/// of a piece carry what the pixels between them need.
Color paintAt(const Paint& paint, Box across, Vec2 point) {
    if (paint.first == paint.second) {
        return clamped(paint.first);
    }
    double share = 0;
    switch (paint.direction) {
    case GradientDirection::down:
        share = (point.y - across.top) / std::max(across.height, TINY);
        break;
    case GradientDirection::up:
        share = 1 - (point.y - across.top) / std::max(across.height, TINY);
        break;
    case GradientDirection::left:
        share = (point.x - across.left) / std::max(across.width, TINY);
        break;
    case GradientDirection::right:
        share = 1 - (point.x - across.left) / std::max(across.width, TINY);
        break;
    }
    return mix(clamped(paint.first), clamped(paint.second), share);
}

void texParameters(bool mipmaps) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLuint upload(const Pixels& pixels, bool mipmaps) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.rgba.data());
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    texParameters(mipmaps);
    return name;
}

void setBlend(BlendMode blend) {
    switch (blend) {
    case BlendMode::normal:
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::add:
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::multiply:
        // The shader gives the factor 1 - a + a c; the target's opacity stays.
        glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
        break;
    }
}

constexpr int VERTEX_FLOATS = sizeof(Vertex) / sizeof(float);
static_assert(sizeof(Vertex) == VERTEX_FLOATS * sizeof(float));

/// The vertex `share` of the way from one to the other; what is the same in both stays so.
Vertex between(const Vertex& from, const Vertex& to, float share) {
    auto one = std::bit_cast<std::array<float, VERTEX_FLOATS>>(from);
    const auto other = std::bit_cast<std::array<float, VERTEX_FLOATS>>(to);
    for (int i = 0; i < VERTEX_FLOATS; ++i) {
        one[i] += (other[i] - one[i]) * share;
    }
    return std::bit_cast<Vertex>(one);
}

/// A quad whose edges lie along the target's rows and columns, as add() lays out an upright piece.
bool upright(const Vertex* v) {
    return v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x &&
           v[0].y != v[3].y;
}

/// Whether a fold that varies down the target alone is straight enough between the edges of
/// strips that linear steps from edge to edge stay within FOLD_ERROR of it; then `fold` is it.
bool foldsIntoStrips(const FactorRamp& ramp) {
    const auto flat = [](const Factor& f) { return f[0] == 1 && f[1] == 1 && f[2] == 1; };
    if (!std::ranges::all_of(ramp.columns, flat)) {
        return false;
    }
    // A line between two points of a curve strays at most an eighth of its bend times the span
    // squared; the rows are sampled at pixel centres, one more span between them.
    double bend = 0;
    for (std::size_t i = 1; i + 1 < ramp.rows.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            bend = std::max(bend, double(std::abs(ramp.rows[i - 1][k] - 2 * ramp.rows[i][k] +
                                                  ramp.rows[i + 1][k])));
        }
    }
    return bend * (FOLD_STRIP * FOLD_STRIP + 1) / 8 <= FOLD_ERROR;
}

/// The fold of rows at a height in the target's pixels, between the rows' centres.
Factor foldAt(const std::vector<Factor>& rows, double y) {
    const double place = std::clamp(y - 0.5, 0.0, double(rows.size() - 1));
    const auto low = static_cast<std::size_t>(place);
    const std::size_t high = std::min(low + 1, rows.size() - 1);
    const auto share = float(place - double(low));
    Factor f{};
    for (int k = 0; k < 3; ++k) {
        f[k] = rows[low][k] + (rows[high][k] - rows[low][k]) * share;
    }
    return f;
}

/// Cuts an upright quad into strips at every FOLD_STRIP rows of the target and multiplies their
/// colours by the fold there, so that no pixel of it needs the fold from the shader. `unfolded`
/// marks them as past every run. Returns the strips added.
int foldIntoStrips(const Vertex* v, const std::vector<Factor>& rows, float unfolded,
                   std::vector<Vertex>& out) {
    const double from = v[0].y, to = v[3].y;
    const double top = std::min(from, to), bottom = std::max(from, to);
    std::vector<double> cuts{top};
    for (double y = (std::floor(top / FOLD_STRIP) + 1) * FOLD_STRIP; y < bottom; y += FOLD_STRIP) {
        cuts.push_back(y);
    }
    cuts.push_back(bottom);
    auto folded = [&](Vertex corner, double y) {
        const Factor f = foldAt(rows, y);
        corner.r *= f[0];
        corner.g *= f[1];
        corner.b *= f[2];
        corner.epoch = unfolded;
        return corner;
    };
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const auto upper = float((cuts[i] - from) / (to - from));
        const auto lower = float((cuts[i + 1] - from) / (to - from));
        out.push_back(folded(between(v[0], v[3], upper), cuts[i]));
        out.push_back(folded(between(v[1], v[2], upper), cuts[i]));
        out.push_back(folded(between(v[1], v[2], lower), cuts[i + 1]));
        out.push_back(folded(between(v[0], v[3], lower), cuts[i + 1]));
    }
    return int(cuts.size()) - 1;
}

/// For each band of MASK_BAND columns of a mask: the first row from the top with any coverage in
/// it or in the bands beside it (those blur into it when sampled), the height where there is none;
/// and the first row from which it and the bands beside it cover whole down to the bottom.
struct MaskTops {
    int width = 0;
    int height = 0;
    std::vector<int> tops;
    std::vector<int> solid;
};

MaskTops bandTops(const Pixels& mask) {
    const int bands = (mask.width + MASK_BAND - 1) / MASK_BAND;
    std::vector<int> own(std::size_t(bands), mask.height);
    std::vector<int> whole(std::size_t(bands), 0);
    for (int y = mask.height; y-- > 0;) {
        for (int x = 0; x < mask.width; ++x) {
            const std::uint8_t a = mask.rgba[(std::size_t(y) * mask.width + x) * 4 + 3];
            if (a != 0) {
                own[std::size_t(x / MASK_BAND)] = y;
            }
            if (a != 255) {
                auto& below = whole[std::size_t(x / MASK_BAND)];
                below = std::max(below, y + 1);
            }
        }
    }
    MaskTops out{.width = mask.width, .height = mask.height, .tops = own, .solid = whole};
    for (int k = 0; k < bands; ++k) {
        for (int near = std::max(k - 1, 0); near <= std::min(k + 1, bands - 1); ++near) {
            out.tops[std::size_t(k)] = std::min(out.tops[std::size_t(k)], own[std::size_t(near)]);
            out.solid[std::size_t(k)] =
                std::max(out.solid[std::size_t(k)], whole[std::size_t(near)]);
        }
    }
    return out;
}

struct TextKey {
    std::string text;
    std::string family;
    int pixels = 0;
    friend auto operator<=>(const TextKey&, const TextKey&) = default;
};

struct TextEntry {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
};

} // namespace

struct Renderer::Impl {
    Impl(GlContext& gl, Size area, LineRasteriser lines, RendererOptions chosen)
        : context((gl.makeCurrent(), gl)), content(area), text(std::move(lines)), options(chosen) {
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        Program::describeVertices();
        white = upload({.width = 1, .height = 1, .rgba = {255, 255, 255, 255}}, false);
        glGenTextures(1, &ramp);
        glGenSamplers(1, &enlarging);
        glSamplerParameteri(enlarging, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(enlarging, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(enlarging, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(enlarging, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        screen = screenTarget();
    }

    ~Impl() {
        context.makeCurrent();
        bury();
        for (auto& [key, entry] : lines) {
            glDeleteTextures(1, &entry.texture);
        }
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &ramp);
        glDeleteSamplers(1, &enlarging);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    }

    Target screenTarget() const {
        const PixelSize size = context.size();
        Target t{.framebuffer = context.framebuffer(), .size = size};
        const double scale = std::min(size.width / std::max(content.width, TINY),
                                      size.height / std::max(content.height, TINY));
        t.clipWidth = static_cast<int>(std::lround(content.width * scale));
        t.clipHeight = static_cast<int>(std::lround(content.height * scale));
        t.clipX = (size.width - t.clipWidth) / 2;
        t.clipY = (size.height - t.clipHeight) / 2;
        t.mapping = {.scale = scale, .offset = {double(t.clipX), double(t.clipY)}};
        t.viewport = {0, 0, content.width, content.height};
        return t;
    }

    void bury() {
        for (const GLuint name : graveyard->textures) {
            tops.erase(name);
            unmipped.erase(name);
        }
        if (!graveyard->textures.empty()) {
            glDeleteTextures(static_cast<GLsizei>(graveyard->textures.size()),
                             graveyard->textures.data());
            graveyard->textures.clear();
        }
    }

    GLuint textureOf(const Texture& texture) {
        if (auto* resident = dynamic_cast<GlTexture*>(texture.resident.get());
            resident != nullptr && resident->graveyard.lock() == graveyard) {
            return resident->id;
        }
        const Pixels& pixels = texture.pixels();
        if (pixels.empty() || pixels.width > maxTextureSize || pixels.height > maxTextureSize ||
            pixels.rgba.size() < std::size_t(pixels.width) * pixels.height * 4) {
            return 0;
        }
        // Its mipmaps wait until a draw shrinks it: many pictures are never shown smaller, and
        // making them is most of what an upload costs a software renderer.
        const GLuint name = upload(pixels, false);
        unmipped.insert(name);
        texture.resident = std::make_unique<GlTexture>(name, graveyard);
        // Masks are read again where they cover (below); textures are not.
        texture.uploaded();
        return name;
    }

    /// The masks of a piece as the shader takes them: from the target's pixels to each mask's
    /// texture, 0 to 1 across it.
    int masksOf(const DrawState& state, std::array<MaskSlot, MASK_SLOTS>& slots) {
        const PixelMapping& m = target.mapping;
        const Transform pixelToContent{
            1 / m.scale, 0, 0, 1 / m.scale, -m.offset.x / m.scale, -m.offset.y / m.scale};
        int count = 0;
        for (const MaskState& mask : state.masks) {
            if (count == MASK_SLOTS || mask.image == nullptr) {
                continue;
            }
            const GLuint name = textureOf(mask.image->texture());
            if (name != 0 && !tops.contains(name)) {
                const Pixels& grey = mask.image->texture().pixels();
                tops.emplace(name, bandTops(grey));
            }
            const Transform toUv = Transform{1.0 / std::max(mask.image->width(), 1),  0, 0,
                                             1.0 / std::max(mask.image->height(), 1), 0, 0} *
                                   mask.contentToPixels * pixelToContent;
            const double w = mask.image->texture().width(), h = mask.image->texture().height();
            slots[count++] = {.texture = name,
                              .matrix = {float(toUv.a), float(toUv.b), 0, float(toUv.c),
                                         float(toUv.d), 0, float(toUv.tx), float(toUv.ty), 1},
                              .enlarged = enlarged(w * toUv.a, h * toUv.b, w * toUv.c, h * toUv.d)};
        }
        return count;
    }

    /// Pieces turned away before they reach `add`: asked for, and culled.
    void cull(int count = 1) {
        current.pieces += count;
        current.culled += count;
    }

    void add(const DrawState& state, const Piece& piece) {
        ++current.pieces;
        const Transform& t = piece.transform;
        const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
        const bool empty = piece.stroke > 0 ? piece.box.width < 0 || piece.box.height < 0
                                            : piece.box.width <= 0 || piece.box.height <= 0;
        if (state.alpha <= 0 || empty || sx < TINY || sy < TINY) {
            ++current.culled;
            return;
        }
        const double ppx = target.mapping.scale * sx, ppy = target.mapping.scale * sy;
        const double strokePixels = piece.stroke * target.mapping.scale * std::sqrt(sx * sy);
        // One pixel beyond the edge, for the smoothing.
        const double padX = (strokePixels / 2 + 1) / ppx, padY = (strokePixels / 2 + 1) / ppy;
        const Vec2 centre = piece.box.center();
        const double hw = piece.box.width / 2, hh = piece.box.height / 2;
        const std::array<Vec2, 4> corners{Vec2{centre.x - hw - padX, centre.y - hh - padY},
                                          Vec2{centre.x + hw + padX, centre.y - hh - padY},
                                          Vec2{centre.x + hw + padX, centre.y + hh + padY},
                                          Vec2{centre.x - hw - padX, centre.y + hh + padY}};
        std::array<Vec2, 4> pixels;
        double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            pixels[i] = target.mapping.toPixels(t.apply(corners[i]));
            left = std::min(left, pixels[i].x);
            right = std::max(right, pixels[i].x);
            top = std::min(top, pixels[i].y);
            bottom = std::max(bottom, pixels[i].y);
        }
        if (right <= target.clipX || left >= target.clipX + target.clipWidth ||
            bottom <= target.clipY || top >= target.clipY + target.clipHeight) {
            ++current.culled;
            return;
        }

        Batch batch{.texture = piece.texture ? piece.texture : white, .blend = state.blend};
        if (piece.texelsPerUnit) {
            // Texels per pixel: the piece's own axes to texels, after pixels to its own axes.
            const double det = target.mapping.scale * (t.a * t.d - t.b * t.c);
            const Vec2 k = *piece.texelsPerUnit;
            batch.enlarged =
                enlarged(k.x * t.d / det, -k.y * t.b / det, -k.x * t.c / det, k.y * t.a / det);
        }
        batch.maskCount = masksOf(state, batch.masks);
        const bool multiply = state.blend == BlendMode::multiply;
        const float epoch = multiply ? NEVER_FOLDED : float(recording.runs.size());
        const float halfWidth = float(std::max(hw * ppx, 1e-3));
        const float halfHeight = float(std::max(hh * ppy, 1e-3));
        const float radius = float(std::clamp(piece.radius * std::min(ppx, ppy), 0.0,
                                              double(std::min(halfWidth, halfHeight))));
        std::array<Vertex, 4> quad;
        for (int i = 0; i < 4; ++i) {
            const Color c = paintAt(piece.paint, piece.gradientBox, corners[i]);
            const double a = std::min(state.alpha, 1.0);
            quad[i] = Vertex{.x = float(pixels[i].x),
                             .y = float(pixels[i].y),
                             .localX = float((corners[i].x - centre.x) * ppx),
                             .localY = float((corners[i].y - centre.y) * ppy),
                             .r = float(c.r / 255 * a),
                             .g = float(c.g / 255 * a),
                             .b = float(c.b / 255 * a),
                             .a = float(a),
                             .halfWidth = halfWidth,
                             .halfHeight = halfHeight,
                             .radius = radius,
                             .stroke = float(strokePixels),
                             .kind = piece.kind,
                             .epoch = epoch,
                             .run = float(piece.run),
                             .flags = QUAD_EDGE,
                             .u0 = piece.source[0],
                             .v0 = piece.source[1],
                             .u1 = piece.source[2],
                             .v1 = piece.source[3]};
        }
        std::vector<Vertex>& parts = scratch;
        parts.clear();
        // Opaque but for its masks.
        const bool opaque =
            state.alpha >= 1 && state.blend == BlendMode::normal && batch.texture == white;
        // Not a textured one: cut, the software renderer samples its sharp texels up to a few
        // levels apart.
        if (options.specialise && piece.kind == 0 && strokePixels == 0 && radius < ON_PIXEL &&
            std::abs(t.b) < TINY && std::abs(t.c) < TINY && batch.texture == white) {
            splitInside(quad, pixels, {padX * ppx, padY * ppy}, target,
                        opaque && batch.maskCount == 0, parts);
        } else {
            parts.insert(parts.end(), quad.begin(), quad.end());
        }
        // Each mask hides what lies above its cover, whatever the others show, and where it
        // covers whole the quad draws without it.
        const int trimmedBy = options.specialise ? batch.maskCount : batch.maskCount == 1 ? 1 : 0;
        for (int i = 0;
             options.trimToMasks && batch.maskCount >= 1 && i < trimmedBy && upright(quad.data());
             ++i) {
            std::vector<Vertex> whole;
            whole.swap(parts);
            for (std::size_t q = 0; q < whole.size(); q += 4) {
                trimToMask({whole[q], whole[q + 1], whole[q + 2], whole[q + 3]}, batch.masks[i], i,
                           batch.maskCount, opaque, parts);
            }
        }
        const int quads = int(parts.size() / 4);
        appendByFlags(parts,
                      !recording.batches.empty() && recording.batches.back().sameState(batch));
        if (quads == 0) {
            ++current.culled;
            return;
        }
        if (recording.batches.empty() || !recording.batches.back().sameState(batch)) {
            batch.firstQuad = int(recording.vertices.size() / 4) - quads;
            recording.batches.push_back(batch);
        }
        Batch& joined = recording.batches.back();
        joined.quads += quads;
        joined.epoch = std::min(joined.epoch, epoch);
        joined.run = joined.run || piece.run >= 0;
        if (state.blend == BlendMode::add) {
            recording.additive = true;
        }
        if (piece.run < 0) {
            recording.runOpen = false;
        }
    }

    /// Lays out an upright rectangle with no corners and no stroke: the pixels wholly inside it
    /// as a quad without the distance edge (and without blending when `opaque`), the rest of the
    /// padded `quad` as strips around it that keep the edge. A rectangle on whole pixels needs no
    /// strips, and one too small to gain from it stays whole. `pad` is the padding in pixels.
    static void splitInside(const std::array<Vertex, 4>& quad, const std::array<Vec2, 4>& pixels,
                            Vec2 pad, const Target& clip, bool opaque, std::vector<Vertex>& out) {
        // What the scissor keeps of the padded quad, then of the box itself: an edge beyond the
        // clip is as good as one on a whole pixel.
        const double cx0 = clip.clipX, cx1 = clip.clipX + clip.clipWidth;
        const double cy0 = clip.clipY, cy1 = clip.clipY + clip.clipHeight;
        const double px0 = std::min(pixels[0].x, pixels[1].x);
        const double px1 = std::max(pixels[0].x, pixels[1].x);
        const double py0 = std::min(pixels[0].y, pixels[3].y);
        const double py1 = std::max(pixels[0].y, pixels[3].y);
        const double x0 = std::max(px0, cx0), x1 = std::min(px1, cx1);
        const double y0 = std::max(py0, cy0), y1 = std::min(py1, cy1);
        const double left = std::max(px0 + pad.x, cx0), right = std::min(px1 - pad.x, cx1);
        const double top = std::max(py0 + pad.y, cy0), bottom = std::min(py1 - pad.y, cy1);
        const double inLeft = std::ceil(left - ON_PIXEL), inRight = std::floor(right + ON_PIXEL);
        const double inTop = std::ceil(top - ON_PIXEL), inBottom = std::floor(bottom + ON_PIXEL);
        const bool aligned = inLeft - left < ON_PIXEL && right - inRight < ON_PIXEL &&
                             inTop - top < ON_PIXEL && bottom - inBottom < ON_PIXEL;
        const double inside = std::max(inRight - inLeft, 0.0) * std::max(inBottom - inTop, 0.0);
        if (inside == 0 || (!aligned && inside < INSIDE_APART)) {
            out.insert(out.end(), quad.begin(), quad.end());
            return;
        }
        const auto& v = quad;
        const auto across = [&](double x) { return float((x - v[0].x) / (v[1].x - v[0].x)); };
        const auto down = [&](double y) { return float((y - v[0].y) / (v[3].y - v[0].y)); };
        const auto part = [&](double l, double r, double t, double b, float flags) {
            if (l >= r || t >= b) {
                return;
            }
            const float s0 = across(l), s1 = across(r), t0 = down(t), t1 = down(b);
            const auto at = [&](float s, float d) {
                Vertex corner = between(between(v[0], v[1], s), between(v[3], v[2], s), d);
                corner.flags = flags;
                return corner;
            };
            out.push_back(at(s0, t0));
            out.push_back(at(s1, t0));
            out.push_back(at(s1, t1));
            out.push_back(at(s0, t1));
        };
        part(inLeft, inRight, inTop, inBottom, opaque ? QUAD_OPAQUE : 0);
        if (!aligned) {
            const auto edge = float(QUAD_EDGE);
            part(x0, x1, y0, inTop, edge);
            part(x0, x1, inBottom, y1, edge);
            part(x0, inLeft, inTop, inBottom, edge);
            part(inRight, x1, inTop, inBottom, edge);
        }
    }

    /// Appends a piece's quads, those that share flags together: they do not overlap, so their
    /// order does not matter, and each change of flags is one more draw. Those that match the
    /// last quad recorded come first when the piece joins its batch.
    void appendByFlags(const std::vector<Vertex>& parts, bool joins) {
        auto& all = recording.vertices;
        std::vector<float> order;
        if (joins && !all.empty()) {
            order.push_back(all.back().flags);
        }
        for (std::size_t q = 0; q < parts.size(); q += 4) {
            if (std::ranges::find(order, parts[q].flags) == order.end()) {
                order.push_back(parts[q].flags);
            }
        }
        for (const float flags : order) {
            for (std::size_t q = 0; q < parts.size(); q += 4) {
                if (parts[q].flags == flags) {
                    all.insert(all.end(), parts.begin() + std::ptrdiff_t(q),
                               parts.begin() + std::ptrdiff_t(q + 4));
                }
            }
        }
    }

    /// Adds an upright quad under the upright mask of slot `slot` (of `masks`) as strips, one a
    /// band of the mask's columns, each starting a little above the band's highest covered row:
    /// above that the mask hides every pixel, and on a software renderer a hidden pixel costs
    /// what a shown one does. Specialised, the parts where the mask covers whole are set apart
    /// (splitSolid). Returns the strips added; none where the mask hides the whole quad.
    int trimToMask(const std::array<Vertex, 4>& v, const MaskSlot& mask, int slot, int masks,
                   bool opaque, std::vector<Vertex>& out) {
        const auto whole = [&] {
            out.insert(out.end(), v.begin(), v.end());
            return 1;
        };
        // From the target's pixels: u = m[0] x + m[6], v = m[4] y + m[7].
        const auto& m = mask.matrix;
        const auto found = tops.find(mask.texture);
        if (found == tops.end() || m[1] != 0 || m[3] != 0 || m[0] == 0 || m[4] <= 0 ||
            v[1].x == v[0].x) {
            return whole();
        }
        const MaskTops& mt = found->second;
        const double texelsAcross = std::abs(m[0]) * mt.width, texelsDown = m[4] * mt.height;
        // Filtered, a covered texel reaches at most four texels of the sampled level away, and
        // that level's texels are at most twice the steps that one pixel makes.
        const double reach = 4 * std::max({texelsAcross, texelsDown, 1.0}) + 2;
        if (reach >= MASK_BAND) {
            return whole();
        }
        const double x0 = std::min(v[0].x, v[1].x), x1 = std::max(v[0].x, v[1].x);
        const double y0 = std::min(v[0].y, v[3].y), y1 = std::max(v[0].y, v[3].y);
        const int bands = int(mt.tops.size());
        int added = 0;
        for (int k = 0; k < bands; ++k) {
            if (mt.tops[std::size_t(k)] >= mt.height) {
                continue;
            }
            const double u0 = double(k * MASK_BAND) / mt.width;
            const double u1 = double(std::min((k + 1) * MASK_BAND, mt.width)) / mt.width;
            // The mask's outer edges are smoothed over a pixel beyond them.
            const double outward = m[0] > 0 ? 1 : -1;
            const double from = (u0 - m[6]) / m[0] - (k == 0 ? outward : 0);
            const double to = (u1 - m[6]) / m[0] + (k == bands - 1 ? outward : 0);
            double left = std::min(from, to), right = std::max(from, to);
            left = std::max(left, x0);
            right = std::min(right, x1);
            const double row = (mt.tops[std::size_t(k)] - reach) / mt.height;
            const double top = std::max(std::floor((row - m[7]) / m[4]) - 1, y0);
            if (left >= right || top >= y1) {
                continue;
            }
            const auto across = [&](double x) { return float((x - v[0].x) / (v[1].x - v[0].x)); };
            const auto down = [&](double y) { return float((y - v[0].y) / (v[3].y - v[0].y)); };
            const float s0 = std::min(across(left), across(right));
            const float s1 = std::max(across(left), across(right));
            const float t0 = std::min(down(top), down(y1)), t1 = std::max(down(top), down(y1));
            const auto at = [&](float s, float t) {
                return between(between(v[0], v[1], s), between(v[3], v[2], s), t);
            };
            if (options.specialise) {
                added += splitSolid(v, m, mt, k, reach, {left, right, top, y1}, slot, masks, opaque,
                                    out);
                continue;
            }
            out.push_back(at(s0, t0));
            out.push_back(at(s1, t0));
            out.push_back(at(s1, t1));
            out.push_back(at(s0, t1));
            ++added;
        }
        return added;
    }

    /// Adds the strip `strip` of band `k` (left, right, top, bottom in the target's pixels) of an
    /// upright quad under an upright mask, with the part where the mask covers whole apart: there
    /// it multiplies by one, so that part draws without the mask (and without blending when the
    /// piece is `opaque`). Returns the quads added.
    static int splitSolid(const std::array<Vertex, 4>& v, const std::array<float, 9>& m,
                          const MaskTops& mt, int k, double reach, std::array<double, 4> strip,
                          int slot, int masks, bool opaque, std::vector<Vertex>& out) {
        const auto [left, right, top, bottom] = strip;
        // Out of the reach of the band's partial rows, and of the mask's edges, which are smoothed.
        const double solidRow = (mt.solid[std::size_t(k)] + reach) / mt.height;
        const double lastRow = (mt.height - reach) / mt.height;
        const double sideA = (reach / mt.width - m[6]) / m[0];
        const double sideB = ((mt.width - reach) / mt.width - m[6]) / m[0];
        const double sl = std::max(left, std::ceil(std::min(sideA, sideB)) + 1);
        const double sr = std::min(right, std::floor(std::max(sideA, sideB)) - 1);
        const double st = std::max(top, std::ceil((solidRow - m[7]) / m[4]) + 1);
        const double sb = std::min(bottom, std::floor((lastRow - m[7]) / m[4]) - 1);
        const float flags = v[0].flags;
        int added = 0;
        const auto part = [&](double l, double r, double t, double b, float as) {
            if (l >= r || t >= b) {
                return;
            }
            const auto across = [&](double x) { return float((x - v[0].x) / (v[1].x - v[0].x)); };
            const auto down = [&](double y) { return float((y - v[0].y) / (v[3].y - v[0].y)); };
            const float s0 = std::min(across(l), across(r)), s1 = std::max(across(l), across(r));
            const float t0 = std::min(down(t), down(b)), t1 = std::max(down(t), down(b));
            for (const auto& [s, d] : {std::pair{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}}) {
                Vertex corner = between(between(v[0], v[1], s), between(v[3], v[2], s), d);
                corner.flags = as;
                out.push_back(corner);
            }
            ++added;
        };
        if (sl >= sr || st >= sb) {
            part(left, right, top, bottom, flags);
            return added;
        }
        const int edge = int(flags) & QUAD_EDGE;
        const int without = (int(flags) | (QUAD_WITHOUT_MASK << slot)) & ~QUAD_OPAQUE;
        const bool none = without >> 2 == (1 << masks) - 1;
        const auto solid = float(without | (opaque && none && edge == 0 ? QUAD_OPAQUE : 0));
        part(left, right, top, st, flags);
        part(left, sl, st, sb, flags);
        part(sl, sr, st, sb, solid);
        part(sr, right, st, sb, flags);
        part(left, right, sb, bottom, flags);
        return added;
    }

    /// Takes a full-screen multiply layer into the run it continues, or starts a run.
    void addLayer(const MultiplyLayer& layer) {
        ++current.pieces;
        ++current.multiplyLayers;
        const bool folded = !recording.additive;
        if (recording.runOpen && recording.runs.back().folded == folded) {
            recording.runs.back().layers.push_back(layer);
            return;
        }
        recording.runs.push_back({.layers = {layer}, .folded = folded});
        recording.runOpen = true;
        if (!folded) {
            ++current.multiplyDraws;
            const DrawState whole{.alpha = 1, .blend = BlendMode::multiply};
            add(whole, {.box = target.viewport,
                        .gradientBox = target.viewport,
                        .run = int(recording.runs.size()) - 1});
            --current.pieces;
        }
    }

    /// The factors of every run, into `folds`: its own, and the product of the folded ones from it
    /// on. Returns the texels of the ramp texture: four rows a run (its own columns and rows, then
    /// those of the folded runs from it on), as wide as the target's longer side.
    std::vector<float> foldRuns() {
        const auto& runs = recording.runs;
        if (runs.empty()) {
            return {};
        }
        const PixelSize size = target.size;
        const int width = std::max(size.width, size.height);
        std::vector<float> texels(std::size_t(width) * 4 * runs.size() * 4, 1.0F);
        auto put = [&](std::size_t row, const std::vector<Factor>& line) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                std::copy(line[i].begin(), line[i].end(), &texels[(row * width + i) * 4]);
            }
        };
        FactorRamp after(size);
        folds.assign(runs.size(), after);
        for (std::size_t j = runs.size(); j-- > 0;) {
            FactorRamp own(size);
            for (const MultiplyLayer& layer : runs[j].layers) {
                own.multiply(layer, target.mapping);
            }
            if (runs[j].folded) {
                after.multiply(own);
            }
            folds[j] = after;
            put(4 * j, own.columns);
            put(4 * j + 1, own.rows);
            put(4 * j + 2, after.columns);
            put(4 * j + 3, after.rows);
        }
        return texels;
    }

    /// Uploads the ramp where a batch still folds in its shader; most frames fold the same
    /// layers as the frame before, and find their ramp there already.
    void uploadRamp(std::vector<float> texels) {
        const float runs = float(recording.runs.size());
        if (std::ranges::none_of(recording.batches, [&](const Batch& batch) {
                return batch.run || batch.epoch < runs;
            })) {
            return;
        }
        const int width = std::max(target.size.width, target.size.height);
        glActiveTexture(GL_TEXTURE0 + RAMP_UNIT);
        glBindTexture(GL_TEXTURE_2D, ramp);
        if (texels == rampTexels && width == rampWidth) {
            return;
        }
        rampTexels = std::move(texels);
        rampWidth = width;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, GLsizei(recording.runs.size() * 4), 0,
                     GL_RGBA, GL_FLOAT, rampTexels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    /// Takes the folds into the colours of the upright pieces under folds that allow it, leaving
    /// the shader's fold to the others: on a software renderer it costs more than the piece.
    void foldIntoColours() {
        const auto runs = recording.runs.size();
        if (runs == 0) {
            return;
        }
        std::vector<bool> straight(runs);
        for (std::size_t j = 0; j < runs; ++j) {
            straight[j] = foldsIntoStrips(folds[j]);
        }
        if (std::ranges::none_of(straight, [](bool b) { return b; })) {
            return;
        }
        std::vector<Vertex> out;
        out.reserve(recording.vertices.size());
        for (Batch& batch : recording.batches) {
            const int first = int(out.size() / 4);
            int quads = 0;
            float epoch = NEVER_FOLDED;
            for (int q = batch.firstQuad; q < batch.firstQuad + batch.quads; ++q) {
                const Vertex* v = &recording.vertices[std::size_t(q) * 4];
                const bool under = v[0].run < 0 && v[0].epoch < float(runs);
                if (under && straight[std::size_t(v[0].epoch)] && upright(v)) {
                    quads +=
                        foldIntoStrips(v, folds[std::size_t(v[0].epoch)].rows, float(runs), out);
                    continue;
                }
                out.insert(out.end(), v, v + 4);
                ++quads;
                epoch = std::min(epoch, v[0].epoch);
            }
            batch.firstQuad = first;
            batch.quads = quads;
            batch.epoch = epoch;
        }
        recording.vertices = std::move(out);
    }

    /// Leaves out what opaque quads drawn later hide: walking back from the last quad, it keeps
    /// for each column of the target the row from which every pixel down to the bottom is already
    /// covered, and cuts each upright quad off there (a wide one band by band). Whatever blend an
    /// earlier quad has, an opaque one drawn without blending over it replaces its pixels.
    void leaveOutHidden() {
        const int x0 = target.clipX, width = target.clipWidth;
        const int bottom = target.clipY + target.clipHeight;
        if (width <= 0 || std::ranges::none_of(recording.batches, [&](const Batch& b) {
                return b.quads > 0 && b.blend == BlendMode::normal;
            })) {
            return;
        }
        std::vector<int> covered(std::size_t(width), bottom);
        // The pixel centres inside [from, to): from the first to one past the last.
        const auto centres = [](double from, double to) {
            return std::pair{int(std::ceil(from - 0.5)), int(std::ceil(to - 0.5))};
        };
        std::vector<Vertex> kept;
        std::vector<std::pair<std::size_t, int>> counts;
        for (std::size_t b = recording.batches.size(); b-- > 0;) {
            const Batch& batch = recording.batches[b];
            const std::size_t before = kept.size();
            for (int q = batch.firstQuad + batch.quads; q-- > batch.firstQuad;) {
                const Vertex* v = &recording.vertices[std::size_t(q) * 4];
                if (!upright(v)) {
                    kept.insert(kept.end(), std::make_reverse_iterator(v + 4),
                                std::make_reverse_iterator(v));
                    continue;
                }
                const double left = std::min(v[0].x, v[1].x), right = std::max(v[0].x, v[1].x);
                const double top = std::min(v[0].y, v[3].y), low = std::max(v[0].y, v[3].y);
                const auto [c0, c1] = centres(left, right);
                const auto [r0, r1] = centres(top, low);
                const int from = std::max(c0 - x0, 0), to = std::min(c1 - x0, width);
                if (from >= to || r0 >= r1) {
                    continue;
                }
                // Wide quads in bands, so that a gap in front hides only its own band's rows.
                // A textured quad is left out whole or kept whole: cut, the software renderer
                // samples its sharp texels up to a few levels apart.
                const bool textured = batch.texture != white;
                const int band = right - left > 2 * MASK_BAND && !textured ? MASK_BAND : to - from;
                std::vector<std::array<Vertex, 4>> parts;
                for (int start = from; start < to; start += band) {
                    const int end = std::min(start + band, to);
                    const int cut =
                        *std::max_element(covered.begin() + start, covered.begin() + end);
                    if (cut <= r0) {
                        continue;
                    }
                    const double l = band == to - from ? left : std::max(left, double(start + x0));
                    const double r = band == to - from ? right : std::min(right, double(end + x0));
                    const double b2 = cut < r1 && !textured ? double(cut) : low;
                    if (l == left && r == right && b2 == low) {
                        parts.push_back({v[0], v[1], v[2], v[3]});
                        continue;
                    }
                    const auto across = [&](double x) {
                        return float((x - v[0].x) / (v[1].x - v[0].x));
                    };
                    const auto down = [&](double y) {
                        return float((y - v[0].y) / (v[3].y - v[0].y));
                    };
                    const float s0 = std::min(across(l), across(r)),
                                s1 = std::max(across(l), across(r));
                    const float t0 = std::min(down(top), down(b2)),
                                t1 = std::max(down(top), down(b2));
                    const auto at = [&](float s, float d) {
                        return between(between(v[0], v[1], s), between(v[3], v[2], s), d);
                    };
                    parts.push_back({at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)});
                }
                if ((int(v[0].flags) & QUAD_OPAQUE) != 0) {
                    for (int c = from; c < to; ++c) {
                        if (r1 >= covered[std::size_t(c)]) {
                            covered[std::size_t(c)] = std::min(covered[std::size_t(c)], r0);
                        }
                    }
                }
                for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
                    kept.insert(kept.end(), it->rbegin(), it->rend());
                }
            }
            counts.emplace_back(b, int((kept.size() - before) / 4));
        }
        // Back into drawing order: the quads were kept from the last, corners reversed too.
        std::reverse(kept.begin(), kept.end());
        int first = 0;
        for (auto it = counts.rbegin(); it != counts.rend(); ++it) {
            Batch& batch = recording.batches[it->first];
            batch.firstQuad = first;
            batch.quads = it->second;
            first += it->second;
        }
        recording.vertices = std::move(kept);
    }

    void ensureIndices(int quads) {
        if (quads <= indexedQuads) {
            return;
        }
        indexedQuads = std::max(quads, indexedQuads * 2);
        std::vector<GLuint> indices;
        indices.reserve(std::size_t(indexedQuads) * 6);
        for (GLuint q = 0; q < GLuint(indexedQuads); ++q) {
            for (GLuint corner : {0U, 1U, 2U, 0U, 2U, 3U}) {
                indices.push_back(q * 4 + corner);
            }
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }

    /// Sends the recording to the target, cleared first when asked.
    void flush(bool clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.size.width, target.size.height);
        if (clear) {
            glDisable(GL_SCISSOR_TEST);
            if (warmed < int(choosable().size())) {
                warm();
            }
            glClearColor(0, 0, 0, target.opaque ? 1 : 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (recording.batches.empty()) {
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(target.clipX, target.size.height - target.clipY - target.clipHeight,
                  target.clipWidth, target.clipHeight);
        std::vector<float> texels = foldRuns();
        foldIntoColours();
        if (options.specialise) {
            leaveOutHidden();
        }
        uploadRamp(std::move(texels));
        const int quads = int(recording.vertices.size() / 4);
        ensureIndices(quads);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(recording.vertices.size() * sizeof(Vertex)),
                     recording.vertices.data(), GL_STREAM_DRAW);
        mipmapShrunk();
        glEnable(GL_BLEND);
        bool blending = true;
        const Batch* previous = nullptr;
        const Program* inUse = nullptr;
        std::array<bool, Features::COUNT> prepared{};
        const float runs = float(recording.runs.size());
        for (const Batch& batch : recording.batches) {
            if (previous == nullptr || previous->texture != batch.texture) {
                glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
                glBindTexture(GL_TEXTURE_2D, batch.texture);
            }
            if (previous == nullptr || previous->enlarged != batch.enlarged) {
                glBindSampler(TEXTURE_UNIT, batch.enlarged ? enlarging : 0);
            }
            if (previous == nullptr || previous->blend != batch.blend) {
                setBlend(batch.blend);
            }
            // The batch's quads in runs of the same flags, each with the program that they need.
            const int end = batch.firstQuad + batch.quads;
            for (int first = batch.firstQuad; first < end;) {
                const float flags = recording.vertices[std::size_t(first) * 4].flags;
                int last = first + 1;
                while (last < end && recording.vertices[std::size_t(last) * 4].flags == flags) {
                    ++last;
                }
                const int need = int(flags);
                // The masks that these quads still need, in the first slots.
                std::array<float, 9 * MASK_SLOTS> matrices{};
                int masks = 0;
                for (int i = 0; i < batch.maskCount; ++i) {
                    if ((need & (QUAD_WITHOUT_MASK << i)) != 0) {
                        continue;
                    }
                    const MaskSlot& mask = batch.masks[std::size_t(i)];
                    std::copy(mask.matrix.begin(), mask.matrix.end(), matrices.begin() + 9 * masks);
                    glActiveTexture(GL_TEXTURE0 + FIRST_MASK_UNIT + masks);
                    glBindTexture(GL_TEXTURE_2D, mask.texture);
                    glBindSampler(FIRST_MASK_UNIT + masks, mask.enlarged ? enlarging : 0);
                    ++masks;
                }
                const Features features{
                    .textured = batch.texture != white,
                    .masks = options.specialise || masks == 0 ? masks : Features::ANY_MASKS,
                    .folded = batch.run || batch.epoch < runs,
                    .edge = !options.specialise || (need & QUAD_EDGE) != 0};
                const Program& program = programFor(features);
                if (&program != inUse) {
                    program.use();
                    inUse = &program;
                    if (!prepared[std::size_t(features.index())]) {
                        prepared[std::size_t(features.index())] = true;
                        glUniform2f(program.target(), float(target.size.width),
                                    float(target.size.height));
                        glUniform1f(program.runs(), runs);
                    }
                }
                glUniform1i(program.multiply(), batch.blend == BlendMode::multiply ? 1 : 0);
                if (masks > 0) {
                    glUniform1i(program.maskCount(), masks);
                    glUniformMatrix3fv(program.maskMatrices(), MASK_SLOTS, GL_FALSE,
                                       matrices.data());
                }
                const bool blend = (need & QUAD_OPAQUE) == 0;
                if (blend != blending) {
                    blending = blend;
                    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
                }
                glDrawElements(
                    GL_TRIANGLES, (last - first) * 6, GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(std::size_t(first) * 6 * sizeof(GLuint)));
                ++current.drawCalls;
                first = last;
            }
            previous = &batch;
        }
        for (int unit = TEXTURE_UNIT; unit < FIRST_MASK_UNIT + MASK_SLOTS; ++unit) {
            glBindSampler(unit, 0);
        }
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
    }

    /// Makes the mipmaps of the textures and masks that this frame shrinks for the first time.
    void mipmapShrunk() {
        const auto need = [&](GLuint name, bool enlarged) {
            if (enlarged || !unmipped.contains(name)) {
                return;
            }
            unmipped.erase(name);
            glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
            glBindTexture(GL_TEXTURE_2D, name);
            glGenerateMipmap(GL_TEXTURE_2D);
            texParameters(true);
        };
        if (unmipped.empty()) {
            return;
        }
        for (const Batch& batch : recording.batches) {
            need(batch.texture, batch.enlarged);
            for (int i = 0; i < batch.maskCount; ++i) {
                need(batch.masks[i].texture, batch.masks[i].enlarged);
            }
        }
    }

    const Program& programFor(Features features) {
        auto& program = programs[std::size_t(features.index())];
        if (!program) {
            program = std::make_unique<Program>(features);
        }
        return *program;
    }

    /// The programs that the game's scenes draw with, made in the first frames (warm); any other
    /// is made when first needed. Each costs the software renderer about half a MiB of code.
    std::vector<Features> choosable() const {
        if (!options.specialise) {
            std::vector<Features> all;
            for (const int masks : {0, Features::ANY_MASKS}) {
                for (const bool textured : {false, true}) {
                    for (const bool folded : {false, true}) {
                        all.push_back({.textured = textured, .masks = masks, .folded = folded});
                    }
                }
            }
            return all;
        }
        std::vector<Features> all;
        for (const bool textured : {false, true}) {
            for (const int masks : {0, 1, 2}) {
                for (const bool edge : {false, true}) {
                    if (!textured || masks < 2) {
                        all.push_back({.textured = textured, .masks = masks, .edge = edge});
                    }
                }
                // A piece whose fold stays in its shader is turned or under a steep fold.
                all.push_back({.textured = textured, .masks = masks, .folded = true});
            }
        }
        return all;
    }

    /// Makes the next few programs of choosable() and draws one pixel with each, blended and
    /// (where it may be) not, before a frame that clears it: a software renderer builds the code
    /// of a program's pixels at its first draw, which would otherwise fall in whichever frame
    /// first shows such a piece. A few a frame, so that the first frame comes soon; all are made
    /// long before the title page shows, and a program needed sooner is made when it is.
    void warm() {
        const std::vector<Features> all = choosable();
        const auto next = std::min(all.size(), std::size_t(warmed + WARMED_A_FRAME));
        std::array<Vertex, 4> quad{};
        const std::array<std::array<float, 2>, 4> at{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
        for (std::size_t i = 0; i < quad.size(); ++i) {
            quad[i] = {.x = at[i][0],
                       .y = at[i][1],
                       .localX = at[i][0] - 0.5F,
                       .localY = at[i][1] - 0.5F,
                       .a = 1,
                       .halfWidth = 0.5F,
                       .halfHeight = 0.5F,
                       .epoch = NEVER_FOLDED,
                       .run = -1,
                       .u1 = 1,
                       .v1 = 1};
        }
        ensureIndices(1);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof quad), quad.data(), GL_STREAM_DRAW);
        for (int unit = TEXTURE_UNIT; unit <= RAMP_UNIT; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, white);
        }
        setBlend(BlendMode::normal);
        for (; std::size_t(warmed) < next; ++warmed) {
            const Features& features = all[std::size_t(warmed)];
            const Program& program = programFor(features);
            program.use();
            glUniform2f(program.target(), float(target.size.width), float(target.size.height));
            glUniform1i(program.maskCount(), std::max(features.masks, 0));
            for (const bool blend : {true, false}) {
                if (!blend && (features.edge || features.masks != 0 || features.textured)) {
                    continue;
                }
                blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
            }
        }
        glDisable(GL_BLEND);
    }

    void evictText() {
        for (auto it = lines.begin(); it != lines.end();) {
            if (it->second.lastUsed + TEXT_FRAMES_KEPT < frame) {
                glDeleteTextures(1, &it->second.texture);
                it = lines.erase(it);
            } else {
                ++it;
            }
        }
    }

    const TextEntry& line(const std::string& words, const std::string& family, double fontSize,
                          int pixels) {
        auto [it, fresh] = lines.try_emplace({words, family, pixels});
        TextEntry& entry = it->second;
        if (fresh && text) {
            const Pixels set = text(words, family, fontSize, pixels / fontSize);
            if (!set.empty() && set.width <= maxTextureSize && set.height <= maxTextureSize) {
                entry = {.texture = upload(set, false), .width = set.width, .height = set.height};
            }
        }
        entry.lastUsed = frame;
        return entry;
    }

    GlContext& context;
    Size content;
    LineRasteriser text;
    RendererOptions options;
    std::array<std::unique_ptr<Program>, Features::COUNT> programs;
    /// The quads of the piece being added.
    std::vector<Vertex> scratch;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, white = 0, ramp = 0;
    /// Takes the place of a texture's own sampling while it is drawn enlarged.
    GLuint enlarging = 0;
    int indexedQuads = 0;
    GLint maxTextureSize = 0;
    std::shared_ptr<Graveyard> graveyard = std::make_shared<Graveyard>();
    std::map<TextKey, TextEntry> lines;
    /// Textures without their mipmaps yet.
    std::set<GLuint> unmipped;
    /// Where each mask texture drawn has coverage.
    std::map<GLuint, MaskTops> tops;
    Target screen;
    Target target;
    Recording recording;
    /// What the ramp texture holds.
    std::vector<float> rampTexels;
    int rampWidth = 0;
    /// For the pieces drawn before each run: the fold of it and of the folded runs after it.
    std::vector<FactorRamp> folds;
    FrameStats current;
    FrameStats last;
    std::uint64_t frame = 0;
    /// The programs of choosable() made and drawn with so far.
    int warmed = 0;
};

Renderer::Renderer(GlContext& context, Size content, LineRasteriser text, RendererOptions options)
    : impl_(std::make_unique<Impl>(context, content, std::move(text), options)) {
    impl_->target = impl_->screen;
}

Renderer::~Renderer() = default;

void Renderer::prepareShrinking() {
    impl_->context.makeCurrent();
    // Widths and heights of 4 and of 3, a power of two and not.
    for (const auto& [width, height] : {std::pair{4, 4}, {3, 4}, {4, 3}, {3, 3}}) {
        const Pixels tiny{.width = width,
                          .height = height,
                          .rgba = std::vector<std::uint8_t>(std::size_t(width * height) * 4, 255)};
        const GLuint name = upload(tiny, true);
        glDeleteTextures(1, &name);
    }
    glFinish();
}

void Renderer::setContent(Size content) {
    impl_->content = content;
}

void Renderer::beginFrame() {
    Impl& m = *impl_;
    m.context.makeCurrent();
    m.bury();
    ++m.frame;
    m.evictText();
    m.screen = m.screenTarget();
    m.target = m.screen;
    m.recording = {};
    m.current = {};
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    m.context.makeCurrent();
    m.flush(true);
    m.last = m.current;
    m.recording = {};
}

void Renderer::finish() {
    impl_->context.makeCurrent();
    glFinish();
}

Pixels Renderer::readPixels() const {
    Impl& m = *impl_;
    m.context.makeCurrent();
    const PixelSize size = m.screen.size;
    Pixels out{.width = size.width, .height = size.height};
    std::vector<std::uint8_t> upward(std::size_t(size.width) * size.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, m.screen.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, upward.data());
    out.rgba.resize(upward.size());
    const std::size_t row = std::size_t(size.width) * 4;
    for (int y = 0; y < size.height; ++y) {
        std::copy_n(&upward[(size.height - 1 - y) * row], row, &out.rgba[y * row]);
    }
    return out;
}

std::optional<Pixels> Renderer::capture(Box area, const std::function<void(Canvas&)>& draw) {
    Impl& m = *impl_;
    m.context.makeCurrent();
    const double scale = m.screen.mapping.scale;
    const int width = int(std::ceil(area.width * scale - 1e-6));
    const int height = int(std::ceil(area.height * scale - 1e-6));
    if (width <= 0 || height <= 0 || width > m.maxTextureSize || height > m.maxTextureSize) {
        return std::nullopt;
    }
    GLuint colour = 0, framebuffer = 0;
    glGenTextures(1, &colour);
    glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    texParameters(false);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    std::optional<Pixels> result;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // A capture may come in the middle of a frame: keep the frame aside meanwhile.
        Recording frame = std::exchange(m.recording, {});
        const Target screen = std::exchange(
            m.target,
            Target{.framebuffer = framebuffer,
                   .size = {width, height},
                   .mapping = {.scale = scale, .offset = {-area.left * scale, -area.top * scale}},
                   .viewport = area,
                   .clipWidth = width,
                   .clipHeight = height,
                   .opaque = false});
        const FrameStats counted = m.current;
        draw(*this);
        m.flush(true);
        Pixels out{.width = width, .height = height};
        std::vector<std::uint8_t> upward(std::size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, upward.data());
        out.rgba.resize(upward.size());
        const std::size_t row = std::size_t(width) * 4;
        for (int y = 0; y < height; ++y) {
            std::copy_n(&upward[(height - 1 - y) * row], row, &out.rgba[y * row]);
        }
        result = std::move(out);
        m.current = counted;
        m.target = screen;
        m.recording = std::move(frame);
    }
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &colour);
    return result;
}

double Renderer::measureFill() {
    Impl& m = *impl_;
    m.context.makeCurrent();
    const PixelSize size = m.screen.size;
    GLuint colour = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width, size.height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

    Recording frame = std::exchange(m.recording, {});
    Target aside = m.screen;
    aside.framebuffer = framebuffer;
    aside.clipX = aside.clipY = 0;
    aside.clipWidth = size.width;
    aside.clipHeight = size.height;
    const Target screen = std::exchange(m.target, aside);
    const FrameStats counted = m.current;
    const PixelMapping& map = aside.mapping;
    const Box whole{-map.offset.x / map.scale, -map.offset.y / map.scale, size.width / map.scale,
                    size.height / map.scale};
    std::vector<double> samples;
    // The yardstick stays what it was: the general program's blended fill.
    const bool specialised = std::exchange(m.options.specialise, false);
    for (int i = 0; i < FILL_SAMPLES; ++i) {
        m.recording = {};
        m.add({.alpha = 0.5}, {.box = whole, .paint = Paint{200, 120, 40}, .gradientBox = whole});
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        m.flush(false);
        glFinish();
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    m.options.specialise = specialised;
    m.current = counted;
    m.target = screen;
    m.recording = std::move(frame);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    std::nth_element(samples.begin(), samples.begin() + FILL_SAMPLES / 2, samples.end());
    return samples[FILL_SAMPLES / 2];
}

void Renderer::setOptions(RendererOptions options) {
    impl_->options = options;
}

RendererOptions Renderer::options() const {
    return impl_->options;
}

const FrameStats& Renderer::stats() const {
    return impl_->last;
}

int Renderer::maxTextureSize() const {
    return impl_->maxTextureSize;
}

Box Renderer::viewport() const {
    return impl_->target.viewport;
}

double Renderer::pixelsPerUnit() const {
    return impl_->target.mapping.scale;
}

void Renderer::fillRect(const DrawState& state, Box box, double cornerRadius, const Paint& paint) {
    Impl& m = *impl_;
    if (m.options.foldMultiplyLayers && state.alpha > 0) {
        if (auto layer = fullScreenLayer(state, box, cornerRadius, paint, m.target.viewport)) {
            m.addLayer(*layer);
            return;
        }
    }
    m.add(state, {.transform = state.transform,
                  .box = box,
                  .radius = cornerRadius,
                  .paint = paint,
                  .gradientBox = box});
}

void Renderer::strokeRect(const DrawState& state, Box box, double cornerRadius, double width,
                          Color color) {
    if (width <= 0) {
        impl_->cull();
        return;
    }
    impl_->add(state, {.transform = state.transform,
                       .box = box,
                       .radius = cornerRadius,
                       .stroke = width,
                       .paint = color,
                       .gradientBox = box});
}

void Renderer::fillEllipse(const DrawState& state, Box box, const Paint& paint) {
    impl_->add(
        state,
        {.transform = state.transform, .box = box, .kind = 1, .paint = paint, .gradientBox = box});
}

void Renderer::strokeEllipse(const DrawState& state, Box box, double width, Color color) {
    if (width <= 0) {
        impl_->cull();
        return;
    }
    impl_->add(state, {.transform = state.transform,
                       .box = box,
                       .stroke = width,
                       .kind = 1,
                       .paint = color,
                       .gradientBox = box});
}

void Renderer::drawLine(const DrawState& state, Vec2 from, Vec2 to, double width, Color color) {
    const Vec2 along = to - from;
    const double length = along.length();
    if (length < TINY || width <= 0) {
        impl_->cull();
        return;
    }
    // Drawn as a rectangle lying along the line, in the line's own frame.
    const double cos = along.x / length, sin = along.y / length;
    const Box box{0, -width / 2, length, width};
    impl_->add(state,
               {.transform = state.transform * Transform{cos, sin, -sin, cos, from.x, from.y},
                .box = box,
                .paint = color,
                .gradientBox = box});
}

void Renderer::drawImage(const DrawState& state, const Texture& texture, Box source, Box box,
                         const Paint& tint) {
    Impl& m = *impl_;
    const GLuint name = m.textureOf(texture);
    if (name == 0 || source.width <= 0 || source.height <= 0) {
        m.cull();
        return;
    }
    const float w = float(texture.width()), h = float(texture.height());
    m.add(state, {.transform = state.transform,
                  .box = box,
                  .paint = tint,
                  .gradientBox = box,
                  .texture = name,
                  .source = {float(source.left) / w, float(source.top) / h,
                             float(source.right()) / w, float(source.bottom()) / h},
                  .texelsPerUnit = Vec2{source.width / std::max(box.width, TINY),
                                        source.height / std::max(box.height, TINY)}});
}

void Renderer::drawText(const DrawState& state, const TextLayout& layout, const Paint& paint) {
    Impl& m = *impl_;
    const Transform& t = state.transform;
    const double onScreen = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    const int pixels = int(std::lround(layout.fontSize * m.target.mapping.scale * onScreen));
    if (pixels < 1 || state.alpha <= 0) {
        m.cull(int(layout.lines.size()));
        return;
    }
    // Rasterised at a whole number of pixels; the box keeps the size that this gives.
    const double unitsPerPixel = layout.fontSize / pixels;
    const bool upright = std::abs(t.b) < TINY && std::abs(t.c) < TINY && t.a > 0 && t.d > 0;
    for (const TextLine& words : layout.lines) {
        const TextEntry& entry = m.line(words.text, layout.family, layout.fontSize, pixels);
        if (entry.texture == 0) {
            m.cull();
            continue;
        }
        Box box{layout.box.left + words.origin.x, layout.box.top + words.origin.y,
                entry.width * unitsPerPixel, entry.height * unitsPerPixel};
        if (upright) {
            // On whole pixels, so that the glyphs are not smeared between two.
            const Vec2 at = m.target.mapping.toPixels(t.apply({box.left, box.top}));
            const double scale = m.target.mapping.scale;
            box.left += (std::round(at.x) - at.x) / (scale * t.a);
            box.top += (std::round(at.y) - at.y) / (scale * t.d);
        }
        m.add(state, {.transform = t,
                      .box = box,
                      .paint = paint,
                      .gradientBox = layout.box,
                      .texture = entry.texture});
    }
}

} // namespace wobbletrek
