// The grow dialog as the stat engine opens it on "forcegrow": the previous stage drawn until the
// explosion while the egg's record and its saved file hold the new one, the back key and early
// presses doing nothing, and the completed stage's reward paid through the house once the tutorial
// is done, with the growth itself (the continue pays nothing more).
#include "game/dialogs/app_fixture.h"

#include <functional>
#include <map>

#include "framework/qvl1100/qvSessionManager.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/dialogs/dialogGrow.h"
#include "game/comps/actor/zaririactor.h"
#include "game/util/require.h"
#include "platform/display/touch.h"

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
    // The egg's stage as the session file holds it, once the writes handed over are done.
    double savedStage(const std::string& id) const {
        app->manager->waitForSaves();
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        EXPECT_TRUE(ks);
        if (!ks) return -1;
        auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return reader->readfile("session.dat", platform::Folder::Documents)["eggs"][id.c_str()]["growthStage"].toNumber(-1);
    }
};

}  // namespace

TEST_F(GrowDialogTest, ReplaysTheStageThePaymentCameWithTheGrowth) {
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
        // The coins come with the growth, before the dialog's show: a kill on it keeps both.
        EXPECT_DOUBLE_EQ(user()->getCoins(), tutorialDone ? coins + 2 * reward : coins);
        auto d = grow();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->originalGrowthStage, before + 1);
        EXPECT_TRUE(paused());
        EXPECT_TRUE(d->actor && d->actor != egg->actor);  // a fresh actor of its own
        run(1000);
        // While the growth animation plays the dialog's actor draws the previous stage; the record
        // and the egg's own actor hold the new one.
        EXPECT_EQ(egg->data["growthStage"].toNumber(), before + 1);
        EXPECT_EQ(d->actor->showGrowthStage, before);
        if (egg->actor) {
            EXPECT_EQ(egg->actor->showGrowthStage, before + 1);
        }
        EXPECT_EQ(d->actor->lastQueuedAnim, dialogGrow::GROWTH_ANIM);
        EXPECT_FALSE(d->tui->isVisible());
        run(2000);
        EXPECT_EQ(egg->data["growthStage"].toNumber(), before + 1);
        EXPECT_EQ(d->actor->showGrowthStage, before + 1);  // the explosion shows the new stage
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
        EXPECT_DOUBLE_EQ(user()->getCoins(), tutorialDone ? coins + 2 * reward : coins) << "continue pays nothing more";
        if (tutorialDone) {
            // The payment reaches the saved game.
            app->manager->saveAll();
            app->manager->waitForSaves();
            EXPECT_FALSE(user()->dirty);
        }
    }
}

// From the house the actor fades in and the growth animation starts 700 ms later.
// The back key during the show: before the new stage came it brings it on with the continue button
// usable within a second; after, it is the continue. Continue pays once either way.
TEST_F(GrowDialogTest, TheBackKeyNeverKeepsThePlayerWaitingOnTheShow) {
    user()->sess("tutAll", "done");
    for (double at : {500.0, 3200.0}) {
        SCOPED_TRACE(at);
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        const int before = static_cast<int>(egg->data["growthStage"].toNumber(1));
        const double reward = egg->bodydata["stages"][before]["reward"].toNumber();
        const double paid = reward * data::models::sessionHouse()->data["coinMultiplier"].toNumber(1);
        const double coins = user()->getCoins();
        platform::runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", egg->_id}}));
        auto d = grow();
        ASSERT_TRUE(d);
        run(at);
        const bool shown = d->exploded;
        backKey();
        run(1000);
        if (shown) {
            EXPECT_EQ(addons::addonDialog::topDialog(), nullptr) << "the key continued";
            EXPECT_DOUBLE_EQ(user()->getCoins(), coins + paid);
            continue;
        }
        EXPECT_EQ(grow(), d) << "the back key does not close it before the new stage";
        ASSERT_TRUE(d->bback);
        EXPECT_TRUE(d->bback->isEnabled() && d->bback->isVisible() && d->bback->alpha() > 0.9);
        EXPECT_TRUE(d->tui->isVisible()) << "the new stage is shown";
        EXPECT_EQ(d->actor->showGrowthStage, before + 1);
        run(3000);
        EXPECT_EQ(d->actor->showGrowthStage, before + 1) << "the show's own timer changes nothing more";
        auto b = d->bback->contentBounds();
        platform::display::input().touch(platform::display::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        platform::display::input().touch(platform::display::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        run(200);
        EXPECT_EQ(addons::addonDialog::topDialog(), nullptr);
        EXPECT_DOUBLE_EQ(user()->getCoins(), coins + paid);
    }
}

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

// The growth is in the saved game with the frame it happens in, and a dialog gone before its
// explosion (closed, or every dialog destroyed as a scene change does) leaves the egg at the stage
// it grew to, in the record, in the file and after the next start.
TEST_F(GrowDialogTest, GoneBeforeItsExplosionTheDialogLeavesTheGrownStage) {
    const struct {
        const char* name;
        std::function<void(const std::shared_ptr<dialogGrow>&)> end;
    } cases[] = {
        {"closed", [](const std::shared_ptr<dialogGrow>& d) { addons::addonDialog::closeDialog(Value(d->id)); }},
        {"all dialogs destroyed", [](const std::shared_ptr<dialogGrow>&) { addons::addonDialog::destroyAllDialogs(); }},
    };
    std::map<std::string, int> grown;  // egg id -> the stage it grew to
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto egg = watchedEgg();
        ASSERT_TRUE(egg);
        const std::string id = egg->_id;
        const int before = static_cast<int>(egg->data["growthStage"].toNumber(1));
        grown[id] = before + 1;
        app->manager->saveAll();
        ASSERT_EQ(savedStage(id), before);

        platform::runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", id}}));
        auto d = grow();
        ASSERT_TRUE(d && d->actor);
        platform::engine().stepFrames(1);
        EXPECT_EQ(savedStage(id), before + 1) << "the growth is saved with its frame";
        run(1000);
        EXPECT_FALSE(d->exploded);
        EXPECT_EQ(d->actor->showGrowthStage, before);
        EXPECT_EQ(savedStage(id), before + 1) << "the saves during the dialog hold the new stage";

        c.end(d);
        run(3000);
        EXPECT_TRUE(d->destroyed());
        EXPECT_FALSE(d->exploded);
        EXPECT_EQ(egg->data["growthStage"].toNumber(), before + 1);
        EXPECT_EQ(savedStage(id), before + 1);
    }
    restart();
    for (const auto& [id, stage] : grown) {
        auto it = app->manager->eggs.find(id);
        ASSERT_TRUE(it != app->manager->eggs.end() && it->second) << id;
        EXPECT_EQ(it->second->data["growthStage"].toNumber(), stage) << id;
    }
}
