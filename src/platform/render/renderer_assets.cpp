// Images (loading, "@2x" choice, stand-ins for missing files) and text (glyph atlases).

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/files.h"
#include "platform/render/decode_ahead.h"
#include "platform/render/log.h"
#include "platform/render/renderer_impl.h"
#include "platform/text/fonts.h"

namespace platform::render {
namespace {

namespace fs = std::filesystem;

// Turns image paths and strings of text into textures and draw items. An image is looked up in a
// cache, then among files decoded ahead, then on disk, and when no candidate can be used a picture
// is painted in its place and cached under a key of its own. Text is laid out, each glyph is
// rasterized once per face and whole-pixel size into a shared atlas page, and quads that point
// into that page are appended to the list. New glyphs go into a page's copy in memory, so dirty
// pages must be uploaded before a list that uses them is drawn.
constexpr int kPageSize = 1024;
// Empty pixels on each side of a glyph: linear filtering at a glyph's edge then blends with
// transparent pixels, not with its neighbour.
constexpr int kPad = 1;
constexpr float kMaxRaster = 256;  // larger text is drawn from glyphs of this size, scaled

// The error_code overload makes a path that can't be examined count as "no file" instead of
// throwing.
bool isFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// "art/bg.png" -> "art/bg@2x.png"
std::string doubledName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

// Hashes the path (32-bit FNV-1a) to a hue, so a path has the same colour in each run. The hue
// lies in [0, 6) and its whole part picks the case: a remainder of 90 gives hue 1.5, c = 0.63, x =
// 0.315, m = 0.27 and the colour (0.585, 0.9, 0.27).
Color colorOfPath(const std::string& path) {
    uint32_t h = 2166136261u;
    for (unsigned char c : path) h = (h ^ c) * 16777619u;
    const double hue = (h % 360) / 60.0, s = 0.7, v = 0.9;
    const double c = v * s, x = c * (1 - std::abs(std::fmod(hue, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {static_cast<float>(r + m), static_cast<float>(g + m), static_cast<float>(b + m), 1};
}

// Source-over on straight alpha: the colours are weighted by their alphas and divided by the
// resulting alpha. Pixels outside the picture are ignored, so callers may draw text that runs over
// the edge.
void blendPixel(Pixels& p, int x, int y, const Color& c, float alpha) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height || alpha <= 0) return;
    uint8_t* d = p.at(x, y);
    const float sa = std::clamp(alpha * c.a, 0.0f, 1.0f);
    const float da = d[3] / 255.0f;
    const float oa = sa + da * (1 - sa);
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const float o = oa > 0 ? (src[i] * sa + d[i] / 255.0f * da * (1 - sa)) / oa : 0;
        d[i] = static_cast<uint8_t>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255));
    }
    d[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

}  // namespace

void Renderer::setResourceDir(const std::string& dir) { impl_->resourceDir = dir; }

// Zero, negative, infinite and NaN scales become 1, since raster sizes are multiplied by this
// value and positions divided by it.
void Renderer::setContentScale(double s) { impl_->contentScale = std::isfinite(s) && s > 0 ? s : 1; }

double Renderer::contentScale() const { return impl_->contentScale; }

ImageInfo Renderer::loadImage(const std::string& path, double wantWidth, double wantHeight, const std::string& label) {
    Impl& im = *impl_;
    const bool want2x = im.contentScale >= 1.6;
    // The prefix keeps the two choices apart: once the scale crosses 1.6 the same path is looked
    // up anew and can give the other file.
    const std::string key = (want2x ? "2x:" : "1x:") + path;
    auto it = im.images.find(key);
    if (it != im.images.end()) return it->second;

    // Names come from the game's data, which downloads may override: never above the folder.
    bool escapes = path.empty();
    // Compared part by part: "a..b.png" passes, while "art/../bg.png" is refused although it would
    // end up inside the folder.
    for (const auto& part : fs::path(path))
        if (part == "..") escapes = true;
    const std::string full = fs::path(path).is_absolute() ? path : im.resourceDir + "/" + path;

    std::vector<std::pair<std::string, double>> candidates;
    // The doubled file comes first, so it wins when usable; the plain one is the fallback, also
    // when the doubled one can't be decoded or uploaded.
    if (want2x) candidates.emplace_back(doubledName(full), 2.0);
    candidates.emplace_back(full, 1.0);
    std::string why = escapes ? "the path leaves the resource folder" : "no such file";
    if (!escapes) {
        // A file read ahead is taken whichever candidate wins, so none is left waiting.
        std::vector<std::pair<std::string, Pixels>> ahead;
        for (const auto& c : candidates) {
            Pixels px;
            if (takeDecoded(c.first, px)) ahead.emplace_back(c.first, std::move(px));
        }
        for (const auto& [file, scale] : candidates) {
            if (!isFile(file)) continue;
            Pixels px;
            std::string err;
            const std::string& name = file;  // clang before 16 cannot capture a structured binding
            auto pre = std::find_if(ahead.begin(), ahead.end(), [&](const auto& a) { return a.first == name; });
            if (pre != ahead.end()) {
                px = std::move(pre->second);
            } else if (readImageFile(file, px, &err)) {
                // Pixels from takeDecoded skip this step, so they must arrive premultiplied
                // already; doing it twice would darken translucent edges.
                premultiply(px);
            } else {
                why = "unreadable (" + err + ")";
                continue;
            }
            // Uploaded from the buffer as read: no copy of the picture on the way.
            const TextureId tex = im.addTexture(px.width, px.height, GL_RGBA, px.rgba.data(), true);
            if (!tex) {
                why = "too large for this driver";
                continue;
            }
            ImageInfo info;
            info.texture = tex;
            info.pixelWidth = px.width;
            info.pixelHeight = px.height;
            info.fileScale = scale;
            // A "@2x" file 200 pixels wide reports 100 units, so layouts don't depend on which
            // file was chosen.
            info.width = px.width / scale;
            info.height = px.height / scale;
            info.file = file;
            im.images.emplace(key, info);
            return info;
        }
    }
    // Failures aren't stored under this path's own key, so the next call looks at the disk again
    // and picks up a file that has appeared since. The reason logged is that of the last candidate
    // that existed but failed, else "no such file".
    logOnce("image:" + path, "image '" + path + "' is missing: " + why + "; drawing a stand-in");
    // Named as the game names it: inside the resources, relative to them.
    std::string root = pathFor("x", Folder::Resources);
    // Dropping the "x" leaves the folder with its trailing separator; rfind from position 0 is
    // then a plain prefix test.
    root.pop_back();
    noteStandIn(!root.empty() && path.rfind(root, 0) == 0 ? path.substr(root.size()) : path);
    return im.standIn(path, wantWidth > 0 ? wantWidth : 100, wantHeight > 0 ? wantHeight : 100, label);
}

// A frame in a colour of the path's own, with the file's short name: plainly a stand-in, and
// plainly which one.
ImageInfo Renderer::Impl::standIn(const std::string& path, double w, double h, const std::string& label) {
    // 100 units at scale 2 give 200 pixels. The limits keep tiny or huge requests drawable, while
    // width and height still report the size asked for.
    const int pw = std::clamp(static_cast<int>(std::lround(w * contentScale)), 4, 2048);
    const int ph = std::clamp(static_cast<int>(std::lround(h * contentScale)), 4, 2048);
    const std::string key = "missing:" + path + ":" + label + ":" + std::to_string(pw) + "x" + std::to_string(ph);
    auto it = images.find(key);
    if (it != images.end()) return it->second;

    const Color c = colorOfPath(path);
    Pixels px = Pixels::make(pw, ph);
    const int border = std::max(2, std::min(pw, ph) / 16);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const bool edge = x < border || y < border || x >= pw - border || y >= ph - border;
            // The frame is opaque and the inside about a third covered, so what lies behind shows
            // through.
            blendPixel(px, x, y, c, edge ? 1.0f : 0.35f);
        }
    std::string name = label.empty() ? fs::path(path).stem().string() : label;
    if (name.empty()) name.push_back('?');
    const std::string font = "native.systemFontBold";
    const double unitWidth = text::measureWidth(name, font, 1);
    // The name takes 30% of the height unless the width is too small. For 200 x 100 the border is
    // 6, which leaves 200 - 24 = 176 pixels; a name 8 wide at size 1 then gets size 22, not 30.
    // Below 6 it isn't shrunk further and may be cut off at the edges.
    double size = std::min(ph * 0.3, unitWidth > 0 ? (pw - 4.0 * border) / unitWidth : ph * 0.3);
    size = std::max(size, 6.0);
    const text::Layout L = text::layout(name, font, size);
    const double baseline = (ph - L.lineHeight) / 2 + (L.lineHeight - L.ascent - L.descent) / 2 + L.ascent;
    const double x0 = (pw - L.width) / 2;
    // Dark ink on light colours, white on the others, by the usual luma weights.
    const bool bright = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b > 0.6;
    const Color ink = bright ? Color{0.1f, 0.1f, 0.1f, 1} : Color{1, 1, 1, 1};
    for (const text::PlacedGlyph& g : text::placeLine(name, font, size)) {
        text::GlyphBitmap bm;
        if (!text::rasterizeGlyph(g.face, g.glyph, size, bm)) continue;
        const int gx = static_cast<int>(std::lround(x0 + g.x)) + bm.left;
        const int gy = static_cast<int>(std::lround(baseline + g.dy)) - bm.top;
        for (int y = 0; y < bm.height; ++y)
            for (int x = 0; x < bm.width; ++x)
                blendPixel(px, gx + x, gy + y, ink, bm.alpha[static_cast<size_t>(y * bm.width + x)] / 255.0f);
    }
    // Must follow the last blendPixel, which works on straight alpha.
    premultiply(px);
    ImageInfo info;
    info.texture = addTexture(pw, ph, GL_RGBA, px.rgba.data(), true);
    info.pixelWidth = pw;
    info.pixelHeight = ph;
    info.width = w;
    info.height = h;
    info.fileScale = contentScale;
    info.missing = true;
    images.emplace(key, info);
    return info;
}

