/*
 * Checks the yard table, caches the copy that passes and turns it into positioned templates with
 * finished art names. table() tries the loaded data first, then the shipped data, and keeps an
 * empty table if neither passes goodTable. make() calls goodTable again before reading, because
 * the cached value may be that empty table. The checks and make() belong together: a field make()
 * starts to rely on needs a test in goodTable or its helpers.
 */
#include "game/data/backyardTemplates.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/store/storedata.h"
#include "game/util/datatable.h"

namespace data::backyardTemplates {

using platform::Table;
using platform::Value;

namespace {

Value& slot() {
    static Value v;
    return v;
}

// Returns false so that a check can store its reason and leave in one statement; the reason is
// dropped when the caller passes no string.
bool fail(std::string* why, const std::string& what) {
    if (why) *why = what;
    return false;
}

// The percentage under the axis key is required, while the point offset "d" may be absent and then
// counts as 0 in coord.
bool goodCoord(const Value& c, const char* axis) {
    return c.isTable() && c[axis].isNumber() && std::isfinite(c[axis].toNumber()) &&
           (c["d"].isNil() || (c["d"].isNumber() && std::isfinite(c["d"].toNumber())));
}

bool goodPoint(const Value& p) { return p.isTable() && goodCoord(p["x"], "w") && goodCoord(p["y"], "h"); }

// Expects a value that passed goodCoord. For example, w = 50 with d = -10 on a width of 480 gives
// 240 - 10 = 230.
double coord(const Value& c, const char* axis, double size) {
    return c[axis].toNumber() * size / 100.0 + (c["d"].isNumber() ? c["d"].toNumber() : 0);
}

// The bounds lo and hi are inclusive. Hiding offsets are demanded for props only, since make()
// reads them for props and leaves a tree's at 0.
bool goodPlaced(const Value& list, const Value& kinds, size_t lo, size_t hi, bool prop, std::string* why) {
    if (!list.isTable() || list.length() < lo || list.length() > hi) return fail(why, "a wrong number of props or trees");
    for (size_t i = 1; i <= list.length(); ++i) {
        Value e = list[static_cast<int>(i)];
        if (!e.isTable() || !goodPoint(e)) return fail(why, "a prop or tree without a point");
        Value k = kinds[e["type"].toString()];
        if (!k.isTable() || !k["img"].isString()) return fail(why, "an unknown kind " + e["type"].toString());
        if (prop && (!k["leftOffset"].isTable() || !k["rightOffset"].isTable()))
            return fail(why, "a prop kind without hiding offsets");
    }
    return true;
}

}  // namespace

std::string seasonSuffix(const std::string& houseMonth) {
    int m = 0;
    if (houseMonth.size() == 3 && houseMonth[0] == 'm') m = std::atoi(houseMonth.c_str() + 1);
    // The range test comes first because atoi gives 0 for text that is no number, and 0 % 12 would
    // count as winter. "m12" gives 0 and "m02" gives 2, both winter; "m03" gives 3 and no suffix.
    return m >= 1 && m <= 12 && m % 12 <= 2 ? "_winter" : "";
}

bool goodTable(const Value& t, std::string* why) {
    if (!t.isTable()) return fail(why, "not a record");
    Value list = t["templates"], kinds = t["propKinds"];
    const size_t need = static_cast<size_t>(data::storedata::maxBackyardExpansions()) + 1;
    // The count must match exactly, so a longer list is refused as well. A maximum of 12
    // expansions needs 13 templates.
    if (!list.isTable() || list.length() != need)
        return fail(why, "Need to define a yard template for each backyard! (" + std::to_string(need) + " needed)");
    if (!kinds.isTable()) return fail(why, "no prop kinds");
    for (size_t i = 1; i <= need; ++i) {
        Value r = list[static_cast<int>(i)];
        if (!r.isTable() || !r["island"].isString() || !r["fence"].isString())
            return fail(why, "template " + std::to_string(i) + " has no island or fence");
        // goodPlaced has already stored its reason, so this returns plain false and leaves that
        // text in place.
        if (!goodPlaced(r["props"], kinds, 4, 4, true, why) || !goodPlaced(r["trees"], kinds, 1, 2, false, why))
            return false;
        if (!goodPoint(r["harvestObject"])) return fail(why, "template " + std::to_string(i) + " has no harvest tree");
    }
    // Only the first template must name a buffer; make() leaves the field empty for a template
    // without one.
    if (!list[1]["buffer"].isString()) return fail(why, "template 1 has no buffer");
    return true;
}

const Value& table() {
    Value& v = slot();
    if (v.isTable()) return v;
    // Storing an empty table first marks the load as done, so unusable data is reported once and
    // not read again until reset().
    v = Value(Table::make());
    util::DataTableResult r = util::loadDataTable(kModule);
    std::string why;
    if (goodTable(r.data, &why)) {
        v = r.data;
    } else if (r.shipped.isTable() && goodTable(r.shipped)) {
        // The shipped table was tested without a reason string, so why still tells what was wrong
        // with the loaded one.
        Log::error("backyardTemplates: the downloaded table is refused ({}); the shipped one stays", why);
        v = r.shipped;
    } else {
        Log::error("backyardTemplates: \"{}\" is not usable: {}", kModule, why.empty() ? r.error : why);
    }
    return v;
}

std::vector<YardTemplate> make(const std::string& houseMonth, const std::string& houseType, double w, double h) {
    std::vector<YardTemplate> out;
    const Value& t = table();
    // With no usable table the caller gets an empty vector, not a partly filled one.
    if (!goodTable(t)) return out;
    const std::string s = seasonSuffix(houseMonth);
    const std::string house = houseType.empty() ? "standard" : houseType;
    Value kinds = t["propKinds"];
    auto placed = [&](const Value& list, bool prop) {
        std::vector<Placed> v;
        for (size_t i = 1; i <= list.length(); ++i) {
            Value e = list[static_cast<int>(i)];
            Value k = kinds[e["type"].toString()];
            Placed p;
            // The kind keeps its plain name in winter; only the frame name gets the season suffix,
            // so code that compares kinds need not know the month.
            p.kind = e["type"].toString();
            p.img = k["img"].toString() + s;
            p.x = coord(e["x"], "w", w);
            p.y = coord(e["y"], "h", h);
            if (prop) {
                p.leftX = k["leftOffset"][1].toNumber();
                p.leftY = k["leftOffset"][2].toNumber();
                p.rightX = k["rightOffset"][1].toNumber();
                p.rightY = k["rightOffset"][2].toNumber();
            }
            v.push_back(p);
        }
        return v;
    };
    Value list = t["templates"];
    for (size_t i = 1; i <= list.length(); ++i) {
        Value r = list[static_cast<int>(i)];
        YardTemplate y;
        y.number = static_cast<int>(i);
        // Parity follows the 1-based yard number, so the first yard is "odd".
        y.parity = i % 2 ? "odd" : "even";
        y.island = r["island"].toString() + s;
        y.fence = r["fence"].toString() + house;
        if (r["buffer"].isString()) y.buffer = r["buffer"].toString() + s;
        y.props = placed(r["props"], true);
        y.trees = placed(r["trees"], false);
        y.harvestX = coord(r["harvestObject"]["x"], "w", w);
        y.harvestY = coord(r["harvestObject"]["y"], "h", h);
        out.push_back(std::move(y));
    }
    return out;
}

// Empties the slot itself, so a reference obtained earlier from table() sees the empty value too.
void reset() { slot() = Value(); }

}  // namespace data::backyardTemplates
