/*
 * Does the arithmetic behind the draw list: affine maps, mask matrices, clip intersections, quads,
 * and the test whether two lists would draw the same picture. makeSprite maps a local rectangle
 * through an Affine and hands the corners to makeQuad, then marks the item's own box. Clips and
 * masks are added to the finished item afterwards. Nothing here touches the GPU or keeps state,
 * apart from a log line when masks overflow.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/log.h"

namespace platform::render {

// The matrix product o times this, so order matters: translate(10, 0).then(scaling(2, 2)) has tx =
// 2 * 10 = 20, while the other way round it stays 10.
Affine Affine::then(const Affine& o) const {
    return {o.a * a + o.c * b,       o.b * a + o.d * b,       o.a * c + o.c * d,
            o.b * c + o.d * d,       o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

Affine Affine::inverse() const {
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return {};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

double Affine::scale() const { return std::sqrt(std::abs(a * d - b * c)); }

Affine Affine::rotation(double degrees) {
    const double r = degrees * M_PI / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

namespace {
// Vertices alike to the bit: a value that is not a number (a game's 0/0) is the same picture
// when it comes again, where == would call it changed every frame.
static_assert(sizeof(Vertex) == 10 * sizeof(float), "Vertex is compared by its bytes");
// The n == 0 test keeps memcmp away from the null data() an empty vector may return.
bool sameVertices(const Vertex* a, const Vertex* b, size_t n) { return n == 0 || std::memcmp(a, b, n * sizeof(Vertex)) == 0; }
}  // namespace

bool sameItem(const DrawItem& a, const DrawItem& b) {
    // Cheap fields go first. Equal maskCount is also what makes the bounded mask comparison below
    // cover both items.
    if (a.texture != b.texture || a.blend != b.blend || a.ownBox != b.ownBox || a.magNearest != b.magNearest ||
        a.clipped != b.clipped || a.maskCount != b.maskCount)
        return false;
    if (a.clipped && !(a.clip == b.clip)) return false;
    if (!std::equal(a.masks.begin(), a.masks.begin() + a.maskCount, b.masks.begin())) return false;
    // A shared pointer counts as equal at once; otherwise both must exist and match by value,
    // parameters in the same order.
    if (a.effect != b.effect && (!a.effect || !b.effect || !(*a.effect == *b.effect))) return false;
    return sameVertices(a.quad.data(), b.quad.data(), a.quad.size()) && a.vertices.size() == b.vertices.size() &&
           sameVertices(a.vertices.data(), b.vertices.data(), a.vertices.size()) && a.indices == b.indices;
}

bool sameList(const DrawList& a, const DrawList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameItem);
}

Mask Mask::fromTransform(TextureId texture, double w, double h, const Affine& toContent) {
    Mask m;
    m.texture = texture;
    // Written as !(w > 0) so that NaN is caught along with zero and negatives, before the
    // divisions below.
    if (!(w > 0) || !(h > 0)) {
        m.matrix = {0, 0, -1, 0, 0, -1};  // everything falls outside: hidden
        return m;
    }
    // The inverse takes content to the mask's local units, and dividing by its size gives 0..1. A
    // mask 200 wide moved to x = 100 puts content x = 200 at u = 200/200 - 100/200 = 0.5.
    const Affine inv = toContent.inverse();
    m.matrix = {static_cast<float>(inv.a / w), static_cast<float>(inv.c / w), static_cast<float>(inv.tx / w),
                static_cast<float>(inv.b / h), static_cast<float>(inv.d / h), static_cast<float>(inv.ty / h)};
    return m;
}

EffectInstance& EffectInstance::set(const std::string& param, std::vector<float> value) {
    for (auto& [k, v] : params)
        if (k == param) {
            v = std::move(value);
            return *this;
        }
    params.emplace_back(param, std::move(value));
    return *this;
}

// The pointer leads into params, so a later set() that adds a parameter may invalidate it.
const std::vector<float>* EffectInstance::get(const std::string& param) const {
    for (const auto& [k, v] : params)
        if (k == param) return &v;
    return nullptr;
}

bool DrawItem::addMask(const Mask& m) {
    if (maskCount >= kMaxMasks) {
        logOnce("masks", "more than " + std::to_string(kMaxMasks) + " nested masks; the outer ones are kept");
        return false;
    }
    masks[static_cast<size_t>(maskCount++)] = m;
    return true;
}

void DrawItem::clipTo(const ClipRect& r) {
    if (!clipped) {
        clipped = true;
        clip = r;
        return;
    }
    const float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
    const float x1 = std::min(clip.x + clip.w, r.x + r.w), y1 = std::min(clip.y + clip.h, r.y + r.h);
    // Rectangles that don't meet give size 0, not a negative one: 0..100 against 150..200 yields
    // x0 = 150, x1 = 100, width 0. The item stays clipped.
    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

DrawItem makeSprite(TextureId texture, const Affine& m, double x, double y, double w, double h, const UvRect& uv,
                    const Color& color) {
    DrawItem item = makeQuad(texture, {m.apply(x, y), m.apply(x + w, y), m.apply(x + w, y + h), m.apply(x, y + h)},
                             uv, color);
    // Must follow makeQuad, whose vertices start with bx and by at 0.
    setOwnBox(item, {0, 0, 1, 1});
    return item;
}

void setOwnBox(DrawItem& item, const UvRect& box) {
    const float bxs[4] = {box.u0, box.u1, box.u1, box.u0};
    const float bys[4] = {box.v0, box.v0, box.v1, box.v1};
    for (size_t i = 0; i < 4; ++i) {
        item.quad[i].bx = bxs[i];
        item.quad[i].by = bys[i];
    }
    item.ownBox = true;
}

DrawItem makeQuad(TextureId texture, const std::array<Vec2, 4>& corners, const UvRect& uv, const Color& color) {
    DrawItem item;
    item.texture = texture;
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    for (size_t i = 0; i < 4; ++i) item.quad[i] = {corners[i].x, corners[i].y, us[i], vs[i], color};
    return item;
}

}  // namespace platform::render
