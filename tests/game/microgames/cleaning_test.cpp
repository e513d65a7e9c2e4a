// The cleaning microgame: scrub steps by the distance rubbed on the egg, the zone under the finger,
// wear and used-up units, the drag's end, and downloaded hygiene data it cannot use as it is.
#include "game/microgames/mg_fixture.h"

#include "game/addons/addonWatch.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelEgg.h"
#include "game/microgames/mgCleaning.h"

namespace testmg {
namespace {

struct Cleaning : MgFixture {
    std::shared_ptr<microgames::mgCleaning> cleaning() const { return std::dynamic_pointer_cast<microgames::mgCleaning>(s->mg); }
    // Starts rubbing clsockstick: carried onto the egg (the first contact only anchors).
    platform::Point startRub(double count = 2) {
        give("clsockstick", "hygene", count);
        enter("bathroom");
        openTab("hygene");
        auto at = eggPoint();
        at.y += 30;
        dragItem("clsockstick", {{at.x + 160, at.y}, {at.x, at.y}}, false);
        return at;
    }
    double wear() const {
        return cleaning()->item->item->getMaxDurability().value_or(0) - cleaning()->item->item->getDurability();
    }
};

// 64 points count no step, 65 count one; one move of 100 points counts two steps and wears 100
// once; "evtItemUsed" goes out at the first step only.
TEST_F(Cleaning, StepsFollowTheDistanceRubbedOverTheEgg) {
    record({"evtItemUsed", "evtCleaningItemDepleted"});
    const auto at = startRub();
    auto c = cleaning();
    ASSERT_TRUE(c);
    // Bubbles on every step, so no step ends its move early.
    Value pd = c->item->item->def["partdat"];
    pd.set("countmin", 1);
    pd.set("countmax", 1);
    const double w0 = wear();
    const double clean0 = egg->stat("clean1").toNumber() + egg->stat("clean2").toNumber() + egg->stat("clean3").toNumber() +
                          egg->stat("clean4").toNumber();
    step(TouchPhase::Moved, at.x, at.y - 64);
    EXPECT_EQ(wear(), w0) << "64 points: no step";
    EXPECT_EQ(seen("evtItemUsed"), 0);
    step(TouchPhase::Moved, at.x, at.y - 65);
    EXPECT_NEAR(wear() - w0, 65, 1e-6);
    EXPECT_EQ(seen("evtItemUsed"), 1);
    EXPECT_EQ(seen("evtCleaningItemDepleted"), 1);
    EXPECT_EQ(s->actor->getMood(), "cleanmeh");
    step(TouchPhase::Moved, at.x, at.y + 35);
    EXPECT_NEAR(wear() - w0, 165, 1e-6) << "100 more points, worn once";
    EXPECT_EQ(seen("evtItemUsed"), 1) << "silent after the first step";
    run(200);
    const double clean1 = egg->stat("clean1").toNumber() + egg->stat("clean2").toNumber() + egg->stat("clean3").toNumber() +
                          egg->stat("clean4").toNumber();
    EXPECT_GT(clean1, clean0);
}

// The rub's end sends the egg's picture to the watch at once, even right after another one.
TEST_F(Cleaning, TheEndOfARubSendsTheWashedEggToTheWatch) {
    auto keep = addons::addonWatch::instance();
    auto watch = addons::addonWatch::create();
    int sent = 0;
    watch->native.watchIsSupported = [] { return true; };
    watch->native.watchSendImage = [&](const std::string&, const std::string&) { ++sent; };
    addons::addonWatch::setInstance(watch);
    const auto at = startRub();
    step(TouchPhase::Moved, at.x, at.y - 70);
    // A picture just went out, so only a forced one may follow now.
    ASSERT_TRUE(watch->sendEggImage(s->actor, true));
    const int before = sent;
    EXPECT_FALSE(watch->sendEggImage(s->actor));
    step(TouchPhase::Ended, at.x, at.y - 70);
    EXPECT_EQ(sent, before + 1);
    addons::addonWatch::setInstance(keep);
}

// Sliding off the egg and back on only anchors again.
TEST_F(Cleaning, OffTheEggNothingCountsAndTheNextContactOnlyAnchors) {
    const auto at = startRub();
    const double w0 = wear();
    step(TouchPhase::Moved, 900, 120);
    EXPECT_TRUE(cleaning()->isoff);
    step(TouchPhase::Moved, at.x, at.y);
    EXPECT_EQ(wear(), w0);
    EXPECT_FALSE(cleaning()->isoff);
}

TEST_F(Cleaning, ZonesAreCutByTwoLinesThroughTheBodyAndTiltWithIt) {
    startRub();
    auto c = cleaning();
    auto pt = [&](double fx, double fy) { return c->bui->localToContent(fx, fy); };
    // In the body-background group's units (h about half its height): the crossing is near 0.854 h.
    const double h = c->a2.y / 1.74, w = c->a2.x / 0.8;
    struct Case {
        double x, y;
        int zone;
    };
    const Case cases[] = {{0, 0.80 * h, 1}, {0, 1.6 * h, 4}, {-0.7 * w, 1.2 * h, 2}, {0.7 * w, 1.2 * h, 3}};
    for (const auto& k : cases) {
        const auto p = pt(k.x, k.y);
        EXPECT_EQ(c->zoneAt(p.x, p.y), k.zone) << k.x << "," << k.y;
    }
    s->actor->eui->setRotation(30);
    for (const auto& k : cases) {
        const auto p = pt(k.x, k.y);
        EXPECT_EQ(c->zoneAt(p.x, p.y), k.zone) << "tilted " << k.x << "," << k.y;
    }
}

// The shelf menu's "micro debug" switch draws the two zone lines over the egg while it rubs.
TEST_F(Cleaning, TheMicroDebugSwitchDrawsTheZoneLines) {
    for (const bool on : {false, true}) {
        app->microdebug = on;
        startRub();
        auto c = cleaning();
        ASSERT_TRUE(c);
        run(50);
        ASSERT_EQ(static_cast<bool>(c->debugLines), on);
        if (on) {
            EXPECT_EQ(c->debugLines->numChildren(), 2);
            EXPECT_DOUBLE_EQ(c->debugLines->child(1)->strokeWidth(), 4);
        }
        step(TouchPhase::Ended, 0, 0);
        run(50);
    }
    app->microdebug = false;
}

// A unit used up mid-rub puffs away; with none left the drag ends and the microgame is cleared
// 1 ms after the drop.
TEST_F(Cleaning, TheLastUnitUsedUpEndsTheDrag) {
    record({"evtCleaningItemDepleted", "evtCleaningFinished"});
    const auto at = startRub(1);
    auto c = cleaning();
    c->item->item->data.set(6, 50);  // 50 points of the last unit left
    step(TouchPhase::Moved, at.x, at.y - 70);
    EXPECT_EQ(countOf("clsockstick"), 0);
    ASSERT_FALSE(events.empty());
    bool consumed = false;
    for (const auto& e : events) consumed |= e["consumed"].truthy();
    EXPECT_TRUE(consumed);
    run(20);
    EXPECT_FALSE(s->mg) << "the drag ended as a drop";
    EXPECT_EQ(seen("evtCleaningFinished"), 1);
    EXPECT_TRUE(s->pokemg->enabled);
}

// Downloaded data the rub cannot use: the shipped value with a log line, and a jump across the
// screen is at most kMaxStepsPerMove steps.
TEST_F(Cleaning, UnusableHygieneDataFallsBackToTheShippedValues) {
    Log::debugLevel = Log::LEVEL_WARN;
    give("clsockstick", "hygene", 3);
    enter("bathroom");
    openTab("hygene");
    auto icon = shelf()->panel->getItem("clsockstick");
    ASSERT_TRUE(icon);
    Value def = icon->item->def;
    def.set("durability", 0);
    def.set("clean", Value());
    def["partdat"].set("countmin", 5);
    def["partdat"].set("countmax", 2);
    log.lines.clear();
    auto at = eggPoint();
    at.y += 30;
    dragItem("clsockstick", {{at.x + 160, at.y}, {at.x, at.y}}, false);
    auto c = cleaning();
    ASSERT_TRUE(c);
    EXPECT_EQ(def["durability"].toNumber(), 20700);
    EXPECT_EQ(def["clean"].toNumber(), 400);
    EXPECT_TRUE(log.has("durability"));
    // A move of many steps (as with a tiny scrubMinDist) is bounded.
    c->minD2 = 1;
    record({"evtEggAttribute"});
    step(TouchPhase::Moved, at.x, at.y - 60);
    EXPECT_TRUE(log.has("particle count range"));
    EXPECT_GE(seen("evtEggAttribute"), 1);
    EXPECT_LE(seen("evtEggAttribute"), microgames::mgCleaning::kMaxStepsPerMove);
    Log::debugLevel = Log::LEVEL_ERROR;
}

TEST_F(Cleaning, AScrubDistanceOfZeroTakesTheShippedOne) {
    Value b = data::balancing::B();
    b.set("scrubMinDist", 0);
    startRub();
    b.set("scrubMinDist", 65);
    ASSERT_TRUE(cleaning());
    EXPECT_EQ(cleaning()->minD, 65);
    EXPECT_EQ(cleaning()->minD2, 65 * 65);
}

}  // namespace
}  // namespace testmg
