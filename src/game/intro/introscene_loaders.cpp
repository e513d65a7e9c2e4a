// The loaders of the scene's record types, the display and shape attributes and the scale of an
// object from the editor information.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonFonts.h"
#include "game/art/sheets.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/intro/introscene.h"
#include "platform/core/engine.h"

namespace intro {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// A colour {r, g, b, a} or a name of the table; unknown names and malformed lists are white.
std::array<double, 4> colourOf(const Value& v) {
    // Names are compared exactly, so "Red" is unknown and gives white.
    static const std::pair<const char*, std::array<double, 4>> kNames[] = {
        {"white", {1, 1, 1, 1}},    {"silver", {0.75, 0.75, 0.75, 1}}, {"gray", {0.5, 0.5, 0.5, 1}},
        {"black", {0, 0, 0, 1}},    {"red", {1, 0, 0, 1}},             {"maroon", {0.5, 0, 0, 1}},
        {"yellow", {1, 1, 0, 1}},   {"olive", {0.5, 0.5, 0, 1}},       {"lime", {0, 1, 0, 1}},
        {"green", {0, 0.5, 0, 1}},  {"aqua", {0, 1, 1, 1}},            {"teal", {0, 0.5, 0.5, 1}},
        {"blue", {0, 0, 1, 1}},     {"navy", {0, 0, 0.5, 1}},          {"fuchsia", {1, 0, 1, 1}},
        {"purple", {0.5, 0, 0.5, 1}}};
    if (v.isString()) {
        for (const auto& [n, c] : kNames)
            if (v.str() == n) return c;
        return {1, 1, 1, 1};
    }
    if (!v.isTable()) return {1, 1, 1, 1};
    std::array<double, 4> c{1, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        // A missing or non-finite component stays 1 and the others are held within 0 to 1: {0.5}
        // gives (0.5, 1, 1, 1) and {2, -1, 0} gives (1, 0, 0, 1).
        const double x = v[i + 1].toNumber(c[i]);
        c[i] = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : c[i];
    }
    return c;
}

// Missing and non-finite numbers both give the fallback, which keeps NaN and infinity out of
// positions and sizes.
double num(const Value& v, double fallback) {
    const double x = v.toNumber(fallback);
    return std::isfinite(x) ? x : fallback;
}
// Keeps "not given" apart from 0, so that callers can leave a setting untouched when the record
// does not name it.
std::optional<double> optNum(const Value& v) {
    if (!v.isNumber() || !std::isfinite(v.toNumber())) return std::nullopt;
    return v.toNumber();
}

// No display object gives no scene object. The two attribute functions pass null on, which lets
// most loaders chain the calls without a test between them.
SceneObjectPtr made(const platform::DisplayObjectPtr& ui, int code) {
    if (!ui) return nullptr;
    auto o = std::make_shared<SceneObject>();
    o->ui = ui;
    o->typeCode = code;
    return o;
}

std::vector<double> flatList(const Value& v) {
    std::vector<double> out;
    if (!v.isTable()) return out;
    // An unusable entry becomes 0 instead of being dropped, since dropping it would shift all
    // later x and y pairs.
    for (size_t i = 1; i <= v.length(); ++i) out.push_back(num(v[static_cast<int>(i)], 0));
    return out;
}

}  // namespace

// Returns the first entry whose asset matches the path, or nil, which sends GetEditScaleInfo() to
// the plain scale keys.
Value Scene::GetEditInfo(const std::string& path) const {
    if (!editorinfo.isTable()) return {};
    for (size_t i = 1; i <= editorinfo.length(); ++i) {
        Value e = editorinfo[static_cast<int>(i)];
        if (e.isTable() && e["asset"].isString() && e["asset"].str() == path) return e;
    }
    return {};
}

