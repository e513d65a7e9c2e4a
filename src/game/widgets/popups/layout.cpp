/*
 * Turns a layout description table into display objects placed inside a group. Entries that have a
 * type are made in two passes, plain ones first and then those whose size or creation hook may
 * look at their siblings, and each is inserted into the group with its description kept in its
 * user data. When all exist, anchors move children relative to named siblings, the content is
 * centred on the group's origin and, on request, clamped to the screen. A nested group runs the
 * same build for itself before its parent places it. User data is the shared state: "args" holds
 * the description and "fields" the named children. Hooks and part makers must be registered before
 * a layout naming them is built, or the build fails with a message.
 */
#include "game/widgets/popups/layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "game/widgets/Banner.h"
#include "game/widgets/fontNumbers.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/display/content.h"

namespace popups {

using platform::Bounds;
using platform::DisplayObject;
using platform::DisplayObjectPtr;
using platform::GroupPtr;
using platform::Value;

// ---- Named children ----

namespace {

// With make unset a missing table is not created, so looking up a name leaves the group's user
// data untouched. The const_cast is needed because the lookups take a const group while userData()
// is called on a mutable one.
Value fieldsOf(const DisplayObject& group, bool make) {
    Value ud = const_cast<DisplayObject&>(group).userData();
    Value f = ud["fields"];
    if (!f.isTable() && make) {
        f = Value(platform::Table::make());
        ud.set("fields", f);
    }
    return f;
}

// Nil is not false here, so a handler that returns nothing still lets the popup close; just an
// explicit boolean false keeps it open.
bool isFalse(const Value& v) { return v.isBool() && !v.toBool(); }

}  // namespace

Value field(const DisplayObject& group, const std::string& name) { return fieldsOf(group, false)[name]; }

void setField(DisplayObject& group, const std::string& name, const Value& built) {
    fieldsOf(group, true).set(name, built);
}

// A built value is either a display object itself or a sprite wrapper that owns one in ui.
// Everything that measures or moves a child goes through this; any other value gives null.
DisplayObjectPtr displayOf(const Value& built) {
    if (auto d = built.as<DisplayObject>()) return d;
    if (auto s = built.as<qvl1000::qvSpriteCommon>()) return s->ui;
    return nullptr;
}

DisplayObjectPtr child(const DisplayObject& group, const std::string& name) { return displayOf(field(group, name)); }

// Nil for an object that no layout has described. layout() relies on that to tell its own children
// from others in the group.
Value argsOf(const DisplayObject& obj) { return const_cast<DisplayObject&>(obj).userData()["args"]; }

Value argsOf(const Value& built) {
    auto d = displayOf(built);
    return d ? argsOf(*d) : Value();
}

std::shared_ptr<Popup> popupOf(const DisplayObject& obj) {
    // The search starts at the object itself, so passing a popup returns that popup. The result
    // shares ownership, which requires the popup to be held by a shared_ptr already; null means no
    // popup among the ancestors.
    const DisplayObject* o = &obj;
    while (o) {
        if (auto* p = dynamic_cast<const Popup*>(o))
            return std::static_pointer_cast<Popup>(const_cast<Popup*>(p)->shared_from_this());
        o = o->parentRaw();
    }
    return nullptr;
}

bool startDisabled(const DisplayObject& obj) {
    return const_cast<DisplayObject&>(obj).userData()["startDisabled"].truthy();
}

// Off is stored as nil, not false, the same form create() writes for a description without the
// flag.
void setStartDisabled(DisplayObject& obj, bool on) { obj.userData().set("startDisabled", on ? Value(true) : Value()); }

// ---- Hooks ----

namespace {
// The registries are function-local statics, built on first use, so registration from another
// file's static initialiser works whatever the initialisation order.
std::map<std::string, SizeHook>& sizeHooks() {
    static std::map<std::string, SizeHook> m;
    return m;
}
std::map<std::string, CreatedHook>& createdHooks() {
    static std::map<std::string, CreatedHook> m;
    return m;
}
std::map<std::string, PartMaker>& partMakers() {
    static std::map<std::string, PartMaker> m;
    return m;
}
}  // namespace

// A second registration under the same name replaces the first. Builder::make tests button, image,
// rect, scrim and roundedRect before this registry, so a maker under one of those names is not
// reached, while one named ribbon, sprite, switch, text, imageText, group or polygon takes the
// place of the built-in.
void registerPartMaker(const std::string& type, PartMaker maker) { partMakers()[type] = std::move(maker); }
bool hasPartMaker(const std::string& type) { return partMakers().count(type) > 0; }

void registerSizeHook(const std::string& name, SizeHook hook) { sizeHooks()[name] = std::move(hook); }
void registerCreatedHook(const std::string& name, CreatedHook hook) { createdHooks()[name] = std::move(hook); }
bool hasSizeHook(const std::string& name) { return sizeHooks().count(name) > 0; }
bool hasCreatedHook(const std::string& name) { return createdHooks().count(name) > 0; }

// ---- Sizes ----

Bounds layoutBox(const DisplayObject& obj) {
    // This is the box all anchoring, centring and clamping use, in the parent's coordinates. A
    // group without children, or an object with empty bounds, counts as a point at its position,
    // so it can still serve as an anchor target.
    Bounds b;
    if (obj.isGroup() && static_cast<const platform::Group&>(obj).numChildren() == 0) {
        b = Bounds::box(obj.x(), obj.y(), obj.x(), obj.y());
    } else {
        b = obj.boundsInParent();
        if (b.empty()) b = Bounds::box(obj.x(), obj.y(), obj.x(), obj.y());
    }
    Value ud = const_cast<DisplayObject&>(obj).userData();
    Value args = ud["args"];
    // A number set on the object itself wins over the one in its description. The override keeps
    // the centre: bounds 0 to 100 with a visibleWidth of 60 become 20 to 80, so glows or margins
    // in the artwork need not affect alignment.
    Value vw = ud["visibleWidth"].isNumber() ? ud["visibleWidth"] : args["visibleWidth"];
    Value vh = ud["visibleHeight"].isNumber() ? ud["visibleHeight"] : args["visibleHeight"];
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    if (vw.isNumber()) b = Bounds::box(cx - vw.toNumber() / 2, b.yMin, cx + vw.toNumber() / 2, b.yMax);
    if (vh.isNumber()) b = Bounds::box(b.xMin, cy - vh.toNumber() / 2, b.xMax, cy + vh.toNumber() / 2);
    return b;
}

// ---- Build ----

namespace {

struct Made {
    Value key;        // the child's name (string or number)
    Value desc;       // its description
    Value built;      // the built object
    DisplayObjectPtr disp;
};

// Holds the working state for one group during one buildLayout call. A nested group gets its own
// Builder, so placement marks and layers never mix between levels.
struct Builder {
    GroupPtr group;
    // Borrowed from the caller and may be null, in which case failure shows just in the returned
    // bool.
    std::string* error;
    std::vector<Made> made;
    // Children that asked for a layer, by layer number and in creation order; buildLayout inserts
    // them again at the end.
    std::map<int, std::vector<DisplayObjectPtr>> layers;
    bool failed = false;

