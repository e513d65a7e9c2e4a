// The egg info panel's rules for every egg type of the shop: price, sale, lock, pips, buttons.
#include "game/widgets/egginfopanel_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/data/data_fixture.h"
#include "game/data/progressionUnlocks.h"
#include "game/data/stats/stattables.h"
#include "platform/value/json.h"

using platform::Value;
namespace ei = widgets::egginfopanel;

namespace {

// Every test gets the same shopper: 5000 coins, 60 charms, nothing unlocked and no hatching
// progress. A test changes one part of ctx or store and calls describe() again, so the lambdas in
// ctx are the only link between the rules and the data.
struct EggInfoTest : testdata::DataFixture {
    Value store;
    ei::Context ctx;
    void SetUp() override {
        DataFixture::SetUp();
        std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/data/db/db_store.json");
        std::stringstream s;
        s << in.rdbuf();
        store = platform::jsonDecode(s.str())["data"];
        ctx.now = testdata::kNow;
        ctx.coins = 5000;
        ctx.charms = 60;
        // The lookup captures this and reads store when it is called, not when it is set. A test
        // can therefore edit a record after SetUp and the next describe() sees the edit, which the
        // sale and panel tests depend on.
        ctx.storeRecord = [this](const std::string& id) { return store[id.c_str()]; };
        ctx.isItemUnlocked = [](const std::string&) { return false; };
        // An empty Value stands for an unlock with no progress recorded. It counts as 0, so the
        // whole count is still to go.
        ctx.progress = [](const std::string&) { return Value(); };
        ctx.unlocks = data::progressionUnlocks::unlocks();
    }
    void TearDown() override {
        data::progressionUnlocks::reset();
        DataFixture::TearDown();
    }
    // Turns a button list into one string that is easy to compare: {"share", "charmsShop"} gives
    // "share+charmsShop" and an empty list gives "". The order of the buttons is part of the
    // comparison.
    static std::string join(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v) out += (out.empty() ? "" : "+") + s;
        return out;
    }
};

// The egg types held back until enough eggs have hatched, as the game ships them.
struct Unlock {
    // The entry's name in the unlock table, and also the id that ctx.progress is asked with.
    const char* key;
    const char* type;
    // The product the unlock rewards. Owning this id is what frees the egg, as the rainbow check
    // in EveryShopEggType shows.
    const char* product;
    int count;
};
constexpr Unlock kShippedUnlocks[] = {
    {"unlockSproutEgg", "sprout", "PZ_PID_Sprout", 1},   {"unlockCircuitEgg", "circuit", "PZ_PID_Circuit", 3},
    {"unlockEmberEgg", "ember", "PZ_PID_Ember", 6},      {"unlockCoralEgg", "coral", "PZ_PID_Coral", 9},
    {"unlockFossilEgg", "fossil", "PZ_PID_Fossil", 12},  {"unlockRainbowEgg", "rainbow", "PZ_PID_Rainbow", 15},
};

TEST_F(EggInfoTest, ShippedUnlockTableHoldsBackTheHatchingTypes) {
    const Value& table = data::progressionUnlocks::unlocks();
    size_t n = 0;
    // The comma expression counts the entry and then returns true, which lets forEach go on to the
    // next one.
    table.table()->forEach([&](const Value&, const Value&) { return ++n, true; });
    // The loop below only looks up the six known keys, so an extra entry in the shipped table
    // would be noticed here alone.
    EXPECT_EQ(n, std::size(kShippedUnlocks));
    for (const auto& u : kShippedUnlocks) {
        const Value e = table[u.key];
        // Stops the test on a missing key, since the checks below read fields of the entry.
        ASSERT_TRUE(e.isTable()) << u.key;
        EXPECT_EQ(e["event"], Value("evtEggHatched")) << u.key;
        EXPECT_EQ(e["count"], Value(u.count)) << u.key;
        EXPECT_EQ(e["rewards"].length(), 1u) << u.key;
        // Lists in a Value count from 1, so with a length of 1 this is the only reward.
        EXPECT_EQ(e["rewards"][1]["item"], Value(u.product)) << u.key;
    }
}