// Sets the scale from one of two sources. If the editor information lists the picture, editscale
// and the sizes count and the record's xscale, yscale and zscale are ignored; otherwise those
// three are read.
void Scene::GetEditScaleInfo(SceneObject& o, const Value& r) {
    Value info = r["image"].isString() ? GetEditInfo(r["image"].str()) : Value();
    // The record and the display object are set together, because placement later multiplies by
    // the record's value.
    auto setX = [&](double v) {
        o.eggScaleX = v;
        if (o.ui) o.ui->setXScale(v);
    };
    auto setY = [&](double v) {
        o.eggScaleY = v;
        if (o.ui) o.ui->setYScale(v);
    };
    if (info.isTable()) {
        const double w = num(info["size"][1], 0), h = num(info["size"][2], 0);
        const double ow = num(info["original_size"][1], w), oh = num(info["original_size"][2], h);
        // Makes up for a picture stored at another size than it was composed at: a width of 256
        // with an original of 512 gives 2. A missing original size or a width of 0 gives 1.
        o.eggScale2OriginalX = w > 0 ? ow / w : 1;
        o.eggScale2OriginalY = h > 0 ? oh / h : 1;
        Value es = r["editscale"];
        std::array<double, 3> s{1, 1, 1};
        // editscale is in percent, either one number for all axes or a list per axis: 50 gives 0.5
        // on all three, {50, 200} gives 0.5, 2 and 1.
        if (es.isTable())
            for (int i = 0; i < 3; ++i) s[i] = num(es[i + 1], 100) / 100;
        else
            s.fill(num(es, 100) / 100);
        setX(s[0]);
        setY(s[1]);
        o.eggScaleZ = s[2];
        o.eggIsCloudImage = info["isCloud"].truthy();
        return;
    }
    // For a group xscale and yscale are not read; zscale below still is.
    if (o.typeCode != kGroup) {
        if (auto v = optNum(r["xscale"])) setX(*v);
        if (auto v = optNum(r["yscale"])) setY(*v);
    }
    if (auto v = optNum(r["zscale"])) o.eggScaleZ = *v;
}

// Shared last step of most loaders. It writes name, scale and position from the record over
// whatever the loader set before, so a loader that wants other values has to set them again
// afterwards, as AddRect() and AddOverlay() do.
SceneObjectPtr Scene::ApplyDisplayObjectAttribute(const SceneObjectPtr& o, const Value& r) {
    if (!o) return nullptr;
    o->eggName = r["name"].toString();
    o->eggObjectType = r["type"].toString();
    // A fade takes effect in updateObject() only when both its times are given.
    o->eggFadeInStart = optNum(r["fadeinstarttime"]);
    o->eggFadeInEnd = optNum(r["fadeinendtime"]);
    o->eggFadeOutStart = optNum(r["fadeoutstarttime"]);
    o->eggFadeOutEnd = optNum(r["fadeoutendtime"]);
    // Without an easing name the pointer stays null and updateObject() fades linearly.
    o->eggFadeInEase = r["fadeinease"].isString() ? platform::easingRawByName(r["fadeinease"].str()) : nullptr;
    o->eggFadeOutEase = r["fadeoutease"].isString() ? platform::easingRawByName(r["fadeoutease"].str()) : nullptr;
    o->eggPlayAnimationStart = optNum(r["playanimationstarttime"]);
    o->eggRotationSpeed = optNum(r["rotationspeed"]);
    o->eggStartVisible = r["startvisible"].truthy();
    // In a group's record the key "group" holds the list of children, so it must not be read as
    // the name of a transform group.
    o->eggTransformGroupName = o->typeCode == kGroup ? "" : r["group"].toString();
    // A link from an earlier load is dropped; just the name is known here.
    o->eggTransformGroup.reset();
    o->eggPositionPath = Path::fromValue(r["path"]);
    o->eggScalePath = Path::fromValue(r["scalepath"]);
    o->eggRotatePath = Path::fromValue(r["rotatepath"]);
    if (o->ui) {
        o->ui->name = o->eggName;
        // customBlend wins over blendMode when both are given.
        Value blend = r["customBlend"].isString() ? r["customBlend"] : r["blendMode"];
        if (blend.isString()) o->ui->setBlendMode(blend.str());
        if (auto a = optNum(r["alpha"])) o->ui->setAlpha(*a);
        if (auto a = optNum(r["rotation"])) o->ui->setRotation(*a);
    }
    GetEditScaleInfo(*o, r);
    o->eggPosX = num(r["x"], 0);
    o->eggPosY = num(r["y"], 0);
    o->eggPosZ = num(r["z"], 0);
    // The flat position holds until transformObject() places the object through the camera.
    if (o->ui) o->ui->setPosition(o->eggPosX, o->eggPosY);
    return o;
}

