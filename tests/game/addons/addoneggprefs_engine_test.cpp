// The request engine end to end on the egg manager: choice on the per-update check, activation
// lengths, dismissal costs and stacks, fulfilment rewards, the rebuilt timers, jealousy and
// tantrums.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/addons/addonEggPrefs.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/models/modelSession.h"
#include "game/data/egg_fixture.h"
#include "game/data/shell.h"
#include "game/data/stats/stattables.h"
#include "game/util/weighted.h"

using namespace platform;
using addons::addonEggPrefs;
using data::models::modelEgg;
using testdata::kNow;

namespace {

// Installs the prefs and records what they do to the outside: views opened through the shell hook
// and events as text. Tests then count exact strings such as "evtEggPrefExpired:A".
struct RequestEngineTest : eggtest::EggFixture {
    std::shared_ptr<addonEggPrefs> prefs;
    std::vector<std::string> views;
    std::vector<std::string> events;
    // The answer the expiry hook gives. While true, it plays a care scene that is holding on to
    // the request.
    bool delaying = false;

    void SetUp() override {
        EggFixture::SetUp();
        // The hooks are global and the ones set below capture this fixture, so they are reset
        // before use and again in teardown. A hook left behind would call into a destroyed test.
        util::shell::resetHooks();
        util::shell::gotoViewHook() = [this](const std::string& name, const Value&) { views.push_back(name); };
        util::shell::delayRequestExpiryHook() = [this](const std::shared_ptr<modelEgg>&) { return delaying; };
        prefs = addonEggPrefs::apply(mgr);
        // Each is heard as "name:egg id", the id read where the event carries it: its "eggid", or
        // the id of its egg for the two that send only the egg.
        for (const char* name : {"evtEggPrefActivated", "evtEggPrefExpired", "evtEggPrefFulfilled", "evtEggTantrumActivated",
                                 "evtEggTantrumExpired"}) {
            runtime().addEventListener(name, [this, name](const Value& e) {
                events.push_back(std::string(name) + ":" + e["eggid"].toString());
                return Value();
            });
        }
        for (const char* name : {"evtEggPrefDismissed", "evtEggJealousyL3"}) {
            runtime().addEventListener(name, [this, name](const Value& e) {
                auto egg = e["egg"].as<modelEgg>();
                // An event without a usable egg is recorded with an empty id, so a count for a
                // named egg does not include it.
                events.push_back(std::string(name) + ":" + (egg ? egg->_id : std::string()));
                return Value();
            });
        }
    }
    void TearDown() override {
        if (prefs) prefs->destroy();
        prefs.reset();
        util::shell::resetHooks();
        // Session data outlives a single test, and one test stores its egg there.
        data::models::resetAppSession();
        EggFixture::TearDown();
    }
    // An idle egg that has just made a request, so waits measured from its last one start at kNow.
    // Only a watched egg is added to the stat engine. For the others, changes are read straight
    // from the egg's data.
    std::shared_ptr<modelEgg> idle(const std::string& id, bool watched = false) {
        auto egg = newEgg(id);
        egg->data.set("status", "idle");
        egg->data["request"].set("lastTime", kNow);
        if (watched) {
            EXPECT_TRUE(engine->add(egg));
        }
        return egg;
    }
    static Value choice(const char* item, const char* category, const char* trigger = nullptr) {
        Value c = tbl({{"item", item}, {"category", category}});
        if (trigger) c.set("trigger", trigger);
        return c;
    }
    Value stacks() { return user->data["requests"]; }
    // The value the stat engine will commit for a watched egg's need (its stored one when none).
    double pending(const std::shared_ptr<modelEgg>& egg, const char* stat) {
        // Changes to a watched egg wait in the engine's pending map before they reach the egg's
        // data, so reading the data alone could show an old value.
        auto we = engine->get(*egg);
        if (we && we->pending.count(stat)) return we->pending[stat];
        return egg->data[stat].toNumber();
    }
    // Time passes on the engine's clock (the wall clock runs with it) and due timers fire.
    static void later(double seconds) {
        // The clock takes milliseconds. Advancing it fires nothing by itself here; the step that
        // follows lets due timers run.
        platform::engine().clock.advance(seconds * 1000);
        step(1);
    }
    size_t count(const std::string& what) const { return std::count(events.begin(), events.end(), what); }
};

}  // namespace

