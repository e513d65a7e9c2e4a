// More yards: a yard bought for charms through the purchase popup, the bring-back of creatures
// living in their homeland, the hatch that finds no room (with and without a purchase on offer)
// and its homelands panel, the release from the task menu, and what a suspend saves meanwhile.
#include <gtest/gtest.h>

#include <map>

#include "framework/qvl1100/qvSessionManager.h"
#include "game/backyard/backyard_fixture.h"
#include "game/comps/actor/critter.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/widgets/popups/base.h"
#include "game/popups/storepurchase.h"
#include "game/util/require.h"
#include "game/uiservices/pinchZoom.h"
#include "platform/display/textobject.h"

namespace {

using game::views::vBackyard;
using platform::arr;
using platform::tbl;
using platform::Value;

struct Yards : testbackyard::Backyard {
    void setCharms(double n) { user()->adjustCharms(tbl({{"charms", n - user()->getCharms()}})); }
    std::shared_ptr<popups::Popup> activePopup() const {
        return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    }
    // Past a popup's opening, a press and release in the middle, then past the buttons' lockout.
    void press(const platform::DisplayObjectPtr& o) {
        ASSERT_TRUE(o);
        run(400);
        tapOn(*o);
        run(300);
    }
    // The two taps of the charm price.
    void buyInPopup() {
        run(600);
        auto p = activePopup();
        ASSERT_TRUE(p);
        press(p->button("closedCharms"));
        press(p->button("openCharms"));
        run(400);
    }
    // A creature living in its homeland: its encyclopaedia entry, hatched at the time given.
    void release(const std::string& eggId, double hatched, const char* type = "normal", const char* pers = "cute") {
        Value list = user()->data.path("encyc.releasedeggs");
        if (!list.isTable()) {
            if (!user()->data["encyc"].isTable()) user()->data.set("encyc", tbl());
            user()->data["encyc"].set("releasedeggs", arr());
            list = user()->data.path("encyc.releasedeggs");
        }
        list.table()->append(tbl({{"instanceid", eggId}, {"timestamp", hatched}, {"eggtype", type}, {"personality", pers},
                                  {"name", "R" + eggId}, {"inzoo", true}}));
    }
    Value entry(const std::string& eggId) {
        for (size_t i = 1; i <= user()->data.path("encyc.releasedeggs").length(); ++i) {
            Value e = user()->data.path("encyc.releasedeggs")[static_cast<int>(i)];
            if (e["instanceid"].toString() == eggId) return e;
        }
        return {};
    }
    // Every yard up to n full of creatures.
    void fill(int yards) {
        for (int k = 1; k <= yards; ++k) {
            std::vector<std::pair<std::string, int>> recs;
            for (int s = 1; s <= vBackyard::kSlots; ++s) recs.push_back({"normalcute", s});
            stock(k, recs);
        }
    }
    // The creature of yard 1 farthest right on screen (clear of the panel at the left edge).
    static comps::critterPtr rightmost(const std::shared_ptr<vBackyard>& s) {
        comps::critterPtr best;
        double bx = -1e9;
        for (auto& c : s->critters) {
            if (c->data["yard"].toInt(0) != 1 || !c->hitbox) continue;
            const double x = c->hitbox->localToContent(0, 0).x;
            if (x > bx && x < AS().screen.right - 40) {
                bx = x;
                best = c;
            }
        }
        return best;
    }
    // Holds the creature, drags it onto the panel and lets go.
    void dragOntoPanel(const std::shared_ptr<vBackyard>& s, const comps::critterPtr& a) {
        auto pa = a->hitbox->localToContent(0, 0);
        touch(platform::display::TouchPhase::Began, pa.x, pa.y);
        run(data::balancing::B()["CRITTER_HOLD_TIME"].toNumber() + 100);
        ASSERT_EQ(s->selected, a);
        auto pp = s->drelease->localToContent(0, 0);
        touch(platform::display::TouchPhase::Moved, pp.x, pp.y);
        touch(platform::display::TouchPhase::Ended, pp.x, pp.y);
        run(600);
    }
    int records() {
        int n = 0;
        for (size_t k = 1; k <= user()->getBackyard().length(); ++k)
            n += static_cast<int>(user()->getBackyard(Value(static_cast<int>(k)))["critters"].length());
        return n;
    }
    std::set<std::string> eggIds() {
        std::set<std::string> out;
        for (size_t k = 1; k <= user()->getBackyard().length(); ++k) {
            Value list = user()->getBackyard(Value(static_cast<int>(k)))["critters"];
            for (size_t i = 1; i <= list.length(); ++i) out.insert(list[static_cast<int>(i)]["egg_id"].toString());
        }
        return out;
    }
};

// The yard bought with N yards is "PZ_PID_House1Yard" + N for 25 N charms.
TEST_F(Yards, EachYardProductHasItsPrice) {
    for (int n = 1; n <= 12; ++n) {
        const std::string id = vBackyard::yardProduct(n);
        EXPECT_EQ(id, "PZ_PID_House1Yard" + std::to_string(n));
        auto price = popups::storepurchase::priceOf(popups::storepurchase::product(id));
        ASSERT_TRUE(price) << id;
        EXPECT_TRUE(price->charms) << id;
        EXPECT_DOUBLE_EQ(price->amount, 25.0 * n) << id;
    }
}

// The buy-yard button, the popup's two taps: yard 2's tile, tree and props, the charms taken once
// and saved; then the bring-back offer places the three released creatures latest first.
TEST_F(Yards, ABoughtYardJoinsTheRowAndBringsTheReleasedBack) {
    setCharms(100);
    fill(1);
    release("old", 1000);
    release("mid", 2000, "coral", "pretty");
    release("new", 3000);
    auto s = enter();
    run(2000);
    ASSERT_TRUE(s && s->bnBuyYard);
    const double buyX = s->bnBuyYard->x();
    press(s->bnBuyYard);
    buyInPopup();
    EXPECT_EQ(s->numYards(), 2);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 75);
    EXPECT_EQ(s->bgTiles.size(), 3u);
    EXPECT_DOUBLE_EQ(s->bgTiles[1]->x(), AS().w50 + 897);
    EXPECT_DOUBLE_EQ(s->bnBuyYard->x(), buyX + 897);
    EXPECT_EQ(s->harvestObjects.count(2), 1u);
    EXPECT_EQ(s->hidingSpots[2].size(), 8u);
    // The bring-back offer; OK places them in yard 2 (yard 1 is full), without rewards.
    auto offer = activePopup();
    ASSERT_TRUE(offer);
    press(offer->button("ok"));
    run(1500);
    for (const char* id : {"old", "mid", "new"}) {
        Value r = record(id);
        ASSERT_TRUE(r.isTable()) << id;
        EXPECT_EQ(r["yard"].toNumber(), 2) << id;
        EXPECT_TRUE(r["rewarded"].truthy()) << id;
        EXPECT_EQ(entry(id)["inzoo"], Value(false)) << id;
    }
    EXPECT_EQ(record("mid")["id"].toString(), "coralpretty");
    EXPECT_EQ(record("new")["name"].toString(), "Rnew");
    // Nothing more is charged by a second completion; the reload finds it all.
    EXPECT_DOUBLE_EQ(user()->getCharms(), 75);
    restart();
    EXPECT_EQ(user()->getBackyard().length(), 2u);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 75);
    EXPECT_EQ(record("old")["yard"].toNumber(), 2);
}