    // Keeps the first message, since later failures are usually consequences of it. It returns
    // false so that callers can write "return fail(...)".
    bool fail(const std::string& message) {
        if (!failed && error) *error = message;
        failed = true;
        return false;
    }

    // A size given as a function or as a hook's record; its value replaces it in the description.
    bool evalSize(const Value& desc, const char* key) {
        // Because the result is written back, fitScale and the shape branches can read plain
        // numbers, and a second build from the same table uses the stored number without calling
        // the function again. A string is taken as a hook name, so a size of "100" is looked up as
        // a hook, not read as a number.
        Value v = desc[key];
        if (v.isFunction()) {
            desc.set(key, v.call({Value(std::static_pointer_cast<platform::Object>(group))}).toNumber(0));
        } else if (v.isString() || (v.isTable() && v["hook"].isString())) {
            std::string name = v.isString() ? v.str() : v["hook"].str();
            auto it = sizeHooks().find(name);
            if (it == sizeHooks().end()) return fail("Unknown popup hook [" + name + "]");
            desc.set(key, it->second(group, v.isTable() ? v : Value()));
        }
        return true;
    }

    static bool deferred(const Value& desc) {
        // Size functions and hooks receive the group, and so do creation hooks, so the plain
        // siblings they may measure have to be in it first. Any onCreated value puts the child
        // off, whatever its type.
        auto fnish = [](const Value& v) { return v.isFunction() || v.isString() || (v.isTable() && v["hook"].isString()); };
        return fnish(desc["width"]) || fnish(desc["height"]) || !desc["onCreated"].isNil();
    }

