// The haunting of the haunted house: drawing the next haunting, its start and end timers, the
// ways it ends, and its notifications.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/HauntingEvents.h"
#include "game/data/models/user_fixture.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/native/notifications.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/util/l10n.h"

using namespace platform;
namespace HE = data::HauntingEvents;
using data::models::appSession;
using testdata::EventRecorder;
using testdata::kNow;

namespace {

// Seconds throughout. The values are round and far apart, so a wrong delay cannot pass for the
// right one: the next haunting falls 1001 to 1010 s after a viewed one and 5001 to 5010 s after an
// adopted one.
constexpr double kDur = 100, kInitial = 50, kViewed = 1000, kAdopted = 5000, kOffset = 10;

// Each test works on one haunted house and one user with two baskets. Timers and the dispatch and
// popup flags are read from the app session, while the start time and presentDuringEvent are read
// from the house's own record.
struct HauntingTest : testdata::UserFixture {
    std::shared_ptr<data::models::modelHouse> house;
    std::unique_ptr<EventRecorder> ev;

    void SetUp() override {
        UserFixture::SetUp();
        qvl1000::setGlobal("B", tbl({{"HAUNTING_DURATION", kDur},
                                     {"HAUNTING_INITIAL_DELAY", kInitial},
                                     {"HAUNTING_VIEWED_DELAY", kViewed},
                                     {"HAUNTING_ADOPTED_DELAY", kAdopted},
                                     {"HAUNTING_DELAY_OFFSET", kOffset}}));
        addHouse("Ab3x_", "standard");
        house = addHouse("hauntedQ1w2e", "haunted");
        user->data.set("houses", arr({"hauntedQ1w2e", "Ab3x_"}));
        user->data.set("baskets", arr({1, 2}));
        ev = std::make_unique<EventRecorder>(std::vector<std::string>{HE::kStartedEvent, HE::kEndedEvent});
    }
    // The popup hook belongs to the namespace and outlives a test. One test hangs a lambda on it
    // that refers to a local counter, so it has to be emptied before the next test draws a
    // haunting.
    void TearDown() override {
        ev.reset();
        HE::showQueuedHauntingPopup = nullptr;
        UserFixture::TearDown();
    }
    // The engine clock counts milliseconds, hence the factor. One frame is stepped at the far end
    // of the jump, not one per second, so a timer due on the way fires in that frame and sees the
    // final time.
    static void advance(double seconds) {
        engine().clock.advance(seconds * 1000);
        engine().stepFrame();
    }
    // A missing start time or one that is not a number reads as -1, which fails comparisons with
    // kNow instead of passing unnoticed.
    double next() const { return house->data.path("haunting.nextHauntTime").toNumber(-1); }
    size_t count(const char* name) const { return ev->named(name).size(); }
    // As the developer menu's "Start Haunt Event": the start timer goes, a haunting is due in 1 s.
    void startSoon() {
        // A start timer left from an earlier draw would still fire at its old time, so it is
        // cancelled before the session forgets it. Replacing the whole haunting record also drops
        // presentDuringEvent, so the new haunting counts as not yet announced.
        if (auto h = appSession()["hauntingTimer"].as<TimerRecord>()) engine().timers.cancel(h);
        appSession().set("hauntingTimer", Value());
        house->data.set("haunting", tbl({{"nextHauntTime", HE::timeNow() + 1}}));
        HE::setupHauntingTimer(house);
    }
};

}  // namespace

