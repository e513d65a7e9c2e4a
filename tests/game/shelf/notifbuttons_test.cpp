// The shelf's "Notif:" developer buttons and the push service's egg pushes behind them: each kind
// schedules its push in 30 s for the nursery's egg and nowhere else; a category switched off, an
// unfinished tutorial or a dead egg schedule nothing; the suspend's reschedule keeps the egg pushes
// and the egg's death cancels them.
#include "game/dialogs/app_fixture.h"

#include <cmath>

#include "game/galleries/shelfmenu_dev.h"
#include "game/addons/push.h"
#include "platform/app/services.h"
#include "platform/native/notifications.h"
#include "platform/value/format.h"

using namespace testdialogs;

namespace {

struct NotifButtons : AppFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    void SetUp() override {
        AppFixture::SetUp();
        platform::ServicesOptions services;
        services.silentAudio = true;
        services.notificationsFile = docs + "/notifications.json";
        platform::installServices(services);
        user()->sess("tutAll", "done");
        egg = app->session["egg"].as<data::models::modelEgg>();
        ASSERT_TRUE(egg);
        ASSERT_TRUE(notes());
        notes()->cancelAll();
    }
    static platform::native::LocalNotifications* notes() { return platform::notifications(); }
    static std::vector<platform::native::Notification> eggPushes() {
        std::vector<platform::native::Notification> out;
        for (auto& n : notes()->pending())
            if (n.options.custom["category"].isString()) out.push_back(n);
        return out;
    }
};

TEST_F(NotifButtons, EachKindSchedulesItsPushInThirtySecondsForTheNurserysEgg) {
    struct Case {
        const char* kind;
        const char* category;
        const char* title;
        const char* text;
    };
    const Case cases[] = {{"FOOD", "notifEggCare", "NOTIF_TITLE_FOOD", "NOTIF_EGG_CARE"},
                          {"MOOD", "notifEggCare", "NOTIF_TITLE_MOOD", "NOTIF_EGG_CARE"},
                          {"ENERGY", "notifEggCare", "NOTIF_TITLE_ENERGY", "NOTIF_EGG_CARE"},
                          {"CLEAN", "notifEggCare", "NOTIF_TITLE_CLEAN", "NOTIF_EGG_CARE"},
                          {"FERAL", "notifEggFeral", "NOTIF_TITLE_FERAL", "NOTIF_EGG_FERAL"},
                          {"SICKNESS", "notifEggSick", "NOTIF_TITLE_SICK", "NOTIF_EGG_SICK"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        notes()->cancelAll();
        egg->data.set("notifications", platform::arr({}));
        // Outside the nursery, or without an egg, nothing but a log line.
        EXPECT_EQ(comps::shelfdev::notifButton(c.kind, "vGame", egg), 0);
        EXPECT_EQ(comps::shelfdev::notifButton(c.kind, "vNursery", nullptr), 0);
        EXPECT_TRUE(eggPushes().empty());
        const double now = platform::engine().clock.wallSeconds();
        // The care kinds schedule the egg's whole set (feral, sickness, growth after the care push).
        const int made = comps::shelfdev::notifButton(c.kind, "vNursery", egg);
        EXPECT_GE(made, 1);
        auto pushes = eggPushes();
        ASSERT_EQ(pushes.size(), static_cast<size_t>(made));
        const platform::native::Notification* at30 = nullptr;
        for (const auto& p : pushes)
            if (std::fabs(p.fireAt - (now + 30)) <= 1 && p.options.custom["category"].str() == c.category) at30 = &p;
        ASSERT_TRUE(at30);
        EXPECT_EQ(at30->options.custom["title"].str(), L(c.title));
        EXPECT_EQ(at30->options.alert, platform::format(L(c.text), {Value(egg->getName())}));
        EXPECT_EQ(at30->options.custom["egg"], egg->data["_id"]);
        ASSERT_EQ(egg->data["notifications"].length(), static_cast<size_t>(made));
        bool listed = false;
        for (size_t i = 1; i <= egg->data["notifications"].length(); ++i)
            listed = listed || egg->data["notifications"][static_cast<int>(i)].toNumber() == static_cast<double>(at30->id);
        EXPECT_TRUE(listed);
    }
}

TEST_F(NotifButtons, NothingIsScheduledForACategoryOffAnUnfinishedTutorialOrAnEggThatIsGone) {
    app->manager->setLSItem("notifEggFeral", 0);
    EXPECT_EQ(comps::shelfdev::notifButton("FERAL", "vNursery", egg), 0);
    app->manager->setLSItem("notifEggFeral", 1);
    user()->sess("tutAll", "");
    EXPECT_EQ(comps::shelfdev::notifButton("FOOD", "vNursery", egg), 0);
    user()->sess("tutAll", "done");
    for (const char* status : {"dead", "buried", "hatched", "feral"}) {
        egg->data.set("status", status);
        EXPECT_EQ(comps::shelfdev::notifButton("MOOD", "vNursery", egg), 0) << status;
    }
    egg->data.set("status", "idle");
    // An egg of the online world carries no list of pushes and is never scheduled.
    egg->data.set("notifications", Value());
    EXPECT_EQ(app->push->ScheduleEggNotifications(egg), 0);
    // Delays of 0 or less, and too far ahead, are skipped.
    egg->data.set("notifications", platform::arr({}));
    for (double d : {0.0, -5.0, util::push::kTooFar})
        EXPECT_EQ(app->push->PostEggNotification(tbl({{"egg", Value(egg)}, {"text", "NOTIF_EGG_SICK"}, {"category", "notifEggSick"}, {"delay", d}})), 0) << d;
    EXPECT_TRUE(eggPushes().empty());
}

TEST_F(NotifButtons, TheSuspendKeepsTheEggPushesAndTheEggsDeathCancelsThem) {
    const int made = comps::shelfdev::notifButton("FOOD", "vNursery", egg);
    ASSERT_GE(made, 1);
    app->manager->scheduleNotifications();
    EXPECT_EQ(eggPushes().size(), static_cast<size_t>(made));
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggDied"}, {"egg", Value(egg)}}));
    EXPECT_TRUE(eggPushes().empty());
    EXPECT_EQ(egg->data["notifications"].length(), 0u);
}

}  // namespace
