// Feeds arbitrary JSON records (as a session file holds them) to the egg and house models: load,
// read, watch under the stats engine, catch up, predict, step frames, hand clothes back, write and
// read back, and the house's coins, gifts, yards and eggs. Beyond crashes and sanitizer reports it
// checks that a loaded record keeps the shape the models' operations rely on.
//
// An input may be one record (given to both models) or {"egg": ..., "house": ..., "user": ...}.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"

using namespace platform;
using data::models::modelEgg;
using data::models::modelHouse;

namespace {

void check(bool ok) {
    // Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and the
    // fuzzer sees a failure as a crash and keeps the input.
    if (!ok) std::abort();
}

// The type is tested first, so toNumber is only asked of real numbers. NaN and infinity are
// refused.
bool finiteNumber(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()); }

// The manager as the models see it; item and coin changes go nowhere.
struct FuzzOwner : data::models::modelOwner {
    std::pair<Value, bool> adjustUserItem(const Value& o) override { return {o, true}; }
    std::pair<Value, bool> updateUserItem(const Value& o) override { return {o, false}; }
    // Reports the requested change as the result; no balance is kept, so a model's coin calls
    // leave nothing behind in the owner.
    double adjustUserCoins(const Value& o) override { return o["coins"].toNumber(); }
};

// Called twice by egg below: on the record as loaded, and on the copy that has been through JSON.
void eggShape(const modelEgg& egg) {
    const Value& d = egg.data;
    check(d.isTable());
    check(d["version"] == Value(modelEgg::kVersion));
    check(d["status"].isString() && d["eggtype"].isString() && d["name"].isString());
    for (const char* k : {"food", "mood", "energy", "jealousy", "hp", "clean1", "clean2", "clean3", "clean4"})
        check(finiteNumber(d[k]) && d[k].toNumber() >= 0);
    check(finiteNumber(d["growthStage"]) && d["growthStage"].toNumber() >= 1);
    check(d["request"].isTable() && finiteNumber(d["request"]["count"]));
    Value vis = d["visuals"];
    check(vis.isTable());
    // An item id is a name, or an old save's whole-number clothes index.
    for (size_t i = 1; i <= vis.length(); ++i) {
        // Entries count from 1 and each holds its item id in first place. A numeric id of 3
        // passes; 3.5 fails, because floor changes it.
        const Value id = vis[static_cast<int>(i)][1];
        check(id.isString() || (finiteNumber(id) && id.toNumber() == std::floor(id.toNumber())));
    }
    // The length is tested before the first entry is read, so an empty grades table stops here.
    check(d["grades"].isTable() && d["grades"].length() >= 1 && d["grades"][1].isTable());
    Value person = d["person"];
    check(person.isTable());
    person.table()->forEach([](const Value&, const Value& w) { check(finiteNumber(w) && w.toNumber() >= 0); });
}

void egg(const Value& rec, FuzzOwner& o) {
    auto e = modelEgg::create(tbl({{"_id", "F1"}}));
    e->loadFromTable(tbl({{"data", rec}}));
    // A record the model does not accept ends here, before the egg is entered in the owner, so
    // there is no entry to take back.
    if (!e->loaded) return;
    eggShape(*e);
    // Entered in the owner under its own id while the calls below run, and erased again before
    // destroy, so the owner never keeps a destroyed egg.
    o.eggs["F1"] = e;
    e->getName();
    e->getPersonality();
    e->getHighestPersonality();
    e->getLocalGradeTable();
    e->hasVisual("htpartyhat");
    double t = modelEgg::now();
    // Asks for each value an hour past the present, the catch-up a save left alone for that long
    // would need.
    for (const char* s : {"food", "mood", "energy", "jealousy", "clean1", "clean4"})
        e->calculateStat({s, std::nullopt, t + 3600, false});
    for (const char* s : {"food", "mood", "energy", "clean"}) {
        e->timeToRed(s, false);
        e->timeToRed(s, true);
        e->timeToEmpty(s);
    }
    e->timeToEnergyGreen();
    e->timeToEnergyMax();
    e->fixModel();
    if (e->watch()) {
        if (auto engine = data::stats::eggtimer()) {
            // The amounts are far too large or negative on purpose: they push the stats past both
            // ends of their range.
            engine->adjustPoints(*e, "clean", -500, true);
            engine->adjustPoints(*e, "food", 1e6);
            engine->setPoints(*e, "mood", -10);
            Value out = tbl();
            engine->simToRed(*e, out, false);
        }
        // Moves the clock on 61 seconds in one jump before stepping, so whatever watch scheduled
        // within that minute comes due in these frames.
        engine().clock.advance(61 * 1000.0);
        engine().stepFrames(3);
        e->unwatch();
    }
    e->putClothingBackToInv();
    e->removeAllClothing();
    e->addToGrowth(1e9);
    // Written and read back, the record keeps its shape.
    Value back = jsonDecode(e->serialize());
    // Only a table can be loaded again; if decoding gives anything else, the second shape check is
    // passed over.
    if (back.isTable()) {
        // The copy has the same id but is not put in o.eggs, where F1 still means the first egg.
        auto again = modelEgg::create(tbl({{"_id", "F1"}}));
        again->loadFromTable(tbl({{"data", back}}));
        eggShape(*again);
        again->destroy();
    }
    e->save(true);
    o.eggs.erase("F1");
    e->destroy();
}

