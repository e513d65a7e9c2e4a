#pragma once
// Inside of the renderer, shared by its .cpp files only (it includes GL).

#include <GLES2/gl2.h>

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/effects.h"
#include "platform/render/renderer.h"

namespace platform::render {

struct GpuVertex {
    float x, y;
    float u, v, q;
    float r, g, b, a;  // premultiplied
    float user[4];
    float bx, by;  // the place in the object's own box, times q
};

struct Texture {
    GLuint name = 0;
    int width = 0, height = 0;
    size_t bytes = 0;
    bool smooth = true;
    bool magNearest = false;  // the magnification filter now set on it
    bool opaque = false;      // every pixel fully opaque (what it covers need not be drawn)
    unsigned changed = 0;     // contentVersion when its pixels last changed under this id (0: never)
    const char* change = "";  // how: "updated", "drawn into", "glyphs added"
};

struct Program {
    GLuint id = 0;
    bool failed = false;
    GLint viewport = -1, texture = -1, texelSize = -1;
    std::array<GLint, kMaxMasks> maskSampler{-1, -1, -1}, maskU{-1, -1, -1}, maskV{-1, -1, -1};
    const EffectDefinition* effect = nullptr;
    struct Uniform {
        const EffectParam* param;
        GLint location;
    };
    std::vector<Uniform> uniforms;        // parameters set per draw call
    std::vector<const EffectParam*> perVertex;  // parameters in hw_userData, in slot order
};

struct GlyphSlot {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;  // in the page, without padding
    int left = 0, top = 0;
    float rasterSize = 0;  // pixel size it was rendered at
};

struct AtlasPage {
    TextureId texture = 0;
    std::vector<uint8_t> pixels;  // luminance-alpha, both = coverage
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool dirty = false;
};

struct Batch {
    GLuint texture;
    Texture* tex;
    bool magNearest;
    int textureW, textureH;
    Program* program;
    BlendMode blend;
    bool scissor;
    std::array<int, 4> scissorBox;
    int maskCount;
    std::array<Mask, kMaxMasks> masks;
    const EffectInstance* effect;
    size_t firstVertex, vertexCount;
    size_t firstIndex, indexCount;
};

struct Renderer::Impl {
    std::unordered_map<TextureId, Texture> textures;
    TextureId nextTexture = 1;
    TextureId white = 0;

    struct Target {
        GLuint fbo = 0;
        TextureId texture = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<TargetId, Target> targets;
    TargetId nextTarget = 1;

    std::string resourceDir;
    double contentScale = 1;
    std::unordered_map<std::string, ImageInfo> images;

    std::map<std::string, Program> programs;  // nodes stay put: batches hold pointers
    std::array<Program*, kMaxMasks + 1> basePrograms{};  // no effect, by mask count
    Program* plainProgram = nullptr;  // texture times colour: no effect, mask or projective corners
    bool shortcuts = true;
    unsigned contentVersion = 0;  // bumped when a texture's pixels change under the same id
    // Marks t's pixels changed (its id stays): a list that draws it again shows something new.
    void pixelsChanged(TextureId t, const char* how);
    unsigned programsVersion = 0;
    GLuint vbo = 0, ibo = 0;
    bool batching = true;
    bool highp = false;
    FrameStats stats;

    std::vector<GpuVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
    std::vector<uint8_t> hidden;  // by item: wholly under an opaque picture drawn later
    struct Cover {
        int x0, y0, x1, y1;  // target pixels, top-left origin, the end exclusive
    };
    std::vector<Cover> covers;
    void findHidden(const DrawList& list, const Frame& frame, const Viewport& vp);

    std::vector<AtlasPage> pages;
    std::unordered_map<uint64_t, GlyphSlot> glyphs;

    // Textures
    TextureId addTexture(int w, int h, GLenum format, const void* data, bool smooth);
    const Texture* texture(TextureId id) const;
    // Sets the texture's magnification filter (bound to the active unit) when it differs; a texture
    // made without smoothing stays nearest.
    void magnify(Texture* t, bool nearest);
    void uploadDirtyPages();

    // Programs
    Program* program(const EffectInstance* effect, int maskCount);
    Program* build(const EffectDefinition* def, int maskCount, const std::string& key, std::string* log,
                   bool plain = false);
    Program* plain();

    // Images
    ImageInfo standIn(const std::string& path, double w, double h, const std::string& label = "");

    // Glyphs
    const GlyphSlot* glyph(int face, uint32_t glyph, float rasterSize);
};

}  // namespace platform::render
