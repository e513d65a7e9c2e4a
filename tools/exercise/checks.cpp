#include "checks.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/value/json.h"

namespace exercise {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Places that pay per piece within one input (several coins of one harvest, each egg's request
// of one clock jump): a repeat there is no double payout.
const char* const kPerPiece[] = {
    nullptr,
};

bool perPiece(const std::string& at) {
    for (const char* p : kPerPiece)
        if (p && at.find(p) != std::string::npos) return true;
    return false;
}

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

// A change as the report carries it: {"n": amount, "at": place}, or a bare amount.
double amountOf(const Value& c) { return c.isTable() ? c["n"].toNumber(0) : c.toNumber(0); }
std::string placeOf(const Value& c) { return c.isTable() ? c["at"].toString("") : std::string(); }

// The fields a kill may not lose: everything of the summary, or (after a restart) without the
// eggs' needs and status, which move on by the game's rules at a start.
std::string holding(const Value& v, bool needs) {
    Value h = tbl({});
    for (const char* k : {"coins", "charms", "items", "wear", "gone", "creatures", "tut"}) h.set(k, v[k]);
    if (needs) {
        h.set("eggs", v["eggs"]);
    } else {
        Value eggs = tbl({});
        if (v["eggs"].isTable())
            v["eggs"].table()->forEach([&](const Value& id, const Value& e) {
                eggs.set(id.toString(), tbl({{"stage", e["stage"]}}));
                return true;
            });
        h.set("eggs", eggs);
    }
    return platform::jsonEncode(h);
}

}  // namespace

std::string moneyFault(const Value& was, const Value& is) {
    if (!was.isTable() || !is["coins"].isNumber() || !was["coins"].isNumber()) return {};
    for (const char* k : {"coins", "charms"}) {
        double logged = 0;
        const Value m = is["moved"][k];
        for (size_t i = 1; m.isTable() && i <= m.length(); ++i) logged += amountOf(m[static_cast<int>(i)]);
        const double before = was[k].toNumber(0), after = is[k].toNumber(0);
        if (after < 0) return std::string(k) + " below zero: " + num(after);
        if (std::fabs(after - before - logged) > 1e-6)
            return std::string(k) + " went from " + num(before) + " to " + num(after) + " but the game logged " + num(logged);
    }
    return {};
}

void StepMoney::add(const Value& answer) {
    if (!changes_.isTable()) changes_ = tbl({{"coins", arr({})}, {"charms", arr({})}});
    for (const char* k : {"coins", "charms"}) {
        const Value m = answer["moved"][k];
        for (size_t i = 1; m.isTable() && i <= m.length(); ++i) changes_[k].table()->append(m[static_cast<int>(i)]);
    }
}

std::string StepMoney::fault() const {
    if (!changes_.isTable()) return {};
    for (const char* k : {"coins", "charms"}) {
        std::map<std::pair<std::string, double>, int> seen;
        const Value m = changes_[k];
        for (size_t i = 1; m.isTable() && i <= m.length(); ++i) {
            const Value c = m[static_cast<int>(i)];
            const double n = amountOf(c);
            const std::string at = placeOf(c);
            // A change without its place (a build without the seam checks) cannot be told apart.
            if (n == 0 || at.empty() || perPiece(at)) continue;
            if (++seen[{at, n}] == 2)
                return std::string(n < 0 ? "charged twice" : "paid twice") + " in one step: " + num(std::fabs(n)) + " " + k + " at " + at;
        }
    }
    return {};
}

std::string killFault(const Value& shown, const Value& saved) {
    if (!shown.isTable() || !shown["coins"].isNumber()) return {};
    if (!saved.isTable()) return "after a kill the saved game does not load";
    const std::string want = holding(shown, true), have = holding(saved, true);
    if (want == have) return {};
    return "after a kill the save differs from what the game showed\n  shown: " + want + "\n  saved: " + have;
}

std::string restartFault(const Value& shown, const Value& now) {
    if (!shown.isTable() || !shown["coins"].isNumber() || !now.isTable()) return {};
    const std::string want = holding(shown, false), have = holding(now, false);
    if (want != have) return "started again, the game holds other than it showed\n  shown: " + want + "\n  now:   " + have;
    std::string why;
    if (shown["eggs"].isTable())
        shown["eggs"].table()->forEach([&](const Value& id, const Value& e) {
            const Value after = now["eggs"][id.toString().c_str()];
            if (!e.isTable()) return true;
            e.table()->forEach([&](const Value& k, const Value& v) {
                if (!v.isNumber() || !k.isString() || k.str() == "stage") return true;
                const Value a = after[k.str().c_str()];
                if (!a.isNumber()) why = "the egg " + id.toString() + " lost its \"" + k.str() + "\" (" + num(v.toNumber()) + ")";
                else if (std::fabs(a.toNumber() - v.toNumber()) > kNeedDrift)
                    why = "the egg " + id.toString() + "'s \"" + k.str() + "\" went from " + num(v.toNumber()) + " to " +
                          num(a.toNumber());
                return why.empty();
            });
            return why.empty();
        });
    if (why.empty()) return {};
    return "started again, " + why;
}

}  // namespace exercise