// Sets stroke and fill, then hands over to ApplyDisplayObjectAttribute(). The object must have a
// display object, which made() ensures.
SceneObjectPtr Scene::ApplyShapeObjectAttribute(const SceneObjectPtr& o, const Value& r) {
    if (!o) return nullptr;
    auto& d = *o->ui;
    // Colour names are replaced by their values in the record, so a second load reads the same.
    auto asList = [](const std::array<double, 4>& c) { return platform::arr({c[0], c[1], c[2], c[3]}); };
    if (!r["strokecolor"].isNil()) {
        auto c = colourOf(r["strokecolor"]);
        r.set("strokecolor", asList(c));
        d.setStrokeColor(c[0], c[1], c[2], c[3]);
        o->eggStrokeColor = c;
    }
    // Groups and lines take no fill, so their "color" is neither applied nor rewritten in the
    // record; AddLine() uses it for the stroke.
    const bool hasFill = d.type() != platform::DisplayType::Group && d.type() != platform::DisplayType::Line;
    if (!r["color"].isNil() && hasFill) {
        auto c = colourOf(r["color"]);
        r.set("color", asList(c));
        d.setFillColor(c[0], c[1], c[2], c[3]);
        o->eggColor = c;
    }
    // The key is all lower case here, while AddLine() reads "strokeWidth".
    if (auto w = optNum(r["strokewidth"])) d.setStrokeWidth(*w);
    if (r["fill"].isTable()) d.setFill(r["fill"]);
    if (r["stroke"].isTable()) d.setStroke(r["stroke"]);
    return ApplyDisplayObjectAttribute(o, r);
}

namespace {

// The picture's texture settings while it is made, and the platform's defaults after.
struct TextureScope {
    explicit TextureScope(const Value& r) {
        disp::setDefault("magTextureFilter", r["magFilter"].isString() ? r["magFilter"] : Value("linear"));
        disp::setDefault("minTextureFilter", r["minFilter"].isString() ? r["minFilter"] : Value("linear"));
        disp::setDefault("textureWrapX", r["wrapx"].isString() ? r["wrapx"] : Value("clampToEdge"));
        disp::setDefault("textureWrapY", r["wrapy"].isString() ? r["wrapy"] : Value("clampToEdge"));
    }
    ~TextureScope() {
        disp::setDefault("magTextureFilter", "linear");
        disp::setDefault("minTextureFilter", "linear");
        disp::setDefault("textureWrapX", "clampToEdge");
        disp::setDefault("textureWrapY", "clampToEdge");
    }
    // A copy would reset the defaults a second time, when it ends.
    TextureScope(const TextureScope&) = delete;
    TextureScope& operator=(const TextureScope&) = delete;
};

}  // namespace

// Makes the picture from a sheet frame or a single file. A record with neither gives null without
// a log line, while a picture that cannot be loaded is logged; AddOverlay() falls back to a
// rectangle in both cases.
SceneObjectPtr Scene::AddImage(const Value& r) {
    // Has to stand before the picture and sheet are made, as they are made under these defaults.
    TextureScope texture(r);
    platform::ImageObjectPtr img;
    Value sheetDesc = r["imagesheet"];
    std::string file;
    if (sheetDesc.isTable()) {
        file = sheetDesc["filename"].toString();
        auto sheet = disp::newImageSheet(file, sheetDesc["options"]);
        const int frame = static_cast<int>(num(r["frame"], 1));
        // A missing sheet or frame leaves img null and ends in the error below.
        if (sheet && !sheet->missing && sheet->frame(frame)) img = disp::newImage(nullptr, sheet, frame);
    } else if (r["image"].isString()) {
        file = r["image"].str();
        img = disp::newImage(nullptr, file);
    } else {
        return nullptr;
    }
    if (!img || img->isMissing()) {
        // A missing picture can still come back as an object, which has to be taken off the
        // display again.
        if (img) img->removeSelf();
        Log::error("unable to find " + file);
        return nullptr;
    }
    img->setPosition(num(r["x"], 0), num(r["y"], 0));
    return ApplyShapeObjectAttribute(made(img, kImage), r);
}

