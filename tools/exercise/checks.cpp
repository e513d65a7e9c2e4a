#include "checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/run/front_check.h"
#include "platform/core/files.h"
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
    for (const char* k : {"coins", "charms", "items", "wear", "creatures", "tut"}) h.set(k, v[k]);
    // The eggs gone as a set: the order a record lists them in is no part of what it holds.
    Value gone = tbl({});
    for (size_t i = 1; v["gone"].isTable() && i <= v["gone"].length(); ++i) gone.set(v["gone"][static_cast<int>(i)].toString("?"), true);
    h.set("gone", gone);
    if (needs) {
        // The visit tickets: a refill at a start moves them, a kill moves nothing.
        h.set("tickets", v["tickets"]);
        // Each egg's needs and status, without the second they were last brought up to (a clock).
        Value eggs = tbl({});
        if (v["eggs"].isTable())
            v["eggs"].table()->forEach([&](const Value& id, const Value& e) {
                Value copy = tbl({});
                if (e.isTable())
                    e.table()->forEach([&](const Value& k, const Value& x) {
                        if (!(k.isString() && k.str() == "ticked")) copy.set(k, x);
                        return true;
                    });
                eggs.set(id.toString(), copy);
                return true;
            });
        h.set("eggs", eggs);
    } else {
        Value eggs = tbl({});
        if (v["eggs"].isTable())
            v["eggs"].table()->forEach([&](const Value& id, const Value& e) {
                eggs.set(id.toString(), tbl({{"stage", e["stage"]}, {"hatchPaid", e["hatchPaid"]}}));
                return true;
            });
        h.set("eggs", eggs);
    }
    // Keys sorted: the order a record was built in is no part of what it holds.
    return nlohmann::json::parse(platform::jsonEncode(h)).dump();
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

namespace {

bool listed(const Value& list, const std::string& entry) {
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i)
        if (list[static_cast<int>(i)].toString("") == entry) return true;
    return false;
}

}  // namespace

std::string visitFault(const Value& shown, const Value& saved) {
    const Value visit = shown["visit"];
    if (!visit.isTable() || !saved.isTable()) return {};
    const Value user = saved["user"];
    const std::string whose = "after a kill during a visit of " + visit["player"].toString("?") + " the save holds the visited player's ";
    for (size_t i = 1; visit["eggs"].isTable() && i <= visit["eggs"].length(); ++i) {
        const std::string id = visit["eggs"][static_cast<int>(i)].toString("");
        if (saved["eggs"][id.c_str()].isTable()) return whose + "egg " + id + " (its record)";
        if (listed(user["eggs"], id)) return whose + "egg " + id + " (in the player's eggs)";
    }
    for (size_t i = 1; visit["houses"].isTable() && i <= visit["houses"].length(); ++i) {
        const std::string id = visit["houses"][static_cast<int>(i)].toString("");
        if (saved["houses"][id.c_str()].isTable()) return whose + "house " + id + " (its record)";
        if (listed(user["houses"], id)) return whose + "house " + id + " (in the player's houses)";
    }
    std::string why;
    if (user["backyard"].isTable() && visit["creatures"].isTable())
        user["backyard"].table()->forEach([&](const Value&, const Value& yard) {
            if (yard["critters"].isTable())
                yard["critters"].table()->forEach([&](const Value&, const Value& c) {
                    const std::string egg = c["egg_id"].toString("?");
                    if (c.isTable() && visit["creatures"][egg.c_str()].isString())
                        why = whose + "creature " + c["id"].toString("?") + " of the egg " + egg + " (in the player's yards)";
                    return why.empty();
                });
            return why.empty();
        });
    return why;
}

