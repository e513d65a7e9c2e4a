// The backyard on the fully started game: the row, creatures loading into view, the budget, the
// repair of stored records, the shake, handling and rewards.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonTutorial.h"
#include "game/data/HouseData.h"
#include "game/data/tuning/balancing.h"
#include "game/backyard/backyard_fixture.h"
#include "game/care/play_steps.h"
#include "game/comps/actor/critter.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/widgets/radialmenu.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/uiservices/pinchZoom.h"
#include "game/views/nhood/vBackyard.h"
#include "game/widgets/infobubble.h"
#include "game/widgets/radialmenu.h"
#include "platform/display/touch.h"
#include "support/device_motion.h"

namespace {

using game::views::vBackyard;
using platform::arr;
using platform::tbl;
using platform::Value;
using testbackyard::Backyard;

TEST_F(Backyard, TheRowIsLaidFromTheYardsWithYardOneCentred) {
    stock(2, {});
    auto s = enter();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bgTiles.size(), 3u);  // two yards and the right end
    EXPECT_DOUBLE_EQ(s->bgTiles[0]->x(), AS().w50);
    EXPECT_DOUBLE_EQ(s->bgTiles[0]->y(), AS().h50 + 114);
    EXPECT_DOUBLE_EQ(s->bgTiles[1]->x(), AS().w50 + 897);
    EXPECT_DOUBLE_EQ(s->marginWidth, (960 - 897) / 2.0);
    auto [left, right] = s->getBounds();
    EXPECT_DOUBLE_EQ(left, 0);
    EXPECT_DOUBLE_EQ(right, -897);
    EXPECT_EQ(s->slotCircles.size(), 2u);
    EXPECT_TRUE(s->bnBuyYard);
    EXPECT_EQ(s->harvestObjects.size(), 2u);
    // Props give two hiding spots each.
    EXPECT_EQ(s->hidingSpots[1].size(), 8u);
}

// Creatures appear one at a time, 200 ms apart, with the controls locked until the last.
// The developer menu's "hitbox" setting shows the creatures' touch areas, in development builds only.
TEST_F(Backyard, TheHitboxSettingShowsTouchAreasInDevelopmentBuilds) {
    stock(1, {{"normalcute", 1}});
    const int keep = app->env;
    struct Case {
        int env;
        bool on, shown;
    } cases[] = {{qvl1100::qvApplicationBase::ENV_DEV, true, true},
                 {qvl1100::qvApplicationBase::ENV_DEV, false, false},
                 {qvl1100::qvApplicationBase::ENV_LIVE, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.env) + (c.on ? " on" : " off"));
        app->env = c.env;
        app->manager->setLSItem("hitbox", c.on);
        auto s = enter();
        run(1500);
        ASSERT_FALSE(s->critters.empty());
        EXPECT_EQ(s->critters[0]->hitbox->isVisible(), c.shown);
        app->gotoView("views.vGame");
        run(50);
    }
    app->env = keep;
    app->manager->setLSItem("hitbox", false);
}

// A dry fountain's bubble is an info bubble: a tap on the fountain opens it, it closes by itself
// after the info bubble's time and on a touch elsewhere, and a tap on the fountain while it is open
// only closes it.
TEST_F(Backyard, TheDryFountainsBubbleClosesByItselfAndOnATouchElsewhere) {
    auto s = enter();
    run(1500);
    ASSERT_TRUE(s && s->fountain && s->fountainInfo && s->fountainBubble);
    auto open = [&] { return s->fountainBubble->isVisible() && s->fountainBubble->alpha() > 0.99; };
    EXPECT_FALSE(s->fountainBubble->isVisible());
    tapOn(*s->fountain);
    run(400);
    ASSERT_TRUE(open());
    EXPECT_NE(s->fountainInfo->text, nullptr);
    EXPECT_GE(s->fountainInfo->bg->contentBounds().xMin, AS().screen.left) << "on the screen";
    const double close = data::balancing::B()["INFOBUBBLE_AUTO_CLOSE_TIME"].toNumber(4000);
    run(close);
    EXPECT_FALSE(s->fountainBubble->isVisible()) << "closed by itself";
    tapOn(*s->fountain);
    run(400);
    ASSERT_TRUE(open());
    // A touch that begins elsewhere closes it.
    touch(platform::display::TouchPhase::Began, AS().w70, AS().h85);
    touch(platform::display::TouchPhase::Ended, AS().w70, AS().h85);
    run(400);
    EXPECT_FALSE(s->fountainBubble->isVisible());
    // Open, a tap on the fountain only closes it.
    tapOn(*s->fountain);
    run(400);
    ASSERT_TRUE(open());
    tapOn(*s->fountain);
    run(400);
    EXPECT_FALSE(s->fountainBubble->isVisible());
}

