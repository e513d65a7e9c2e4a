/*
 * Chooses pictures for the neighbourhood by looking up month entries in two house type records,
 * the current type's and the standard one's. The choosers find an entry and pass it to fromEntry,
 * which turns it into a Choice that is empty when there is no picture. They differ in when they
 * fall back to the standard record: some per month, some only when a whole table is absent. The
 * rest works out moon state, time of day, scroll limits and dock types from its arguments alone.
 */
#include "game/views/nhood/nhoodArt.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "game/data/HouseData.h"
#include "game/data/moonPhases.h"
#include "game/util/l10n.h"
#include "platform/core/clock.h"

namespace game::views::nhoodArt {

using platform::Value;

namespace {

Value month(const Value& table, const std::string& m) { return data::HouseData::monthEntry(table, m); }

bool hasImage(const Value& entry) { return entry.isTable() && entry["img"].isString() && !entry["img"].str().empty(); }

}  // namespace

Choice fromEntry(const Value& entry) {
    Choice c;
    // An entry without a usable picture gives an empty Choice, which tests false, so callers need
    // no check of the entry itself.
    if (!hasImage(entry)) return c;
    // A path (holding "/") is its own localised picture.
    const std::string& id = entry["img"].str();
    // An id without a slash goes through the picture lookup G; if that gives no string the id
    // itself is used, so a Choice from a valid entry is not empty for want of a translation.
    Value path = id.find('/') == std::string::npos ? G(entry["img"]) : entry["img"];
    c.img = path.isString() ? path.str() : id;
    c.scale = entry["scale"].toNumber(1);
    c.offsetX = entry["offsetX"].toNumber(0);
    c.offsetY = entry["offsetY"].toNumber(0);
    c.hasOffsets = entry["offsetX"].isNumber() && entry["offsetY"].isNumber();
    return c;
}

// The fallback is per month: a type whose table lacks a picture for just this month shows the
// standard one.
Choice houseBackground(const Value& T, const Value& S, const std::string& m) {
    if (T["bgs"].isTable())
        if (Value e = month(T["bgs"], m); hasImage(e)) return fromEntry(e);
    return fromEntry(month(S["bgs"], m));
}

Choice houseDetails(const Value& T, const Value& S, const std::string& m, int index) {
    // The fallback is for the whole table: once the type has a details table, an index or month
    // missing from it gives an empty Choice and not the standard picture.
    const Value& from = T["details"].isTable() ? T : S;
    return fromEntry(month(from["details"][index], m));
}

Value stationDetails(const Value& T, const Value& S, const std::string& m, int index) {
    const Value& from = T["stationdetails"].isTable() ? T : S;
    Value e = month(from["stationdetails"][index], m);
    if (!e.isTable()) return {};
    // The fields go into a new table, so a caller can add or change fields without touching the
    // house type data. Nested tables are still shared.
    Value copy = platform::tbl();
    e.table()->forEach([&](const Value& k, const Value& v) {
        copy.set(k, v);
        return true;
    });
    return copy;
}

Choice houseImage(const Value& T, const Value& S, const std::string& state, const std::string& m) {
    // The first record that exists wins, even when it lacks the month.
    for (const Value& rec : {T[state], T["normal"], S[state], S["normal"]})
        if (rec.isTable() && rec["houses"].isTable()) return fromEntry(month(rec["houses"], m));
    return {};
}

Choice building(const Value& T, const Value& S, const std::string& key, const std::string& m) {
    Value e = month(T["nHoodBuildings"][key], m);
    if (hasImage(e)) return fromEntry(e);
    Log::warn("vNhood: no {} picture for {} in the house table; the standard one is shown", key, m);
    return fromEntry(month(S["nHoodBuildings"][key], m));
}

Choice nestaraDock(const Value& T, const Value& S, const std::string& m, bool visiting) {
    return building(T, S, visiting ? "nestaraDockVisiting" : "nestaraDock", m);
}

std::string moonState(double time, const std::string& phase, std::optional<std::pair<double, double>> window) {
    // The window's end is excluded, and its start is not tested here. With an end of 1000, time
    // 999 gives "normal" and 1000 gives "locked".
    return phase == "full" && window && time < window->second ? "normal" : "locked";
}

std::string moonStateAt(double time) {
    return moonState(time, data::moonPhases::getCurrentMoonPhase(time), data::moonPhases::getFullMoonStart(time));
}

Choice houseMoon(const Value& T, const std::string& state, const std::string& m) {
    Value rec = T[state];
    if (!rec.isTable() || !rec["moon"].isTable()) return {};
    return fromEntry(month(rec["moon"], m));
}

std::string timeOfDay(double wallSeconds) {
    const int hour = platform::localDate(wallSeconds).hour;
    // Compares whole hours: 18:59 has hour 18 and is day, 19:00 is night, 05:59 is night and 06:00
    // is day.
    return hour < 6 || hour > 18 ? "night" : "day";
}

std::pair<double, double> bounds(double C, double s, double W) {
    double high = C * s;
    double low = C + C * (1 - s) - W;
    // When the island is narrower than the view the limits cross, and both become the x that
    // centres it. With C = 512, s = 0.5 and W = 400, high is 256 and low 368, so both become 312.
    if (high < low) high = low = C - W / 2;
    return {high, low};
}

std::vector<std::string> dockTypes(const Value& htypes, const std::string& current) {
    std::vector<std::string> out;
    if (!htypes.isTable()) return out;
    htypes.table()->forEach([&](const Value& k, const Value& v) {
        if (k.isString() && k.str() != current && v.isTable() && v["islandWidgets"].isTable()) out.push_back(k.str());
        return true;
    });
    // Sorted because the result should not depend on the table's own key order.
    std::sort(out.begin(), out.end());
    return out;
}

bool cloudsIn(const Value& S, const std::string& m) { return month(S["normal"]["skies"], m)["clouds"].truthy(); }

}  // namespace game::views::nhoodArt