namespace {

// The price a marked egg's summary holds ({"charms": n} or {"coins": n}; true when unknown).
std::pair<const char*, double> priceOf(const Value& mark) {
    for (const char* k : {"charms", "coins"})
        if (mark[k].isNumber()) return {k, mark[k].toNumber()};
    return {"charms", 0};
}

// What the game showed with each paid insta-hatch delivered as the game started again holds it:
// the egg gone as hatched with its creature (of the type the game started again with), or its
// mark gone and its price back (the wallet as the game holds it now; paidHatchFault checks the sum).
Value deliveredAsPaid(const Value& shown, const Value& now) {
    Value out = platform::jsonDecode(platform::jsonEncode(shown));
    if (!shown["eggs"].isTable()) return out;
    shown["eggs"].table()->forEach([&](const Value& id, const Value& e) {
        const std::string egg = id.toString();
        if (!e["hatchPaid"].truthy()) return true;
        const Value after = now["eggs"][egg.c_str()];
        if (after.isTable()) {
            if (after["hatchPaid"].truthy()) return true;
            out["eggs"][egg.c_str()].set("hatchPaid", Value());
            for (const char* k : {"coins", "charms"}) out.set(k, now[k]);
            return true;
        }
        if (!now["creatures"][egg.c_str()].isString()) return true;
        out["eggs"].set(egg, Value());
        if (!out["gone"].isTable()) out.set("gone", arr({}));
        out["gone"].table()->append("hatched " + egg);
        if (!out["creatures"].isTable()) out.set("creatures", tbl({}));
        out["creatures"].set(egg, now["creatures"][egg.c_str()]);
        return true;
    });
    return out;
}

}  // namespace

std::string paidHatchFault(const Value& shown, const Value& now) {
    if (!shown["eggs"].isTable() || !now.isTable()) return {};
    std::string why;
    shown["eggs"].table()->forEach([&](const Value& id, const Value& e) {
        const std::string egg = id.toString();
        if (!e["hatchPaid"].truthy()) return true;
        const Value after = now["eggs"][egg.c_str()];
        if (!after.isTable()) {
            // Gone: hatched with its creature (the holding checks the rest).
            if (!listed(now["gone"], "hatched " + egg) || !now["creatures"][egg.c_str()].isString())
                why = "the egg " + egg + "'s paid hatch is gone without its creature";
        } else if (after["hatchPaid"].truthy()) {
            // Marked still: delivered only while its hatch plays.
            if (now["hatching"].toString("") != egg)
                why = "the egg " + egg + "'s paid hatch is not resumed: still marked, no hatch plays for it";
        } else {
            const auto [kind, price] = priceOf(e["hatchPaid"]);
            const double back = now[kind].toNumber(0) - shown[kind].toNumber(0);
            if (back < price || back <= 0)
                why = "the egg " + egg + "'s paid mark is gone, the egg not hatched, and its " + num(price) + " " + kind +
                      " are not back (" + num(back) + ")";
        }
        return why.empty();
    });
    return why.empty() ? std::string() : "started again, " + why;
}

Paid paidStep(const Value& before, const Value& answers) {
    Paid p;
    for (const char* k : {"coins", "charms"}) {
        double taken = 0;
        const Value m = answers[k];
        for (size_t i = 1; m.isTable() && i <= m.length(); ++i)
            if (const double n = amountOf(m[static_cast<int>(i)]); n < 0) taken -= n;
        (std::string(k) == "coins" ? p.coins : p.charms) = taken;
    }
    if (p.coins > 0 || p.charms > 0) p.before = before;
    return p;
}

