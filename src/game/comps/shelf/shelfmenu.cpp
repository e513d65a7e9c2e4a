/*
 * Builds a side panel from a table of entry descriptions and slides it in and out at the left edge
 * of the screen. `create` runs `build`, which first has `buildColumn` make, measure and place the
 * entries, because the column's width decides the panel's width and its closed position. Entries
 * that belong to a bounding box wait in `aside_` until `layoutBoxes` spreads them over the box.
 * Buttons, the touch catcher and the close events lead to `slide`, and `slideEnded` settles the
 * state and reports it; `state` runs from closed through opening and opened to closing.
 * `onRemoved` undoes what the shelf registered outside itself.
 */
#include "game/comps/shelf/shelfmenu.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/addons/addonDialog.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/services/transitions.h"
#include "game/widgets/button.h"
#include "game/widgets/switch.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"
#include "framework/Lumarind/lmLog.h"
#include "platform/display/touch.h"

namespace comps {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

double B(const char* key, double fallback) { return data::models::tuningValue(key).toNumber(fallback); }

// Without an application or its manager this answers the fallback, and `setLs` drops the write, so
// callers need no check.
Value ls(const std::string& key, const Value& fallback) {
    auto app = game::context();
    return app && app->manager ? app->manager->getLSItem(key, fallback) : fallback;
}

void setLs(const std::string& key, const Value& v) {
    if (auto app = game::context(); app && app->manager) app->manager->setLSItem(key, v);
}

// Empty without a session user or its data table; `_setRadioGroupHighlight` then has no number to
// place a highlight by.
Value nestaraFilters() {
    auto app = game::context();
    auto u = app && app->manager ? app->manager->sessionUser() : nullptr;
    if (!u || !u->data.isTable()) return {};
    return u->data["nestara"]["eventFilters"];
}

// The frame numbers of an entry, 1-based, as ints.
int frameAt(const Value& entry, int i, int fallback = 1) {
    const Value& f = entry["frames"];
    if (!f.isTable()) return fallback;
    const Value& v = f[i];
    return v.isNumber() ? static_cast<int>(v.toNumber()) : fallback;
}

std::string text(const Value& entry) { return entry["text"].isString() ? entry["text"].toString() : std::string(); }

// Reads components 1 to 3 and fixes alpha at 1, so a fourth component in a description has no
// effect. A component that is not a number comes from the fallback.
platform::Color colorOf(const Value& c, platform::Color fallback) {
    if (!c.isTable()) return fallback;
    return {c[1].toNumber(fallback.r), c[2].toNumber(fallback.g), c[3].toNumber(fallback.b), 1};
}

// Three names stand for fonts of the popup kit, and "Andes" is also the default; another name is
// passed on as it is.
std::string fontOf(const Value& entry) {
    std::string f = entry["font"].isString() ? entry["font"].toString() : "Andes";
    if (f == "BangoPro") return popups::kit::fontBangoPro();
    if (f == "AndesExtraBold") return popups::kit::fontAndesExtraBold();
    if (f == "Andes") return popups::kit::fontAndes();
    return f;
}

struct Size {
    double w = 0, h = 0;
};

// A stored `shelfSize` wins over the measured content size. Toggles store one, and the layout
// passes ask here rather than the object, so that a toggle is placed and counted by the same size
// throughout.
Size sizeOf(const platform::DisplayObjectPtr& o) {
    if (auto s = o->userData()["shelfSize"]; s.isTable()) return {s["w"].toNumber(0), s["h"].toNumber(0)};
    return {o->contentWidth(), o->contentHeight()};
}


}  // namespace

// `build` runs after `make_shared` and not inside a constructor, because it calls
// `shared_from_this`, which needs an owning pointer already in place.
ShelfMenuPtr ShelfMenu::create(const Value& options) {
    struct Made : ShelfMenu {};
    auto s = std::make_shared<Made>();
    auto parent = options["parent"].as<platform::Group>();
    if (parent) parent->insert(s);
    s->build(options);
    return s;
}

// Null when the value holds no object, or an object that is not a shelf.
ShelfMenuPtr ShelfMenu::from(const Value& v) { return std::dynamic_pointer_cast<ShelfMenu>(v.as<platform::Object>()); }