// ---- glyph atlases ----

const GlyphSlot* Renderer::Impl::glyph(int face, uint32_t glyphIndex, float rasterSize) {
    // Packs face, glyph index and size into separate bit ranges: 16, 32 and 16 bits. The size
    // loses its fraction here, so callers must pass whole sizes, or two sizes would share one
    // bitmap; appendText rounds first.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint16_t>(face)) << 48) |
                         (static_cast<uint64_t>(glyphIndex & 0xFFFFFFFFu) << 16) |
                         static_cast<uint64_t>(static_cast<uint16_t>(rasterSize));
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return &it->second;

    GlyphSlot slot;
    slot.rasterSize = rasterSize;
    text::GlyphBitmap bm;
    if (!text::rasterizeGlyph(face, glyphIndex, rasterSize, bm) || bm.width <= 0 || bm.height <= 0 ||
        bm.width + 2 * kPad > kPageSize || bm.height + 2 * kPad > kPageSize) {
        // The empty slot is cached too, so a space isn't rasterized again each time; appendText
        // recognises it by its negative page.
        return &glyphs.emplace(key, slot).first->second;  // blank (a space) or unusable: nothing drawn
    }
    const int w = bm.width + 2 * kPad, h = bm.height + 2 * kPad;
    AtlasPage* page = pages.empty() ? nullptr : &pages.back();
    // Glyphs fill a shelf from left to right. With shelfX at 1000 a cell 30 wide would end at
    // 1030, past 1024, so a new shelf starts below the tallest cell of the current one. This comes
    // before the height test, which needs the new shelfY.
    if (page && page->shelfX + w > kPageSize) {
        page->shelfY += page->shelfH;
        page->shelfX = 0;
        page->shelfH = 0;
    }
    // Only the last page takes new glyphs; gaps left in earlier pages stay unused.
    if (!page || page->shelfY + h > kPageSize) {
        AtlasPage np;
        np.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize * 2, 0);
        np.texture = addTexture(kPageSize, kPageSize, GL_LUMINANCE_ALPHA, np.pixels.data(), true);
        pages.push_back(std::move(np));
        page = &pages.back();
    }
    slot.page = static_cast<int>(pages.size() - 1);
    slot.x = page->shelfX + kPad;
    slot.y = page->shelfY + kPad;
    slot.w = bm.width;
    slot.h = bm.height;
    slot.left = bm.left;
    slot.top = bm.top;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            const uint8_t a = bm.alpha[static_cast<size_t>(y * bm.width + x)];
            const size_t o = (static_cast<size_t>(slot.y + y) * kPageSize + static_cast<size_t>(slot.x + x)) * 2;
            // Coverage goes into both luminance and alpha, which makes the glyph premultiplied
            // white that the item's colour can tint.
            page->pixels[o] = a;
            page->pixels[o + 1] = a;
        }
    page->shelfX += w;
    page->shelfH = std::max(page->shelfH, h);
    page->dirty = true;
    return &glyphs.emplace(key, slot).first->second;
}