TEST(WeightedDraw, TakesTheFirstOptionTheDrawReaches) {
    // Zero and negative weights add nothing, so the running totals are 0, 3, 3, 5. A draw of 3
    // stops at index 1, since reaching the total is enough, 4 passes over the -4 and stops at
    // index 3, and 6 lies beyond the total and takes nothing.
    const std::vector<double> w = {0, 3, -4, 2};
    struct Case {
        double r;
        std::optional<size_t> taken;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 1}, Case{4, 3}, Case{5, 3}, Case{6, std::nullopt}})
        EXPECT_EQ(util::weightedPick(w, c.r), c.taken) << "r = " << c.r;
    EXPECT_EQ(util::weightTotal(w), 5);
    // With no positive weight there is no total to draw within, so both the empty list and {0, -1}
    // give no index.
    EXPECT_FALSE(util::weightedDraw({}));
    EXPECT_FALSE(util::weightedDraw({0, -1}));
}

TEST_F(RequestEngineTest, ActivationLastsByItsTrigger) {
    struct Case {
        const char* trigger;
        double duration;
    };
    // The shipped request lasts 1800 s, a jealous one 900 s; the tutorial's always a day.
    const Case cases[] = {{nullptr, 1800}, {"jealousy", 900}, {"tutorial", 86400}};
    auto egg = idle("A");
    double n = 0;
    for (const auto& c : cases) {
        // The start time is passed in, and expiry is counted from it rather than from the wall
        // clock: a regular request started at kNow + 10 ends at kNow + 1810.
        prefs->activatePreference(egg, choice("fdtangelo", "food", c.trigger), kNow + 10);
        Value r = egg->data["request"];
        EXPECT_EQ(r["expiry"].toNumber(), kNow + 10 + c.duration) << (c.trigger ? c.trigger : "regular");
        EXPECT_EQ(r["lastTime"].toNumber(), kNow + 10);
        // The count belongs to the egg's record and survives the end of a request, so it reads 1,
        // 2, 3 over the three cases.
        EXPECT_EQ(r["count"].toNumber(), ++n);
        EXPECT_EQ(prefs->lastRequestTime, kNow + 10);
        EXPECT_EQ(prefs->timers.size(), 1u);  // the new one replaced the old
        prefs->expirePreference(egg);
    }
    EXPECT_EQ(count("evtEggPrefActivated:A"), 3u);
    EXPECT_EQ(mgr->analytics.front().second["result"].str(), "activated");
}

TEST_F(RequestEngineTest, AFiringTimerLeavesARequestTheCareSceneHolds) {
    auto egg = idle("A");
    prefs->activatePreference(egg, choice("fdtangelo", "food"));
    delaying = true;
    // Exactly the length of a regular request, so its timer is due. The timer is used up even
    // though the hook refuses the expiry, which leaves no timer to end the request until the
    // timers are rebuilt.
    later(1800);
    EXPECT_TRUE(egg->getActiveRequest().isTable()) << "the care scene ends it when the player leaves the room";
    EXPECT_TRUE(prefs->timers.empty());
    EXPECT_EQ(count("evtEggPrefExpired:A"), 0u);
    // Nor does the per-update check end it behind the scene's back.
    prefs->updateCheckRequests();
    EXPECT_TRUE(egg->getActiveRequest().isTable());
    // Rebuilt timers ask the scene again; once it lets go, the overdue request ends at once.
    prefs->createPreferencesTimers();
    EXPECT_TRUE(egg->getActiveRequest().isTable());
    delaying = false;
    prefs->createPreferencesTimers();
    EXPECT_TRUE(egg->getActiveRequest().isNil());
    EXPECT_EQ(count("evtEggPrefExpired:A"), 1u);
}

