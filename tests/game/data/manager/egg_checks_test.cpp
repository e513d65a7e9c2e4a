// The manager's checks of the player's eggs: running away and dying while feral (frame), the
// sickness check (resume), the report-card tally, notices, the watch summary and the haunting
// window; none of the egg checks runs during a visit.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonWatch.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/data/db/dbTable.h"
#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/sicknessData.h"
#include "game/data/stats/statengine.h"
#include "platform/app/services.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/native/notifications.h"
#include "platform/value/json.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/util/random.h"

using namespace testmanager;
using data::models::modelEgg;
using platform::arr;

namespace {

constexpr double kChecksNow = 1815000000;  // July: a birthday month before and after it
constexpr double kHour = 3600;

// Runs the manager's checks with its egg rules replaced by recorders. What would happen to an egg
// is noted in calls while the egg keeps its status, so a test sees the decision and not its
// consequences. After an egg has "turned" it is still what it was, which is why the loops remove
// it before the next case.
struct EggChecksTest : ManagerFixture {
    std::vector<std::string> calls;  // "<rule> <egg name>[ <arg>]"
    // The manager reads view and shown through the two lambdas set below, so a case changes the
    // scene simply by assigning to them.
    std::string view = "vNursery";
    std::string house;
    std::shared_ptr<modelEgg> shown;