TEST_F(Backyard, CreaturesLoadOneAtATimeUnderTheControlLock) {
    stock(1, {{"normalcute", 1}, {"coralpretty", 2}, {"emberathletic", 3}});
    auto s = enter();
    ASSERT_TRUE(s);
    run(20);
    EXPECT_EQ(s->critcount, 1);
    EXPECT_TRUE(s->loadingCritters);
    EXPECT_TRUE(locked());
    // Locked: touches and the back key are swallowed, and the row does not scroll.
    EXPECT_FALSE(s->pinch->enabled);
    auto first = s->critters.front();
    auto p = first->hitbox->localToContent(0, 0);
    touch(platform::display::TouchPhase::Began, p.x, p.y);
    EXPECT_FALSE(s->tcrit);
    touch(platform::display::TouchPhase::Ended, p.x, p.y);
    backKey();
    run(20);
    EXPECT_EQ(app->getCurrentView(), s);
    run(200);
    EXPECT_EQ(s->critcount, 2);
    run(440);
    EXPECT_EQ(s->critcount, 3);
    EXPECT_FALSE(s->loadingCritters);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(s->pinch->enabled);
}

// A drag begun on a creature scrolls the row and opens nothing; a short touch on it is its tap,
// which opens its task menu.
TEST_F(Backyard, ADragBegunOnACreatureScrollsTheRowAndATapOpensItsMenu) {
    stock(1, {{"galaxynerdy", 1}});
    stock(2, {});
    auto s = enter();
    ASSERT_TRUE(s);
    run(3000);
    ASSERT_FALSE(s->critters.empty());
    const auto b = s->critters.front()->hitbox->contentBounds();
    const platform::Point at{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    touch(platform::display::TouchPhase::Began, at.x, at.y);
    run(50);
    touch(platform::display::TouchPhase::Ended, at.x, at.y);
    run(500);
    ASSERT_TRUE(s->creatureTasksMenu) << "a tap opens the task menu";
    s->creatureTasksMenu->close();
    run(800);
    ASSERT_FALSE(s->creatureTasksMenu);
    const double x0 = s->mgui->x();
    touch(platform::display::TouchPhase::Began, at.x, at.y);
    for (int i = 1; i <= 10; ++i) {
        run(16);
        touch(platform::display::TouchPhase::Moved, at.x - 30 * i, at.y);
    }
    touch(platform::display::TouchPhase::Ended, at.x - 300, at.y);
    run(1500);
    EXPECT_LT(s->mgui->x(), x0 - 100) << "the row scrolled";
    EXPECT_FALSE(s->creatureTasksMenu) << "no menu for a drag";
    EXPECT_FALSE(s->selected) << "nor a pick-up";
}

// button takes its own tap (the details), and the shelf stays closed.
TEST_F(Backyard, TheTaskMenuOpensClearOfTheShelfButton) {
    stock(1, {{"galaxynerdy", 1}});
    auto s = enter();
    ASSERT_TRUE(s);
    run(3000);
    ASSERT_FALSE(s->critters.empty());
    ASSERT_TRUE(app->shelf && app->shelf->hamburger);
    const auto hb = app->shelf->hamburger->contentBounds();
    auto crit = s->critters.front();
    // The menu's origin where its left button (up and left, 150 out) would open on the shelf's.
    auto parent = s->critterRadialGroup->parent();
    const double k = parent->localToContent(1, 0).x - parent->localToContent(0, 0).x;
    const auto p = parent->contentToLocal((hb.xMin + hb.xMax) / 2 + 106 * k, (hb.yMin + hb.yMax) / 2 + 106 * k);
    crit->x = p.x - crit->hitbox->x();
    crit->y = p.y - crit->hitbox->y();
    s->openTaskMenu(crit);
    run(800);
    ASSERT_TRUE(s->creatureTasksMenu);
    for (const char* id : {"creatureInfo", "creatureGift", "creatureHomeland"}) {
        auto* it = s->creatureTasksMenu->item(id);
        ASSERT_TRUE(it && it->object) << id;
        const auto b = it->object->contentBounds();
        EXPECT_FALSE(b.xMin < hb.xMax && b.xMax > hb.xMin && b.yMin < hb.yMax && b.yMax > hb.yMin) << id << " under the shelf's button";
    }
    const auto info = s->creatureTasksMenu->item("creatureInfo")->object->contentBounds();
    tap((info.xMin + info.xMax) / 2, (info.yMin + info.yMax) / 2);
    run(100);
    EXPECT_EQ(app->shelf->state, "closed") << "the shelf stays shut";
    run(3000);
    EXPECT_EQ(app->getCurrentView()->name, "vCreatureInfo") << "the details opened";
}

TEST_F(Backyard, TheControlLockIsReleasedWhenTheSceneGoesMidLoad) {
    stock(1, {{"normalcute", 1}, {"coralpretty", 2}, {"emberathletic", 3}});
    auto s = enter();
    run(20);
    ASSERT_TRUE(locked());
    app->gotoView("views.vGame");
    run(100);
    EXPECT_FALSE(locked());
}

// A fling faster than the threshold or a finger down holds loading back.
TEST_F(Backyard, LoadingWaitsForTheRowToBeStill) {
    stock(1, {{"normalcute", 1}});
    app->gotoView("views.vBackyard");
    auto s = std::dynamic_pointer_cast<vBackyard>(app->getCurrentView());
    ASSERT_TRUE(s && s->pinch);
    const double threshold = data::balancing::B()["CRITTER_LOAD_VELOCITY_THRESHOLD"].toNumber();
    struct Case {
        double vx;
        bool finger, loads;
    } cases[] = {{threshold * 5, false, false}, {-threshold * 5, false, false}, {0, true, false}, {threshold, false, true}};
    for (const auto& c : cases) {
        s->pinch->vx = c.vx;
        s->pinch->touchingScreen = c.finger;
        EXPECT_EQ(s->stillEnough(), c.loads) << c.vx << " " << c.finger;
    }
    s->pinch->vx = threshold * 5;
    s->update();
    EXPECT_FALSE(s->isYardLoaded(1));
    s->pinch->vx = 0;
    s->pinch->touchingScreen = false;
    run(300);
    EXPECT_TRUE(s->isYardLoaded(1));
    EXPECT_EQ(s->critcount, 1);
}

// Beyond the budget whole yards far from view go, farthest first; a dragged creature's yard stays.
TEST_F(Backyard, YardsOutOfViewUnloadBeyondTheBudgetButTheKeptOneStays) {
    stock(1, {{"normalcute", 1}, {"normalcute", 2}});
    stock(2, {{"coralpretty", 1}});
    stock(3, {{"emberathletic", 1}});
    auto s = enter();
    run(800);
    // Yard 1 centred and the edge of yard 2 in view.
    ASSERT_EQ(s->critcount, 3);
    EXPECT_FALSE(s->isYardLoaded(3));
    data::balancing::B().set("BACKYARD_MAX_LOADED_CREATURES", 2);
    s->mgui->setX(-2 * 897);  // yard 3 centred
    s->pinch->vx = 0;
    run(800);
    EXPECT_TRUE(s->isYardLoaded(3)) << s->visibleYards.size();
    EXPECT_FALSE(s->isYardLoaded(1)) << s->mgui->x();
    EXPECT_EQ(s->critcount, 2);  // yard 2 and yard 3, the nearer ones
    // Kept loaded: yard 2 stays although out of view and over budget.
    s->keepLoaded = 2;
    data::balancing::B().set("BACKYARD_MAX_LOADED_CREATURES", 0);
    run(100);
    EXPECT_TRUE(s->isYardLoaded(2));
    EXPECT_EQ(s->creatureBudget(), 0);
    s->properDevice = false;
    data::balancing::B().set("BACKYARD_MAX_LOADED_CREATURES_LIMITED", 7);
    EXPECT_EQ(s->creatureBudget(), 7);
}

// Bad stored records never crash: a slot outside 1-6, a wrong or missing yard, two in one slot.
TEST_F(Backyard, BadRecordsAreReLaidAndUnknownCreaturesKept) {
    struct Case {
        const char* what;
        Value slot, yard;
        bool relay;
    } cases[] = {
        {"slot 0", Value(0), Value(1), true},   {"slot 7", Value(7), Value(1), true},
        {"slot 2.5", Value(2.5), Value(1), true}, {"no yard", Value(3), Value(), true},
        {"wrong yard", Value(3), Value(9), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Value yards = user()->getBackyard();
        yards[1].set("critters", arr());
        stock(1, {{"normalcute", 1}});
        Value r = yards[1]["critters"][1];
        r.set("slot", c.slot);
        r.set("yard", c.yard);
        auto s = enter();
        ASSERT_TRUE(s);
        EXPECT_EQ(r["yard"].toNumber(), 1);
        EXPECT_EQ(r["slot"].toNumber(), c.relay ? 1 : 3);
        app->gotoView("views.vGame");
        run(50);
    }
    // Two records in one slot: everything re-laid from yard 1 slot 1 on; an unknown id is kept.
    Value yards = user()->getBackyard();
    yards[1].set("critters", arr());
    stock(1, {{"normalcute", 4}, {"coralpretty", 4}, {"nosuchcreature", 6}});
    yards[1]["critters"][2].set("offset", tbl({{"x", 12}, {"y", -5}}));
    auto s = enter();
    run(800);
    Value list = user()->getBackyard(Value(1))["critters"];
    ASSERT_EQ(list.length(), 3u);
    std::set<int> slots;
    for (int i = 1; i <= 3; ++i) slots.insert(list[i]["slot"].toInt());
    EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(s->critcount, 2);
    // Re-laid records keep their offset in the slot.
    Value moved = list[2];
    EXPECT_EQ(moved["id"], Value("coralpretty"));
    EXPECT_EQ(moved["offset"]["x"].toNumber(), 12);
    EXPECT_EQ(moved["offset"]["y"].toNumber(), -5);
}

// More creatures than the yards hold: the repair sends the extra ones to their homeland, never
// dropping a record.
TEST_F(Backyard, RecordsBeyondTheLastPlaceGoToTheHomeland) {
    stock(1, {{"normalcute", 1}, {"normalcute", 1}, {"coralpretty", 2}, {"coralpretty", 3}, {"emberathletic", 4},
              {"emberathletic", 5}, {"galaxynerdy", 6}});
    // addCritter refuses nothing here: seven records in one yard of six slots.
    ASSERT_EQ(user()->getBackyard(Value(1))["critters"].length(), 7u);
    auto s = enter();
    ASSERT_TRUE(s);
    EXPECT_EQ(user()->getBackyard(Value(1))["critters"].length(), 6u);
    Value entry;
    for (size_t i = 1; i <= user()->data.path("encyc.releasedeggs").length(); ++i) {
        Value e = user()->data.path("encyc.releasedeggs")[static_cast<int>(i)];
        if (e["instanceid"] == Value("e7")) entry = e;
    }
    ASSERT_TRUE(entry.isTable());
    EXPECT_TRUE(entry["inzoo"].truthy());
    EXPECT_EQ(entry["critter"]["id"], Value("galaxynerdy"));
    EXPECT_EQ(entry["eggtype"], Value("galaxy"));
}

TEST_F(Backyard, AShakeHopsEveryCreatureOntoItsOwnSlotPoint) {
    testsupport::DeviceMotion device(docs);
    stock(1, {{"normalcute", 1}, {"coralpretty", 2}, {"emberathletic", 3}, {"galaxynerdy", 4}});
    auto s = enter();
    run(1000);
    ASSERT_EQ(s->critcount, 4);
    int moved = 0;
    auto id = platform::runtime().addEventListener("evtCritterRepositioned", [&](const Value&) {
        ++moved;
        return Value();
    });
    testsupport::DeviceMotion::shake();
    run(testsupport::DeviceMotion::kReadingMs);
    EXPECT_TRUE(s->shaking);
    run(1200);
    platform::runtime().removeEventListener(id);
    EXPECT_FALSE(s->shaking);
    EXPECT_GE(moved, 4);
    std::set<int> slots;
    for (auto& c : s->critters) {
        slots.insert(c->data["slot"].toInt());
        EXPECT_EQ(c->data["offset"]["x"].toNumber(), 0);
        auto* m = s->marker(1, c->data["slot"].toInt());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->crit, c);
        EXPECT_DOUBLE_EQ(c->ui->x(), m->x);
        EXPECT_DOUBLE_EQ(c->ui->y(), m->y);
    }
    EXPECT_EQ(slots.size(), 4u);
}

TEST_F(Backyard, ShakesAreIgnoredWhilePausedVisitingReleasingOrDragging) {
    testsupport::DeviceMotion device(docs);
    auto shake = [&](bool really) {
        if (really) testsupport::DeviceMotion::shake();
        run(testsupport::DeviceMotion::kReadingMs);
    };
    stock(1, {{"normalcute", 1}});
    auto s = enter();
    run(400);
    ASSERT_EQ(s->critcount, 1);
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    } cases[] = {
        {"paused", [&](bool on) { app->gpause = on; }},
        {"visiting", [&](bool on) { s->visiting = on; }},
        {"releasing", [&](bool on) { s->releasing = on; }},
        {"dragging", [&](bool on) { s->selected = on ? s->critters.front() : nullptr; }},
    };
    for (const auto& c : cases) {
        c.set(true);
        shake(true);
        EXPECT_FALSE(s->shaking) << c.what;
        c.set(false);
    }
    shake(false);
    EXPECT_FALSE(s->shaking) << "readings without a shake";
    shake(true);
    EXPECT_TRUE(s->shaking);
}

