/*
 * Turns the two popup data modules into ready tables of descriptions on first use, and supplies
 * the hooks those descriptions name. load() resolves the child library first, since the templates
 * are then merged against it. resolveIn() walks a description, replaces "$" texts through dollar()
 * and folds in the entry named by "from". The results sit in one static Tables, which the getters
 * fill on demand and reset() empties. The hooks measure siblings for a size, or adjust a child
 * that was just created.
 */
#include "game/widgets/popups/templates.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "platform/core/modules.h"

namespace popups::templates {

using platform::Table;
using platform::Value;

namespace {

// `order` keeps the template names as the data listed them, apart from the lookup table. `loaded`
// marks that a read was tried, even one that failed.
struct Tables {
    Value library, templates;
    std::vector<std::string> order;
    bool loaded = false;
};

Tables& tables() {
    static Tables t;
    return t;
}

// The first colon splits kind from key, so a key may itself hold colons: "$AS:w90" gives "AS" and
// "w90". A text without the leading "$", without a colon or with an unknown kind comes back
// unchanged, so "$5: each" stays as written.
Value dollar(const std::string& s) {
    auto colon = s.find(':');
    if (s.size() < 2 || s[0] != '$' || colon == std::string::npos) return Value(s);
    std::string kind = s.substr(1, colon - 1), key = s.substr(colon + 1);
    if (kind == "L") return Value(L(key));
    if (kind == "B") {
        Value v = data::models::tuningValue(key.c_str());
        return v.isNil() ? Value(kit::tuningFallback(key.c_str())) : v;
    }
    if (kind == "G") {
        Value v = G(Value(key));
        if (!v.isString()) Log::warn("popups: no localised image \"{}\"", key);
        return v.isString() ? v : Value("art/missing.png");
    }
    // Frames of a sprite-sheet table by path: its sheet options, or one frame's number by name.
    if (kind == "SHEETOPTIONS") return art::sheetOptions(art::loadTable(key));
    if (kind == "FRAME") {
        // "path#name" looks up the frame called name in the table at path. Without a "#", or with
        // an unknown name, the result is 1 after a warning, so the description still holds a
        // number.
        auto hash = key.find('#');
        auto table = art::loadTable(key.substr(0, hash));
        auto n = hash == std::string::npos ? std::nullopt : art::getFrameIndex(table, key.substr(hash + 1));
        if (!n) Log::warn("popups: no frame \"{}\"", key);
        return Value(n ? *n : 1);
    }
    if (kind == "AS") {
        Value v = AS().field(key);
        if (v.isNil()) Log::warn("popups: no screen value \"{}\"", key);
        return v;
    }
    return Value(s);
}

// Builds a new table and leaves the source as it was. Nested tables are resolved before their
// parent merges, so a child's own "from" is already folded in by then. The depth limit ends the
// recursion on a table that contains itself.
Value resolveIn(const Value& v, const Value& library, int depth) {
    if (v.isString()) return dollar(v.str());
    if (!v.isTable()) return v;
    if (depth > 32) {
        Log::error("popups: a description nests too deeply");
        return Value();
    }
    auto out = Table::make();
    Value from;
    for (const auto& [k, x] : v.table()->entries()) {
        // The name under "from" is held back, so it reaches neither the result nor dollar().
        if (k == Value("from")) {
            from = x;
            continue;
        }
        out->set(k, resolveIn(x, library, depth + 1));
    }
    if (from.isNil()) return Value(out);
    Value base = library[from];
    if (!base.isTable()) {
        Log::error("popups: unknown library entry [{}]", from.toString("?"));
        return Value(out);
    }
    // The library entry goes first and the table's own fields second, so the fields override it:
    // an entry with x 0 and y 10, taken with x 5, gives x 5 and y 10.
    return Value(qvl1100::qvUTable::merge_tables({base, Value(out)}));
}

// The result is a table even on failure, so load() can walk it unchecked: an unreadable module and
// one without a data table both count as empty.
Value dataOf(const char* module) {
    std::string err;
    Value m = platform::modules().require(module, &err);
    Value d = m["data"];
    if (!d.isTable()) {
        Log::error("popups: cannot read \"{}\": {}", module, err.empty() ? "no data table" : err);
        return Value(Table::make());
    }
    return d;
}

void load() {
    Tables& t = tables();
    if (t.loaded) return;
    // Set before the reading, so a failed read is not tried again on each access; reset() clears
    // it.
    t.loaded = true;
    registerStandardHooks();
    Value raw = dataOf(kLibraryModule);
    t.library = Value(Table::make());
    // The library resolves against nil, so its entries cannot build on each other: one with a
    // "from" logs an unknown entry and keeps its other fields.
    for (const auto& [k, v] : raw.table()->entries()) t.library.set(k, resolveIn(v, Value(), 0));
    Value rawT = dataOf(kTemplatesModule);
    t.templates = Value(Table::make());
    for (const auto& [k, v] : rawT.table()->entries()) {
        if (!k.isString() || !v.isTable()) continue;
        t.templates.set(k, resolveIn(v, t.library, 0));
        t.order.push_back(k.str());
    }
}

}  // namespace

const Value& all() {
    load();
    return tables().templates;
}

const Value& library() {
    load();
    return tables().library;
}

std::vector<std::string> names() {
    load();
    return tables().order;
}

Value get(const std::string& name) {
    Value t = all()[name];
    if (!t.isTable()) {
        Log::error("Unknown popup template [{}]", name);
        return Value();
    }
    return t;
}

void reset() {
    // The static object stays in place, so references from all() and library() remain valid but
    // read nil until the next load. The modules are dropped from the loader too, so that the next
    // require() reads the data again.
    tables() = Tables{};
    platform::modules().clearLoaded(kLibraryModule);
    platform::modules().clearLoaded(kTemplatesModule);
}

Value resolve(const Value& description) { return resolveIn(description, library(), 0); }

// The walk enters nested tables of any type, but anchors are dropped only on the direct children
// of a table whose type is "group".
void dropAnchorsToAbsentButtons(const Value& description, int depth) {
    if (!description.isTable() || depth > 32) return;
    const bool group = description["type"].toString("") == "group";
    for (const auto& [k, c] : description.table()->entries()) {
        if (!c.isTable()) continue;
        if (group)
            for (const char* axis : {"anchorX", "anchorY"}) {
                Value objects = c[axis]["objects"];
                if (!objects.isTable()) continue;
                // A library button sits beside "cancel"; in a row without one it stands alone,
                // centred by its group. Other targets keep their anchor (and its offset).
                bool absentButtons = objects.length() > 0;
                // One target that the group has, or that is no library button, ends the loop and
                // keeps the anchor. With "cancel" absent and "title" present, nothing is dropped.
                for (size_t i = 1; i <= objects.length() && absentButtons; ++i) {
                    const Value n = objects[static_cast<int>(i)];
                    absentButtons = !description[n].isTable() && library()[n]["type"].toString("") == "button";
                }
                if (absentButtons) c.set(axis, Value());
            }
        dropAnchorsToAbsentButtons(c, depth + 1);
    }
}

}  // namespace popups::templates

