/*
 * Answers questions about the moon from a table of dated phase rows, loaded on the first query and
 * kept for later ones. The queries share that one list and scan it from the front, which relies on
 * the loader keeping starts strictly rising. After reset() the next query loads the table again.
 */
#include "game/data/moonPhases.h"

#include <cstdio>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/tuning/balancing.h"
#include "game/util/datatable.h"
#include "game/util/time/timestamp.h"

namespace data::moonPhases {

using platform::Value;

namespace {

struct Row {
    double start;
    std::string phase;
};

struct Loaded {
    bool done = false;
    std::vector<Row> rows;
};

Loaded& slot() {
    static Loaded l;
    return l;
}

// The done flag is set before loading, so a failed or empty load is kept too and is not retried
// until reset().
const std::vector<Row>& rows() {
    Loaded& l = slot();
    if (l.done) return l.rows;
    l.done = true;
    util::DataTableResult r = util::loadDataTable(kModule);
    Value list = r.data.isTable() ? r.data["phases"] : Value();
    size_t n = list.isTable() ? list.length() : 0;
    for (size_t i = 1; i <= n; ++i) {
        Value e = list[static_cast<int>(i)];
        const std::string phase = e["phase"].toString();
        const bool known = phase == "new" || phase == "first" || phase == "full" || phase == "last";
        const double y = e["year"].toNumber(0), m = e["month"].toNumber(0), d = e["day"].toNumber(0);
        // A missing year, month or day falls back to 0 and so fails its range here.
        if (!known || y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) {
            Log::warn("moonPhases: row {} left out: not a date and a phase", i);
            continue;
        }
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT19:00:00", static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
        double start = util::makeTimeStamp(Value(std::string(date)));
        // The comparison is with the last row kept, not the last one read; a repeated date is
        // dropped as well.
        if (!l.rows.empty() && start <= l.rows.back().start) {
            Log::warn("moonPhases: row {} left out: out of date order", i);
            continue;
        }
        l.rows.push_back({start, phase});
    }
    if (l.rows.empty()) Log::error("moonPhases: no phases in \"{}\" ({})", kModule, r.error);
    return l.rows;
}

}  // namespace

double windowSeconds() {
    Value b = data::balancing::B();
    double h = b.isTable() ? b["HAUNT_EVENT_HOURS"].toNumber(12) : 12;
    // Zero or negative hours also fall back to 12, giving 43200 seconds.
    return (h > 0 ? h : 12) * 3600;
}

std::string getCurrentMoonPhase(double time) {
    std::string phase = "first";
    for (const Row& r : rows()) {
        if (r.start > time) break;
        phase = r.phase;
    }
    return phase;
}

std::optional<std::pair<double, double>> getFullMoonStart(double time) {
    for (const Row& r : rows())
        if (r.phase == "full" && r.start <= time && time <= r.start + windowSeconds())
            return std::make_pair(r.start, r.start + windowSeconds());
    return std::nullopt;
}

// A time exactly at a full moon's start yields the following one, as the comparison is strict.
std::optional<double> getNextFullMoonStart(double time) {
    for (const Row& r : rows())
        if (r.phase == "full" && r.start > time) return r.start;
    return std::nullopt;
}

void reset() { slot() = Loaded(); }

}  // namespace data::moonPhases
