#pragma once
// The egg and house models' world for tests: the data fixture (engine, wall clock, generator,
// logger, item database) plus a fresh body table, house type table, sickness table and slot spots,
// a published stats engine, and a stand-in egg manager (EggTestOwner) with a user whose wallet and
// inventory changes it records.

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/data/items/clothslotspots.h"
#include "game/data/HouseData.h"
#include "game/data/data_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/data/sicknessData.h"
#include "game/data/stats/statengine.h"
#include "game/data/stats/stattables.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/utils/qvUTable.h"

namespace platform {
// Readable values in failure messages.
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.describe(2); }
}  // namespace platform

namespace eggtest {

using platform::Value;

// The egg manager as the models see it: the maps, a user, and records of what the models asked.
struct EggTestOwner : data::models::modelOwner {
    std::vector<Value> itemCalls;   // options of adjustUserItem, copied
    std::vector<Value> updateCalls; // options of updateUserItem, copied
    std::vector<Value> coinCalls;   // options of adjustUserCoins, copied
    std::vector<std::pair<std::string, std::string>> inactive;  // (egg id, reason)
    std::vector<std::pair<std::string, Value>> analytics;
    int watchSyncs = 0, coinSyncs = 0, newHouse = 0;
    int sessionWrites = 0;  // the frame's writes of the saved game asked for
    bool visiting = false;

    bool isVisiting() const override { return visiting; }
    void addEggToInactiveList(const std::shared_ptr<data::models::modelEgg>& egg, const std::string& reason) override {
        inactive.emplace_back(egg ? egg->_id : "", reason);
    }
    void syncEggsWithWatch() override { ++watchSyncs; }
    void requestSessionWrite() override { ++sessionWrites; }
    void setNewHousePurchased() override { ++newHouse; }
    void AT(const std::string& name, const Value& fields) override { analytics.emplace_back(name, fields); }
    std::pair<Value, bool> adjustUserItem(const Value& options) override {
        itemCalls.push_back(qvl1100::qvUTable::deepcopy(options));
        return {options, true};
    }
    std::pair<Value, bool> updateUserItem(const Value& options) override {
        updateCalls.push_back(qvl1100::qvUTable::deepcopy(options));
        return {options, false};
    }
    double adjustUserCoins(const Value& options) override {
        coinCalls.push_back(qvl1100::qvUTable::deepcopy(options));
        return options["coins"].toNumber();
    }
    void syncUserCoinsWithWatch() override { ++coinSyncs; }

    // The ids of the item calls, in order.
    std::vector<std::string> itemIds() const {
        std::vector<std::string> out;
        for (const auto& c : itemCalls) out.push_back(c["id"].toString());
        return out;
    }
};

struct EggFixture : testdata::DataFixture {
    std::shared_ptr<EggTestOwner> mgr;
    std::shared_ptr<data::models::modelUser> user;
    std::shared_ptr<data::stats::statengine> engine;

    void SetUp() override {
        DataFixture::SetUp();
        resetTables();
        mgr = std::make_shared<EggTestOwner>();
        user = data::models::modelUser::create(platform::tbl({{"new", true}, {"_id", "U1"}}));
        user->data.path("nestara").set("userName", "me");
        mgr->currentuser = user;
        data::models::setOwner(mgr);
        engine = data::stats::statengine::create();
        data::stats::setEggtimer(engine);
        engine->start();
    }
    void TearDown() override {
        if (engine) engine->destroy();
        data::stats::setEggtimer(nullptr);
        data::models::setOwner(nullptr);
        mgr.reset();
        user.reset();
        engine.reset();
        resetTables();
        DataFixture::TearDown();
    }
    static void resetTables() {
        qvl1000::resetGlobals();
        data::stats::stattables::reset();
        data::HouseData::reset();
        data::sicknessData::reset();
        comps::clothslotspots::reset();
    }

    // A new egg of a type, registered in the manager and (with mine) in the user's egg list.
    std::shared_ptr<data::models::modelEgg> newEgg(const std::string& id, const std::string& type = "normal",
                                                   bool mine = true) {
        Value def = data::models::modelEgg::getCopyOfDefault();
        def.set("eggtype", type);
        auto egg = data::models::modelEgg::create(
            platform::tbl({{"ornew", true}, {"_id", id}, {"default", def}, {"user_id", "U1"}, {"house_id", "H1"}}));
        egg->loadFromTable();
        mgr->eggs[id] = egg;
        if (mine) user->data["eggs"].table()->append(Value(id));
        return egg;
    }
    // An egg loaded from a stored record.
    std::shared_ptr<data::models::modelEgg> loadEgg(const std::string& id, const Value& record) {
        auto egg = data::models::modelEgg::create(platform::tbl({{"_id", id}}));
        egg->loadFromTable(platform::tbl({{"data", record}}));
        return egg;
    }
    // A house of the user (standard unless a type is given), registered and in the user's list.
    std::shared_ptr<data::models::modelHouse> newHouse(const std::string& type = "") {
        Value opts = platform::tbl({{"new", true}, {"user_id", "U1"}});
        if (!type.empty()) opts.set("housetype", type);
        auto h = data::models::modelHouse::create(opts);
        mgr->houses[h->_id] = h;
        user->data["houses"].table()->append(Value(h->_id));
        return h;
    }
};

}  // namespace eggtest
