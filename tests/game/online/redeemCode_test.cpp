// The redeem code's answer is outside input: what it may grant, what reaches the wallet and the
// inventory through the real item tables, and the result dialog's rows.
#include <gtest/gtest.h>

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogRedeemResult.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/redeemCode.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/display/group.h"
#include "platform/display/textobject.h"
#include "game/data/models/modelOwner.h"

namespace {

using platform::tbl;
using platform::Value;
namespace rd = online::redeem;

// Checks the reading of an answer by itself, without a player or a dialog. A refused amount counts
// as one error and leaves 0; in a list each bad pair counts by itself and the good ones stay.
TEST(RedeemAnswer, OnlyWholeBoundedAmountsAndWellFormedPairsCount) {
    struct Case {
        const char* what;
        Value data;
        double coins, charms;
        int errors;
        const char* books;  // "id=count" of what stays, in any order
    };
    // Amounts may come as numbers or as numeric text, as "100" does. In the bad pairs row the five
    // errors are a zero count, an id with a space, an empty id, a count that is no number and
    // 100000; the last pair is still read. 9001 passes, so the largest count lies from there up to
    // below 100000.
    const Case cases[] = {
        {"coins and charms", tbl({{"coins", 1000}, {"charms", "100"}}), 1000, 100, 0, ""},
        {"a part of a coin", tbl({{"coins", 2.5}}), 0, 0, 1, ""},
        {"a negative amount", tbl({{"charms", -3}}), 0, 0, 1, ""},
        {"past the bound", tbl({{"coins", 1e12}}), 0, 0, 1, ""},
        {"text that is no number", tbl({{"coins", "12abc"}}), 0, 0, 1, ""},
        {"counts above the stub's largest", tbl({{"books", "bkrezidida=9001,bkjavelin=1"}}), 0, 0, 0, "bkjavelin=1,bkrezidida=9001"},
        {"bad pairs", tbl({{"books", "bkjavelin=0,bk cosmic=2,=3,bkborelog=x,bkeasyrider=100000,bkcosmic=2"}}), 0, 0, 5, "bkcosmic=2"},
        {"a list that is no text", tbl({{"books", 5}}), 0, 0, 1, ""},
        {"store products are read as pairs, granted later", tbl({{"iap", "PZ_PID_Coins1=1,PZ_PID bad=1"}}), 0, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rd::Grant g = rd::readAnswer(c.data);
        EXPECT_EQ(g.coins, c.coins);
        EXPECT_EQ(g.charms, c.charms);
        EXPECT_EQ(g.errors, c.errors);
        std::vector<std::string> got;
        // No table is there when the answer names no books, and the joined text then stays empty,
        // as those rows expect.
        if (g.items["books"].isTable())
            g.items["books"].table()->forEach([&got](const Value& k, const Value& v) {
                got.push_back(k.toString() + "=" + v.toString());
            });
        // The table's order is not part of the check, so the pairs are sorted and the expected
        // texts are written in sorted order.
        std::sort(got.begin(), got.end());
        std::string joined;
        for (const auto& s : got) joined += (joined.empty() ? "" : ",") + s;
        EXPECT_EQ(joined, c.books);
    }
    // Store products land in `products`, not in `items`, and the bad pair beside this one does not
    // cost it its place.
    EXPECT_EQ(rd::readAnswer(tbl({{"iap", "PZ_PID_Coins1=1,PZ_PID bad=1"}})).products["PZ_PID_Coins1"].toNumber(), 1);
}

// Drives the callback with made-up answers and reads the result from the player's own data and
// from the dialog on top, so no server takes part.
struct RedeemFlow : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    // Null both when no dialog is open and when the top one is of another type; the tests use this
    // to show that no result was presented.
    std::shared_ptr<comps::dialogRedeemResult> shown() {
        return std::dynamic_pointer_cast<comps::dialogRedeemResult>(addons::addonDialog::topDialog());
    }
    // The envelope around an accepted code's data; a refused code is built by hand in its test,
    // with its own result code.
    static Value success(Value data) {
        return tbl({{"name", "nestaraEvent"}, {"request", "redeemcode"}, {"resultcode", 0}, {"resultdata", data}});
    }
    // The inventory entry {id, src, count, ...}.
    double books(const char* id) { return user()->getItem(id, true)[3].toNumber(0); }
};

TEST_F(RedeemFlow, AGrantReachesTheWalletAndInventoryAndRecordsTheCode) {
    // Taken beforehand, because the checks are on the difference and not on what the player starts
    // with.
    const double coins = user()->getCoins();
    const double before = books("bkeasyrider");
    // One known and one unknown book: the unknown one must cost neither the coins, nor the other
    // book, nor the record of the code.
    rd::redeemCodeCallback(success(tbl({{"CIC", "dogeared"}, {"coins", 25}, {"books", "bkeasyrider=2,bkwinni=3"}})));
    run(200);
    EXPECT_EQ(user()->getCoins(), coins + 25);
    EXPECT_EQ(books("bkeasyrider"), before + 2);
    EXPECT_TRUE(user()->isRedeemedCustomerItemCode("dogeared"));
    auto d = shown();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rows.size(), 1u);
    EXPECT_TRUE(d->error1 && d->error2) << "the unknown book shows the two error lines";
}

