#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/data/db/DBTypes.h"
#include "game/data/db/dbTable.h"
#include "game/comps/dbmanager.h"
#include "game/data/data_fixture.h"
#include "platform/core/modules.h"

using namespace platform;
using data::db::DBTypes;

TEST(DBTypesTest, NamesAndBits) {
    struct Case {
        const char* name;
        uint32_t bit;
    };
    const std::vector<Case> cases = {
        {"FOOD", 1u},          {"MEDICINE", 32u},     {"CLOTHES", 128u},  {"STICKER", 256u},
        {"STORE", 1u << 21},   {"EGG", 1u << 22},     {"PROMO", 1u << 29}, {"CHARMS", 2147483648u},
        {"store", 1u << 21},   {"Hygene", 16u},       {"NOPE", 0u},       {"", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(DBTypes::bit(c.name), c.bit) << c.name;
    EXPECT_EQ(DBTypes::mask(arr({"FOOD", "books", "nothing", 5})), 3u);
    EXPECT_EQ(DBTypes::mask(Value("CHARMS")), 2147483648u);
    EXPECT_EQ(DBTypes::of(Value(2147483648.0 + 1)), 2147483649u);
    EXPECT_EQ(DBTypes::of(Value("1")), 0u);
}

namespace {
struct ItemTablesTest : testdata::DataFixture {};
}  // namespace

// Every shipped table loads, names its items by their own ids and types them with known bits.
TEST_F(ItemTablesTest, ShippedTablesAreWellFormed) {
    uint32_t known = 0;
    for (uint32_t b = 0; b < 32; ++b) known |= b == 30 ? 0 : (1u << b);
    std::set<std::string> ids;
    for (const auto& name : comps::dbmanager::tableNames()) {
        SCOPED_TRACE(name);
        auto t = data::db::dbTable::load(name);
        ASSERT_TRUE(t);
        EXPECT_GE(t->data.table()->size(), 3u);
        t->data.table()->forEach([&](const Value& id, const Value& def) {
            EXPECT_EQ(def["id"], id);
            EXPECT_TRUE(ids.insert(id.str()).second) << "one id, one table: " << id.str();
            uint32_t type = DBTypes::of(def["type"]);
            EXPECT_NE(type, 0u) << id.str();
            EXPECT_EQ(type & ~known, 0u) << id.str();
            for (const char* f : {"coins", "charms", "stock", "restock", "uses", "durability"}) {
                if (!def[f].isNil()) {
                    EXPECT_TRUE(def[f].isNumber() && def[f].toNumber() >= 0) << id.str() << "." << f;
                }
            }
            if (name == "store") {
                EXPECT_EQ(id.str().rfind("PZ_PID_", 0), 0u);
            }
        });
    }
    auto store = data::db::dbTable::load("store");
    Value pack = store->get("PZ_PID_HalloweenPack");
    ASSERT_TRUE(pack.isTable());
    EXPECT_TRUE(DBTypes::of(pack["type"]) & DBTypes::PACKS);
    EXPECT_GE(pack.path("contents.unlock.clothes").length(), 1u);
    EXPECT_FALSE(data::db::dbTable::load("nosuchtable"));
}
