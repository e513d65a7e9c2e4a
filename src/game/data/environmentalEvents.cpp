/*
 * Builds the sky-event tables and draws timed events from them. EventLookup and
 * EnvironmentalEventsLookup each fill a function-local static on the first call and hand out a
 * const reference to it. spawnEvent walks the rows of EventLookup, drops those of another type or
 * that isEventFiltered keeps away, picks one by weight and then rolls its delay. Filters are lists
 * of exclusions, so a single matching entry is enough to keep an event away. NameToIndex holds its
 * own list of names, which has to follow the row order of EventLookup.
 */
#include "game/data/environmentalEvents.h"

#include <cmath>

#include "game/util/random.h"

namespace data::environmentalEvents {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// A filter names the moments to shut out, so a daytime event lists "night" and a night event lists
// "day".
Value dayOnly() { return tbl({{"timeofday", arr({"night"})}}); }
Value nightOnly() { return tbl({{"timeofday", arr({"day"})}}); }

Value row(const char* name, const char* type, Value weight, const char* decor, Value options, bool background,
          bool tappable, Value filter) {
    Value r = tbl({{"name", name}, {"type", type}, {"decor", decor}, {"background", background}, {"tappable", tappable},
                   {"sfx", arr({})}});
    // A nil argument leaves its key unset, so readers see nil and apply their own default;
    // spawnEvent counts a missing weight as 0, for example.
    if (!weight.isNil()) r.set("weight", weight);
    if (!options.isNil()) r.set("decor_options", options);
    if (!filter.isNil()) r.set("filter", filter);
    return r;
}

Value dateTable(int y, int m, int d) { return tbl({{"year", y}, {"month", m}, {"day", d}, {"hour", 0}, {"min", 0}, {"sec", 0}}); }

bool listed(const Value& list, const std::string& s) {
    // An absent filter key arrives here as nil and excludes nothing.
    if (!list.isTable()) return false;
    for (size_t i = 1; i <= list.length(); ++i)
        if (list[static_cast<int>(i)].toString("") == s) return true;
    return false;
}

// Drops the time of day, so two moments on one calendar day give the same number and can be
// compared with ==.
double midnightSeconds(const platform::DateRecord& d) {
    platform::DateRecord m = d;
    m.hour = m.min = m.sec = 0;
    double out = 0;
    return platform::localToSeconds(m, -1, out) ? out : 0;
}

}  // namespace

const Value& EventLookup() {
    static const Value table = [] {
        Value t = arr({});
        auto add = [&t](Value r) { t.table()->append(r); };
        add(row("lightning", "common", 33, "lightning", {}, true, false, {}));
        add(row("rainbow", "common", 33, "rainbow", {}, true, true, dayOnly()));
        add(row("doublerainbow", "rare", 20, "rainbow", tbl({{"double", true}}), true, true, dayOnly()));
        add(row("doorinsky", "rare", 20, "doorinsky", {}, false, false, dayOnly()));
        add(row("flyingsaucer", "rare", 20, "flyingsaucer", {}, false, true, dayOnly()));
        add(row("shootingstar", "common", 33, "shootingstar", {}, true, false, nightOnly()));
        add(row("meteorshower", "rare", 20, "shootingstar", tbl({{"storm", true}}), true, false, nightOnly()));
        add(row("auroraborealis", "rare", 20, "auroraborealis", {}, true, false, nightOnly()));
        // No weight and a type of its own: a draw of "common" or "rare" passes this row by.
        // spawnEvent and isEventFiltered do not read its start and end times.
        Value birthday = row("birthday", "static", {}, "windowwinterpeeg", {}, false, false, {});
        birthday.set("starttime", dateTable(1970, 1, 1));
        birthday.set("endtime", dateTable(1970, 1, 2));
        add(birthday);
        // The filter lists both "day" and "night", so isEventFiltered is true at every hour and
        // spawnEvent cannot draw this row, whatever type is asked for.
        Value chair = row("the_flying_chair", "fake", 30, "windowwinterpeeg", {}, false, true,
                          tbl({{"timeofday", arr({"day", "night"})},
                               {"weather", arr({"rain", "snow", "sunny", "blizzard"})},
                               {"season", arr({"summer", "spring", "autumn"})},
                               {"date", arr({dateTable(1980, 4, 2)})}}));
        chair.set("sfx", arr({"rain", "storm", "wind2"}));
        chair.set("triggerdelay", tbl({{"minseconds", 0}, {"maxseconds", 0}}));
        chair.set("script", "flyingpeeg");
        add(chair);
        return t;
    }();
    return table;
}