    void fitScale(const DisplayObjectPtr& d, const Value& desc, bool nonUniform = false) {
        double w = d->width(), h = d->height();
        // An object without a positive size cannot be scaled to fit, and dividing by it would
        // fail. It is left as it is, with no default scale recorded.
        if (!(w > 0 && h > 0)) return;
        Value W = desc["width"], H = desc["height"];
        double sx = 1, sy = 1;
        if (nonUniform) {
            sx = W.isNumber() ? W.toNumber() / w : 1;
            sy = H.isNumber() ? H.toNumber() / h : 1;
        } else {
            double s = 1;
            // With both sizes given the smaller ratio wins, so the object fits inside the box
            // undistorted: 200 by 100 into 100 by 80 gives min(0.5, 0.8) = 0.5. The non-uniform
            // case would scale by 0.5 and 0.8 and fill the box. With one size given, the other
            // axis follows it.
            if (W.isNumber() && H.isNumber()) s = std::min(W.toNumber() / w, H.toNumber() / h);
            else if (W.isNumber()) s = W.toNumber() / w;
            else if (H.isNumber()) s = H.toNumber() / h;
            sx = sy = s;
        }
        d->setScale(d->xScale() * sx, d->yScale() * sy);
        // The fitted scale is recorded before create() applies flipX and flipY, so the defaults do
        // not carry the flip's sign.
        d->userData().set("xScaleDefault", d->xScale());
        d->userData().set("yScaleDefault", d->yScale());
    }

    static void tint(const DisplayObjectPtr& d, const Value& desc) {
        platform::Color c;
        if (kit::colorFrom(desc["color"], c)) d->setFillColor(c);
    }

    // A colour that is missing leaves the object's own untouched, but the stroke width is written
    // in every case and falls back to 0.
    static void paint(const DisplayObjectPtr& d, const Value& desc) {
        platform::Color c;
        if (kit::colorFrom(desc["fillColor"], c)) d->setFillColor(c);
        if (kit::colorFrom(desc["strokeColor"], c)) d->setStrokeColor(c);
        d->setStrokeWidth(desc["strokeWidth"].toNumber(0));
    }

