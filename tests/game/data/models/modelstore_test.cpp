/*
 * Checks the stock bookkeeping of a store, where an inventory entry exists only while an item is
 * below full stock. Selling lowers the entry, and reaching 0 adds a restock record to the store's
 * data and arms an engine timer; when the period ends, an event fires and entry, record and timer
 * go away together. Two clocks matter: records hold wall time, moved with setWall, while timers
 * run on the engine clock and fire during step(). Suspending drops the timers but keeps the
 * records, from which processRestockTimers rebuilds them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/items/dbmanager.h"
#include "game/data/data_fixture.h"
#include "game/data/models/modelStore.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"

using namespace platform;
using data::models::modelStore;
using testdata::kNow;

namespace {

// fdstarfruit (food) and PZ_PID_EggPhantom (store) both have stock 3 and restock 3600 in the
// shipped item tables.
constexpr const char* kFruit = "fdstarfruit";

// Gives each test an empty store "S1", a loaded food table and a log of the restock events seen.
struct ModelStoreTest : testdata::DataFixture {
    std::shared_ptr<modelStore> store;
    std::shared_ptr<comps::dbmanager> db;
    comps::ItemPtr fruit;
    // One "id/maxstock" string per event, such as "fdstarfruit/3", so a test can check both which
    // item ended and how often.
    std::vector<std::string> expired;

    void SetUp() override {
        DataFixture::SetUp();
        db = comps::dbmanager::instance();
        db->load(Value("food"));
        fruit = db->getById(kFruit, "food");
        // A fatal failure here skips the test body but still runs TearDown, at a point where the
        // store has not been created.
        ASSERT_TRUE(fruit);
        store = modelStore::create(tbl({{"ornew", true}, {"_id", "S1"}}));
        ASSERT_TRUE(store->loadFromTable());
        store->processRestockTimers();
        runtime().addEventListener(modelStore::kRestockEvent, [this](const Value& e) {
            expired.push_back(e["item_id"].str() + "/" + e["item_maxstock"].toString());
            return Value();
        });
    }
    void TearDown() override {
        // The null test covers a setup that stopped early and tests that have already released the
        // store. It goes before the base TearDown so that the store's timers are stopped while the
        // fixture is still up.
        if (store) store->destroy();
        store.reset();
        DataFixture::TearDown();
    }
    double stockOf(const std::string& id) {
        Value e = store->getItem(id, true);
        return e.isTable() ? e[3].toNumber() : -1;  // -1: no entry, full stock
    }
    // Looked up afresh on each call, because some tests replace the whole list and a Value kept
    // from before would still refer to the old one.
    Value records() { return store->data["restockItems"]; }
    // Three sales take the fruit from 3 to 2, 1 and 0, and the last one starts the restock period.
    void buyOut() {
        for (int i = 0; i < 3; ++i) fruit->adjustStock(*store, -1);
    }
};

}  // namespace

TEST_F(ModelStoreTest, NewStoreRecord) {
    const Value& d = store->data;
    EXPECT_EQ(store->name, "Store Model");
    EXPECT_EQ(store->modelname, "store");
    EXPECT_EQ(d["_id"].str(), "S1");
    EXPECT_EQ(d["version"].toNumber(), 1000);
    EXPECT_EQ(d["inv"].length(), 0u);
    EXPECT_EQ(d["restockItems"].length(), 0u);
    EXPECT_EQ(d["created"].toNumber(), kNow);
    // Without a record the remaining time is 0 and counts as finished, so an item that was never
    // sold out is not held back.
    EXPECT_EQ(store->getRestockTime(kFruit), 0);
    EXPECT_TRUE(store->isRestockTimerFinished(kFruit));
    EXPECT_FALSE(store->hasItem(kFruit));
    EXPECT_EQ(fruit->stock(), 3);
}

TEST_F(ModelStoreTest, SellingOutStartsOnePeriod) {
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        // The first sale finds no entry and creates one at 3 - 1 = 2; the next two change that
        // entry, so "created" is true just once.
        auto [entry, created] = fruit->adjustStock(*store, -1);
        EXPECT_EQ(created, i == 0);
        seen.push_back(entry[3].toNumber());
        EXPECT_EQ(fruit->stock(), seen.back());
    }
    EXPECT_EQ(seen, (std::vector<double>{2, 1, 0}));
    // There is one record after three sales: levels 2 and 1 start nothing, 0 does.
    ASSERT_EQ(records().length(), 1u);
    Value rec = records()[1];
    EXPECT_EQ(rec["item_id"].str(), kFruit);
    EXPECT_EQ(rec["date"].toNumber(), kNow);
    EXPECT_EQ(rec["duration"].toNumber(), 3600);
    EXPECT_EQ(rec["item_maxstock"].toNumber(), 3);
    EXPECT_EQ(store->timers.size(), 1u);
    EXPECT_FALSE(store->isRestockTimerFinished(kFruit));
    EXPECT_EQ(store->getRestockTime(kFruit), 3600);

    // Selling at 0 again keeps the first period and a single timer.
    setWall(kNow + 600);
    auto [entry, created] = fruit->adjustStock(*store, -1);
    // The level stops at 0, so overselling cannot leave a debt for the next restock.
    EXPECT_EQ(entry[3].toNumber(), 0);
    EXPECT_FALSE(created);
    ASSERT_EQ(records().length(), 1u);
    EXPECT_EQ(records()[1]["date"].toNumber(), kNow);
    EXPECT_EQ(store->timers.size(), 1u);
    // Counted in the engine as well, since a leftover duplicate would not show in the store's own
    // list.
    EXPECT_EQ(engine().timers.activeCount(), 1u);
    EXPECT_EQ(store->getRestockTime(kFruit), 3000);
}

TEST_F(ModelStoreTest, TheTimerRestocksWhenThePeriodEnds) {
    buyOut();
    // The engine clock takes milliseconds. This stops one second short of the 3600 second period,
    // and the next advance completes it.
    engine().clock.advance(3599 * 1000.0);
    step();
    EXPECT_TRUE(expired.empty());
    engine().clock.advance(1000);
    step();
    EXPECT_EQ(expired, std::vector<std::string>{"fdstarfruit/3"});
    EXPECT_FALSE(store->hasItem(kFruit));
    EXPECT_EQ(records().length(), 0u);
    EXPECT_TRUE(store->timers.empty());
    // The item object holds its own view of the stock and has to be handed the store's state
    // again. There is no entry now, which it reads as full stock, 3.
    fruit->setStoreData(store->getItem(kFruit, true));
    EXPECT_EQ(fruit->stock(), 3);
    // Further ticks must not repeat the event; the timer fires once.
    step(3);
    EXPECT_EQ(expired.size(), 1u);
}

TEST_F(ModelStoreTest, ResumeAppliesPeriodsThatEndedMeanwhile) {
    struct Case {
        const char* what;
        double wallAtResume;
        bool restocked;
    };
    // The period runs from kNow to kNow + 3600. At +7200 it is over, and at -60 the clock lies
    // before its start, which also counts as over, so that setting the clock back cannot stretch
    // the wait. At +1800 half is left. This case must stay last, because the checks after the loop
    // use the timer it leaves armed.
    const std::vector<Case> cases = {
        {"two hours later", kNow + 7200, true},
        {"clock set back before the period", kNow - 60, true},
        {"half way", kNow + 1800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expired.clear();
        store->clearInv();
        store->data.set("restockItems", arr());
        // Wall time goes back before the sales, as the new record takes its start date from it.
        setWall(kNow);
        buyOut();
        // Stops the timers but leaves the records, the only thing from which a resume can tell how
        // much time is left.
        store->cancelRestockTimers();  // suspend
        EXPECT_TRUE(store->timers.empty());
        EXPECT_EQ(records().length(), 1u) << "the records stay for the next resume";
        setWall(c.wallAtResume);
        store->processRestockTimers();  // resume
        EXPECT_EQ(expired.size(), c.restocked ? 1u : 0u);
        EXPECT_EQ(store->hasItem(kFruit), !c.restocked);
        EXPECT_EQ(records().length(), c.restocked ? 0u : 1u);
        EXPECT_EQ(store->timers.size(), c.restocked ? 0u : 1u);
    }
    // The re-armed timer fires after the rest of the period.
    engine().clock.advance(1799 * 1000.0);
    step();
    EXPECT_TRUE(expired.empty());
    engine().clock.advance(1000);
    step();
    EXPECT_EQ(expired.size(), 1u);
    EXPECT_FALSE(store->hasItem(kFruit));
}

TEST_F(ModelStoreTest, ProcessDropsRecordsOfItemsAtFullStock) {
    // The grapes have a period but no inventory entry, so they are at full stock and there is
    // nothing to refill. The second record has no item id and an unusable date. Both are dropped
    // without an event.
    store->data["restockItems"].table()->append(
        tbl({{"item_id", "fdgrapes"}, {"date", kNow - 10}, {"duration", 3600}, {"item_maxstock", 4}}));
    store->data["restockItems"].table()->append(tbl({{"date", "garbage"}}));
    store->processRestockTimers();
    EXPECT_EQ(records().length(), 0u);
    EXPECT_TRUE(expired.empty());
    EXPECT_TRUE(store->timers.empty());
}

TEST_F(ModelStoreTest, UpdateItemRemovesTheEntryAtFullStock) {
    struct Case {
        const char* what;
        Value options;
    };
    const std::vector<Case> cases = {
        {"stock equal to the maximum", tbl({{"id", kFruit}, {"stock", 3}, {"maxstock", 3}})},
        {"stock above the maximum", tbl({{"id", kFruit}, {"stock", 5}, {"maxstock", 3}})},
        {"no maximum", tbl({{"id", kFruit}, {"stock", 1}})},
        {"negative maximum", tbl({{"id", kFruit}, {"stock", 1}, {"maxstock", -1}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case removed the entry, so this sale starts again from 3 and makes a fresh one at
        // 2.
        fruit->adjustStock(*store, -1);
        ASSERT_EQ(stockOf(kFruit), 2);
        // updateItem sets the level instead of adding to it. At or above the maximum the entry has
        // no purpose and is removed; without a usable maximum there is no level to compare with,
        // and it is removed too.
        auto [entry, created] = store->updateItem(c.options);
        EXPECT_TRUE(entry.isNil());
        // An entry was there before the call, so nothing counts as created.
        EXPECT_FALSE(created);
        EXPECT_FALSE(store->hasItem(kFruit));
    }
}

TEST_F(ModelStoreTest, UpdateItemWithoutAnEntry) {
    struct Case {
        const char* what;
        Value options;
        double stock;  // -1: no entry made
        bool period;
    };
    // A period needs both a level of 0 and a duration: stock 1 makes an entry without one, and -2
    // is raised to 0 and starts one like a real sell-out. Full stock, no level or no maximum keeps
    // no entry at all.
    const std::vector<Case> cases = {
        {"a level below the maximum", tbl({{"id", kFruit}, {"src", "food"}, {"stock", 1}, {"maxstock", 3}}), 1, false},
        {"at full stock nothing is kept", tbl({{"id", kFruit}, {"stock", 3}, {"maxstock", 3}}), -1, false},
        {"no level means full", tbl({{"id", kFruit}, {"maxstock", 3}}), -1, false},
        {"no maximum", tbl({{"id", kFruit}, {"stock", 1}}), -1, false},
        {"sold out with a duration",
         tbl({{"id", kFruit}, {"stock", 0}, {"maxstock", 3}, {"restockDuration", 60}}), 0, true},
        {"a negative level is 0",
         tbl({{"id", kFruit}, {"stock", -2}, {"maxstock", 3}, {"restockDuration", 60}}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Entry, timers and records are cleared separately, since clearing one does not clear the
        // others; what remained would count towards the next case.
        store->clearInv();
        store->cancelRestockTimers();
        store->data.set("restockItems", arr());
        store->dirty = false;
        auto [entry, created] = store->updateItem(c.options);
        // The flag says that no entry existed before the call. It is true even where none is kept
        // and the returned entry is nil.
        EXPECT_TRUE(created);
        EXPECT_TRUE(store->dirty);
        EXPECT_EQ(stockOf(kFruit), c.stock);
        EXPECT_EQ(entry.isTable(), c.stock >= 0);
        EXPECT_EQ(records().length(), c.period ? 1u : 0u);
    }
    EXPECT_FALSE(db->isLoaded("store")) << "no table stays loaded for a lookup";
}

TEST_F(ModelStoreTest, AdjustingAnItemOfATableNotLoaded) {
    // The clothes table is loaded for the lookup and unloaded again.
    ASSERT_FALSE(db->isLoaded("clothes"));
    // adjustItem adds to the current level, and an item without an entry is at its maximum: 5 - 7
    // = -2, held at 0. That is a sell-out, so the given duration starts a period.
    auto [entry, created] = store->adjustItem(
        tbl({{"id", "onbunnyonsie"}, {"src", "clothes"}, {"stock", -7}, {"maxstock", 5}, {"restockDuration", 3600}}));
    EXPECT_TRUE(created);
    EXPECT_EQ(entry[3].toNumber(), 0) << "never below 0";
    EXPECT_EQ(entry[2].str(), "clothes");
    EXPECT_FALSE(db->isLoaded("clothes"));
    EXPECT_EQ(records().length(), 1u);

    // An item no table defines makes no entry.
    lines.clear();
    auto [none, made] = store->adjustItem(tbl({{"id", "nosuchitem"}, {"stock", -1}, {"maxstock", 3}}));
    EXPECT_TRUE(none.isNil());
    EXPECT_TRUE(made);
    EXPECT_FALSE(store->hasItem("nosuchitem"));
    EXPECT_TRUE(logged("ERROR: MODELSTORE: cannot update non-existant item with index of \"nosuchitem\" (src: \"nil\")"));
    // Without a table name the item has to be searched for, and whatever was loaded for the search
    // is unloaded again. Food stays because the fixture had loaded it before.
    for (const auto& n : comps::dbmanager::tableNames()) EXPECT_EQ(db->isLoaded(n), n == "food") << n;
}

TEST_F(ModelStoreTest, RestockItemRefillsAtOnce) {
    buyOut();
    // Refilling early must also cancel the running period, or its end would fire an event for an
    // item that is already full.
    store->restockItem(kFruit, 3);
    EXPECT_FALSE(store->hasItem(kFruit));
    EXPECT_EQ(records().length(), 0u);
    EXPECT_TRUE(store->timers.empty());
    engine().clock.advance(3600 * 1000.0);
    step();
    EXPECT_TRUE(expired.empty()) << "the cancelled period never ends";

    // An item at full stock stays without an entry.
    store->restockItem("fdgrapes", 4);
    EXPECT_FALSE(store->hasItem("fdgrapes"));

    // The event from elsewhere restocks too.
    buyOut();
    // The store listens for this event itself, so other code can restock an item without holding a
    // pointer to the store.
    runtime().dispatchEvent(tbl({{"name", modelStore::kRestockEvent}, {"item_id", kFruit}, {"item_maxstock", 3}}));
    EXPECT_FALSE(store->hasItem(kFruit));
}

TEST_F(ModelStoreTest, CreateRestockTimerKeepsOrReplaces) {
    buyOut();
    setWall(kNow + 100);
    // A period is already running and no replacement is asked for, so the new length of 60 is
    // ignored and the start date stays kNow.
    store->createRestockTimer(kFruit, 3, 60);
    ASSERT_EQ(records().length(), 1u);
    EXPECT_EQ(records()[1]["date"].toNumber(), kNow);
    EXPECT_EQ(store->timers.size(), 1u);
    // The last argument forces a replacement: the period now starts at kNow + 100 and lasts 60.
    store->createRestockTimer(kFruit, 3, 60, true);
    ASSERT_EQ(records().length(), 1u);
    EXPECT_EQ(records()[1]["date"].toNumber(), kNow + 100);
    EXPECT_EQ(store->getRestockTime(kFruit), 60);
    // The replaced period's engine timer has to be cancelled, or it would restock the fruit at the
    // old time.
    EXPECT_EQ(engine().timers.activeCount(), 1u);
    setWall(kNow + 200);
    // The end is at kNow + 160, so at kNow + 200 the result is 160 - 200 = -40. Callers must not
    // assume a range from zero up.
    EXPECT_EQ(store->getRestockTime(kFruit), -40) << "negative once overdue";
    EXPECT_TRUE(store->isRestockTimerFinished(kFruit));
    store->removeRestockTimer(kFruit);
    EXPECT_EQ(records().length(), 0u);
    EXPECT_EQ(engine().timers.activeCount(), 0u);
}

TEST_F(ModelStoreTest, StockEntriesSurviveTheJsonRoundTrip) {
    // Leaves slot 2, the table name, empty. The stock in slot 3 must still be in slot 3 after
    // encoding and decoding, and not move down into the gap.
    store->updateItem(tbl({{"id", kFruit}, {"stock", 1}, {"maxstock", 3}}));  // no table name
    // "extra" ends up in slot 4, after id, table and stock.
    store->updateItem(tbl({{"id", "fdgrapes"}, {"src", "food"}, {"stock", 2}, {"maxstock", 4}, {"extra", "x"}}));
    Value back = jsonDecode(store->serialize());
    auto copy = modelStore::create(tbl({{"_id", "S2"}}));
    ASSERT_TRUE(copy->loadFromTable(tbl({{"data", back}})));
    Value e = copy->getItem(kFruit, true);
    ASSERT_TRUE(e.isTable());
    EXPECT_EQ(e[1].str(), kFruit);
    EXPECT_EQ(e[3].toNumber(), 1);
    Value g = copy->getItem("fdgrapes", true);
    EXPECT_EQ(g[2].str(), "food");
    EXPECT_EQ(g[4].str(), "x");
    // A later table name fills a missing one.
    copy->updateItem(tbl({{"id", kFruit}, {"src", "food"}, {"stock", 1}, {"maxstock", 3}}));
    EXPECT_EQ(copy->getItem(kFruit, true)[2].str(), "food");
    auto item = copy->getItem(kFruit).as<comps::ItemBase>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, kFruit);
    // The fixture destroys its own store, not this second one.
    copy->destroy();
}

TEST_F(ModelStoreTest, LoadingAStoredRecord) {
    struct Case {
        Value version;
        bool logs;
    };
    // An older version and no version both trigger the upgrade message, while the current 1000
    // does not.
    for (const Case& c : {Case{999, true}, Case{Value(), true}, Case{1000, false}}) {
        lines.clear();
        Value rec = tbl({{"_id", "S3"}, {"version", c.version}, {"inv", "damaged"}});
        auto s = modelStore::create(tbl({{"_id", "S3"}}));
        ASSERT_TRUE(s->loadFromTable(tbl({{"data", rec}})));
        EXPECT_EQ(s->data["version"].toNumber(), 1000);
        EXPECT_EQ(logged("Upgrading user data from version"), c.logs);
        // The damaged inventory is replaced in all three cases, so the repair does not depend on
        // an upgrade taking place.
        EXPECT_TRUE(s->data["inv"].isTable());
        EXPECT_TRUE(s->data["restockItems"].isTable());
        EXPECT_FALSE(s->hasItem(kFruit));
        s->destroy();
    }
}

TEST_F(ModelStoreTest, ADestroyedStoreStopsItsTimersAndListening) {
    buyOut();
    store->dirty = false;
    store->destroy();
    EXPECT_TRUE(store->timers.empty());
    // A whole period passes, enough for the timer to have fired if destroy had left it running.
    engine().clock.advance(3600 * 1000.0);
    step();
    EXPECT_TRUE(expired.empty());
    // Nothing is expected of the store afterwards; the check is that a destroyed store gets
    // through the event without being touched by it.
    runtime().dispatchEvent(tbl({{"name", modelStore::kRestockEvent}, {"item_id", kFruit}, {"item_maxstock", 3}}));
    // Released here so that TearDown does not destroy it a second time.
    store.reset();
}

TEST_F(ModelStoreTest, APeriodStartedRightAfterARestockIsKept) {
    buyOut();
    store->restockItem(kFruit, 3);  // the player pays
    // One second of difference in the start date tells the second period apart from the cancelled
    // first one.
    setWall(kNow + 1);
    // No tick runs between the cancellation and the new sell-out, so clean-up of the first timer
    // must not take the second period's record or timer with it.
    buyOut();  // and buys everything again before the next tick
    step();
    ASSERT_EQ(records().length(), 1u);
    EXPECT_EQ(records()[1]["date"].toNumber(), kNow + 1);
    EXPECT_EQ(store->timers.size(), 1u);
    engine().clock.advance(3600 * 1000.0);
    step();
    // Exactly one event: the second period ends normally and the first one stays silent.
    EXPECT_EQ(expired.size(), 1u);
    EXPECT_FALSE(store->hasItem(kFruit));
}
