/*
 * Drives the item database through a fixture that gives each test its own dbmanager. Tests load
 * named tables, look items up by id, type mask or type name, and join the results with inventory
 * and stock rows. The plain lookups read just what is in memory, so a test loads its tables first;
 * loadDatabaseForId is the exception, loading tables to search and dropping those that lack the
 * id. Joining writes into the inventory rows themselves, which later checks read back. Messages
 * pile up in the fixture's log, so it is emptied where an older line could satisfy a check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/data/data_fixture.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelStore.h"
#include "platform/value/json.h"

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
    // Lists names in the order the table map yields them. The expectations are sorted lists, so
    // they rely on that map iterating by name: loading food and then books gives books, food.
    std::vector<std::string> loaded() const {
        std::vector<std::string> out;
        for (const auto& [n, t] : db->tables) out.push_back(n);
        return out;
    }
    // Keeps the order of the result, so comparisons check ordering as well as content. Items are
    // dereferenced unchecked; a list with a null entry would crash here.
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
    // Holding this pointer lets the old table be asked destroyed() after the manager has dropped
    // it.
    auto food = db->tables["food"];
    db->load(Value("food"));
    EXPECT_EQ(db->tables["food"], food) << "a loaded table is kept as it is";
    db->load(arr({"food", "books"}), true);
    EXPECT_NE(db->tables["food"], food) << "replace drops every table first";
    EXPECT_TRUE(food->destroyed());
    db->load(Value("store"), true);
    EXPECT_EQ(loaded(), std::vector<std::string>{"store"});
    db->unload("store");
    db->unload("store");
    EXPECT_TRUE(loaded().empty());
    db->load(arr({"toys", "sleep", "crafting"}));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"sleep", "toys"})) << "crafting has no module";
    EXPECT_TRUE(dbmanager::knownTable("furnishings"));
    db->unload("");
    EXPECT_FALSE(db->isLoaded("toys"));
}

TEST_F(DbManagerTest, GetByIdNeedsTheTableLoaded) {
    db->load(Value("food"));
    // Emptied so that the exact count of four below covers this failed lookup and nothing logged
    // earlier.
    lines.clear();
    EXPECT_FALSE(db->getById("fdgrapes", "sleep")) << "a named table restricts the look";
    EXPECT_EQ(loggedCount("************"), 4u);
    EXPECT_TRUE(logged("dbmanager:getById(fdgrapes,sleep,true): not enough data loaded to finish query!"))
        << "an item object was asked for";
    lines.clear();
    // The raw lookup reports under getById's name too; the last argument in the message tells the
    // two apart.
    EXPECT_TRUE(db->getRecord("fdgrapes", "sleep").isNil());
    EXPECT_TRUE(logged("dbmanager:getById(fdgrapes,sleep,false): not enough data loaded to finish query!"))
        << "the raw record was asked for";
    auto item = db->getById("fdgrapes", "food");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, "fdgrapes");
    EXPECT_EQ(item->src, "food");
    // A lookup by id joins nothing: inventory and stock data appear only when lists are handed in,
    // as getByNames does.
    EXPECT_TRUE(item->data.isNil() && item->storeData.isNil());
    EXPECT_TRUE(item->isType(data::db::DBTypes::FOOD));
    EXPECT_FALSE(db->getById("nosuch", "food"));
    EXPECT_TRUE(db->getById("fdgrapes")) << "no table named: any loaded one";
    EXPECT_EQ(db->getRecord("fdgrapes")["cost"], Value(5));

    // Counting does not load: a table that is not in memory counts as 0.
    EXPECT_EQ(db->numItemsInDatabase("books"), 0u);
    db->load(Value("books"));
    EXPECT_EQ(db->numItemsInDatabase("books"), 8u) << "six books of the store and two a badge gives";
    // Each row names an id and optionally its table. Unknown ids are dropped without a
    // placeholder, so three rows give two items and result positions need not match row positions.
    // The 2 on the grapes does not produce two items.
    auto found = db->getItems(arr({arr({"bkcosmic", "books", 1}), arr({"nosuch"}), arr({"fdgrapes", "food", 2})}));
    EXPECT_EQ(ids(found), (std::vector<std::string>{"bkcosmic", "fdgrapes"}));
    // The table argument restricts rows that name none: bkcosmic is in the loaded books table, yet
    // looking in food finds nothing.
    EXPECT_TRUE(db->getItems(arr({arr({"bkcosmic"})}), "food").empty());
}

TEST_F(DbManagerTest, LoadDatabaseForIdReportsWhatItLoaded) {
    // loadedName is the table the call had to bring in, and foundIn the table holding the id. They
    // differ when the table was already in memory: then nothing is reported as loaded but foundIn
    // is still set.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        const char* id;
        const char* table;
        std::string loadedName, foundIn;
    };
    // A named table beats the prefix: fdhotchocolate is found in sleep despite its fd. It is also
    // binding: htpartyhat asked for in food fails instead of falling back to clothes.
    const std::vector<Case> cases = {
        {"prefix table already loaded", {"food"}, "fdtangelo", "", "", "food"},
        {"found through its prefix", {}, "fdtangelo", "", "food", "food"},
        {"named table whose prefix misleads", {}, "fdhotchocolate", "sleep", "sleep", "sleep"},
        {"named table loaded", {"medicine"}, "mdblanky", "medicine", "", "medicine"},
        {"no table named, loaded one holds it", {"store"}, "PZ_PID_Tickets", "", "", "store"},
        {"store products by their prefix", {}, "PZ_PID_Tickets", "", "store", "store"},
        {"clothes by prefix", {}, "htpartyhat", "", "clothes", "clothes"},
        {"eyes need their table named", {}, "iNormal", "clothes", "clothes", "clothes"},
        {"tutorial step", {}, "cltutorialsponge", "", "tutorial", "tutorial"},
        {"no prefix names the spells", {}, "spballofspiders", "", "spells", "spells"},
        {"wrong table named", {}, "htpartyhat", "food", "", ""},
        {"unknown id leaves nothing loaded", {"food"}, "nosuchitem", "", "", ""},
        {"a table loaded before stays loaded", {"medicine", "food"}, "nosuchitem", "", "", ""},
        {"unknown table", {}, "fdgrapes", "pantry", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the same empty state, so tables left by the previous one cannot
        // hide a load.
        db->unloadAll();
        db->load(c.before);
        auto r = db->loadDatabaseForId(c.id, c.table);
        EXPECT_EQ(r.loaded, c.loadedName);
        EXPECT_EQ(r.table, c.foundIn);
        EXPECT_EQ(r.def.isTable(), !c.foundIn.empty());
        if (r.def.isTable()) {
            EXPECT_EQ(r.def["id"].str(), c.id);
        }
        // What must remain is the earlier tables plus the one reported as loaded. Sorting matches
        // loaded(): medicine, food is compared as food, medicine.
        std::vector<std::string> expect = c.before;
        if (!c.loadedName.empty()) expect.push_back(c.loadedName);
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(loaded(), expect) << "tables loaded only to look are unloaded again, tables loaded before stay";
    }
    // The cases above already looked for nosuchitem, so an old line could otherwise satisfy this
    // check.
    lines.clear();
    db->loadDatabaseForId("nosuchitem");
    EXPECT_TRUE(logged("ERROR: Unable to load item nosuchitem"));
    // This picks a table name from the id alone, without a manager, and does not confirm that the
    // table holds it. It answers medicine for the tickets that loadDatabaseForId finds in store,
    // and medicine again for an id it does not recognise.
    EXPECT_EQ(dbmanager::loadItemDatabaseForItem("PZ_PID_Tickets"), "medicine");
    EXPECT_EQ(dbmanager::loadItemDatabaseForItem("stsparklesticker"), "clothes");
    EXPECT_EQ(dbmanager::loadItemDatabaseForItem("x"), "medicine");
}

TEST_F(DbManagerTest, TypeQueries) {
    db->load(arr({"food", "clothes", "tutorial"}));
    std::vector<Value> out;
    lines.clear();
    EXPECT_FALSE(db->tables["food"]->getByType(data::db::DBTypes::HAT, out)) << "no hat in the food table";
    EXPECT_TRUE(out.empty());
    // The clothes table's hats in its order: the two of the shop first, then the fashion game's.
    auto hats = db->getByType(data::db::DBTypes::HAT);
    const auto hatIds = ids(hats);
    // Guards begin() + 2 below, which would run past the end of a shorter list.
    ASSERT_GE(hatIds.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(hatIds.begin(), hatIds.begin() + 2), (std::vector<std::string>{"htpartyhat", "htpumpkinhat"}));
    // Types are bit masks, so membership is tested with & and not with equality.
    for (const auto& h : hats) EXPECT_TRUE(data::db::DBTypes::of(h->def["type"]) & data::db::DBTypes::HAT) << h->id;
    auto eyes = db->getRecordsByType(data::db::DBTypes::EYES);
    EXPECT_EQ(eyes.size(), 14u);  // the eyes of the thirteen egg types and of the tutorial egg
    // A table built by hand with a name and data but no type of its own. A type query on it fails
    // and logs, even though its one record has type 1.
    auto bare = data::db::dbTable::create(tbl({{"name", "x"}, {"data", tbl({{"a", tbl({{"id", "a"}, {"type", 1}})}})}}));
    EXPECT_FALSE(bare->getByType(1, out));
    EXPECT_TRUE(logged("ERROR: Invalid database type"));

    // The text form puts a separator after the last name as well.
    EXPECT_EQ(dbmanager::getTypeNamesText(data::db::DBTypes::FOOD | data::db::DBTypes::BOOKS), "food, books, ");
    EXPECT_EQ(dbmanager::getTypeNames(data::db::DBTypes::CHARMS), std::vector<std::string>{"charms"});
    EXPECT_TRUE(dbmanager::getTypeNames(0).empty());
}

TEST_F(DbManagerTest, GetByNamesJoinsInventoryAndStock) {
    db->load(arr({"food", "clothes", "tutorial"}));
    // Names match whatever their case: FOOD here, hat in lower case below.
    auto foods = db->getByNames(Value("FOOD"));
    EXPECT_EQ(foods.size(), 20u) << "twelve foods, the six creature gift foods, a badge's boba and the tutorial apple";
    auto hats = db->getByNames(arr({"hat", "EYEWEAR"}));
    const auto hatIds = ids(hats);
    ASSERT_GE(hatIds.size(), 3u);
    // The eyewear stands between two hats, so results follow the table's order and are not grouped
    // by the name asked for.
    EXPECT_EQ(std::vector<std::string>(hatIds.begin(), hatIds.begin() + 3), (std::vector<std::string>{"htpartyhat", "eystarshades", "htpumpkinhat"}));
    for (const auto& id : hatIds) EXPECT_TRUE(id.rfind("ht", 0) == 0 || id.rfind("ey", 0) == 0) << id;
    EXPECT_TRUE(db->getByNames(Value("nothing")).empty());

    // Inventory rows are id, table, count, uses, indexed from 1. The duplicates are deliberate:
    // for grapes the first inventory row wins, while for starfruit the last stock row does.
    Value inv = arr({arr({"fdwatermelon", "food", 1, 8}), arr({"htpartyhat", "clothes", 0, 1}),
                     arr({"fdgrapes", "food", 2, 5}), arr({"fdtangelo", "food", 3, 4}), arr({"fdgrapes", "food", 9, 1})});
    Value stock = arr({arr({"fdstarfruit", "food", 2}), arr({"fdstarfruit", "food", 1})});
    auto items = db->getByNames(arr({"FOOD", "CLOTHES"}), inv, stock);
    for (const auto& i : items) {
        if (i->id == "fdwatermelon") {
            EXPECT_TRUE(i->owns());
            EXPECT_EQ(i->data, inv[1]) << "joined with the very entry";
        } else if (i->id == "htpartyhat") {
            EXPECT_FALSE(i->owns()) << "count 0";
        } else if (i->id == "fdgrapes") {
            EXPECT_EQ(i->data, inv[3]) << "the first entry of an id";
        } else if (i->id == "fdstarfruit") {
            EXPECT_EQ(i->stock(), 1) << "the last stock entry of an id";
            EXPECT_FALSE(i->owns());
        } else if (i->id != "fdtangelo") {
            // Items in neither list are still returned, just unjoined. The tangelo is exempt
            // because it has an inventory row, checked below.
            EXPECT_TRUE(i->data.isNil());
            EXPECT_TRUE(i->storeData.isNil());
        }
    }
    // The join rewrote the caller's own row: 5 uses at 2 an item are two full rounds and 1 left,
    // so count 2 becomes 4.
    EXPECT_EQ(platform::jsonEncode(inv[3]), "[\"fdgrapes\",\"food\",4,1]") << "uses 2: surplus uses fold into the count";
    EXPECT_EQ(platform::jsonEncode(inv[4]), "[\"fdtangelo\",\"food\",3,1]") << "no uses: the entry gets 1";
}

TEST_F(DbManagerTest, JoiningAnEntryNormalisesItsUses) {
    struct Case {
        const char* what;
        Value def;
        Value count, uses;
        // Doubles, because the largest expected count, 5e14, does not fit a 32-bit int.
        double wantCount, wantUses;
    };
    // Uses end between 1 and the definition's number, never 0. With 3 uses an item, 8 leaves 2
    // after two rounds and 9 leaves 3, both raising the count from 1 to 3. A definition with one
    // use or none sets uses to 1 and leaves the count alone.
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
        // entry and the item share one table, which is how the changes made by setData can be read
        // back from entry.
        Value entry = arr({"x", "food", c.count, c.uses});
        item->setData(entry);
        EXPECT_EQ(entry[3].toNumber(), c.wantCount);
        EXPECT_EQ(entry[4].toNumber(), c.wantUses);
    }
}

TEST_F(DbManagerTest, TheProcessWideDatabase) {
    auto a = dbmanager::instance();
    EXPECT_EQ(dbmanager::instance(), a);
    dbmanager::setInstance(db);
    EXPECT_EQ(dbmanager::instance(), db);
    // Clearing makes the next instance() call return a different manager, and keeps this test's db
    // from staying behind as the shared one.
    dbmanager::setInstance(nullptr);
    EXPECT_NE(dbmanager::instance(), db);
}