// Finds what `buildColumn` registered: an entry without an `id`, or one that its `onInitialize`
// dropped, answers null. Of two entries with the same id the later one is found.
platform::DisplayObjectPtr ShelfMenu::entry(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// The key is the id of the bounding box, the same one `layoutBoxes` writes on the box's entries as
// `radioGroupID`.
platform::DisplayObjectPtr ShelfMenu::radioHighlight(const std::string& boxId) const {
    auto it = highlights_.find(boxId);
    return it == highlights_.end() ? nullptr : it->second;
}

platform::DisplayObjectPtr ShelfMenu::attention(const std::string& id) const {
    auto it = attention_.find(id);
    return it == attention_.end() ? nullptr : it->second;
}

// ---- Building ----

platform::DisplayObjectPtr ShelfMenu::makeObject(const Value& e, std::map<std::string, platform::ImageSheetPtr>& sheets) {
    // The objects are made inside `aside_`, not in the column. `buildColumn` moves them over once
    // they are placed; those held by a bounding box stay until `layoutBoxes`.
    const std::string type = e["type"].toString();
    platform::ImageSheetPtr sheet;
    const Value& is = e["imagesheet"];
    if (is.isTable() && is["filename"].isString()) {
        const std::string file = is["filename"].toString();
        auto it = sheets.find(file);
        // Entries that name the same file share one sheet. It is made with the `options` of the
        // first of them, so later entries should describe the same frames.
        if (it == sheets.end()) it = sheets.emplace(file, platform::display::newImageSheet(file, is["options"])).first;
        sheet = it->second;
    }
    // The text stands in as the widget's id when none is given. `buildColumn` registers an
    // explicit `id` alone, so such an entry cannot be found through `entry`.
    const std::string id = e["id"].isString() ? e["id"].toString() : text(e);
    auto self = std::static_pointer_cast<ShelfMenu>(shared_from_this());
    std::weak_ptr<ShelfMenu> weak = self;
    Value onActivate = e["onActivate"];
    // The shelf is held weakly because its own children keep this callback, and a strong pointer
    // would close an ownership cycle. The event is copied before `shelf` is added, so the sender's
    // table stays as it was; an event that is not a table becomes a fresh one.
    auto activate = [weak, onActivate](const Value& ev) -> Value {
        auto s = weak.lock();
        if (!s || !onActivate.isFunction()) return {};
        Value copy = ev.isTable() ? Value(ev.table()->shallowCopy()) : Value(platform::Table::make());
        copy.set(Value("shelf"), Value(std::static_pointer_cast<platform::Object>(s)));
        return onActivate.call({copy});
    };
    auto fontColor = e["fontColor"];
    if (type == "button") {
        Value o = tbl({{"id", id}, {"x", 0}, {"y", 0}, {"parent", Value(aside_)}});
        if (sheet) {
            o.set(Value("sheet"), Value(sheet));
            o.set(Value("defaultFrame"), frameAt(e, 1));
            // With a single frame listed, say {5}, index 2 is missing and falls back to index 1,
            // so frame 5 serves both looks.
            o.set(Value("overFrame"), frameAt(e, 2, frameAt(e, 1)));
        }
        if (!text(e).empty()) o.set(Value("label"), text(e));
        if (e["labelAlign"].isString()) o.set(Value("labelAlign"), e["labelAlign"]);
        if (fontColor.isTable()) o.set(Value("labelColor"), tbl({{"default", fontColor}, {"over", fontColor}}));
        if (e["font"].isString()) o.set(Value("font"), fontOf(e));
        if (e["fontSize"].isNumber()) o.set(Value("fontSize"), e["fontSize"]);
        if (e["sound"].isString()) o.set(Value("sound"), e["sound"]);
        o.set(Value("onRelease"), platform::fn([activate](const platform::Args& a) -> Value {
                  return activate(a.empty() ? Value() : a[0]);
              }));
        return widgets::Button::create(o);
    }
    if (type == "switch" || type == "toggle") {
        Value o = tbl({{"id", id}, {"x", 0}, {"y", 0}, {"parent", Value(aside_)}});
        const Value& opts = is["options"];
        // A "switch" becomes a checkbox with frames 1 off, 2 on and 3 disabled. A "toggle" becomes
        // an on/off slider with frames 1 background, 2 handle, 3 pressed handle and 4 overlay. An
        // index the entry leaves out falls back to frame 1.
        if (type == "switch") {
            o.set(Value("style"), "checkbox");
            if (sheet) {
                o.set(Value("sheet"), Value(sheet));
                o.set(Value("frameOff"), frameAt(e, 1));
                o.set(Value("frameOn"), frameAt(e, 2));
                o.set(Value("frameDisabled"), frameAt(e, 3));
            }
            o.set(Value("width"), opts["width"]);
            o.set(Value("height"), opts["height"]);
            if (!text(e).empty()) o.set(Value("label"), text(e));
        } else {
            o.set(Value("style"), "onOff");
            if (sheet) {
                const Value& frames = opts["frames"];
                int bgF = frameAt(e, 1), handle = frameAt(e, 2), pressed = frameAt(e, 3), over = frameAt(e, 4);
                o.set(Value("sheet"), Value(sheet));
                o.set(Value("onOffBackgroundFrame"), bgF);
                o.set(Value("onOffBackgroundWidth"), frames[bgF]["width"]);
                o.set(Value("onOffBackgroundHeight"), frames[bgF]["height"]);
                o.set(Value("onOffHandleDefaultFrame"), handle);
                o.set(Value("onOffHandleOverFrame"), pressed);
                o.set(Value("onOffOverlayFrame"), over);
                o.set(Value("onOffOverlayWidth"), frames[over]["width"]);
                o.set(Value("onOffOverlayHeight"), frames[over]["height"]);
                if (is["mask"].isString()) o.set(Value("onOffMask"), is["mask"]);
            }
            o.set(Value("width"), opts["width"]);
            o.set(Value("height"), opts["height"]);
        }
        std::string kind = type;
        o.set(Value("onRelease"), platform::fn([activate, kind](const platform::Args& a) -> Value {
                  Value ev = a.empty() ? Value() : a[0];
                  auto sw = std::dynamic_pointer_cast<widgets::Switch>(ev["target"].as<platform::Object>());
                  // A disabled switch answers true without running the entry's `onActivate`. An
                  // event whose target is not a switch goes through.
                  if (sw && !sw->isEnabled()) return true;
                  return activate(ev);
              }));
        if (type == "toggle")
            o.set(Value("onPress"), platform::fn([](const platform::Args&) -> Value {
                      widgets::playSound("uibeep");
                      return {};
                  }));
        auto sw = widgets::Switch::create(o);
        if (sw && type == "toggle" && opts["frames"].isTable()) {
            // Measured by its overlay frame.
            const Value& of = opts["frames"][frameAt(e, 4)];
            sw->userData().set("shelfSize", tbl({{"w", of["width"]}, {"h", of["height"]}}));
        }
        return sw;
    }
    if (type == "label") {
        // A group lets background and text be placed and moved as one, and gives
        // `addAttentionIcons` something to insert its icon into. The background goes in first so
        // that the text is drawn over it, and `bgOffsetX` and `bgOffsetY` shift the background
        // alone.
        auto g = platform::display::newGroup(aside_);
        double bx = e["bgOffsetX"].toNumber(0), by = e["bgOffsetY"].toNumber(0);
        if (e["background"].isString()) {
            auto bg = platform::display::newImage(g, e["background"].toString());
            if (bg) bg->setPosition(bx, by);
        }
        if (sheet) {
            auto bg = platform::display::newImage(g, sheet, frameAt(e, 1));
            if (bg) bg->setPosition(bx, by);
        }
        platform::TextOptions t;
        t.text = text(e);
        t.font = fontOf(e);
        t.fontSize = e["fontSize"].toNumber(24);
        t.width = e["width"].toNumber(0);
        t.height = e["height"].toNumber(0);
        t.align = e["labelAlign"].isString() ? e["labelAlign"].toString() : "center";
        auto txt = platform::display::newText(g, t);
        if (txt) txt->setFillColor(colorOf(fontColor, {0, 0, 0, 1}));
        return g;
    }
    if (type == "bounding") {
        platform::DisplayObjectPtr img;
        if (sheet) img = platform::display::newImage(aside_, sheet, frameAt(e, 1));
        else if (e["image"].isString()) img = platform::display::newImage(aside_, e["image"].toString());
        // Sheet, then image file, then a plain rectangle: a bounding box ends up with an image in
        // any case, since `layoutBoxes` measures it.
        if (!img) img = platform::display::newRect(aside_, 0, 0, 10, 10);
        img->setScale(e["xScale"].toNumber(1), e["yScale"].toNumber(1));
        return img;
    }
    if (type == "sprite") {
        // A sprite cannot be drawn without a sheet; the null makes `buildColumn` skip the row.
        if (!sheet) return nullptr;
        Value seq = e["sequenceData"];
        // Without sequence data one sequence runs over the whole sheet: with `numFrames` 12 it
        // plays frames 1 to 12.
        if (!seq.isTable())
            seq = tbl({{"name", "default"}, {"start", 1}, {"count", is["options"]["numFrames"].toNumber(1)}});
        auto sp = platform::display::newSprite(aside_, sheet, seq);
        if (!sp) return nullptr;
        if (e["defaultSequence"].isString()) sp->setSequence(e["defaultSequence"].toString());
        sp->play();
        if (onActivate.isFunction()) {
            // The point where the touch began is shared between calls of the listener. The sprite
            // is held weakly, because the listener belongs to the sprite itself.
            auto start = std::make_shared<platform::Point>();
            std::weak_ptr<platform::SpriteObject> ws = sp;
            sp->addEventListener("touch", [weak, ws, start, activate](const Value& ev) -> Value {
                const std::string ph = ev["phase"].toString();
                auto s = weak.lock();
                if (ph == "began") {
                    widgets::playSound("uibeep");
                    *start = {ev["x"].toNumber(0), ev["y"].toNumber(0)};
                    if (auto o = ws.lock()) platform::display::input().setFocus(o, static_cast<int64_t>(ev["id"].toNumber(1)));
                } else if (ph == "moved") {
                    double d = std::hypot(ev["x"].toNumber(0) - start->x, ev["y"].toNumber(0) - start->y);
                    // Past the dead zone the touch is a scroll, not a tap, and passes to the
                    // scroll view. With the fallback of 10, a move from (100, 200) to (106, 208)
                    // covers exactly 10 and scrolls; to (106, 207) it covers about 9.2 and stays
                    // with the sprite.
                    if (d >= B("SCROLL_DEADZONE", 10) && s && s->scrollview) {
                        platform::display::input().setFocus(nullptr, static_cast<int64_t>(ev["id"].toNumber(1)));
                        s->scrollview->takeFocus(ev);
                    }
                } else if (ph == "ended") {
                    // The focus is given back before `onActivate` runs, so whatever the handler
                    // opens does not start with this touch still bound to the sprite.
                    platform::display::input().setFocus(nullptr, static_cast<int64_t>(ev["id"].toNumber(1)));
                    Value copy = Value(ev.table()->shallowCopy());
                    if (auto o = ws.lock()) copy.set(Value("target"), Value(std::static_pointer_cast<platform::Object>(o)));
                    activate(copy);
                } else if (ph == "cancelled") {
                    platform::display::input().setFocus(nullptr, static_cast<int64_t>(ev["id"].toNumber(1)));
                }
                return true;
            });
        }
        return sp;
    }
    // The caller skips a null object, so an unknown kind costs its own row and the rest of the
    // column is still built.
    Log::error("shelfmenu: an entry of unknown kind \"{}\"", type);
    return nullptr;
}

// Lays the rows out around x = 0 in a first pass, because the width is known only after the last
// row, and then shifts them to the right as a whole. Box entries and attention icons follow, since
// both depend on finished positions or sizes.
void ShelfMenu::buildColumn(const Value& description, bool wantDev) {
    const double p = padding;
    children = platform::display::newGroup();
    aside_ = platform::Group::create();
    std::map<std::string, platform::ImageSheetPtr> sheets;
    // Ids that belong to a bounding box. The set is filled when the box is reached, so a box has
    // to be described before its entries; one described earlier is already in the column and
    // `layoutBoxes` leaves it there.
    std::map<std::string, bool> held;
    double widest = 0, bottom = 0;
    bool any = false;
    auto self = Value(std::static_pointer_cast<platform::Object>(shared_from_this()));
    const int n = description.isTable() ? static_cast<int>(description.length()) : 0;
    for (int i = 1; i <= n; ++i) {
        const Value& e = description[i];
        if (!e.isTable()) continue;
        const double rowTop = (any ? bottom : 0) + p;
        auto obj = makeObject(e, sheets);
        if (!obj) continue;
        const std::string id = e["id"].isString() ? e["id"].toString() : "";
        obj->userData().set("entryId", id);
        // Only an explicit false drops the entry; no answer keeps it. The call comes before
        // measuring, so changes it makes to the object count in the layout, and before
        // registering, so `entry` finds the earlier entries but not this one.
        Value keep = true;
        if (e["onInitialize"].isFunction()) keep = e["onInitialize"].call({Value(std::static_pointer_cast<platform::Object>(obj)), self});
        const bool dropped = keep.isBool() && !keep.toBool();
        if (dropped) {
            obj->removeSelf();
            // A dropped box takes the entries after it along: their ids are marked as held, but no
            // `Box` is recorded to fetch them, so they do not reach the column.
            if (e["type"].toString() == "bounding" && e["children"].isTable())
                for (int k = 1; k <= static_cast<int>(e["children"].length()); ++k) held[e["children"][k].toString()] = true;
            continue;
        }
        Size sz = sizeOf(obj);
        // `label` names an earlier entry to share a row with. If that entry is not in the column,
        // this one gets a row of its own.
        auto paired = e["label"].isString() ? entry(e["label"].toString()) : nullptr;
        if (paired && paired->parent() == children) {
            Size ls_ = sizeOf(paired);
            // The pair is centred as a unit with one padding between. For a label 120 wide, a
            // switch 40 wide and padding 14 the total is 174: the label's centre goes to -87 + 60
            // = -27 and the switch's to 87 - 20 = 67, leaving 33 to 47 free.
            double total = ls_.w + p + sz.w;
            paired->setX(-total / 2 + ls_.w / 2 + paired->userData()["offsetX"].toNumber(0));
            // The row is as high as the taller of the two: a switch taller than its label moves the
            // pair down so that it starts at the row's top instead of reaching into the row above.
            if (sz.h > ls_.h) paired->setY(paired->y() + (sz.h - ls_.h) / 2);
            // The label's own `offsetY` is taken out again, so it nudges the label alone. The
            // offsets of this entry are added below.
            obj->setPosition(total / 2 - sz.w / 2, paired->y() - paired->userData()["offsetY"].toNumber(0));
            widest = std::max(widest, total);
        } else {
            obj->setPosition(0, rowTop + sz.h / 2);
            widest = std::max(widest, sz.w);
        }
        double ox = e["offsetX"].toNumber(0), oy = e["offsetY"].toNumber(0);
        obj->setPosition(obj->x() + ox, obj->y() + oy);
        // Kept on the object for a later entry that pairs with this one and has to tell the row's
        // position from the nudge. The offsets do not count in `widest`.
        obj->userData().set("offsetX", ox);
        obj->userData().set("offsetY", oy);
        if (!id.empty()) byId_[id] = obj;
        if (e["type"].toString() == "bounding") {
            bool radio = false;
            if (e["styles"].isTable())
                for (int k = 1; k <= static_cast<int>(e["styles"].length()); ++k) radio = radio || e["styles"][k].toString() == "radio";
            if (radio && id.empty()) {
                // A fault of the description: the build stops here, through the application's fatal error.
                const std::string msg = "Shelf groups with the radio style must have an ID defined";
                if (auto app = game::context()) app->error(Value(msg));
                else platform::engine().fail(msg);
                obj->removeSelf();
                break;
            }
            Box b;
            b.id = id;
            b.image = obj;
            // Room kept free at the top and again at the bottom of the box.
            b.buffer = e["bufferY"].toNumber(0);
            for (int k = 1; k <= static_cast<int>(e["children"].length()); ++k) {
                b.held.push_back(e["children"][k].toString());
                held[b.held.back()] = true;
            }
            if (radio) {
                auto table = art::loadTable(kSheet);
                auto sheet = art::newSheet(kSheet);
                // The highlight waits in `aside_` too, until `layoutBoxes` inserts it beneath the
                // entries.
                if (sheet) b.highlight = platform::display::newImage(aside_, sheet, art::getFrameIndex(table, "bg_buttons_blockselect").value_or(1));
                if (b.highlight) highlights_[id] = b.highlight;
            }
            boxes_.push_back(std::move(b));
        }
        if (!id.empty() && held.count(id)) continue;  // set aside until the box pass
        children->insert(obj);
        // The larger value is kept because a paired entry can end higher than its label. With the
        // label spanning 14 to 64 and a switch 30 high centred on it, the switch ends at 54, and
        // the next row must still start below 64.
        bottom = std::max(any ? bottom : 0.0, obj->y() + sz.h / 2);
        any = true;
    }
    // Puts the left edge of the widest row at one padding. With padding 14 and a widest row of 200
    // the shift is 114, so that row runs from 14 to 214.
    columnShift = p + widest / 2;
    // Held entries are not in the column yet, so `layoutBoxes` adds the same shift to them itself.
    // Running it before this loop would shift them twice.
    for (auto& c : children->children()) c->setX(c->x() + columnShift);
    layoutBoxes();
    addAttentionIcons();
    maxWidth = widest;
    if (wantDev) {
        devButtons = true;
        // The hook adds its buttons to the finished column and reports their width as `devWidest`.
        // It runs before the cap below, so that width is limited as well.
        if (auto& add = shelfmenu::developerButtons()) add(*this);
        maxWidth = std::max(maxWidth, children->userData()["devWidest"].toNumber(0));
    }
    maxWidth = std::min(maxWidth, AS().w90);
}

// Spreads the entries of a box evenly over its height, with one gap more than there are entries.
// For a box 210 high with buffer 10 and two entries of 50, the gap is (210 - 20 - 100) / 3 = 30;
// the entries start 65 above and 15 below the box's centre. An empty box divides by 1.
void ShelfMenu::layoutBoxes() {
    for (auto& b : boxes_) {
        std::vector<platform::DisplayObjectPtr> objs;
        double heldH = 2 * b.buffer;
        for (auto& id : b.held) {
            auto o = entry(id);
            // Skips ids that were dropped or not described, and entries already placed as rows.
            // They take no share of the height.
            if (!o || o->parent() == children) continue;
            objs.push_back(o);
            heldH += sizeOf(o).h;
        }
        double boxH = b.image->contentHeight();
        double gap = (boxH - heldH) / static_cast<double>(objs.size() + 1);
        if (b.highlight) {
            // Inserted ahead of the entries so that it lies beneath them.
            children->insert(b.highlight);
            b.highlight->setPosition(b.image->x(), b.image->y());
        }
        double top = b.image->y() - boxH / 2 + b.buffer + gap;
        for (auto& o : objs) {
            Size sz = sizeOf(o);
            children->insert(o);
            o->setPosition(o->x() + columnShift, top + sz.h / 2);
            top += sz.h + gap;
            if (b.highlight) {
                o->userData().set("radioGroupID", b.id);
            }
        }
        // Until a filter is read the highlight marks the first entry; the box's centre is kept
        // when it has none. `moveRadioHighlight` and `_setRadioGroupHighlight` use the same 18, so
        // the three have to change together.
        if (b.highlight && !objs.empty()) b.highlight->setPosition(objs.front()->x(), objs.front()->y() + 18);
    }
}

void ShelfMenu::addAttentionIcons() {
    auto badges = entry("badges"), scrap = entry("scrapbook");
    // The hamburger's icon and the reward listeners go with "badges"; the entries' own icons need both.
    hasBadges_ = badges != nullptr;
    if (!badges || !scrap) return;
    for (auto& [id, o] : std::map<std::string, platform::DisplayObjectPtr>{{"badges", badges}, {"scrapbook", scrap}}) {
        auto g = std::dynamic_pointer_cast<platform::Group>(o);
        // An entry that is not a group cannot take a child, and `attention` answers null for it.
        if (!g) continue;
        auto icon_ = platform::display::newImage(g, "art/global_assets/icon/icon_attention.png");
        if (!icon_) continue;
        double s = B("ATTENTION_ICON_SMALL_SCALE", 0.6);
        icon_->setScale(s, s);
        Size sz = sizeOf(o);
        icon_->setPosition(sz.w / 2 - icon_->contentWidth() * s / 2, -sz.h / 2 + icon_->contentHeight() * s / 2);
        // Hidden until `_onHamburgerBtnPressed` finds a stored 2 or 3 for it.
        icon_->setAlpha(0);
        attention_[id] = icon_;
    }
}

void ShelfMenu::build(const Value& options) {
    auto& as = AS();
    padding = options["padding"].toNumber(B("SHELFMENU_CHILD_PADDING", 14));
    const double p = padding;
    // The hamburger button is on unless the option is an explicit false, while the retract button
    // further down is off unless its option is set. Turning the hamburger off also leaves out the
    // developer buttons.
    const bool hamburgerOn = !(options["enableHamburgerButton"].isBool() && !options["enableHamburgerButton"].toBool());
    auto app = game::context();
    const bool wantDev = app && app->env >= game::Context::ENV_DEV && hamburgerOn;
    if (options["onOpened"].isFunction()) {
        Value f = options["onOpened"];
        onOpened = [f] { f.call({}); };
    }
    if (options["onClosed"].isFunction()) {
        Value f = options["onClosed"];
        onClosed = [f] { f.call({}); };
    }
    // Has to come before the geometry: `maxWidth`, set here, gives the panel's width, and from
    // that follow the background, the buttons' places and the closed position.
    buildColumn(options["children"], wantDev);

    const double aw = as.screen.width > 0 ? as.screen.width : as.width;
    const double ah = as.screen.height > 0 ? as.screen.height : as.height;
    const double sx = as.screen.left, sy = as.screen.top;
    // One padding lies left of the column and two right of it. A `maxWidth` of 200 with padding 14
    // gives 242, and the widest row runs from 14 to 214.
    panelWidth = maxWidth + 3 * p;
    const double W = panelWidth, H = ah;
    // Local coordinates count from the middle of the screen, which is where `opened` puts the
    // shelf's origin.
    const double left = sx - aw / 2, top = sy - ah / 2;

    // Holds what the shelf draws, so that the per-frame check below can hide it without changing
    // the shelf's own visibility, which `handleBackKey` reads.
    body_ = platform::display::newGroup(std::static_pointer_cast<platform::Group>(shared_from_this()));
    auto self = body_;
    auto rect = platform::display::newRect(self, left + aw / 2, top + ah / 2, aw, ah);
    // Invisible but hit-testable: it covers a screen-sized area to take touches beside the panel
    // without drawing anything. It is made first so that the panel's widgets lie above it.
    rect->setVisible(false);
    rect->setHitTestable(true);
    std::weak_ptr<ShelfMenu> weak = std::static_pointer_cast<ShelfMenu>(shared_from_this());
    rect->addEventListener("touch", [weak](const Value& ev) -> Value {
        auto s = weak.lock();
        return s ? s->touchCatcher(ev) : Value();
    });
    catcher = rect;

    auto table = art::loadTable(kSheet);
    auto sheet = art::newSheet(kSheet);
    if (options["background"].isString())
        background = platform::display::newImageRect(self, options["background"].toString(), W, H);
    else if (sheet)
        background = platform::display::newImageRect(self, sheet, art::getFrameIndex(table, "bg_shelf").value_or(1), W, H);
    if (background) background->setPosition(left + W / 2, top + H / 2);

    // The group exists even with `customBtn` or without a sheet, because it is hidden as a whole
    // further down. In those cases no `hamburger` and no `icon` are made.
    button = platform::display::newGroup(self);
    if (!options["customBtn"].truthy() && sheet) {
        int f = art::getFrameIndex(table, "btn_shelf").value_or(1);
        Value frames = art::sheetOptions(table)["frames"];
        double hw = frames[f]["width"].toNumber(104), hh = frames[f]["height"].toNumber(82);
        hamburger = widgets::Button::create(tbl({{"id", "hamburger"},
                                                 {"sheet", Value(sheet)},
                                                 {"defaultFrame", f},
                                                 {"overFrame", f},
                                                 {"x", left + W - 12 + hw / 2},
                                                 {"y", top + 13 + hh / 2},
                                                 {"parent", Value(button)},
                                                 {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                      if (auto s = weak.lock()) s->_onHamburgerBtnPressed();
                                                      return {};
                                                  })}}));
        auto ic = platform::display::newImage(button, "art/global_assets/icon/icon_attention.png");
        if (ic) {
            double s = B("ATTENTION_ICON_SMALL_SCALE", 0.6);
            ic->setScale(s, s);
            // Remembered because a wiggle moves the icon sideways; `_onRewardCollected` returns it
            // here before the next one.
            iconRestX_ = left + W - 12 + hw / 2 + hw / 2 - 10;
            ic->setPosition(iconRestX_, top + 13 + hh / 2 - hh / 2 + 10);
            ic->setAlpha(0);
            icon = ic;
        }
    }
    if (hasBadges_) {
        // A stored 1, also the fallback, means there is nothing to point out; a larger value for
        // either entry lights the hamburger's icon from the start.
        if (icon && (ls("badgesAttIcon", 1).toNumber(1) > 1 || ls("scrapbookAttIcon", 1).toNumber(1) > 1)) icon->setAlpha(1);
        // The runtime holds these listeners, not the shelf, so their ids are kept for `onRemoved`
        // to take them back. The callbacks hold the shelf weakly so as not to keep it alive.
        for (const char* name : {"evtStickerCollected", "evtPigWizardBadgeCollected"})
            listeners_.push_back(platform::runtime().addEventListener(name, [weak](const Value&) -> Value {
                if (auto s = weak.lock()) s->_onRewardCollected();
                return {};
            }));
    }

    scrollview = platform::widgets::ScrollView::create(tbl({{"left", left},
                                                           {"top", top},
                                                           {"width", W},
                                                           {"height", H},
                                                           {"hideBackground", true},
                                                           {"hideScrollBar", true},
                                                           {"horizontalScrollDisabled", true},
                                                           {"parent", Value(self)}}));
    scrollview->insert(children);
    children->setPosition(0, 0);
    // The bounds of an empty column may not be finite, and then just the two paddings count. A
    // column ending at 600 with a padding of 14 scrolls over 628.
    const double kids = children->childrenBounds().yMax;
    scrollview->setScrollHeight((std::isfinite(kids) ? kids : 0) + 2 * B("SHELFMENU_CHILD_PADDING", 14));

    // Made after the scroll view so that it lies over it and gets its touches first.
    retract = widgets::Button::create(tbl({{"id", "retractBtn"},
                                           {"defaultFile", "art/menus/inventory/retract.png"},
                                           {"overFile", "art/menus/inventory/retract.png"},
                                           {"width", 25},
                                           {"height", 57},
                                           {"left", left + W - 50},
                                           {"top", top + H / 2},
                                           {"parent", Value(self)},
                                           {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                if (auto s = weak.lock()) s->_onRetractBtnPressed();
                                                return {};
                                            })}}));
    if (!hamburgerOn) button->setVisible(false);
    if (retract && !options["enableRetractButton"].truthy()) retract->setVisible(false);

    // The shelf lies above the modal layer: it steps aside while a popup or dialog is up, so it
    // never covers their buttons; also one opened outside the stack (the shared egg's report
    // card), known by its modal scrim.
    listeners_.push_back(platform::runtime().addEventListener("enterFrame", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && s->body_)
            s->body_->setVisible(!popups::getActivePopup() && !addons::addonDialog::topDialog() &&
                                 !platform::display::input().modalShown());
        return {};
    }));

    // With a screen 1000 wide starting at 0 and a panel of 242, the origin is at x = 500 when
    // opened and the panel covers 0 to 242. Closed it is at 258, and the panel ends exactly at the
    // screen's left edge.
    opened = {aw / 2, ah / 2};
    closed = {aw / 2 - W, ah / 2};
    setPosition(closed.x, closed.y);
    setState("closed");
    // Scenes may ask by event too.
    addEventListener("close", [weak](const Value&) -> Value {
        // Also acts during the opening slide, which it turns round; the buttons and the touch
        // catcher wait for the slide to end.
        if (auto s = weak.lock(); s && s->state != "closed") s->close();
        return true;
    });
    addEventListener("closeNotificationShelf", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && s->notificationShelf && s->notificationShelf->state != "closed") s->notificationShelf->close();
        return true;
    });
}