    // Makes the object of a type; false on a build failure.
    bool make(const std::string& name, const Value& desc, Value& built, DisplayObjectPtr& disp) {
        // For most types built stays nil until the end, where it becomes the display object. Part
        // makers and ribbons set it themselves, because their value may be a wrapper around disp.
        std::string type = desc["type"].toString("");
        auto holder = platform::Group::create();  // objects are made here, then moved into place
        if (type == "button") {
            Value o = platform::tbl({
                {"id", name},
                {"defaultFile", desc["default"]},
                {"overFile", desc["over"].isString() ? desc["over"] : desc["default"]},
                {"label", desc["text"]},
                {"labelAlign", desc["align"].isString() ? desc["align"] : Value("center")},
                {"labelXOffset", desc["labelXOffset"].toNumber(0)},
                {"labelWidth", desc["labelWidth"]},
                {"labelYOffset", desc["labelYOffset"].toNumber(0)},
                {"font", desc["font"]},
                {"fontSize", desc["fontSize"]},
                {"emboss", desc["emboss"].truthy()},
                {"sound", desc["sound"]},
                {"rapidPress", desc["rapidPress"]},
                {"hitBoxScaleX", desc["hitBoxScaleX"]},
                {"hitBoxScaleY", desc["hitBoxScaleY"]},
                {"onPress", desc["onPress"]},
                {"onEvent", desc["onEvent"]},
                {"parent", Value(std::static_pointer_cast<platform::Object>(holder))},
            });
            platform::Color fc;
            // One colour serves both the normal and the pressed state of the label.
            if (kit::colorFrom(desc["fontColor"], fc))
                o.set("labelColor", platform::tbl({{"default", platform::colorToValue(fc)}, {"over", platform::colorToValue(fc)}}));
            // The release reads onRelease from the description at that moment, then closes the
            // popup unless the handler answered false.
            o.set("onRelease", platform::fn([desc](const platform::Args& a) -> Value {
                Value ev = a.empty() ? Value() : a[0];
                auto target = ev["target"].as<DisplayObject>();
                // The popup is looked up before the handler runs, because the handler may take the
                // button out of the display tree and the walk through its parents would then miss
                // the popup. The shared pointer also keeps the popup alive during the call.
                std::shared_ptr<Popup> popup = target ? popupOf(*target) : nullptr;
                Value handler = desc["onRelease"];
                Value r = handler.isFunction() ? handler.call({ev}) : Value();
                if (!isFalse(r) && popup && popup->close) popup->close(Value());
                return r;
            }));
            auto b = kit::GameButton::create(o);
            if (!b) return fail("The button [" + name + "] could not be made");
            disp = b;
            fitScale(disp, desc);
        } else if (type == "image") {
            Value image = desc["image"];
            Value sheet = desc["imagesheet"];
            if (auto obj = image.as<DisplayObject>()) {
                // A ready-made object goes into a group of its own, so the fitting below scales
                // the wrapper and the object keeps its own scale.
                auto g = platform::display::newGroup(holder);
                g->insert(obj);
                disp = g;
            } else if (desc["filename"].isString() && !desc["filename"].str().empty()) {
                disp = platform::display::newImage(holder, desc["filename"].str());
            } else if (sheet.isTable() && sheet["filename"].isString()) {
                auto s = platform::display::newImageSheet(sheet["filename"].str(), sheet["options"]);
                int frame = desc["frames"].isTable() ? static_cast<int>(desc["frames"][1].toInt(1)) : 1;
                if (s) disp = platform::display::newImage(holder, s, frame);
            }
            // An image that could not be made is replaced by an empty rect, so the child still
            // exists under its name and anchors to it resolve. fitScale skips it because its size
            // is 0.
            if (!disp) disp = platform::display::newRect(holder, 0, 0, 0, 0);
            fitScale(disp, desc, desc["nonUniformScale"].truthy());
            tint(disp, desc);
        } else if (type == "rect" || type == "scrim") {
            auto r = platform::display::newRect(holder, 0, 0, desc["width"].toNumber(0), desc["height"].toNumber(0));
            paint(r, desc);
            if (type == "scrim") {
                // Invisible but hit-testable, so the scrim still takes touches without being
                // drawn.
                r->setVisible(false);
                r->setHitTestable(true);
            }
            disp = r;
        } else if (type == "roundedRect") {
            auto r = platform::display::newRoundedRect(holder, 0, 0, desc["width"].toNumber(0),
                                                       desc["height"].toNumber(0), desc["radius"].toNumber(0));
            paint(r, desc);
            disp = r;
        } else if (auto maker = partMakers().find(type); maker != partMakers().end()) {
            built = maker->second(desc);
            disp = displayOf(built);
            if (!disp) return fail("Popup part [" + type + "] made nothing");
            fitScale(disp, desc);
        } else if (type == "ribbon") {
            // The banner receives the whole description, size included, so no fitScale follows.
            // built keeps the banner object while disp is its display part.
            auto banner = comps::Banner::create(desc);
            built = Value(banner);
            disp = banner->ui;
        } else if (type == "sprite") {
            Value sheetValue = desc["imageSheet"];
            auto sheet = sheetValue.as<platform::ImageSheet>();
            // A ready sheet with sequence data is used directly. Otherwise the sheet is loaded
            // from filename, with a single frame of the described size and a one-frame sequence as
            // defaults.
            if (sheet && desc["sequenceData"].isTable()) {
                disp = platform::display::newSprite(holder, sheet, desc["sequenceData"]);
                if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(disp)) {
                    if (desc["sequence"].isString()) sp->setSequence(desc["sequence"].str());
                    sp->play();
                }
            } else if (desc["filename"].isString() && !desc["filename"].str().empty()) {
                Value opts = desc["options"];
                if (!opts.isTable())
                    opts = platform::tbl({{"width", desc["width"].toNumber(1)},
                                          {"height", desc["height"].toNumber(1)},
                                          {"numFrames", 1}});
                Value seq = desc["sequenceData"];
                if (!seq.isTable())
                    seq = platform::tbl({{"name", "animate"}, {"start", 1}, {"count", 1}, {"time", 100}, {"loopCount", 0}});
                auto s = platform::display::newImageSheet(desc["filename"].str(), opts);
                if (s) disp = platform::display::newSprite(holder, s, seq);
                if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(disp)) {
                    // sequenceData may be one sequence or a list of them. If its first element is
                    // a table, it is a list and its first sequence is started.
                    Value first = seq[1].isTable() ? seq[1] : seq;
                    if (first["name"].isString()) sp->setSequence(first["name"].str());
                    sp->play();
                }
            }
            if (!disp) disp = platform::display::newRect(holder, 0, 0, 0, 0);
            fitScale(disp, desc);
            tint(disp, desc);
        } else if (type == "switch") {
            Value sheet = desc["imagesheet"];
            Value o = platform::tbl({
                {"id", desc["id"].isString() ? desc["id"] : desc["text"]},
                {"style", "checkbox"},
                {"onEvent", desc["onEvent"]},
                {"onPress", desc["onPress"]},
                {"onRelease", desc["onRelease"]},
                {"parent", Value(std::static_pointer_cast<platform::Object>(holder))},
            });
            if (sheet.isTable() && sheet["filename"].isString()) {
                auto s = platform::display::newImageSheet(sheet["filename"].str(), sheet["options"]);
                if (s) o.set("sheet", Value(s));
                o.set("width", sheet["options"]["width"]);
                o.set("height", sheet["options"]["height"]);
                Value frames = desc["frames"];
                o.set("frameOff", frames[1]);
                o.set("frameOn", frames[2]);
            }
            auto sw = kit::makeSwitch(o);
            if (!sw) return fail("The switch [" + name + "] could not be made");
            disp = sw;
            fitScale(disp, desc);
        } else if (type == "text") {
            // No fitScale is applied, so a width or height in the description does not stretch the
            // glyphs here.
            disp = kit::makeFormattedText(holder, desc);
        } else if (type == "imageText") {
            auto g = comps::fontYellowNumbers().getNumber(Value(desc["text"].toString("")), desc["dim"].truthy(), holder);
            if (!g) return fail(comps::NumberFont::kBadCharacter);
            disp = g;
            fitScale(disp, desc);
        } else if (type == "group") {
            // A group supplied in the description is reused rather than copied, and inserting it
            // into the holder takes it from its former parent.
            auto given = desc["group"].as<platform::Group>();
            GroupPtr g = given ? given : platform::display::newGroup(holder);
            holder->insert(g);
            disp = g;
            std::string why;
            // The nested layout is finished and centred on its own origin before this child is
            // placed, so the parent's anchors see its final box. An inner failure passes its
            // message outward and ends the outer build too.
            if (!buildLayout(g, desc, &why)) return fail(why);
        } else if (type == "polygon") {
            std::vector<double> vs;
            Value v = desc["vertices"];
            if (v.isTable())
                for (size_t i = 1; i <= v.length(); ++i) vs.push_back(v[static_cast<int>(i)].toNumber());
            // The vertices are a flat list of x and y values, so a shape needs at least six
            // numbers. A shorter list is replaced by the triangle (0,0), (0,100), (100,0).
            if (vs.size() < 6) vs = {0, 0, 0, 100, 100, 0};
            disp = platform::display::newPolygon(holder, 0, 0, vs);
            if (!disp) return fail("The polygon [" + name + "] has too few vertices");
            platform::Color c{1, 1, 1, 1};
            if (desc["fillColor"]["type"] == Value("gradient")) disp->setFill(desc["fillColor"]);
            else {
                kit::colorFrom(desc["fillColor"], c);
                disp->setFillColor(c);
            }
        } else {
            return fail("Unsupported object type [" + type + "] in popup creation");
        }
        if (built.isNil()) built = Value(std::static_pointer_cast<platform::Object>(disp));
        return true;
    }

