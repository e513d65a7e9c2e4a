/*
 * Draws display lists with OpenGL ES 2 into the window's framebuffer or an offscreen target. A
 * render marks the items hidden behind opaque rectangles, turns the others into vertices grouped
 * in batches, uploads them all at once and then replays the batches in list order, skipping some
 * GL state that is already set. Colours are premultiplied in textures and vertices alike; the
 * shaders and blend functions rely on that, and reading back undoes it. Shader programs are built
 * on first use, cached under a string key and dropped together when the effect definitions change.
 * The GL calls, those of the destructor included, need the context to be current.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/log.h"
#include "platform/display/display.h"
#include "platform/render/renderer_impl.h"

#ifndef HW_SOURCE_ASSETS
// The starting value of the renderer's resource directory, unless the build defines another.
#define HW_SOURCE_ASSETS "assets"
#endif

namespace platform::render {
namespace {

// Attribute locations shared by all programs: build binds the names to these numbers before
// linking, so render can set up one vertex layout without asking each program.
enum Attr : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2, kUserData = 3, kBoxCoord = 4 };

// build inserts the HW_MASKS define after the #version line. hw_texelSize carries an explicit
// precision because both stages declare it, and GLSL ES refuses to link a uniform whose precision
// differs between them.
const char* const kVertexPrelude = R"(#version 100
precision highp float;
attribute vec2 a_position;
attribute vec3 a_texCoord;
attribute vec4 a_color;
attribute vec4 a_userData;
attribute vec2 a_boxCoord;
uniform vec4 u_viewport;
uniform mediump vec4 hw_texelSize;
#if HW_MASKS > 0
uniform vec3 u_maskU[HW_MASKS];
uniform vec3 u_maskV[HW_MASKS];
varying vec2 v_mask0;
#endif
#if HW_MASKS > 1
varying vec2 v_mask1;
#endif
#if HW_MASKS > 2
varying vec2 v_mask2;
#endif
varying vec3 v_texCoord;
varying vec4 v_color;
varying vec4 v_userData;
varying vec2 v_boxCoord;
vec2 hw_texCoord;
vec4 hw_userData;
)";

// The texture coordinate arrives as (u*q, v*q, q). It is divided for hw_vertex, which sees plain
// coordinates, and multiplied again so that the fragment stage can divide per pixel; colour gets
// the same weight. User data needs none, as all vertices of an item carry the same values. Mask
// coordinates come from the position hw_vertex returns, so a mask stays in place while an effect
// moves the picture.
const char* const kVertexMain = R"(
void main() {
    hw_texCoord = a_texCoord.xy / a_texCoord.z;
    hw_userData = a_userData;
    vec2 p = hw_vertex(a_position);
    v_texCoord = vec3(hw_texCoord * a_texCoord.z, a_texCoord.z);
    v_color = a_color * a_texCoord.z;
    v_userData = a_userData;
    v_boxCoord = a_boxCoord;
#if HW_MASKS > 0
    v_mask0 = vec2(dot(u_maskU[0], vec3(p, 1.0)), dot(u_maskV[0], vec3(p, 1.0)));
#endif
#if HW_MASKS > 1
    v_mask1 = vec2(dot(u_maskU[1], vec3(p, 1.0)), dot(u_maskV[1], vec3(p, 1.0)));
#endif
#if HW_MASKS > 2
    v_mask2 = vec2(dot(u_maskU[2], vec3(p, 1.0)), dot(u_maskV[2], vec3(p, 1.0)));
#endif
    gl_Position = vec4(p * u_viewport.xy + u_viewport.zw, 0.0, 1.0);
}
)";

const char* const kDefaultVertex = "vec2 hw_vertex(vec2 position) { return position; }\n";

const char* const kFragmentPrecision = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
)";

// hw_texture gives transparent black outside 0..1, where plain sampling would repeat the edge
// pixels because of the clamped wrap mode. hw_mask gives 0 there, so a mask hides whatever lies
// beyond its picture. A mask counts by luminance; its texture is premultiplied, so its transparent
// parts hide too.
const std::string kFragmentPrelude = std::string(kFragmentPrecision) + R"(uniform sampler2D u_texture;
uniform mediump vec4 hw_texelSize;
#if HW_MASKS > 0
uniform sampler2D u_mask0;
varying vec2 v_mask0;
#endif
#if HW_MASKS > 1
uniform sampler2D u_mask1;
varying vec2 v_mask1;
#endif
#if HW_MASKS > 2
uniform sampler2D u_mask2;
varying vec2 v_mask2;
#endif
varying vec3 v_texCoord;
varying vec4 v_color;
varying vec4 v_userData;
varying vec2 v_boxCoord;
vec4 hw_color;
vec4 hw_userData;
vec2 hw_boxCoord;
float hw_luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec4 hw_texture(vec2 uv) {
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return vec4(0.0);
    return texture2D(u_texture, uv);
}
float hw_mask(sampler2D m, vec2 uv) {
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 0.0;
    return hw_luminance(texture2D(m, uv).rgb);
}
)";

// Dividing by the interpolated q undoes the vertex weights and gives perspective-correct values.
// The mask factors scale all four channels, which is right for the premultiplied colour that
// hw_fragment has to return.
const char* const kFragmentMain = R"(
void main() {
    float q = v_texCoord.z;
    hw_color = v_color / q;
    hw_userData = v_userData;
    hw_boxCoord = v_boxCoord / q;
    vec4 c = hw_fragment(v_texCoord.xy / q);
#if HW_MASKS > 0
    c *= hw_mask(u_mask0, v_mask0);
#endif
#if HW_MASKS > 1
    c *= hw_mask(u_mask1, v_mask1);
#endif
#if HW_MASKS > 2
    c *= hw_mask(u_mask2, v_mask2);
#endif
    gl_FragColor = c;
}
)";

const char* const kDefaultFragment =
    "vec4 hw_fragment(vec2 uv) { return texture2D(u_texture, uv) * hw_color; }\n";

// Most of a frame's pixels are sprites with nothing on them: texture times colour, with no
// per-pixel division, masks or effect code (the software renderer pays for every instruction).
const char* const kPlainVertex = R"(#version 100
precision highp float;
attribute vec2 a_position;
attribute vec3 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_viewport;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_texCoord.xy / a_texCoord.z;
    v_color = a_color;
    gl_Position = vec4(a_position * u_viewport.xy + u_viewport.zw, 0.0, 1.0);
}
)";

const std::string kPlainFragment = std::string(kFragmentPrecision) + R"(uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }
)";

std::string paramDeclarations(const EffectDefinition* def) {
    std::string s;
    if (!def) return s;
    static const char* const slots[] = {"x", "y", "z", "w"};
    int slot = 0;
    for (const EffectParam& p : def->params) {
        const std::string n = glslName(p.name);
        if (p.perVertex) {
            // Per-vertex parameters take x, y, z, w in the order of def->params: the first two
            // become hw_userData.x and hw_userData.y. build collects them in the same order and
            // render fills the four floats by it, so the three places must agree.
            s += "#define " + n + " hw_userData." + slots[slot++] + "\n";
            continue;
        }
        const char* type = p.components == 1   ? "float"
                           : p.components == 2 ? "vec2"
                           : p.components == 3 ? "vec3"
                           : p.components == 4 ? "vec4"
                                               : "mat4";
        // These lines go into both stages, whose default float precision can differ; the explicit
        // mediump keeps the two declarations equal so the program links.
        s += std::string("uniform mediump ") + type + " " + n + ";\n";
    }
    return s;
}

GLuint compile(GLenum type, const std::string& src, std::string& log) {
    GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        // At least one byte, so the string is valid even when the driver reports no log. The
        // reported length counts the closing zero, which c_str() drops below.
        std::string l(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(sh, len, nullptr, l.data());
        // Appended and not assigned, because build passes one string through both stages.
        log += (type == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + std::string(l.c_str());
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

// Clamps before multiplying, so no channel exceeds the alpha: (1, 0.5, 0, 0.5) becomes (0.5, 0.25,
// 0, 0.5).
void premultipliedColor(const Color& c, float out[4]) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    out[0] = std::clamp(c.r, 0.0f, 1.0f) * a;
    out[1] = std::clamp(c.g, 0.0f, 1.0f) * a;
    out[2] = std::clamp(c.b, 0.0f, 1.0f) * a;
    out[3] = a;
}

// Zero when the two vectors are parallel; applied to the diagonals of a quad it gives twice the
// signed area.
double cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Projective weights for the corners of a convex quad: texture coordinates interpolated with them
// follow the quad's perspective, so both triangles agree along the diagonal.
std::array<float, 4> quadWeights(const std::array<Vertex, 4>& v) {
    std::array<float, 4> q{1, 1, 1, 1};
    const double ex = v[2].x - v[0].x, ey = v[2].y - v[0].y;  // diagonal 0 -> 2
    const double fx = v[3].x - v[1].x, fy = v[3].y - v[1].y;  // diagonal 1 -> 3
    const double d = cross2(ex, ey, fx, fy);
    // Parallel diagonals have no crossing point to divide by, so the weights stay even.
    if (std::abs(d) < 1e-9) return q;
    const double gx = v[1].x - v[0].x, gy = v[1].y - v[0].y;
    // t and s tell how far along each diagonal the two cross, and a corner weighs more the nearer
    // the crossing lies to the opposite one. A rectangle has t = s = 0.5 and four weights of 2.
    // The trapezoid (1,0) (2,0) (3,1) (0,1) has t = s = 0.25: the corners of its short edge get
    // 1.33 and those of the edge three times as long get 4.
    const double t = cross2(gx, gy, fx, fy) / d;  // along 0 -> 2
    const double s = cross2(gx, gy, ex, ey) / d;  // along 1 -> 3
    // Written as a negated test so that NaN is caught as well. The margin also keeps the divisions
    // below away from zero.
    if (!(t > 1e-6 && t < 1 - 1e-6 && s > 1e-6 && s < 1 - 1e-6)) return q;  // not convex
    q[0] = static_cast<float>(1 / (1 - t));
    q[2] = static_cast<float>(1 / t);
    q[1] = static_cast<float>(1 / (1 - s));
    q[3] = static_cast<float>(1 / s);
    return q;
}

bool opaquePixels(const uint8_t* rgba, size_t bytes) {
    for (size_t i = 3; i < bytes; i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// Tells which items cannot produce a pixel. The quad test is negated so that NaN corners count as
// degenerate too; findHidden and render both skip on it, so they agree on what is drawn.
bool degenerate(const DrawItem& it) {
    if (it.isMesh()) return it.indices.size() < 3;
    const auto& q = it.quad;
    const double area = cross2(q[2].x - q[0].x, q[2].y - q[0].y, q[3].x - q[1].x, q[3].y - q[1].y);
    return !(std::abs(area) > 1e-12);
}

void setBlend(BlendMode m) {
    switch (m) {
        case BlendMode::Add: glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Multiply:
            glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Screen: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Normal: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

// Decides whether two items can share one draw call. It compares the resolved values, so different
// instances match when their numbers are the same. Per-vertex parameters are left out because they
// travel in the vertices and may differ within a batch.
bool sameUniforms(const Program* p, const EffectInstance* a, const EffectInstance* b) {
    if (a == b || p->uniforms.empty()) return true;
    for (const Program::Uniform& u : p->uniforms) {
        const std::vector<float>* va = a ? a->get(u.param->name) : nullptr;
        const std::vector<float>* vb = b ? b->get(u.param->name) : nullptr;
        if (va == vb) continue;
        if (effectValue(*u.param, va) != effectValue(*u.param, vb)) return false;
    }
    return true;
}

// An opaque, upright rectangle drawn normally: nothing under it shows.
bool opaqueCover(const DrawItem& it, const Texture* tex) {
    if (it.isMesh() || (it.effect && !it.effect->name.empty()) || it.maskCount > 0 || it.blend != BlendMode::Normal)
        return false;
    // Goes by the texture's recorded flag, so no pixels are looked at while drawing.
    if (!tex || !tex->opaque) return false;
    const auto& q = it.quad;
    // Corners run around the rectangle: 0 and 1 share a horizontal edge, 2 and 3 the other. The
    // comparison is exact, so even a slight turn disqualifies the item.
    if (q[0].y != q[1].y || q[2].y != q[3].y || q[0].x != q[3].x || q[1].x != q[2].x) return false;
    return std::all_of(q.begin(), q.end(), [](const Vertex& v) { return v.color.a >= 1; });
}

// All four projective weights alike: an upright or turned rectangle or a parallelogram, whose
// texture coordinates need no division per pixel.
bool evenWeights(const std::array<float, 4>& q) { return q[0] == q[1] && q[1] == q[2] && q[2] == q[3]; }

}  // namespace

// Maps content units to pixels with the origin at the top left. A content size of 0 or less counts
// as 1 to avoid dividing by zero. With letterbox, 1024x768 content in a 1920x1080 frame scales by
// 1.40625 to 1440x1080, leaving bars of 240 pixels left and right; without it the two axes stretch
// separately.
Viewport viewportOf(const Frame& f) {
    Viewport v;
    const double cw = f.contentWidth > 0 ? f.contentWidth : 1, ch = f.contentHeight > 0 ? f.contentHeight : 1;
    if (f.letterbox) {
        const double s = std::min(f.width / cw, f.height / ch);
        v.scaleX = v.scaleY = s;
        v.width = cw * s;
        v.height = ch * s;
        v.x = (f.width - v.width) / 2;
        v.y = (f.height - v.height) / 2;
    } else {
        v.width = f.width;
        v.height = f.height;
        v.scaleX = f.width / cw;
        v.scaleY = f.height / ch;
    }
    return v;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    // Only the framebuffers go here; the textures behind them are in the textures map and go with
    // the next loop.
    for (auto& [id, t] : impl_->targets) glDeleteFramebuffers(1, &t.fbo);
    for (auto& [id, t] : impl_->textures) glDeleteTextures(1, &t.name);
    for (auto& [key, p] : impl_->programs)
        if (p.id) glDeleteProgram(p.id);
    if (impl_->vbo) glDeleteBuffers(1, &impl_->vbo);
    if (impl_->ibo) glDeleteBuffers(1, &impl_->ibo);
}

std::unique_ptr<Renderer> Renderer::create(std::string* error) {
    // glGetString returns null when no context is current, so this catches the mistake before any
    // GL object is made.
    if (!glGetString(GL_VERSION)) {
        if (error) *error = "no current OpenGL ES context";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& im = *r->impl_;
    im.resourceDir = HW_SOURCE_ASSETS;
    GLint range[2] = {0, 0}, precision = 0;
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    // A driver without highp in the fragment stage reports a precision of 0. The answer is also
    // put into the shared display capabilities for code outside the renderer.
    im.highp = precision > 0;
    display::gpuCaps().highPrecisionFragment = im.highp;
    glGenBuffers(1, &im.vbo);
    glGenBuffers(1, &im.ibo);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Items without a texture, or with an unknown one, sample this single white pixel, so one
    // shader serves plain colour as well. releaseTexture refuses to delete it.
    im.white = im.addTexture(1, 1, GL_RGBA, white, false);
    // Compiled up front because it is the fallback for failed effects; if it does not build,
    // nothing could be drawn. Returning here destroys r, which frees what was made so far.
    if (im.program(nullptr, 0) == nullptr) {
        if (error) *error = "the base shader does not compile on this driver";
        return nullptr;
    }
    return r;
}

// ---- textures ----

TextureId Renderer::Impl::addTexture(int w, int h, GLenum format, const void* data, bool smooth) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The callers treat 0 as "no texture", so a size the driver cannot hold is turned into a log
    // line and a 0 here, not a GL error.
    if (w <= 0 || h <= 0 || w > maxSize || h > maxSize) {
        logLine("texture " + std::to_string(w) + "x" + std::to_string(h) + " exceeds this driver's " +
                std::to_string(maxSize) + " pixels");
        return 0;
    }
    Texture t;
    t.width = w;
    t.height = h;
    t.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * (format == GL_LUMINANCE_ALPHA ? 2 : 4);
    // Render targets pass no data and so start as not opaque, whatever is drawn into them later;
    // findHidden then does not take them as covers. Two-channel textures do not count either.
    t.opaque = format == GL_RGBA && data && opaquePixels(static_cast<const uint8_t*>(data), t.bytes);
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    // Rows are packed without padding. GL's default of 4 would misread odd widths of two-byte
    // pixels: 3 pixels make a row of 6 bytes, where GL would expect 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    t.smooth = smooth;
    t.magNearest = !smooth;
    // ES 2 needs clamped wrapping for sizes that are not powers of two; with any other mode such a
    // texture is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const TextureId id = nextTexture++;
    textures.emplace(id, t);
    return id;
}

// Acts on whatever texture is bound to the active unit, so t must be bound there first. The last
// filter is remembered to save GL calls, and a texture created without smoothing stays on nearest
// whatever the caller asks.
void Renderer::Impl::magnify(Texture* t, bool nearest) {
    if (!t) return;
    nearest = nearest || !t->smooth;
    if (t->magNearest == nearest) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    t->magNearest = nearest;
}

const Texture* Renderer::Impl::texture(TextureId id) const {
    auto it = textures.find(id);
    return it == textures.end() ? nullptr : &it->second;
}

TextureId Renderer::createTexture(const Pixels& pixels, bool smooth) {
    if (pixels.empty()) return 0;
    // premultiply works in place, so the caller's straight-alpha pixels are copied first.
    Pixels p = pixels;
    premultiply(p);
    return impl_->addTexture(p.width, p.height, GL_RGBA, p.rgba.data(), smooth);
}

// Replaces the pixels, and the size if it differs, while the id and the GL name stay the same, so
// draw lists that use the id remain valid. The filters and wrap mode belong to the texture object
// and survive the upload.
bool Renderer::updateTexture(TextureId id, const Pixels& pixels) {
    auto it = impl_->textures.find(id);
    if (it == impl_->textures.end() || pixels.empty()) return false;
    Pixels p = pixels;
    premultiply(p);
    Texture& t = it->second;
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    t.width = p.width;
    t.height = p.height;
    t.bytes = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
    // Must follow the new pixels: a stale true would let findHidden drop items that show through.
    t.opaque = opaquePixels(p.rgba.data(), p.rgba.size());
    impl_->pixelsChanged(id, "updated");
    return true;
}

void Renderer::releaseTexture(TextureId id) {
    if (id == impl_->white) return;
    auto it = impl_->textures.find(id);
    if (it == impl_->textures.end()) return;
    glDeleteTextures(1, &it->second.name);
    impl_->textures.erase(it);
    impl_->contentVersion++;
    // Forgets cached images that refer to this texture; otherwise a later lookup would hand out an
    // id that no longer exists.
    std::erase_if(impl_->images, [id](const auto& kv) { return kv.second.texture == id; });
}

bool Renderer::textureSize(TextureId id, int& width, int& height) const {
    const Texture* t = impl_->texture(id);
    if (!t) return false;
    width = t->width;
    height = t->height;
    return true;
}

// An estimate from size and format. It includes the white pixel and the textures behind render
// targets, since they live in the same map.
size_t Renderer::textureBytes() const {
    size_t n = 0;
    for (const auto& [id, t] : impl_->textures) n += t.bytes;
    return n;
}

size_t Renderer::textureCount() const { return impl_->textures.size(); }

// ---- targets ----

TargetId Renderer::createTarget(int width, int height) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        logLine("render target " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
        return 0;
    }
    Impl::Target t;
    t.width = width;
    t.height = height;
    t.texture = impl_->addTexture(width, height, GL_RGBA, nullptr, true);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl_->textures[t.texture].name, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The window's framebuffer is bound again before the status is judged, so the failure path
    // leaves no deleted framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logLine("render target incomplete (status " + std::to_string(status) + ")");
        // Both halves are undone on failure, and the target gets no id.
        glDeleteFramebuffers(1, &t.fbo);
        releaseTexture(t.texture);
        return 0;
    }
    const TargetId id = impl_->nextTarget++;
    impl_->targets.emplace(id, t);
    return id;
}

TextureId Renderer::targetTexture(TargetId id) const {
    auto it = impl_->targets.find(id);
    return it == impl_->targets.end() ? 0 : it->second.texture;
}

void Renderer::destroyTarget(TargetId id) {
    auto it = impl_->targets.find(id);
    if (it == impl_->targets.end()) return;
    glDeleteFramebuffers(1, &it->second.fbo);
    // Copied out first, because erasing the entry invalidates it.
    const TextureId tex = it->second.texture;
    impl_->targets.erase(it);
    releaseTexture(tex);
}

// ---- programs ----

Program* Renderer::Impl::program(const EffectInstance* effect, int maskCount) {
    // All cached programs go at once when the effect definitions change. They hold pointers to
    // definitions and parameters, and basePrograms and plainProgram point into the programs map,
    // so all of these have to be reset together.
    if (programsVersion != effectsVersion()) {
        // An effect was (re)defined: keep the compiled ones whose definition is unchanged is not
        // worth the bookkeeping; effects are defined at start-up.
        for (auto& [key, p] : programs)
            if (p.id) glDeleteProgram(p.id);
        programs.clear();
        basePrograms.fill(nullptr);
        plainProgram = nullptr;
        programsVersion = effectsVersion();
    }
    if (!effect || effect->name.empty()) {
        // The mask count is the index here, so it must stay within the size of basePrograms.
        Program*& cached = basePrograms[static_cast<size_t>(maskCount)];
        if (!cached) {
            std::string key = "|";  // appended: GCC 12 warns falsely (-Wrestrict) on "|" + ...
            key += std::to_string(maskCount);
            auto it = programs.find(key);
            if (it == programs.end()) build(nullptr, maskCount, key, nullptr);
            Program& p = programs[key];
            // A failed base program is not cached as a pointer, but its entry stays in the map, so
            // later calls find it there and do not compile it again.
            cached = p.failed ? nullptr : &p;
        }
        return cached;
    }
    const EffectDefinition* def = nullptr;
    {
        def = findEffect(effect->name);
        // Logged once per name, as this runs for each drawn item. With def null the key below
        // equals the base program's key, so an unknown effect shares that program.
        if (!def) logOnce("effect:" + effect->name, "unknown effect '" + effect->name + "'; drawn without it");
    }
    std::string key = (def ? def->fullName() : std::string()) + "|" + std::to_string(maskCount);
    auto it = programs.find(key);
    if (it == programs.end()) {
        build(def, maskCount, key, nullptr);
        it = programs.find(key);
    }
    if (!it->second.failed) return &it->second;
    // An effect that does not compile falls back to the base program with the same number of
    // masks, so the item keeps its masks. The failed entry stays in the map and spares a compile
    // on later calls.
    if (def) return program(nullptr, maskCount);
    return nullptr;
}

Program* Renderer::Impl::plain() {
    // This check has to come first: after a change of effects plainProgram would point into a map
    // that is about to be cleared.
    if (programsVersion != effectsVersion()) program(nullptr, 0);  // drops the old programs
    if (!plainProgram) {
        auto it = programs.find("plain");
        Program* p = it != programs.end() ? &it->second : build(nullptr, 0, "plain", nullptr, true);
        // The base program draws the same picture, only slower, so a driver that rejects the short
        // shader loses nothing visible.
        plainProgram = p && !p->failed ? p : program(nullptr, 0);
    }
    return plainProgram;
}

Program* Renderer::Impl::build(const EffectDefinition* def, int maskCount, const std::string& key, std::string* log,
                               bool plain) {
    // Overwrites any entry under this key and fills it in place. On failure the entry remains,
    // marked failed, and the result is nullptr; callers tell "tried and failed" from "not tried"
    // by looking in the map.
    Program& p = programs[key];
    p = Program{};
    p.effect = def;
    const std::string defines = "#define HW_MASKS " + std::to_string(maskCount) + "\n";
    const std::string params = paramDeclarations(def);
    const auto withDefines = [&](const std::string& prelude) {
        // "#version" must stay the first line.
        std::string s = prelude;
        const size_t eol = s.find('\n') + 1;
        s.insert(eol, defines);
        return s;
    };
    // Order matters: prelude, then parameter declarations, then the effect's own function, then
    // the main that calls it. Each part uses names declared by the ones before it. An effect may
    // supply just one stage; the other gets the default function.
    const std::string vs = plain ? std::string(kPlainVertex)
                                 : withDefines(kVertexPrelude) + params +
                                       (def && !def->vertex.empty() ? def->vertex : std::string(kDefaultVertex)) +
                                       "\n" + kVertexMain;
    const std::string fs = plain ? kPlainFragment
                                 : withDefines(kFragmentPrelude) + params +
                                       (def && !def->fragment.empty() ? def->fragment : std::string(kDefaultFragment)) +
                                       "\n" + kFragmentMain;
    std::string errors;
    GLuint v = compile(GL_VERTEX_SHADER, vs, errors);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, errors);
    GLuint prog = 0;
    if (v && f) {
        prog = glCreateProgram();
        glAttachShader(prog, v);
        glAttachShader(prog, f);
        // Locations take effect only at link time, so these calls must stay before glLinkProgram.
        // Binding a name the shader does not have, as with the plain program, is allowed.
        glBindAttribLocation(prog, kPosition, "a_position");
        glBindAttribLocation(prog, kTexCoord, "a_texCoord");
        glBindAttribLocation(prog, kColor, "a_color");
        glBindAttribLocation(prog, kUserData, "a_userData");
        glBindAttribLocation(prog, kBoxCoord, "a_boxCoord");
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
            std::string l(static_cast<size_t>(std::max(len, 1)), '\0');
            glGetProgramInfoLog(prog, len, nullptr, l.data());
            errors += "link: " + std::string(l.c_str());
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    // GL keeps an attached shader until its program is deleted, so the program still works after
    // this.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!prog) {
        p.failed = true;
        const std::string name = def ? def->fullName() : std::string(plain ? "(plain shader)" : "(base shader)");
        // Logged once per name, even if the same effect fails again with another mask count.
        logOnce("compile:" + name, "effect '" + name + "' failed to compile; drawn without it: " + errors);
        if (log) *log = errors;
        return nullptr;
    }
    p.id = prog;
    p.viewport = glGetUniformLocation(prog, "u_viewport");
    p.texture = glGetUniformLocation(prog, "u_texture");
    p.texelSize = glGetUniformLocation(prog, "hw_texelSize");
    for (int i = 0; i < maskCount; ++i) {
        const std::string n = std::to_string(i);
        p.maskSampler[static_cast<size_t>(i)] = glGetUniformLocation(prog, ("u_mask" + n).c_str());
        p.maskU[static_cast<size_t>(i)] = glGetUniformLocation(prog, ("u_maskU[" + n + "]").c_str());
        p.maskV[static_cast<size_t>(i)] = glGetUniformLocation(prog, ("u_maskV[" + n + "]").c_str());
    }
    if (def)
        for (const EffectParam& ep : def->params) {
            if (ep.perVertex) {
                // Points into the definition, which is why program() throws everything away when
                // the definitions change.
                p.perVertex.push_back(&ep);
                continue;
            }
            const GLint loc = glGetUniformLocation(prog, glslName(ep.name).c_str());
            // The compiler may remove a uniform the code does not use, and its location is then
            // -1. Leaving it out saves setting it and keeps its value from splitting batches in
            // sameUniforms.
            if (loc >= 0) p.uniforms.push_back({&ep, loc});
        }
    // Sampler units never change, so they are set once: the picture on unit 0 and mask i on unit 1
    // + i, matching the binding in render.
    glUseProgram(prog);
    glUniform1i(p.texture, 0);
    for (int i = 0; i < maskCount; ++i) glUniform1i(p.maskSampler[static_cast<size_t>(i)], 1 + i);
    return &p;
}

bool Renderer::compileEffect(const std::string& name, std::string* log) {
    const EffectDefinition* def = findEffect(name);
    if (!def) {
        if (log) *log = "unknown effect '" + name + "'";
        return false;
    }
    EffectInstance e(name);
    Program* p = impl_->program(&e, 0);
    // program() hides failures by returning the base program, so a usable pointer proves nothing.
    // Only a matching definition shows that the effect itself compiled.
    if (p && p->effect == def) return true;
    if (log) {
        // Build again to hand back the compiler's words.
        const std::string key = "probe|" + name;
        // The compiler's text was not kept at the first failure. The separate key leaves the
        // cached entry alone, and it is erased again below.
        impl_->build(def, 0, key, log);
        if (impl_->programs[key].id) glDeleteProgram(impl_->programs[key].id);
        impl_->programs.erase(key);
    }
    return false;
}

bool Renderer::highPrecisionFragment() const { return impl_->highp; }

std::string Renderer::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

void Renderer::setBatching(bool on) { impl_->batching = on; }
// Switches both savings in render: the search for covered items and the short shader for plain
// sprites. The picture is meant to be the same either way, so turning it off helps to compare.
void Renderer::setShortcuts(bool on) { impl_->shortcuts = on; }
unsigned Renderer::contentVersion() const { return impl_->contentVersion; }

// contentVersion counts changes over all textures, and each texture remembers the count of its
// last change, so a caller can compare stamps to see what is newer. how is kept as a bare pointer
// and must outlive the texture; string literals do.
void Renderer::Impl::pixelsChanged(TextureId id, const char* how) {
    ++contentVersion;
    if (auto it = textures.find(id); it != textures.end()) {
        Texture* t = &it->second;
        t->changed = contentVersion;
        t->change = how;
    }
}

// An unknown id gives 0 and an empty text.
unsigned Renderer::pixelsChangedAt(TextureId id, const char** how) const {
    const Texture* t = impl_->texture(id);
    if (how) *how = t ? t->change : "";
    return t ? t->changed : 0;
}
const FrameStats& Renderer::stats() const { return impl_->stats; }
const std::vector<uint8_t>& Renderer::coveredItems() const { return impl_->hidden; }
// Runs the same search as render without drawing. The result refers to the renderer's own buffer,
// which the next render or findCovered overwrites.
const std::vector<uint8_t>& Renderer::findCovered(const DrawList& list, const Frame& frame) {
    impl_->findHidden(list, frame, viewportOf(frame));
    return impl_->hidden;
}

// ---- drawing ----

// Walks the list front to back, keeping the opaque rectangles met so far: an item whose pixels all
// lie inside one of them is overdrawn wholly and is not drawn. Pixels are counted by their centres
// (as the rasteriser does) with a margin for rounding: a cover counts only the pixels surely inside
// it, a covered item every pixel it might touch.
void Renderer::Impl::findHidden(const DrawList& list, const Frame& frame, const Viewport& vp) {
    // Sized before the early return, because render reads one entry per item even with shortcuts
    // off.
    hidden.assign(list.size(), 0);
    covers.clear();
    if (!shortcuts) return;
    // A 64th of a pixel. Leaning towards "not covered" costs an extra draw, while leaning the
    // other way would leave a hole.
    constexpr double kMargin = 1.0 / 64;
    // Each item is tested against every cover, so this bounds the work per item.
    constexpr size_t kMaxCovers = 16;
    // Edges are rounded to the nearest pixel in the same way as the scissor boxes in render, so
    // both agree on which pixels a clip lets through.
    const int vx0 = static_cast<int>(std::floor(vp.x + 0.5)), vy0 = static_cast<int>(std::floor(vp.y + 0.5));
    const int vx1 = static_cast<int>(std::floor(vp.x + vp.width + 0.5));
    const int vy1 = static_cast<int>(std::floor(vp.y + vp.height + 0.5));
    const auto px = [&](double x) { return vp.x + (x - frame.contentX) * vp.scaleX; };
    const auto py = [&](double y) { return vp.y + (y - frame.contentY) * vp.scaleY; };
    const auto area = [](const Cover& c) { return static_cast<double>(c.x1 - c.x0) * (c.y1 - c.y0); };
    // Later items are drawn on top, so the walk starts at the end and covers holds only rectangles
    // above the current item.
    for (size_t k = list.size(); k-- > 0;) {
        const DrawItem& it = list[k];
        if (degenerate(it)) continue;
        Cover clip{vx0, vy0, vx1, vy1};
        if (it.clipped) {
            clip.x0 = std::max(clip.x0, static_cast<int>(std::floor(px(it.clip.x) + 0.5)));
            clip.y0 = std::max(clip.y0, static_cast<int>(std::floor(py(it.clip.y) + 0.5)));
            clip.x1 = std::min(clip.x1, static_cast<int>(std::floor(px(it.clip.x + it.clip.w) + 0.5)));
            clip.y1 = std::min(clip.y1, static_cast<int>(std::floor(py(it.clip.y + it.clip.h) + 0.5)));
        }
        if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        const auto add = [&](const Vertex& v) {
            x0 = std::min(x0, px(v.x)), x1 = std::max(x1, px(v.x));
            y0 = std::min(y0, py(v.y)), y1 = std::max(y1, py(v.y));
        };
        if (it.isMesh())
            for (const Vertex& v : it.vertices) add(v);
        else
            for (const Vertex& v : it.quad) add(v);
        // Pixel i has its centre at i + 0.5, and the end is exclusive. An item from 10.5 to 20.5
        // may touch pixels 10 to 20, as centres 10.5 and 20.5 lie on its edges, which gives x0 =
        // ceil(9.98) = 10 and x1 = floor(20.02) + 1 = 21.
        const Cover touched{std::max(clip.x0, static_cast<int>(std::ceil(x0 - 0.5 - kMargin))),
                            std::max(clip.y0, static_cast<int>(std::ceil(y0 - 0.5 - kMargin))),
                            std::min(clip.x1, static_cast<int>(std::floor(x1 - 0.5 + kMargin)) + 1),
                            std::min(clip.y1, static_cast<int>(std::floor(y1 - 0.5 + kMargin)) + 1)};
        if (touched.x0 >= touched.x1 || touched.y0 >= touched.y1) continue;
        // One cover has to hold the item alone; two that only hide it together are not combined.
        const bool under = std::any_of(covers.begin(), covers.end(), [&](const Cover& c) {
            return c.x0 <= touched.x0 && c.y0 <= touched.y0 && c.x1 >= touched.x1 && c.y1 >= touched.y1;
        });
        if (under) {
            hidden[k] = 1;
            // A hidden item need not become a cover, since the one above it already hides at least
            // as much.
            continue;
        }
        if (!opaqueCover(it, texture(it.texture ? it.texture : white))) continue;
        // The strict counterpart of touched: the same 10.5 to 20.5 gives x0 = floor(10.02) + 1 =
        // 11 and x1 = ceil(19.98) = 20, leaving out both doubtful edge pixels.
        const Cover sure{std::max(clip.x0, static_cast<int>(std::floor(x0 - 0.5 + kMargin)) + 1),
                         std::max(clip.y0, static_cast<int>(std::floor(y0 - 0.5 + kMargin)) + 1),
                         std::min(clip.x1, static_cast<int>(std::ceil(x1 - 0.5 - kMargin))),
                         std::min(clip.y1, static_cast<int>(std::ceil(y1 - 0.5 - kMargin)))};
        if (sure.x0 >= sure.x1 || sure.y0 >= sure.y1) continue;
        if (covers.size() < kMaxCovers) {
            covers.push_back(sure);
            continue;
        }
        auto smallest = std::min_element(covers.begin(), covers.end(),
                                          [&](const Cover& a, const Cover& b) { return area(a) < area(b); });
        // With the list full, a larger rectangle takes the place of the smallest, as big covers
        // hide the most. Items already marked stay marked: what hid them is drawn anyway.
        if (area(*smallest) < area(sure)) *smallest = sure;
    }
}

void Renderer::render(const DrawList& list, const Frame& frame) {
    Impl& im = *impl_;
    im.stats = FrameStats{};
    GLuint fbo = 0;
    const bool offscreen = frame.target != 0;
    if (offscreen) {
        auto it = im.targets.find(frame.target);
        if (it == im.targets.end()) {
            logOnce("target", "render to an unknown target");
            return;
        }
        fbo = it->second.fbo;
    }
    if (frame.width <= 0 || frame.height <= 0) return;
    im.uploadDirtyPages();
    // Stamped on each render that gets this far, even with an empty list, so users of the target's
    // texture see it as changed.
    if (offscreen) im.pixelsChanged(im.targets.find(frame.target)->second.texture, "drawn into");

    const Viewport vp = viewportOf(frame);
    im.findHidden(list, frame, vp);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);

    // Offscreen targets are drawn top row first, so their textures read like image files; the
    // window's framebuffer has GL's bottom-left origin.
    const auto glScissor4 = [&](double x0, double y0, double x1, double y1) {
        // Edges are rounded, not sizes, so two clips that meet at 20.6 both use 21 and leave
        // neither gap nor overlap.
        const int ix0 = static_cast<int>(std::floor(x0 + 0.5)), ix1 = static_cast<int>(std::floor(x1 + 0.5));
        const int iy0 = static_cast<int>(std::floor(y0 + 0.5)), iy1 = static_cast<int>(std::floor(y1 + 0.5));
        const int w = std::max(0, ix1 - ix0), h = std::max(0, iy1 - iy0);
        // For the window, y counts from the bottom: in a frame 600 high, a box from 100 to 250
        // starts at 600 - 100 - 150 = 350.
        return std::array<int, 4>{ix0, offscreen ? iy0 : frame.height - iy0 - h, w, h};
    };
    const std::array<int, 4> viewBox = glScissor4(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height);

    if (frame.clear) {
        // glClear obeys the scissor. The first clear, without one, paints the letterbox bars
        // black; the second fills only the content area with the frame's colour.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        float c[4];
        premultipliedColor(frame.clearColor, c);
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewBox[0], viewBox[1], viewBox[2], viewBox[3]);
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glEnable(GL_SCISSOR_TEST);

    // Content to clip space.
    const float sx = static_cast<float>(2 * vp.scaleX / frame.width);
    const float sy = static_cast<float>(2 * vp.scaleY / frame.height) * (offscreen ? 1.0f : -1.0f);
    const float ox = static_cast<float>(2 * (vp.x - frame.contentX * vp.scaleX) / frame.width - 1);
    const float oyPix = static_cast<float>(2 * (vp.y - frame.contentY * vp.scaleY) / frame.height);
    const float oy = offscreen ? oyPix - 1 : 1 - oyPix;

    // Build the vertices and the batches.
    im.vertices.clear();
    im.indices.clear();
    im.batches.clear();
    for (size_t k = 0; k < list.size(); ++k) {
        const DrawItem& item = list[k];
        if (degenerate(item)) continue;
        if (im.hidden[k]) {
            im.stats.covered++;
            continue;
        }
        // Meshes get even weights and thus plain linear interpolation within each triangle.
        const std::array<float, 4> q = item.isMesh() ? std::array<float, 4>{1, 1, 1, 1} : quadWeights(item.quad);
        // The short shader divides by q at the vertices, which is exact only when all four weights
        // are equal, so perspective quads go through the base program.
        const bool plain = im.shortcuts && (!item.effect || item.effect->name.empty()) && item.maskCount == 0 &&
                           evenWeights(q);
        Program* prog = plain ? im.plain() : im.program(item.effect.get(), item.maskCount);
        if (!prog) continue;
        const Texture* tex = im.texture(item.texture ? item.texture : im.white);
        if (!tex) tex = im.texture(im.white);
        // An item without a texture ignores the flag, so it cannot split a batch of untextured
        // items.
        const bool magNearest = item.magNearest && item.texture;

        std::array<int, 4> box = viewBox;
        if (item.clipped) {
            const double x0 = vp.x + (item.clip.x - frame.contentX) * vp.scaleX;
            const double y0 = vp.y + (item.clip.y - frame.contentY) * vp.scaleY;
            std::array<int, 4> c = glScissor4(x0, y0, x0 + item.clip.w * vp.scaleX, y0 + item.clip.h * vp.scaleY);
            // The clip is cut to the content area, so clipped items cannot spill into the
            // letterbox bars.
            const int ax = std::max(c[0], viewBox[0]), ay = std::max(c[1], viewBox[1]);
            const int bx = std::min(c[0] + c[2], viewBox[0] + viewBox[2]);
            const int by = std::min(c[1] + c[3], viewBox[1] + viewBox[3]);
            box = {ax, ay, std::max(0, bx - ax), std::max(0, by - ay)};
            if (box[2] == 0 || box[3] == 0) continue;
        }

        const size_t nv = item.isMesh() ? item.vertices.size() : 4;
        Batch* b = im.batches.empty() ? nullptr : &im.batches.back();
        // Only the latest batch is a candidate, because joining an earlier one would change the
        // drawing order and with it the blending. Indices are 16 bits wide and count from the
        // batch's first vertex, hence the limit of 65535.
        const bool join = im.batching && b && b->texture == tex->name && b->magNearest == magNearest &&
                          b->program == prog && b->blend == item.blend &&
                          b->scissorBox == box && b->maskCount == item.maskCount &&
                          std::equal(b->masks.begin(), b->masks.begin() + item.maskCount, item.masks.begin()) &&
                          sameUniforms(prog, b->effect, item.effect.get()) && b->vertexCount + nv <= 65535;
        if (!join) {
            Batch nb{};
            nb.texture = tex->name;
            nb.tex = const_cast<Texture*>(tex);
            nb.magNearest = magNearest;
            nb.textureW = tex->width;
            nb.textureH = tex->height;
            nb.program = prog;
            nb.blend = item.blend;
            nb.scissor = true;
            nb.scissorBox = box;
            nb.maskCount = item.maskCount;
            nb.masks = item.masks;
            // Borrowed from the item, which is fine because the list outlives this call and the
            // batches are rebuilt on the next.
            nb.effect = item.effect.get();
            nb.firstVertex = im.vertices.size();
            nb.firstIndex = im.indices.size();
            im.batches.push_back(nb);
            b = &im.batches.back();
        }

        float user[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < prog->perVertex.size() && i < 4; ++i) {
            const EffectParam* ep = prog->perVertex[i];
            // A per-vertex parameter is a single float, so only the first component counts.
            user[i] = effectValue(*ep, item.effect ? item.effect->get(ep->name) : nullptr)[0];
        }
        const auto base = static_cast<uint16_t>(b->vertexCount);
        const bool ownBox = item.ownBox;
        const auto emit = [&](const Vertex& v, float q) {
            GpuVertex g;
            // Positions stay in content units and the shader scales them, so the vertices do not
            // depend on the frame size. u, v and the box coordinates carry the weight q, which the
            // fragment stage divides out again; colour is weighted in the shader. Without a box of
            // its own the item uses its texture coordinates for both.
            g.x = v.x, g.y = v.y;
            g.u = v.u * q, g.v = v.v * q, g.q = q;
            g.bx = (ownBox ? v.bx : v.u) * q, g.by = (ownBox ? v.by : v.v) * q;
            float c[4];
            premultipliedColor(v.color, c);
            g.r = c[0], g.g = c[1], g.b = c[2], g.a = c[3];
            std::memcpy(g.user, user, sizeof user);
            im.vertices.push_back(g);
        };
        if (item.isMesh()) {
            for (const Vertex& v : item.vertices) emit(v, 1.0f);
            // Indices move from the item's numbering to the batch's. One past the item's last
            // vertex is pulled back to it, so it cannot reach a neighbour: with 4 vertices, index
            // 9 becomes 3.
            for (uint16_t i : item.indices)
                im.indices.push_back(static_cast<uint16_t>(base + std::min<size_t>(i, nv - 1)));
            b->indexCount += item.indices.size();
        } else {
            for (size_t i = 0; i < 4; ++i) emit(item.quad[i], q[i]);
            // Two triangles that share the diagonal 0 to 2.
            for (uint16_t i : {0, 1, 2, 0, 2, 3}) im.indices.push_back(static_cast<uint16_t>(base + i));
            b->indexCount += 6;
        }
        b->vertexCount += nv;
        im.stats.items++;
    }
    im.stats.vertices = static_cast<int>(im.vertices.size());
    if (im.batches.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, im.vbo);
    // All batches go up in one upload, and each then draws its own range. Giving the whole store
    // anew lets the driver avoid waiting for the previous frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.vertices.size() * sizeof(GpuVertex)), im.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.indices.size() * sizeof(uint16_t)),
                 im.indices.data(), GL_STREAM_DRAW);
    for (GLuint a : {kPosition, kTexCoord, kColor, kUserData, kBoxCoord}) glEnableVertexAttribArray(a);

    // These track what this call has set. They start out unknown, since building programs or other
    // code may have changed the GL state in between.
    Program* current = nullptr;
    GLuint boundTexture = 0;
    int blend = -1;
    for (const Batch& b : im.batches) {
        if (b.program != current) {
            current = b.program;
            glUseProgram(current->id);
            // Uniforms belong to a program, so the mapping is sent again at each switch.
            glUniform4f(current->viewport, sx, sy, ox, oy);
        }
        // xy is the size of one texel and zw the size in pixels: 1/256, 1/128, 256, 128 for a
        // 256x128 texture.
        glUniform4f(current->texelSize, 1.0f / b.textureW, 1.0f / b.textureH, static_cast<float>(b.textureW),
                    static_cast<float>(b.textureH));
        for (const Program::Uniform& u : current->uniforms) {
            const std::vector<float> v = effectValue(*u.param, b.effect ? b.effect->get(u.param->name) : nullptr);
            switch (u.param->components) {
                case 1: glUniform1f(u.location, v[0]); break;
                case 2: glUniform2f(u.location, v[0], v[1]); break;
                case 3: glUniform3f(u.location, v[0], v[1], v[2]); break;
                case 4: glUniform4f(u.location, v[0], v[1], v[2], v[3]); break;
                // Anything else is a 4x4 matrix, matching paramDeclarations: 16 floats, column by
                // column.
                default: glUniformMatrix4fv(u.location, 1, GL_FALSE, v.data()); break;
            }
        }
        for (int i = 0; i < b.maskCount; ++i) {
            const Mask& m = b.masks[static_cast<size_t>(i)];
            auto* mt = const_cast<Texture*>(im.texture(m.texture));
            glActiveTexture(GL_TEXTURE1 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, mt ? mt->name : 0);
            im.magnify(mt, m.nearest);
            // The six numbers are two rows that turn a content position (x, y, 1) into the mask's
            // u and v.
            glUniform3f(current->maskU[static_cast<size_t>(i)], m.matrix[0], m.matrix[1], m.matrix[2]);
            glUniform3f(current->maskV[static_cast<size_t>(i)], m.matrix[3], m.matrix[4], m.matrix[5]);
        }
        // The mask loop leaves another unit active, so after it unit 0 is selected and bound again
        // even if the texture is the same.
        if (b.maskCount > 0 || b.texture != boundTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            boundTexture = b.texture;
        }
        // The filter is stored in the texture, not the batch, so one texture drawn both ways needs
        // a switch between batches. At this point b.texture is the one bound to unit 0, although
        // that unit may not be the active one.
        if (b.tex && b.tex->magNearest != (b.magNearest || !b.tex->smooth)) {
            glActiveTexture(GL_TEXTURE0);
            im.magnify(b.tex, b.magNearest);
        }
        if (static_cast<int>(b.blend) != blend) {
            setBlend(b.blend);
            blend = static_cast<int>(b.blend);
        }
        glScissor(b.scissorBox[0], b.scissorBox[1], b.scissorBox[2], b.scissorBox[3]);
        const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
        const auto at = [&](size_t floats) {
            // ES 2 cannot add a base vertex to the indices, so the pointers themselves move to the
            // batch's first vertex.
            return reinterpret_cast<const void*>(b.firstVertex * sizeof(GpuVertex) + floats * sizeof(float));
        };
        // The float offsets follow the layout of GpuVertex: x y at 0, u v q at 2, colour at 5,
        // user data at 9 and box at 13. A change to that struct has to be repeated here.
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, at(0));
        glVertexAttribPointer(kTexCoord, 3, GL_FLOAT, GL_FALSE, stride, at(2));
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, at(5));
        glVertexAttribPointer(kUserData, 4, GL_FLOAT, GL_FALSE, stride, at(9));
        glVertexAttribPointer(kBoxCoord, 2, GL_FLOAT, GL_FALSE, stride, at(13));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(b.firstIndex * sizeof(uint16_t)));
        im.stats.drawCalls++;
    }
    // Arrays and buffers are released so that other code on this context starts from GL's
    // defaults; with a buffer still bound, its client pointers would be read as offsets.
    for (GLuint a : {kPosition, kTexCoord, kColor, kUserData, kBoxCoord}) glDisableVertexAttribArray(a);
    glDisable(GL_SCISSOR_TEST);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// ---- capture ----

Pixels Renderer::readPixels(const Frame& frame, int x, int y, int w, int h) {
    Impl& im = *impl_;
    GLuint fbo = 0;
    int tw = frame.width, th = frame.height;
    if (frame.target != 0) {
        auto it = im.targets.find(frame.target);
        if (it == im.targets.end()) return {};
        fbo = it->second.fbo;
        tw = it->second.width;
        th = it->second.height;
    }
    // The rectangle is cut to the target, so the result can be smaller than asked: x = -10 with w
    // = 50 yields the 40 columns from 0 to 39. Nothing left gives an empty picture.
    const int x0 = std::clamp(x, 0, tw), y0 = std::clamp(y, 0, th);
    const int x1 = std::clamp(x + std::max(0, w), 0, tw), y1 = std::clamp(y + std::max(0, h), 0, th);
    Pixels out = Pixels::make(x1 - x0, y1 - y0);
    if (out.empty()) return out;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (frame.target != 0) {
        // Offscreen targets are stored top row first, so no flip is needed.
        glReadPixels(x0, y0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    } else {
        std::vector<uint8_t> raw(out.rgba.size());
        // The window's rows count from the bottom, so the read starts at th - y1 and the rows are
        // then copied in reverse to bring the top one first.
        glReadPixels(x0, th - y1, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        const size_t row = static_cast<size_t>(out.width) * 4;
        for (int r = 0; r < out.height; ++r)
            std::memcpy(out.at(0, r), raw.data() + static_cast<size_t>(out.height - 1 - r) * row, row);
    }
    // The framebuffer holds premultiplied colour, while Pixels promises straight alpha.
    unpremultiply(out);
    return out;
}

// Reads only the content area, without the letterbox bars, rounded to whole pixels.
Pixels Renderer::capture(const Frame& frame) {
    const Viewport vp = viewportOf(frame);
    return readPixels(frame, static_cast<int>(std::floor(vp.x + 0.5)), static_cast<int>(std::floor(vp.y + 0.5)),
                      static_cast<int>(std::floor(vp.width + 0.5)), static_cast<int>(std::floor(vp.height + 0.5)));
}

}  // namespace platform::render
