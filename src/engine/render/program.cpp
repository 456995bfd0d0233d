/*
 * Builds the renderer's GLSL program in a variant chosen by Features, and describes the vertex
 * layout it reads. The same two sources serve each variant: a generated head of defines switches
 * texturing, masks, edge smoothing and folded multiply factors in or out. Positions arrive in
 * target pixels, and the fragment stage scales the vertex colour step by step by coverage,
 * texture, masks and ramp. Sampler units are fixed at construction, while the locations of the
 * other uniforms are kept for later use.
 */
#include "engine/render/program.h"

#include "engine/render/context.h"

#include <cstddef>
#include <string>

namespace wobbletrek {
namespace {

// Positions count from the top left with y down, and GL's clip space has y up, hence the flip: on
// an 800x600 target, (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1). The flat outputs are
// not interpolated, so they must be the same at all corners of a shape. The mask array is left out
// when SLOTS is 0, as GLSL has no arrays of length zero.
constexpr const char* VERTEX = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_misc;
layout(location = 5) in vec4 a_source;

uniform vec2 u_target;
uniform mat3 u_maskMatrix[4];

out vec2 v_local;
out vec4 v_color;
#if SLOTS > 0
out vec2 v_mask[SLOTS];
#endif
flat out vec4 v_shape;
flat out vec4 v_misc;
flat out vec4 v_source;

void main() {
    gl_Position = vec4(a_position.x / u_target.x * 2.0 - 1.0,
                       1.0 - a_position.y / u_target.y * 2.0, 0.0, 1.0);
    v_local = a_local;
    v_color = a_color;
    v_shape = a_shape;
    v_misc = a_misc;
    v_source = a_source;
#if SLOTS > 0
    for (int i = 0; i < SLOTS; ++i) {
        v_mask[i] = (u_maskMatrix[i] * vec3(a_position, 1.0)).xy;
    }
#endif
}
)";

// Edges are smoothed over one pixel: the distance field is in pixels, so its coverage is the part
// of a pixel-wide box filter that falls inside.
constexpr const char* FRAGMENT = R"(
precision highp float;
precision highp int;

in vec2 v_local;
in vec4 v_color;
#if SLOTS > 0
in vec2 v_mask[SLOTS];
#endif
flat in vec4 v_shape;
flat in vec4 v_misc;
flat in vec4 v_source;

uniform sampler2D u_texture;
uniform sampler2D u_mask0;
uniform sampler2D u_mask1;
uniform sampler2D u_mask2;
uniform sampler2D u_mask3;
uniform highp sampler2D u_ramp;
uniform vec2 u_target;
uniform int u_maskCount;
uniform int u_multiply;
uniform float u_runs;

out vec4 o_color;

float roundedBox(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float ellipse(vec2 p, vec2 r) {
    float k0 = length(p / r);
    float k1 = length(p / (r * r));
    return k1 < 1e-6 ? -min(r.x, r.y) : k0 * (k0 - 1.0) / k1;
}

// Outside the mask's edges nothing shows; the edges themselves are smoothed too.
float maskCoverage(sampler2D mask, vec2 uv) {
    vec2 step_ = max(fwidth(uv), vec2(1e-6));
    vec2 inside = clamp(min(uv, 1.0 - uv) / step_ + 0.5, 0.0, 1.0);
    return texture(mask, uv).a * inside.x * inside.y;
}

vec3 rampAt(int row) {
    ivec2 pixel = ivec2(gl_FragCoord.x, u_target.y - gl_FragCoord.y);
    return texelFetch(u_ramp, ivec2(pixel.x, row), 0).rgb *
           texelFetch(u_ramp, ivec2(pixel.y, row + 1), 0).rgb;
}

void main() {
#if EDGE
    float d = v_misc.x < 0.5 ? roundedBox(v_local, v_shape.xy, v_shape.z)
                             : ellipse(v_local, v_shape.xy);
    if (v_shape.w > 0.0) {
        d = abs(d) - 0.5 * v_shape.w;
    }
    float coverage = clamp(0.5 - d, 0.0, 1.0);

    vec4 c = v_color * coverage;
#else
    vec4 c = v_color;
#endif
#if TEXTURED
    vec2 share = clamp(v_local / (2.0 * v_shape.xy) + 0.5, 0.0, 1.0);
    vec2 texel = 0.5 / vec2(textureSize(u_texture, 0));
    vec2 low = min(v_source.xy, v_source.zw) + texel;
    vec2 high = max(low, max(v_source.xy, v_source.zw) - texel);
    c *= texture(u_texture, clamp(mix(v_source.xy, v_source.zw, share), low, high));
#endif
#if MASKS < 0
    if (u_maskCount > 0) c *= maskCoverage(u_mask0, v_mask[0]);
    if (u_maskCount > 1) c *= maskCoverage(u_mask1, v_mask[1]);
    if (u_maskCount > 2) c *= maskCoverage(u_mask2, v_mask[2]);
    if (u_maskCount > 3) c *= maskCoverage(u_mask3, v_mask[3]);
#else
#if MASKS > 0
    c *= maskCoverage(u_mask0, v_mask[0]);
#endif
#if MASKS > 1
    c *= maskCoverage(u_mask1, v_mask[1]);
#endif
#if MASKS > 2
    c *= maskCoverage(u_mask2, v_mask[2]);
#endif
#if MASKS > 3
    c *= maskCoverage(u_mask3, v_mask[3]);
#endif
#endif
#if FOLDED
    if (v_misc.z >= 0.0) {
        c.rgb *= rampAt(4 * int(v_misc.z));
    } else if (v_misc.y < u_runs) {
        c.rgb *= rampAt(4 * int(v_misc.y) + 2);
    }
#endif
    o_color = u_multiply == 1 ? vec4(vec3(1.0 - c.a) + c.rgb, 1.0) : c;
}
)";

// The head goes in as the first of two strings because #version must come before everything else
// in a shader. Null lengths mean that both are zero-terminated. The caller owns the shader
// returned; one that fails is deleted here, after its log has been read.
GLuint compile(GLenum kind, const std::string& head, const char* body) {
    const GLuint shader = glCreateShader(kind);
    const char* parts[] = {head.c_str(), body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw GlUnavailable(std::string("OpenGL ES: the renderer's shader does not compile: ") +
                            log);
    }
    return shader;
}

} // namespace

