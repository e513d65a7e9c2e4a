// Holiday windows and the Valentine notices on the injected clock of the running game, in a time
// zone of the test's own (TZ), with the real local notifications.
#include "game/dialogs/app_fixture.h"

#include <cstdlib>
#include <ctime>

#include "game/addons/addonHolidayEvents.h"
#include "platform/app/services.h"
#include "platform/native/notifications.h"

namespace {

using platform::tbl;
using platform::Value;

// The zone is changed around the whole life of the application: set before the base fixture starts
// it and put back only after the base fixture has ended it.
struct Holidays : testdialogs::AppFixture {
    std::string oldTz;
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied into a string before setenv runs, since the pointer from getenv may no longer
        // hold the old value after it. An empty string stands for no TZ, which TearDown answers
        // with unsetenv.
        oldTz = tz ? tz : "";
        setenv("TZ", "America/Denver", 1);
        // Makes the C library read TZ again, so that local times are worked out in the new zone.
        tzset();
        AppFixture::SetUp();
        Log::debugLevel = Log::LEVEL_DEBUG;
        platform::ServicesOptions services;
        services.silentAudio = true;
        services.notificationsFile = docs + "/notifications.json";
        platform::installServices(services);
    }
    void TearDown() override {
        AppFixture::TearDown();
        if (oldTz.empty()) unsetenv("TZ");
        else setenv("TZ", oldTz.c_str(), 1);
        tzset();
    }
    // Turns a local date and time into wall seconds in the zone set above. The check does not end
    // the test: a failed conversion is reported and the test goes on with what s holds.
    static double local(int y, int mo, int d, int h, int mi = 0) {
        platform::DateRecord r;
        r.year = y;
        r.month = mo;
        r.day = d;
        r.hour = h;
        r.min = mi;
        double s = 0;
        EXPECT_TRUE(platform::localToSeconds(r, -1, s));
        return s;
    }
    // Moves the clock and puts the user's "updated" stamp a minute before it. A stamp left later
    // than the new time would read as a clock set back and switch the holidays off.
    void at(double seconds) {
        platform::engine().clock.setWallSeconds(seconds);
        user()->data.set("updated", seconds - 60);
    }
};

TEST_F(Holidays, WindowsOpenAndCloseAtNoonLocalTime) {
    struct Case {
        const char* name;
        int m, d, h, mi;
        bool active;
    };
    // Halloween has both edges inside the window: 1 October 12:00 and 16 November 12:00 are
    // active, while 11:59 before and 12:01 after are not. Valentine's Day is still off on 31
    // January at 23:00, and off on 16 February at noon.
    const Case cases[] = {
        {"halloween", 10, 1, 12, 0, true},      {"halloween", 11, 16, 12, 0, true},    {"halloween", 10, 1, 11, 59, false},
        {"halloween", 11, 16, 12, 1, false},    {"valentinesDay", 2, 14, 9, 0, true},  {"valentinesDay", 2, 16, 12, 0, false},
        {"valentinesDay", 1, 31, 23, 0, false}, {"arborDay", 4, 25, 12, 0, false},    {"halloween", 10, 31, 23, 59, true},
    };
    for (const Case& c : cases) {
        at(local(2026, c.m, c.d, c.h, c.mi));
        EXPECT_EQ(app->holidays->isHolidayEventActive(c.name), c.active) << c.name << " " << c.m << "/" << c.d << " " << c.h << ":" << c.mi;
    }
}

TEST_F(Holidays, AClockSetBackSwitchesEveryHolidayOff) {
    const double now = local(2026, 10, 20, 10);
    platform::engine().clock.setWallSeconds(now);
    // Sets the stamp by hand, an hour ahead of the clock, as at() would put it behind. On 20
    // October only this can switch Halloween off.
    user()->data.set("updated", now + 3600);
    EXPECT_FALSE(app->holidays->isHolidayEventActive("halloween"));
    EXPECT_TRUE(log.has("Detected that the user set the time back"));
    // With the stamp one second in the past the holiday is back at once, so the verdict is made
    // anew for each question and not kept.
    user()->data.set("updated", now - 1);
    EXPECT_TRUE(app->holidays->isHolidayEventActive("halloween"));
}