// Held for CRITTER_HOLD_TIME and dropped on an occupied slot of yard 2: the two trade places
// and both records change yard lists.
TEST_F(Backyard, ADropOnAnOccupiedSlotOfAnotherYardSwapsTheTwo) {
    // With both yards half in view, yard 1's rightmost slot and yard 2's leftmost are on screen.
    auto slotX = [](int yard, int slot) {
        return data::HouseData::slotPoint("standard", yard, slot, AS().content.width, AS().content.height)["x"].toNumber();
    };
    int from = 1, to = 1;
    for (int k = 2; k <= vBackyard::kSlots; ++k) {
        if (slotX(1, k) > slotX(1, from)) from = k;
        if (slotX(2, k) < slotX(2, to)) to = k;
    }
    stock(1, {{"normalcute", from}});
    stock(2, {{"coralpretty", to}});
    auto s = enter();
    run(400);
    s->mgui->setX(-897 / 2.0);
    run(600);
    ASSERT_EQ(s->critcount, 2);
    auto a = s->critterOfEgg("e1");
    auto b = s->critterOfEgg("e2");
    ASSERT_TRUE(a && b);
    auto pa = a->hitbox->localToContent(0, 0);
    auto* target = s->marker(2, to);
    auto pt = s->cui->localToContent(target->x, target->y);
    ASSERT_GT(pa.x, AS().screen.left);
    ASSERT_LT(pt.x, AS().screen.right);
    touch(platform::display::TouchPhase::Began, pa.x, pa.y);
    run(data::balancing::B()["CRITTER_HOLD_TIME"].toNumber() + 100);
    ASSERT_EQ(s->selected, a) << "touched at " << pa.x << ", " << pa.y;
    const double dx = pt.x - (a->x), dy = pt.y - (a->y);
    touch(platform::display::TouchPhase::Moved, pa.x + dx, pa.y + dy);
    touch(platform::display::TouchPhase::Ended, pa.x + dx, pa.y + dy);
    run(600);
    EXPECT_FALSE(s->selected);
    Value ra = record("e1"), rb = record("e2");
    EXPECT_EQ(ra["yard"].toNumber(), 2);
    EXPECT_EQ(ra["slot"].toNumber(), to);
    EXPECT_EQ(rb["yard"].toNumber(), 1);
    EXPECT_EQ(rb["slot"].toNumber(), from);
    EXPECT_EQ(rb["offset"]["x"].toNumber(), 0);
    EXPECT_EQ(user()->getBackyard(Value(2))["critters"][1]["egg_id"], Value("e1"));
    EXPECT_EQ(s->marker(1, from)->crit, b);
    EXPECT_EQ(s->marker(2, to)->crit, a);
    EXPECT_DOUBLE_EQ(b->ui->x(), s->marker(1, from)->x);
    const double offX = ra["offset"]["x"].toNumber();
    // The next start finds the swapped records.
    restart();
    Value again = record("e1");
    EXPECT_EQ(again["yard"].toNumber(), 2);
    EXPECT_EQ(again["slot"].toNumber(), to);
    EXPECT_DOUBLE_EQ(again["offset"]["x"].toNumber(), offX);
    EXPECT_EQ(record("e2")["yard"].toNumber(), 1);
}