TEST_F(EggInfoTest, EveryShopEggType) {
    // 5000 coins and 60 charms in the wallet; a new player has hatched nothing, one egg hatched
    // counts towards circuit
    ctx.progress = [](const std::string& u) { return u == "unlockCircuitEgg" ? Value(1) : Value(); };
    struct Case {
        const char* type;
        const char* costType;
        double cost;
        bool locked;
        // The unlock's count less the progress so far: circuit needs 3 and has 1, leaving 2, while
        // sprout needs 1 and has none, leaving 1.
        int remaining;
        const char* buttons;        // as a new player sees them
        const char* buttonsOwned;   // once every unlock is owned
    } cases[] = {
        {"normal", "coins", 0, false, 0, "coins", "coins"},
        {"sprout", "coins", 1000, true, 1, "", "coins"},
        {"circuit", "coins", 3000, true, 2, "", "coins"},
        {"ember", "coins", 5000, true, 6, "", "coins"},  // exactly the wallet
        {"coral", "coins", 10000, true, 9, "", "coinsShop"},
        {"fossil", "coins", 15000, true, 12, "", "coinsShop"},
        {"rainbow", "coins", 20000, true, 15, "", "coinsShop"},
        {"sugar", "charms", 25, false, 0, "charms", "charms"},
        {"sundae", "charms", 50, false, 0, "charms", "charms"},
        {"pixie", "charms", 100, false, 0, "share+charmsShop", "share+charmsShop"},
        {"shadow", "charms", 600, false, 0, "share+charmsShop", "share+charmsShop"},
        {"golden", "charms", 1000, false, 0, "share+charmsShop", "share+charmsShop"},
        {"galaxy", "coins", 0, false, 0, "coins", "coins"},  // no unlock names it
    };
    for (const auto& c : cases) {
        ei::EggInfo e = ei::describe(c.type, ctx);
        EXPECT_EQ(e.costType, c.costType) << c.type;
        EXPECT_EQ(e.cost, c.cost) << c.type;
        EXPECT_EQ(e.locked, c.locked) << c.type;
        // Rows that aren't locked hold a 0 for remaining that is never compared.
        if (c.locked) {
            EXPECT_EQ(e.remaining, c.remaining) << c.type;
        }
        EXPECT_EQ(join(e.buttons), c.buttons) << c.type;
        EXPECT_FALSE(e.onSale) << c.type;
    }
    // With every unlock owned only the wallet decides. Ember costs 5000 against 5000 coins and can
    // still be bought, coral's 10000 turns the button into coinsShop, and pixie's 100 against 60
    // charms keeps share and charmsShop.
    ctx.isItemUnlocked = [](const std::string&) { return true; };
    for (const auto& c : cases) {
        ei::EggInfo e = ei::describe(c.type, ctx);
        EXPECT_FALSE(e.locked) << c.type;
        EXPECT_EQ(join(e.buttons), c.buttonsOwned) << c.type;
    }
    // Ownership is asked by product id, not by egg type or unlock key, and one owned product frees
    // only its own type.
    ctx.isItemUnlocked = [](const std::string& id) { return id == "PZ_PID_Rainbow"; };
    EXPECT_FALSE(ei::describe("rainbow", ctx).locked);
    EXPECT_TRUE(ei::describe("fossil", ctx).locked);
}

TEST_F(EggInfoTest, FreeEggIsFreeWhateverTheWallet) {
    // The free egg overrides both the price and the currency: golden's 1000 charms become 0 coins,
    // and a wallet of 0 coins covers that, so the plain coins button shows instead of coinsShop.
    ctx.freeEgg = true;
    ctx.coins = 0;
    ei::EggInfo e = ei::describe("golden", ctx);
    EXPECT_EQ(e.cost, 0);
    EXPECT_EQ(e.costType, "coins");
    EXPECT_EQ(join(e.buttons), "coins");
    EXPECT_EQ(ei::priceText(0), "FREE_PRICE");  // the text tables aren't loaded here: the key
}

