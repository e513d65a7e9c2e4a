#include "platform/render/scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/content.h"
#include "platform/display/defaults.h"
#include "platform/display/display.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"
#include "platform/render/log.h"
#include "platform/render/shapes.h"

namespace platform::render {
namespace {

using platform::DisplayObject;
using platform::DisplayType;

// The display tree's geometry and colours, in the renderer's types.
Affine toAffine(const platform::Affine& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

Color toColor(const platform::Color& c, double alpha) {
    const auto f = [](double v) { return static_cast<float>(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0)); };
    return {f(c.r), f(c.g), f(c.b), f(c.a * alpha)};
}

BlendMode toBlend(platform::BlendMode m) {
    switch (m) {
        case platform::BlendMode::Add: return BlendMode::Add;
        case platform::BlendMode::Multiply: return BlendMode::Multiply;
        case platform::BlendMode::Normal: break;
    }
    return BlendMode::Normal;
}

// What an object passes on to its children.
struct Inherited {
    double alpha = 1;
    // The colours of the groups above, multiplied: a group's fill colour tints what it holds.
    double red = 1, green = 1, blue = 1;
    bool clipped = false;
    ClipRect clip;
    int maskCount = 0;
    std::array<Mask, kMaxMasks> masks{};

    void clipTo(const ClipRect& r) {
        DrawItem probe;
        probe.clipped = clipped;
        probe.clip = clip;
        probe.clipTo(r);
        clipped = true;
        clip = probe.clip;
    }
    void addMask(const Mask& m) {
        if (maskCount >= kMaxMasks) {
            logOnce("scene-masks", "more than " + std::to_string(kMaxMasks) + " nested masks; the inner ones are dropped");
            return;
        }
        masks[static_cast<size_t>(maskCount++)] = m;
    }
};

// ---- Registered pictures ----

struct PictureEntry {
    std::weak_ptr<const ImagePaint> owner;
    std::shared_ptr<const Pixels> pixels;
    uint64_t id = 0;
};

struct PictureRegistry {
    std::mutex mutex;
    std::unordered_map<const ImagePaint*, PictureEntry> byPicture;
    uint64_t next = 1;

    void purge() {
        for (auto it = byPicture.begin(); it != byPicture.end();)
            it = it->second.owner.expired() ? byPicture.erase(it) : std::next(it);
    }
};

PictureRegistry& pictures() {
    static PictureRegistry r;
    return r;
}

bool findPicture(const ImagePaint* p, PictureEntry& out) {
    if (!p) return false;
    PictureRegistry& r = pictures();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byPicture.find(p);
    if (it == r.byPicture.end()) return false;
    auto held = it->second.owner.lock();
    if (held.get() != p) {  // freed, and the address taken by another picture
        r.byPicture.erase(it);
        return false;
    }
    out = it->second;
    return true;
}

bool pictureAlive(uint64_t id) {
    PictureRegistry& r = pictures();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.purge();
    for (const auto& [p, e] : r.byPicture)
        if (e.id == id) return true;
    return false;
}

// Files written since start, newest last, each with its number (a drawer catches up from the
// last number it saw). Only the latest ones are kept: a drawer that falls further behind forgets
// everything it holds.
struct ChangedFiles {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, std::string>> list;
    uint64_t next = 1;
};

ChangedFiles& changedFiles() {
    static ChangedFiles c;
    return c;
}

constexpr size_t kChangedKept = 256;

// A texture and the part of it an object shows.
struct Source {
    TextureId texture = 0;
    UvRect uv;
    bool nearest = false;  // magnified without smoothing
};

}  // namespace

std::shared_ptr<const ImagePaint> registerPicture(Pixels pixels, const std::string& name) {
    auto paint = std::make_shared<ImagePaint>();
    paint->file = name;
    paint->baseDir = "temporary";
    PictureRegistry& r = pictures();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.purge();
    PictureEntry e;
    e.owner = paint;
    e.pixels = std::make_shared<const Pixels>(std::move(pixels));
    e.id = r.next++;
    r.byPicture[paint.get()] = std::move(e);
    return paint;
}

std::shared_ptr<const Pixels> registeredPicture(const ImagePaint* picture) {
    PictureEntry e;
    return findPicture(picture, e) ? e.pixels : nullptr;
}

size_t registeredPictureCount() {
    PictureRegistry& r = pictures();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.purge();
    return r.byPicture.size();
}

void pictureFileChanged(const std::string& path) {
    ChangedFiles& c = changedFiles();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.list.emplace_back(c.next++, path);
    if (c.list.size() > kChangedKept) c.list.erase(c.list.begin(), c.list.begin() + (c.list.size() - kChangedKept));
}

Frame screenFrame(TargetId target, int width, int height) {
    const display::Content& c = display::content();
    Frame f;
    f.target = target;
    f.width = width;
    f.height = height;
    f.contentX = c.screenOriginX();
    f.contentY = c.screenOriginY();
    f.contentWidth = c.actualContentWidth();
    f.contentHeight = c.actualContentHeight();
    f.letterbox = true;  // an exact fit when the target is the screen's size
    const platform::Color& bg = display::defaults().background;
    f.clearColor = toColor({bg.r, bg.g, bg.b, 1}, 1);
    return f;
}

// ---- The drawer ----

struct SceneDrawer::Impl {
    explicit Impl(Renderer& r) : renderer(r) {}

