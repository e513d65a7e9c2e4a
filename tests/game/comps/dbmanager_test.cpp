#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/comps/ItemBase.h"
#include "game/comps/dbmanager.h"
#include "game/data/data_fixture.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelStore.h"

using namespace platform;
using comps::dbmanager;
using comps::ItemBase;

namespace {

struct DbManagerTest : testdata::DataFixture {
    std::shared_ptr<dbmanager> db;
    void SetUp() override {
        DataFixture::SetUp();
        db = dbmanager::create();
    }
    std::vector<std::string> loaded() const {
        std::vector<std::string> out;
        for (const auto& [n, t] : db->tables) out.push_back(n);
        return out;
    }
    static std::vector<std::string> ids(const std::vector<comps::ItemPtr>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i->id);
        return out;
    }
};

}  // namespace

TEST_F(DbManagerTest, LoadAndUnload) {
    db->load(Value("food"));
    db->load(arr({"books", "nonsense", "food"}));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"books", "food"}));
    auto food = db->tables["food"];
    db->load(Value("food"));
    EXPECT_EQ(db->tables["food"], food) << "a loaded table is kept as it is";
    db->load(Value("store"), true);
    EXPECT_EQ(loaded(), std::vector<std::string>{"store"});
    EXPECT_TRUE(food->destroyed());
    db->unload("store");
    db->unload("store");
    EXPECT_TRUE(loaded().empty());
    db->load(arr({"toys", "sleep"}));
    db->unloadAll();
    EXPECT_FALSE(db->isLoaded("toys"));
}

TEST_F(DbManagerTest, GetByIdNeedsTheTableLoaded) {
    EXPECT_FALSE(db->getById("fdgrapes", "food"));
    EXPECT_TRUE(logged("INFO: DBMANAGER: table \"food\" is not loaded"));
    db->load(Value("food"));
    auto item = db->getById("fdgrapes", "food");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, "fdgrapes");
    EXPECT_EQ(item->src, "food");
    EXPECT_TRUE(item->isType(data::db::DBTypes::FOOD));
    EXPECT_FALSE(db->getById("nosuch", "food"));
    EXPECT_FALSE(db->getById("fdgrapes", "books"));
}

TEST_F(DbManagerTest, LoadDatabaseForIdReportsWhatItLoaded) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        const char* id;
        const char* table;
        std::string loadedName, foundIn;
    };
    const std::vector<Case> cases = {
        {"named table not loaded", {}, "mdvaccine", "medicine", "medicine", "medicine"},
        {"named table loaded", {"medicine"}, "mdvaccine", "medicine", "", "medicine"},
        {"no table named, loaded one holds it", {"store"}, "PZ_PID_Tickets", "", "", "store"},
        {"no table named, found by loading", {"food"}, "clpartyhat", "", "clothes", "clothes"},
        {"wrong table named", {}, "clpartyhat", "food", "", ""},
        {"unknown id", {"food"}, "nosuchitem", "", "", ""},
        {"unknown table", {}, "fdgrapes", "pantry", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->unloadAll();
        db->load(c.before);
        auto r = db->loadDatabaseForId(c.id, c.table);
        EXPECT_EQ(r.loaded, c.loadedName);
        EXPECT_EQ(r.table, c.foundIn);
        EXPECT_EQ(r.def.isTable(), !c.foundIn.empty());
        if (r.def.isTable()) {
            EXPECT_EQ(r.def["id"].str(), c.id);
        }
        std::vector<std::string> expect = c.before;
        if (!c.loadedName.empty()) expect.push_back(c.loadedName);
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(loaded(), expect) << "tables loaded only to look are unloaded again";
    }
}

