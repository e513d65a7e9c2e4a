/*
 * Loads the weather data once and hands out its named parts, converts months and merges weather
 * records. The accessors go through part(), which takes its tables from root(). Both keep what
 * they found for the whole run.
 */
#include "game/data/weatherdata.h"

#include "framework/Lumarind/lmLog.h"
#include <map>

#include "game/util/datatable.h"

namespace data::weatherdata {

using platform::Value;

namespace {

const Value& root() {
    static const Value data = [] {
        auto r = util::loadDataTable("data.weatherdata");
        // A failed load is logged once; the empty table put in its place makes every part empty.
        if (!r.data.isTable()) Log::error("weatherdata: {}", r.error);
        return r.data.isTable() ? r.data : Value(platform::Table::make());
    }();
    return data;
}

const Value& part(const char* key) {
    static std::map<std::string, Value> parts;
    auto& v = parts[key];
    // A part that is missing or no table is cached as an empty one. Map entries do not move, so
    // references given out earlier stay valid.
    if (v.isNil()) v = root()[key].isTable() ? root()[key] : Value(platform::Table::make());
    return v;
}

const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                               "july",    "august",   "september", "october", "november", "december"};

// A table with an entry 1 counts as a list.
bool isList(const Value& v) { return v.isTable() && !v[1].isNil(); }

}  // namespace

const Value& EnvironmentalEffectsWeights() { return part("EnvironmentalEffectsWeights"); }
const Value& weatherWalkOrder() { return part("weatherWalkOrder"); }
const Value& EnvironmentalEffectsDefinitions() { return part("EnvironmentalEffectsDefinitions"); }
const Value& SeasonalEffectsDefinitions() { return part("SeasonalEffectsDefinitions"); }
const Value& EnvironmentalParticlesLookup() { return part("EnvironmentalParticlesLookup"); }
const Value& EnvironmentalSFXLookup() { return part("EnvironmentalSFXLookup"); }

std::string Index2Month(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }

int Month2Index(const std::string& name) {
    for (int i = 0; i < 12; ++i)
        if (name == kMonths[i]) return i + 1;
    return 0;
}

Value weatherMerge(const Value& destination, const Value& source) {
    if (!destination.isTable() || !source.isTable()) return destination;
    source.table()->forEach([&destination](const Value& k, const Value& v) {
        const Value d = destination[k];
        // {a = {x = 1}} merged with {a = {y = 2}} gives both x and y, while a list replaces the
        // old one whole. The deep copy keeps later changes to the destination out of the source.
        if (v.isTable() && !v.table()->empty() && !isList(v) && d.isTable()) weatherMerge(d, v);
        else destination.set(k, v.isTable() ? Value(v.table()->deepCopy()) : v);
        return true;
    });
    return destination;
}

}  // namespace data::weatherdata