    Renderer& renderer;
    DrawList list;
    int objects = 0;
    // What drawScreen drew last.
    DrawList shown;
    Frame shownFrame;
    unsigned shownVersion = 0;
    bool shownAny = false;
    // The object each item of the screen's list came from (filled by drawScreen's walk alone), and
    // why drawScreen last drew.
    std::vector<const DisplayObject*> owners;
    std::vector<uint8_t> shownCovered;  // the renderer's covered items of the list shown
    bool tracking = false;
    std::string drawReason;
    TextureId white = 0;
    struct Uploaded {
        TextureId texture = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<uint64_t, Uploaded> uploaded;  // registered pictures, by id

    void releaseDeadPictures() {
        for (auto it = uploaded.begin(); it != uploaded.end();) {
            if (pictureAlive(it->first)) {
                ++it;
                continue;
            }
            renderer.releaseTexture(it->second.texture);
            it = uploaded.erase(it);
        }
    }

    // Paths loaded from files, so that a file written again can be read afresh.
    std::unordered_map<std::string, TextureId> loaded;
    uint64_t seenChange = 0;

    ImageInfo load(const std::string& path, double w, double h, const std::string& label = "") {
        ImageInfo info = renderer.loadImage(path, w, h, label);
        if (!info.missing && info.texture) loaded.try_emplace(path, info.texture);
        return info;
    }

    void forgetChangedFiles() {
        std::vector<std::string> paths;
        {
            ChangedFiles& c = changedFiles();
            std::lock_guard<std::mutex> lock(c.mutex);
            if (c.next - 1 == seenChange) return;
            const bool missed = !c.list.empty() && c.list.front().first > seenChange + 1;
            for (const auto& [n, p] : c.list)
                if (n > seenChange) paths.push_back(p);
            seenChange = c.next - 1;
            if (missed) {
                paths.clear();
                for (const auto& [p, t] : loaded) paths.push_back(p);
            }
        }
        for (const std::string& p : paths) {
            auto it = loaded.find(p);
            if (it == loaded.end()) continue;
            renderer.releaseTexture(it->second);  // the renderer forgets the cached image with it
            loaded.erase(it);
        }
    }

    TextureId whiteTexture() {
        if (!white) {
            Pixels p = Pixels::make(1, 1);
            std::fill(p.rgba.begin(), p.rgba.end(), uint8_t{255});
            white = renderer.createTexture(p, false);
        }
        return white;
    }

    // The texture of a picture (a file, a frame of a sheet, or registered pixels); a stand-in of
    // w x h for what cannot be read.
    // Textures found this frame, by the sheet or picture they show (both outlive the walk, so an
    // address cannot be reused meanwhile). Stand-ins are not kept: their size is the object's.
    std::unordered_map<const void*, TextureId> frameTextures;

    TextureId texture(const ImagePaint& pic, const ImageSheet* sheet, double w, double h, bool& missing) {
        missing = false;
        const void* key = sheet ? static_cast<const void*>(sheet) : static_cast<const void*>(&pic);
        if (auto it = frameTextures.find(key); it != frameTextures.end()) return it->second;
        PictureEntry reg;
        if (!sheet && findPicture(&pic, reg)) {
            auto it = uploaded.find(reg.id);
            if (it == uploaded.end()) {
                Uploaded u;
                u.texture = renderer.createTexture(*reg.pixels);
                u.width = reg.pixels->width;
                u.height = reg.pixels->height;
                it = uploaded.emplace(reg.id, u).first;
            }
            frameTextures.emplace(key, it->second.texture);
            return it->second.texture;
        }
        std::string path = sheet ? sheet->path : pic.path;
        // An image fill made from a game value names its file without resolving it.
        if (!sheet && !pic.file.empty() && path == pic.file)
            path = display::resolvePath(pic.file, pic.baseDir.empty() ? "resource" : pic.baseDir);
        if (path.empty()) path = sheet ? sheet->file : pic.file;
        // A frame of a missing sheet is labelled with the sheet and the frame.
        const std::string label =
            sheet && pic.frame > 0 ? std::filesystem::path(path).stem().string() + " #" + std::to_string(pic.frame) : "";
        const ImageInfo info = load(path, w, h, label);
        missing = info.missing;
        if (!missing) frameTextures.emplace(key, info.texture);
        return info.texture;
    }