SceneObjectPtr Scene::AddOverlay(const Value& r) {
    auto& as = AS();
    auto o = AddImage(r);
    if (o) {
        // Centred in the content area less 80 at the bottom: at a height of 720, y is 320. This
        // replaces the position that AddImage() took from the record.
        o->ui->setPosition(as.width / 2, (as.height - 80) / 2);
        // A flat picture is drawn at its composed size, as the placement draws a 3D one.
        o->ui->setScale(o->eggScaleX * o->eggScale2OriginalX, o->eggScaleY * o->eggScale2OriginalY);
    } else {
        o = AddRect(r);
    }
    if (!o) return nullptr;
    // Replaces the image or rectangle code set by the loader; insertRelative() refuses targets by
    // this code.
    o->typeCode = kOverlay;
    // Keeps transformObject() from moving, scaling or culling the overlay as the camera travels.
    o->eggNo3D = o->eggNo3DScale = true;
    // Layers count from 1 and the array from 0: a background goes to the first layer, all others
    // to the last.
    const int layer = r["isBackground"].truthy() ? 1 : kLayerCount;
    zlayers[layer - 1]->insert(o->ui);
    SetLayerInfo(*o, layer);
    // The record's own coordinates are kept in the object, while the display object stays where it
    // was put above.
    o->eggPosX = num(r["x"], 0);
    o->eggPosY = num(r["y"], 0);
    o->eggPosZ = num(r["z"], 0);
    return o;
}

// A negative width or height asks for the full 1140 or 720, centred on that axis; the other axis
// keeps the record's value.
SceneObjectPtr Scene::AddRect(const Value& r) {
    auto& as = AS();
    double x = num(r["x"], 0), y = num(r["y"], 0), w = num(r["width"], 1), h = num(r["height"], 1);
    if (w < 0) {
        w = 1140;
        x = as.content.centerX;
    }
    if (h < 0) {
        h = 720;
        y = as.content.centerY;
    }
    auto o = made(disp::newRect(nullptr, x, y, w, h), kRect);
    if (!o) return nullptr;
    ApplyShapeObjectAttribute(o, r);
    // The attribute step has just set the position from the record, so the centred values must be
    // written again.
    o->eggPosX = x;
    o->eggPosY = y;
    o->ui->setPosition(x, y);
    return o;
}

SceneObjectPtr Scene::AddRoundedRect(const Value& r) {
    auto o = made(disp::newRoundedRect(nullptr, num(r["x"], 0), num(r["y"], 0), num(r["width"], 1), num(r["height"], 1),
                                       num(r["radius"], 1)),
                  kRoundRect);
    return ApplyShapeObjectAttribute(o, r);
}

SceneObjectPtr Scene::AddCircle(const Value& r) {
    const double radius = num(r["radius"], 1);
    auto o = made(disp::newCircle(nullptr, num(r["x"], 0), num(r["y"], 0), radius), kCircle);
    // The radius is kept beside the display object; UpdatePath() changes both together.
    if (o) o->eggRadius = radius;
    return ApplyShapeObjectAttribute(o, r);
}

SceneObjectPtr Scene::AddLine(const Value& r) {
    auto pts = flatList(r["lines"]);
    // A line needs two points; with fewer than 4 numbers it becomes one from (0, 0) to (1, 0).
    if (pts.size() < 4) pts = {0, 0, 1, 0};
    auto line = disp::newLine(nullptr, pts[0], pts[1], pts[2], pts[3]);
    if (!line) return nullptr;
    // Further points are taken in pairs and an odd last number is dropped, so 7 numbers give 3
    // points.
    for (size_t i = 4; i + 1 < pts.size(); i += 2) line->append(pts[i], pts[i + 1]);
    line->setStrokeWidth(num(r["strokeWidth"], 1));
    auto c = colourOf(r["color"]);
    line->setStrokeColor(c[0], c[1], c[2], c[3]);
    auto o = made(line, kLine);
    o->eggStrokeColor = c;
    // The colour went to the stroke above, so the shape step with its fill is passed over.
    return ApplyDisplayObjectAttribute(o, r);
}

