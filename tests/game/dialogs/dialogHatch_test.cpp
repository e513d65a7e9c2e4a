// The hatch dialog as the stat engine opens it on "forcehatch": what it records once per opening,
// the finish that closes first, charges an insta-hatch once and pays the rewards once, the refusal
// without a creature, and a shared egg's requests kept in the retry lists when offline.
#include <functional>

#include "game/dialogs/app_fixture.h"
#include "game/hatch/hatch_continue.h"

#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/actor/critter.h"
#include "game/hatch/dialogHatch.h"
#include "game/hatch/paidHatch.h"
#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/data/icons.h"
#include "game/data/stats/statengine.h"
#include "game/online/sharedEggs.h"
#include "platform/value/json.h"

using namespace testdialogs;
using comps::dialogHatch;

namespace {

struct HatchDialogTest : AppFixture {
    std::shared_ptr<dialogHatch> hatchDialog() const {
        return std::dynamic_pointer_cast<dialogHatch>(addons::addonDialog::topDialog());
    }
    bool paused() const { return app->manager->eggPrefs && app->manager->eggPrefs->paused; }
    void forceHatch(const std::shared_ptr<data::models::modelEgg>& egg, bool instahatch = false) {
        platform::runtime().dispatchEvent(
            tbl({{"name", "forcehatch"}, {"id", egg->_id}, {"skipGrow", true}, {"instahatch", instahatch}}));
    }
    // Every continue the sequence offers up to its last.
    void pressContinue(const std::shared_ptr<dialogHatch>& d) {
        ASSERT_TRUE(d->scene && d->scene->ContinueButton);
        auto s = d->scene;
        testhatch::toLastContinue(s, run, [s] { s->ContinueButton->trigger(); });
        s->ContinueButton->trigger();
        run(100);
    }
    static double total(const Value& rewards) {
        double t = 0;
        for (const char* k : {"hatch", "care", "teamwork", "golden", "enchanted"}) t += rewards[k]["amount"].toNumber();
        return t;
    }
};

}  // namespace

TEST_F(HatchDialogTest, PlaysToTheBackyardAndPaysTheRewardsOnce) {
    user()->sess("tutAll", "done");
    auto egg = watchedEgg("galaxy");
    ASSERT_TRUE(egg);
    int hatched = 0;
    platform::runtime().addEventListener(dialogHatch::HATCHED_EVENT, [&](const Value&) {
        ++hatched;
        return Value();
    });
    const double coins = user()->getCoins();
    forceHatch(egg);
    auto d = hatchDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(hatched, 1);
    EXPECT_TRUE(paused());
    EXPECT_EQ(user()->data.path("nestara.myFeed").length(), 1u);
    const double reward = total(d->rewardTable);
    ASSERT_GT(reward, 0);
    backKey();
    run(200);
    EXPECT_EQ(hatchDialog(), d);  // the back key does nothing
    pressContinue(d);
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(addons::addonDialog::topDialog(), nullptr);
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins + reward);
    EXPECT_TRUE(egg->data["hatchRewardsGiven"].truthy());
    EXPECT_FALSE(paused());
    EXPECT_EQ(app->getCurrentViewName(), "vBackyard");
    EXPECT_TRUE(online::multiplayerUpdateTimersActive());

    // The backyard took the creature in: the egg is hatched and cannot be watched again.
    run(100);
    EXPECT_EQ(egg->data["status"], Value("hatched"));
    EXPECT_FALSE(egg->watch());
    // A save from before that still holds the egg unhatched, its rewards given: a second opening
    // counts nothing again (its hatch was counted) and pays nothing more.
    egg->data.set("status", "idle");
    user()->data["eggs"].table()->append(Value(egg->_id));
    ASSERT_TRUE(egg->watch());
    forceHatch(egg);
    auto again = hatchDialog();
    ASSERT_TRUE(again);
    EXPECT_EQ(hatched, 1);
    pressContinue(again);
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins + reward);
}

TEST_F(HatchDialogTest, AnInstaHatchIsChargedOnceAtTheFinishOnly) {
    user()->sess("tutAll", "done");
    user()->adjustCharms(tbl({{"charms", 150}}));  // fewer than the price: the purse stops at 0
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    forceHatch(egg, true);
    auto d = hatchDialog();
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 150);  // nothing at opening
    pressContinue(d);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 0);

    // Closed any other way: no charge, no reward, no backyard.
    user()->adjustCharms(tbl({{"charms", 300}}));
    const double charms = user()->getCharms();
    auto other = watchedEgg();
    ASSERT_TRUE(other);
    app->gotoView("com.vantorel.zariri.views.vBoot");
    run(100);
    const double coins = user()->getCoins();
    forceHatch(other, true);
    auto closed = hatchDialog();
    ASSERT_TRUE(closed);
    addons::addonDialog::closeDialog(Value(closed->id));
    run(100);
    EXPECT_DOUBLE_EQ(user()->getCharms(), charms);
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins);
    EXPECT_FALSE(other->data["hatchRewardsGiven"].truthy());
    EXPECT_EQ(app->getCurrentViewName(), "vBoot");
}