TEST_F(RequestEngineTest, DismissalsCostMoodOnlyAfterTheTutorialAndStackUpToTheCap) {
    auto egg = idle("A", true);
    const double moodMax = egg->bodydata["mood"]["max"].toNumber();
    egg->data.set("mood", moodMax / 2);
    for (int i = 0; i < 7; ++i) {
        // The first dismissal runs before the tutorial is marked done. It costs no mood and sends
        // no dismissal event, which is why seven rounds give six events and a loss of 30% of the
        // maximum.
        if (i == 1) user->data.path("sess").set("tutAll", "done");
        prefs->activatePreference(egg, choice("eggbalance", "minigame"));
        // The last argument marks the end as a dismissal by the player. Left out, the same call is
        // a plain expiry.
        prefs->expirePreference(egg, 0, true);
    }
    EXPECT_EQ(stacks()["dismissStack"].toNumber(), 5);  // EGGPREF_DELAY_MAX_COUNT
    EXPECT_EQ(stacks()["minigameStacks"]["eggbalance"].toNumber(), 5);
    // Six dismissals after the tutorial, 5% of the mood's max each.
    EXPECT_DOUBLE_EQ(pending(egg, "mood"), moodMax / 2 - 6 * 0.05 * moodMax);
    EXPECT_EQ(count("evtEggPrefDismissed:A"), 6u);
    EXPECT_EQ(mgr->analytics.back().second["result"].str(), "declined");
    // An expiry that is no dismissal touches no stack.
    prefs->activatePreference(egg, choice("eggbalance", "minigame"));
    prefs->expirePreference(egg);
    EXPECT_EQ(stacks()["dismissStack"].toNumber(), 5);
    EXPECT_EQ(mgr->analytics.back().second["result"].str(), "expired");
}

TEST_F(RequestEngineTest, DismissingAJealousRequestAtTheTantrumLevelSendsTheGameToTheNursery) {
    auto calm = idle("A", true);
    auto angry = idle("B", true);
    idle("C");  // a sibling to rob or fight
    // Both eggs share a tantrum level of 1000. The calm one stands at 500, so its dismissal only
    // lowers jealousy by 100 to 400, while the angry one has reached the level and throws a
    // tantrum instead.
    calm->data.set("jealousy", 500);
    calm->data.set("jealousTantrumLevel", 1000);
    angry->data.set("jealousy", 1000);
    angry->data.set("jealousTantrumLevel", 1000);
    for (auto& e : {calm, angry}) {
        prefs->activatePreference(e, choice("fdtangelo", "food", "jealousy"));
        prefs->expirePreference(e, 0, true);
    }
    EXPECT_EQ(pending(calm, "jealousy"), 400);  // EGGPREF_JEALOUS_DISMISS_REDUCTION
    EXPECT_FALSE(angry->isThrowingTantrum()) << "the tantrum waits until the dismissal is done";
    // The tantrum is put off rather than started inside expirePreference, so steps must run before
    // the view change and the event can be seen.
    step(2);
    EXPECT_TRUE(angry->isThrowingTantrum());
    EXPECT_FALSE(calm->isThrowingTantrum());
    EXPECT_EQ(views, std::vector<std::string>{"views.vNursery"});
    EXPECT_EQ(count("evtEggTantrumActivated:B"), 1u);
}

