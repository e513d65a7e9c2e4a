// The store constants, the cost table and the shop floors as shipped and as downloads may change them.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "game/data/db/dbTable.h"
#include "game/data/store/storedata.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

using namespace platform;
namespace sd = data::storedata;

namespace {

// Checks store prices, house sales, yard limits and shop floors, first against the shipped data
// and then against values put in at run time. The fixture resets the store data before and after
// each test and drops the prepared db tables before it, so a price or floor set by one test does
// not reach the next. The tests read through the sd functions, write to the cost table or hand
// over a module with setLoaded, and read again to see what was accepted.
struct StoreDataTest : testdata::DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        sd::reset();
        data::db::dbTable::resetPrepared();
    }
    void TearDown() override {
        sd::reset();
        DataFixture::TearDown();
    }
    // Turns a calendar date in the machine's own time zone into seconds. std::tm counts years from
    // 1900 and months from 0, so 2019, 12, 31 is stored as 119, 11, 31.
    static double localTime(int y, int mo, int d, int h = 12) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        // A negative flag lets mktime work out whether daylight saving time applies on that date;
        // a fixed 0 would shift summer dates by an hour where it does.
        t.tm_isdst = -1;
        return static_cast<double>(std::mktime(&t));
    }
};

}  // namespace

TEST_F(StoreDataTest, BasketPricesAndCosts) {
    struct Case {
        int basket;
        bool priced;
        double amount;
        const char* currency;
    };
    // Basket 1 costs 0 and still has a price, which is not the same as baskets 7 and 0, which have
    // none.
    for (const Case& c : std::vector<Case>{{1, true, 0, "coins"},
                                           {2, true, 25, "charms"},
                                           {3, true, 50, "charms"},
                                           {6, true, 5000, "charms"},
                                           {7, false, 0, ""},
                                           {0, false, 0, ""}}) {
        auto p = sd::basketPrice(c.basket);
        ASSERT_EQ(p.has_value(), c.priced) << c.basket;
        if (!p) continue;
        EXPECT_EQ(p->amount, c.amount) << c.basket;
        EXPECT_EQ(p->currency, c.currency) << c.basket;
    }
    EXPECT_EQ(sd::cost("NESTARA_DR_VACCINE_PRICE"), 1000);
    EXPECT_EQ(sd::cost("priceCheapestEgg"), 1);
    EXPECT_FALSE(sd::cost("nosuchprice"));

    // A basket whose currency is missing counts as coins; a price that cannot be right is none.
    Value costs = sd::costTable();
    // The Value refers to the cost table itself, so prices set through it are what basketPrice
    // reads next.
    costs.set("priceBasket9", 40);
    costs.set("priceBasket8", -3);
    EXPECT_EQ(sd::basketPrice(9)->currency, "coins");
    EXPECT_FALSE(sd::basketPrice(8));
}

TEST_F(StoreDataTest, HouseSaleWindow) {
    Value castle = data::db::dbTable::load("store")->get("PZ_PID_EnchantedCastle");
    Value haunted = data::db::dbTable::load("store")->get("PZ_PID_HauntedHouse");
    struct Case {
        Value product;
        double when;
        double charms;
        int discount;
    };
    // The discount is the percentage off the full price: 1800 of 6000 is 70 off, 1400 of 4000 is
    // 65 off. Dates before and after the castle's sale give the full price again.
    for (const Case& c : std::vector<Case>{{castle, localTime(2019, 12, 31), 1800, 70},
                                           {castle, localTime(2020, 1, 2), 6000, 0},
                                           {castle, localTime(2015, 12, 31), 6000, 0},
                                           {haunted, localTime(2018, 6, 1), 1400, 65},
                                           {haunted, localTime(2016, 1, 1, 0), 4000, 0}}) {
        auto p = sd::housePrice(c.product, c.when);
        EXPECT_EQ(p.charms, c.charms) << c.product["id"].str() << " " << c.when;
        EXPECT_EQ(p.discount, c.discount) << c.product["id"].str() << " " << c.when;
    }
    // A product without a sale is priced by its charms.
    EXPECT_EQ(sd::housePrice(tbl({{"charms", 25}}), localTime(2019, 1, 1)).charms, 25);
}

