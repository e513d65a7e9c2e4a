// What the push service schedules for an egg beyond its care push, on the local notifications of
// this device: the feral and sickness moments the egg manager acts on, whatever the player's push
// choices, and the one cooldown that a burst of care events shares.
#include <gtest/gtest.h>

#include "game/care/care_senders.h"
#include "game/dialogs/app_fixture.h"
#include "game/addons/push.h"
#include "platform/app/services.h"
#include "platform/native/notifications.h"

namespace {

using platform::tbl;
using platform::Value;

struct PushScheduleTest : testdialogs::AppFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    void SetUp() override {
        AppFixture::SetUp();
        platform::ServicesOptions services;
        services.silentAudio = true;
        services.notificationsFile = docs + "/notifications.json";
        platform::installServices(services);
        user()->sess("tutAll", "done");
        egg = app->session["egg"].as<data::models::modelEgg>();
        ASSERT_TRUE(egg && app->push);
        platform::notifications()->cancelAll();
        egg->data.set("notifications", platform::arr({}));
    }
    std::vector<std::string> categories() {
        std::vector<std::string> out;
        for (auto& n : platform::notifications()->pending())
            if (n.options.custom["category"].isString()) out.push_back(n.options.custom["category"].str());
        return out;
    }
    bool has(const char* category) {
        for (const auto& c : categories())
            if (c == category) return true;
        return false;
    }
};

TEST_F(PushScheduleTest, FeralAndSicknessMomentsAreSetEvenWithTheirPushesOff) {
    struct Case {
        const char* what;
        const char* status;
        double feralSetting;
        bool feralTime, feralPush;
    } cases[] = {
        {"awake, pushes on", "idle", 1, true, true},
        {"awake, feral pushes off", "idle", 0, true, false},
        {"asleep: no feral or sickness time", "sleeping", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::notifications()->cancelAll();
        egg->data.set("notifications", platform::arr({}));
        egg->data.set("feralNotif", Value());
        egg->data.set("sicknessNotif", Value());
        egg->data.set("status", c.status);
        app->manager->setLSItem("notifEggFeral", c.feralSetting);
        app->push->ScheduleEggNotifications(egg);
        const double now = platform::engine().clock.wallSeconds();
        EXPECT_EQ(egg->data["feralNotif"].isNumber(), c.feralTime);
        if (c.feralTime) {
            EXPECT_GT(egg->data["feralNotif"].toNumber(), now);
        }
        EXPECT_EQ(has("notifEggFeral"), c.feralPush);
        if (egg->data["sicknessNotif"].isNumber()) {
            EXPECT_LT(egg->data["sicknessNotif"].toNumber(), egg->data["feralNotif"].toNumber()) << "sickness only before going feral";
        }
        if (std::string(c.status) == "sleeping") {
            EXPECT_TRUE(egg->data["sicknessNotif"].isNil());
        }
    }
    app->manager->setLSItem("notifEggFeral", 1);
}

// An egg put to sleep (its own event renews its pushes): the grow push still comes, feral and
// sickness do not; and the care push carries the watch's data for its meter (its button is an
// iPhone's only, so none here).
TEST_F(PushScheduleTest, ASleepingEggStillGrowsAndTheCarePushCarriesTheWatchData) {
    run(4000);  // past any earlier update's cooldown
    egg->data.set("feralNotif", Value());
    egg->data.set("sicknessNotif", Value());
    ASSERT_GT(egg->timeToNextGrowthStage(), 0);
    egg->sleep();
    ASSERT_TRUE(egg->isSleeping());
    EXPECT_TRUE(has("notifEggGrowHatch")) << "asleep, it still grows";
    EXPECT_FALSE(has("notifEggFeral"));
    EXPECT_FALSE(has("notifEggSick"));
    EXPECT_TRUE(egg->data["feralNotif"].isNil());
    EXPECT_TRUE(egg->data["sicknessNotif"].isNil());
    Value care;
    for (auto& n : platform::notifications()->pending())
        if (n.options.custom["category"] == Value("notifEggCare") && n.options.custom["data"].isTable()) care = n.options.custom;
    ASSERT_TRUE(care.isTable()) << "the care push";
    const Value d = care["data"];
    EXPECT_EQ(d["eggId"].toString(""), egg->_id);
    EXPECT_EQ(d["eggName"].toString(""), egg->getName());
    EXPECT_TRUE(d["icon"].isString() && d["icon"].str().rfind("icon_notif_", 0) == 0) << d["icon"].toString("");
    EXPECT_TRUE(d["quickFixCost"].isNumber());
    if (app->watch) {
        EXPECT_TRUE(d["watch"]["timestamp"].isNumber());
    }
    EXPECT_TRUE(care["buttons"].isNil());
}

TEST_F(PushScheduleTest, ABurstOfCareUpdatesTheFirstEggOnlyUnlessTheEventBypassesTheCooldown) {
    auto house = data::models::sessionHouse();
    std::shared_ptr<data::models::modelEgg> other;
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 2}, {"name", "Two"}, {"eggtype", "normal"}}),
                            [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                other = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                            });
    ASSERT_TRUE(other);
    other->data.set("notifications", platform::arr({}));
    run(4000);  // past any earlier update's cooldown
    testcare::fed(egg, "fdtangelo");
    testcare::fed(other, "fdtangelo");
    EXPECT_GT(egg->data["notifications"].length(), 0u);
    EXPECT_EQ(other->data["notifications"].length(), 0u) << "within the cooldown";
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggRenamed"}, {"egg", Value(other)}}));
    EXPECT_GT(other->data["notifications"].length(), 0u) << "a rename bypasses it";
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggHatched"}, {"egg", Value(other)}}));
    EXPECT_EQ(other->data["notifications"].length(), 0u);
}

}  // namespace

namespace {

// A push posted for a scheduling older than the egg's last one (its clock lies after the post) is
// cancelled at once and kept nowhere; the next scheduling posts again.
TEST_F(PushScheduleTest, APushOfAnOutdatedSchedulingIsCancelledAtOnce) {
    const double now = platform::engine().clock.wallSeconds();
    egg->data.set("lastpushtime", now + 60);
    EXPECT_EQ(app->push->PostEggNotification(tbl({{"egg", Value(egg)},
                                                  {"text", platform::arr({"NOTIF_EGG_CARE", "Pip"})},
                                                  {"title", platform::arr({"NOTIF_TITLE_FOOD"})},
                                                  {"category", "notifEggCare"},
                                                  {"delay", 600}})),
              0);
    EXPECT_TRUE(platform::notifications()->pending().empty());
    EXPECT_EQ(egg->data["notifications"].length(), 0u);
    egg->data.set("lastpushtime", now - 60);
    EXPECT_GT(app->push->ScheduleEggNotifications(egg), 0);
    EXPECT_EQ(egg->data["notifications"].length(), platform::notifications()->pending().size());
    EXPECT_FALSE(platform::notifications()->pending().empty());
}

}  // namespace