TEST_F(RequestEngineTest, FulfilmentRewardsByKind) {
    struct Case {
        const char* what;
        const char* name;
        const char* kind;
        const char* trigger;
        const char* state;
        double growth;
        double stackAfter;  // dismissStack from 3
    };
    // Products keep an item's figure apart from its rate, as in 5 * 30 = 150 for the food.
    // Ordinary requests take one off the dismissal stack, from 3 to 2, whereas dares leave it at 3
    // whether won or lost.
    const Case cases[] = {
        {"food by its price", "fdtangelo", "food", nullptr, nullptr, 5 * 30, 2},
        {"clothes by their charms", "htpumpkinhat", "clothes", nullptr, nullptr, 10 * 200, 2},
        {"clothes by their coins", "htpartyhat", "clothes", nullptr, nullptr, 150 * 10, 2},
        {"an item no table holds", "nothingatall", "books", nullptr, nullptr, 0, 2},
        {"tickling", "tickle", "microgame", nullptr, nullptr, 1500, 2},
        {"a minigame", "eggbalance", "minigame", nullptr, nullptr, 2400, 2},
        {"medicine", "mdblanky", "medicine", nullptr, nullptr, 1200, 2},
        {"a jealous request", "fdtangelo", "food", "jealousy", nullptr, 1800, 2},
        {"a low dare won", "skateboard", "riskyrequest", nullptr, "success", 1800, 3},
        {"a low dare lost", "skateboard", "riskyrequest", nullptr, "failure", 0, 3},
        {"a high dare won", "skydive", "riskyrequest", nullptr, "success", 21600, 3},
    };
    for (const auto& c : cases) {
        auto egg = idle("A");
        // Reset for each case, because the previous fulfilment has already lowered the stacks.
        user->data.set("requests", tbl({{"dismissStack", 3}, {"minigameStacks", tbl({{"eggbalance", 2}})}}));
        prefs->activatePreference(egg, choice(c.name, c.kind, c.trigger));
        // A dare's outcome is read from the pending request, so it must be stored there before the
        // report is sent.
        if (c.state) egg->data["request"].set("result", tbl({{"state", c.state}, {"eggDied", false}}));
        // Kept in a variable because the handler writes growthGain back into this same table,
        // where the caller picks it up after the dispatch.
        Value report = tbl({{"name", "evtEggRequestFulfilled"}, {"eggid", "A"}});
        runtime().dispatchEvent(report);
        // The fallback of -1 separates a reward of 0, as for a lost dare, from a report that was
        // never answered.
        EXPECT_EQ(report["growthGain"].toNumber(-1), c.growth) << c.what;
        EXPECT_EQ(stacks()["dismissStack"].toNumber(), c.stackAfter) << c.what;
        EXPECT_TRUE(egg->getActiveRequest().isNil()) << c.what;
        EXPECT_EQ(prefs->lastRequest["name"].str(), c.name) << c.what;
        if (std::string(c.kind) == "minigame") {
            EXPECT_EQ(stacks()["minigameStacks"]["eggbalance"].toNumber(), 1);
        }
        // The next case builds a new "A", so counts and results from this one do not carry over.
        mgr->eggs.erase("A");
    }
    // A report for an egg with nothing pending, or for no egg, is ignored and says nothing.
    idle("A");
    for (const char* id : {"A", "nobody"}) {
        Value report = tbl({{"name", "evtEggRequestFulfilled"}, {"eggid", id}});
        runtime().dispatchEvent(report);
        EXPECT_TRUE(report["growthGain"].isNil()) << id;
    }
}

TEST_F(RequestEngineTest, ALostLowDareCostsMoodAndEnergy) {
    auto egg = idle("A", true);
    const double moodMax = egg->bodydata["mood"]["max"].toNumber();
    const double energyMax = egg->bodydata["energy"]["max"].toNumber();
    egg->data.set("mood", moodMax / 2);
    egg->data.set("energy", energyMax / 2);
    prefs->activatePreference(egg, choice("skateboard", "riskyrequest"));
    // A cancelled dare counts as a lost one. Each need drops by a tenth of its maximum, from a
    // half to two fifths, and the loss goes through the stat engine because the egg is watched.
    egg->data["request"].set("result", tbl({{"state", "cancelled"}, {"eggDied", false}}));
    runtime().dispatchEvent(tbl({{"name", "evtEggRequestFulfilled"}, {"eggid", "A"}}));
    EXPECT_DOUBLE_EQ(pending(egg, "mood"), moodMax / 2 - 0.1 * moodMax);
    EXPECT_DOUBLE_EQ(pending(egg, "energy"), energyMax / 2 - 0.1 * energyMax);
}