// A negative masks value builds the variant that reads the number of masks from u_maskCount at
// draw time, with all MASK_SLOTS coordinates passed along. Otherwise the number is compiled in:
// masks = 2 gives SLOTS 2 and exactly two mask lookups, with no branch on the uniform.
Program::Program(Features features) {
    const int slots = features.masks < 0 ? MASK_SLOTS : features.masks;
    const auto define = [](const char* name, int value) {
        return std::string("#define ") + name + " " + std::to_string(value) + "\n";
    };
    // Switches are written as numbers, not merely defined, because the sources test their values
    // with #if. Both stages get the same head, so the outputs of one match the inputs of the
    // other.
    const std::string head = "#version 300 es\n" + define("TEXTURED", features.textured ? 1 : 0) +
                             define("MASKS", features.masks) + define("SLOTS", slots) +
                             define("FOLDED", features.folded ? 1 : 0) +
                             define("EDGE", features.edge ? 1 : 0);
    const GLuint vertex = compile(GL_VERTEX_SHADER, head, VERTEX);
    // With EDGE on, coverage is 0.5 - d clamped to 0..1, where d is the distance to the outline in
    // pixels, negative inside: d = -0.25 gives 0.75, and the outline itself 0.5. A positive
    // v_shape.w draws a stroke of that width centred on the outline instead of a filled shape.
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, head, FRAGMENT);
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion here and go when the program does, so nothing
    // else has to keep their names.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        // The destructor will not run once this constructor throws, so the program is deleted
        // first.
        glDeleteProgram(program_);
        throw GlUnavailable(std::string("OpenGL ES: the renderer's shader does not link: ") + log);
    }
    // glUniform1i writes to the program in use, so this one has to be bound before its samplers
    // are set.
    use();
    // A sampler holds a texture unit's number, which the program remembers, so this is done once.
    // Variants without a given sampler report location -1, which GL ignores, so no check of
    // features is needed. The shader keeps its lookups half a texel inside the source rectangle,
    // so that linear filtering does not pick up neighbouring pixels.
    glUniform1i(glGetUniformLocation(program_, "u_texture"), TEXTURE_UNIT);
    for (int i = 0; i < MASK_SLOTS; ++i) {
        const std::string name = "u_mask" + std::to_string(i);
        glUniform1i(glGetUniformLocation(program_, name.c_str()), FIRST_MASK_UNIT + i);
    }
    // Each ramp fills two rows of this texture, column factors and then row factors. A v_misc.z of
    // 1 reads rows 4 and 5; when it is negative, a v_misc.y of 1 below u_runs reads rows 6 and 7
    // instead.
    glUniform1i(glGetUniformLocation(program_, "u_ramp"), RAMP_UNIT);
    target_ = glGetUniformLocation(program_, "u_target");
    maskCount_ = glGetUniformLocation(program_, "u_maskCount");
    maskMatrices_ = glGetUniformLocation(program_, "u_maskMatrix");
    // At 1, the shader puts out 1 - a + c with alpha 1, a factor for the colour underneath: where
    // alpha is 0 it gives white, which leaves that colour unchanged.
    multiply_ = glGetUniformLocation(program_, "u_multiply");
    runs_ = glGetUniformLocation(program_, "u_runs");
}

Program::~Program() {
    glDeleteProgram(program_);
}

// Records the layout in the vertex array that is bound, reading from the buffer bound to
// GL_ARRAY_BUFFER, so both must be bound before the call.
void Program::describeVertices() {
    struct Input {
        GLuint location;
        GLint floats;
        std::size_t offset;
    };
    // Locations and float counts must agree with the layout lines in VERTEX. Each entry names only
    // the first field and reads the floats that follow it, so the order of fields in Vertex
    // matters: location 3 takes four floats from halfWidth on as a_shape.
    constexpr Input inputs[] = {
        {0, 2, offsetof(Vertex, x)},    {1, 2, offsetof(Vertex, localX)},
        {2, 4, offsetof(Vertex, r)},    {3, 4, offsetof(Vertex, halfWidth)},
        {4, 4, offsetof(Vertex, kind)}, {5, 4, offsetof(Vertex, u0)},
    };
    for (const Input& input : inputs) {
        glEnableVertexAttribArray(input.location);
        // With a buffer bound, GL takes the pointer argument as a byte offset into it, hence the
        // cast.
        glVertexAttribPointer(input.location, input.floats, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(input.offset));
    }
}

} // namespace wobbletrek