TEST_F(EggInfoTest, SaleWindowAndDiscount) {
    // Writes the sale into the coral record itself. A second call replaces the first sale, so the
    // two windows below never overlap.
    auto sale = [&](const char* start, const char* end, double price) {
        store["PZ_PID_Coral"].set(Value("sale"), platform::tbl({{"startDate", Value(start)}, {"endDate", Value(end)},
                                                                {"salePrice", Value(price)}}));
    };
    platform::engine().clock.setWallSeconds(testdata::kNow);
    // kNow is 2023-11-14 22:13:20 UTC; the test zone is the machine's, so build the stamps from it
    platform::DateRecord d = platform::localDate(testdata::kNow);
    char now[32], later[32];
    std::snprintf(now, sizeof now, "%04d-%02d-%02dT%02d:%02d:%02dZ", d.year, d.month, d.day, d.hour, d.min, d.sec);
    // The same day a year on, at its last second, keeps the end of the window well away from the
    // moment being tested.
    std::snprintf(later, sizeof later, "%04d-%02d-%02dT23:59:59Z", d.year + 1, d.month, d.day);
    // The window includes its start and excludes its end. The same stamp is used for both: as
    // startDate it puts the sale on, as endDate it ends it.
    sale(now, later, 7000);  // starts now: on
    ei::EggInfo e = ei::describe("coral", ctx);
    EXPECT_TRUE(e.onSale);
    EXPECT_EQ(e.cost, 7000);
    // The discount is the part taken off the full price in percent: (10000 - 7000) / 10000 is 30.
    EXPECT_EQ(e.discount, 30);
    sale("2020-01-01T00:00:00Z", now, 7000);  // ends now: over
    EXPECT_FALSE(ei::describe("coral", ctx).onSale);
    // a sale over a full price of 0 shows no discount (and divides by nothing)
    store["PZ_PID_Normal"].set(Value("sale"), platform::tbl({{"startDate", Value("2020-01-01T00:00:00Z")},
                                                             {"endDate", Value(later)}, {"salePrice", Value(0)}}));
    ei::EggInfo n = ei::describe("normal", ctx);
    EXPECT_TRUE(n.onSale);
    EXPECT_EQ(n.discount, 0);
}

TEST_F(EggInfoTest, Pips) {
    // A value is spread over four pips from the left. 2.5 fills two, halves the third and leaves
    // the last empty; anything over 4 shows four whole pips. A rest of 0.5 earns a half pip, but
    // the 0.4 of 1.4 shows nothing.
    struct Case {
        double d;
        const char* pips;
    } cases[] = {{0, "...."}, {2.5, "WWh."}, {4, "WWWW"}, {7, "WWWW"}, {0.5, "h..."}, {1.4, "W..."}};
    for (const auto& c : cases) {
        ei::Pip p[4];
        ei::pipsFor(c.d, p);
        std::string s;
        for (auto x : p) s += x == ei::Pip::Whole ? 'W' : x == ei::Pip::Half ? 'h' : '.';
        EXPECT_EQ(s, c.pips) << c.d;
    }
}

}  // namespace

#include "game/uiservices/egginfopanel.h"
#include "platform/display/display.h"
#include "game/util/l10n.h"
#include "support/display_find.h"