// The two error lines stand one above the other inside the panel in every shipped language.
TEST_F(RedeemFlow, TheErrorLinesKeepApartInEveryLanguage) {
    for (const char* language : {"en", "de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"}) {
        SCOPED_TRACE(language);
        util::l10n::setLanguage(language);
        // A grant records its code, so each language gets a code of its own and no turn meets one
        // that is already redeemed.
        rd::redeemCodeCallback(success(tbl({{"CIC", std::string("dogeared_") + language}, {"books", "bkeasyrider=1,bkwinni=3"}})));
        run(200);
        auto d = shown();
        ASSERT_TRUE(d && d->error1 && d->error2);
        const auto a = d->error1->contentBounds(), b = d->error2->contentBounds(), panel = d->dbg->contentBounds();
        // y grows downwards: the lower edge of the first line may touch the upper edge of the
        // second but not pass it.
        EXPECT_LE(a.yMax, b.yMin) << "the first line runs into the second";
        for (const auto& t : {a, b}) {
            EXPECT_GE(t.xMin, panel.xMin);
            EXPECT_LE(t.xMax, panel.xMax);
        }
        // Closed before the next turn, so that shown() finds a dialog built in the new language
        // and not this one.
        addons::addonDialog::closeDialog(Value(d->id));
        run(200);
    }
    // The language outlives the dialogs, so it is put back for the tests that follow.
    util::l10n::setLanguage("en");
}

TEST_F(RedeemFlow, NothingGrantedKeepsTheCodeUnrecorded) {
    const double coins = user()->getCoins();
    // Two ways to grant nothing: -5 is refused while the answer is read, whereas the book is a
    // well-formed pair that fails later, for want of such an item.
    rd::redeemCodeCallback(success(tbl({{"CIC", "nothing"}, {"coins", -5}, {"books", "bknotabook=1"}})));
    run(200);
    EXPECT_EQ(user()->getCoins(), coins);
    EXPECT_FALSE(user()->isRedeemedCustomerItemCode("nothing"));
    EXPECT_FALSE(shown());
    // The server's word that a code is used up does not record it here either.
    rd::redeemCodeCallback(tbl({{"resultcode", data::nestara::kResultCICRedeemed}, {"resultdata", tbl({{"CIC", "usedcode"}})}}));
    run(200);
    EXPECT_FALSE(user()->isRedeemedCustomerItemCode("usedcode"));
}

TEST_F(RedeemFlow, MoreThanOneRowStandsBehindAContinueButton) {
    // Six different books are more than one row holds, so the dialog spreads them over two rows
    // and shows one at a time.
    rd::redeemCodeCallback(success(tbl({{"CIC", "library"},
                                        {"books", "bkpeegsandeggs=2,bkborelog=3,bkrezidida=9001,bkjavelin=1,bkcosmic=4,bkeasyrider=5"}})));
    run(200);
    auto d = shown();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->rows.size(), 2u);
    ASSERT_TRUE(d->bcontinue);
    EXPECT_TRUE(d->rows[0]->isVisible());
    EXPECT_FALSE(d->rows[1]->isVisible());
    // OK stays hidden until the last row, so the player has to page through every row before
    // closing with it.
    EXPECT_FALSE(d->buttons[0]->isVisible());
    d->nextRow();
    EXPECT_FALSE(d->rows[0]->isVisible());
    EXPECT_TRUE(d->rows[1]->isVisible());
    EXPECT_TRUE(d->buttons[0]->isVisible()) << "OK on the last row";
    EXPECT_FALSE(d->bcontinue->isVisible());
    // Paging concerns the display alone: the full count is in the inventory.
    EXPECT_EQ(books("bkrezidida"), 9001);
}