TEST_F(HauntingTest, AHouseNeverHauntedStartsOnItsFirstVisit) {
    HE::setupHauntingTimer(house);
    EXPECT_TRUE(house->data["haunting"].isNil()) << "idle without the first-time flag";
    EXPECT_FALSE(HE::isHauntingEventActive(house));

    house->dirty = false;
    HE::setupHauntingTimer(house, true);
    // The first delay takes no random part, so the time is exact: kNow + 50 + 1. The delays after
    // a haunting are drawn from a range and are checked with bounds instead.
    EXPECT_EQ(next(), kNow + kInitial + 1);
    EXPECT_TRUE(house->dirty);
    EXPECT_TRUE(appSession()["hauntingTimer"].as<TimerRecord>()->running());

    // 51 s brings the clock exactly to the drawn start, which already counts as running.
    advance(kInitial + 1);
    EXPECT_EQ(count(HE::kStartedEvent), 1u);
    EXPECT_TRUE(HE::isHauntingEventActive(house));
    EXPECT_EQ(appSession()["hauntDispatched"], Value(true));
    EXPECT_EQ(appSession()["queuedHauntingPopup"], Value(true));
    EXPECT_EQ(house->data.path("haunting.presentDuringEvent"), Value(true));

    // A second set-up while it runs changes nothing.
    double started = next();
    // The first-time flag is passed again on purpose: with a start time already in the record it
    // must not draw a new one or raise a second started event.
    HE::setupHauntingTimer(house, true);
    EXPECT_EQ(next(), started);
    EXPECT_EQ(count(HE::kStartedEvent), 1u);

    // It ends by time; the next one comes after the viewed delay plus 1 to the offset.
    advance(kDur);
    // The start was at nextHauntTime, so 100 s later the clock stands at the end, where the
    // haunting is over. That frame raises the ended event and also draws the next start, 1001 to
    // 1010 s on.
    EXPECT_EQ(count(HE::kEndedEvent), 1u);
    EXPECT_FALSE(HE::isHauntingEventActive(house));
    double end = HE::timeNow();
    EXPECT_GE(next(), end + kViewed + 1);
    EXPECT_LE(next(), end + kViewed + kOffset);
}

TEST_F(HauntingTest, ActiveFromItsStartUntilItsEnd) {
    struct Case {
        double offset;  // now - nextHauntTime
        bool active;
    };
    // The haunting covers its first second and not its last: with a duration of 100, a start 99 s
    // ago is still active and one exactly 100 s ago is over. A start one second ahead is not
    // active yet.
    for (const auto& c : std::vector<Case>{{-1, false}, {0, true}, {kDur - 1, true}, {kDur, false}}) {
        SCOPED_TRACE(c.offset);
        house->data.set("haunting", tbl({{"nextHauntTime", kNow - c.offset}}));
        EXPECT_EQ(HE::isHauntingEventActive(house), c.active);
    }
    EXPECT_FALSE(HE::isHauntingEventActive(nullptr));
    // A record can hold text where a time belongs; that counts as no haunting, as does a null
    // house.
    house->data.set("haunting", tbl({{"nextHauntTime", "soon"}}));
    EXPECT_FALSE(HE::isHauntingEventActive(house));
}

TEST_F(HauntingTest, WithoutAFreeBasketItIsSkipped) {
    // SetUp gives the user two baskets, and these two eggs take both.
    addEgg("Eg1__");
    addEgg("Eg2__");
    house->data.set("haunting", tbl({{"nextHauntTime", kNow + 5}}));
    HE::setupHauntingTimer(house);
    advance(5);
    EXPECT_EQ(count(HE::kStartedEvent), 0u);
    EXPECT_TRUE(appSession()["queuedHauntingPopup"].isNil());
    // The skipped haunting raises no event and queues no popup, yet its time is replaced in the
    // same frame. Left in place, the old time would lie in the past with no timer for a later one.
    EXPECT_GT(next(), HE::timeNow() + kViewed) << "the next one is drawn at once";
}