    bool create(const Value& key, const Value& desc) {
        // A hidden entry counts as success but makes nothing and stores no field, so an anchor
        // that names it warns about a missing target.
        if (desc["hide"].truthy()) return true;
        if (!evalSize(desc, "width") || !evalSize(desc, "height")) return false;
        std::string name = key.isString() ? key.str() : key.toString("");
        Value built;
        DisplayObjectPtr disp;
        if (!make(name, desc, built, disp)) return false;
        // Into place: a numeric name at that position, a layer at its position, else on top.
        Value layer = desc["layer"];
        if (key.isNumber()) group->insert(static_cast<int>(key.toInt()), disp);
        else if (layer.isNumber()) group->insert(static_cast<int>(layer.toInt()), disp);
        else group->insert(disp);
        if (key.isString()) {
            Value old = field(*group, name);
            // Building again into the same group replaces the earlier child of that name: wrappers
            // are destroyed, plain objects removed. The comparison with disp protects a reused
            // object, such as a supplied group, from being removed just after it was inserted.
            if (auto oldDisp = displayOf(old); oldDisp && oldDisp != disp) {
                if (auto s = old.as<qvl1000::qvSpriteCommon>()) s->destroy();
                else oldDisp->removeSelf();
            }
            setField(*group, name, built);
        }
        auto ud = disp->userData();
        ud.set("id", key);
        // These args are what layout() later reads the anchors from, so they must be set before it
        // runs.
        ud.set("args", desc);
        ud.set("startDisabled", desc["startDisabled"].truthy() ? Value(true) : Value());
        if (key.isString()) disp->name = name;
        // This is the final offset within the group on an axis without an anchor table. On an axis
        // anchored to a target that was found, the anchor cancels it.
        disp->setPosition(desc["x"].toNumber(0), desc["y"].toNumber(0));
        // A polygon is drawn centred on its bounds; numeric anchors put its vertices' origin back.
        if (desc["type"] == Value("polygon"))
            disp->translate(desc["anchorX"].isNumber() ? desc["anchorX"].toNumber() : 0,
                            desc["anchorY"].isNumber() ? desc["anchorY"].toNumber() : 0);
        if (auto s = built.as<qvl1000::qvSpriteCommon>()) {
            s->x = disp->x();
            s->y = disp->y();
        }
        if (desc["rotation"].isNumber() && (desc["type"] == Value("image") || desc["type"] == Value("text") ||
                                            desc["type"] == Value("group")))
            disp->setRotation(desc["rotation"].toNumber());
        if (desc["isVisible"].isBool()) disp->setVisible(desc["isVisible"].toBool());
        if (desc["flipX"].truthy()) disp->setXScale(-disp->xScale());
        if (desc["flipY"].truthy()) disp->setYScale(-disp->yScale());
        // The hook runs after the child is inserted, scaled and flipped but before any anchor is
        // applied, so the position it sees is not yet the final one.
        Value onCreated = desc["onCreated"];
        if (onCreated.isFunction()) {
            onCreated.call({built});
        } else if (onCreated.isString() || (onCreated.isTable() && onCreated["hook"].isString())) {
            std::string hook = onCreated.isString() ? onCreated.str() : onCreated["hook"].str();
            auto it = createdHooks().find(hook);
            if (it == createdHooks().end()) return fail("Unknown popup hook [" + hook + "]");
            it->second(built, onCreated.isTable() ? onCreated : Value(), group);
        }
        if (layer.isNumber()) layers[static_cast<int>(layer.toInt())].push_back(disp);
        made.push_back({key, desc, built, disp});
        return true;
    }