TEST_F(Backyard, ADropBetweenSlotsChangesNothing) {
    stock(1, {{"normalcute", 1}});
    auto s = enter();
    run(400);
    auto a = s->critterOfEgg("e1");
    ASSERT_TRUE(a);
    const double x0 = a->x, y0 = a->y;
    auto pa = a->hitbox->localToContent(0, 0);
    touch(platform::display::TouchPhase::Began, pa.x, pa.y);
    run(data::balancing::B()["CRITTER_HOLD_TIME"].toNumber() + 100);
    ASSERT_EQ(s->selected, a);
    touch(platform::display::TouchPhase::Moved, pa.x, 40);
    touch(platform::display::TouchPhase::Ended, pa.x, 40);
    run(100);
    EXPECT_EQ(record("e1")["slot"].toNumber(), 1);
    EXPECT_DOUBLE_EQ(a->x, x0);
    EXPECT_DOUBLE_EQ(a->y, y0);
    EXPECT_EQ(a->ui->parent(), s->cui);
}

// A gift task ends at its time; its coins are paid once, to the wallet, and the record saved.
TEST_F(Backyard, AGiftTaskPaysItsRewardOnce) {
    stock(1, {{"normalcute", 1}});
    auto s = enter();
    run(400);
    auto a = s->critterOfEgg("e1");
    ASSERT_TRUE(a);
    s->creatureGift(a);
    run(300);
    EXPECT_TRUE(a->data["onTask"].truthy());
    EXPECT_TRUE(a->showsCutout());
    EXPECT_GT(a->data["timestamp"].toNumber(), comps::critter::wallNow() + 7000);
    s->checkForRewards();
    EXPECT_TRUE(s->rewards.empty());
    // The task is over.
    a->data.set("timestamp", comps::critter::wallNow() - 1);
    a->data.set("reward", "coins");
    s->checkForRewards();
    ASSERT_EQ(s->rewards.size(), 1u);
    EXPECT_FALSE(a->data["onTask"].truthy());
    EXPECT_TRUE(a->data["canReward"].truthy());
    const double before = user()->getCoins();
    auto* r = s->rewards.front().get();
    ASSERT_EQ(r->item, "coins");
    const double pays = a->getReward("coins")["quantity"].toNumber(1);
    EXPECT_EQ(pays, a->def["coins"].toNumber()) << "the creature table's coins for its gift";
    EXPECT_GT(pays, 0);
    EXPECT_EQ(r->quantity, pays);
    s->onAwardTouch(tbl({{"phase", "began"}}), r);
    EXPECT_EQ(user()->getCoins(), before + pays);
    s->onAwardTouch(tbl({{"phase", "ended"}}), r);  // the same touch's end pays nothing more
    const double after = user()->getCoins();
    EXPECT_EQ(after, before + pays);
    s->checkForRewards();
    EXPECT_TRUE(s->rewards.empty());
    EXPECT_EQ(user()->getCoins(), after);
    EXPECT_TRUE(a->data["rewarded"].truthy());
    EXPECT_TRUE(a->data["reward"].isNil());
}