// ---- Sliding ----

void ShelfMenu::setState(const std::string& s) {
    // The state is mirrored in `userData`, and on the owner when there is one, for readers that
    // hold only those objects. Changing it through here keeps the copies equal.
    state = s;
    userData().set("state", s);
    if (auto o = owner.lock()) o->userData().set("notificationShelfState", s);
}

// The new state is set at once, not when the movement starts, so a second press during the slide
// finds "opening" or "closing" and is ignored by the button handlers.
void ShelfMenu::slide(bool opening) {
    setState(opening ? "opening" : "closing");
    toFront();
    // Two transitions must not drive the same position. The new one starts from wherever the old
    // one left the shelf.
    if (transition) platform::engine().transitions.cancel(transition);
    transition = nullptr;
    // The saved filters may have changed since the last opening, so the highlights are set before
    // the panel comes into view.
    if (opening) _setRadioGroupHighlight();
    platform::TransitionOptions t;
    // The tuning value is in seconds and the transition takes milliseconds: 0.3 becomes 300.
    t.time = B("SHELFMENU_TRANSITION_SECONDS", 0.3) * 1000;
    std::weak_ptr<ShelfMenu> weak = std::static_pointer_cast<ShelfMenu>(shared_from_this());
    t.onComplete = [weak, opening](const platform::TweenablePtr&) {
        if (auto s = weak.lock()) s->slideEnded(opening);
    };
    auto to = opening ? opened : closed;
    transition = platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(std::static_pointer_cast<platform::Group>(shared_from_this())),
                                                   {{"x", to.x}, {"y", to.y}}, t);
}