// Store products by code go through the store's own product table, each once: an egg type unlocked,
// the next backyard (whatever number the code names), the tickets; a potion that is not the tickets
// and an id the store lacks grant nothing. The same products by another code are owned already:
// -505, nothing more, the code not kept; the tickets are never skipped.
TEST_F(RedeemFlow, StoreProductsAreGrantedOnceThroughTheStoresOwnTable) {
    const Value yards = user()->data["backyard"];
    // A player without a backyard table counts as having none, so the sums below hold in both
    // cases.
    const size_t yardsBefore = yards.isTable() ? yards.length() : 0;
    const double tickets = user()->data["nestara"]["tickets"].toNumber(0);
    // The unlock below proves something only if the egg type is still locked here.
    ASSERT_FALSE(user()->isItemUnlocked("PZ_PID_Sprout"));
    rd::redeemCodeCallback(success(tbl({{"CIC", "shelf"}, {"iap", "PZ_PID_Sprout=1,PZ_PID_House1Yard5=2,PZ_PID_Tickets=1,PZ_PID_InstaHatch=1,PZ_PID_Nope=1"}})));
    run(200);
    EXPECT_TRUE(user()->isItemUnlocked("PZ_PID_Sprout"));
    EXPECT_TRUE(user()->getPurchase("PZ_PID_Sprout").isTable());
    // One yard more, although the code names number 5 and a count of 2.
    EXPECT_EQ(user()->data["backyard"].length(), yardsBefore + 1);
    // The new yard's product takes the old length as its number: with two yards before,
    // PZ_PID_House1Yard2 is recorded. The next check therefore needs a player who does not start
    // with five yards.
    EXPECT_TRUE(user()->getPurchase("PZ_PID_House1Yard" + std::to_string(yardsBefore)).isTable()) << "the next yard's product";
    EXPECT_FALSE(user()->getPurchase("PZ_PID_House1Yard5").isTable());
    EXPECT_EQ(user()->data["nestara"]["tickets"].toNumber(), tickets + 10);
    EXPECT_FALSE(user()->getPurchase("PZ_PID_InstaHatch").isTable());
    EXPECT_TRUE(user()->isRedeemedCustomerItemCode("shelf"));
    auto d = shown();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->rows.size(), 1u);
    EXPECT_EQ(d->rows[0]->numChildren(), 3) << "three products, one picture each";
    EXPECT_TRUE(d->error1 && d->error2) << "the id the store lacks";
    // The next part expects no result dialog, so this one has to be gone first.
    addons::addonDialog::closeAllDialogs();
    run(600);

    rd::redeemCodeCallback(success(tbl({{"CIC", "again"}, {"iap", "PZ_PID_Sprout=1,PZ_PID_House1Yard1=1"}})));
    run(200);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(user()->isRedeemedCustomerItemCode("again"));
    EXPECT_EQ(user()->data["backyard"].length(), yardsBefore + 1);

    // Another ten on top of the first ten: tickets are used up, so owning them before is no reason
    // to skip them.
    rd::redeemCodeCallback(success(tbl({{"CIC", "tickets"}, {"iap", "PZ_PID_Tickets=1"}})));
    run(200);
    EXPECT_EQ(user()->data["nestara"]["tickets"].toNumber(), tickets + 20);
}

}  // namespace
namespace {

// A house by code: the house of that product becomes the player's with its gifts; a second code
// for it finds it owned (-505) and keeps the code unrecorded.
TEST_F(RedeemFlow, AHouseProductMakesTheHouseThePlayersOnce) {
    std::shared_ptr<data::models::modelHouse> haunted;
    // The house is found by its type, so the test does not depend on the id it has in the player's
    // data.
    for (auto& [id, h] : data::models::owner()->houses)
        if (h->data["housetype"] == Value("haunted")) haunted = h;
    ASSERT_TRUE(haunted);
    // The second part of the house data is its state; it must start as locked for the change to
    // normal to come from the code.
    ASSERT_EQ(data::models::modelHouse::getHouseData(*haunted).second, "locked");
    rd::redeemCodeCallback(success(tbl({{"CIC", "spooky"}, {"iap", "PZ_PID_HauntedHouse=1"}})));
    run(200);
    EXPECT_EQ(data::models::modelHouse::getHouseData(*haunted).second, "normal");
    EXPECT_TRUE(user()->isRedeemedCustomerItemCode("spooky"));
    ASSERT_TRUE(shown());
    addons::addonDialog::closeAllDialogs();
    run(600);
    rd::redeemCodeCallback(success(tbl({{"CIC", "spookier"}, {"iap", "PZ_PID_HauntedHouse=1"}})));
    run(600);
    EXPECT_FALSE(shown());
    // The refusal comes as a popup and not as a result dialog, so it is looked up separately.
    auto owned = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(owned);
    std::vector<std::string> texts;
    // Collects every text in the popup, however deeply its groups nest. It is a std::function
    // because the lambda calls itself by name, and a group's children count from 1.
    std::function<void(const platform::DisplayObjectPtr&)> walk = [&](const platform::DisplayObjectPtr& o) {
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o)) texts.push_back(t->text());
        if (auto g = std::dynamic_pointer_cast<platform::Group>(o))
            for (int i = 1; i <= g->numChildren(); ++i) walk(g->child(i));
    };
    walk(owned);
    // The title is looked up through the same language table as the popup's, and it is what tells
    // this refusal from the others.
    EXPECT_NE(std::find(texts.begin(), texts.end(), L("nestaraCICAllItemsOwnedTitle")), texts.end()) << "-505, not -501";
    EXPECT_FALSE(user()->isRedeemedCustomerItemCode("spookier"));
}

}  // namespace
