/*
 * Keeps the table of fill effects by full name, filled with the built-in ones on first use and
 * extended by defineEffect. A definition is checked and completed before it is stored under the
 * lock, and the version counter then tells renderers to look again. Renderers find a definition by
 * name and pass each parameter through effectValue to get the numbers to draw with. The built-in
 * shaders work on premultiplied colour, so they hold rgb at or below alpha or go through straight
 * colour where the formula needs it.
 */
#include "platform/render/effects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/render/log.h"

namespace platform::render {
namespace {

// The component count comes from the number of defaults, so a default must be given in full:
// {0.5f, 0.5f} makes a vec2. Empty min or max leaves that side unbounded.
EffectParam param(std::string name, std::vector<float> def, std::vector<float> min = {}, std::vector<float> max = {}) {
    EffectParam p;
    p.components = static_cast<int>(def.size());
    p.name = std::move(name);
    p.defaults = std::move(def);
    p.min = std::move(min);
    p.max = std::move(max);
    return p;
}

EffectDefinition builtin(std::string category, std::string name, std::string fragment, std::vector<EffectParam> params) {
    EffectDefinition d;
    d.category = std::move(category);
    d.name = std::move(name);
    d.fragment = std::move(fragment);
    d.params = std::move(params);
    d.builtIn = true;
    return d;
}

// The texts use the parameters as variables under their glslName. In both wipes the edge e runs
// from -smoothness to 1 as progress goes 0 to 1, so a soft edge starts wholly outside the object:
// with smoothness 0.2 the band is -0.2..0 at the start. The explicit progress >= 1.0 case is
// needed because step(1, 1) is 1 and would leave the last line standing.
std::vector<EffectDefinition> builtins() {
    std::vector<EffectDefinition> v;
    v.push_back(builtin("filter", "exposure", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    return vec4(min(c.rgb * exp2(exposure), vec3(c.a)), c.a);
})",
                        {param("exposure", {0}, {-10}, {10})}));
    // Each written row of mat3 is a GLSL column, the share of one input channel in the three
    // outputs. At angle 0 (cs = 1, sn = 0) it comes to the identity. Being linear, it works on
    // premultiplied colour directly; only the clamp needs alpha.
    v.push_back(builtin("filter", "hue", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    float a = radians(angle);
    float cs = cos(a), sn = sin(a);
    mat3 m = mat3(
        0.213 + 0.787 * cs - 0.213 * sn, 0.213 - 0.213 * cs + 0.143 * sn, 0.213 - 0.213 * cs - 0.787 * sn,
        0.715 - 0.715 * cs - 0.715 * sn, 0.715 + 0.285 * cs + 0.140 * sn, 0.715 - 0.715 * cs + 0.715 * sn,
        0.072 - 0.072 * cs + 0.928 * sn, 0.072 - 0.072 * cs - 0.283 * sn, 0.072 + 0.928 * cs + 0.072 * sn);
    return vec4(clamp(m * c.rgb, 0.0, c.a), c.a);
})",
                        {param("angle", {0})}));
    v.push_back(builtin("filter", "desaturate", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    return vec4(mix(c.rgb, vec3(hw_luminance(c.rgb)), intensity), c.a);
})",
                        {param("intensity", {0.5f}, {0}, {1})}));
    // The offset is scaled by alpha because the colour is premultiplied: straight 0.4 at alpha 0.5
    // is stored as 0.2, and intensity 0.2 makes it 0.3, which is straight 0.6.
    v.push_back(builtin("filter", "brightness", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    return vec4(clamp(c.rgb + intensity * c.a, 0.0, c.a), c.a);
})",
                        {param("intensity", {0}, {-1}, {1})}));
    // Contrast turns around a fixed middle of 0.5, which holds for straight colour only, so alpha
    // is divided out and multiplied back. Alpha 0 is kept from the division.
    v.push_back(builtin("filter", "contrast", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    vec3 s = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    return vec4(clamp((s - 0.5) * contrast + 0.5, 0.0, 1.0) * c.a, c.a);
})",
                        {param("contrast", {1}, {0}, {4})}));
    // Above 1 the mix runs past the original colour, away from grey, and can leave the range,
    // hence the clamp to 0..alpha.
    v.push_back(builtin("filter", "saturate", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    return vec4(clamp(mix(vec3(hw_luminance(c.rgb)), c.rgb, intensity), 0.0, c.a), c.a);
})",
                        {param("intensity", {1}, {0}, {8})}));
    v.push_back(builtin("filter", "grayscale", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    return vec4(vec3(hw_luminance(c.rgb)), c.a);
})",
                        {}));
    // The vector stands on the left, so each output channel is the dot product of the colour with
    // one GLSL column. The matrix may change alpha, so the result is premultiplied by the new o.a,
    // not the old c.a.
    v.push_back(builtin("filter", "colorMatrix", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    vec4 s = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
    vec4 o = clamp(s * coefficients + bias, 0.0, 1.0);
    return vec4(o.rgb * o.a, o.a);
})",
                        {param("coefficients", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
                         param("bias", {0, 0, 0, 0})}));
    // The edge runs along direction: the part behind it goes first, everything is gone at 1.
    // Wipes and gradients are laid over the object's own box (hw_boxCoord), not its texture's.
    v.push_back(builtin("filter", "linearWipe", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    vec2 d = direction;
    if (dot(d, d) < 1e-8) d = vec2(1.0, 0.0);
    d = normalize(d);
    float s = dot(hw_boxCoord - 0.5, d) / (abs(d.x) + abs(d.y)) + 0.5;
    float e = progress * (1.0 + smoothness) - smoothness;
    float keep = smoothness > 0.0 ? smoothstep(e, e + smoothness, s) : step(e, s);
    if (progress >= 1.0) keep = 0.0;
    return c * keep;
})",
                        {param("direction", {1, 0}), param("smoothness", {0}, {0}, {1}),
                         param("progress", {0}, {0}, {1})}));
    // Sweeps clockwise from axisOrientation (a fraction of a turn from straight up) around center.
    v.push_back(builtin("filter", "radialWipe", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    vec2 p = hw_boxCoord - center;
    float f = atan(p.x, -p.y) / 6.28318530718;
    f = fract(f - axisOrientation + 1.0);
    float e = progress * (1.0 + smoothness) - smoothness;
    float keep = smoothness > 0.0 ? smoothstep(e, e + smoothness, f) : step(e, f);
    if (progress >= 1.0) keep = 0.0;
    return c * keep;
})",
                        {param("center", {0.5f, 0.5f}), param("smoothness", {0}, {0}, {1}),
                         param("axisOrientation", {0}, {0}, {1}), param("progress", {0}, {0}, {1})}));
    // One pass over a 9 x 9 grid spanning blurSize texels each way; sigma 0 means blurSize / 4.
    v.push_back(builtin("filter", "blurGaussian", R"(
vec4 hw_fragment(vec2 uv) {
    vec2 size = vec2(horizontal_blurSize, vertical_blurSize);
    vec2 sigma = vec2(horizontal_sigma > 0.0 ? horizontal_sigma : size.x / 4.0,
                      vertical_sigma > 0.0 ? vertical_sigma : size.y / 4.0);
    sigma = max(sigma, vec2(0.01));
    vec2 stepTexels = size / 8.0;
    vec4 acc = vec4(0.0);
    float total = 0.0;
    for (int i = -4; i <= 4; i++) {
        for (int j = -4; j <= 4; j++) {
            vec2 o = vec2(float(i), float(j)) * stepTexels;
            vec2 q = o / sigma;
            float w = exp(-0.5 * dot(q, q));
            acc += hw_texture(uv + o * hw_texelSize.xy) * w;
            total += w;
        }
    }
    return acc / total * hw_color;
})",
                        {param("horizontal.blurSize", {8}, {0}, {512}), param("horizontal.sigma", {0}, {0}, {512}),
                         param("vertical.blurSize", {8}, {0}, {512}), param("vertical.sigma", {0}, {0}, {512})}));
    // A plain average of 5 x 5 samples reaching size / 2 texels each way: size 4 steps one texel
    // at a time from -2 to 2. Larger sizes spread the same 25 samples wider.
    v.push_back(builtin("filter", "blur", R"(
vec4 hw_fragment(vec2 uv) {
    vec4 acc = vec4(0.0);
    for (int i = -2; i <= 2; i++) {
        for (int j = -2; j <= 2; j++) {
            acc += hw_texture(uv + vec2(float(i), float(j)) * (size / 4.0) * hw_texelSize.xy);
        }
    }
    return acc / 25.0 * hw_color;
})",
                        {param("size", {4}, {0}, {256})}));
    // t is the position projected onto the line from position1 to position2. With the defaults the
    // middle of the box gives t = (0.5 + 0.5) / 2 = 0.5, half red and half blue. Equal positions
    // would divide by zero, so they give color1 throughout. The colours are mixed straight and
    // premultiplied afterwards.
    v.push_back(builtin("generator", "linearGradient", R"(
vec4 hw_fragment(vec2 uv) {
    vec2 d = position2 - position1;
    float t = dot(d, d) > 0.0 ? clamp(dot(hw_boxCoord - position1, d) / dot(d, d), 0.0, 1.0) : 0.0;
    vec4 c = mix(color1, color2, t);
    return vec4(c.rgb * c.a, c.a) * hw_color;
})",
                        {param("color1", {1, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}), param("position1", {0, 0}),
                         param("color2", {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}), param("position2", {1, 1})}));
    return v;
}