TEST_F(Yards, ACancelledOrUnaffordablePurchaseChangesNothing) {
    struct Case {
        double charms;
        const char* what;
    } cases[] = {{100, "cancelled"}, {10, "too few charms"}};
    for (const auto& c : cases) {
        setCharms(c.charms);
        auto s = enter();
        run(500);
        ASSERT_TRUE(s && s->bnBuyYard) << c.what;
        press(s->bnBuyYard);
        auto p = activePopup();
        ASSERT_TRUE(p) << c.what;
        if (c.charms >= 25) press(p->button("cancel"));
        else EXPECT_TRUE(p->button("buyCharms")->isVisible()) << c.what;
        EXPECT_EQ(s->numYards(), 1) << c.what;
        EXPECT_DOUBLE_EQ(user()->getCharms(), c.charms) << c.what;
        EXPECT_EQ(s->bgTiles.size(), 2u) << c.what;
        if (auto q = activePopup()) q->close(Value());
        run(500);
    }
}

// Back from the charm store with buyMoreSpace, the scene offers the purchase again.
TEST_F(Yards, BackFromTheCharmStoreTheOfferOpensAgain) {
    setCharms(100);
    auto s = enter(tbl({{"buyMoreSpace", true}}));
    run(300);
    EXPECT_TRUE(s->buyYardPopup);
    buyInPopup();
    EXPECT_EQ(s->numYards(), 2);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 75);
}