namespace {

TEST_F(EggInfoTest, PanelShowsTheSituationsButtonsAndAdoptsWithItsPrice) {
    platform::display::reset();
    // Sprout and coral would be locked without this. Sugar and golden need no unlock, and rainbow
    // is left locked on purpose.
    ctx.isItemUnlocked = [](const std::string& id) { return id == "PZ_PID_Sprout" || id == "PZ_PID_Coral"; };
    Value list = platform::arr({Value("sprout"), Value("coral"), Value("sugar"), Value("golden"), Value("rainbow")});
    auto panel = widgets::EggInfoPanel::create(platform::tbl({{"eggList", list}, {"eggToBuy", Value("sprout")}}), ctx);
    std::vector<std::pair<std::string, Value>> went;
    // Replaces the navigation with a recorder, so adopt() and gotoStore() can be checked by the
    // view and options they ask for.
    panel->gotoView = [&](const std::string& v, const Value& o) { went.emplace_back(v, o); };
    struct Case {
        const char* type;
        // The panel reports golden's buttons as charmsShop, share, the reverse of the order
        // describe() gives them in.
        std::vector<std::string> buttons;
    } cases[] = {
        {"sprout", {"coins"}}, {"coral", {"coinsShop"}}, {"sugar", {"charms"}},
        {"golden", {"charmsShop", "share"}}, {"rainbow", {}},  // locked: nothing to adopt with
    };
    // The order of the cases matters: rainbow comes last, so the check after the loop can see that
    // a locked type leaves golden as the panel's eggType.
    for (const auto& c : cases) {
        panel->setEggType(c.type);
        EXPECT_EQ(panel->visibleButtons(), c.buttons) << c.type;
    }
    EXPECT_EQ(panel->eggType, "golden") << "a locked type leaves the last price in place";
    panel->setEggType("sprout");
    // The same type again changes nothing: the price it shows stays, even when the store's record
    // it was read from changed meanwhile.
    const std::string product = data::stats::stattables::eggCosts()["sprout"]["product"].toString();
    // 900000 is far beyond the 5000 coins, so if the panel read the record again its button would
    // change to coinsShop as well as its price.
    store[product.c_str()].set("cost", 900000);
    panel->setEggType("sprout");
    EXPECT_EQ(panel->visibleButtons(), std::vector<std::string>{"coins"});
    EXPECT_EQ(panel->cost, 1000);
    // The adoption passes on the cost the panel shows, 1000, and not the 900000 now in the record.
    panel->adopt();
    // The entry is read by index below, so the test must stop here if nothing was recorded.
    ASSERT_EQ(went.size(), 1u);
    EXPECT_EQ(went[0].first, widgets::EggInfoPanel::kAdoptionPen);
    EXPECT_EQ(went[0].second["cost"], Value(1000));
    EXPECT_EQ(went[0].second["costType"], Value("coins"));
    EXPECT_EQ(went[0].second["eggToBuy"], Value("sprout"));
    panel->gotoStore("ccharms");
    EXPECT_EQ(went[1].first, widgets::EggInfoPanel::kStore);
    EXPECT_EQ(went[1].second["category"], Value("ccharms"));
    // Another type and back reads the record anew.
    panel->setEggType("coral");
    panel->setEggType("sprout");
    EXPECT_EQ(panel->cost, 900000);
    EXPECT_EQ(panel->visibleButtons(), std::vector<std::string>{"coinsShop"});
    panel->explicitlyRemoveChildren();
    EXPECT_TRUE(panel->eggList.empty());
    EXPECT_TRUE(panel->lastEggType.empty());
    platform::display::reset();
}

// The hatched box of each type: its line ("Hatched: Golden") clear of the box's border, the
// creatures below the line and inside the box (the line touched the border at the box's top).
TEST_F(EggInfoTest, TheHatchedLineAndItsCreaturesStayInsideTheirBox) {
    platform::display::reset();
    Value list = platform::arr({Value("golden"), Value("normal")});
    auto panel = widgets::EggInfoPanel::create(platform::tbl({{"eggList", list}, {"eggToBuy", Value("golden")}}), ctx);
    constexpr double kBorder = 10;  // the box's drawn rim, with a little air
    for (const char* type : {"golden", "normal"}) {
        SCOPED_TRACE(type);
        panel->setEggType(type);
        const std::string line = util::format(L("ADOPTION_HATCHED_CREATURES"), {Value(L(std::string(type) + "EggType"))});
        platform::TextObject* shown = testsupport::findText(panel->ui, line);
        ASSERT_TRUE(shown) << line;
        auto set = shown->parent();
        auto creatures = set ? set->parent() : nullptr;
        ASSERT_TRUE(creatures && creatures->numChildren() > 0);
        // Children count from 1 here, and the check above makes sure that there is a first one.
        // The line sits in a set along with the creatures, and the box is a sibling of that set.
        const auto box = creatures->child(1)->contentBounds();  // the box is drawn first
        const auto text = shown->contentBounds();
        // y grows downwards, so clear of the top means a larger yMin.
        EXPECT_GE(text.yMin, box.yMin + kBorder) << "the line clear of the box's top";
        int creaturesSeen = 0;
        for (const auto& c : set->children()) {
            // The line is a child of the same set and would fail the check of being below itself.
            if (c.get() == shown) continue;
            const auto b = c->contentBounds();
            ++creaturesSeen;
            EXPECT_GE(b.yMin, text.yMax) << "below the line";
            EXPECT_LE(b.yMax, box.yMax - kBorder) << "above the box's bottom rim";
        }
        // Without this count the loop would pass on a set that held no creatures at all.
        EXPECT_EQ(creaturesSeen, 6);
    }
    panel->explicitlyRemoveChildren();
    platform::display::reset();
}

}  // namespace
