#include "game/services/stepReport.h"

#include <cmath>
#include <set>
#include <utility>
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

// During a visit the user record's lists show the visited player and the player's own wait in
// APP.session.home (the very tables): the record with those put back, left as it is (a copy of its
// top and of the user's fields), so the report is the player's own, as every save writes it.
Value homeRecord(const Value& rec, const Value& home) {
    auto copy = [](const Value& t) {
        Value out = tbl({});
        if (t.isTable())
            t.table()->forEach([&](const Value& k, const Value& v) {
                out.set(k, v);
                return true;
            });
        return out;
    };
    Value out = copy(rec), user = copy(rec["user"]);
    for (auto [field, key] : {std::pair{"baskets", "baskets"}, {"goldenBaskets", "goldenBaskets"}, {"houses", "housenames"},
                              {"eggs", "eggnames"}, {"backyard", "backyard"}, {"houseType", "houseType"}})
        user.set(field, home[key]);
    out.set("user", user);
    return out;
}

std::set<std::string> entries(const Value& list) {
    std::set<std::string> out;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) out.insert(list[static_cast<int>(i)].toString(""));
    return out;
}

// What the visit shows that is not the player's own (a shared egg is both players'): the visited
// player's eggs, houses and creatures (by the egg each hatched from), none of which a save may hold.
Value visitShown(const Value& session, const Value& own) {
    const Value visiting = session["visiting"], home = session["home"];
    const auto ownEggs = entries(home["eggnames"]), ownHouses = entries(home["housenames"]);
    Value eggs = arr({}), houses = arr({}), creatures = tbl({});
    for (const auto& id : entries(visiting["eggnames"]))
        if (!ownEggs.count(id) && !own["eggs"][id.c_str()].isTable()) eggs.table()->append(id);
    for (const auto& id : entries(visiting["housenames"]))
        if (!ownHouses.count(id)) houses.table()->append(id);
    const Value yards = visiting["backyard"];
    if (yards.isTable())
        yards.table()->forEach([&](const Value&, const Value& yard) {
            if (yard["critters"].isTable())
                yard["critters"].table()->forEach([&](const Value&, const Value& c) {
                    const std::string egg = c["egg_id"].toString("?");
                    if (c.isTable() && !own["creatures"][egg.c_str()].isString()) creatures.set(egg, c["id"].toString("?"));
                    return true;
                });
            return true;
        });
    return tbl({{"player", session["visitUN"].toString("?")}, {"eggs", eggs}, {"houses", houses}, {"creatures", creatures}});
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
    // The online world's visit tickets: bought or spent on a visit, they must outlive a kill too.
    if (const Value t = user["nestara"]["tickets"]; t.isNumber()) out.set("tickets", t);
    return out;
}

Value game(const data::eggmanager& m) {
    if (!m.isOpen()) return tbl({});
    const Value home = m.appsession["home"];
    if (!m.isVisiting() || !home.isTable()) return summary(m.session());
    Value out = summary(homeRecord(m.session(), home));
    // A visit runs: what it shows of the visited player, apart from the player's own.
    out.set("visit", visitShown(m.appsession, out));
    return out;
}

std::string line() {
    auto app = game::context();
    Value out = app && app->manager ? game(*app->manager) : tbl({});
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