TEST_F(StoreDataTest, Yards) {
    EXPECT_EQ(sd::maxBackyardExpansions(), 12);
    // The argument counts the free yard too: 12 is the free one and eleven bought, so one more may
    // be sold, while 13 has reached the maximum.
    EXPECT_TRUE(sd::offersYard(1)) << "only the free yard";
    EXPECT_TRUE(sd::offersYard(12));
    EXPECT_FALSE(sd::offersYard(13)) << "twelve bought";

    // Downloaded constants that cannot be right leave the shipped count.
    sd::reset();
    modules().setLoaded(sd::kModule, tbl({{"version", 2}, {"MAX_BACKYARD_EXPANSIONS", -4}}));
    EXPECT_EQ(sd::maxBackyardExpansions(), 12);
    EXPECT_TRUE(logged("MAX_BACKYARD_EXPANSIONS"));
}

TEST_F(StoreDataTest, Floors) {
    // The shipped floors sell what the item tables price; the web shop's floor among them.
    auto keeper = sd::floors(sd::kShopKeeperFloors);
    // An assertion, because keeper[3] is read below and would run past the end of a shorter list.
    ASSERT_EQ(keeper.size(), 5u);
    std::vector<std::string> shipped;
    for (const auto& f : keeper) {
        shipped.push_back(f.tab);
        EXPECT_EQ(f.db, std::vector<std::string>{f.tab}) << f.tab;
    }
    EXPECT_EQ(shipped, (std::vector<std::string>{"food", "clothes", "hygene", "merchandise", "medicine"}));
    EXPECT_EQ(keeper[3].floorpos, 4);
    auto spells = sd::floors(sd::kSpellFloors);
    ASSERT_EQ(spells.size(), 1u);
    EXPECT_EQ(spells[0].tab, "spells");
    EXPECT_EQ(spells[0].floorpos, 1);

    // Downloaded floors: tabs by floorpos, those without after, then by tab; bad floors left out.
    Value more = jsonDecode(R"({"version": 2, "floors": [
        {"db": ["toys"], "tab": "toys"},
        {"db": ["food", "books"], "floorpos": 2, "tab": "food"},
        {"db": ["hygene"], "tab": "bath"},
        {"db": ["food"], "floorpos": 2, "tab": "drinks"},
        {"db": "food", "floorpos": 1, "tab": "bad"},
        {"db": ["food"], "floorpos": "first", "tab": "bad"},
        {"db": ["food"], "floorpos": 0},
        7,
        {"db": ["clothes"], "floorpos": -1, "tab": "hats"}]})");
    ASSERT_TRUE(more.isTable());
    modules().setLoaded("data.testfloors", more);
    auto got = sd::floors("data.testfloors");
    std::vector<std::string> tabs;
    for (const auto& f : got) tabs.push_back(f.tab);
    // Traced: hats has -1, drinks and food share 2 and go by name, bath and toys have no floorpos
    // and go by name.
    EXPECT_EQ(tabs, (std::vector<std::string>{"hats", "drinks", "food", "bath", "toys"}));
    // The four are the db that is no list, the floorpos that is text, the entry without a tab and
    // the bare 7.
    EXPECT_EQ(loggedCount("left out"), 4u);
    // Tables follow the order of the floors and repeats are dropped: drinks already brings food,
    // so the food floor adds just books.
    EXPECT_EQ(sd::floorTables(got), (std::vector<std::string>{"clothes", "food", "books", "hygene", "toys"}));

    EXPECT_TRUE(sd::floors("data.nosuchfloors").empty());
}