void house(const Value& rec, FuzzOwner& o) {
    auto h = modelHouse::create(tbl({{"_id", "houseenchantedF2abc"}}));
    h->loadFromTable(tbl({{"data", rec}}));
    const Value& d = h->data;
    if (!h->loaded) return;
    check(d["version"] == Value(modelHouse::kVersion));
    check(d["inv"].isTable() && d["unlocked"].isTable() && d["goldenBaskets"].isTable());
    // A multiplier of 0 fails as well as a negative one.
    check(finiteNumber(d["coinMultiplier"]) && d["coinMultiplier"].toNumber() > 0);
    o.houses[h->_id] = h;
    modelHouse::getHouseData(*h);
    h->getRot();
    h->getNumYards();
    // Called without and with a yard number, so both forms meet the loaded record.
    h->getBackyard();
    h->getBackyard(1);
    check(h->adjustCoins(tbl({{"coins", 100}, {"basketId", 1}})) > 0);
    h->checkGiftInventoryItems();
    h->removeCritterByEggId("F1");
    h->getEggs();
    h->getEggByIndex(1);
    h->hasItem("fdstarfruit");
    h->removeEggById(tbl({{"id", "F1"}, {"nodelete", true}, {"reason", "hatched"}}));
    h->save(true);
    o.houses.erase(h->_id);
    h->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so the silent console is installed on the first
    // input and stays for the rest.
    static const bool quiet = [] {
        Log::setConsole([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    // Each input starts from a reset engine and the same wall time, so a failing input can be
    // replayed alone with the same clock.
    engine().reset();
    engine().clock.setWallSeconds(1700000000);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Value in = jsonDecode(text);
    // Returns before the owner and the stats engine are set, so there is nothing to undo.
    if (!in.isTable()) return 0;

    auto o = std::make_shared<FuzzOwner>();
    Value userRec = in["user"].isTable() ? in["user"] : Value();
    auto user = data::models::modelUser::create(tbl({{"_id", "U1"}, {"ornew", true}}));
    user->loadFromTable(userRec.isTable() ? tbl({{"data", userRec}}) : tbl());
    o->currentuser = user;
    data::models::setOwner(o);
    // Created and started after the owner is in place and before either model loads, because egg
    // fetches it through eggtimer().
    auto timer = data::stats::statengine::create();
    data::stats::setEggtimer(timer);
    timer->start();

    // One table under either key is enough to split. {"egg": {}} gives the house an absent record,
    // while {"egg": 5} is not split and goes whole to both models.
    bool split = in["egg"].isTable() || in["house"].isTable();
    egg(split ? in["egg"] : in, *o);
    // Unsplit text is decoded a second time, so the house gets its own tables and not ones the egg
    // run may have changed.
    house(split ? in["house"] : jsonDecode(text), *o);

    timer->destroy();
    // Clears both globals while the objects they named are still held by the locals, so the next
    // input cannot reach them.
    data::stats::setEggtimer(nullptr);
    data::models::setOwner(nullptr);
    user->destroy();
    engine().reset();
    return 0;
}