TEST_F(RequestEngineTest, RebuiltTimersServeOneRecordPerEggInOrder) {
    // A holds a request with 60 s left and an overdue tantrum. An egg has one timer slot and the
    // pending request takes it, so the tantrum stays although its expiry has passed.
    auto both = idle("A");
    both->data["request"].set("name", "fdtangelo");
    both->data["request"].set("kind", "food");
    both->data["request"].set("expiry", kNow + 60);
    both->data["tantrum"].set("name", "brawl");
    both->data["tantrum"].set("expiry", kNow - 1);
    // B has nothing but an overdue tantrum, which the rebuild ends and counts at once, leaving B
    // without a timer.
    auto sulk = idle("B");
    sulk->data["tantrum"].set("name", "brawl");
    sulk->data["tantrum"].set("expiry", kNow - 1);
    auto corner = idle("C");
    corner->data["timeout"].set("expiry", kNow + 7200);
    // Away long enough for the request and the tantrum: both end, the time-out gets the slot.
    auto away = idle("D");
    away->data["request"].set("name", "fdtangelo");
    away->data["request"].set("kind", "food");
    away->data["request"].set("expiry", kNow - 100);
    away->data["tantrum"].set("name", "brawl");
    away->data["tantrum"].set("expiry", kNow - 50);
    away->data["timeout"].set("expiry", kNow + 60);
    // Pausing is a flag and not a counter. The rebuild below still runs while paused: it ends what
    // is overdue and sets timers for the rest.
    prefs->pauseRequests();
    prefs->pauseRequests();
    prefs->createPreferencesTimers();
    EXPECT_TRUE(both->isThrowingTantrum()) << "its request is served first; the tantrum waits";
    EXPECT_FALSE(sulk->isThrowingTantrum());
    EXPECT_EQ(sulk->data["tantrum"]["count"].toNumber(), 1);
    EXPECT_TRUE(away->getActiveRequest().isNil());
    EXPECT_FALSE(away->isThrowingTantrum());
    EXPECT_EQ(prefs->timers.count("A") + prefs->timers.count("C") + prefs->timers.count("D"), 3u);
    EXPECT_EQ(prefs->timers.count("B"), 0u);
    prefs->resumeRequests();
    EXPECT_FALSE(prefs->paused) << "one resume undoes any number of pauses";
    // Long enough for the 60 s timers and for C's time-out of 7200 s, whose expiry is then put
    // back to 0.
    later(7200);
    EXPECT_TRUE(both->getActiveRequest().isNil());
    EXPECT_EQ(corner->data["timeout"]["expiry"].toNumber(), 0);
}

TEST_F(RequestEngineTest, TheCheckMakesOneRequestPerCallAndTriggeredOnesComeFirst) {
    // The outer list is picked by adoptIndex: eggs with 1 get the food request due at once, the
    // egg with 2 gets the books request due after 3600 s.
    data::models::modelUser::B = tbl({{"TriggeredRequests",
                                       arr({arr({tbl({{"index", 1}, {"time", 0}, {"kind", arr({"food"})}, {"name", "fdtangelo"}})}),
                                            arr({tbl({{"index", 1}, {"time", 3600}, {"kind", arr({"books"})}})})})}});
    auto a = idle("A");
    auto b = idle("B");
    auto late = idle("C");
    for (auto& e : {a, b}) e->data.set("adoptIndex", 1);
    late->data.set("adoptIndex", 2);
    // C is given two other reasons to ask, a jealous item and a sickness, to show that an
    // outstanding triggered request holds both back.
    late->data.set("jealousRequestItem", tbl({{"name", "fdwatermelon"}, {"kind", "food"}}));
    late->data.set("status", "sick");
    late->data.set("sickness", "eggterror");
    prefs->lastRequestTime = kNow;  // meter requests not due
    prefs->updateCheckRequests();
    // Adds two booleans, so it holds whichever of the two eggs is served first, and fails if one
    // call serves both or neither.
    EXPECT_EQ(a->getActiveRequest().isTable() + b->getActiveRequest().isTable(), 1);
    prefs->updateCheckRequests();
    EXPECT_TRUE(a->getActiveRequest().isTable() && b->getActiveRequest().isTable());
    EXPECT_EQ(a->data["request"]["name"].str(), "fdtangelo");
    EXPECT_TRUE(a->data["request"]["trigger"].isNil());
    // C's triggered request is not due for an hour: no jealous or medicine request meanwhile.
    setWall(kNow + 3000);
    prefs->updateCheckRequests();
    EXPECT_TRUE(late->getActiveRequest().isNil());
    EXPECT_TRUE(late->data["jealousRequestItem"].isTable());
    data::models::modelUser::B = Value();
}

