#include "game/services/stepReport.h"

#include <cmath>
#include <vector>

#include "framework/qvl1100/qvSaveWriter.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/core/seams.h"
#include "platform/value/json.h"

namespace util::stepReport {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

struct Change {
    double amount;
    std::string at;
};
std::vector<Change> coinsMoved, charmsMoved;

// Where a wallet change came from: the code that asked for it and its caller (debug and test
// builds), so the exerciser tells one payment made twice from two payments.
std::string changedAt() {
#if HW_SEAM_CHECKS
    return platform::seams::callerPlace(0, {"game/services/stepReport.", "game/data/models/modelUser.", "game/data/models/modelHouse.",
                                            "game/data/models/modelBase."});
#else
    return {};
#endif
}

// A list entry's element n: the live record keys it by number, a file read back by its text.
Value at(const Value& entry, int n) {
    Value v = entry[n];
    return v.isNil() ? entry[std::to_string(n).c_str()] : v;
}

Value list(const std::vector<Change>& v) {
    Value out = arr({});
    for (const auto& c : v) out.table()->append(tbl({{"n", c.amount}, {"at", c.at}}));
    return out;
}

}  // namespace

void install() {
    coinsMoved.clear();
    charmsMoved.clear();
    platform::runtime().addEventListener("evtCoinsUpdated", [](const Value& e) -> Value {
        coinsMoved.push_back({e["numCoins"].toNumber(0), changedAt()});
        return {};
    });
    platform::runtime().addEventListener("evtCharmsUpdated", [](const Value& e) -> Value {
        charmsMoved.push_back({e["numCharms"].toNumber(0), changedAt()});
        return {};
    });
}

Value summary(const Value& rec) {
    Value out = tbl({});
    const Value user = rec["user"];
    if (!user.isTable()) return out;
    out.set("coins", user["coins"].toNumber(0));
    out.set("charms", user["charms"].toNumber(0));
    Value items = tbl({}), wear = tbl({});
    if (user["inv"].isTable())
        user["inv"].table()->forEach([&](const Value&, const Value& e) {
            const std::string id = at(e, 1).toString("?");
            if (const double n = at(e, 3).toNumber(0); n != 0) items.set(id, items[id.c_str()].toNumber(0) + n);
            if (!at(e, 4).isNil() || !at(e, 6).isNil())
                wear.set(id, at(e, 4).toString("-") + "/" + at(e, 6).toString("-"));
            return true;
        });
    out.set("items", items);
    out.set("wear", wear);
    Value eggs = tbl({});
    if (rec["eggs"].isTable())
        rec["eggs"].table()->forEach([&](const Value& id, const Value& e) {
            Value egg = tbl({{"status", e["status"].toString("?")}, {"stage", e["growthStage"].toNumber(0)}});
            for (const char* need : {"food", "mood", "energy", "clean1", "clean2", "clean3", "clean4", "hp"})
                if (e[need].isNumber()) egg.set(need, e[need]);
            // The wall second its needs were last brought up to: the clock may move them by all the
            // time since at the next catch-up, which a step's checks take out.
            double ticked = -1;
            for (const char* stamp : {"foodupdate", "moodupdate", "energyupdate", "cleanupdate"})
                if (e[stamp].isNumber() && (ticked < 0 || e[stamp].toNumber() < ticked)) ticked = e[stamp].toNumber();
            if (ticked >= 0) egg.set("ticked", ticked);
            // An insta-hatch paid for and not yet hatched: what the charms bought, held by the egg.
            // Its price with it ({"charms": 200}), so a price given back is told from one kept.
            if (const Value mark = e["instaHatchPaid"]; mark.truthy()) {
                Value price = tbl({});
                if (mark.isTable() && mark["amount"].isNumber()) price.set(mark["charms"].truthy() ? "charms" : "coins", mark["amount"]);
                egg.set("hatchPaid", price.table()->keyedSize() ? price : Value(true));
            }
            eggs.set(id.toString(), egg);
            return true;
        });
    out.set("eggs", eggs);
    Value gone = arr({});
    for (const char* l : {"hatched", "died"})
        if (rec[l].isTable())
            rec[l].table()->forEach([&](const Value& id, const Value& e) {
                gone.table()->append(std::string(l) + " " + (id.isString() ? id.str() : e["_id"].toString("?")));
                return true;
            });
    out.set("gone", gone);
    // Each creature by the egg it hatched from, with its type: one swapped for another is seen.
    Value creatures = tbl({});
    if (user["backyard"].isTable())
        user["backyard"].table()->forEach([&](const Value&, const Value& yard) {
            if (yard["critters"].isTable())
                yard["critters"].table()->forEach([&](const Value&, const Value& c) {
                    if (c.isTable()) creatures.set(c["egg_id"].toString("?"), c["id"].toString("?"));
                    return true;
                });
            return true;
        });
    out.set("creatures", creatures);
    Value tut = tbl({});
    if (user["sess"].isTable())
        user["sess"].table()->forEach([&](const Value& k, const Value& v) {
            if (k.isString() && k.str().rfind("tut", 0) == 0 && (v.isString() || v.isNumber())) tut.set(k.str(), v);
            return true;
        });
    out.set("tut", tut);
    return out;
}

std::string line() {
    auto app = game::context();
    Value out = app && app->manager && app->manager->isOpen() ? summary(app->manager->session()) : tbl({});
    out.set("moved", tbl({{"coins", list(coinsMoved)}, {"charms", list(charmsMoved)}}));
    coinsMoved.clear();
    charmsMoved.clear();
    out.set("wall", platform::engine().clock.wallSeconds());
    // A save handed over and not yet on disk: a kill now would lose it through no fault of the frame.
    out.set("writing", qvl1100::qvSaveWriter::shared().busy());
    if (app && app->currentView) out.set("view", app->currentView->name);
    // The egg whose hatch plays now (the hatch dialog's), if any: a paid hatch resumed shows here.
    if (app && app->session["hatching"].isString()) out.set("hatching", app->session["hatching"]);
    return platform::jsonEncode(out);
}

}  // namespace util::stepReport
