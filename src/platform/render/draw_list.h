#pragma once
// The flat draw list: what the renderer draws in one frame, in order, back to front. The display
// tree is walked into it (transforms, alpha and clipping already resolved), so the renderer knows
// nothing of groups. Positions are in content units (the game's 960 x 640 landscape stage); the
// frame maps content onto the target's viewport. See docs/render.md.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::render {

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

// Straight (not premultiplied) RGBA, 0..1. The renderer premultiplies.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(double x, double y) const {
        return {static_cast<float>(a * x + c * y + tx), static_cast<float>(b * x + d * y + ty)};
    }
    Affine then(const Affine& outer) const;  // this first, then outer
    Affine inverse() const;                  // identity when singular
    double scale() const;                    // sqrt |det|: how much lengths grow on average
    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotation(double degrees);  // clockwise on screen (y down)
};

using TextureId = uint32_t;  // 0 = none: the item is plain colour

enum class BlendMode : uint8_t { Normal, Add, Multiply, Screen };

struct Vertex {
    float x = 0, y = 0;  // content units
    float u = 0, v = 0;  // texture coordinates, 0..1 across the texture
    Color color;         // tint times alpha
    // Where the vertex lies in the object's own box, 0..1 (read only when the item's ownBox is
    // set; otherwise u and v stand for it). A sheet frame or a glyph has texture coordinates of its
    // atlas, but position-dependent effects (wipes, gradients) must see the object itself.
    float bx = 0, by = 0;
    bool operator==(const Vertex&) const = default;
};

// A luminance mask: white shows, black hides, outside the mask image hides. matrix maps a content
// position to the mask's texture coordinates: u = m[0] x + m[1] y + m[2], v = m[3] x + m[4] y + m[5].
struct Mask {
    TextureId texture = 0;
    std::array<float, 6> matrix{1, 0, 0, 0, 1, 0};
    bool nearest = false;  // magnified without smoothing (the display's magTextureFilter "nearest")
    bool operator==(const Mask&) const = default;

    // The matrix of a mask image of w x h units whose own local frame maps to content by toContent
    // (the mask's top-left at local (0,0)).
    static Mask fromTransform(TextureId texture, double w, double h, const Affine& toContent);
};

struct ClipRect {
    float x = 0, y = 0, w = 0, h = 0;  // content units
    bool operator==(const ClipRect&) const = default;
};

// The values of a fill effect on one object. Parameters missing here take the effect's defaults;
// values are clamped to the effect's range when drawn.
struct EffectInstance {
    std::string name;  // "filter.hue", "filter.custom.outline" ...
    std::vector<std::pair<std::string, std::vector<float>>> params;

    EffectInstance() = default;
    explicit EffectInstance(std::string n) : name(std::move(n)) {}
    EffectInstance& set(const std::string& param, std::vector<float> value);
    EffectInstance& set(const std::string& param, float value) { return set(param, std::vector<float>{value}); }
    const std::vector<float>* get(const std::string& param) const;
    bool operator==(const EffectInstance&) const = default;
};

constexpr int kMaxMasks = 3;  // nested masks beyond this many are dropped (and logged)

struct DrawItem {
    TextureId texture = 0;
    // The quad's corners: top-left, top-right, bottom-right, bottom-left of the image. Rotation,
    // scale and per-corner offsets are just where the corners are; a distorted quad is drawn with
    // projective texture coordinates so there is no seam along its diagonal.
    std::array<Vertex, 4> quad{};
    // A triangle mesh instead of the quad, when vertices is not empty (shapes, lines, polygons).
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    BlendMode blend = BlendMode::Normal;
    bool ownBox = false;       // the vertices' bx, by are set (see Vertex)
    bool magNearest = false;   // the texture magnified without smoothing
    std::shared_ptr<const EffectInstance> effect;
    bool clipped = false;
    ClipRect clip;
    int maskCount = 0;
    std::array<Mask, kMaxMasks> masks{};

    bool isMesh() const { return !vertices.empty(); }
    // Adds a mask (innermost last); false when kMaxMasks are already there.
    bool addMask(const Mask& m);
    // Narrows the clip to its intersection with r.
    void clipTo(const ClipRect& r);
};

using DrawList = std::vector<DrawItem>;

// The same picture from both: every field alike, effects by their values (each frame's walk makes
// its own).
bool sameItem(const DrawItem& a, const DrawItem& b);
bool sameList(const DrawList& a, const DrawList& b);

// A rectangle of a texture in texture coordinates.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A textured (or plain when texture is 0) rectangle x, y, w, h of local space mapped by m. Its own
// box is the rectangle (0..1 corner to corner), whatever part of the texture uv names.
DrawItem makeSprite(TextureId texture, const Affine& m, double x, double y, double w, double h,
                    const UvRect& uv = {}, const Color& color = {});
// Gives a quad's corners (top-left, top-right, bottom-right, bottom-left) their place in the
// object's own box: u0, v0 at the top-left corner, u1, v1 at the bottom-right.
void setOwnBox(DrawItem& item, const UvRect& box);
// A quad from its four corners in content units (top-left, top-right, bottom-right, bottom-left).
DrawItem makeQuad(TextureId texture, const std::array<Vec2, 4>& corners, const UvRect& uv = {},
                  const Color& color = {});

}  // namespace platform::render