std::string restartFault(const Value& shown, const Value& now, const Paid& paid) {
    if (!shown.isTable() || !shown["coins"].isNumber() || !now.isTable()) return {};
    // A marked egg's hatch is delivered at the start (hatched, playing, or its price back).
    if (std::string f = paidHatchFault(shown, now); !f.empty()) return f;
    const std::string have = holding(now, false);
    std::string want = holding(shown, false);
    if (want != have) {
        const bool paying = paid.before.isTable();
        // A paid hatch delivered at the start, or the paid step the kill cut short refunded (the
        // game as before it, the money back).
        if (holding(deliveredAsPaid(shown, now), false) == have) want = have;
        else if (paying && holding(paid.before, false) == have) want = have;
        else if (paying && now["coins"].toNumber(0) <= shown["coins"].toNumber(0) && now["charms"].toNumber(0) <= shown["charms"].toNumber(0))
            return "started again, a paid step's " + num(paid.coins) + " coins and " + num(paid.charms) +
                   " charms are not back and what they bought is not in the game\n  shown: " + want + "\n  now:   " + have;
        else return "started again, the game holds other than it showed\n  shown: " + want + "\n  now:   " + have;
    }
    std::string why;
    if (shown["eggs"].isTable())
        shown["eggs"].table()->forEach([&](const Value& id, const Value& e) {
            const Value after = now["eggs"][id.toString().c_str()];
            // Gone as the holding allowed it: a paid hatch done at the start.
            if (!e.isTable() || !after.isTable()) return true;
            e.table()->forEach([&](const Value& k, const Value& v) {
                if (!v.isNumber() || !k.isString() || k.str() == "stage" || k.str() == "ticked") return true;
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

// ---- A tap on a popup's body ----

namespace exercise {

bool popupBodyTap(const Value& tree, double& x, double& y) { return hwtour::popupBodyPoint(tree, x, y); }

double ClockDrift::over(double seconds) const {
    return perTick * (std::floor(std::max(0.0, seconds) / std::max(1.0, tickSeconds)) + 1);
}

ClockDrift clockDrift(const std::string& sources) {
    ClockDrift d;
    std::string text;
    Value bodies, tuning;
    if (platform::readFile(sources + "/assets/data/stats/bodies.json", text)) bodies = platform::jsonDecode(text)["body"];
    if (platform::readFile(sources + "/assets/data/balancing.json", text)) tuning = platform::jsonDecode(text);
    if (tuning["data"].isTable()) tuning = tuning["data"];
    double modifier = 1, fastest = 0, tick = 60;
    if (tuning.isTable())
        tuning.table()->forEach([&](const Value& k, const Value& v) {
            if (k.isString() && k.str().rfind("EGG_DECAY_", 0) == 0 && v.isNumber()) modifier = std::max(modifier, std::fabs(v.toNumber()));
            return true;
        });
    if (bodies.isTable())
        bodies.table()->forEach([&](const Value&, const Value& b) {
            for (const char* need : {"food", "mood", "energy", "clean", "jealousy"}) {
                fastest = std::max(fastest, std::fabs(b[need]["decay"].toNumber(0)));
                if (const double r = b[need]["decayrate"].toNumber(0); r > 0) tick = std::min(tick, r);
            }
            return true;
        });
    // A tick's own decay and what its band passes on to another need (at most as much again).
    d.perTick = std::max(2 * fastest * modifier, tuning["sleepEnergyGain"].toNumber(0));
    d.tickSeconds = std::min(tick, tuning["sleepEnergyTick"].toNumber(tick));
    return d;
}

std::string popupTapFault(const Value& treeBefore, const Value& treeAfter, const Value& before, const Value& after,
                          const ClockDrift& clock) {
    // The gift icon a creature's finished task raises over the neighbourhood comes on the clock.
    auto clockless = [](const std::string& screen) {
        std::string out, line;
        for (size_t b = 0, e; b < screen.size(); b = e + 1) {
            e = std::min(screen.find('\n', b), screen.size());
            line = screen.substr(b, e - b);
            if (line.find("rewardicon") == std::string::npos) out += line + "\n";
        }
        return out;
    };
    const std::string was = clockless(hwtour::behindPopups(treeBefore)), is = clockless(hwtour::behindPopups(treeAfter));
    if (was != is) return "a tap on a popup's body changed the screen behind it\n  before:\n" + was + "  after:\n" + is;
    if (before["view"].toString("") != after["view"].toString(""))
        return "a tap on a popup's body changed the scene from " + before["view"].toString("none") + " to " + after["view"].toString("none");
    if (!before.isTable() || !after.isTable() || !before["coins"].isNumber()) return {};
    const std::string changed = "a tap on a popup's body changed what the game holds";
    // Everything but the needs, exactly: the clock moves none of it within a tap.
    if (holding(before, false) != holding(after, false))
        return changed + "\n  before: " + holding(before, true) + "\n  after:  " + holding(after, true);
    std::string why;
    if (before["eggs"].isTable())
    before["eggs"].table()->forEach([&](const Value& id, const Value& e) {
        const Value a = after["eggs"][id.toString().c_str()];
        // The clock's part: the tap's seconds, or all the time since the egg's needs were last
        // brought up to when a catch-up falls within the tap.
        // The clock lowers the needs (energy rises too, while the egg sleeps): a rise of any other
        // within a catch-up is no part of it.
        const double wall = before["wall"].toNumber(0), since = e["ticked"].isNumber() ? std::min(e["ticked"].toNumber(), wall) : wall;
        const double tap = clock.over(after["wall"].toNumber(0) - wall), caught = clock.over(after["wall"].toNumber(0) - since);
        if (e["status"] != a["status"]) why = "the egg " + id.toString() + "'s status from " + e["status"].toString("?") + " to " + a["status"].toString("?");
        else if (e.isTable())
            e.table()->forEach([&](const Value& k, const Value& v) {
                if (!v.isNumber() || !k.isString() || k.str() == "stage" || k.str() == "ticked") return true;
                const Value n = a[k.str().c_str()];
                const double moved = n.isNumber() ? n.toNumber() - v.toNumber() : 0;
                const double drift = moved < 0 || k.str() == "energy" ? caught : tap;
                if (!n.isNumber() || std::fabs(moved) > drift)
                    why = "the egg " + id.toString() + "'s \"" + k.str() + "\" from " + num(v.toNumber()) + " to " +
                          (n.isNumber() ? num(n.toNumber()) : std::string("nothing")) + " (the clock moves it by " + num(drift) + " at most)";
                return why.empty();
            });
        return why.empty();
    });
    if (!why.empty()) return changed + ": " + why;
    return {};
}

}  // namespace exercise

// ---- The scenes the jumps open ----

namespace exercise {

const std::vector<Scene> kScenes = {
    // The row opens the backyard, whose fountain leads to the graveyard once an egg was lost.
    {"graveyard", "Death >", "Graveyard (two lost eggs)", false, "vGraveyard", nullptr, "fountain"},
    // The row opens the nursery with a dead egg, whose basket's tap opens its card.
    {"death card", "Death >", "Dead egg in the nursery", false, "vDeadEgg", nullptr, "dead egg"},
    {"wardrobe edit", "Stores >", "Wardrobe edit", false, "vDevGallery", "standInEgg", nullptr},
    {"homeland panel", "Yards >", "Homeland panel", false, nullptr, "zoopanel", nullptr},
    {"visit", nullptr, nullptr, true, "vNhood", nullptr, nullptr},
};

namespace {

bool showsNamed(const Value& n, const std::string& name) {
    if (!n.isTable() || !n["isVisible"].toBool(true) || n["alpha"].toNumber(1) <= 0.01) return false;
    if (n["name"].toString("") == name) return true;
    const Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (showsNamed(kids[static_cast<int>(i)], name)) return true;
    return false;
}

}  // namespace

std::string sceneMissed(const Scene& scene, const Value& answer, const Value& tree) {
    const std::string view = answer["view"].toString("none");
    if (scene.visit && !answer["visit"].isTable()) return "no visit runs (the view is " + view + ")";
    if (scene.view && view != scene.view) return std::string("the view is ") + view + ", not " + scene.view;
    if (scene.shows && !showsNamed(tree, scene.shows)) return std::string("nothing named ") + scene.shows + " is shown (the view is " + view + ")";
    return {};
}

}  // namespace exercise