// A creature whose sticker is not found yet shows it at once; of two alike, only one.
TEST_F(Backyard, AnUnfoundStickerShowsOnceAmongTwins) {
    Value yards = user()->getBackyard();
    for (int slot : {1, 2}) {
        Value r = data::models::modelHouse::makeCritterData(
            tbl({{"id", "coraldark"}, {"yard", 1}, {"slot", slot}, {"egg_id", "s" + std::to_string(slot)}, {"name", "C"}}));
        user()->addCritter(r);
    }
    auto s = enter();
    run(800);
    ASSERT_EQ(s->critcount, 2);
    ASSERT_EQ(s->rewards.size(), 1u);
    EXPECT_TRUE(s->rewards.front()->sticker);
}

// A creature's gift floats over its picture, its bobbing included, never down over the creature,
// which takes its own taps.
TEST_F(Backyard, AGiftBobsClearOfItsCreature) {
    user()->addCritter(data::models::modelHouse::makeCritterData(
        tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 1}, {"egg_id", "s1"}, {"name", "C"}})));
    auto s = enter();
    run(800);
    ASSERT_EQ(s->rewards.size(), 1u);
    const auto* r = s->rewards.front().get();
    double lowest = -1e9, top = 1e9;
    for (int i = 0; i < 90; ++i) {
        run(34);
        lowest = std::max(lowest, r->icon->contentBounds().yMax);
        top = std::min(top, r->critter->ui->contentBounds().yMin);
    }
    EXPECT_LE(lowest, top + 0.5) << "the gift's lowest point against the creature's top";
}

