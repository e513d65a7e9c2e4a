/*
 * Holds the splat settings as tables built once on first use and handed out by reference, and
 * merges a season with its weather on request. Since the tables are shared by their readers,
 * forWeather works on a copy.
 */
#include "game/data/splatdata.h"

namespace data::splatdata {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

Value piles(const char* kind) {
    Value list = arr({});
    // For "snow" the pictures are pile_snow_1.png to pile_snow_3.png, each at half scale.
    for (int i = 1; i <= 3; ++i)
        list.table()->append(tbl({{"img", std::string("art/neighborhood/weather/pile_") + kind + "_" + std::to_string(i) + ".png"},
                                  {"scaleMultiplier", 0.5}}));
    return list;
}

Value rect(double x, double y, double w, double h) { return arr({x, y, w, h}); }

}  // namespace

const Value& splat() {
    static const Value t = tbl({
        {"winter", tbl({{"maxsplat", 4}, {"sources", piles("snow")}, {"blizzard", tbl({{"maxsplat", 8}})}})},
        {"spring", tbl({{"maxsplat", 4}, {"sources", piles("flowers")}})},
        {"summer", tbl({{"maxsplat", 4}})},
        {"autumn", tbl({{"maxsplat", 4}, {"sources", piles("leaves")}, {"spooky", tbl({})}})},
    });
    return t;
}

const Value& islandRegions() {
    // The islands' ground rectangles with their left edges 75 further right and top edges 50 lower.
    static const Value t = arr({rect(247, 83, 506, 186), rect(806, 109, 43, 53), rect(98, 184, 77, 57)});
    return t;
}

const Value& backyardRegions() {
    static const Value t = arr({rect(2, 55, 895, 578)});
    return t;
}

const Value& nestaraRegions() {
    static const Value t = arr({rect(10, 10, 100, 100), rect(10, 10, 100, 100)});
    return t;
}

Value forWeather(const std::string& season, const std::string& weather) {
    const Value base = splat()[season];
    if (!base.isTable()) return {};
    // Without the copy the override would be written into the shared season table. The copy is
    // shallow, so the nested lists are still the shared ones and must not be changed by callers.
    // Winter with "blizzard" gives maxsplat 8 and keeps the snow pictures; a weather without an
    // entry gives the plain season, and an unknown season nil.
    Value out = Value(base.table()->shallowCopy());
    if (Value over = base[weather]; over.isTable())
        over.table()->forEach([&out](const Value& k, const Value& v) {
            out.set(k, v);
            return true;
        });
    return out;
}

}  // namespace data::splatdata