// A popup holds the row still: its opening switches the row's pinch zoom off and its closing on
// again; a zoom that was off before the popup stays off after it.
TEST_F(Yards, APopupSwitchesThePinchZoomOffWhileOpen) {
    setCharms(100);
    auto s = enter();
    run(2000);
    ASSERT_TRUE(s && s->pinch && s->bnBuyYard);
    for (const bool onBefore : {true, false}) {
        SCOPED_TRACE(onBefore ? "on before" : "off before");
        if (onBefore) s->pinch->enable();
        else s->pinch->disable();
        press(s->bnBuyYard);
        auto p = activePopup();
        ASSERT_TRUE(p);
        EXPECT_FALSE(s->pinch->enabled);
        EXPECT_EQ(p->wasPinchEnabled, onBefore);
        press(p->button("cancel"));
        run(600);
        EXPECT_FALSE(activePopup());
        EXPECT_EQ(s->pinch->enabled, onBefore);
    }
}

// The last yard: the twelfth purchase costs 300 and the button goes.
TEST_F(Yards, TheThirteenthYardIsTheLast) {
    while (user()->getBackyard().length() < 12) user()->addBackyard();
    setCharms(300);
    auto s = enter();
    run(500);
    ASSERT_TRUE(s->bnBuyYard);
    // The button stands at the row's end, off the screen until the last yard is in view.
    s->goToYard(s->numYards());
    run(1500);
    press(s->bnBuyYard);
    buyInPopup();
    EXPECT_EQ(s->numYards(), 13);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 0);
    EXPECT_FALSE(s->bnBuyYard->isVisible());
    s->buyYard();
    run(300);
    EXPECT_FALSE(activePopup());
    EXPECT_EQ(user()->getBackyard().length(), 13u);
}

// A hatch that finds every slot taken: the panel, the suspend saving the yards as they were, the
// back key doing nothing; the reload finds the egg unhatched and no creature lost or doubled. The
// same for the file a change of the wallet writes mid-flow, which a kill would leave.
struct NoRoom : Yards {
    // The creatures' eggs in the yards of the saved file, read as a start after a kill reads it.
    std::set<std::string> savedEggIds() const {
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        const Value saved = reader->readfile("session.dat", platform::Folder::Documents);
        std::set<std::string> out;
        const Value yards = saved["user"]["backyard"];
        for (size_t k = 1; k <= yards.length(); ++k)
            for (size_t i = 1; i <= yards[static_cast<int>(k)]["critters"].length(); ++i)
                out.insert(yards[static_cast<int>(k)]["critters"][static_cast<int>(i)]["egg_id"].toString());
        return out;
    }
    void check(int yards, bool exchange, bool suspend = true) {
        fill(yards);
        const auto before = eggIds();
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        const std::string id = egg->_id;
        auto s = enter(tbl({{"egg", Value(egg)}}));
        run(2500);
        ASSERT_TRUE(s->releasing);
        ASSERT_TRUE(s->panelInUse());
        EXPECT_EQ(s->critToRelease, s->critter);
        EXPECT_TRUE(s->marker(1, 7));
        // The row may scroll right by the panel's width, out from under it.
        EXPECT_DOUBLE_EQ(s->getBounds().first, s->drelease->width());
        // A purchase is offered while fewer than 13 yards exist.
        EXPECT_EQ(activePopup() != nullptr, yards < 13);
        backKey();
        run(100);
        EXPECT_EQ(app->getCurrentView(), s);
        if (exchange) {
            if (auto p = activePopup()) press(p->button("cancel"));
            auto a = rightmost(s);
            ASSERT_TRUE(a);
            const std::string aId = a->data["egg_id"].toString();
            dragOntoPanel(s, a);
            EXPECT_EQ(s->critToRelease, a);
            EXPECT_EQ(s->marker(1, 7)->crit, a);
            EXPECT_TRUE(record(id).isTable());
            EXPECT_FALSE(record(aId).isTable());
        }
        if (suspend) {
            app->onSuspendApp();
        } else {
            user()->adjustCoins(tbl({{"coins", 1}}));
            run(50);
            app->manager->waitForSaves();
            EXPECT_EQ(savedEggIds(), before) << "the file holds the yards as they were before the flow";
        }
        run(50);
        restart(false);
        EXPECT_EQ(eggIds(), before);
        EXPECT_FALSE(record(id).isTable());
        auto again = app->manager->getEggById(id);
        ASSERT_TRUE(again);
        EXPECT_NE(again->getStatus(), "hatched");
    }
};