// The collector's badge counts a creature's gift touched by the player; a sticker found in the
// yard is no gift of a creature's task.
TEST_F(Backyard, ATouchedGiftCountsForTheCollectorsBadgeAndAStickerDoesNot) {
    ASSERT_TRUE(app->achievements);
    Value r = data::models::modelHouse::makeCritterData(
        tbl({{"id", "coraldark"}, {"yard", 1}, {"slot", 1}, {"egg_id", "s1"}, {"name", "C"}}));
    user()->addCritter(r);
    stock(1, {{"normalcute", 2}});
    auto s = enter();
    run(800);
    ASSERT_EQ(s->rewards.size(), 1u);
    ASSERT_TRUE(s->rewards.front()->sticker);
    auto tapIcon = [&](const platform::DisplayObjectPtr& icon) {
        const auto b = icon->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        touch(platform::display::TouchPhase::Began, x, y);
        touch(platform::display::TouchPhase::Ended, x, y);
        run(100);
    };
    tapIcon(s->rewards.front()->icon);
    EXPECT_TRUE(s->rewards.empty()) << "the sticker is collected by the touch";
    EXPECT_EQ(app->achievements->getProgress("collectathon").toNumber(0), 0) << "a sticker is no creature's gift";
    auto a = s->critterOfEgg("e1");
    ASSERT_TRUE(a);
    testplay::layGift(*s, a);
    ASSERT_EQ(s->rewards.size(), 1u);
    tapIcon(s->rewards.front()->icon);
    EXPECT_TRUE(s->rewards.empty()) << "the gift is collected by the touch";
    EXPECT_EQ(app->achievements->getProgress("collectathon").toNumber(0), 1);
}