    Source source(const ImagePaint& pic, const ImageSheet* sheet, const ImageSheet::Frame* frame, double w, double h) {
        Source s;
        s.nearest = (sheet ? sheet->texture.magFilter : pic.texture.magFilter) == "nearest";
        bool missing = false;
        if (sheet && frame) {
            // A missing sheet draws each frame's stand-in at the frame's own size.
            s.texture = texture(pic, sheet, frame->width, frame->height, missing);
            if (!missing && sheet->sheetContentWidth > 0 && sheet->sheetContentHeight > 0) {
                s.uv = {static_cast<float>(frame->x / sheet->sheetContentWidth),
                        static_cast<float>(frame->y / sheet->sheetContentHeight),
                        static_cast<float>((frame->x + frame->width) / sheet->sheetContentWidth),
                        static_cast<float>((frame->y + frame->height) / sheet->sheetContentHeight)};
            }
            return s;
        }
        s.texture = texture(pic, nullptr, w, h, missing);
        return s;
    }

    std::shared_ptr<const EffectInstance> effectOf(const DisplayObject& o) {
        const FillEffectPtr& fe = o.fillEffect();
        if (!fe || fe->name.empty()) return nullptr;
        auto e = std::make_shared<EffectInstance>(fe->name);
        if (fe->params) {
            for (const auto& [k, v] : fe->params->numbers) e->set(k, static_cast<float>(v));
            for (const auto& [k, v] : fe->params->vectors) {
                std::vector<float> f(v.begin(), v.end());
                e->set(k, std::move(f));
            }
        }
        return e;
    }