// The result is the row's position in EventLookup, so a row inserted or moved there needs the same
// change here, along with the loop's bound of 9.
int NameToIndex(const std::string& name) {
    // The fake row is left out: nothing shows it by name.
    static const char* const names[] = {"lightning",    "rainbow",      "doublerainbow", "doorinsky", "flyingsaucer",
                                        "shootingstar", "meteorshower", "auroraborealis", "birthday"};
    for (int i = 0; i < 9; ++i)
        if (name == names[i]) return i + 1;
    return 0;
}

// The filter sits under options here, not on the record itself. isEventFiltered reads "filter"
// from the table it is given, so it has to be passed the options, not the whole record.
const Value& EnvironmentalEventsLookup() {
    static const Value table = tbl({
        {"rainbow", tbl({{"source", "eventrainbow"}, {"options", tbl({{"filter", dayOnly()}})}})},
        {"clouds", tbl({{"source", "eventclouds"}, {"options", tbl({})}})},
        {"shootingstar", tbl({{"source", "eventshootingstar"}, {"options", tbl({{"filter", nightOnly()}})}})},
        {"sunbeam", tbl({{"source", "sunbeam"}, {"options", tbl({{"filter", dayOnly()}})}})},
        {"whiteflash", tbl({{"source", "whiteflash"}, {"options", tbl({})}})},
    });
    return table;
}

bool isEventFiltered(const Value& record, const Moment& at) {
    const Value f = record["filter"];
    if (!f.isTable()) return false;
    // Hour 17 still counts as day and hour 18 as night. At hour 18 the word looked up is "night",
    // which blocks a dayOnly row and lets a nightOnly row through.
    const bool daytime = at.date.hour >= 7 && at.date.hour <= 17;
    if (listed(f["timeofday"], daytime ? "day" : "night")) return true;
    if (listed(f["weather"], at.weather)) return true;
    if (listed(f["season"], at.season)) return true;
    const Value dates = f["date"];
    if (dates.isTable()) {
        const double day = midnightSeconds(at.date);
        for (size_t i = 1; i <= dates.length(); ++i) {
            platform::DateRecord d;
            int dst = -1;
            // An entry that cannot be read as a date is skipped, and the remaining dates still
            // count.
            if (!platform::dateFromValue(dates[static_cast<int>(i)], d, dst)) continue;
            if (midnightSeconds(d) == day) return true;
        }
    }
    return false;
}

Drawn spawnEvent(const std::string& type, double windowMinutes, const Moment& at) {
    std::vector<Value> allowed;
    double total = 0;
    const Value& t = EventLookup();
    for (size_t i = 1; i <= t.length(); ++i) {
        const Value e = t[static_cast<int>(i)];
        if (e["type"].toString("") != type || isEventFiltered(e, at)) continue;
        allowed.push_back(e);
        total += e["weight"].toNumber(0);
    }
    Drawn out;
    // Returns before any random number is taken, with a nil event and a delay of 0.
    if (allowed.empty()) return out;
    // For a roll from 0 up to but not including 1, r is a whole number below the total. By day the
    // rare rows left are doublerainbow, doorinsky and flyingsaucer at 20 each, total 60. A roll of
    // 0.5 gives r = 30; the running sum goes 20, 40, and 40 > 30 picks doorinsky.
    const double r = std::floor(util::random() * total);
    double sum = 0;
    for (const auto& e : allowed) {
        sum += e["weight"].toNumber(0);
        if (sum > r) {
            out.event = e;
            break;
        }
    }
    // Reached when no sum exceeded r, as when all weights are 0: the total, r and the sums are
    // then 0, and 0 > 0 fails.
    if (out.event.isNil()) out.event = allowed.front();
    // A second roll, independent of the one that chose the event; swapping the two would change
    // the results of a seeded sequence.
    const double f = util::random();
    const Value delay = out.event["triggerdelay"];
    double seconds;
    if (delay.isTable()) {
        const double lo = delay["minseconds"].toNumber(0), hi = delay["maxseconds"].toNumber(0);
        seconds = std::floor(f * (hi - lo)) + lo;
    } else {
        // Whole seconds within the window: 10 minutes and a roll of 0.25 give 150 seconds, so
        // delayMs becomes 150000.
        seconds = std::floor(f * windowMinutes * 60);
    }
    out.delayMs = seconds * 1000;
    return out;
}

}  // namespace data::environmentalEvents