// Sends a changed page whole, 2 MiB, however many glyphs were added since the last upload. It
// leaves the page's texture bound and the unpack alignment at 1, so later GL code can't rely on
// the earlier values.
void Renderer::Impl::uploadDirtyPages() {
    for (AtlasPage& p : pages) {
        if (!p.dirty) continue;
        const Texture* t = texture(p.texture);
        if (!t) continue;
        glBindTexture(GL_TEXTURE_2D, t->name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPageSize, kPageSize, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                        p.pixels.data());
        p.dirty = false;
        pixelsChanged(p.texture, "glyphs added");
    }
}

text::Layout Renderer::appendText(DrawList& list, const TextDraw& t) {
    Impl& im = *impl_;
    const text::Layout L = text::layout(t.text, t.font, t.size, t.boxWidth, t.boxHeight);
    // Written this way round so that NaN is caught as well as zero and negative sizes.
    if (!(t.size > 0)) return L;
    const double ps = t.pixelScale > 0 ? t.pixelScale : im.contentScale;
    // Rounding to whole pixels limits how many sizes fill the atlas and keeps the glyph key exact.
    // Size 16 at pixel scale 2 is rasterized at 32 with k = 0.5; size 400 at scale 1 is capped at
    // 256 with k = 1.5625, so the quad is still full size.
    const float raster = std::clamp(static_cast<float>(std::round(t.size * t.transform.scale() * ps)), 1.0f, kMaxRaster);
    const double k = t.size / raster;  // local units per glyph-bitmap pixel
    const double pad = (L.lineHeight - L.ascent - L.descent) / 2;
    // Rotated, skewed or mirrored text has no pixel grid to snap to and goes through the full
    // transform instead.
    const bool upright = t.transform.b == 0 && t.transform.c == 0 && t.transform.a > 0 && t.transform.d > 0;
    for (size_t i = 0; i < L.lines.size(); ++i) {
        const text::Line& line = L.lines[i];
        // The spare line height is split evenly above and below the glyphs.
        const double baseline = static_cast<double>(i) * L.lineHeight + pad + L.ascent;
        const double x0 = text::lineOffset(L, line, t.align);
        for (const text::PlacedGlyph& g : text::placeLine(line.text, t.font, t.size)) {
            if (g.face < 0) continue;
            const GlyphSlot* s = im.glyph(g.face, g.glyph, raster);
            if (s->page < 0) continue;
            DrawItem item;
            item.blend = t.style.blend;
            item.effect = t.style.effect;
            item.clipped = t.style.clipped;
            item.clip = t.style.clip;
            item.maskCount = t.style.maskCount;
            item.masks = t.style.masks;
            // Looked up per glyph, since one line of text may be spread over several pages.
            item.texture = im.pages[static_cast<size_t>(s->page)].texture;
            const double gx = x0 + g.x + s->left * k, gy = baseline + g.dy - s->top * k;
            const UvRect uv{static_cast<float>(s->x) / kPageSize, static_cast<float>(s->y) / kPageSize,
                            static_cast<float>(s->x + s->w) / kPageSize, static_cast<float>(s->y + s->h) / kPageSize};
            if (upright) {
                // Whole device pixels keep the glyph's coverage crisp instead of smeared over two.
                const Vec2 p = t.transform.apply(gx, gy);
                // With ps = 2, x = 10.3 is device pixel 20.6, which rounds to 21 and gives 10.5.
                // The position has been transformed by now, so makeSprite gets the identity and
                // the size is scaled by a and d here.
                const double px = std::round(p.x * ps) / ps, py = std::round(p.y * ps) / ps;
                item.quad = makeSprite(0, Affine{}, px, py, s->w * k * t.transform.a, s->h * k * t.transform.d, uv,
                                       t.color)
                                .quad;
            } else {
                item.quad = makeSprite(0, t.transform, gx, gy, s->w * k, s->h * k, uv, t.color).quad;
            }
            list.push_back(std::move(item));
        }
    }
    return L;
}

}  // namespace platform::render