void ShelfMenu::slideEnded(bool opening) {
    transition = nullptr;
    auto* gv = widgets::currentGestureView();
    auto* pinch = gv ? gv->pinchZoom() : nullptr;
    if (opening) {
        // The state is final before the callback and the event go out, so a listener that reads it
        // sees "opened"; closing keeps the same order.
        setState("opened");
        // The answer of `disable` is remembered and decides whether closing turns pinch zoom on
        // again, so a scene that had it off keeps it off.
        if (pinch) wasPinchEnabled = pinch->disable();
        if (onOpened) onOpened();
        platform::runtime().dispatchEvent(tbl({{"name", EVT_OPENED}}));
    } else {
        setState("closed");
        if (wasPinchEnabled && pinch) pinch->enable();
        // Cleared even when the current view has no pinch zoom any more, so the flag does not
        // carry over to another scene.
        wasPinchEnabled = false;
        if (onClosed) onClosed();
        platform::runtime().dispatchEvent(tbl({{"name", EVT_CLOSED}}));
    }
}

// Neither function looks at `state`; callers check it first. Opening an open shelf would run the
// slide, the callback and the event once more.
void ShelfMenu::open() { slide(true); }
void ShelfMenu::close() { slide(false); }

Value ShelfMenu::touchCatcher(const Value& ev) {
    // A closed shelf lets the touch go on to the scene. Otherwise it is swallowed, and the release
    // closes the shelf only once it is fully open.
    if (state == "closed") return false;
    if (ev["phase"].toString() == "ended" && state == "opened") close();
    return true;
}