    // ---- Anchors ----
    std::set<const DisplayObject*> positioned, underWay;

    // Children of a loop of "between" anchors whose upper (or left) target was still being placed:
    // they are placed after it, in the order they were put off, so such a loop stacks in list order.
    std::vector<DisplayObjectPtr> putOff;

    bool unplaced(const DisplayObjectPtr& t) const { return !positioned.count(t.get()); }

    // The first two targets of a "between" anchor that exist, in list order.
    std::vector<DisplayObjectPtr> betweenTargets(const Value& a) const {
        // Fewer than two results means the anchor is of another kind or lacks a target, and
        // position() then does not put the child off.
        std::vector<DisplayObjectPtr> out;
        Value objects = a["objects"];
        if (a["alignment"].toString("") != "between" || !objects.isTable()) return out;
        for (size_t i = 1; i <= objects.length() && out.size() < 2; ++i)
            if (auto t = child(*group, objects[static_cast<int>(i)].toString(""))) out.push_back(t);
        return out;
    }

    bool isPutOff(const DisplayObjectPtr& d) const { return std::find(putOff.begin(), putOff.end(), d) != putOff.end(); }

    bool position(const DisplayObjectPtr& d) {
        // An object under way is reported as done, which ends recursion in a loop. If A and B
        // anchor to each other, placing A first visits B; B finds A under way and settles against
        // A's current box, then A settles against B.
        if (positioned.count(d.get()) || underWay.count(d.get()) || isPutOff(d)) return true;
        underWay.insert(d.get());
        Value args = argsOf(*d);
        for (const char* axis : {"anchorX", "anchorY"}) {
            Value a = args[axis];
            if (!a.isTable()) continue;
            Value objects = a["objects"];
            if (!objects.isTable()) continue;
            // Targets are placed first, depth first, because anchor() reads their boxes as they
            // stand at that moment.
            for (size_t i = 1; i <= objects.length(); ++i) {
                auto t = child(*group, objects[static_cast<int>(i)].toString(""));
                if (t && t != d && !position(t)) return false;
            }
        }
        for (const char* axis : {"anchorX", "anchorY"}) {
            auto two = betweenTargets(args[axis]);
            // Take a between (header, b), b between (a, c) and c between (b, footer). Starting at
            // a, the recursion reaches c first, whose upper target b is unplaced, so c is put off,
            // and then b for want of a. Then a settles just below the header, and settlePutOff
            // places b below a and c midway between b and the footer.
            if (two.size() == 2 && unplaced(two[0])) {
                underWay.erase(d.get());
                putOff.push_back(d);
                return true;
            }
        }
        return settle(d);
    }