// ---- The hooks the library and the templates name ----

namespace popups {

using platform::Value;

namespace {

// A sibling missing from the group measures 0, so bodyWidth also works in a group without an icon.
double drawnWidth(const platform::GroupPtr& group, const std::string& name) {
    auto d = child(*group, name);
    return d ? layoutBox(*d).width() : 0;
}

}  // namespace

void registerStandardHooks() {
    // The wrap width of body texts: a share of the face's drawn width (or another sibling's, `of`;
    // its own unscaled width with `unscaled`), less the icon's (or another sibling's, `minus`);
    // `icon` false leaves the icon out.
    registerSizeHook("bodyWidth", [](const platform::GroupPtr& g, const Value& p) {
        const std::string of = p["of"].toString("background");
        double base = drawnWidth(g, of);
        if (p["unscaled"].truthy())
            if (auto d = child(*g, of)) base = d->width();
        // A background 500 wide and an icon 100 wide give 0.8 * 500 - 100 = 300 by default, or 400
        // when `icon` is false. With a `minus` name, `icon` is not looked at.
        double w = p["factor"].toNumber(0.8) * base;
        if (p["minus"].isString()) w -= drawnWidth(g, p["minus"].str());
        else if (!(p["icon"].isBool() && !p["icon"].toBool())) w -= drawnWidth(g, "icon");
        return std::max(0.0, w);
    });
    // Sizes of a backing measured from the group's other children.
    auto content = [](const platform::GroupPtr& g) {
        platform::Bounds b;
        for (const auto& c : g->children()) b.add(layoutBox(*c));
        return b;
    };
    registerSizeHook("groupContentWidth", [content](const platform::GroupPtr& g, const Value& p) {
        // `pad` is the total for both sides and is added before the comparison: content of 300
        // with a pad of 40 gives 340, or 400 when `min` is 400.
        return std::max(p["min"].toNumber(0), content(g).width() + p["pad"].toNumber(0));
    });
    registerSizeHook("groupContentHeight", [content](const platform::GroupPtr& g, const Value& p) {
        return std::max(p["min"].toNumber(0), content(g).height() + p["pad"].toNumber(0));
    });
    // Texts that grew tall take a smaller (or, for the letter parts, larger) size.
    registerCreatedHook("shrinkText", [](const Value& built, const Value& p, const platform::GroupPtr&) {
        auto d = displayOf(built);
        if (!d) return;
        // The limit follows the described size, or the current one if none is described. A size of
        // 40 puts it at 5 * 40 = 200, so a text 210 tall is set to 30.
        double size = argsOf(*d)["fontSize"].toNumber(kit::textSize(*d));
        if (kit::textHeight(*d) >= p["atLeast"].toNumber(5) * size) kit::setTextSize(*d, p["size"].toNumber(30));
    });
    // A one-line text wider than its room (a tier's caption under its box) is drawn smaller to fit.
    registerCreatedHook("fitWidth", [](const Value& built, const Value& p, const platform::GroupPtr&) {
        auto d = displayOf(built);
        const double room = p["max"].toNumber(0);
        if (!d || !(room > 0)) return;
        // Both axes take the same factor, which keeps the proportions: 300 wide in a room of 240
        // is scaled by 0.8.
        const double w = d->width() * d->xScale();
        if (w > room) d->setScale(d->xScale() * room / w, d->yScale() * room / w);
    });
    // The sale flag shows only on the product-pack alert.
    registerCreatedHook("saleTag", [](const Value& built, const Value&, const platform::GroupPtr& g) {
        auto d = displayOf(built);
        if (!d) return;
        auto popup = popupOf(*g);
        // Inside a popup the popup's arguments decide, otherwise the group's own description. The
        // comparison is on the translated text, so the title must be in the language that L()
        // returns now.
        Value args = popup ? popup->args : argsOf(*g);
        d->setVisible(args["title"]["text"].toString("") == L("productPackAlertTitle"));
    });
    // A line across the old price.
    registerCreatedHook("saleStrikethrough", [](const Value& built, const Value&, const platform::GroupPtr& g) {
        auto d = displayOf(built);
        auto price = child(*g, "salePrice");
        if (!d) return;
        double w = price ? price->contentWidth() : 0, h = price ? price->contentHeight() : 0;
        // The line is as long as the diagonal of the price: 80 by 60 gives 100. The angle takes 20
        // off the height, here atan2(40, -80) or about 153 degrees, and a price 20 high gets a
        // level line.
        d->setWidth(std::sqrt(w * w + h * h));
        d->setRotation(std::atan2(h - 20, -w) * 180 / M_PI);
        d->setVisible(price && !kit::textOf(*price).empty());
    });
}

}  // namespace popups