TEST_F(HauntingTest, EndingByAdoptionOrByLeaving) {
    for (bool adopted : {true, false}) {
        SCOPED_TRACE(adopted);
        ev->events.clear();
        startSoon();
        // The start is due after 1 s, so at 2 s the haunting is one second old and far from its
        // end at 100 s. Ending it here is therefore early, and the end timer still has to be
        // dropped.
        advance(2);
        ASSERT_TRUE(HE::isHauntingEventActive(house));
        double now = HE::timeNow();
        HE::endHauntingEvent(house, adopted);
        EXPECT_FALSE(HE::isHauntingEventActive(house));
        double delay = adopted ? kAdopted : kViewed;
        EXPECT_GE(next(), now + delay + 1);
        EXPECT_LE(next(), now + delay + kOffset);
        EXPECT_TRUE(appSession()["hauntEndTimer"].isNil());
        advance(1.1);
        // Leaving the adoption ends it as by time a second later; an adoption raises nothing.
        EXPECT_EQ(count(HE::kEndedEvent), adopted ? 0u : 1u);
        // The latest draw is delay + 10 s after the end. With the 1.1 s already passed, this jump
        // lands at delay + 12.1 s, past any draw but well within the 100 s that the new haunting
        // lasts.
        advance(delay + kOffset + 1);
        EXPECT_EQ(count(HE::kStartedEvent), 2u) << "the next haunting comes";
        // Leaves no haunting running for the second pass. Ending by adoption raises no ended
        // event, so nothing is left to arrive after that pass clears the recorder.
        HE::endHauntingEvent(house, true);
    }
}

TEST_F(HauntingTest, SuspendedDuringAHauntingAndBackAfterIt) {
    // The haunting began 150 s ago and lasted 100, so it ended 50 s before the player came back.
    // presentDuringEvent says the player had seen it, and the set-up still owes its ending.
    house->data.set("haunting", tbl({{"nextHauntTime", kNow - kDur - 50}, {"presentDuringEvent", true}}));
    appSession().set("hauntSuspended", true);
    HE::setupHauntingTimer(house);
    EXPECT_TRUE(appSession()["hauntSuspended"].isNil());
    EXPECT_EQ(count(HE::kEndedEvent), 0u);
    // Straight milliseconds here, not the seconds of advance(). The set-up call uses up the
    // suspended flag but leaves the ended event to a short timer, so nothing is raised until this
    // frame.
    engine().clock.advance(10);
    engine().stepFrame();
    EXPECT_EQ(count(HE::kEndedEvent), 1u) << "10 ms after the check";
    EXPECT_GT(next(), HE::timeNow());
    EXPECT_FALSE(house->data.path("haunting.presentDuringEvent").truthy());
}

TEST_F(HauntingTest, AHauntingAnnouncedInAnEarlierRunIsNotAnnouncedAgain) {
    int popups = 0;
    HE::showQueuedHauntingPopup = [&] { ++popups; };
    // Ten seconds into a haunting of 100, with presentDuringEvent saved as true: the house is
    // active at once, but neither the started event nor the popup may come a second time.
    house->data.set("haunting", tbl({{"nextHauntTime", kNow - 10}, {"presentDuringEvent", true}}));
    HE::setupHauntingTimer(house);
    EXPECT_TRUE(HE::isHauntingEventActive(house));
    EXPECT_EQ(count(HE::kStartedEvent), 0u);
    EXPECT_EQ(popups, 0);

    // A fresh one is announced, with its popup.
    startSoon();
    advance(1);
    EXPECT_EQ(count(HE::kStartedEvent), 1u);
    EXPECT_EQ(popups, 1);
}

TEST_F(HauntingTest, DamagedTuningCannotLoop) {
    // With these values taken as they stand, a redraw would land far in the past and be due again
    // at once, and so on without end. Both baskets are filled so that the set-up takes the path
    // that skips and redraws.
    qvl1000::setGlobal("B", tbl({{"HAUNTING_DURATION", -5}, {"HAUNTING_VIEWED_DELAY", -1e9}, {"HAUNTING_DELAY_OFFSET", 0}}));
    addEgg("Eg1__");
    addEgg("Eg2__");
    house->data.set("haunting", tbl({{"nextHauntTime", kNow - 1}}));
    HE::setupHauntingTimer(house);
    EXPECT_GT(next(), HE::timeNow()) << "the shipped values stand in";
}