    void SetUp() override {
        ManagerFixture::SetUp();
        // The time is set before the session opens, so whatever is stamped on opening agrees with
        // the times the tests derive from kChecksNow.
        platform::engine().clock.setWallSeconds(kChecksNow);
        open();
        for (auto& [id, h] : m->houses)
            if (h->data["housetype"] == Value("standard")) house = id;
        // Makes one recorder per rule. The text is captured as a pointer, which holds because
        // string literals live as long as the program.
        auto rec = [this](const char* what) {
            return [this, what](modelEgg& e) { calls.push_back(std::string(what) + " " + e.data["name"].str()); };
        };
        m->eggRules.goFeral = rec("feral");
        m->eggRules.goPreFeral = rec("preFeral");
        m->eggRules.die = rec("die");
        m->eggRules.tallyGrades = rec("tally");
        m->eggRules.removeSickness = rec("cure");
        m->eggRules.setSickness = [this](modelEgg& e, const std::string& id) {
            calls.push_back("sick " + e.data["name"].str() + " " + id);
        };
        // The chance comes from the egg itself, and without testChance it is 0, so no egg turns
        // feral by luck unless its case asks for it.
        m->eggRules.feralChance = [](const modelEgg& e) { return e.data["testChance"].toNumber(0); };
        m->currentViewName = [this] { return view; };
        m->currentViewEgg = [this] { return shown; };
        // The rates are in hours: the feral check is due 4 h after feralupdate and a feral egg's
        // death draw every 10 h after deathupdate.
        qvl1000::setGlobal("B", tbl({{"FERAL_CHECK_RATE", 4}, {"FERAL_DEATH_CHECK_RATE", 10}, {"FERAL_EGG_DEATH_CHANCE", 0}}));
    }
    void TearDown() override {
        qvl1000::setGlobal("B", Value());
        // The watch is a global instance and its stubs refer to locals of the test, so it must be
        // let go here.
        addons::addonWatch::setInstance(nullptr);
        ManagerFixture::TearDown();
    }
    // The callback runs inside createEgg, so made is filled by the time the call returns. The egg
    // goes through the manager and thus stands in m->eggs, where the checks find it.
    std::shared_ptr<modelEgg> egg(const char* name, int basket, std::initializer_list<std::pair<std::string, Value>> fields = {}) {
        std::shared_ptr<modelEgg> made;
        m->createEgg(tbl({{"houseid", house}, {"basketid", basket}, {"name", name}}),
                     [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                         made = std::dynamic_pointer_cast<modelEgg>(e);
                     });
        EXPECT_TRUE(made);
        // Quiet clocks unless a case sets them.
        made->data.set("feralupdate", kChecksNow);
        made->data.set("feralNotif", Value());
        made->data.set("sicknessNotif", Value());
        for (auto& [k, v] : fields) made->data.set(k, v);
        return made;
    }
    // Hands the manager a frame event directly. The engine itself is not stepped, so timers do not
    // run here; tests that wait for one step the engine themselves.
    void frame() { m->update(tbl({{"name", "enterFrame"}})); }
    bool called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

}  // namespace

TEST_F(EggChecksTest, AFeralEggDiesByTheChanceOfTheWholePeriods) {
    const double period = 10 * kHour;
    // A chance of 0 or 1 takes the luck out of the draw, so both outcomes are certain.
    for (double chance : {0.0, 1.0}) {
        calls.clear();
        qvl1000::setGlobal("B", tbl({{"FERAL_CHECK_RATE", 4}, {"FERAL_DEATH_CHECK_RATE", 10}, {"FERAL_EGG_DEATH_CHANCE", chance}}));
        // 25 h have passed with a period of 10 h: two whole periods count and the half is kept.
        auto e = egg("Wild", 1, {{"status", "feral"}, {"seenFeral", true}, {"deathupdate", kChecksNow - 2.5 * period}});
        frame();
        if (chance == 0) {
            EXPECT_FALSE(called("die Wild"));
            // The clock moves on by the two periods used, 20 h, and not up to now. It stands 5 h
            // back, so the next draw is due in another 5 h and the time already waited is not
            // lost.
            EXPECT_EQ(e->data["deathupdate"].toNumber(), kChecksNow - 0.5 * period);
        } else {
            EXPECT_TRUE(called("die Wild"));
        }
        m->eggs.erase(e->_id);
    }
    // Less than one period: nothing is drawn and the clock stays.
    auto e = egg("Young", 2, {{"status", "feral"}, {"seenFeral", true}, {"deathupdate", kChecksNow - period + 1}});
    frame();
    EXPECT_EQ(e->data["deathupdate"].toNumber(), kChecksNow - period + 1);
}

TEST_F(EggChecksTest, ADueFeralNoticeTurnsTheEgg) {
    struct Case {
        const char* view;
        const char* status;
        const char* expect;  // nullptr: does not turn
    } cases[] = {
        {"vGame", "idle", "preFeral"},
        {"vNursery", "idle", "feral"},
        {"vNursery", "sleeping", nullptr},
    };
    for (const auto& c : cases) {
        calls.clear();
        view = c.view;
        auto e = egg("Runner", 1, {{"status", c.status}, {"feralNotif", kChecksNow - 1}});
        frame();
        // Counting the calls as well as looking for the name shows that no second rule ran, such
        // as a feral turn on top of a preFeral one.
        EXPECT_EQ(calls.size(), c.expect ? 1u : 0u) << c.view << " " << c.status;
        if (c.expect) {
            EXPECT_TRUE(called(std::string(c.expect) + " Runner"));
        }
        EXPECT_TRUE(e->data["feralNotif"].isNil()) << "cleared also when it does not turn";
        m->eggs.erase(e->_id);
    }
    // Not yet due: nothing.
    auto later = egg("Later", 2, {{"status", "idle"}, {"feralNotif", kChecksNow + 60}});
    frame();
    // calls needs no clearing before this: the last case, the sleeping egg, cleared it and added
    // nothing.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(later->data["feralNotif"].toNumber(), kChecksNow + 60);
}

TEST_F(EggChecksTest, TheCatchUpAfterAClearedNoticeRunsToNow) {
    auto engine = data::stats::statengine::create();
    // Makes this engine the one that the egg code finds as its timer, so that the egg's needs are
    // kept by the same engine that gets the resume event below.
    data::stats::setEggtimer(engine);
    engine->start();
    view = "vGame";
    auto e = egg("Pre", 1, {{"status", "idle"}, {"feralNotif", kChecksNow - 1}});
    e->data.set("adopted", kChecksNow - kHour);
    ASSERT_TRUE(engine->add(e));
    // The notice has to be cleared on the egg when it turns. One that stayed would hold the later
    // catch-up at its old time.
    frame();
    ASSERT_TRUE(called("preFeral Pre"));
    EXPECT_TRUE(e->data["feralNotif"].isNil());

    // Two hours later the game resumes: the needs catch up to now, not to the notice's old time.
    const double before = e->data["moodupdate"].toNumber();
    const double mood = e->data["mood"].toNumber();
    platform::engine().clock.setWallSeconds(kChecksNow + 2 * kHour);
    engine->onSystem(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    // Two hours have passed, so more than one hour on the need's clock shows that the catch-up was
    // not cut off at the notice, one second before the start. The starting value appears just in
    // the message.
    EXPECT_GT(e->data["moodupdate"].toNumber(), kChecksNow + kHour) << "from " << before;
    EXPECT_LT(e->data["mood"].toNumber(), mood);
    engine->destroy();
}

TEST_F(EggChecksTest, TheRequestCheckRunsOnceTheTutorialIsDone) {
    auto prefs = addons::addonEggPrefs::apply(m);
    // The check makes the requests; one that is running ends by its own timer. So an egg that has
    // not asked for a month asks as soon as the check runs.
    int asked = 0;
    // The returned handle goes into the fixture's list because the lambda counts in a local
    // variable.
    listeners.push_back(platform::runtime().addEventListener(addons::addonEggPrefs::kActivatedEvent, [&](const Value&) {
        ++asked;
        return Value();
    }));
    struct Case {
        const char* view;
        bool sessionDone;  // sess.tutAll
        bool topLevel;     // a top-level tutAll of the user record, which is not the flag
        bool asks;
    } cases[] = {
        {"vNursery", true, false, true},
        {"vGame", true, false, true},
        {"vNursery", false, true, false},
        {"vNeighbourhood", true, false, false},
    };
    auto user = m->sessionUser();
    ASSERT_TRUE(user);
    int n = 0;
    for (const auto& c : cases) {
        asked = 0;
        // Requests are spaced out across eggs. Without the reset, one made in an earlier case
        // would hold back the next, and a case that should ask would stay silent.
        prefs->lastRequestTime.reset();  // each case starts with the pacing clear
        view = c.view;
        if (c.sessionDone) user->sess("tutAll", "done");
        else user->clearSess("tutAll");
        user->data.set("tutAll", c.topLevel ? Value("done") : Value());
        // The name gets a running number, and the egg starts without a request, so an activated
        // event can come just from this case's frame.
        auto e = egg(("Asker" + std::to_string(++n)).c_str(), 1);
        ASSERT_FALSE(e->data["request"]["name"].truthy());
        e->data["request"].set("lastTime", kChecksNow - 30 * 24 * kHour);  // long overdue to ask
        frame();
        EXPECT_EQ(asked > 0, c.asks) << c.view << " " << c.sessionDone;
        // Ends the request made in this case before its egg is removed, so that nothing of it
        // reaches the next case.
        prefs->expirePreference(e, kChecksNow, false);
        m->eggs.erase(e->_id);
    }
    prefs->destroy();
}

TEST_F(EggChecksTest, TheFeralCheckRunsOncePerRateAndSomeEggsNeverTurn) {
    // Exactly 4 h is due and one second less is not. Sure turns with chance 1, Never is checked
    // but has chance 0, and Early is not checked at all although it would be sure to turn.
    auto sure = egg("Sure", 1, {{"status", "idle"}, {"testChance", 1}, {"feralupdate", kChecksNow - 4 * kHour}});
    auto never = egg("Never", 2, {{"status", "idle"}, {"testChance", 0}, {"feralupdate", kChecksNow - 4 * kHour}});
    auto early = egg("Early", 3, {{"status", "idle"}, {"testChance", 1}, {"feralupdate", kChecksNow - 4 * kHour + 1}});
    // These three have a notice long past due and a chance of 1, so either path would turn them.
    // Being a referral, in limbo or dead rules that out before any check.
    auto ref = egg("Ref", 4, {{"status", "idle"}, {"testChance", 1}, {"isReferral", true}, {"feralNotif", 1}});
    auto limbo = egg("Limbo", 5, {{"status", "idle"}, {"testChance", 1}, {"inLimbo", true}, {"feralNotif", 1}});
    auto dead = egg("Dead", 6, {{"status", "dead"}, {"testChance", 1}, {"feralNotif", 1}});
    frame();
    // Compares the whole list, so it also shows that none of the other five eggs was touched.
    EXPECT_EQ(calls, std::vector<std::string>{"feral Sure"});
    EXPECT_EQ(sure->data["feralupdate"].toNumber(), kChecksNow - 4 * kHour) << "left after a turn";
    // A check that does not turn the egg restarts the 4 h from now. Compare the death clock, which
    // moves by whole periods and keeps the remainder.
    EXPECT_EQ(never->data["feralupdate"].toNumber(), kChecksNow);
    EXPECT_EQ(early->data["feralupdate"].toNumber(), kChecksNow - 4 * kHour + 1);
}

TEST_F(EggChecksTest, DuringAVisitTheChecksDoNothing) {
    // Everything is overdue on purpose: the feral notice, the sickness notice, and with the care
    // scene shown the report card too. Outside a visit each of the calls below would have
    // something to do.
    auto e = egg("Home", 1, {{"status", "idle"}, {"feralNotif", kChecksNow - 1}, {"sickness", "none"},
                             {"sicknessNotif", kChecksNow - 1}});
    shown = e;
    view = "vGame";
    m->appsession.set("visiting", tbl());  // as enterVisitMode leaves it for these checks
    frame();
    m->system(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    m->tallyGrades(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    // The tally waits for a short timer, so without this step an empty list would prove nothing
    // about it.
    platform::engine().clock.setPlatformMs(platform::engine().clock.platformMs() + 10);
    platform::engine().stepFrame();
    EXPECT_TRUE(calls.empty());
    // The notice is not used up during the visit, so it is still due when the player comes home.
    EXPECT_EQ(e->data["feralNotif"].toNumber(), kChecksNow - 1);
    m->appsession.set("visiting", Value());
}

TEST_F(EggChecksTest, TheShownEggTalliesItsReportCard) {
    shown = egg("Shown", 1, {{"status", "idle"}});
    // The card is tallied when the care scene opens or the game resumes in it. Opening it straight
    // from an adoption, resuming in another view and suspending do not count.
    struct Case {
        const char* view;
        Value event;
        bool tally;
    } cases[] = {
        {"vGame", tbl({{"name", "evtViewOpened"}, {"view", "vGame"}}), true},
        {"vGame", tbl({{"name", "evtViewOpened"}, {"view", "vGame"}, {"fromAdoption", true}}), false},
        {"vGame", tbl({{"name", "system"}, {"type", "applicationResume"}}), true},
        {"vNursery", tbl({{"name", "system"}, {"type", "applicationResume"}}), false},
        {"vGame", tbl({{"name", "system"}, {"type", "applicationSuspend"}}), false},
    };
    for (auto& c : cases) {
        calls.clear();
        view = c.view;
        m->tallyGrades(c.event);
        EXPECT_TRUE(calls.empty()) << "only after 1 ms";
        // 5 ms are enough for the 1 ms timer, and the frame lets it fire.
        platform::engine().clock.setPlatformMs(platform::engine().clock.platformMs() + 5);
        platform::engine().stepFrame();
        EXPECT_EQ(called("tally Shown"), c.tally) << c.view << " " << c.event.describe();
    }
}

TEST_F(EggChecksTest, ResumeEndsAndStartsSicknesses) {
    Value table = data::sicknessData::data();
    ASSERT_GE(table.length(), 1u);
    // Any sickness will do; taking id and duration from the table keeps the test independent of
    // its values.
    Value first = table[1];
    const std::string id = first["id"].str();
    const double duration = first["duration"].toNumber();
    calls.clear();
    // A sickness is over when its duration has passed exactly, so Over is cured with 0 s left and
    // Still, with 5 s left, is not. Due shows the same for notices: a time equal to now counts.
    egg("Over", 1, {{"status", "sick"}, {"sickness", id}, {"sicknessTime", kChecksNow - duration}});
    egg("Still", 2, {{"status", "sick"}, {"sickness", id}, {"sicknessTime", kChecksNow - duration + 5}});
    egg("Due", 3, {{"status", "idle"}, {"sickness", "none"}, {"sicknessNotif", kChecksNow}});
    egg("Feral", 4, {{"status", "feral"}, {"sickness", "none"}, {"sicknessNotif", kChecksNow - 5}});
    egg("NotYet", 5, {{"status", "idle"}, {"sickness", "none"}, {"sicknessNotif", kChecksNow + 5}});
    m->system(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    EXPECT_TRUE(called("cure Over"));
    EXPECT_FALSE(called("cure Still"));
    EXPECT_TRUE(called("sick Due " + id)) << "catches the sickness still running";
    // One cure and one new sickness are all: the feral egg does not fall sick although its notice
    // is past, and NotYet has 5 s to go.
    EXPECT_EQ(calls.size(), 2u);
    std::string lower = id;
    // The analytics event carries the id in lower case. The cast to unsigned char is needed
    // because tolower is undefined for negative values, which a plain char can hold.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics.back().first, "sickegg");
    EXPECT_EQ(analytics.back().second["sickness"], Value(lower));
}

TEST_F(EggChecksTest, EggsFallingDueTogetherCatchOneDrawnSickness) {
    // The status doubles as the name, so a failure shows which egg fell sick. Idle here and
    // sleeping below are the two that can.
    for (const char* status : {"idle", "sick", "dead", "buried"})
        egg(status, 1, {{"status", status}, {"sickness", "none"}, {"sicknessNotif", kChecksNow - 1}});
    egg("Two", 2, {{"status", "sleeping"}, {"sickness", "none"}, {"sicknessNotif", kChecksNow - 1}});
    m->checkEggSickness();
    ASSERT_EQ(calls.size(), 2u) << "the sick, dead and buried eggs do not fall sick";
    // The id is what follows the last space of "sick <name> <id>". No egg has a running sickness
    // to pass on, so one must be drawn, and the check makes sure that it is drawn once and shared,
    // not once per egg.
    std::string a = calls[0].substr(calls[0].rfind(' ') + 1), b = calls[1].substr(calls[1].rfind(' ') + 1);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(data::sicknessData::getData(a).isTable());
}

TEST_F(EggChecksTest, TheBirthdayNoticeFallsOnTheNextBirthdayAtEight) {
    platform::installServices({true, root + "/notifications.json"});
    auto* notes = platform::notifications();
    ASSERT_NE(notes, nullptr);
    // Notices are placed by the engine's clock, which stands at kChecksNow, and not by the
    // machine's.
    notes->setClock([] { return platform::engine().clock.wallSeconds(); });
    platform::DateRecord today = platform::localDate(kChecksNow);
    struct Case {
        int monthOffset;
        int yearOfFire;
    } cases[] = {{+1, 0}, {-1, 1}};
    // Seen from July, a birthday in August is still ahead this year, while one in June has passed
    // and the notice goes to the next year.
    for (auto& c : cases) {
        int month = today.month + c.monthOffset;
        int year = today.year;
        ASSERT_TRUE(month >= 1 && month <= 12);
        m->currentuser->data.set("nestara", tbl({{"birthMonth", month}, {"birthDay", 1}}));
        m->scheduleNotifications();
        auto pending = notes->pending();
        // The second pass schedules again without clearing anything itself, so a single notice
        // means that the manager took back the one from the pass before.
        ASSERT_EQ(pending.size(), 1u) << "the earlier notices are cancelled";
        platform::DateRecord d = platform::localDate(pending[0].fireAt);
        EXPECT_EQ(d.year, year + c.yearOfFire);
        EXPECT_EQ(d.month, month);
        EXPECT_EQ(d.day, 1);
        EXPECT_EQ(d.hour, 8);
        EXPECT_EQ(d.min, 0);
        EXPECT_EQ(pending[0].options.badge, 1);
    }
    // Without a birth month and day there is no notice, and the one still pending from the loop
    // goes as well.
    m->currentuser->data.set("nestara", tbl());
    m->scheduleNotifications();
    EXPECT_TRUE(notes->pending().empty());
    platform::shutdownServices();
}

TEST_F(EggChecksTest, TheWatchGetsOneRecordPerEgg) {
    auto watch = addons::addonWatch::create();
    Value sent;
    // The native side is replaced by two stubs: one says whether there is a watch, the other keeps
    // the record instead of sending it.
    watch->native.watchIsSupported = [] { return true; };
    watch->native.watchSync = [&](const Value& d) { sent = d; };
    addons::addonWatch::setInstance(watch);
    auto pre = egg("Pre", 1, {{"status", "preFeral"}, {"feralNotif", 77}, {"sickness", "none"}});
    auto wild = egg("Wild", 2, {{"status", "feral"}, {"isMultiplayer", true}});
    m->syncEggsWithWatch();
    Value p = sent.path("eggs")[pre->_id], w = sent.path("eggs")[wild->_id];
    ASSERT_TRUE(p.isTable());
    ASSERT_TRUE(w.isTable());
    // An egg on the way to feral is already reported as feral, with its notice as feralTime, here
    // 77. A sickness of "none" becomes a plain false.
    EXPECT_EQ(p["feral"], Value(true));
    EXPECT_EQ(p["feralTime"].toNumber(), 77);
    EXPECT_EQ(p["sick"], Value(false));
    EXPECT_EQ(p["basket"].toNumber(), 1);
    EXPECT_EQ(p["name"], Value("Pre"));
    EXPECT_EQ(w["feral"], Value(true));
    EXPECT_EQ(w["multiplayer"], Value(true));
    // A feral egg carries no needs, so the fields are left out and not sent as 0, which would read
    // as an empty need.
    for (const char* k : {"food", "mood", "energy", "clean", "foodMaxTimeDelta"}) EXPECT_TRUE(w[k].isNil()) << k;

    // Without a watch nothing is sent.
    sent = Value();
    watch->native.watchIsSupported = [] { return false; };
    m->syncEggsWithWatch();
    EXPECT_TRUE(sent.isNil());
}

TEST_F(EggChecksTest, TheHauntingWindowNeedsAFreeHauntedHouse) {
    // The map is swapped for one without haunted houses. The pointers are shared, so the houses
    // themselves stay as they are, and the full map is put back for the fixture's teardown.
    std::map<std::string, std::shared_ptr<data::models::modelHouse>> noHaunted;
    for (auto& [id, h] : m->houses)
        if (h->data["housetype"] != Value("haunted")) noHaunted[id] = h;
    auto all = m->houses;
    m->houses = noHaunted;
    EXPECT_FALSE(m->checkForHauntingWindow());
    m->houses = all;
}

TEST_F(EggChecksTest, TheOldClothingFixMovesClothesAndLeavesProps) {
    auto db = comps::dbmanager::instance();
    db->load(Value("clothes"));
    ASSERT_TRUE(db->tables.count("clothes"));
    using data::db::DBTypes;
    // The kinds of item that are worn. The type is a set of bits, so an item counts as clothing if
    // it shares at least one bit with this mask.
    const uint32_t mask = DBTypes::HAT | DBTypes::HAIR | DBTypes::EYEWEAR | DBTypes::ONSIE | DBTypes::ACC | DBTypes::STICKER;
    std::string cloth, prop;
    // Takes its samples from the real table: one piece of clothing that has a dx, and one item
    // outside the mask. Returning false ends the walk, so it stops once both are found.
    db->tables["clothes"]->data.table()->forEach([&](const Value& k, const Value& def) {
        uint32_t t = static_cast<uint32_t>(def["type"].toNumber(0));
        if (cloth.empty() && (t & mask) && !def["dx"].isNil()) cloth = k.str();
        if (prop.empty() && !(t & mask)) prop = k.str();
        return cloth.empty() || prop.empty();
    });
    ASSERT_FALSE(cloth.empty());
    // Each entry is an item id followed by four numbers. The second id is in no table, and the
    // entry must come through without being changed or dropped.
    Value visuals = arr({arr({cloth, 10, 20, 0, 2}), arr({"not-an-item", 10, 20, 0, 2})});
    if (!prop.empty()) visuals.table()->append(arr({prop, 10, 20, 0, 2}));
    m->fixPre1010Visuals(visuals);
    // Positions count from 1, so this is the last number of the clothing entry, which went in as 2
    // and comes out as 1. The other two entries are compared as whole texts, to show that none of
    // their values moved.
    EXPECT_EQ(visuals[1][5].toNumber(), 1);
    EXPECT_EQ(jsonEncode(visuals[2]), R"(["not-an-item",10,20,0,2])");
    if (!prop.empty()) {
        EXPECT_EQ(jsonEncode(visuals[3]), "[\"" + prop + "\",10,20,0,2]") << "props are left alone";
    }
}

TEST_F(EggChecksTest, RequestsAreCheckedAfterTheTutorialInTheCareSceneAndTheNursery) {
    ASSERT_TRUE(m->eggPrefs);
    auto e = egg("Asker", 1, {{"status", "idle"}});
    // Puts a request on the egg that is waiting to be picked up by the check, so whether one
    // becomes active depends on the check running and not on chance or pacing.
    auto ask = [&] { e->data.set("jealousRequestItem", tbl({{"sibling", "x"}, {"name", "fdtangelo"}, {"kind", "food"}})); };
    ask();
    auto user = m->sessionUser();
    ASSERT_TRUE(user);
    view = "vNursery";
    frame();
    EXPECT_TRUE(e->getActiveRequest().isNil()) << "the tutorial is not done";
    user->sess("tutAll", "done");
    view = "vBackyard";
    frame();
    // The waiting request was set once and has outlasted two frames in which it was not taken up;
    // the nursery frame below still finds it.
    EXPECT_TRUE(e->getActiveRequest().isNil()) << "not in the care scene or the nursery";
    for (const char* v : {"vNursery", "vGame"}) {
        view = v;
        frame();
        EXPECT_EQ(e->data["request"]["trigger"].str(), "jealousy") << v;
        // Ends the active request and sets a new one waiting, so that the second view has to start
        // its own and cannot pass on what the first one left.
        m->eggPrefs->expirePreference(e);
        ask();
    }
}
