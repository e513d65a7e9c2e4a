/*
 * Checks the item type bits, the shipped item tables and the merging of downloaded JSON over them.
 * A type is a 32-bit mask, and the same masks appear in a table's meta, in its records and in
 * searches by type. The table tests run in a temporary data folder: a test writes a download there
 * first, then loads the table and looks at the merged records and the log. Loaded tables are
 * cached, so a test that tries a second download resets the modules and the prepared tables in
 * between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "game/data/items/dbmanager.h"
#include "game/data/data_fixture.h"
#include "game/data/db/DBTypes.h"
#include "game/data/db/dbTable.h"
#include "game/data/foodcategories.h"
#include "game/data/store/storedata.h"
#include "game/util/require.h"
#include "game/util/time/timestamp.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

using namespace platform;
using data::db::DBTypes;
using data::db::dbTable;

TEST(DBTypesTest, NamesAndBits) {
    struct Case {
        const char* name;
        uint32_t bit;
    };
    // Names match in either case, and an unknown or empty name gives 0 rather than an error.
    // CHARMS is the top bit, 1 << 31 = 2147483648, which does not fit a signed 32-bit integer.
    const std::vector<Case> cases = {
        {"FOOD", 1u},          {"MEDICINE", 32u},     {"CLOTHES", 128u},  {"STICKER", 256u},
        {"STORE", 1u << 21},   {"EGG", 1u << 22},     {"PROMO", 1u << 29}, {"CHARMS", 2147483648u},
        {"store", 1u << 21},   {"Hygene", 16u},       {"NOPE", 0u},       {"", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(DBTypes::bit(c.name), c.bit) << c.name;
    // FOOD gives 1 and books 2, together 3; the unknown name and the number 5 add nothing.
    EXPECT_EQ(DBTypes::mask(arr({"FOOD", "books", "nothing", 5})), 3u);
    EXPECT_EQ(DBTypes::mask(Value("CHARMS")), 2147483648u);
    // The top bit and the lowest together: the value must pass from a double to an unsigned mask
    // without loss. Accepted numbers end at 4294967295, so 4294967296 below gives 0.
    EXPECT_EQ(DBTypes::of(Value(2147483648.0 + 1)), 2147483649u);
    EXPECT_EQ(DBTypes::of(Value("1")), 0u);
    EXPECT_EQ(DBTypes::of(Value(1.5)), 0u) << "a type is a whole number";
    EXPECT_EQ(DBTypes::of(Value(-1)), 0u);
    EXPECT_EQ(DBTypes::of(Value(4294967296.0)), 0u);
    EXPECT_EQ(DBTypes::ALL, 4294967295u);
    // 1048627 is 1048576 + 32 + 16 + 2 + 1, so bits 20, 5, 4, 1 and 0.
    EXPECT_EQ(DBTypes::DRAGGABLE, 1048627u);
}

TEST(DBTypesTest, NameTexts) {
    EXPECT_EQ(DBTypes::ValuesToNames(0), "");
    // A space goes before each name, the first included, so the text for a single type also starts
    // with one.
    EXPECT_EQ(DBTypes::ValuesToNames(DBTypes::FOOD), " food");
    EXPECT_EQ(DBTypes::ValuesToNames(DBTypes::CLOTHES | DBTypes::ONSIE), " clothes onsie");
    EXPECT_EQ(DBTypes::ValuesToNames(1u << 30), "") << "the reserved bit has no name";
    struct Case {
        const char* text;
        uint32_t mask;
    };
    // The text is split at spaces, tabs and line breaks, and only whole words count: "foods" gives
    // 0 although it starts with a name. In the first case 1 and 16 make 17, and "bogus" adds
    // nothing.
    const std::vector<Case> cases = {
        {"Food hygene bogus", 17},  {"", 0},   {"  \tSTORE\n egg ", (1u << 21) | (1u << 22)},
        {"charms", 2147483648u},    {"foods", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DBTypes::NamesToValue(c.text), c.mask) << c.text;
    EXPECT_EQ(DBTypes::NAMEVALUES().at("hygene"), 16u);
    // One name for each of the 32 bits except the reserved bit 30.
    EXPECT_EQ(DBTypes::NAMEVALUES().size(), 31u);
    // Every value's name leads back to the value.
    for (const auto& [bit, name] : DBTypes::VALUENAMES()) EXPECT_EQ(DBTypes::NamesToValue(name), bit) << name;
}

namespace {

// Gives each test an empty data folder of its own and makes the platform read from it. The
// prepared tables are reset on both sides, so a table merged with one test's download is not met
// by the next.
struct ItemTablesTest : testdata::DataFixture {
    std::string root;
    void SetUp() override {
        DataFixture::SetUp();
        dbTable::resetPrepared();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("hw-items-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root + "/data");
        platform::setDataDir(root);
    }
    void TearDown() override {
        // The platform's folders are set back before the temporary one is deleted, so the data
        // folder does not point at a path that is gone.
        platform::resetFolders();
        std::filesystem::remove_all(root);
        dbTable::resetPrepared();
        DataFixture::TearDown();
    }
    // Call this before the table is loaded, since the file is merged in at load. The assertion
    // ends only this helper: after a failed write the test itself runs on.
    void download(const std::string& name, const std::string& json) {
        ASSERT_TRUE(platform::writeFile(root + "/data/" + name + ".json", json));
    }
};

}  // namespace

// Every shipped table loads, names its items by their own ids and types them with known bits that
// its meta types declare.
TEST_F(ItemTablesTest, ShippedTablesAreWellFormed) {
    uint32_t known = 0;
    // Sets each bit except the reserved bit 30, so a record that uses that bit fails the check
    // below.
    for (uint32_t b = 0; b < 32; ++b) known |= b == 30 ? 0 : (1u << b);
    std::set<std::string> ids;
    for (const auto& name : comps::dbmanager::tableNames()) {
        SCOPED_TRACE(name);
        // These two are listed as tables but have no module to load, so only that is checked.
        if (name == "crafting" || name == "furnishings") {
            EXPECT_FALSE(dbTable::isModuleAvailable(name));
            continue;
        }
        auto t = dbTable::load(name);
        ASSERT_TRUE(t);
        ASSERT_TRUE(DBTypes::validType(t->meta["types"]));
        uint32_t declared = DBTypes::of(t->meta["types"]);
        t->data.table()->forEach([&](const Value& id, const Value& def) {
            EXPECT_EQ(def["id"], id);
            // The set lives across the whole loop over tables, so an id used in two different
            // tables fails here too.
            EXPECT_TRUE(ids.insert(id.str()).second) << "one id, one table: " << id.str();
            uint32_t type = DBTypes::of(def["type"]);
            EXPECT_NE(type, 0u) << id.str();
            EXPECT_EQ(type & ~known, 0u) << id.str();
            // What remains after masking out the declared bits is foreign to the table: if it
            // declares 32 and a record has 33, then 1 is left over.
            EXPECT_EQ(type & ~declared, 0u) << id.str() << ": a type the table does not declare";
            EXPECT_TRUE(def["coins"].isNil() || name == "store") << id.str() << ": item prices are cost";
            // Each of these fields may be absent, but one that is present must be a number and not
            // negative.
            for (const char* f : {"cost", "charms", "stock", "restock", "uses", "durability"}) {
                if (!def[f].isNil()) {
                    EXPECT_TRUE(def[f].isNumber() && def[f].toNumber() >= 0) << id.str() << "." << f;
                }
            }
            // Slots come in two forms, a single number or a list; of a list only the first entry
            // is checked.
            if (def["slots"].isTable()) {
                EXPECT_TRUE(def["slots"][1].isNumber()) << id.str();
            } else if (!def["slots"].isNil()) {
                EXPECT_TRUE(def["slots"].isNumber()) << id.str() << ": slots are numbers";
            }
            // The id alone finds its table (the prefix rule, or the walk for those it misses).
            if (name != "store") {
                // A new manager for each id, so the answer cannot come from what a manager kept
                // from an earlier lookup.
                auto db = comps::dbmanager::create();
                auto r = db->loadDatabaseForId(id.str());
                EXPECT_EQ(r.table, name) << id.str();
            }
            if (name == "store") {
                EXPECT_EQ(id.str().rfind("PZ_PID_", 0), 0u);
            }
        });
    }
    struct Count {
        const char* table;
        size_t n;
    };
    // A count of 0 still needs a table that loads: toys and merchandise have no items, but load
    // must not return null for them.
    for (const auto& c : std::vector<Count>{{"medicine", 11}, {"sleep", 3}, {"spells", 3}, {"tutorial", 2},
                                            {"toys", 0}, {"merchandise", 0}, {"store", 33}, {"books", 8}})
        EXPECT_EQ(dbTable::load(c.table)->size(), c.n) << c.table;
    EXPECT_FALSE(dbTable::load("nosuchtable"));
    EXPECT_TRUE(logged("ERROR: Database module data.db.db_nosuchtable not found!"));
    // Unlike load, which gives null for an unknown name, create gives an object that can be asked
    // and answers with nothing.
    auto none = dbTable::create(tbl({{"file", "db_nosuchtable"}}));
    EXPECT_EQ(none->size(), 0u) << "the table exists without data";
    std::vector<Value> found;
    EXPECT_FALSE(none->getByType(DBTypes::ALL, found));
    EXPECT_TRUE(none->get("fdgrapes").isNil());
}

TEST_F(ItemTablesTest, FacesStoreAndCostTable) {
    auto clothes = dbTable::load("clothes");
    const char* types[] = {"Normal", "Sprout", "Ember",  "Coral",   "Shadow",  "Golden", "Galaxy",
                           "Sugar",  "Sundae", "Fossil", "Circuit", "Rainbow", "Pixie"};
    // Eyes and mouths of one type share a position in the list: Ember at 2 has eyes "iEmber" with
    // index 3 and mouth "mEmber" with index 503. The two number ranges stay apart, so one lookup
    // can serve both.
    for (int i = 0; i < 13; ++i) {
        std::string eyes = std::string("i") + types[i], mouth = std::string("m") + types[i];
        EXPECT_EQ(clothes->get(eyes)["index"], Value(i + 1)) << eyes;
        EXPECT_EQ(clothes->get(mouth)["index"], Value(501 + i)) << mouth;
        EXPECT_EQ(clothes->lookup.get(Value(i + 1)), Value(eyes)) << "the lookup names each index's id";
        EXPECT_EQ(clothes->lookup.get(Value(501 + i)), Value(mouth));
        EXPECT_EQ(clothes->get(eyes)["slots"], Value(8));
        EXPECT_EQ(clothes->get(mouth)["slots"], Value(9));
    }
    auto store = dbTable::load("store");
    struct Price {
        const char* id;
        const char* currency;
        double price;
    };
    // The middle column is the field that holds the price, so it also says which currency the
    // product is sold for.
    const std::vector<Price> prices = {
        {"PZ_PID_Normal", "cost", 0},           {"PZ_PID_Sprout", "cost", 1000},      {"PZ_PID_Rainbow", "cost", 20000},
        {"PZ_PID_Golden", "charms", 1000},      {"PZ_PID_House1Yard12", "charms", 300}, {"PZ_PID_Tickets", "charms", 5},
        {"PZ_PID_EnchantedCastle", "charms", 6000}, {"PZ_PID_CastleReduced", "charms", 100000},
    };
    for (const auto& p : prices) EXPECT_EQ(store->get(p.id)[p.currency], Value(p.price)) << p.id;
    EXPECT_TRUE(store->get("PZ_PID_Tickets")["src"].isNil());
    EXPECT_EQ(store->get("PZ_PID_Tickets")["ticketCount"], Value(10));
    // The cost map sits beside the records in the same module. A basket's price and currency are
    // two keys with the same number at the end, and the numbers stop at 6.
    Value cost = store->module["cost"];
    EXPECT_EQ(cost["priceBasket1"], Value(0));
    EXPECT_EQ(cost["priceTypeBasket1"], Value("coins"));
    EXPECT_EQ(cost["priceBasket6"], Value(5000));
    EXPECT_EQ(cost["priceTypeBasket6"], Value("charms"));
    EXPECT_TRUE(cost["priceBasket7"].isNil());
    EXPECT_EQ(cost["NESTARA_DR_VACCINE_PRICE"], Value(1000));
    // The offer window is stamped on the shared record.
    Value promo = store->get("PZ_PID_VuvirEzuPromo");
    // The dates are expected as timestamps in seconds, and the end is the last second of its day,
    // so the 27th belongs to the offer.
    EXPECT_EQ(promo["startDateOS"].toNumber(), util::makeTimeStamp(Value("2014-03-25T00:00:00Z")));
    EXPECT_EQ(promo["endDateOS"].toNumber(), util::makeTimeStamp(Value("2014-03-27T23:59:59Z")));
    EXPECT_TRUE(store->get("PZ_PID_Normal")["startDateOS"].isNil()) << "no dates, no stamps";
}

// The store sells exactly its kinds of products, and every food's categories come from the one list
// eggs draw their likes from (a category outside it could never be liked or disliked).
TEST_F(ItemTablesTest, StoreKindsAndFoodCategories) {
    struct Kind {
        uint32_t bit;
        size_t n;
    };
    auto store = dbTable::load("store");
    // The counts add up to 33, the size of the store table. As each row must also have exactly the
    // store bit and its own kind's bit, no product can have two kinds or none of these.
    for (const auto& k : std::vector<Kind>{{DBTypes::EGG, 13},
                                           {DBTypes::YARDS, 12},
                                           {DBTypes::HOUSE, 2},
                                           {DBTypes::POTION, 4},
                                           {DBTypes::PROMO, 2}}) {
        std::vector<Value> rows;
        // The search finds rows that have this bit among others; the comparison below then demands
        // that the store bit is the only other one.
        store->getByType(k.bit, rows);
        EXPECT_EQ(rows.size(), k.n) << DBTypes::ValuesToNames(k.bit);
        for (const auto& r : rows) {
            EXPECT_EQ(DBTypes::of(r["type"]), DBTypes::STORE | k.bit) << r["id"].str();
            EXPECT_TRUE(r["ispackitem"].truthy()) << r["id"].str();
        }
    }
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(store->get("PZ_PID_House1Yard" + std::to_string(n))["charms"], Value(25 * n)) << n;
    for (const char* house : {"PZ_PID_EnchantedCastle", "PZ_PID_HauntedHouse"}) {
        Value r = store->get(house);
        EXPECT_EQ(r["group"], Value("house")) << house;
        // The sale price equals the normal one, so both fields have to change together.
        EXPECT_EQ(r["sale"]["price"], r["charms"]) << house;
    }

    const auto names = data::foodcategories::list();
    // Comparing the vectors checks the order as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"red", "green", "yellow", "blue", "pink", "purple", "orange",
                                               "vegetable", "fruit", "meat", "starch", "sweets", "dairy"}));
    auto food = dbTable::load("food");
    food->data.table()->forEach([&](const Value& id, const Value& def) {
        // Inside the lambda a failed assertion leaves only this call, so the walk goes on with the
        // next food.
        ASSERT_TRUE(def["categories"].isTable()) << id.str();
        // The categories are the keys of the map; the values are ignored.
        def["categories"].table()->forEach([&](const Value& c, const Value&) {
            EXPECT_TRUE(data::foodcategories::isCategory(c.toString())) << id.str() << ": " << c.toString();
        });
    });
}

// A download of the cost table is outside input like the records: a damaged price or currency keeps
// the shipped one (a basket sold in the wrong currency, or for a negative price, would move money
// wrongly).
TEST_F(ItemTablesTest, ABadCostTableDownloadKeepsTheShippedPrices) {
    // Bad and good values are mixed on purpose, because each key is judged alone: the price 10 for
    // basket 5 and the speed-up cost must come through beside the refused ones.
    download("db_store", R"({"version": 2, "cost": {"priceBasket2": -25, "priceTypeBasket3": "gems",
        "priceTypeBasket4": "Charms", "NESTARA_DR_VACCINE_PRICE": "free", "priceBasket5": 10,
        "CRITTER_SPEED_UP_COST": 2}})");
    struct Case {
        int basket;
        double amount;
        const char* currency;
    };
    // Basket 2 keeps 25 instead of -25, and basket 3 keeps charms instead of the unknown "gems".
    // Basket 4 must answer with lower-case "charms" although the download spells it with a
    // capital. Basket 1 is not in the download at all.
    for (const auto& c : std::vector<Case>{{2, 25, "charms"}, {3, 50, "charms"}, {4, 5000, "charms"}, {5, 10, "charms"},
                                           {1, 0, "coins"}}) {
        auto p = data::storedata::basketPrice(c.basket);
        ASSERT_TRUE(p) << c.basket;
        EXPECT_EQ(p->amount, c.amount) << c.basket;
        EXPECT_EQ(p->currency, c.currency) << c.basket;
    }
    EXPECT_EQ(data::storedata::cost("NESTARA_DR_VACCINE_PRICE"), std::optional<double>(1000));
    EXPECT_EQ(data::storedata::cost("CRITTER_SPEED_UP_COST"), std::optional<double>(2)) << "a good value comes";
    for (const char* part : {"cost priceBasket2 is no amount", "cost priceTypeBasket3 is no currency",
                             "cost NESTARA_DR_VACCINE_PRICE is no amount"})
        EXPECT_TRUE(logged(part)) << part;

    // A cost table that is no map leaves the shipped one whole.
    platform::modules().reset();
    // Together with the module reset above, this makes the next read load the table afresh;
    // otherwise the cached one would answer and the new file would go unread.
    dbTable::resetPrepared();
    download("db_store", R"({"version": 3, "cost": 5})");
    EXPECT_EQ(data::storedata::basketPrice(6)->amount, 5000);
    EXPECT_TRUE(logged("cost is no map"));
}

TEST_F(ItemTablesTest, ADownloadChangesOnlyWhatItHolds) {
    // One record changes a single field of a shipped food, the other is new and brings a type,
    // which a new record needs to be taken in.
    download("db_food", R"({"version": 2, "data": {"fdgrapes": {"cost": 7},
        "fdkiwi": {"type": 1, "cost": 3, "src": "food"}}})");
    auto food = dbTable::load("food");
    Value grapes = food->get("fdgrapes");
    EXPECT_EQ(grapes["cost"], Value(7));
    EXPECT_EQ(grapes["uses"], Value(2)) << "other fields as shipped";
    EXPECT_EQ(grapes["sheet"], Value("food01"));
    EXPECT_EQ(food->get("fdtangelo")["cost"], Value(5));
    EXPECT_EQ(food->get("fdkiwi")["id"], Value("fdkiwi")) << "a new record gets its id";
    EXPECT_EQ(food->size(), 20u) << "the nineteen shipped foods and the one the download adds";
    // Loaded again (the module is cached): the same merged records, merged once.
    EXPECT_EQ(dbTable::load("food")->get("fdgrapes"), grapes);

    // An older download than the shipped table is not laid over it.
    platform::modules().reset();
    dbTable::resetPrepared();
    // The answer must be the shipped 5: neither this file's 9 nor the 7 from the first download,
    // which went with the reset.
    download("db_food", R"({"version": 1, "data": {"fdgrapes": {"cost": 9}}})");
    EXPECT_EQ(dbTable::load("food")->get("fdgrapes")["cost"], Value(5));
}

TEST_F(ItemTablesTest, BadDownloadsKeepTheShippedValues) {
    // Each record breaks a different rule. Checking goes field by field, so the stock of
    // "mdblanky" is taken although its cost, type and uses are refused.
    download("db_medicine", R"({"version": 5, "meta": {"types": -3}, "data": {
        "mdblanky": {"cost": -100, "type": 1.5, "uses": "lots", "stock": 3},
        "mdenergy": 7,
        "mdnew": {"cost": 10},
        "mdother": {"type": 32, "charms": -1, "cost": 2},
        "mdcoldpack": {"id": "mdsomething", "restock": -5}}})");
    auto med = dbTable::load("medicine");
    Value blanky = med->get("mdblanky");
    EXPECT_EQ(blanky["cost"], Value(100)) << "a negative price keeps the shipped one";
    EXPECT_EQ(blanky["type"], Value(32));
    // The shipped record has no uses to fall back on, so refusing the text leaves the field empty.
    EXPECT_TRUE(blanky["uses"].isNil());
    EXPECT_EQ(blanky["stock"], Value(3)) << "the good field of the record comes";
    EXPECT_TRUE(med->get("mdenergy").isTable()) << "a record that is no map leaves the shipped one";
    EXPECT_EQ(med->get("mdenergy")["charms"], Value(1));
    EXPECT_TRUE(med->get("mdnew").isNil()) << "a new record without a type is left out";
    // This new record has a usable type, so it stays and loses only its negative charms; there is
    // no shipped value to take their place.
    Value other = med->get("mdother");
    ASSERT_TRUE(other.isTable());
    EXPECT_TRUE(other["charms"].isNil());
    EXPECT_EQ(other["cost"], Value(2));
    // The key decides a record's id, so a different id inside the record is refused and the key
    // stays.
    EXPECT_EQ(med->get("mdcoldpack")["id"], Value("mdcoldpack"));
    EXPECT_EQ(med->get("mdcoldpack")["restock"].isNil(), true);
    EXPECT_EQ(med->meta["types"], Value(32));
    for (const char* part : {"cost of \"mdblanky\" is no amount", "type of \"mdblanky\" is no whole number",
                             "record \"mdenergy\" is no map", "new record \"mdnew\" has no usable type",
                             "id of \"mdcoldpack\" differs from its key", "meta.types"})
        EXPECT_TRUE(logged(part)) << part;

    // Amounts that are not finite (a decoder may give them) never pass.
    Value inf = tbl({{"data", tbl({{"mdblanky", tbl({{"durability", std::numeric_limits<double>::infinity()},
                                                     {"cost", std::nan("")}, {"uses", 2}})}})}});
    // The check is called directly because JSON text has no way to write infinity or NaN. It only
    // drops the bad fields and does not fill in shipped values, so just the uses are left.
    Value clean = dbTable::checkOverride(inf, med->data, "medicine");
    EXPECT_EQ(jsonEncode(clean), R"({"data":{"mdblanky":{"uses":2}}})");

    // A download that is not even a map changes nothing.
    platform::modules().reset();
    dbTable::resetPrepared();
    download("db_medicine", R"([1, 2, 3])");
    EXPECT_EQ(dbTable::load("medicine")->get("mdblanky")["cost"], Value(100));
}

TEST_F(ItemTablesTest, ClothesIndexClashesAndDownloadedClothes) {
    // Both types hold the clothes bit: 640 is 512 + 128 and 1152 is 1024 + 128. Index 1001 is
    // already taken by another item, while 2001 goes to the new one.
    download("db_clothes", R"({"version": 3, "data": {
        "htcrown": {"type": 640, "index": 1001, "cost": 50, "slots": 1},
        "hrbraids": {"type": 1152, "index": 2001, "cost": 50, "slots": 2}}})");
    auto clothes = dbTable::load("clothes");
    EXPECT_EQ(clothes->lookup.get(Value(2001)), Value("hrbraids")) << "a downloaded item brings its index";
    EXPECT_TRUE(logged("has index value 1001, that conflicts with item"));
    // One of the two holders of 1001 owns it; the lookup never names a record of another index.
    Value owner = clothes->lookup.get(Value(1001));
    // The test does not fix which item wins, only that the one the lookup names really has index
    // 1001.
    EXPECT_EQ(clothes->get(owner.str())["index"], Value(1001));

    // Clears the lines logged while loading, so the summary searched for below must come from this
    // check.
    lines.clear();
    EXPECT_EQ(dbTable::checkClothingTables(), 0);
    EXPECT_TRUE(logged("Errors found in clothes database: 0"));
}
