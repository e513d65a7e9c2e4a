#include "game/data/moonPhases.h"

#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/balancing.h"
#include "game/util/datatable.h"
#include "game/util/timestamp.h"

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

bool datePattern(const std::string& d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    return true;
}

const std::vector<Row>& rows() {
    Loaded& l = slot();
    if (l.done) return l.rows;
    l.done = true;
    util::DataTableResult r = util::loadDataTable(kModule);
    Value list = r.data.isTable() ? r.data["phases"] : Value();
    size_t n = list.isTable() ? list.length() : 0;
    for (size_t i = 1; i <= n; ++i) {
        Value e = list[static_cast<int>(i)];
        std::string date = e["date"].toString(), phase = e["phase"].toString();
        bool known = phase == "new" || phase == "first" || phase == "full" || phase == "last";
        if (!datePattern(date) || !known) {
            Log::warn("moonPhases: row {} left out: not a date and a phase", i);
            continue;
        }
        double start = util::makeTimeStamp(Value(date + "T19:00:00"));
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
        if (r.phase == "full" && r.start <= time && time < r.start + windowSeconds())
            return std::make_pair(r.start, r.start + windowSeconds());
    return std::nullopt;
}

std::optional<double> getNextFullMoonStart(double time) {
    for (const Row& r : rows())
        if (r.phase == "full" && r.start > time) return r.start;
    return std::nullopt;
}

void reset() { slot() = Loaded(); }

}  // namespace data::moonPhases