// The mutex guards byName; version is atomic so that it can be polled without the lock.
struct Registry {
    std::mutex mutex;
    std::map<std::string, EffectDefinition> byName;
    std::atomic<unsigned> version{1};
    Registry() {
        // std::move is only a cast here: fullName() has returned its string before emplace moves
        // anything out of d.
        for (EffectDefinition& d : builtins()) byName.emplace(d.fullName(), std::move(d));
    }
};

// Built on the first call, which the language makes safe between threads and independent of the
// order of static initialisers.
Registry& registry() {
    static Registry r;
    return r;
}

// GLSL reserves names with gl_ or a double underscore, and hw_ belongs to the stage contract. The
// check runs on the glslName form, so "a.b" passes as a_b but "a..b" fails as a__b. The casts
// matter because the ctype functions are undefined for negative char values.
bool validIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    if (s.rfind("gl_", 0) == 0 || s.rfind("hw_", 0) == 0 || s.find("__") != std::string::npos) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

// Custom names carry ".custom.", so a game's own "hue" becomes "filter.custom.hue" and leaves
// "filter.hue" alone.
std::string EffectDefinition::fullName() const {
    return builtIn ? category + "." + name : category + ".custom." + name;
}

const EffectParam* EffectDefinition::param(const std::string& n) const {
    for (const EffectParam& p : params)
        if (p.name == n) return &p;
    return nullptr;
}

