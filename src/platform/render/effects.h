#pragma once
// Fill effects: the built-in ones and those the game defines at run time. This is only the
// registry (names, stages, parameters); the renderer compiles them on first use. Needs no GPU, so
// the display tree can check names and read defaults and ranges headless.
//
// A stage is GLSL ES 1.0 (see docs/render.md for the full contract):
//   vertex stage:   vec2 hw_vertex(vec2 position)      may also read and write hw_texCoord
//   fragment stage: vec4 hw_fragment(vec2 texCoord)    returns a premultiplied colour
// with hw_texture(uv) (premultiplied; transparent outside 0..1), hw_color (the vertex colour,
// premultiplied), hw_texelSize (1/w, 1/h, w, h of the texture in pixels), hw_userData (vec4 of the
// per-vertex parameters) and each parameter under its name ("horizontal.blurSize" becomes
// horizontal_blurSize). Either stage may be empty (the default stage is used).

#include <string>
#include <vector>

namespace platform::render {

struct EffectParam {
    std::string name;
    int components = 1;  // 1, 2, 3, 4 or 16 (a 4 x 4 matrix, row by row)
    std::vector<float> defaults;  // components values (zeros when short)
    std::vector<float> min, max;  // empty = unbounded
    bool perVertex = false;       // carried in hw_userData (one float each, at most 4 per effect)
};

struct EffectDefinition {
    std::string category = "filter";  // "filter" (works on the fill) or "generator" (makes it)
    std::string name;                 // "outline" -> "filter.custom.outline"
    std::string vertex;
    std::string fragment;
    std::vector<EffectParam> params;
    bool builtIn = false;  // built-in names have no ".custom." part: "filter.hue"

    std::string fullName() const;
    const EffectParam* param(const std::string& n) const;
};

// Registers (or replaces) a custom effect; false and a log line when the definition is unusable
// (empty name, unknown category, bad parameter). Replacing bumps effectsVersion() so renderers
// compile it afresh.
bool defineEffect(const EffectDefinition& def);

// nullptr for an unknown name. Built-ins: "filter.exposure" (exposure), "filter.hue" (angle,
// degrees), "filter.desaturate" (intensity), "filter.grayscale", "filter.colorMatrix"
// (coefficients, bias), "filter.linearWipe" (direction, smoothness, progress), "filter.radialWipe"
// (center, smoothness, axisOrientation, progress), "filter.blurGaussian" (horizontal.blurSize,
// horizontal.sigma, vertical.blurSize, vertical.sigma), "filter.blur" (size) and
// "generator.linearGradient" (color1, position1, color2, position2).
const EffectDefinition* findEffect(const std::string& fullName);

unsigned effectsVersion();

// The value drawn for a parameter: the given value (or the default), padded to its components and
// clamped to its range.
std::vector<float> effectValue(const EffectParam& p, const std::vector<float>* given);

// A parameter's name as a GLSL identifier.
std::string glslName(const std::string& param);

}  // namespace platform::render