TEST_F(NoRoom, ThirteenYardsOfferNoPurchase) { check(13, false); }
TEST_F(NoRoom, WithThePurchasePopupOpen) { check(2, false); }
TEST_F(NoRoom, AfterAnExchangeWithThePanel) { check(1, true); }
TEST_F(NoRoom, AFrameSaveAfterAnExchange) { check(1, true, false); }

// Leaving the scene mid-flow (to the store for charms, say) puts the yards back as they were.
TEST_F(NoRoom, LeavingTheSceneMidwayPutsTheYardsBack) {
    fill(1);
    const auto before = eggIds();
    auto egg = watchedEgg();
    auto s = enter(tbl({{"egg", Value(egg)}}));
    run(2500);
    if (auto p = activePopup()) press(p->button("cancel"));
    dragOntoPanel(s, rightmost(s));
    EXPECT_NE(eggIds(), before);
    std::weak_ptr<comps::critter> hatched = s->critter;
    std::weak_ptr<platform::DisplayObject> picture = s->critter->ui;
    app->gotoView("views.vNursery");
    run(300);
    EXPECT_EQ(eggIds(), before);
    EXPECT_TRUE(data::models::appSession()["originalBackYardData"].isNil());
    EXPECT_NE(egg->getStatus(), "hatched");
    // The creature that found no yard went with the scene.
    s = nullptr;
    run(100);
    EXPECT_TRUE(hatched.expired());
    if (auto p = picture.lock()) {
        EXPECT_TRUE(p->isRemoved()) << "an invisible creature stays on the stage";
    }
}

// Confirming with no exchange releases the new creature itself (its sticker given as found);
// after dragging a yard creature in, that one goes home and the new creature keeps its slot.
struct Release : Yards {
    void check(bool exchange) {
        fill(13);
        auto egg = watchedEgg();
        const std::string id = egg->_id;
        auto s = enter(tbl({{"egg", Value(egg)}}));
        run(2500);
        ASSERT_TRUE(s->panelInUse());
        Value sticker = s->critter->getSticker();
        std::string aId;
        int aSlot = 0;
        if (exchange) {
            auto a = rightmost(s);
            ASSERT_TRUE(a);
            aId = a->data["egg_id"].toString();
            aSlot = a->data["slot"].toInt();
            dragOntoPanel(s, a);
        }
        press(s->confirmButton);
        auto p = activePopup();
        ASSERT_TRUE(p);
        press(p->button("ok"));
        run(500);
        EXPECT_FALSE(s->releasing);
        EXPECT_FALSE(s->panelInUse());
        EXPECT_TRUE(data::models::appSession()["originalBackYardData"].isNil());
        EXPECT_EQ(egg->getStatus(), "hatched");
        EXPECT_EQ(records(), 78);
        if (exchange) {
            EXPECT_FALSE(record(aId).isTable());
            EXPECT_EQ(entry(aId)["inzoo"], Value(true));
            ASSERT_TRUE(record(id).isTable());
            EXPECT_EQ(record(id)["slot"].toNumber(), aSlot);
            EXPECT_EQ(record(id)["yard"].toNumber(), 1);
        } else {
            EXPECT_FALSE(record(id).isTable());
            EXPECT_EQ(entry(id)["inzoo"], Value(true));
            EXPECT_EQ(user()->getStickerState(sticker).toNumber(), 2);
        }
        restart();
        EXPECT_EQ(records(), 78);
        EXPECT_FALSE(app->manager->getEggById(id));
    }
};

TEST_F(Release, OfTheNewCreature) { check(false); }
TEST_F(Release, OfACreatureDraggedIntoThePanel) { check(true); }

// A yard bought while the new creature waits: at most five come back and the new one takes the
// sixth slot of the new yard.
TEST_F(Yards, APurchaseDuringAHatchWithoutRoomKeepsASlotForTheNewCreature) {
    fill(1);
    for (int i = 1; i <= 7; ++i) release("r" + std::to_string(i), 1000.0 * i);
    setCharms(60);
    auto egg = watchedEgg();
    const std::string id = egg->_id;
    auto s = enter(tbl({{"egg", Value(egg)}}));
    run(3000);
    ASSERT_TRUE(s->releasing);
    buyInPopup();
    auto offer = activePopup();
    ASSERT_TRUE(offer);
    press(offer->button("ok"));
    run(1500);
    EXPECT_FALSE(s->releasing);
    EXPECT_EQ(user()->getBackyard(Value(2))["critters"].length(), 6u);
    EXPECT_EQ(record(id)["yard"].toNumber(), 2);
    for (int i = 3; i <= 7; ++i) EXPECT_EQ(record("r" + std::to_string(i))["yard"].toNumber(), 2) << i;
    EXPECT_FALSE(record("r1").isTable());
    EXPECT_FALSE(record("r2").isTable());
    EXPECT_EQ(egg->getStatus(), "hatched");
    EXPECT_DOUBLE_EQ(user()->getCharms(), 35);
    EXPECT_TRUE(data::models::appSession()["originalBackYardData"].isNil());
}