SceneObjectPtr Scene::AddPolygon(const Value& r) {
    auto v = flatList(r["vertices"]);
    // Three corners, or 6 numbers, are the least for a polygon; an odd count is not checked here.
    if (v.size() < 6) return nullptr;
    return ApplyShapeObjectAttribute(made(disp::newPolygon(nullptr, num(r["x"], 0), num(r["y"], 0), v), kPolygon), r);
}

SceneObjectPtr Scene::AddSprite(const Value& r) {
    Value sd = r["imagesheet"];
    if (!sd.isTable()) return nullptr;
    const std::string file = sd["filename"].toString();
    auto sheet = disp::newImageSheet(file, sd["options"]);
    if (!sheet || sheet->missing) {
        Log::error("unable to find " + file);
        return nullptr;
    }
    // The sprite is not started here; updateObject() plays its "seq1" once playanimationstarttime
    // is reached.
    auto sprite = disp::newSprite(nullptr, sheet, r["sequence"]);
    return ApplyDisplayObjectAttribute(made(sprite, kSprite), r);
}

// Flat text on a fixed layer. It does not go through ApplyDisplayObjectAttribute() and reads its
// keys itself, so paths, rotationspeed, playanimationstarttime and group have no effect on it.
SceneObjectPtr Scene::AddText(const Value& r) {
    auto& as = AS();
    platform::TextOptions t;
    t.text = r["text"].toString();
    t.font = r["font"].isString() ? r["font"].str() : "native.systemFont";
    t.align = r["align"].isString() ? r["align"].str() : "left";
    t.fontSize = num(r["size"], 0);
    t.width = num(r["width"], as.width);
    t.height = num(r["height"], 0);
    auto text = disp::newText(nullptr, t);
    if (!text) return nullptr;
    // The given position is the left end of the text in x and its lower edge in y.
    text->setAnchor(0, 1);
    auto o = made(text, kText);
    // Shifted by half of the screen's offset from the content area: with screen.left at -40, x =
    // 100 becomes 120.
    const double x = num(r["x"], 0) - 0.5 * as.screen.left, y = num(r["y"], 0) - 0.5 * as.screen.top;
    // transformObject() then leaves the text where it is set below.
    o->eggNo3D = o->eggNo3DScale = true;
    o->eggObjectType = "text";
    auto c = colourOf(r["color"]);
    text->setFillColor(c[0], c[1], c[2], c[3]);
    o->eggColor = c;
    const int layer = r["isBackground"].truthy() ? 1 : kLayerCount;
    zlayers[layer - 1]->insert(text);
    SetLayerInfo(*o, layer);
    o->eggName = r["name"].toString();
    text->name = o->eggName;
    o->eggFadeInStart = optNum(r["fadeinstarttime"]);
    o->eggFadeInEnd = optNum(r["fadeinendtime"]);
    o->eggFadeOutStart = optNum(r["fadeoutstarttime"]);
    o->eggFadeOutEnd = optNum(r["fadeoutendtime"]);
    Value blend = r["customBlend"].isString() ? r["customBlend"] : r["blendMode"];
    if (blend.isString()) text->setBlendMode(blend.str());
    if (auto a = optNum(r["alpha"])) text->setAlpha(*a);
    if (auto a = optNum(r["rotation"])) text->setRotation(*a);
    if (auto v = optNum(r["xscale"])) o->eggScaleX = *v, text->setXScale(*v);
    if (auto v = optNum(r["yscale"])) o->eggScaleY = *v, text->setYScale(*v);
    o->eggPosX = x;
    o->eggPosY = y;
    o->eggPosZ = num(r["z"], 0);
    text->setPosition(x, y);
    return o;
}