TEST_F(HatchDialogTest, WithoutACreatureItRefusesToOpen) {
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    egg->data.set("eggtype", "nosuchtype");
    forceHatch(egg);
    EXPECT_EQ(addons::addonDialog::topDialog(), nullptr);
    EXPECT_TRUE(log.has("Cannot find critter!"));
    EXPECT_FALSE(paused());
    ASSERT_TRUE(data::stats::eggtimer());
    EXPECT_TRUE(data::stats::eggtimer()->has(*egg));  // still watched
}

TEST_F(HatchDialogTest, ASharedEggHatchedOfflineKeepsItsRequestsForLater) {
    struct Case {
        const char* name;
        bool heldByPlayer;
        size_t updates, deletes;
    } cases[] = {{"held by the player", true, 1, 1}, {"held by the partner", false, 0, 1}};
    user()->data["nestara"].set("userName", "me");
    user()->sess("tutAll", "done");  // the shared-egg timers wait for the tutorial
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user()->data.set("MultiEggUpdateList", platform::arr({}));
        user()->data.set("MultiEggDeleteList", platform::arr({}));
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        egg->data.set("isMultiplayer", true);
        egg->data.set("MultiplayerId", "CE1");
        egg->data.set("MultiplayerCreator", "partner");
        egg->data.set("currentOwner", c.heldByPlayer ? "me" : "partner");
        forceHatch(egg);
        auto d = hatchDialog();
        ASSERT_TRUE(d);
        EXPECT_FALSE(online::multiplayerUpdateTimersActive());
        EXPECT_EQ(egg->data["status"] == Value("hatched"), c.heldByPlayer);
        run(4500);  // the update's refusal, then the delete's
        EXPECT_EQ(user()->data["MultiEggUpdateList"].length(), c.updates);
        ASSERT_EQ(user()->data["MultiEggDeleteList"].length(), c.deletes);
        EXPECT_EQ(user()->data["MultiEggDeleteList"][1]["CEID"], Value("CE1"));
        EXPECT_EQ(user()->data["MultiEggDeleteList"][1]["localUser"], Value("me"));
        addons::addonDialog::closeDialog(Value(d->id));
        EXPECT_TRUE(online::multiplayerUpdateTimersActive());
    }
}

// Quitting the game in the middle of the sequence (its sparkles rising, its coins in flight) leaves
// nothing of it alive: the exit ends the dialog as a close does.
TEST_F(HatchDialogTest, QuittingMidWayLeavesNothingOfTheSequenceAlive) {
    user()->sess("tutAll", "done");
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    forceHatch(egg);
    auto d = hatchDialog();
    ASSERT_TRUE(d && d->scene && d->process);
    for (int i = 0; i < 1200 && d->scene->coinplaneinfo.empty(); ++i) run(10);
    EXPECT_FALSE(d->scene->coinplaneinfo.empty()) << "the coins are in flight";
    std::weak_ptr<comps::dialogHatch> dialog = d;
    std::weak_ptr<hatch::hatchscene> scene = d->scene;
    std::weak_ptr<tutorial::scriptplayer> player = d->process;
    d.reset();
    platform::engine().exit();
    app.reset();
    reset();
    EXPECT_TRUE(scene.expired());
    EXPECT_TRUE(player.expired());
    EXPECT_TRUE(dialog.expired());
}

TEST_F(HatchDialogTest, TheCreatureBecomesTheAvatarUntilTheFirstHatchAfterTheTutorial) {
    struct Case {
        bool tutorialDone, hatchedBefore, becomesAvatar;
    };
    for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.tutorialDone) + std::to_string(c.hatchedBefore));
        user()->sess("tutAll", c.tutorialDone ? "done" : "");
        user()->data["encyc"].set("hatchedeggs", c.hatchedBefore ? tbl({{"coralcute", 1}}) : tbl({}));
        user()->data["nestara"].set("avatarIcon", 3);
        auto egg = watchedEgg("galaxy");
        forceHatch(egg);
        auto d = hatchDialog();
        ASSERT_TRUE(d && d->critter);
        const int avatar = data::icons::avatarForCreature(d->critter->def["id"].toString(""));
        ASSERT_GT(avatar, 0) << "every creature has an avatar icon";
        EXPECT_EQ(user()->data.path("nestara.avatarIcon").toNumber(), c.becomesAvatar ? avatar : 3);
        // The share button stands in the popup layer above the dialog while it is open, and goes
        // back to the tutorial layer when it closes.
        ASSERT_TRUE(app->sharesheet && app->sharesheet->group);
        EXPECT_EQ(app->sharesheet->parent(), popups::activeLayer());
        addons::addonDialog::closeDialog(Value(d->id));
        run(200);
        ASSERT_TRUE(app->tutorial && app->tutorial->layer);
        EXPECT_EQ(app->sharesheet->parent(), app->tutorial->layer);
        EXPECT_FALSE(app->sharesheet->enabled);
    }
}

