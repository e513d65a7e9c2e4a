/*
 * Runs popup tests on the started game with three item tables loaded and the two purchase events
 * recorded by name. Tests set the purse, grant items and build altered items, then read the
 * player's data and the event record to see what a tap did. The listeners hold the fixture's
 * address, so they go before the base is torn down.
 */
#pragma once
// The game popups on the started game (over the care scene and its egg "Dot").

#include "game/data/items/dbmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/dialogs/app_fixture.h"
#include "platform/core/runtime.h"
#include "platform/display/touch.h"

namespace testgamepopups {

using platform::arr;
using platform::tbl;
using platform::Value;

struct GamePopupsFixture : testdialogs::AppFixture {
    std::vector<std::string> events;
    std::vector<platform::ListenerId> listeners;

    void SetUp() override {
        AppFixture::SetUp();
        comps::dbmanager::instance()->load(std::vector<std::string>{"food", "hygene", "clothes"});
        for (const char* n : {"evtCoinPurchaseComplete", "evtCharmPurchaseComplete"})
            listeners.push_back(platform::runtime().addEventListener(n, [this, n](const Value&) -> Value {
                events.push_back(n);
                return {};
            }));
    }
    void TearDown() override {
        for (auto id : listeners) platform::runtime().removeEventListener(id);
        AppFixture::TearDown();
    }
    void setPurse(double coins, double charms) {
        user()->data.set("coins", coins);
        user()->data.set("charms", charms);
    }
    // An item of a table with its definition copied and changed (the table's own stays as it is).
    comps::ItemPtr item(const std::string& id, const std::string& table, const Value& changes = tbl({})) {
        auto base = comps::dbmanager::instance()->getById(id, table);
        EXPECT_TRUE(base) << id;
        if (!base) return nullptr;
        // The copy is deep, because changes to the table's own definition would carry over to
        // every later use of that item.
        Value def = Value(base->def.table()->deepCopy());
        for (const auto& [k, v] : changes.table()->entries()) def.set(k, v);
        auto it = comps::ItemBase::create(tbl({{"def", def}, {"id", id}, {"src", table}}));
        // The player's entry is attached when the item is made, so a test that wants an owned item
        // calls give() first.
        if (auto entry = user()->getItem(id, true); entry.isTable()) it->setData(entry);
        return it;
    }
    void give(const std::string& id, const std::string& src, double n) {
        user()->adjustItem(tbl({{"id", id}, {"src", src}, {"count", n}}));
    }
    int count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
};

}  // namespace testgamepopups