// Text placed in the scene like a picture: unlike AddText() it goes through the shared attributes,
// so paths, a transform group and rotation work on it.
SceneObjectPtr Scene::AddText3D(const Value& r) {
    platform::TextOptions t;
    t.text = r["text"].toString();
    t.align = r["align"].isString() ? r["align"].str() : "left";
    t.fontSize = num(r["size"], 0);
    t.width = num(r["width"], 0);
    t.height = num(r["height"], 0);
    Value fonts = addons::addonFonts::fontsRecord(false);
    // The record gives a key into the font table, not a font name; a key that is not there falls
    // back to the system font.
    t.font = r["font"].isString() && fonts[r["font"].str()].isString() ? fonts[r["font"].str()].str()
                                                                          : "native.systemFont";
    auto text = disp::newText(nullptr, t);
    if (!text) return nullptr;
    // Just a list counts here; a colour name gives white.
    auto c = colourOf(r["color"].isTable() ? r["color"] : Value());
    text->setFillColor(c[0], c[1], c[2], c[3]);
    auto o = made(text, kText3D);
    o->eggColor = c;
    return ApplyDisplayObjectAttribute(o, r);
}

// Loads the children first, which may be groups themselves, and puts their display objects into
// its own. updateObject() and transformObject() later reach them through this object.
SceneObjectPtr Scene::AddGroup(const Value& r) {
    auto g = disp::newGroup(nullptr);
    auto o = made(g, kGroup);
    Value list = r["group"];
    if (list.isTable())
        for (size_t i = 1; i <= list.length(); ++i) {
            Value child = list[static_cast<int>(i)];
            auto c = loadSceneObject(child);
            // A child that fails to load is left out and the rest of the group still loads.
            if (!c || !c->ui) continue;
            g->insert(c->ui);
            // A plain pointer, since the group already owns the child; a shared one would keep
            // both alive for good. It is valid as long as the group lives.
            c->parentObject = o.get();
            o->children.push_back(c);
        }
    return ApplyDisplayObjectAttribute(o, r);
}

SceneObjectPtr Scene::AddEgg(const Value& r) {
    if (!egg) {
        Log::error(std::string(kLogPrefix) + "AddEgg() - no egg to draw");
        return nullptr;
    }
    // The actor is kept in the object because removeObject() has to destroy it along with the
    // display object.
    auto actor = egg->getActor(true, tbl({{"noShadow", true}}));
    if (!actor || !actor->ui) return nullptr;
    // The actor's group goes into its layer group at the sort (an insert moves it there).
    auto o = made(actor->ui, kEgg);
    o->eggActor = actor;
    return ApplyDisplayObjectAttribute(o, r);
}

// One sprite with three sequences, which the listener below plays one after the other. It is made
// hidden and waits for updateObject() to start it.
SceneObjectPtr Scene::AddExplosion(const Value& r) {
    auto& as = AS();
    std::vector<platform::SpriteSequence> seqs;
    const struct {
        const char* name;
        const char* table;
        const char* file;
        int count;
    } kSeqs[] = {{"seq1", "data/explosion1", "art/tut/explosion1.png", 15},
                 {"seq2", "data/explosion2", "art/tut/explosion2.png", 15},
                 {"seq3", "data/explosion3", "art/tut/explosion3.png", 8}};
    platform::ImageSheetPtr first;
    for (const auto& s : kSeqs) {
        auto sheet = disp::newImageSheet(s.file, art::sheetOptions(art::loadTable(s.table)));
        // A sheet with fewer frames than the sequence uses fails the whole explosion before the
        // sprite is made.
        if (!sheet || sheet->missing || sheet->numFrames() < s.count) {
            Log::error(std::string("unable to find ") + s.file);
            return nullptr;
        }
        if (!first) first = sheet;
        platform::SpriteSequence q;
        q.name = s.name;
        for (int f = 1; f <= s.count; ++f) q.frames.push_back(f);
        // Gives 15 frames per second: 15 frames last 1000 ms and 8 last about 533 ms.
        q.time = s.count * 1000.0 / 15;
        // One pass, so that the "ended" phase comes, on which the chain depends.
        q.loopCount = 1;
        q.sheet = sheet;
        seqs.push_back(std::move(q));
    }
    auto sprite = platform::SpriteObject::create(first, std::move(seqs));
    if (!sprite) return nullptr;
    const double x = as.width / 2, y = as.height / 2 + as.screen.top / 2;
    // Written into the record, since ApplyDisplayObjectAttribute() reads the position from there.
    r.set("x", x);
    r.set("y", y);
    auto o = made(sprite, kExplosion);
    o->eggNo3D = o->eggNo3DScale = true;
    zlayers[kLayerCount - 1]->insert(sprite);
    SetLayerInfo(*o, kLayerCount);
    // The sprite holds the listener and the object holds the sprite, so a strong pointer in the
    // listener would close a circle and neither would be freed.
    std::weak_ptr<SceneObject> weak = o;
    sprite->addEventListener("sprite", [this, weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || e["phase"].toString() != "ended" || destroyed) return {};
        auto sp = std::static_pointer_cast<platform::SpriteObject>(self->ui);
        const std::string seq = sp->sequence();
        // The end of the third sequence ends the chain and marks the object as done.
        if (seq == "seq3") {
            self->eggDone = true;
            return {};
        }
        if (!self->explosionChained) return {};
        const std::string next = seq == "seq1" ? "seq2" : "seq3";
        // Cleared with the last switch still to come: next already holds "seq3". If the explosion
        // is started again later, "seq1" ends without a successor.
        if (seq == "seq2") self->explosionChained = false;
        // The next sequence follows after one frame at 15 per second, about 67 ms. The object may
        // be removed meanwhile, so the callback looks it up again.
        self->explosionSwitch = platform::engine().timers.performWithDelay(1000.0 / 15, [weak, next](const Value&) {
            auto s = weak.lock();
            if (!s || !s->ui || s->ui->isRemoved()) return;
            auto sp2 = std::static_pointer_cast<platform::SpriteObject>(s->ui);
            sp2->setSequence(next);
            sp2->play();
        });
        return {};
    });
    ApplyDisplayObjectAttribute(o, r);
    o->ui->setPosition(x, y);
    // Sized to the content area.
    if (sprite->width() > 0 && sprite->height() > 0) sprite->setScale(as.width / sprite->width(), as.height / sprite->height());
    // Comes after the attributes; updateObject() shows the sprite when its start time is reached.
    o->ui->setVisible(false);
    return o;
}