TEST_F(RequestEngineTest, AJealousItemIsAskedForOnceAndASickEggAsksForItsCure) {
    auto jealous = idle("A");
    jealous->data.set("jealousRequestItem", tbl({{"sibling", "B"}, {"name", "fdwatermelon"}, {"kind", "food"}}));
    auto sick = idle("B");
    sick->data.set("status", "sick");
    sick->data.set("sickness", "eggterror");
    prefs->lastRequestTime = kNow;  // meter requests not due
    prefs->updateCheckRequests();
    EXPECT_EQ(jealous->data["request"]["trigger"].str(), "jealousy");
    EXPECT_EQ(jealous->data["request"]["expiry"].toNumber(), kNow + 900);
    // The stored item is removed as it turns into a request. If it stayed, the egg would ask for
    // the same thing again after this one ended.
    EXPECT_TRUE(jealous->data["jealousRequestItem"].isNil());
    // The sick egg waits BASE x EGGPREF_SICK_REQUEST_SCALE = 300 s of its own.
    prefs->updateCheckRequests();
    EXPECT_TRUE(sick->getActiveRequest().isNil());
    setWall(kNow + 300);
    // Moved along with the wall clock so that meter requests are still not due, and the request
    // that appears must come from the sickness.
    prefs->lastRequestTime = kNow + 300;
    prefs->updateCheckRequests();
    EXPECT_EQ(sick->data["request"]["kind"].str(), "medicine");
    EXPECT_EQ(sick->data["request"]["name"].str(), "mdblanky");
}

TEST_F(RequestEngineTest, JealousyGainsReachEverySiblingAndLeaveWatchedOnesWatched) {
    auto served = idle("A");
    auto watched = idle("B", true);
    auto crossing = idle("C");
    auto near = idle("D");
    // The gain here is 130. The watched egg passes its request level of 100 and stores the wished
    // item, C goes from 1300 to 1430, and D would reach 1540 from 1410 but is stopped at 1440.
    watched->data.set("jealousRequestLevel", 100);
    crossing->data.set("jealousy", 1300);
    near->data.set("jealousy", 1410);
    near->data.set("status", "sleeping");  // still gains, asks nothing
    // Puts the next decay tick in the future, so the readings below contain the gain alone.
    for (auto& e : {crossing, near}) e->data.set("jealousyupdate", kNow + 60);  // no decay tick due
    prefs->activatePreference(served, choice("fdtangelo", "food"));
    prefs->updateEggJealousy(served);
    EXPECT_TRUE(engine->has(*watched)) << "a scene's egg stays under watch";
    EXPECT_FALSE(engine->has(*crossing));
    // 120 for a request's item plus the tangelo's weight of 10
    EXPECT_EQ(watched->data["jealousy"].toNumber(), 130);
    EXPECT_EQ(crossing->data["jealousy"].toNumber(), 1430);
    EXPECT_EQ(near->data["jealousy"].toNumber(), 1440) << "a gain stops at the first step";
    EXPECT_EQ(count("evtEggJealousyL3:C"), 1u) << "only the crossing is told";
    EXPECT_EQ(watched->data["jealousRequestItem"]["name"].str(), "fdtangelo");
    EXPECT_TRUE(near->data["jealousRequestItem"].isNil());
    // A jealous request's fulfilment makes nobody jealous.
    prefs->activatePreference(crossing, choice("fdtangelo", "food", "jealousy"));
    runtime().dispatchEvent(tbl({{"name", "evtEggRequestFulfilled"}, {"eggid", "C"}}));
    EXPECT_EQ(near->data["jealousy"].toNumber(), 1440);
    EXPECT_EQ(watched->data["jealousy"].toNumber(), 130);
}