TEST_F(Holidays, TheDevelopersForcedHolidayIsTheOnlyOne) {
    at(local(2026, 6, 1, 12));
    app->env = 2;
    qvl1000::setGlobal("DEBUG_EVENT_NAME", "valentinesDay");
    EXPECT_TRUE(app->holidays->isHolidayEventActive("valentinesDay"));
    EXPECT_FALSE(app->holidays->isHolidayEventActive("halloween"));
    // Outside development the forced name is ignored and the calendar decides; 1 June lies outside
    // the Valentine window.
    app->env = 0;
    EXPECT_FALSE(app->holidays->isHolidayEventActive("valentinesDay")) << "only in development";
    // The name is a global, so it is cleared here to keep the forced holiday out of what runs
    // after this test.
    qvl1000::setGlobal("DEBUG_EVENT_NAME", Value());
}

TEST_F(Holidays, TheNextValentineSeasonNotTakenYet) {
    auto* notes = platform::notifications();
    ASSERT_TRUE(notes);
    struct Case {
        int m, d, h;
        double taken;  // local setting "valentine"
        std::vector<double> expected;
    };
    // On 10 February the season's start has passed and only the notice of the 14th is left. On the
    // 14th at 7:00 that notice is still an hour away, but 2026 is marked as taken, so both move to
    // 2027. In March both have passed; on 5 January both lie ahead in the same year.
    const std::vector<Case> cases = {
        {2, 10, 10, 0, {local(2026, 2, 14, 8)}},
        {2, 14, 7, 2026, {local(2027, 2, 1, 0), local(2027, 2, 14, 8)}},
        {3, 20, 9, 0, {local(2027, 2, 1, 0), local(2027, 2, 14, 8)}},
        {1, 5, 9, 0, {local(2026, 2, 1, 0), local(2026, 2, 14, 8)}},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty list, so that notices from the case before are not
        // counted in this one.
        notes->cancelAll();
        const double now = local(2026, c.m, c.d, c.h);
        at(now);
        app->manager->setLSItem("valentine", c.taken);
        app->holidays->scheduleHolidayNotifications();
        std::vector<double> due;
        // The due times are compared place by place with the expected ones, so the pending list
        // has to come in order of firing, the start before the gift.
        for (const auto& n : notes->pending()) due.push_back(n.fireAt);
        ASSERT_EQ(due.size(), c.expected.size()) << c.m << "/" << c.d;
        for (size_t i = 0; i < due.size(); ++i) EXPECT_NEAR(due[i], c.expected[i], 1.0) << c.m << "/" << c.d;
        for (const auto& n : notes->pending()) EXPECT_EQ(n.options.badge, 1);
    }
    // The list still belongs to the last case, 5 January, whose first notice is the season's start
    // on 1 February.
    EXPECT_EQ(notes->pending().front().options.alert, L("VALENTINE_START_NOTIF"));
}

TEST_F(Holidays, SuspendSchedulesThemAfterTheEggManagersOwn) {
    auto* notes = platform::notifications();
    ASSERT_TRUE(notes);
    at(local(2026, 3, 20, 9));
    platform::engine().suspend();
    size_t valentine = 0;
    // Counted by text, since the egg manager's notices may be pending as well. In March the next
    // gift notice is next year's, and there must be just one.
    for (const auto& n : notes->pending())
        if (n.options.alert == L("VALENTINE_GIFT_NOTIF")) ++valentine;
    EXPECT_EQ(valentine, 1u) << "not cancelled by the egg manager's schedule";
    platform::engine().resume();
}

}  // namespace