void ShelfMenu::_onHamburgerBtnPressed() {
    if (state == "closed") {
        open();
        if (!hasBadges_) return;
        for (const char* id : {"badges", "scrapbook"}) {
            const std::string key = std::string(id) + "AttIcon";
            auto a = attention(id);
            double v = ls(id == std::string("badges") ? "badgesAttIcon" : "scrapbookAttIcon", 1).toNumber(1);
            if (!a) continue;
            // A stored 3 makes the icon bounce in on this opening and is then saved as 2, so the
            // next opening shows it without the bounce. With 1 the icon stays as it is.
            if (v == 3) {
                a->setAlpha(1);
                util::transitions::bounceIn(a);
                setLs(id == std::string("badges") ? "badgesAttIcon" : "scrapbookAttIcon", 2);
            } else if (v == 2) {
                a->setAlpha(1);
            }
            (void)key;
        }
    } else if (state == "opened") {
        close();
    }
}

// Opens without the attention icon step of the hamburger button, and like it ignores presses
// during a slide.
void ShelfMenu::_onRetractBtnPressed() {
    if (state == "closed") open();
    else if (state == "opened") close();
}

void ShelfMenu::_onRewardCollected() {
    if (!icon) return;
    // The first reward brings the hidden icon in; further ones shake the icon that is already
    // there.
    if (icon->alpha() == 0) {
        icon->setAlpha(1);
        util::transitions::bounceIn(icon);
    } else {
        // A shake still running would add its steps to the new one's: it ends first.
        if (iconShake_) platform::engine().transitions.cancel(iconShake_);
        // A cancelled shake leaves the icon in mid-swing. Starting the next one from there would
        // move its resting place a little further with each reward.
        icon->setX(iconRestX_);
        iconShake_ = util::transitions::wiggle(icon, tbl({{"dx", 5}, {"time", 700}}));  // amplitude 5 points
    }
}