    bool settle(const DisplayObjectPtr& d) {
        Value args = argsOf(*d);
        for (const char* axis : {"anchorX", "anchorY"}) {
            Value a = args[axis];
            // The seventh letter of the key tells the axes apart. A numeric anchor is not a table
            // and is skipped here; create() has already used it for polygons.
            if (a.isTable() && !anchor(d, a, axis[6] == 'X')) return false;
        }
        underWay.erase(d.get());
        positioned.insert(d.get());
        return true;
    }

    bool settlePutOff() {
        // Last put off first: the one nearest the placed end of the loop.
        while (!putOff.empty()) {
            auto d = putOff.back();
            putOff.pop_back();
            if (!positioned.count(d.get()) && !settle(d)) return false;
        }
        return true;
    }

    // Finds where the child's centre should be on one axis and moves the child by the difference,
    // leaving the other axis alone.
    bool anchor(const DisplayObjectPtr& d, const Value& a, bool horizontal) {
        std::vector<Bounds> targets;
        std::vector<bool> pendingSecond;  // per target found: not placed yet
        Value objects = a["objects"];
        if (objects.isTable()) {
            for (size_t i = 1; i <= objects.length(); ++i) {
                std::string n = objects[static_cast<int>(i)].toString("");
                auto t = child(*group, n);
                if (!t) {
                    // A missing target is dropped, not fatal, and later ones move up, so
                    // targets[0] is the first one found. If none is left, just the offset is
                    // applied, except that "between" fails.
                    Log::warn("Unable to find target '{}'", n);
                    continue;
                }
                targets.push_back(layoutBox(*t));
                // A child that names itself is not counted as waiting, since its own box is
                // already known.
                pendingSecond.push_back(t != d && unplaced(t));
            }
        }
        std::string alignment = a["alignment"].toString("");
        std::string by = a["alignBy"].toString("");
        Bounds own = layoutBox(*d);
        double lo = horizontal ? own.xMin : own.yMin, hi = horizontal ? own.xMax : own.yMax;
        double c = (lo + hi) / 2, w = hi - lo;
        double target = c;
        if (!targets.empty()) {
            auto edge = [&](const Bounds& b, bool low) { return horizontal ? (low ? b.xMin : b.xMax) : (low ? b.yMin : b.yMax); };
            const Bounds& T = targets[0];
            double tlo = edge(T, true), thi = edge(T, false), tc = (tlo + thi) / 2;
            // Which edge of the child sits on the line: -1 its low edge (left/top), 0 its centre, 1 its high edge.
            auto place = [&](double line, int side) { return line - side * w / 2; };
            // The fallback applies when alignBy is absent or not one of these words.
            auto sideOf = [&](const std::string& s, int fallback) {
                if (s == "left" || s == "top") return -1;
                if (s == "right" || s == "bottom") return 1;
                if (s == "center") return 0;
                return fallback;
            };
            std::string low = horizontal ? "left" : "top", high = horizontal ? "right" : "bottom";
            // For a target from 100 to 300 and a child 40 wide, "left" centres the child at 120,
            // inside the edge, and "left-external" at 80, outside it. "right" gives 280 and
            // "right-external" 320. On the vertical axis, top and bottom work the same way.
            if (alignment == low) target = place(tlo, sideOf(by, -1));
            else if (alignment == low + "-external") target = place(tlo, sideOf(by, 1));
            else if (alignment == high) target = place(thi, sideOf(by, 1));
            else if (alignment == high + "-external") target = place(thi, sideOf(by, -1));
            else if (alignment == "center") {
                target = tc;
                // Here alignBy names the side of the centre line the child stands on: with the
                // line at 200 and a width of 40, "left" gives a centre of 180, so the child spans
                // 160 to 200. It has no effect vertically.
                if (horizontal && by == "left") target = tc - w / 2;
                else if (horizontal && by == "right") target = tc + w / 2;
            } else if (alignment == "between") {
                if (targets.size() < 2) return fail("'between' alignment requires two targets");
                // The second target's box still shows its unanchored position, so a midpoint taken
                // from it would mean nothing.
                if (!pendingSecond.empty() && pendingSecond[1]) {
                    // The lower target waits for this child (a loop): stand just after the upper one.
                    target = place(edge(targets[0], false), -1);
                    target += a["offset"].toNumber(0);
                    if (horizontal) d->translate(target - c, 0);
                    else d->translate(0, target - c);
                    return true;
                }
                Bounds A = targets[0], B = targets[1];
                double ac = (edge(A, true) + edge(A, false)) / 2, bc = (edge(B, true) + edge(B, false)) / 2;
                // The order in which the targets are listed does not matter for the midpoint. It
                // lies in the gap between their facing edges: 0 to 100 and 300 to 400 give 200.
                if (bc < ac) std::swap(A, B);
                target = (edge(A, false) + edge(B, true)) / 2;
            }
        } else if (alignment == "between") {
            return fail("'between' alignment requires two targets");
        }
        // The offset is added last, so it shifts the result whichever alignment was chosen;
        // positive values go towards the high edge.
        target += a["offset"].toNumber(0);
        if (horizontal) d->translate(target - c, 0);
        else d->translate(0, target - c);
        return true;
    }