void Scene::startExplosion(const SceneObjectPtr& o) {
    auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(o->ui);
    if (!sp) return;
    // The chain of the three sequences runs once per object.
    if (!o->explosionStarted) o->explosionStarted = o->explosionChained = true;
    sp->setSequence("seq1");
    sp->play();
}

// Fills gaps in the record with defaults, writes them back into it, and builds the camera from the
// result. Cameras are appended, and step() uses the first.
void Scene::AddCamera(const Value& r) {
    auto& as = AS();
    // "pos" wins over "eye", and the chosen one is stored as "eye".
    Value eye = r["pos"].isTable() ? r["pos"] : r["eye"].isTable() ? r["eye"] : platform::arr({0, 0, 0});
    r.set("eye", eye);
    if (!r["look"].isTable()) r.set("look", platform::arr({0, 0, 1}));
    if (!r["up"].isTable()) r.set("up", platform::arr({0, 1, 0}));
    if (!r["fov"].isNumber()) r.set("fov", 54.3);
    if (!r["near"].isNumber()) r.set("near", 1);
    if (!r["far"].isNumber()) r.set("far", 1000);
    if (!r["aspect"].isNumber()) r.set("aspect", as.width / as.height);
    auto vec = [](const Value& v) { return math::Vec3{num(v[1], 0), num(v[2], 0), num(v[3], 0)}; };
    auto cam = std::make_shared<Camera>();
    cam->eggName = r["name"].toString();
    cam->eggObjectType = "camera";
    cam->typeCode = kCamera;
    cam->eggPositionPath = Path::fromValue(r["path"]);
    cam->eggScalePath = Path::fromValue(r["scalepath"]);
    cam->eggRotatePath = Path::fromValue(r["rotatepath"]);
    cam->view.viewport = {0, 0, as.width, as.height};
    math::CameraDescription d;
    d.eye = vec(eye);
    d.look = vec(r["look"]);
    d.up = vec(r["up"]);
    // A number in the record can still be non-finite, so num() applies the defaults once more.
    d.fov = num(r["fov"], 54.3);
    d.near = num(r["near"], 1);
    d.far = num(r["far"], 1000);
    d.aspect = num(r["aspect"], as.width / as.height);
    // updateCamera() rebuilds the view from these on each frame, so they must start at the same
    // eye as the description.
    cam->eggPosX = d.eye[0];
    cam->eggPosY = d.eye[1];
    cam->eggPosZ = d.eye[2];
    math::setupCamera(cam->view, d);
    camList.push_back(cam);
}