// An entry outside a radio group finds no highlight, and nothing moves.
void ShelfMenu::moveRadioHighlight(const platform::DisplayObjectPtr& obj) {
    if (!obj) return;
    auto h = radioHighlight(obj->userData()["radioGroupID"].toString());
    if (h) h->setPosition(obj->x(), obj->y() + 18);
}

void ShelfMenu::_setRadioGroupHighlight() {
    Value f = nestaraFilters();
    // The stored number picks the entry: 0 is `all`, 1 `friends`, 2 `none`. With `spells` at 1 the
    // highlight goes to "spellsfriends". The `all` entry also leads to the box, so without it the
    // group is passed over.
    auto place = [&](const char* all, const char* friends, const char* none, const char* key, Value& old) {
        auto a = entry(all);
        if (!a) return;
        auto h = radioHighlight(a->userData()["radioGroupID"].toString());
        Value v = f[key];
        // Recorded before the check for a highlight, so the old filter value is known even when
        // there is none to move.
        old = v;
        if (!h) return;
        h->setX(a->x());
        const char* ids[] = {all, friends, none};
        if (v.isNumber()) {
            int i = static_cast<int>(v.toNumber());
            // The comparison with the whole number turns down fractions such as 1.5, which the
            // cast alone would take for 1. For a value outside 0 to 2 the highlight keeps its
            // height.
            if (i >= 0 && i <= 2 && v.toNumber() == i)
                if (auto o = entry(ids[i])) h->setY(o->y() + 18);
        }
    };
    place("spellsall", "spellsfriends", "spellsnone", "spells", oldSpellFilter);
    place("mpall", "mpfriends", "mpnone", "mpInvites", oldMPFilter);
}