// Jealousy in play: the player serves one egg's wishes a minute apart while its sibling waits.
// The sibling's jealousy climbs by the gains less its own decay, caught up on the clock at each
// gain, until it wishes for the same; swiping that wish away throws a tantrum for every type but
// the standard one, whose tantrum level lies above the cap a gain stops at.
TEST_F(RequestEngineTest, ANeglectedSiblingThrowsATantrumForEveryTypeButTheStandardOne) {
    // Each type gets its own pair of eggs with the type in their ids, so events and timers of one
    // pass cannot be taken for those of another.
    for (const std::string& type : data::stats::stattables::lookupTypes()) {
        auto served = idle("S" + type);
        auto left = newEgg("L" + type, type);
        left->data.set("status", "idle");
        // Uses the current time and not kNow, because the passes before this one have already
        // moved the clock on by twenty minutes each.
        left->data["request"].set("lastTime", modelEgg::now());
        views.clear();
        std::vector<double> climb;
        // Without decay the 1440 cap takes twelve gains of 130, so twenty rounds leave room for
        // the minutes of decay in between.
        for (int round = 0; round < 20; ++round) {
            prefs->activatePreference(served, choice("fdtangelo", "food"));
            later(60);
            runtime().dispatchEvent(tbl({{"name", "evtEggRequestFulfilled"}, {"eggid", served->_id}}));
            climb.push_back(left->data["jealousy"].toNumber());
        }
        // 130 a wish (120 and the tangelo's weight of 10), less a minute of the body's decay.
        const double decay = data::stats::stattables::getBody(type)["jealousy"]["decay"].toNumber();
        // Comparing two readings cancels the starting value. The body's decay carries its own
        // sign, so it is added to the 130 rather than subtracted.
        EXPECT_EQ(climb[1] - climb[0], 130 + decay) << type;
        EXPECT_EQ(climb.back(), 1440) << type;
        EXPECT_EQ(left->data["jealousRequestItem"]["name"].str(), "fdtangelo") << type;
        prefs->lastRequestTime = modelEgg::now();  // no meter wish due
        prefs->updateCheckRequests();
        // An assertion that stops the test, since the dismissal below means nothing unless the
        // pending request is a jealous one.
        ASSERT_EQ(left->data["request"]["trigger"].str(), "jealousy") << type;
        prefs->expirePreference(left, 0, true);
        step(2);
        const bool throws = type != "normal";
        EXPECT_EQ(left->isThrowingTantrum(), throws) << type;
        EXPECT_EQ(views.size(), throws ? 1u : 0u) << type;
        // The tantrum is ended before its egg is erased, and both eggs go before the next type
        // starts. Siblings left over would gain jealousy too and could make requests of their own.
        if (left->isThrowingTantrum()) prefs->expireTantrum(left);
        mgr->eggs.erase(served->_id);
        mgr->eggs.erase(left->_id);
    }
}

TEST_F(RequestEngineTest, ATantrumSoursEveryOtherEggAndEndsCounted) {
    auto alone = idle("A");
    ASSERT_TRUE(prefs->selectTantrum(alone));
    EXPECT_EQ(alone->data["tantrum"]["name"].str(), "feral") << "with no sibling only running off is left";
    prefs->expireTantrum(alone);
    auto other = idle("B");
    // Ten points are less than a tenth of the maximum, so the loss would go below zero if it were
    // not stopped there. The dead egg loses mood as well, which shows that status does not exempt
    // a sibling.
    other->data.set("mood", 10);
    auto gone = idle("C");
    gone->data.set("status", "dead");
    gone->data.set("mood", 5000);
    ASSERT_TRUE(prefs->selectTantrum(alone));
    EXPECT_EQ(other->data["mood"].toNumber(), 0) << "the direct write stops at 0";
    const double moodMax = gone->bodydata["mood"]["max"].toNumber();
    EXPECT_EQ(gone->data["mood"].toNumber(), std::max(0.0, 5000 - 0.1 * moodMax));
    EXPECT_EQ(alone->data["tantrum"]["expiry"].toNumber(), kNow + 3600);
    EXPECT_EQ(prefs->timers.count("A"), 1u);
    EXPECT_FALSE(alone->canMakeRequests());
    prefs->expireTantrum(alone, true);
    // Two tantrums have ended by now, one with the second argument left at its default and one
    // with true, and both were counted.
    EXPECT_EQ(alone->data["tantrum"]["count"].toNumber(), 2);
    EXPECT_TRUE(alone->data["tantrum"]["name"].isNil());
    // A referral egg throws none.
    alone->data.set("isReferral", true);
    other->data.set("status", "feral");
    gone->data.set("isReferral", true);
    EXPECT_FALSE(prefs->selectTantrum(alone));
}