    // Paint of a mesh: a colour (the tint of an image fill), or a two-colour gradient.
    static Paint meshPaint(const platform::Paint& p, const Inherited& st) {
        const auto tinted = [&st](const platform::Color& c) {
            return toColor({c.r * st.red, c.g * st.green, c.b * st.blue, c.a}, st.alpha);
        };
        if (p.kind == platform::Paint::Kind::Gradient && p.gradient) {
            const Gradient& g = *p.gradient;
            Paint out;
            out.gradient = true;
            out.color = tinted(g.color1);
            out.color2 = tinted(g.color2);
            const double r = g.angle * M_PI / 180.0;
            out.direction = {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
            return out;
        }
        return Paint::solid(tinted(p.color));
    }

    static void style(DrawItem& item, const DisplayObject& o, const Inherited& st,
                      const std::shared_ptr<const EffectInstance>& fx) {
        item.blend = toBlend(o.blendMode());
        item.effect = fx;
        if (st.clipped) item.clipTo(st.clip);
        for (int i = 0; i < st.maskCount; ++i) item.addMask(st.masks[static_cast<size_t>(i)]);
    }

    void push(DrawList& out, DrawItem&& item, const DisplayObject& o, const Inherited& st,
              const std::shared_ptr<const EffectInstance>& fx) {
        style(item, o, st, fx);
        out.push_back(std::move(item));
    }

    // An image fill on a mesh: its texture, the mesh's 0..1 coordinates mapped into the frame.
    void pictureFill(DrawItem& item, const platform::Paint& fill, double w, double h) {
        if (fill.kind != platform::Paint::Kind::Image || !fill.image) return;
        const ImagePaint& pic = *fill.image;
        const ImageSheet* sheet = pic.sheet.get();
        const Source s = source(pic, sheet, sheet ? sheet->frame(pic.frame) : nullptr, w, h);
        item.texture = s.texture;
        item.magNearest = s.nearest;
        item.ownBox = true;  // effects keep seeing the shape's 0..1
        for (Vertex& v : item.vertices) {
            v.bx = v.u;
            v.by = v.v;
            v.u = s.uv.u0 + v.u * (s.uv.u1 - s.uv.u0);
            v.v = s.uv.v0 + v.v * (s.uv.v1 - s.uv.v0);
        }
    }

    // Effects shade the fill, not the stroke.
    void stroke(DrawList& out, const DisplayObject& o, const Affine& m, const std::vector<Vec2>& outline, bool closed,
                const Inherited& st) {
        if (o.stroke().kind == platform::Paint::Kind::None || !(o.strokeWidth() > 0) || outline.size() < 2) return;
        DrawItem item = strokeOutline(m, outline, closed, o.strokeWidth(), meshPaint(o.stroke(), st));
        if (item.vertices.empty()) return;
        push(out, std::move(item), o, st, nullptr);
    }

    // Rectangles and pictures: a quad of the box, its corners moved by the path offsets. own is
    // the object's whole box (a trimmed frame draws only part of it); effects see it as 0..1.
    void boxed(DrawList& out, const DisplayObject& o, const Bounds& box, const platform::Paint& fill, Source src,
               bool textured, const Inherited& st, const std::shared_ptr<const EffectInstance>& fx,
               const Bounds* own = nullptr) {
        if (box.empty()) return;
        const Affine m = toAffine(o.worldTransform());
        std::array<Vec2, 4> local = {Vec2{static_cast<float>(box.xMin), static_cast<float>(box.yMin)},
                                     Vec2{static_cast<float>(box.xMax), static_cast<float>(box.yMin)},
                                     Vec2{static_cast<float>(box.xMax), static_cast<float>(box.yMax)},
                                     Vec2{static_cast<float>(box.xMin), static_cast<float>(box.yMax)}};
        const std::array<Vec2, 4> square = local;
        if (const PathOffsetsPtr& p = o.pathOffsets(); p && !p->isZero()) {
            // Offsets name the corners top-left, bottom-left, bottom-right, top-right.
            const auto add = [](Vec2& v, double dx, double dy) {
                v.x += static_cast<float>(dx);
                v.y += static_cast<float>(dy);
            };
            add(local[0], p->x1, p->y1);
            add(local[3], p->x2, p->y2);
            add(local[2], p->x3, p->y3);
            add(local[1], p->x4, p->y4);
        }
        if (fill.kind != platform::Paint::Kind::None) {
            std::array<Vec2, 4> corners;
            for (size_t i = 0; i < 4; ++i) corners[i] = m.apply(local[i].x, local[i].y);
            const Paint paint = meshPaint(fill, st);
            DrawItem item = makeQuad(textured ? src.texture : 0, corners, textured ? src.uv : UvRect{}, paint.color);
            item.magNearest = textured && src.nearest;
            const Bounds& ob = own && !own->empty() ? *own : box;
            // A box of no width or height (a text box's frame before its text) has its own place at
            // 0: 0/0 gave NaN, and an item holding NaN never equals itself, so its screen was drawn
            // again every frame.
            const auto at = [](double v, double from, double span) { return static_cast<float>(span > 0 ? (v - from) / span : 0); };
            setOwnBox(item, {at(box.xMin, ob.xMin, ob.width()), at(box.yMin, ob.yMin, ob.height()), at(box.xMax, ob.xMin, ob.width()),
                             at(box.yMax, ob.yMin, ob.height())});
            if (paint.gradient) {
                // Each corner takes the gradient's colour at its place on the undistorted box.
                double tmin = 1e300, tmax = -1e300, t[4];
                for (size_t i = 0; i < 4; ++i) {
                    t[i] = square[i].x * paint.direction.x + square[i].y * paint.direction.y;
                    tmin = std::min(tmin, t[i]);
                    tmax = std::max(tmax, t[i]);
                }
                const double span = tmax - tmin > 1e-12 ? tmax - tmin : 1;
                for (size_t i = 0; i < 4; ++i) {
                    const float k = static_cast<float>((t[i] - tmin) / span);
                    const Color& a = paint.color;
                    const Color& b = paint.color2;
                    item.quad[i].color = {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
                                          a.a + (b.a - a.a) * k};
                }
            }
            push(out, std::move(item), o, st, fx);
        }
        if (o.stroke().kind != platform::Paint::Kind::None && o.strokeWidth() > 0)
            stroke(out, o, m, {local.begin(), local.end()}, true, st);
    }

    void shape(DrawList& out, const DisplayObject& o, const Inherited& st,
               const std::shared_ptr<const EffectInstance>& fx) {
        const Affine m = toAffine(o.worldTransform());
        const Bounds box = o.localBox();
        const platform::Paint& fill = o.fill();
        std::vector<Vec2> outline;
        DrawItem item;
        switch (o.type()) {
            case DisplayType::RoundedRect: {
                const auto& r = static_cast<const RoundedRectObject&>(o);
                outline = roundedRectPath(box.xMin, box.yMin, box.width(), box.height(), r.cornerRadius());
                if (fill.kind != platform::Paint::Kind::None)
                    item = fillRoundedRect(m, box.xMin, box.yMin, box.width(), box.height(), r.cornerRadius(),
                                           meshPaint(fill, st));
                break;
            }
            case DisplayType::Circle: {
                const auto& c = static_cast<const CircleObject&>(o);
                const double cx = (box.xMin + box.xMax) / 2, cy = (box.yMin + box.yMax) / 2;
                outline = circlePath(cx, cy, c.radius());
                if (fill.kind != platform::Paint::Kind::None && c.radius() > 0)
                    item = fillCircle(m, cx, cy, c.radius(), meshPaint(fill, st));
                break;
            }
            case DisplayType::Polygon: {
                for (const Point& p : static_cast<const PolygonObject&>(o).localVertices())
                    outline.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
                if (fill.kind != platform::Paint::Kind::None) item = fillPolygon(m, outline, meshPaint(fill, st));
                break;
            }
            default: return;
        }
        if (!item.vertices.empty()) {
            pictureFill(item, fill, box.width(), box.height());
            push(out, std::move(item), o, st, fx);
        }
        stroke(out, o, m, outline, true, st);
    }

    void line(DrawList& out, const LineObject& l, const Inherited& st) {
        if (l.stroke().kind == platform::Paint::Kind::None || !(l.strokeWidth() > 0)) return;
        std::vector<Vec2> pts;
        for (const Point& p : l.points()) pts.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        DrawItem item = strokeOutline(toAffine(l.worldTransform()), pts, false, l.strokeWidth(),
                                      meshPaint(l.stroke(), st));
        if (!item.vertices.empty()) push(out, std::move(item), l, st, effectOf(l));
    }

    void text(DrawList& out, const TextObject& t, const Inherited& st,
              const std::shared_ptr<const EffectInstance>& fx) {
        const platform::Paint& fill = t.fill();
        if (fill.kind == platform::Paint::Kind::None || t.text().empty()) return;
        const Bounds box = t.localBox();
        const platform::Affine world = t.worldTransform();
        TextDraw td;
        td.text = t.text();
        td.font = t.font();
        td.size = t.size();
        td.boxWidth = t.boxWidth();
        td.boxHeight = t.boxHeight();
        td.align = t.alignment();
        style(td.style, t, st, fx);
        const auto layer = [&](double dx, double dy, const platform::Paint& paint) {
            td.transform = toAffine(world * platform::Affine::translate(box.xMin + dx, box.yMin + dy));
            const Paint p = meshPaint(paint, st);
            td.color = p.color;
            const size_t first = out.size();
            renderer.appendText(out, td);
            const Affine inv = td.transform.inverse();
            const double w = box.width(), h = box.height();
            if (fx && w > 0 && h > 0) {
                // Each glyph sees its place in the text's box, so one wipe runs across the whole line.
                for (size_t i = first; i < out.size(); ++i) {
                    out[i].ownBox = true;
                    for (Vertex& v : out[i].quad) {
                        const Vec2 q = inv.apply(v.x, v.y);
                        v.bx = static_cast<float>(q.x / w);
                        v.by = static_cast<float>(q.y / h);
                    }
                }
            }
            if (!p.gradient) return;
            // A gradient across the text's box, glyph corner by glyph corner.
            const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            double tmin = 1e300, tmax = -1e300;
            for (const auto& c : corners) {
                const double v = c[0] * p.direction.x + c[1] * p.direction.y;
                tmin = std::min(tmin, v);
                tmax = std::max(tmax, v);
            }
            const double span = tmax - tmin > 1e-12 ? tmax - tmin : 1;
            for (size_t i = first; i < out.size(); ++i)
                for (Vertex& v : out[i].quad) {
                    const Vec2 q = inv.apply(v.x, v.y);
                    const float k = static_cast<float>(std::clamp((q.x * p.direction.x + q.y * p.direction.y - tmin) / span, 0.0, 1.0));
                    v.color = {p.color.r + (p.color2.r - p.color.r) * k, p.color.g + (p.color2.g - p.color.g) * k,
                               p.color.b + (p.color2.b - p.color.b) * k, p.color.a + (p.color2.a - p.color.a) * k};
                }
        };
        if (t.type() == DisplayType::EmbossedText) {
            const auto& e = static_cast<const EmbossedText&>(t);
            layer(1, 1, platform::Paint::solid(e.highlight));
            layer(-1, -1, platform::Paint::solid(e.shadow));
        }
        layer(0, 0, fill);
    }

    void drawPicture(DrawList& out, const DisplayObject& o, const Inherited& st,
                 const std::shared_ptr<const EffectInstance>& fx) {
        const platform::Paint& fill = o.fill();
        if (o.type() == DisplayType::Sprite) {
            const auto& s = static_cast<const SpriteObject&>(o);
            const ImageSheetPtr& sheet = s.currentSheet();
            const ImageSheet::Frame* f = s.currentFrame();
            if (!sheet || !f) return;
            ImagePaint pic;  // the sprite's frame, as an image of the sheet
            pic.file = sheet->file;
            pic.path = sheet->path;
            const Source src = source(pic, sheet.get(), f, f->width, f->height);
            const Bounds own = s.localBox();
            boxed(out, o, s.drawnBox(), fill, src, true, st, fx, &own);
            return;
        }
        const auto& img = static_cast<const ImageObject&>(o);
        if (fill.kind == platform::Paint::Kind::Image && fill.image) {
            const ImagePaint& pic = *fill.image;
            const ImageSheet* sheet = pic.sheet.get();
            const ImageSheet::Frame* f = sheet ? sheet->frame(pic.frame) : nullptr;
            const Bounds drawn = f ? frameDrawnBox(*f, img.localBox()) : img.localBox();
            const Source src = source(pic, sheet, f, drawn.width(), drawn.height());
            const Bounds own = img.localBox();
            boxed(out, o, drawn, fill, src, true, st, fx, &own);
        } else {
            boxed(out, o, img.localBox(), fill, {}, false, st, fx);  // a colour or gradient put in its place
        }
    }

    void rect(DrawList& out, const DisplayObject& o, const Inherited& st,
              const std::shared_ptr<const EffectInstance>& fx) {
        const platform::Paint& fill = o.fill();
        const Bounds box = o.localBox();
        if (fill.kind == platform::Paint::Kind::Image && fill.image) {
            const ImagePaint& pic = *fill.image;
            const ImageSheet* sheet = pic.sheet.get();
            const Source src = source(pic, sheet, sheet ? sheet->frame(pic.frame) : nullptr, box.width(), box.height());
            boxed(out, o, box, fill, src, true, st, fx);
        } else {
            boxed(out, o, box, fill, {}, false, st, fx);
        }
    }

    void maskOf(const DisplayObject& o, Inherited& st) {
        const MaskPtr& mk = o.mask();
        if (!mk || mk->missing || mk->path.empty()) return;
        const ImageInfo info = load(mk->path, 0, 0);
        if (info.missing || !(mk->width > 0) || !(mk->height > 0)) return;
        // Groups carry the mask at their origin, other objects at the middle of their box.
        double cx = 0, cy = 0;
        if (!o.isGroup()) {
            const Bounds b = o.localBox();
            if (!b.empty()) cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
        }
        const platform::Affine toContent = o.worldTransform() * platform::Affine::translate(cx, cy) *
                                           platform::Affine::trs(mk->x, mk->y, mk->rotation, mk->xScale, mk->yScale) *
                                           platform::Affine::translate(-mk->width / 2, -mk->height / 2);
        Mask m = Mask::fromTransform(info.texture, mk->width, mk->height, toAffine(toContent));
        m.nearest = mk->texture.magFilter == "nearest";
        st.addMask(m);
    }

    void containerClip(const Group& g, Inherited& st) {
        const Bounds box = g.localBox();
        const platform::Affine& w = g.worldTransform();
        if (box.empty()) {
            st.clipTo({0, 0, 0, 0});
            return;
        }
        if (w.b == 0 && w.c == 0) {
            const Bounds b = w.mapBox(box);
            st.clipTo({static_cast<float>(b.xMin), static_cast<float>(b.yMin), static_cast<float>(b.width()),
                       static_cast<float>(b.height())});
        } else {
            // Turned or skewed: the box itself as a mask.
            const platform::Affine toContent = w * platform::Affine::translate(box.xMin, box.yMin);
            st.addMask(Mask::fromTransform(whiteTexture(), box.width(), box.height(), toAffine(toContent)));
        }
    }

    void walk(const DisplayObject& o, const Inherited& parent, DrawList& out, bool root, bool drawHidden) {
        if (!o.isVisible() && !(root && drawHidden)) return;
        Inherited st = parent;
        st.alpha = parent.alpha * o.alpha();
        if (!(st.alpha > 0)) return;
        ++objects;
        maskOf(o, st);
        if (o.isGroup()) {
            const auto& g = static_cast<const Group&>(o);
            if (g.fillSet() && g.fill().kind == platform::Paint::Kind::Color) {
                const platform::Color& c = g.fill().color;
                const auto unit = [](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); };
                st.red *= unit(c.r);
                st.green *= unit(c.g);
                st.blue *= unit(c.b);
                st.alpha *= unit(c.a);
                if (!(st.alpha > 0)) return;
            }
            if (g.clips()) containerClip(g, st);
            // Hidden children are skipped here, not a call deeper: long lists hide most of theirs.
            for (const DisplayObjectPtr& c : g.children())
                if (c->isVisible()) walk(*c, st, out, false, false);
            return;
        }
        const std::shared_ptr<const EffectInstance> fx = effectOf(o);
        switch (o.type()) {
            case DisplayType::Image:
            case DisplayType::Sprite: drawPicture(out, o, st, fx); break;
            case DisplayType::Text:
            case DisplayType::EmbossedText: text(out, static_cast<const TextObject&>(o), st, fx); break;
            case DisplayType::Rect: rect(out, o, st, fx); break;
            case DisplayType::RoundedRect:
            case DisplayType::Circle:
            case DisplayType::Polygon: shape(out, o, st, fx); break;
            case DisplayType::Line: line(out, static_cast<const LineObject&>(o), st); break;
            default: break;
        }
        if (tracking && &out == &list) owners.resize(out.size(), &o);
    }

