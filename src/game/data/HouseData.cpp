/*
 * Loads the house type module on first use, keeps the entries that have a usable shape and answers
 * lookups from that one cached copy. The public functions reach the cache through loaded(), which
 * fills three tables: types by key, type names by number and the premade list. The tables exist
 * even when loading fails, so lookups then find nothing instead of failing. reset() empties the
 * cache, and the next lookup loads again.
 */
#include "game/data/HouseData.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace data::HouseData {

using platform::Table;
using platform::Value;

namespace {

struct Loaded {
    bool done = false;
    Value types, lookup, premade;
};

// Gives access without loading, which reset() needs; lookups go through loaded() instead.
Loaded& slot() {
    static Loaded l;
    return l;
}

const Loaded& loaded() {
    Loaded& l = slot();
    if (l.done) return l;
    // Set before the work starts, so a failed load is not tried again on every lookup: the empty
    // tables stay until reset().
    l.done = true;
    l.types = Value(Table::make());
    l.lookup = Value(Table::make());
    l.premade = Value(Table::make());
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    if (!module.isTable()) {
        Log::error("HouseData: \"{}\" cannot be loaded: {}", kModule, err);
        return l;
    }
    Value raw = module["HTYPES"];
    if (raw.isTable()) {
        raw.table()->forEach([&](const Value& k, const Value& v) {
            if (!k.isString() || !v.isTable()) {
                Log::warn("HouseData: house type {} left out: not a map", k);
                return;
            }
            // Readers can thus index `create` as a map without checking it.
            if (!v["create"].isTable()) v.set("create", Value(Table::make()));
            l.types.set(k, v);
        });
    } else {
        Log::error("HouseData: no house type table in \"{}\"", kModule);
    }
    // Items that are not texts are dropped and later ones move up. As a position in
    // HouseTypeLookup is the house type number, this affects the numbers too.
    auto texts = [](const Value& from, const Value& to) {
        size_t n = from.isTable() ? from.length() : 0;
        for (size_t i = 1; i <= n; ++i)
            if (from[static_cast<int>(i)].isString()) to.table()->append(from[static_cast<int>(i)]);
    };
    texts(module["HouseTypeLookup"], l.lookup);
    Value pre = module["HPREMADE"];
    size_t n = pre.isTable() ? pre.length() : 0;
    for (size_t i = 1; i <= n; ++i) {
        Value e = pre[static_cast<int>(i)];
        // Premade entries without a text name are left out without a log line.
        if (e.isTable() && e["name"].isString()) l.premade.table()->append(e);
    }
    return l;
}

}  // namespace

const Value& HTYPES() { return loaded().types; }

Value getType(std::string_view type) {
    Value e = HTYPES().get(Value(type));
    return e.isTable() ? e : Value();
}

const Value& HouseTypeLookup() { return loaded().lookup; }

std::string houseTypeFromNumber(int number) {
    Value t = HouseTypeLookup().get(Value(number));
    return t.isString() ? t.str() : "";
}

// Searches from position 1, so a name listed twice gives its lower number; 0 can mean "none"
// because positions start at 1.
int houseTypeNumber(std::string_view type) {
    const Value& l = HouseTypeLookup();
    size_t n = l.length();
    for (size_t i = 1; i <= n; ++i)
        if (l[static_cast<int>(i)] == Value(type)) return static_cast<int>(i);
    return 0;
}

const Value& HPREMADE() { return loaded().premade; }

// Looks through all state records, not just `locked`, but skips `create`, which is no state. An
// empty id is turned away first, and a numeric price never matches because the wanted value is a
// text. Returning false from the inner and outer callbacks ends both walks at the first match.
Value getHouseForIAPID(std::string_view productId) {
    if (productId.empty()) return {};
    Value want(productId), found;
    HTYPES().table()->forEach([&](const Value&, const Value& entry) {
        entry.table()->forEach([&](const Value& k, const Value& state) {
            if (k.isString() && k.str() != "create" && state.isTable() && state["price"] == want) found = entry;
            return found.isNil();
        });
        return found.isNil();
    });
    return found;
}

int getIndexFromHouseType(std::string_view type) {
    Value i = getType(type)["index"];
    return i.isNumber() ? static_cast<int>(i.toNumber()) : 0;
}

// Reads `locked` alone, so a product id priced on another state is found by getHouseForIAPID but
// not returned here.
std::string getIAPIDForHouseType(std::string_view type) {
    Value e = getType(type);
    if (e.isNil()) {
        Log::error("HouseData: a product id asked for the unknown house type \"{}\"", std::string(type));
        return "";
    }
    Value price = e["locked"].isTable() ? e["locked"]["price"] : Value();
    return price.isString() ? price.str() : "";
}

NamedType getHouseForIAPIDNamed(std::string_view productId) {
    NamedType out;
    out.record = getHouseForIAPID(productId);
    if (out.record.isTable()) out.name = typeOfEntry(out.record);
    return out;
}

Value monthEntry(const Value& monthTable, std::string_view month) {
    if (!monthTable.isTable()) return {};
    Value e = monthTable.get(Value(month));
    return e.isTable() ? e : Value();
}

Value slotPoint(std::string_view type, int yard, int slot, double w, double h) {
    if (yard < 1 || yard > 13 || slot < 1 || slot > 6) return {};
    const char* list = yard == 1 ? "critterSlotsFirst" : yard % 2 == 0 ? "critterSlotsEven" : "critterSlotsOdd";
    // The fallback works per slot: a type that lacks only this slot, or is unknown, borrows the
    // point of "standard".
    Value p = getType(type)["backyard"][list][slot];
    if (!p.isTable()) p = getType("standard")["backyard"][list][slot];
    if (!p.isTable()) return {};
    // `w` is a percentage of the width and `d` a fixed offset in points: with a width of 320, w =
    // 50 and d = -10 give 320 * 50 / 100 - 10 = 150. The height works alike.
    double x = w * p["x"]["w"].toNumber() / 100 + p["x"]["d"].toNumber();
    double y = h * p["y"]["h"].toNumber() / 100 + p["y"]["d"].toNumber();
    return platform::tbl({{"x", x}, {"y", y}});
}

std::string typeOfEntry(const Value& entry) {
    std::string type;
    if (!entry.isTable()) return type;
    HTYPES().table()->forEach([&](const Value& k, const Value& v) {
        if (v == entry) type = k.toString();
        return type.empty();
    });
    return type;
}

// A table handed out earlier is not updated by reset(), so it has to be built again after a
// reload.
Value asValue() {
    return platform::tbl({{"HTYPES", HTYPES()}, {"HouseTypeLookup", HouseTypeLookup()}, {"HPREMADE", HPREMADE()}});
}

// References returned earlier by HTYPES() and its siblings point into this slot and read nil until
// the next load.
void reset() { slot() = Loaded(); }

}  // namespace data::HouseData