// ---- Developer toast ----

void ShelfMenu::hit(const std::string& msg) {
    if (!children) return;
    auto& as = AS();
    std::weak_ptr<platform::Group> wg = children;
    // The black copy is drawn first, 2 to the right and 2 down, and the white one over it, which
    // gives the message a shadow.
    for (int i = 0; i < 2; ++i) {
        platform::TextOptions t;
        t.text = msg;
        t.font = "native.systemFontBold";
        t.fontSize = 36;
        t.align = "center";
        t.x = i == 0 ? as.w50 + 2 : as.w50;
        t.y = i == 0 ? as.h85 + 52 : as.h85 + 50;
        auto txt = platform::display::newText(children, t);
        if (!txt) continue;
        txt->setFillColor(i == 0 ? platform::Color{0, 0, 0, 1} : platform::Color{1, 1, 1, 1});
        platform::TransitionOptions o;
        // The message stands for 1000 ms, fades for 800 and is then removed, 1.8 seconds in all.
        // If the column has gone by then there is nothing left to remove.
        o.time = 800;
        o.delay = 1000;
        o.onComplete = [wg](const platform::TweenablePtr& tw) {
            if (!wg.lock()) return;
            if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(tw)) d->removeSelf();
        };
        platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(txt), {{"alpha", 0}}, o);
    }
}