void Scene::ProcessSettings(const Value& r) {
    editorinfo = r["editorinfo"];
    remapinfo = r["remapinfo"];
    sfxinfo = r["sfxinfo"];
    // The remap is replaced as a whole, while the sounds below are handed to AddSfx() one by one.
    remap.clear();
    if (remapinfo.isTable())
        for (size_t i = 1; i <= remapinfo.length(); ++i) {
            Value k = remapinfo[static_cast<int>(i)];
            // Pairs keep the order of the list, and calculateSimTime() needs their first values
            // ascending. Entries that are not two numbers are left out.
            if (k.isTable() && k[1].isNumber() && k[2].isNumber()) remap.emplace_back(k[1].toNumber(), k[2].toNumber());
        }
    if (sfxinfo.isTable())
        for (size_t i = 1; i <= sfxinfo.length(); ++i) AddSfx(sfxinfo[static_cast<int>(i)]);
}

// A group shifts its members: worldPosition() adds its position to theirs. The scale and rotation
// paths move the group's own values, which that sum does not use.
void Scene::AddTransformGroup(const Value& r) {
    auto g = std::make_shared<TransformGroup>();
    g->eggName = r["name"].toString();
    g->eggObjectType = "transformgroup";
    g->typeCode = kTransformGroup;
    g->eggPositionPath = Path::fromValue(r["path"]);
    g->eggScalePath = Path::fromValue(r["scalepath"]);
    g->eggRotatePath = Path::fromValue(r["rotatepath"]);
    g->eggPosX = num(r["x"], 0);
    g->eggPosY = num(r["y"], 0);
    g->eggPosZ = num(r["z"], 0);
    transformGroupList.push_back(g);
}

// Adds points to the end of the line and does not replace those it has. An odd last number is
// dropped, and an object that is not a line is ignored.
void Scene::UpdateLine(const SceneObjectPtr& o, const Value& coordinates) {
    auto line = o ? std::dynamic_pointer_cast<platform::LineObject>(o->ui) : nullptr;
    if (!line) return;
    auto pts = flatList(coordinates);
    for (size_t i = 0; i + 1 < pts.size(); i += 2) line->append(pts[i], pts[i + 1]);
}

// Changes the shape in place. Keys that are missing or not finite leave their value as it is, and
// so do keys that do not belong to the shape's type.
void Scene::UpdatePath(const SceneObjectPtr& o, const Value& v) {
    if (!o || !o->ui || !v.isTable()) return;
    auto& d = *o->ui;
    auto set = [&](const char* key, auto&& fn) {
        if (auto x = optNum(v[key])) fn(*x);
    };
    switch (d.type()) {
    case platform::DisplayType::Rect: {
        set("width", [&](double x) { d.setWidth(x); });
        set("height", [&](double x) { d.setHeight(x); });
        static const char* kCorners[] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};
        for (const char* k : kCorners)
            set(k, [&](double x) { d.path()->tweenSet(k, x); });
        break;
    }
    case platform::DisplayType::RoundedRect: {
        auto& r = static_cast<platform::RoundedRectObject&>(d);
        set("width", [&](double x) { r.setWidth(x); });
        set("height", [&](double x) { r.setHeight(x); });
        set("radius", [&](double x) { r.setCornerRadius(x); });
        break;
    }
    case platform::DisplayType::Circle:
        set("radius", [&](double x) {
            static_cast<platform::CircleObject&>(d).setRadius(x);
            // Keeps the object's copy in step with the new radius.
            o->eggRadius = x;
        });
        break;
    default: break;
    }
}

// Climbs to the topmost ancestor below the stage. An object directly on the stage is its own
// answer, and one without a parent gives null.
platform::DisplayObjectPtr Scene::GetParent(const platform::DisplayObjectPtr& object) {
    if (!object || !object->parent()) return nullptr;
    platform::DisplayObjectPtr top = object;
    while (auto p = top->parent()) {
        if (p->type() == platform::DisplayType::Stage) break;
        top = p;
    }
    return top;
}

}  // namespace intro
