// The online ticket meter: the clock's text, the count-down, the refresh past zero, and records
// whose next ticket time lies far ahead (the clock set back) or is no number.

#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/app/Application.h"
#include "game/comps/meters/wifiTicketMeter.h"
#include "game/online/invitationAccept.h"
#include "game/widgets/button.h"
#include "game/data/models/modelOwner.h"
#include "game/util/l10n.h"
#include "platform/display/textobject.h"

namespace {

using platform::tbl;
using platform::Value;
using comps::wifiTicketMeter;

// Runs the ticket meter on the started application against the user's own "nestara" record and
// reads back the texts it draws. meter() writes the record's three fields and builds a new meter
// in the current view; a test then moves time on by handing step() moments counted from now,
// without waiting. rec shares its table with the user's data, so what a step or a purchase changes
// can be read through it. Each test that builds a meter takes its group off the view at the end.
struct TicketMeterTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    double now = 0;
    Value rec;
    void SetUp() override {
        AppFixture::SetUp();
        wifiTicketMeter::lastDisplayed().reset();
        // Whole seconds, so that the times added to it leave whole remainders and a text like
        // 04:58 is exact.
        now = std::floor(platform::engine().clock.wallSeconds());
        rec = user()->data["nestara"];
    }
    std::shared_ptr<wifiTicketMeter> meter(double tickets, double most, const Value& next) {
        rec.set("tickets", tickets);
        rec.set("maximumTickets", most);
        rec.set("nextTicketTime", next);
        wifiTicketMeter::lastDisplayed().reset();
        return wifiTicketMeter::create(tbl({{"parent", Value(app->getCurrentView()->group())}}));
    }
};

TEST_F(TicketMeterTest, ClockTextIsMinutesAndSeconds) {
    // Part seconds are cut off (59.9 gives 59), minutes run on past 99 with no hours (6000 / 60 =
    // 100), and time below zero counts as zero.
    struct C {
        double s;
        const char* text;
    } cases[] = {{0, "00:00"}, {59.9, "00:59"}, {300, "05:00"}, {5999, "99:59"}, {6000, "100:00"}, {-5, "00:00"}};
    for (auto& c : cases) EXPECT_EQ(wifiTicketMeter::clockText(c.s), c.text) << c.s;
}

TEST_F(TicketMeterTest, CountsDownAndRefreshesOnceThePeriodIsOver) {
    auto m = meter(2, 5, now + 299);
    // A new meter shows one second more than the 299 left; step() shows what is left, so 299 - 1 =
    // 298 seconds reads 04:58.
    EXPECT_EQ(m->clock->text(), "05:00");
    m->step(now + 1);
    EXPECT_EQ(m->clock->text(), "04:58");
    m->step(now + 2);
    EXPECT_EQ(m->clock->text(), "04:57");
    m->step(now + 300);  // past the due time: one ticket more, the next period starts
    EXPECT_EQ(rec["tickets"].toNumber(), 3);
    EXPECT_EQ(m->count->text(), "3");
    EXPECT_NE(m->clock->text(), L("nestaraTicketsFull"));
    m->group->removeSelf();
}

TEST_F(TicketMeterTest, FullShowsTheFullTextAndASpentTicketStartsTheClock) {
    auto m = meter(5, 5, 0);
    EXPECT_EQ(m->clock->text(), L("nestaraTicketsFull"));
    // Changed behind the meter's back: step() has to read the record again to see the spent ticket
    // and the new time.
    rec.set("tickets", 4);
    rec.set("nextTicketTime", now + 120);
    m->step(now);
    EXPECT_EQ(m->count->text(), "4");
    EXPECT_EQ(m->clock->text(), "02:00");
    m->group->removeSelf();
}

TEST_F(TicketMeterTest, AClockSetBackCountsDownFromOnePeriodAndABrokenRecordNeverLoops) {
    const double period = data::models::tuningValue("ticketRegenTime").toNumber(3600);
    struct C {
        Value next;
        bool countsDown;  // a clock set back is brought within one period and counts down
    } cases[] = {{Value(now + 1e9), true}, {Value(now + period + 1), true}, {Value("soon"), false}, {Value(), false}};
    for (auto& c : cases) {
        auto m = meter(1, 5, c.next);
        // The last step is at now + 4, hence period - 4 in the text expected below.
        for (int i = 0; i < 5; ++i) m->step(now + i);
        EXPECT_EQ(rec["tickets"].toNumber(), 1) << "nothing given for a clock set back or a broken record";
        const std::string t = m->clock->text();
        if (c.countsDown) {
            EXPECT_EQ(rec["nextTicketTime"].toNumber(), now + period);
            EXPECT_EQ(t, wifiTicketMeter::clockText(period - 4));
        } else {
            // A broken record shows a whole period and does not count down; the one second more of
            // a new meter is accepted too.
            EXPECT_TRUE(t == wifiTicketMeter::clockText(period) || t == wifiTicketMeter::clockText(period + 1)) << t;
        }
        m->group->removeSelf();
    }
}

}  // namespace

TEST_F(TicketMeterTest, ThePlusBuysTicketsThroughThePurchasePopupAndTheCountFollows) {
    auto m = meter(2, 5, now + 600);
    // adjustCharms() takes a difference: from 12 charms this adds 38, so the purchase starts from
    // 50.
    user()->adjustCharms(tbl({{"charms", 50 - user()->getCharms()}}));
    const double charms = user()->getCharms();
    ASSERT_TRUE(m->plus);
    tapOn(*m->plus->defaultView());
    run(400);
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p);
    auto press = [&](const char* b) {
        run(300);
        auto d = p->button(b);
        ASSERT_TRUE(d && d->isVisible()) << b;
        tapOn(*d);
        run(50);
    };
    // press() asserts that its button shows, so openCharms has to be visible after the tap on
    // closedCharms.
    press("closedCharms");
    press("openCharms");
    const double tickets = rec["tickets"].toNumber();
    EXPECT_GT(tickets, 2);
    EXPECT_LT(user()->getCharms(), charms);
    m->step(now);
    EXPECT_EQ(m->count->text(), std::to_string(static_cast<int>(tickets)));
    m->group->removeSelf();
}

namespace {

// The connection icon asks the probe the online roads ask (the online world itself when the settings
// name one): a meter in the test online world once showed "offline" beside a working visit.
TEST_F(TicketMeterTest, TheConnectionIconFollowsTheOnlineRoadsProbe) {
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        int asked = 0;
        online::invitationAccept::connectionProbe() = [&](std::function<void(bool)> done) {
            ++asked;
            done(connected);
        };
        // Clears the last answer, so that the icons cannot take their state from the case before.
        app->lastWifiIconCheck = Value();
        auto m = meter(2, 5, now + 299);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(m->online->isVisible(), connected);
        EXPECT_EQ(m->offline->isVisible(), !connected);
        EXPECT_EQ(app->lastWifiIconCheck, Value(connected)) << "the next meter starts from it";
        m->group->removeSelf();
    }
    // The probe holds references to locals that are gone by now, so it must not stay installed.
    online::invitationAccept::connectionProbe() = nullptr;
}

}  // namespace