// A hatch opened again after it was cut short (a kill or an exit in the middle of it, the egg still
// in the house) counts nothing twice: one grade tally, one "evtEggHatched", one feed entry; the
// mark that says so is on the egg's record from the first opening.
TEST_F(HatchDialogTest, AHatchOpenedAgainCountsOnce) {
    user()->sess("tutAll", "done");
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    int hatched = 0;
    platform::runtime().addEventListener(dialogHatch::HATCHED_EVENT, [&](const Value&) {
        ++hatched;
        return Value();
    });
    const std::string untallied = platform::jsonEncode(egg->data["grades"]);
    std::string tallied;
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        forceHatch(egg);
        auto d = hatchDialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(hatched, 1);
        if (opening == 1) tallied = platform::jsonEncode(egg->data["grades"]);
        EXPECT_NE(tallied, untallied) << "the first opening tallies the grades";
        EXPECT_EQ(platform::jsonEncode(egg->data["grades"]), tallied) << "one checkpoint, at the first opening";
        EXPECT_EQ(user()->data.path("nestara.myFeed").length(), 1u);
        EXPECT_TRUE(egg->data[dialogHatch::kCountedMark].truthy());
        if (opening < 3) {
            addons::addonDialog::closeDialog(Value(d->id));
            run(100);
            ASSERT_TRUE(egg->watch());
        } else {
            pressContinue(d);
        }
    }
    EXPECT_EQ(hatched, 1);
}

// A paid insta-hatch cut short (the price taken, the egg marked and made ready to hatch, as the
// button leaves it) at the next start past the tutorial: a hatch that can play ends for nothing
// more; one that cannot (a shared egg, a dead one) gives the price back, clears the mark and puts
// the egg's hatch time back, and no dialog opens.
TEST_F(HatchDialogTest, APaidHatchCutShortEndsAtTheStartOrIsRefunded) {
    struct Case {
        const char* what;
        std::function<void(data::models::modelEgg&)> make;
        bool plays;
    };
    const Case cases[] = {
        {"an egg of the house", [](data::models::modelEgg&) {}, true},
        {"a shared egg", [](data::models::modelEgg& e) { e.data.set("isMultiplayer", true); }, false},
        {"a dead egg", [](data::models::modelEgg& e) { e.data.set("status", "dead"); }, false},
    };
    user()->sess("tutAll", "done");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        const double created = egg->data["created"].toNumber();
        user()->adjustCharms(tbl({{"charms", 400 - user()->getCharms()}}));
        egg->data.set("originalcreated", created);
        egg->data.set("created", created - 1e6);
        egg->data.set(comps::ButtonInstaHatch::kPaidMark, tbl({{"amount", 200}, {"charms", true}}));
        egg->unwatch();
        c.make(*egg);
        EXPECT_EQ(hatch::paidHatch::decide(*egg), c.plays ? "hatch" : "refund");
        EXPECT_EQ(hatch::paidHatch::resume(), c.plays);
        auto d = hatchDialog();
        if (c.plays) {
            ASSERT_TRUE(d);
            EXPECT_EQ(d->egg, egg);
            EXPECT_TRUE(d->instahatch);
            EXPECT_FALSE(hatch::paidHatch::resume()) << "one hatch at a time";
            pressContinue(d);
            EXPECT_DOUBLE_EQ(user()->getCharms(), 400) << "nothing charged again";
            EXPECT_EQ(egg->data["status"], Value("hatched"));
        } else {
            EXPECT_FALSE(d);
            EXPECT_DOUBLE_EQ(user()->getCharms(), 600) << "the price back";
            EXPECT_DOUBLE_EQ(egg->data["created"].toNumber(), created) << "the hatch time as before the purchase";
            EXPECT_FALSE(hatch::paidHatch::resume()) << "given back once";
            EXPECT_DOUBLE_EQ(user()->getCharms(), 600);
        }
        EXPECT_TRUE(egg->data[comps::ButtonInstaHatch::kPaidMark].isNil());
        app->gotoView("com.vantorel.zariri.views.vBoot");
        run(100);
    }
}