TEST_F(RequestEngineTest, NoOptionLeftGivesNoChoice) {
    auto egg = idle("A");
    Value meters = arr({tbl({{"stat", "food"}, {"value", 0}, {"percent", 0}, {"sweet", false}})});
    // Sets the weight of each kind the greenMeters table can offer to 0, which leaves the draw
    // without a total.
    data::models::modelUser::B = tbl({{"EGGPREF_GREEN_LOW_METER_WEIGHT", 0}, {"EGGPREF_GREEN_MINIGAME_WEIGHT", 0},
                                      {"EGGPREF_GREEN_BOOK_WEIGHT", 0}, {"EGGPREF_GREEN_CLOTHING_WEIGHT", 0}});
    EXPECT_TRUE(prefs->getEggRequest(egg, meters, "greenMeters").isNil()) << "every weight 0";
    // A forced option that is not kept (books without a loaded books table) gives none either.
    data::models::modelUser::B = tbl({{"EGGPREF_REQUEST_KIND_FORCE", "books"}});
    EXPECT_TRUE(prefs->getEggRequest(egg, meters, "greenMeters").isNil());
    data::models::modelUser::B = tbl({{"EGGPREF_REQUEST_KIND_FORCE", "minigame"}});
    EXPECT_EQ(prefs->getEggRequest(egg, meters, "greenMeters")["category"].str(), "minigame");
    EXPECT_TRUE(prefs->getEggRequest(egg, meters, "no such table").isNil());
    data::models::modelUser::B = Value();
}

TEST_F(RequestEngineTest, FoodLikesSplitTheThirteenCategories) {
    // The split is random, so one good result would prove little.
    for (int i = 0; i < 20; ++i) {
        Value p = addonEggPrefs::generateRandomPreferences();
        std::set<std::string> all;
        size_t n[3] = {0, 0, 0};
        int g = 0;
        for (const char* group : {"like", "dislike", "indifferent"}) {
            p[group].table()->forEach([&](const Value& k, const Value&) {
                all.insert(k.str());
                ++n[g];
            });
            ++g;
        }
        EXPECT_EQ(n[0], 1u);
        EXPECT_EQ(n[1], 1u);
        EXPECT_EQ(n[2], 11u);
        // The group sizes 1, 1 and 11 add up to 13. A category placed twice would appear once in
        // the set and make it smaller than that sum.
        EXPECT_EQ(all.size(), 13u) << "no category in two groups";
    }
}

TEST_F(RequestEngineTest, DeveloperRequestsActOnTheSessionEgg) {
    // Called before the session holds an egg: the request is refused with a logged error.
    prefs->forceRiskyRequestNow();
    EXPECT_TRUE(logged("ERROR: No session egg available for risky request"));
    auto egg = idle("A");
    egg->data.set("jealousTantrumLevel", 1000);
    data::models::appSession().set("egg", Value(egg));
    prefs->forceJealousRequestNow();
    EXPECT_EQ(egg->data["request"]["kind"].str(), "riskyrequest");
    EXPECT_EQ(egg->data["request"]["trigger"].str(), "jealousy");
    EXPECT_EQ(data::RiskyRequestData::levelOf(egg->data["request"]["name"].str()), "high");
    // The forced jealousy ends 100 above the tantrum level of 1000 set here, and the request it
    // makes is a high dare rather than an ordinary item.
    EXPECT_EQ(egg->data["jealousy"].toNumber(), 1100);
    prefs->forceRiskyRequestNow();
    EXPECT_TRUE(logged("ERROR: Egg already has an active request"));
}