TEST_F(HauntingTest, NotificationsOfTheNextHaunting) {
    auto dir = std::filesystem::temp_directory_path() / ("hw-haunt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ServicesOptions opts;
    opts.silentAudio = true;
    // The service keeps its notices in a file, so the directory carries the process id to keep
    // test runs at the same time apart.
    opts.notificationsFile = (dir / "notifications.json").string();
    installServices(opts);
    auto* notes = notifications();
    ASSERT_NE(notes, nullptr);
    notes->cancelAll();
    // The service must judge what is still ahead by the engine's clock, because all times in the
    // cases are offsets from kNow and not from the machine's time.
    notes->setClock([] { return engine().clock.wallSeconds(); });
    util::l10n::setTable("en", tbl({{"HAUNT_EVENT_STARTED_DIALOG_BODY", "It begins"},
                                    {"HAUNT_EVENT_ENDED_DIALOG_BODY", "It is over"}}));
    util::l10n::setLanguage("en");
    user->data.set("houseType", "haunted");

    struct Case {
        const char* what;
        std::function<void()> arrange;
        size_t want;
    };
    // A haunting still ahead gets two notices, start and end. One that began 30 s ago gets its end
    // alone, at kNow + 70; one that began 101 s ago is over and gets none. The rest each break one
    // condition.
    const std::vector<Case> cases = {
        {"ahead", [&] { house->data.set("haunting", tbl({{"nextHauntTime", kNow + 300}})); }, 2},
        {"running", [&] { house->data.set("haunting", tbl({{"nextHauntTime", kNow - 30}})); }, 1},
        {"over", [&] { house->data.set("haunting", tbl({{"nextHauntTime", kNow - kDur - 1}})); }, 0},
        {"never drawn", [&] { house->data.set("haunting", tbl()); }, 0},
        {"locked", [&] { house->data.set("state", "locked"); }, 0},
        {"another house", [&] { user->data.set("houseType", "standard"); }, 0},
        {"no free basket", [&] { user->data.set("baskets", arr()); }, 0},
    };
    // Each pass first restores the full working state, a haunting 300 s ahead with a notice pair
    // due, and then lets the case spoil one thing. Without the reset a locked house would carry
    // over into the cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        house->data.set("state", "normal");
        user->data.set("houseType", "haunted");
        user->data.set("baskets", arr({1}));
        house->data.set("haunting", tbl({{"nextHauntTime", kNow + 300}}));
        c.arrange();
        notes->cancelAll();
        HE::scheduleNotifications();
        auto pending = notes->pending();
        ASSERT_EQ(pending.size(), c.want);
        if (c.want == 2) {
            EXPECT_EQ(pending[0].fireAt, kNow + 300);
            EXPECT_EQ(pending[0].options.alert, "It begins");
            EXPECT_EQ(pending[0].options.badge, 1);
            EXPECT_EQ(pending[1].fireAt, kNow + 300 + kDur);
            EXPECT_EQ(pending[1].options.alert, "It is over");
        }
        if (c.want == 1) {
            EXPECT_EQ(pending[0].fireAt, kNow - 30 + kDur);
        }
    }
    // The last case left the user without baskets, and the answer is still yes: a free basket
    // matters to the notices but not to this check, which the locked state below does turn to no.
    EXPECT_TRUE(HE::canSetupHauntingEvent());
    house->data.set("state", "locked");
    EXPECT_FALSE(HE::canSetupHauntingEvent());
    notes->cancelAll();
    // The service goes before its directory, since its file lies there. The text table is shared
    // by the whole process and is put back too.
    shutdownServices();
    util::l10n::reset();
    std::filesystem::remove_all(dir);
}