    bool layout(const Value& description) {
        std::vector<DisplayObjectPtr> kids(group->children().begin(), group->children().end());
        // Children without a description were put in the group by other code. They are not
        // anchored, but they still count in the centring and clamping below.
        for (const auto& k : kids)
            if (!argsOf(*k).isNil() && !position(k)) return false;
        // Must come before centring, which needs the final box of each child.
        if (!settlePutOff()) return false;
        // Centre the content on the origin.
        Bounds all;
        for (const auto& k : group->children()) all.add(layoutBox(*k));
        if (!all.empty()) {
            double cx = (all.xMin + all.xMax) / 2, cy = (all.yMin + all.yMax) / 2;
            // All children move by the same amount, so the distances set by the anchors stay.
            // Content spanning 0 to 200 is shifted by -100.
            for (const auto& k : group->children()) k->translate(-cx, -cy);
        }
        if (description["clampObjectsToScreen"].truthy()) {
            auto& content = platform::display::content();
            double eb = kit::tuning("edgeBuffer");
            // The limits are measured from the group's origin, so they match the screen when the
            // group stands at its centre. A content width of 1000 and a buffer of 20 give a limit
            // of 480.
            double lx = content.actualContentWidth() / 2 - eb, ly = content.actualContentHeight() / 2 - eb;
            for (const auto& k : group->children()) {
                Value args = argsOf(*k);
                Bounds b = layoutBox(*k);
                // Clamping touches just the axes that have an anchor table; fixed positions are
                // kept. Each child moves alone, so its distance to its target may change. A child
                // too wide for the limits is aligned to the high one, as that is tested first.
                if (args["anchorX"].isTable()) {
                    if (b.xMax > lx) k->translate(lx - b.xMax, 0);
                    else if (b.xMin < -lx) k->translate(-lx - b.xMin, 0);
                }
                if (args["anchorY"].isTable()) {
                    if (b.yMax > ly) k->translate(0, ly - b.yMax);
                    else if (b.yMin < -ly) k->translate(0, -ly - b.yMin);
                }
            }
        }
        return true;
    }
};

// The description mixes children with settings such as clampObjectsToScreen; a table with a type
// is what marks a child.
bool isChild(const Value& v) { return v.isTable() && !v["type"].isNil(); }

}  // namespace

bool buildLayout(const GroupPtr& group, const Value& description, std::string* error) {
    if (!group || !description.isTable()) {
        if (error) *error = "A popup needs a layout description";
        return false;
    }
    // Set before any child is made, so size and creation hooks that receive the group can already
    // read its description.
    group->userData().set("args", description);
    // The initialisers follow the order of Builder's fields, so a field added there needs its
    // place here too.
    Builder b{group, error, {}, {}, false, {}, {}, {}};
    std::vector<std::pair<Value, Value>> aside;
    for (const auto& [key, value] : description.table()->entries()) {
        if (!isChild(value)) continue;
        // Set-aside children keep their relative order, so one of them can see plain siblings and
        // those set aside before it, but not later ones. The string key is stored as id first,
        // since a hook may run before create() has tagged the object.
        if (Builder::deferred(value)) {
            if (key.isString()) value.set("id", key);
            aside.emplace_back(key, value);
            continue;
        }
        // A failure ends the build at once and leaves the children made so far in the group, so
        // the caller has to deal with a partly filled group.
        if (!b.create(key, value)) return false;
    }
    for (const auto& [key, value] : aside)
        if (!b.create(key, value)) return false;
    if (!b.layout(description)) return false;
    if (!b.layers.empty()) {
        int top = b.layers.rbegin()->first;
        // Children added after a layered one can shift its place, so the layers are inserted again
        // from low to high once all children exist. This changes the drawing order, not positions,
        // so it can follow the anchoring. Layers below 1 are not repeated.
        for (int layer = 1; layer <= top; ++layer) {
            auto it = b.layers.find(layer);
            if (it == b.layers.end()) continue;
            for (const auto& d : it->second) group->insert(layer, d);
        }
    }
    return true;
}

}  // namespace popups