TEST_F(Backyard, AHatchedEggBecomesACreatureInYardOne) {
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    const std::string id = egg->_id;
    auto s = enter(tbl({{"egg", Value(egg)}}));
    ASSERT_TRUE(s);
    run(400);
    Value rec = record(id);
    ASSERT_TRUE(rec.isTable());
    EXPECT_EQ(rec["yard"].toNumber(), 1);
    EXPECT_GE(rec["slot"].toNumber(), 1);
    EXPECT_EQ(egg->data["status"], Value("hatched"));
    EXPECT_TRUE(s->critterOfEgg(id));
    const double slot = rec["slot"].toNumber();
    restart();
    EXPECT_EQ(record(id)["slot"].toNumber(), slot);
    // The egg left the house and is kept among the hatched ones.
    Value hatched = app->manager->getHatchedEggData(id);
    ASSERT_TRUE(hatched.isTable());
    EXPECT_EQ(hatched["data"]["status"].isNil() ? hatched["status"] : hatched["data"]["status"], Value("hatched"));
    EXPECT_FALSE(app->manager->getEggById(id));
}

// Six eggs hatched one after another, each brought to the backyard as the hatch brings it: the
// yard fills its two rows of three, no creature over another, and the next start lays them alike.
TEST_F(Backyard, CreaturesHatchedOneAfterAnotherFillTheYardsRowsNoneOverAnother) {
    for (int i = 0; i < 6; ++i) {
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        ASSERT_TRUE(enter(tbl({{"egg", Value(egg)}})));
        run(3000);
        app->gotoView("views.vNhood", tbl());
        run(500);
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after a restart" : "as hatched");
        auto s = enter();
        ASSERT_TRUE(s);
        run(5000);
        ASSERT_EQ(s->critters.size(), 6u);
        std::set<long> columns, rows;
        for (size_t i = 0; i < s->critters.size(); ++i) {
            const auto a = s->critters[i]->ui->contentBounds();
            columns.insert(std::lround(s->critters[i]->x));
            rows.insert(std::lround(s->critters[i]->y));
            for (size_t j = i + 1; j < s->critters.size(); ++j) {
                const auto b = s->critters[j]->ui->contentBounds();
                EXPECT_FALSE(a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax)
                    << s->critters[i]->data["slot"].toInt(0) << " over " << s->critters[j]->data["slot"].toInt(0);
            }
        }
        EXPECT_EQ(columns.size(), 3u);
        EXPECT_GE(rows.size(), 2u);
        if (!pass) restart();
    }
}

}  // namespace

namespace {

using testbackyard::Backyard;

// A food reward (a gift task's item, a harvest's food) shows the food's own picture.
TEST_F(Backyard, ItemRewardsShowTheItemsOwnPicture) {
    auto g = platform::display::newGroup();
    struct Case {
        const char* id;
        bool picture;
    } cases[] = {{"fdcakepop", true}, {"fdtoughcookie", true}, {"nosuchfood", false}, {"", false}};
    for (const auto& c : cases) {
        auto img = comps::rewardicon::itemPicture(c.id, g);
        EXPECT_EQ(img != nullptr, c.picture) << c.id;
        if (img) {
            EXPECT_NEAR(std::max(img->contentWidth(), img->contentHeight()), comps::rewardicon::kIconSize, 1) << c.id;
        }
    }
    g->removeSelf();
}

}  // namespace