    // What differs between the list shown and the one walked now, by the object it comes from.
    std::string listChange() const;
    // Every item that changed lies wholly under an opaque picture, in the list shown and in this
    // one: the pixels would be the same (a scene moving on behind a popup's panel).
    bool changesOnlyUnderCovers(const Frame& frame) const;
    // A texture the list draws whose pixels changed since it was shown, by the object drawing it.
    std::string textureChange() const;
};

SceneDrawer::SceneDrawer(Renderer& renderer) : impl_(std::make_unique<Impl>(renderer)) {}

SceneDrawer::~SceneDrawer() {
    for (auto& [id, u] : impl_->uploaded) impl_->renderer.releaseTexture(u.texture);
    if (impl_->white) impl_->renderer.releaseTexture(impl_->white);
}

void SceneDrawer::append(const DisplayObject& root, DrawList& list, bool drawHiddenRoot) {
    impl_->releaseDeadPictures();
    impl_->forgetChangedFiles();
    impl_->frameTextures.clear();
    impl_->objects = 0;
    impl_->walk(root, Inherited{}, list, true, drawHiddenRoot);
}

void SceneDrawer::draw(const DisplayObject& root, const Frame& frame, bool drawHiddenRoot) {
    impl_->list.clear();
    append(root, impl_->list, drawHiddenRoot);
    impl_->renderer.render(impl_->list, frame);
}

namespace {
bool sameFrame(const Frame& a, const Frame& b) {
    return a.target == b.target && a.width == b.width && a.height == b.height && a.contentX == b.contentX &&
           a.contentY == b.contentY && a.contentWidth == b.contentWidth && a.contentHeight == b.contentHeight &&
           a.letterbox == b.letterbox && a.clear == b.clear && a.clearColor == b.clearColor;
}
}  // namespace

namespace {
// "vMailbox/list/row3/subject": the names (or kinds) of o and the groups above it, up to the stage.
std::string describe(const DisplayObject* o) {
    if (!o) return "nothing drawn";
    std::vector<std::string> parts;
    for (const DisplayObject* at = o; at && at->type() != DisplayType::Stage; at = at->parentRaw())
        parts.push_back(at->name.empty() ? at->typeName() : at->name);
    std::string s;
    for (size_t i = parts.size(); i-- > 0;) s += parts[i] + (i ? "/" : "");
    return s.empty() ? "the stage" : s;
}

// How far two items lie apart: the largest move of a corner (content units) and of a colour
// channel (0..1); what else differs is named.
std::string itemChange(const DrawItem& a, const DrawItem& b) {
    if (a.texture != b.texture) return "another picture";
    if (a.isMesh() != b.isMesh() || a.vertices.size() != b.vertices.size() || a.indices != b.indices) return "another shape";
    double moved = 0, tinted = 0, uv = 0;
    const auto compare = [&](const Vertex& p, const Vertex& q) {
        moved = std::max({moved, std::fabs(double(p.x) - q.x), std::fabs(double(p.y) - q.y)});
        uv = std::max({uv, std::fabs(double(p.u) - q.u), std::fabs(double(p.v) - q.v), std::fabs(double(p.bx) - q.bx),
                       std::fabs(double(p.by) - q.by)});
        tinted = std::max({tinted, std::fabs(double(p.color.r) - q.color.r), std::fabs(double(p.color.g) - q.color.g),
                           std::fabs(double(p.color.b) - q.color.b), std::fabs(double(p.color.a) - q.color.a)});
    };
    if (a.isMesh())
        for (size_t i = 0; i < a.vertices.size(); ++i) compare(a.vertices[i], b.vertices[i]);
    else
        for (size_t i = 0; i < 4; ++i) compare(a.quad[i], b.quad[i]);
    char buf[160];
    std::string s;
    if (moved > 0) std::snprintf(buf, sizeof buf, "moved %.3g", moved), s += buf;
    if (tinted > 0) std::snprintf(buf, sizeof buf, "%scolour %.3g", s.empty() ? "" : ", ", tinted), s += buf;
    if (uv > 0) std::snprintf(buf, sizeof buf, "%sframe %.3g", s.empty() ? "" : ", ", uv), s += buf;
    if (a.blend != b.blend || a.ownBox != b.ownBox || a.magNearest != b.magNearest) s += s.empty() ? "drawn otherwise" : ", drawn otherwise";
    if (a.clipped != b.clipped || (a.clipped && !(a.clip == b.clip))) s += s.empty() ? "clipped otherwise" : ", clipped otherwise";
    if (a.maskCount != b.maskCount || !std::equal(a.masks.begin(), a.masks.begin() + a.maskCount, b.masks.begin()))
        s += s.empty() ? "masked otherwise" : ", masked otherwise";
    if (a.effect != b.effect && (!a.effect || !b.effect || !(*a.effect == *b.effect)))
        s += s.empty() ? "effect changed" : ", effect changed";
    return s.empty() ? "changed" : s;
}
}  // namespace

namespace {
// Changes no one can see on the screen: a corner that moved less than this (content units; a
// tenth of a pixel at the phone's largest scale) or a colour channel less than a quarter of an
// 8-bit step. A picture settling by ever smaller steps (an eased approach, a body coming to rest)
// is drawn until what is left is below these, and drawn again once what it moved since it was last
// drawn is more.
constexpr double kUnseenMove = 1.0 / 64, kUnseenTint = 1.0 / 1024;

bool unseenChange(const Vertex& p, const Vertex& q) {
    if (std::memcmp(&p, &q, sizeof(Vertex)) == 0) return true;
    const auto near = [](float a, float b, double k) { return std::fabs(double(a) - b) < k; };
    const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return near(p.x, q.x, kUnseenMove) && near(p.y, q.y, kUnseenMove) && near(p.color.r, q.color.r, kUnseenTint) &&
           near(p.color.g, q.color.g, kUnseenTint) && near(p.color.b, q.color.b, kUnseenTint) &&
           near(p.color.a, q.color.a, kUnseenTint) && same(p.u, q.u) && same(p.v, q.v) && same(p.bx, q.bx) && same(p.by, q.by);
}

// The same picture to the eye: every field alike but corners and colours, which may differ unseen.
bool looksTheSame(const DrawItem& a, const DrawItem& b) {
    if (sameItem(a, b)) return true;
    if (a.vertices.size() != b.vertices.size()) return false;
    for (size_t i = 0; i < a.quad.size(); ++i)
        if (!unseenChange(a.quad[i], b.quad[i])) return false;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (!unseenChange(a.vertices[i], b.vertices[i])) return false;
    // Only the rest can differ now: b with a's corners and colours.
    DrawItem q = b;
    q.quad = a.quad;
    q.vertices = a.vertices;
    return sameItem(a, q);
}

bool looksTheSame(const DrawList& a, const DrawList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const DrawItem& x, const DrawItem& y) {
               return looksTheSame(x, y);
           });
}
}  // namespace

