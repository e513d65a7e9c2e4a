// The grow dialog as the stat engine opens it on "forcegrow": the previous stage until the
// explosion, the back key and early presses doing nothing, and the finish paying the completed
// stage's reward through the house once the tutorial is done.
#include "game/dialogs/app_fixture.h"

#include "game/addons/addonEggPrefs.h"
#include "game/comps/dialogGrow.h"
#include "game/comps/zaririactor.h"

using namespace testdialogs;
using comps::dialogGrow;

namespace {

struct GrowDialogTest : AppFixture {
    int finished = 0;
    Value finishedEvent;
    void listen() {
        platform::runtime().addEventListener(dialogGrow::FINISHED_EVENT, [this](const Value& e) {
            ++finished;
            finishedEvent = e;
            return Value();
        });
    }
    std::shared_ptr<dialogGrow> grow() const {
        return std::dynamic_pointer_cast<dialogGrow>(addons::addonDialog::topDialog());
    }
    bool paused() const { return app->manager->eggPrefs && app->manager->eggPrefs->paused; }
};

}  // namespace

TEST_F(GrowDialogTest, ReplaysTheStageAndPaysTheCompletedStageOnContinue) {
    listen();
    for (bool tutorialDone : {true, false}) {
        SCOPED_TRACE(tutorialDone ? "tutorial done" : "during the tutorial");
        finished = 0;
        if (tutorialDone) user()->sess("tutAll", "done");
        else user()->sess("tutAll", "started");
        auto house = data::models::sessionHouse();
        ASSERT_TRUE(house);
        house->data.set("coinMultiplier", 2);
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        const int before = static_cast<int>(egg->data["growthStage"].toNumber(1));
        const double reward = egg->bodydata["stages"][before]["reward"].toNumber();
        ASSERT_GT(reward, 0);
        const double coins = user()->getCoins();

        platform::runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", egg->_id}}));
        auto d = grow();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->originalGrowthStage, before + 1);
        EXPECT_TRUE(paused());
        EXPECT_TRUE(d->actor && d->actor != egg->actor);  // a fresh actor of its own
        run(1000);
        // While the growth animation plays the stored stage is the previous one.
        EXPECT_EQ(egg->data["growthStage"].toNumber(), before);
        EXPECT_EQ(d->actor->lastQueuedAnim, dialogGrow::GROWTH_ANIM);
        EXPECT_FALSE(d->tui->isVisible());
        backKey();
        EXPECT_EQ(grow(), d);  // the back key does nothing
        run(2000);
        EXPECT_EQ(egg->data["growthStage"].toNumber(), before + 1);
        EXPECT_TRUE(d->tui->isVisible());
        ASSERT_TRUE(d->bback);
        EXPECT_FALSE(d->bback->isEnabled());  // not before it has faded in
        d->bback->trigger();
        run(100);
        EXPECT_EQ(grow(), d);
        run(3400);
        EXPECT_TRUE(d->bback->isEnabled());
        d->bback->trigger();
        run(100);

        EXPECT_EQ(addons::addonDialog::topDialog(), nullptr);
        EXPECT_TRUE(d->destroyed());
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(finishedEvent["eggid"], Value(egg->_id));
        EXPECT_FALSE(paused());
        EXPECT_EQ(data::models::appSession()["egg"].as<data::models::modelEgg>(), egg);
        EXPECT_DOUBLE_EQ(user()->getCoins(), tutorialDone ? coins + 2 * reward : coins);
        if (tutorialDone) {
            // The payment reaches the saved game.
            app->manager->saveAll();
            app->manager->waitForSaves();
            EXPECT_FALSE(user()->dirty);
        }
    }
}

// From the house the actor fades in and the growth animation starts 700 ms later.
TEST_F(GrowDialogTest, FromTheHouseTheAnimationWaits) {
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    egg->data.set("growthStage", 2);
    auto o = addons::addonDialog::openDialog(Value(dialogGrow::kModulePath), tbl({{"egg", Value(egg)}, {"fromHouse", true}}));
    auto d = std::dynamic_pointer_cast<dialogGrow>(o.dialog);
    ASSERT_TRUE(d && d->actor);
    EXPECT_TRUE(d->fin);
    EXPECT_DOUBLE_EQ(d->actor->ui->alpha(), 0);
    run(600);
    EXPECT_TRUE(d->actor->lastQueuedAnim.empty());
    run(300);
    EXPECT_EQ(d->actor->lastQueuedAnim, dialogGrow::GROWTH_ANIM);
    EXPECT_DOUBLE_EQ(d->actor->ui->alpha(), 1);
    run(2500);
    EXPECT_FALSE(d->tui->isVisible());  // before 700 + 2800 ms
    run(300);
    EXPECT_TRUE(d->tui->isVisible());
    EXPECT_EQ(egg->data["growthStage"].toNumber(), 2);
}