std::string glslName(const std::string& param) {
    std::string s = param;
    std::replace(s.begin(), s.end(), '.', '_');
    return s;
}

bool defineEffect(const EffectDefinition& in) {
    EffectDefinition def = in;
    // Set before fullName() is taken, so a caller can't register under a built-in name by passing
    // the flag.
    def.builtIn = false;
    const std::string full = def.fullName();
    const auto fail = [&](const std::string& why) {
        logLine("effect '" + full + "' not defined: " + why);
        return false;
    };
    if (def.category != "filter" && def.category != "generator") return fail("unknown category '" + def.category + "'");
    if (def.name.empty()) return fail("no name");
    if (def.fragment.empty() && def.vertex.empty()) return fail("no vertex or fragment stage");
    int perVertex = 0;
    for (EffectParam& p : def.params) {
        if (!validIdentifier(glslName(p.name))) return fail("bad parameter name '" + p.name + "'");
        if (p.components != 1 && p.components != 2 && p.components != 3 && p.components != 4 && p.components != 16)
            return fail("parameter '" + p.name + "' has " + std::to_string(p.components) + " components");
        // The count rises only for one-component parameters, since || stops at the first true
        // test; the fifth is refused because hw_userData has four floats.
        if (p.perVertex && (p.components != 1 || ++perVertex > 4))
            return fail("at most four one-number parameters can be per-vertex ('" + p.name + "')");
        // Pads or cuts the defaults to the component count: {1} for four components becomes {1, 0,
        // 0, 0}.
        p.defaults.resize(static_cast<size_t>(p.components), 0.0f);
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // An existing entry is overwritten in its node, so a pointer from findEffect then shows the
    // new definition, while one obtained from param() no longer holds.
    r.byName[full] = std::move(def);
    // Raised after the store, so whoever sees the new number also finds the new definition.
    r.version++;
    return true;
}

const EffectDefinition* findEffect(const std::string& fullName) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(fullName);
    return it == r.byName.end() ? nullptr : &it->second;  // std::map nodes stay put
}

unsigned effectsVersion() { return registry().version.load(); }

std::vector<float> effectValue(const EffectParam& p, const std::vector<float>* given) {
    std::vector<float> v = p.defaults;
    v.resize(static_cast<size_t>(p.components), 0.0f);
    if (given)
        for (size_t i = 0; i < v.size() && i < given->size(); ++i) v[i] = (*given)[i];
    for (size_t i = 0; i < v.size(); ++i) {
        // Must come before the clamp, as std::max(NaN, min) returns NaN. Infinity also falls back
        // to the default instead of the limit. Given {2, NaN}, color2 with defaults {0, 0, 1, 1}
        // becomes {1, 0, 1, 1}.
        if (!std::isfinite(v[i])) v[i] = i < p.defaults.size() ? p.defaults[i] : 0.0f;
        if (i < p.min.size()) v[i] = std::max(v[i], p.min[i]);
        if (i < p.max.size()) v[i] = std::min(v[i], p.max[i]);
    }
    return v;
}

}  // namespace platform::render