bool SceneDrawer::Impl::changesOnlyUnderCovers(const Frame& frame) const {
    if (shown.size() != list.size() || shownCovered.size() != list.size()) return false;
    const std::vector<uint8_t>& covered = renderer.findCovered(list, frame);
    for (size_t i = 0; i < list.size(); ++i)
        if (!(covered[i] && shownCovered[i]) && !looksTheSame(shown[i], list[i])) return false;
    return true;
}

std::string SceneDrawer::Impl::listChange() const {
    const size_t n = std::min(shown.size(), list.size());
    // The first change that shows; a change wholly under an opaque picture (in both pictures)
    // is named only when nothing else changed.
    const std::vector<uint8_t>& covered = renderer.coveredItems();
    const auto under = [&](size_t i) { return i < covered.size() && covered[i] && i < shownCovered.size() && shownCovered[i]; };
    size_t hidden = n;
    for (size_t i = 0; i < n; ++i) {
        if (looksTheSame(shown[i], list[i])) continue;
        if (!under(i)) return describe(owners[i]) + ": " + itemChange(shown[i], list[i]);
        if (hidden == n) hidden = i;
    }
    if (list.size() > shown.size()) return describe(owners[n]) + ": shown";
    if (list.size() == shown.size() && hidden < n)
        return describe(owners[hidden]) + ": " + itemChange(shown[hidden], list[hidden]) + " under an opaque picture";
    return std::to_string(shown.size() - n) + " pictures after " + describe(n ? owners[n - 1] : nullptr) + " gone";
}