// A creature comes back shiny only when its hatched egg had been shared (a transfer time above 0)
// and had not lost its shine: an egg of the player's own, whose transfer is the record's 0, comes
// back plain. The eggs go through the hatch's own removal into the hatched list.
TEST_F(Yards, ABroughtBackCreatureIsShinyOnlyWhenItsEggWasShared) {
    struct Case {
        const char* name;
        double transfer;
        Value shine;
        bool shiny;
    };
    const Case cases[] = {{"own", 0, Value(), false},
                          {"shared", 1767225600, Value(), true},
                          {"unshined", 1767225600, Value(false), false}};
    fill(1);
    setCharms(100);
    auto house = data::models::sessionHouse();
    ASSERT_TRUE(house);
    std::map<std::string, std::string> ids;
    double hatchedAt = 1000;
    for (const Case& c : cases) {
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        if (c.transfer > 0) egg->data.set("lastMultiplayerTransfer", c.transfer);
        if (!c.shine.isNil()) egg->data.set("shinyCreature", c.shine);
        egg->data.set("status", "hatched");
        ASSERT_TRUE(house->removeEggById(tbl({{"id", egg->_id}, {"nodelete", true}, {"reason", "hatched"}})));
        ASSERT_TRUE(app->manager->getHatchedEggData(egg->_id).isTable()) << c.name;
        ids[c.name] = egg->_id;
        release(egg->_id, hatchedAt += 1000);
    }
    auto s = enter();
    run(2000);
    press(s->bnBuyYard);
    buyInPopup();
    auto offer = activePopup();
    ASSERT_TRUE(offer);
    press(offer->button("ok"));
    run(1500);
    for (const Case& c : cases) {
        EXPECT_EQ(record(ids[c.name])["shiny"], Value(c.shiny)) << c.name;
        auto crit = s->critterOfEgg(ids[c.name]);
        ASSERT_TRUE(crit) << c.name;
        EXPECT_EQ(static_cast<bool>(crit->sparkle), c.shiny) << c.name;
    }
    restart();
    for (const Case& c : cases) EXPECT_EQ(record(ids[c.name])["shiny"], Value(c.shiny)) << c.name;
}

// From the task menu: cancel leaves the creature where it was; OK sends it home; the two buttons
// stand apart on the panel.
TEST_F(Yards, AReleaseFromTheMenu) {
    stock(1, {{"normalcute", 3}, {"coralpretty", 4}});
    auto s = enter();
    run(1200);
    for (bool confirm : {false, true}) {
        auto a = s->critterOfEgg("e1");
        ASSERT_TRUE(a);
        s->critter = a;
        s->createHomelandsDialog(true);
        s->critToRelease = a;
        EXPECT_TRUE(s->blockCreaturePickup);
        EXPECT_FALSE(s->marker(1, 7));
        // Cancel left of OK, apart, both on the panel.
        const auto cb = s->cancelButton->contentBounds(), ob = s->confirmButton->contentBounds();
        const auto pb = s->drelease->contentBounds();
        EXPECT_LT(cb.xMax, ob.xMin);
        EXPECT_GE(cb.xMin, pb.xMin);
        EXPECT_LE(ob.xMax, pb.xMax);
        if (!confirm) {
            press(s->cancelButton);
            EXPECT_FALSE(s->panelInUse());
            EXPECT_FALSE(s->blockCreaturePickup);
            EXPECT_EQ(record("e1")["slot"].toNumber(), 3);
            EXPECT_DOUBLE_EQ(a->ui->alpha(), 1);
            EXPECT_EQ(a->ui->parent(), s->cui);
            continue;
        }
        press(s->confirmButton);
        press(activePopup()->button("ok"));
        EXPECT_FALSE(record("e1").isTable());
        EXPECT_EQ(entry("e1")["inzoo"], Value(true));
        EXPECT_TRUE(record("e2").isTable());
        EXPECT_FALSE(s->critterOfEgg("e1"));
    }
}

}  // namespace
