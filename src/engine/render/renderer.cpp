#include "engine/render/renderer.h"

#include "engine/display/fonts.h"
#include "engine/display/object.h"
#include "engine/render/gl.h"
#include "engine/render/multiply.h"
#include "engine/render/program.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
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
    friend bool operator==(const MaskSlot&, const MaskSlot&) = default;
};

/// Consecutive pieces that share a texture, a blend and masks: one draw call.
struct Batch {
    GLuint texture = 0;
    BlendMode blend = BlendMode::normal;
    int maskCount = 0;
    std::array<MaskSlot, MASK_SLOTS> masks{};
    int firstQuad = 0;
    int quads = 0;
    /// The lowest fold epoch of its pieces, and whether it draws a run of layers.
    float epoch = NEVER_FOLDED;
    bool run = false;

    bool sameState(const Batch& other) const {
        return texture == other.texture && blend == other.blend && maskCount == other.maskCount &&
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
    int run = -1;
};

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
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        programFor({});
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
        const GLuint name = upload(pixels, true);
        texture.resident = std::make_unique<GlTexture>(name, graveyard);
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
            const Transform toUv = Transform{1.0 / std::max(mask.image->width(), 1),  0, 0,
                                             1.0 / std::max(mask.image->height(), 1), 0, 0} *
                                   mask.contentToPixels * pixelToContent;
            slots[count++] = {.texture = name,
                              .matrix = {float(toUv.a), float(toUv.b), 0, float(toUv.c),
                                         float(toUv.d), 0, float(toUv.tx), float(toUv.ty), 1}};
        }
        return count;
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
        batch.maskCount = masksOf(state, batch.masks);
        const bool multiply = state.blend == BlendMode::multiply;
        const float epoch = multiply ? NEVER_FOLDED : float(recording.runs.size());
        const float halfWidth = float(std::max(hw * ppx, 1e-3));
        const float halfHeight = float(std::max(hh * ppy, 1e-3));
        const float radius = float(std::clamp(piece.radius * std::min(ppx, ppy), 0.0,
                                              double(std::min(halfWidth, halfHeight))));
        for (int i = 0; i < 4; ++i) {
            const Color c = paintAt(piece.paint, piece.gradientBox, corners[i]);
            const double a = std::min(state.alpha, 1.0);
            recording.vertices.push_back({.x = float(pixels[i].x),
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
                                          .unused = 0,
                                          .u0 = piece.source[0],
                                          .v0 = piece.source[1],
                                          .u1 = piece.source[2],
                                          .v1 = piece.source[3]});
        }
        if (recording.batches.empty() || !recording.batches.back().sameState(batch)) {
            batch.firstQuad = int(recording.vertices.size() / 4) - 1;
            recording.batches.push_back(batch);
        }
        Batch& joined = recording.batches.back();
        ++joined.quads;
        joined.epoch = std::min(joined.epoch, epoch);
        joined.run = joined.run || piece.run >= 0;
        if (state.blend == BlendMode::add) {
            recording.additive = true;
        }
        if (piece.run < 0) {
            recording.runOpen = false;
        }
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

    /// The factors of every run: its own, and the product of the folded ones from it on.
    void uploadRamps() {
        const auto& runs = recording.runs;
        if (runs.empty()) {
            return;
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
        for (std::size_t j = runs.size(); j-- > 0;) {
            FactorRamp own(size);
            for (const MultiplyLayer& layer : runs[j].layers) {
                own.multiply(layer, target.mapping);
            }
            if (runs[j].folded) {
                after.multiply(own);
            }
            put(4 * j, own.columns);
            put(4 * j + 1, own.rows);
            put(4 * j + 2, after.columns);
            put(4 * j + 3, after.rows);
        }
        glActiveTexture(GL_TEXTURE0 + RAMP_UNIT);
        glBindTexture(GL_TEXTURE_2D, ramp);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, GLsizei(runs.size() * 4), 0, GL_RGBA,
                     GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
            glClearColor(0, 0, 0, target.opaque ? 1 : 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (recording.batches.empty()) {
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(target.clipX, target.size.height - target.clipY - target.clipHeight,
                  target.clipWidth, target.clipHeight);
        uploadRamps();
        const int quads = int(recording.vertices.size() / 4);
        ensureIndices(quads);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(recording.vertices.size() * sizeof(Vertex)),
                     recording.vertices.data(), GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        const Batch* previous = nullptr;
        const Program* inUse = nullptr;
        std::array<bool, 8> prepared{};
        const float runs = float(recording.runs.size());
        for (const Batch& batch : recording.batches) {
            const Features features{.textured = batch.texture != white,
                                    .masked = batch.maskCount > 0,
                                    .folded = batch.run || batch.epoch < runs};
            const Program& program = programFor(features);
            if (&program != inUse) {
                program.use();
                inUse = &program;
                if (!prepared[features.index()]) {
                    prepared[features.index()] = true;
                    glUniform2f(program.target(), float(target.size.width),
                                float(target.size.height));
                    glUniform1f(program.runs(), runs);
                }
                glUniform1i(program.multiply(), batch.blend == BlendMode::multiply ? 1 : 0);
            }
            if (previous == nullptr || previous->texture != batch.texture) {
                glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
                glBindTexture(GL_TEXTURE_2D, batch.texture);
            }
            if (previous == nullptr || previous->blend != batch.blend) {
                setBlend(batch.blend);
                glUniform1i(program.multiply(), batch.blend == BlendMode::multiply ? 1 : 0);
            }
            if (batch.maskCount > 0) {
                glUniform1i(program.maskCount(), batch.maskCount);
                std::array<float, 9 * MASK_SLOTS> matrices{};
                for (int i = 0; i < batch.maskCount; ++i) {
                    std::copy(batch.masks[i].matrix.begin(), batch.masks[i].matrix.end(),
                              matrices.begin() + 9 * i);
                    glActiveTexture(GL_TEXTURE0 + FIRST_MASK_UNIT + i);
                    glBindTexture(GL_TEXTURE_2D, batch.masks[i].texture);
                }
                glUniformMatrix3fv(program.maskMatrices(), MASK_SLOTS, GL_FALSE, matrices.data());
            }
            glDrawElements(
                GL_TRIANGLES, batch.quads * 6, GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(std::size_t(batch.firstQuad) * 6 * sizeof(GLuint)));
            ++current.drawCalls;
            previous = &batch;
        }
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
    }

    const Program& programFor(Features features) {
        auto& program = programs[features.index()];
        if (!program) {
            program = std::make_unique<Program>(features);
        }
        return *program;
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
    std::array<std::unique_ptr<Program>, 8> programs;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, white = 0, ramp = 0;
    int indexedQuads = 0;
    GLint maxTextureSize = 0;
    std::shared_ptr<Graveyard> graveyard = std::make_shared<Graveyard>();
    std::map<TextKey, TextEntry> lines;
    Target screen;
    Target target;
    Recording recording;
    FrameStats current;
    FrameStats last;
    std::uint64_t frame = 0;
};

Renderer::Renderer(GlContext& context, Size content, LineRasteriser text, RendererOptions options)
    : impl_(std::make_unique<Impl>(context, content, std::move(text), options)) {
    impl_->target = impl_->screen;
}

Renderer::~Renderer() = default;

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
    m.current = counted;
    m.target = screen;
    m.recording = std::move(frame);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    std::nth_element(samples.begin(), samples.begin() + FILL_SAMPLES / 2, samples.end());
    return samples[FILL_SAMPLES / 2];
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
        ++impl_->current.pieces;
        ++impl_->current.culled;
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
        ++impl_->current.pieces;
        ++impl_->current.culled;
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
        ++impl_->current.pieces;
        ++impl_->current.culled;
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
        ++m.current.pieces;
        ++m.current.culled;
        return;
    }
    const float w = float(texture.width()), h = float(texture.height());
    m.add(state, {.transform = state.transform,
                  .box = box,
                  .paint = tint,
                  .gradientBox = box,
                  .texture = name,
                  .source = {float(source.left) / w, float(source.top) / h,
                             float(source.right()) / w, float(source.bottom()) / h}});
}

void Renderer::drawText(const DrawState& state, const TextLayout& layout, const Paint& paint) {
    Impl& m = *impl_;
    const Transform& t = state.transform;
    const double onScreen = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    const int pixels = int(std::lround(layout.fontSize * m.target.mapping.scale * onScreen));
    if (pixels < 1 || state.alpha <= 0) {
        m.current.pieces += int(layout.lines.size());
        m.current.culled += int(layout.lines.size());
        return;
    }
    // Rasterised at a whole number of pixels; the box keeps the size that this gives.
    const double unitsPerPixel = layout.fontSize / pixels;
    const bool upright = std::abs(t.b) < TINY && std::abs(t.c) < TINY && t.a > 0 && t.d > 0;
    for (const TextLine& words : layout.lines) {
        const TextEntry& entry = m.line(words.text, layout.family, layout.fontSize, pixels);
        if (entry.texture == 0) {
            ++m.current.pieces;
            ++m.current.culled;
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