std::string SceneDrawer::Impl::textureChange() const {
    for (size_t i = 0; i < list.size(); ++i) {
        const DrawItem& it = list[i];
        for (int m = -1; m < it.maskCount; ++m) {
            const TextureId t = m < 0 ? it.texture : it.masks[static_cast<size_t>(m)].texture;
            const char* how = "";
            if (t && renderer.pixelsChangedAt(t, &how) > shownVersion)
                return describe(owners[i]) + ": its " + (m < 0 ? "picture " : "mask ") + how;
        }
    }
    return {};
}

bool SceneDrawer::drawScreen(const DisplayObject& root, const Frame& frame, bool force) {
    Impl& im = *impl_;
    im.list.clear();
    im.owners.clear();
    im.tracking = true;
    append(root, im.list);
    im.tracking = false;
    std::string why;
    bool listChanged = false;
    if (force) why = "drawn again on request";
    else if (!im.shownAny) why = "the first frame";
    else if (!sameFrame(im.shownFrame, frame)) why = "the frame changed (its size or the background colour)";
    else if (!looksTheSame(im.shown, im.list)) listChanged = !im.changesOnlyUnderCovers(frame);
    // Pixels changed under a texture this list draws; a change to one it does not draw shows nothing.
    else if (im.shownVersion != im.renderer.contentVersion()) why = im.textureChange();
    if (why.empty() && !listChanged) {
        im.shownVersion = im.renderer.contentVersion();
        return false;
    }
    im.renderer.render(im.list, frame);
    // Named after the drawing, which knows what lay under opaque pictures.
    im.drawReason = listChanged ? im.listChange() : std::move(why);
    im.shownCovered = im.renderer.coveredItems();
    im.shown = im.list;
    im.shownFrame = frame;
    im.shownVersion = im.renderer.contentVersion();
    im.shownAny = true;
    return true;
}

void FrameCost::add(double ms, bool drawn, int drawnItems, int coveredItems) {
    // A running average over about 30 frames: the bar shows a second's worth at 30 a second.
    const double k = frames < 30 ? 1.0 / (frames + 1) : 1.0 / 30;
    cpuMs += (ms - cpuMs) * k;
    drawnShare += ((drawn ? 1.0 : 0.0) - drawnShare) * k;
    if (drawn) {
        items = drawnItems;
        covered = coveredItems;
    }
    ++frames;
}

FrameCost& frameCost() {
    static FrameCost c;
    return c;
}

const DrawList& SceneDrawer::lastList() const { return impl_->list; }
const std::string& SceneDrawer::drawReason() const { return impl_->drawReason; }
int SceneDrawer::lastObjectCount() const { return impl_->objects; }
Renderer& SceneDrawer::renderer() { return impl_->renderer; }

}  // namespace platform::render