TEST_F(DbManagerTest, GetByNamesJoinsInventoryAndStock) {
    db->load(arr({"food", "clothes", "tutorial"}));
    auto foods = db->getByNames(Value("FOOD"));
    EXPECT_EQ(ids(foods), (std::vector<std::string>{"fdtangelo", "fdwatermelon", "fdpickledbeet", "fdedamame",
                                                    "fdfingerling", "fdgrapes", "fdstarfruit", "tutapple"}));
    auto hats = db->getByNames(arr({"hat", "EYEWEAR"}));
    EXPECT_EQ(ids(hats), (std::vector<std::string>{"clpartyhat", "clstarshades", "clpumpkinhat"}));
    EXPECT_TRUE(db->getByNames(Value("nothing")).empty());

    Value inv = arr({arr({"fdwatermelon", "food", 1, 8}), arr({"clpartyhat", "clothes", 0, 1})});
    Value stock = arr({arr({"fdstarfruit", "food", 2})});
    auto items = db->getByNames(arr({"FOOD", "CLOTHES"}), inv, stock);
    for (const auto& i : items) {
        if (i->id == "fdwatermelon") {
            EXPECT_TRUE(i->owns());
            EXPECT_EQ(i->data, inv[1]) << "joined with the very entry";
        } else if (i->id == "clpartyhat") {
            EXPECT_FALSE(i->owns()) << "count 0";
        } else if (i->id == "fdstarfruit") {
            EXPECT_EQ(i->stock(), 2);
            EXPECT_FALSE(i->owns());
        } else {
            EXPECT_TRUE(i->data.isNil());
            EXPECT_TRUE(i->storeData.isNil());
        }
    }
}

TEST_F(DbManagerTest, JoiningAnEntryNormalisesItsUses) {
    struct Case {
        const char* what;
        Value def;
        Value count, uses;
        double wantCount, wantUses;
    };
    const std::vector<Case> cases = {
        {"surplus uses roll into the count", tbl({{"uses", 3}}), 1, 8, 3, 2},
        {"exactly two rounds", tbl({{"uses", 3}}), 1, 9, 3, 3},
        {"within the uses", tbl({{"uses", 3}}), 2, 3, 2, 3},
        {"one use", tbl({{"uses", 1}}), 4, 7, 4, 1},
        {"no uses", tbl(), 4, 0, 4, 1},
        {"huge uses do not spin", tbl({{"uses", 2}}), 1, 1e15, 5e14, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = ItemBase::create(tbl({{"id", "x"}, {"def", c.def}}));
        Value entry = arr({"x", "food", c.count, c.uses});
        item->setData(entry);
        EXPECT_EQ(entry[3].toNumber(), c.wantCount);
        EXPECT_EQ(entry[4].toNumber(), c.wantUses);
    }
}

TEST_F(DbManagerTest, ItemStockGoesThroughTheStore) {
    auto store = data::models::modelStore::create(tbl({{"ornew", true}}));
    store->items = db;
    store->loadFromTable();
    db->load(Value("food"));
    auto fruit = db->getById("fdstarfruit", "food");
    auto grapes = db->getById("fdgrapes", "food");
    EXPECT_TRUE(fruit->limitedStock());
    EXPECT_FALSE(grapes->limitedStock());
    EXPECT_TRUE(std::isinf(grapes->stock()));
    auto [entry, created] = fruit->adjustStock(*store, -2);
    EXPECT_TRUE(created);
    EXPECT_EQ(fruit->stock(), 1);
    EXPECT_EQ(fruit->storeData, entry);
    fruit->updateStock(*store, 3);
    EXPECT_EQ(fruit->stock(), 3);
    EXPECT_TRUE(fruit->storeData.isNil()) << "full again: no entry";
    grapes->adjustStock(*store, -1);
    EXPECT_FALSE(store->hasItem("fdgrapes")) << "an unlimited item keeps no stock";
    store->destroy();
}

TEST_F(DbManagerTest, TheProcessWideDatabase) {
    auto a = dbmanager::instance();
    EXPECT_EQ(dbmanager::instance(), a);
    dbmanager::setInstance(db);
    EXPECT_EQ(dbmanager::instance(), db);
    dbmanager::setInstance(nullptr);
    EXPECT_NE(dbmanager::instance(), db);
}