// ---- Removal ----

void ShelfMenu::removeShelf() {
    // `onRemoved` raises the flag, so this does nothing after a removal that came by another way.
    if (removing_) return;
    removeSelf();
}

void ShelfMenu::onRemoved() {
    if (removing_) return;
    // Raised before anything is taken down, so a call that comes back in meanwhile returns at
    // once.
    removing_ = true;
    if (transition) platform::engine().transitions.cancel(transition);
    transition = nullptr;
    if (iconShake_) platform::engine().transitions.cancel(iconShake_);
    iconShake_ = nullptr;
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    if (notificationShelf) notificationShelf->removeSelf();
    notificationShelf = nullptr;
    // `aside_` is not a child of the shelf, so removing the shelf does not reach it or the entries
    // still in it.
    if (aside_) aside_->removeSelf();
    byId_.clear();
    highlights_.clear();
    attention_.clear();
    boxes_.clear();
    platform::Group::onRemoved();
}

// ---- Back key ----

std::function<void(ShelfMenu&)>& shelfmenu::developerButtons() {
    // Created on first use, so it can be assigned whatever the order of static initialisation. It
    // is empty until then, and `buildColumn` tests it before calling.
    static std::function<void(ShelfMenu&)> add;
    return add;
}

// True means the key was used up. One press closes one panel, the notification shelf before the
// shelf itself; a shelf still sliding shut uses up the key as well.
bool shelfmenu::handleBackKey() {
    auto app = game::context();
    if (!app || !app->shelf || !app->shelf->isVisible()) return false;
    auto& s = *app->shelf;
    if (s.notificationShelf && s.notificationShelf->state != "closed") {
        s.notificationShelf->close();
        return true;
    }
    if (s.state != "closed") {
        s.close();
        return true;
    }
    return false;
}

}  // namespace comps