namespace {

using testbackyard::Backyard;

// A quick tap opens the task menu once; a creature away on a task shows its bubble instead.
TEST_F(Backyard, ATapOpensTheTaskMenuOrTheBubble) {
    stock(1, {{"normalcute", 1}, {"coralpretty", 3}});
    auto s = enter();
    run(800);
    auto a = s->critterOfEgg("e1");
    auto b = s->critterOfEgg("e2");
    ASSERT_TRUE(a && b);
    auto tap = [&](const comps::critterPtr& c) {
        auto p = c->hitbox->localToContent(0, 0);
        touch(platform::display::TouchPhase::Began, p.x, p.y);
        run(50);
        touch(platform::display::TouchPhase::Ended, p.x, p.y);
    };
    tap(a);
    ASSERT_TRUE(s->creatureTasksMenu);
    auto menu = s->creatureTasksMenu;
    EXPECT_EQ(menu->items.size(), 3u);
    EXPECT_FALSE(s->selected);
    s->creatureTasksMenu->close();
    run(400);
    EXPECT_FALSE(s->creatureTasksMenu);
    s->creatureGift(b);
    run(300);
    ASSERT_TRUE(b->showsCutout());
    {
        auto p = b->hitbox->localToContent(0, 0);
        touch(platform::display::TouchPhase::Began, p.x, p.y);
        EXPECT_EQ(s->tcrit, b);
        touch(platform::display::TouchPhase::Ended, p.x, p.y);
    }
    EXPECT_FALSE(s->creatureTasksMenu);
    ASSERT_TRUE(s->taskBubble);
    EXPECT_EQ(s->taskBubbleFor, b);
}

// The creature layer's order: by the foot's y, reward icons after creatures, menus last.
TEST_F(Backyard, TheDepthSortOrdersByFootWithIconsAndMenusInFront) {
    auto g = platform::display::newGroup();
    struct Case {
        const char* name;
        double y;
        const char* flag;
    } cases[] = {{"menu", 0, "ignoreSort"}, {"gift", 10, "isgift"}, {"low", 300, ""}, {"dust", 280, "dust"},
                 {"high", 100, ""}, {"tie2", 200, "nid2"}, {"tie1", 200, "nid1"}};
    for (const auto& c : cases) {
        auto r = platform::display::newRect(g, 0, c.y, 1, 1);
        r->name = c.name;
        std::string f = c.flag;
        if (f == "nid1" || f == "nid2") r->userData().set("nid", f == "nid1" ? 1 : 2);
        else if (!f.empty()) r->userData().set(f, true);
    }
    auto s = enter();
    s->depthSort(g);
    std::vector<std::string> order;
    for (const auto& c : g->children()) order.push_back(c->name);
    EXPECT_EQ(order, (std::vector<std::string>{"high", "tie1", "tie2", "low", "dust", "gift", "menu"}));
    g->removeSelf();
}

// The buy-yard button stands on the right hedge, in front of the last yard's trees and props that
// reach over it, whichever template that yard has (a pine of the fourth once covered it).
TEST_F(Backyard, TheBuyYardButtonIsInFrontOfTheSceneryItOverlaps) {
    for (int yards = 1; yards <= 6; ++yards) {
        SCOPED_TRACE("yards " + std::to_string(yards));
        stock(yards, {});
        auto s = enter();
        ASSERT_TRUE(s && s->bnBuyYard && s->cui);
        run(100);
        const auto b = s->bnBuyYard->contentBounds();
        int at = 0;
        for (int i = 1; i <= s->cui->numChildren(); ++i)
            if (s->cui->child(i).get() == s->bnBuyYard.get()) at = i;
        ASSERT_GT(at, 0);
        for (int i = at + 1; i <= s->cui->numChildren(); ++i) {
            auto c = s->cui->child(i);
            if (!c->isVisible() || c->userData()["ignoreSort"].truthy()) continue;
            const auto o = c->contentBounds();
            const bool apart = o.xMax <= b.xMin || b.xMax <= o.xMin || o.yMax <= b.yMin || b.yMax <= o.yMin;
            EXPECT_TRUE(apart) << "child " << i << " (" << c->name << ") at " << o.xMin << "," << o.yMin
                               << ".." << o.xMax << "," << o.yMax << " lies over the button at " << b.xMin << "," << b.yMin << ".." << b.xMax << "," << b.yMax;
        }
    }
}

}  // namespace
