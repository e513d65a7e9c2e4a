// The egg actor in care: hit tests, stat and shelf events, spinner and health particles.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/comps/actor/addonEggExpressions.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/actor/DancingEggOverlay.h"
#include "game/comps/actor_fixture.h"
#include "game/comps/actor/adoptionactor.h"
#include "game/comps/shelf/inventory.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelSession.h"
#include "game/fx/particles.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"

using namespace platform;
using eggtest::EggActorTest;

namespace {

// Steps engine frames until at least ms have passed on the platform clock.
void runMs(double ms) {
    const double end = engine().clock.platformMs() + ms;
    while (engine().clock.platformMs() < end) engine().stepFrames(1);
}

struct HitTest : EggActorTest {
    std::shared_ptr<comps::zaririactor> actor;
    double H = 0;  // the body picture's height
    void SetUp() override {
        EggActorTest::SetUp();
        actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"noShadow", true}}));
        actor->group()->setPosition(0, 0);
        actor->eui->setY(0);
        H = -actor->bodyui->y();
    }
    void TearDown() override {
        if (!actor->destroyed()) actor->destroy();
        EggActorTest::TearDown();
    }
    // The centre of circle i (0-based) of the untilted egg, from the actor's origin.
    double centre(int i) const { return actor->bodyCircles()[static_cast<size_t>(i)].d; }
};

}  // namespace

TEST_F(HitTest, CirclesShrinkTowardsTheBottomWithTheStage) {
    struct Case {
        int stage;
        double y[3], r[3];
    };
    for (const Case& c : {Case{1, {280, 315, 350}, {63, 90, 100}}, Case{2, {225.6, 271.8, 318}, {83.16, 118.8, 132}}}) {
        actor->showGrowthStage = c.stage;
        auto circles = actor->bodyCircles();
        ASSERT_EQ(circles.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(circles[static_cast<size_t>(i)].d, c.y[i] - H, 1e-9) << c.stage << " " << i;
            EXPECT_NEAR(circles[static_cast<size_t>(i)].r, c.r[i], 1e-9) << c.stage << " " << i;
        }
    }
}

TEST_F(HitTest, PointsOverTheBodyAreStrictlyInside) {
    const double c1 = centre(0);  // radius 63 at stage 1
    struct Case {
        double x, y;
        bool over;
    };
    for (const Case& c : {Case{0, c1 + 62.9, true}, Case{0, c1 - 63, false}, Case{0, c1 - 62.9, true},
                          Case{0, centre(2) + 99.9, true}, Case{200, c1, false}, Case{-89, centre(1), true}}) {
        EXPECT_EQ(actor->isOver(c.x, c.y), c.over) << c.x << "," << c.y;
    }
    // The actor's position moves the circles; the point is compared as it is given.
    actor->group()->setPosition(300, 100);
    EXPECT_TRUE(actor->isOver(300, 100 + c1));
    EXPECT_FALSE(actor->isOver(0, c1));
}

TEST_F(HitTest, CirclesTurnWithTheTilt) {
    // Turned a quarter, (0, d) goes to (-d, 0): the body lies along x, on the right (d < 0).
    actor->eui->setRotation(90);
    const double d = centre(1);
    EXPECT_TRUE(actor->isOver(-d, 0));
    EXPECT_FALSE(actor->isOver(0, d));
    EXPECT_FALSE(actor->isOver(d, 0));
    actor->eui->setRotation(-90);
    EXPECT_TRUE(actor->isOver(d, 0));
}

TEST_F(HitTest, DraggedItems) {
    auto g = display::newGroup();
    auto pic = display::newRect(g, 0, 0, 20, 20);
    comps::zaririactor::DragItem plain{g, tbl({{"id", "soap"}})};
    // Without hit circles, the centre of the item's bounds is the point.
    g->setPosition(0, centre(1));
    EXPECT_TRUE(actor->isOver(&plain));
    g->setPosition(400, 0);
    EXPECT_FALSE(actor->isOver(&plain));
    // Given x and y win over the bounds.
    EXPECT_TRUE(actor->isOver(&plain, 0.0, centre(1)));
    // Hit circles: any circle overlapping any body circle counts, even with the centre outside.
    Value spongeHits = arr({arr({10, -30, 40}), arr({-24, 40, 35})});
    comps::zaririactor::DragItem sponge{g, tbl({{"hit", spongeHits}})};
    g->setPosition(24 + 100 + 30, centre(2) - 40);  // the second circle reaches 5 into the lowest body circle
    EXPECT_TRUE(actor->isOver(&sponge));
    EXPECT_FALSE(actor->isOver(nullptr, std::nullopt, std::nullopt));  // a point is needed without an item
    EXPECT_TRUE(logged("isOver() - needs a point or an item"));
    // The same circles written as records, as the shelf's own items carry them.
    Value namedHits = arr({tbl({{"x", 10}, {"y", -30}, {"radius", 40}}), tbl({{"x", -24}, {"y", 40}, {"radius", 35}})});
    comps::zaririactor::DragItem namedSponge{g, tbl({{"hit", namedHits}})};
    EXPECT_TRUE(actor->isOver(&namedSponge));
    g->setPosition(24 + 100 + 40, centre(2) - 40);
    EXPECT_FALSE(actor->isOver(&sponge));
    EXPECT_FALSE(actor->isOver(&namedSponge));
    // A broken circle counts for nothing.
    Value brokenHits = arr({arr({"a", 0, 900})});
    comps::zaririactor::DragItem broken{g, tbl({{"hit", brokenHits}})};
    EXPECT_FALSE(actor->isOver(&broken));
    g->removeSelf();
}

TEST_F(HitTest, WithinGivesTheNearestFittingPoint) {
    const platform::Point ref = actor->eui->localToContent(0, 0);
    auto in = actor->isWithin(ref.x, ref.y + centre(1), 20);
    EXPECT_TRUE(in.inside);
    EXPECT_DOUBLE_EQ(in.x, ref.x);
    EXPECT_DOUBLE_EQ(in.y, ref.y + centre(1));
    // Far to the right: the point lies on the way to it at reach r*s - r from the nearest-fitting circle.
    auto out = actor->isWithin(ref.x + 1000, ref.y + centre(2), 20);
    EXPECT_FALSE(out.inside);
    EXPECT_NEAR(out.x, ref.x + 100 - 20, 1e-9);  // circle 3 (radius 100) wins: smallest D - R
    EXPECT_NEAR(out.y, ref.y + centre(2), 1e-9);
    // The debug drawing replaces its group on every call.
    actor->debugSHOWHITCIRCLES = true;
    actor->isWithin(ref.x + 1000, ref.y, 10);
    auto first = actor->htt;
    actor->isWithin(ref.x, ref.y + centre(1), 10);
    ASSERT_TRUE(actor->htt);
    EXPECT_NE(actor->htt, first);
    EXPECT_EQ(actor->htt->numChildren(), 4);  // three body circles and the probe, no answer inside
    actor->destroy();
    EXPECT_FALSE(actor->htt);
}

TEST_F(HitTest, MouthRadiusIsStrict) {
    ASSERT_TRUE(actor->mouth);
    auto* m = actor->mouth.get();
    const double my = m->ui->localToContent(m->mouth->x(), m->mouth->y()).y;
    EXPECT_FALSE(actor->isOverMouthXY(100, my));
    EXPECT_TRUE(actor->isOverMouthXY(99.9, my));
    EXPECT_TRUE(actor->isOverMouthXY(0, my - 99.9));
    EXPECT_FALSE(actor->isOverMouthXY(0, my + 100));
    auto g = display::newGroup();
    g->setPosition(30, my);
    EXPECT_TRUE(actor->isOverMouth({g, Value()}));
    g->removeSelf();
}

TEST_F(HitTest, ShowHitDrawsOnce) {
    actor->hideHit();  // nothing to hide
    EXPECT_FALSE(actor->tgroup);
    actor->showHit();
    auto g = actor->tgroup;
    actor->showHit();
    ASSERT_TRUE(g);
    EXPECT_EQ(actor->tgroup, g);
    EXPECT_EQ(g->numChildren(), 3);
    actor->hideHit();
    EXPECT_FALSE(actor->tgroup);
    EXPECT_TRUE(g->isRemoved());
}

// ---- Spinner ----

TEST_F(EggActorTest, SpinnerFadesByHowMuchItShows) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    auto sp = actor->spinnerObj->ui;
    sp->setAlpha(0.5);
    actor->showSpinner();
    runMs(34);  // the 1 ms timer, then half of the 100 ms fade-in
    EXPECT_TRUE(sp->isVisible());
    EXPECT_GT(sp->alpha(), 0.5);
    runMs(50);
    EXPECT_DOUBLE_EQ(sp->alpha(), 1);
    runMs(880);  // still inside the 1000 ms
    EXPECT_DOUBLE_EQ(sp->alpha(), 1);
    runMs(150);
    EXPECT_LT(sp->alpha(), 1);
    runMs(520);
    EXPECT_DOUBLE_EQ(sp->alpha(), 0);
    // Kept: shown for ever at the top of the egg, until hidden; hiding a full one takes 500 ms.
    actor->showSpinner(tbl({{"showForever", true}}));
    runMs(3000);
    EXPECT_DOUBLE_EQ(sp->alpha(), 1);
    EXPECT_DOUBLE_EQ(sp->y(), -actor->bodybgui->contentHeight());
    actor->hideSpinner();
    runMs(250);
    EXPECT_NEAR(sp->alpha(), 0.5, 0.1);
    EXPECT_DOUBLE_EQ(sp->y(), -actor->bodybgui->contentHeight());
    runMs(300);
    EXPECT_DOUBLE_EQ(sp->alpha(), 0);
    // The last call wins: a show and a hide in one frame end hidden.
    actor->showSpinner();
    actor->hideSpinner();
    runMs(700);
    EXPECT_DOUBLE_EQ(sp->alpha(), 0);
    actor->destroy();
    // Without a spinner nothing happens.
    auto bare = comps::zaririactor::create(tbl({{"eggtype", "normal"}, {"nospinner", true}}));
    bare->showSpinner();
    bare->hideSpinner();
    EXPECT_TRUE(bare->timerTracker.empty());
    bare->destroy();
}

// ---- Health particles ----

TEST_F(EggActorTest, HealthParticlesRiseOverTheFiveLanes) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    actor->group()->setPosition(400, 300);
    auto layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    struct Case {
        double duration;
        std::map<double, int> lanes;  // x offset -> particles
    };
    for (const Case& c : {Case{750, {{-180, 1}, {-90, 2}, {0, 2}, {90, 1}, {180, 1}}}, Case{99, {}},
                          Case{1000, {{-180, 2}, {-90, 2}, {0, 2}, {90, 2}, {180, 2}}}}) {
        actor->spawnHealthParticles(layer, tbl({{"particleDuration", c.duration}}));
        std::map<double, int> seen;
        size_t total = 0;
        // One every 100 ms, read as each arrives (the layer is not stepped, so none dies).
        for (int i = 1; i <= 12; ++i) {
            runMs(100);
            while (layer->numChildren() > total) {
                ++total;
                auto p = std::dynamic_pointer_cast<fx::parthealth>(layer->child(total));
                ASSERT_TRUE(p);
                ++seen[p->x - 400];
                EXPECT_DOUBLE_EQ(p->y, 300);
                EXPECT_DOUBLE_EQ(p->vy, fx::parthealth::VELOCITY_Y);
            }
            EXPECT_LE(total, static_cast<size_t>(i)) << c.duration;
        }
        EXPECT_EQ(seen, c.lanes) << c.duration;
        layer->destroyAllParticles();
        layer->update();
    }
    // A definition without a duration emits nothing.
    actor->spawnHealthParticles(layer, tbl({{"id", "bandage"}}));
    EXPECT_TRUE(actor->timerTracker.empty());
    actor->destroy();
    layer->destroy();
}

TEST_F(EggActorTest, AHealthParticleFadesOverItsLife) {
    auto layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    auto p = fx::parthealth::create(tbl({{"x", 0}, {"y", 600}}));
    p->applyImpulseV(qvl1000::qvVector3(0, fx::parthealth::VELOCITY_Y, 0));
    layer->add(p);
    EXPECT_DOUBLE_EQ(p->vy, fx::parthealth::VELOCITY_Y);
    // It fades by a share a frame: about half way after 8 frames, gone after 17 (its 500 ms at 30
    // frames a second), whatever the frame time.
    for (int i = 0; i < 8; ++i) layer->update();
    EXPECT_FALSE(p->dead);
    EXPECT_NEAR(p->group()->alpha(), 0.5, 0.05);
    for (int i = 0; i < 9; ++i) layer->update();
    EXPECT_TRUE(p->dead || p->destroyed());
    layer->destroy();
}

// ---- Events ----

TEST_F(EggActorTest, StatusAndShelfEvents) {
    auto egg = newEgg("E1");
    auto other = newEgg("E2");
    auto actor = egg->getActor();
    actor->update();
    const std::string mood = actor->getMood();
    runtime().dispatchEvent(tbl({{"name", "eggStatus"}, {"egg", Value(other)}, {"locked", true}}));
    EXPECT_EQ(actor->getMood(), mood);
    EXPECT_FALSE(actor->busy);
    // A locked egg sleeps and holds its face.
    egg->lock();
    runtime().dispatchEvent(tbl({{"name", "eggStatus"}, {"egg", Value(egg)}, {"locked", true}}));
    EXPECT_EQ(actor->getMood(), "sleep");
    EXPECT_TRUE(actor->busy);
    EXPECT_TRUE(actor->_wasasleep);
    EXPECT_DOUBLE_EQ(actor->_ztimer, now);
    // The inventory's panel draws the eyes; the wardrobe (no panel) leaves them as they were. Both
    // as the shelves send them: the inventory's tab with its group and panel picture
    // (inventory::selectIdx), the wardrobe's tab alone (wardrobeInventory).
    auto tab = display::newGroup();
    auto panel = display::newImageRect(nullptr, comps::inventory::kPanel, 100, 40);
    ASSERT_TRUE(panel);
    panel->setPosition(500, 600);
    runtime().dispatchEvent(
        tbl({{"name", "evtInventoryOpened"}, {"tab", "food"}, {"activeTab", Value(tab)}, {"panel", Value(panel)}}));
    EXPECT_EQ(actor->eyes->trackingTarget.as<DisplayObject>(), panel);
    runtime().dispatchEvent(tbl({{"name", "evtInventoryOpened"}, {"tab", "wardrobe"}}));
    EXPECT_EQ(actor->eyes->trackingTarget.as<DisplayObject>(), panel);
    runtime().dispatchEvent(tbl({{"name", "evtInventoryClosed"}, {"tab", "food"}}));
    EXPECT_TRUE(actor->eyes->trackingTarget.isNil());
    // An idle behaviour stops at the player's action.
    actor->setMood("default");
    actor->idleBehavior = true;
    actor->setMood("pokeLeft");
    actor->setPose(30);
    actor->setMood("sad", 5000);
    runtime().dispatchEvent(tbl({{"name", "evtActivityReset"}}));
    EXPECT_FALSE(actor->idleBehavior);
    EXPECT_EQ(actor->getMood(), "default");
    EXPECT_EQ(actor->rsp->tv, 0);
    EXPECT_TRUE(logged("Cleared idle behavior!"));
    now += 6000;
    actor->update();
    EXPECT_EQ(actor->getMood(), "default");  // the queued mood went with the queue
    // Once destroyed, the handlers log and do nothing; the runtime no longer calls them.
    actor->destroy();
    runtime().dispatchEvent(tbl({{"name", "evtActivityReset"}}));
    EXPECT_FALSE(logged("zaririactor:evtActivityReset() - Object already destroyed"));
    struct Call {
        const char* name;
        void (comps::zaririactor::*fn)(const Value&);
    };
    for (const Call& c : {Call{"eggStatus", &comps::zaririactor::eggStatus},
                          Call{"evtAchAttributeChange", &comps::zaririactor::evtAchAttributeChange},
                          Call{"evtActivityReset", &comps::zaririactor::evtActivityReset},
                          Call{"evtInventoryOpened", &comps::zaririactor::evtInventoryOpened},
                          Call{"evtInventoryClosed", &comps::zaririactor::evtInventoryClosed}}) {
        (actor.get()->*c.fn)(tbl({{"egg", Value(egg)}}));
        EXPECT_TRUE(logged(std::string("zaririactor:") + c.name + "() - Object already destroyed")) << c.name;
    }
    panel->removeSelf();
}

TEST_F(EggActorTest, ADisplayOnlyActorListensOnlyForActivity) {
    const bool before = runtime().hasEventListener("eggStatus");
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    EXPECT_EQ(runtime().hasEventListener("eggStatus"), before);
    EXPECT_TRUE(runtime().hasEventListener("evtActivityReset"));
    actor->destroy();
}

TEST_F(EggActorTest, DestroyMidWayLeavesNothingRunning) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    auto layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    actor->spawnHealthParticles(layer, tbl({{"particleDuration", 1000}}));
    actor->showSpinner();
    runMs(250);
    const size_t before = layer->numChildren();
    EXPECT_GE(before, 1u);
    actor->destroy();
    EXPECT_TRUE(actor->timerTracker.empty());
    EXPECT_TRUE(logged("Canceling a performWithDelay timer!!! spawnHealthParticles"));
    runMs(2000);
    EXPECT_EQ(layer->numChildren(), before);
    layer->destroy();
}

// ---- Dirt, sparkle and rashes ----

namespace {

struct DirtTest : EggActorTest {
    std::vector<std::string> events;  // names of the actor's outgoing events, in order
    std::vector<ListenerId> ids;
    void SetUp() override {
        EggActorTest::SetUp();
        for (const char* n : {"evtEggRashAdded", "evtEggOverclean"})
            ids.push_back(runtime().addEventListener(n, [this](const Value& e) {
                events.push_back(e["name"].str());
                return Value();
            }));
    }
    void TearDown() override {
        for (auto id : ids) runtime().removeEventListener(id);
        EggActorTest::TearDown();
    }
    std::shared_ptr<data::models::modelEgg> egg(double clean = 60000) {
        auto e = newEgg("E" + std::to_string(++n));
        for (int z = 1; z <= 4; ++z) e->data.set(("clean" + std::to_string(z)).c_str(), clean);
        return e;
    }
    int n = 0;
};

}  // namespace

TEST_F(DirtTest, ZonesFollowTheCleanBands) {
    auto e = egg();
    auto actor = e->getActor();
    struct Case {
        double v;
        const char* type;  // "" = nothing
        int tier;
    };
    for (const Case& c : {Case{57599, "dirt", 1}, Case{57600 * 0.8, "dirt", 2}, Case{0, "dirt", 5}, Case{57600, "", 0},
                          Case{61200, "", 0}, Case{61201, "sprk", 6}, Case{62100, "sprk", 6}, Case{62101, "rash", 7}}) {
        e->data.set("clean2", c.v);
        actor->updateDirts();
        auto* z = actor->getDirt(2);
        EXPECT_EQ(z ? z->type : "", c.type) << c.v;
        if (z) {
            EXPECT_EQ(z->tier, c.tier) << c.v;
        }
        Value rec = e->data["dirts"]["zone2"];
        EXPECT_EQ(rec[6].toString(), c.type) << c.v;  // the save follows at once
    }
    EXPECT_TRUE(actor->modified);
    EXPECT_TRUE(e->dirty);
    actor->destroy();
}

TEST_F(DirtTest, ADirtChangingTierKeepsItsSpot) {
    auto e = egg(30000);
    auto actor = e->getActor();
    actor->update();
    auto* z = actor->getDirt(1);
    ASSERT_TRUE(z);
    ASSERT_EQ(z->type, "dirt");
    const double x = z->obj->x(), y = z->obj->y(), rot = z->obj->rotation();
    const int variant = z->frame, tier = z->life;
    EXPECT_EQ(z->obj->blendMode(), BlendMode::Multiply);
    EXPECT_EQ(z->obj->parent(), actor->bodyui);
    ASSERT_EQ(tier, 3);
    e->data.set("clean1", 20000);  // tier 4
    actor->update();
    z = actor->getDirt(1);
    EXPECT_EQ(z->frame, variant);
    EXPECT_DOUBLE_EQ(z->obj->x(), x);
    EXPECT_DOUBLE_EQ(z->obj->y(), y);
    EXPECT_DOUBLE_EQ(z->obj->rotation(), rot);
    // Becoming a rash: a new spot near the zone's own.
    e->data.set("clean1", 65000);
    actor->update();
    z = actor->getDirt(1);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->type, "rash");
    EXPECT_NEAR(z->obj->x(), 0, 20);
    EXPECT_DOUBLE_EQ(z->obj->y(), actor->dim(Value("h20")));
    EXPECT_EQ(events, (std::vector<std::string>{"evtEggOverclean", "evtEggRashAdded"}));
    actor->destroy();
}

TEST_F(DirtTest, SavedZonesComeBackTheSame) {
    auto e = egg();
    e->data.set("clean1", 10000);
    e->data.set("clean2", 61500);
    e->data.set("clean3", 64000);
    auto actor = e->getActor(true);
    actor->update();
    struct Look {
        std::string type;
        int frame;
        double x, y, rot, scale;
    };
    auto looks = [](comps::zaririactor& a) {
        std::vector<Look> out;
        for (int z = 1; z <= 4; ++z)
            if (auto* d = a.getDirt(z))
                out.push_back({d->type, d->frame, d->obj->x(), d->obj->y(), d->obj->rotation(), d->obj->xScale()});
            else
                out.push_back({"", 0, 0, 0, 0, 0});
        return out;
    };
    const auto before = looks(*actor);
    EXPECT_EQ(before[0].type, "dirt");
    EXPECT_EQ(before[1].type, "sprk");
    EXPECT_EQ(before[2].type, "rash");
    EXPECT_EQ(before[3].type, "");
    actor->destroy();
    // Through the saved record (as a reload gives it).
    auto again = loadEgg("E1b", qvl1100::qvUTable::deepcopy(e->data));
    events.clear();
    auto other = again->getActor(true);
    other->update();
    const auto after = looks(*other);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(after[i].type, before[i].type) << i;
        EXPECT_EQ(after[i].frame, before[i].frame) << i;
        EXPECT_DOUBLE_EQ(after[i].x, before[i].x) << i;
        EXPECT_DOUBLE_EQ(after[i].y, before[i].y) << i;
        EXPECT_DOUBLE_EQ(after[i].rot, before[i].rot) << i;
        EXPECT_DOUBLE_EQ(after[i].scale, before[i].scale) << i;
    }
    EXPECT_FALSE(other->modified);  // a restore is no change of the outfit
    // A restored rash says so, but adds no new rash.
    EXPECT_EQ(events, (std::vector<std::string>{"evtEggOverclean"}));
    other->destroy();
}

TEST_F(DirtTest, RecordsFromOutsideAreChecked) {
    // Another player's snapshot carries indexes 1, 2, 3, 4 and 7 only.
    auto snap = [](double f, double x, double y, double r, double tier) {
        Value v(Table::make());
        v.set(1, f), v.set(2, x), v.set(3, y), v.set(4, r), v.set(7, tier);
        return v;
    };
    struct Case {
        const char* what;
        Value record;
        double clean;      // a value that keeps what the restore drew
        const char* type;  // what the restore draws ("" nothing)
        const char* log;   // "" none
    };
    const double nan = std::nan("");
    for (const Case& c : {Case{"snapshot tier 0", snap(0, 0, 0, 0, 0), 59000, "", ""},
                          Case{"snapshot dirt", snap(3, 10, 100, 45, 2), 10000, "dirt", ""},
                          Case{"snapshot rash", snap(2, 10, 100, 45, 7), 65000, "rash", ""},
                          Case{"snapshot sparkle", snap(0, 10, 100, 45, 6), 61500, "sprk", ""},
                          Case{"variant 9", arr({9, 10, 100, 45, 1, "dirt", 2}), 10000, "dirt", "dirt variant 9 ignored"},
                          Case{"rash frame 0", arr({0, 10, 100, 45, 1, "rash", 7}), 65000, "rash", "rash frame 0 ignored"},
                          Case{"x not finite", arr({1, nan, 100, 45, 1, "dirt", 2}), 10000, "dirt", "record: number"},
                          Case{"scale 0", arr({1, 10, 100, 45, 0, "rash", 7}), 65000, "rash", "scale 0 ignored"},
                          Case{"unknown tier", snap(1, 10, 100, 45, 42), 59000, "", "unknown tier 42 skipped"},
                          Case{"dirt of tier 9", arr({1, 10, 100, 45, 1, "dirt", 9}), 10000, "dirt", "tier 9 drawn as tier 1"},
                          Case{"over-long", arr({1, 10, 100, 45, 1, "dirt", 2, 8, 9}), 10000, "dirt", "the first 7 are read"},
                          Case{"not a list", Value("zone"), 59000, "", ""}}) {
        auto e = egg(c.clean);
        e->data["dirts"].set("zone1", c.record);
        auto actor = e->getActor(true);
        auto* z = actor->getDirt(1);
        EXPECT_EQ(z ? z->type : "", c.type) << c.what;
        if (z && z->type != "sprk") {
            EXPECT_TRUE(std::isfinite(z->obj->x())) << c.what;
            EXPECT_GT(z->obj->xScale(), 0) << c.what;
            EXPECT_GE(z->frame, 1) << c.what;
        }
        if (*c.log) {
            EXPECT_TRUE(logged(c.log)) << c.what;
        }
        // What the actor saves back is its own, well-formed record.
        Value saved = e->data["dirts"]["zone1"];
        if (z) {
            EXPECT_EQ(saved[6].toString(), c.type) << c.what;
        }
        actor->destroy();
    }
}

TEST_F(DirtTest, FeralHatchedAndTutorialEggs) {
    auto feral = egg(62000);
    feral->data.set("status", "feral");
    auto a = feral->getActor(true);
    for (int z = 1; z <= 4; ++z) {
        ASSERT_TRUE(a->getDirt(z)) << z;
        EXPECT_EQ(a->getDirt(z)->life, 5);
    }
    a->update();  // a feral egg keeps them whatever its values
    EXPECT_EQ(a->getDirt(1)->type, "dirt");
    a->destroy();
    feral->data["dirts"].set("zone2", arr({0, 5, 60, 0, 1, "sprk", 6}));
    auto blocked = feral->getActor(true, tbl({{"blockFeralVisuals", true}}));
    EXPECT_EQ(blocked->getDirt(2)->type, "sprk");
    blocked->destroy();
    auto hatched = egg(0);
    hatched->data.set("status", "hatched");
    auto h = hatched->getActor(true);
    h->update();
    for (int z = 1; z <= 4; ++z) EXPECT_FALSE(h->getDirt(z));
    h->destroy();
    // In the tutorial an over-clean zone shows nothing, but each change still tells the hints.
    data::models::appSession().set("intutorial", true);
    auto t = egg(65000);
    auto ta = t->getActor(true);
    ta->update();
    t->data.set("clean1", 65100);
    ta->update();
    EXPECT_FALSE(ta->getDirt(1));
    EXPECT_EQ(std::count(events.begin(), events.end(), "evtEggRashAdded"), 5);
    EXPECT_EQ(std::count(events.begin(), events.end(), "evtEggOverclean"), 0);
    // A dirt scrubbed over-clean there leaves no dirt in the save (the request engine would ask
    // for a wash).
    t->data.set("clean2", 10000);
    ta->update();
    EXPECT_EQ(t->data["dirts"]["zone2"][6].toString(), "dirt");
    t->data.set("clean2", 65000);
    ta->update();
    EXPECT_FALSE(ta->getDirt(2));
    EXPECT_TRUE(t->data["dirts"]["zone2"].isNil());
    data::models::appSession().set("intutorial", Value());
    ta->destroy();
}

TEST_F(DirtTest, ASparkleTwinklesAfterAWash) {
    auto e = egg(59000);
    auto actor = e->getActor(true);
    actor->update();
    e->data.set("clean1", 61500);
    actor->update();
    auto* z = actor->getDirt(1);
    ASSERT_TRUE(z);
    ASSERT_TRUE(z->spark);
    EXPECT_EQ(z->spark->extra, 2);  // rising into the band: a wave
    EXPECT_EQ(z->obj->parent(), actor->partui);
    // The main sparkle after the clean delay (300 ms), the half one half a second later, the two
    // wave sparkles once a second after the first.
    now += 400;
    actor->update();
    EXPECT_EQ(z->spark->twinkles, 1);
    now += 500;
    actor->update();
    EXPECT_EQ(z->spark->twinkles, 2);
    now += 500;
    actor->update();
    EXPECT_EQ(z->spark->twinkles, 4);
    EXPECT_EQ(z->spark->extra, 0);
    actor->destroy();
}

// ---- Request and tantrum bubbles, jealousy haze ----

namespace {

struct BubbleTest : EggActorTest {
    std::shared_ptr<addons::addonEggPrefs> prefs;
    std::vector<Value> touched;
    ListenerId touchedId = 0;
    void SetUp() override {
        EggActorTest::SetUp();
        prefs = addons::addonEggPrefs::apply(mgr);
        touchedId = runtime().addEventListener("evtEggPrefTouched", [this](const Value& e) {
            touched.push_back(e);
            return Value();
        });
    }
    void TearDown() override {
        runtime().removeEventListener(touchedId);
        if (prefs) prefs->destroy();
        EggActorTest::TearDown();
    }
    static void ask(const std::shared_ptr<data::models::modelEgg>& egg, const char* name, const char* kind,
                    const char* trigger = "") {
        Value r = egg->data["request"];
        r.set("name", name);
        r.set("kind", kind);
        r.set("trigger", trigger);
        r.set("expiry", data::models::modelEgg::now() + 3600);
    }
    static void activate(const std::shared_ptr<data::models::modelEgg>& egg) {
        runtime().dispatchEvent(tbl({{"name", "evtEggPrefActivated"}, {"egg", Value(egg)}, {"eggid", egg->_id},
                                     {"request", egg->data["request"]}}));
    }
    // A touch phase at the centre of the cloud, moved by (dx, dy).
    static Value touch(const comps::zaririactor& a, const char* phase, double dx = 0, double dy = 0) {
        const Point c = a.bubbleSprite->localToContent(0, 0);
        return tbl({{"name", "touch"}, {"phase", phase}, {"x", c.x + dx}, {"y", c.y + dy}});
    }
};

}  // namespace

TEST_F(BubbleTest, TheLayerSitsByTheGrowthStage) {
    auto actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    struct Case {
        int stage;
        double x, y;
    };
    for (const Case& c : {Case{1, 95, -318}, Case{2, 125.4, -378.4}}) {
        auto [x, y] = actor->getPrefLocation(c.stage);
        EXPECT_NEAR(x, c.x, 1e-9) << c.stage;
        EXPECT_NEAR(y, c.y, 1e-9) << c.stage;
    }
    actor->destroy();
}

TEST_F(BubbleTest, FittingKeepsTheAspectAndOnlyShrinks) {
    struct Case {
        double w, h, scale;
    };
    for (const Case& c : {Case{40, 20, 1}, Case{160, 40, 0.5}, Case{40, 160, 0.5}, Case{200, 100, 0.4},
                          Case{100, 400, 0.2}, Case{0, 50, 1}}) {
        auto pic = display::newRect(nullptr, 0, 0, c.w, c.h);
        comps::fitInto(pic, 80, 80);
        EXPECT_DOUBLE_EQ(pic->xScale(), c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(pic->yScale(), c.scale) << c.w << "x" << c.h;
        pic->removeSelf();
    }
}

TEST_F(BubbleTest, ARequestPuffsInAndOut) {
    auto egg = newEgg("E1");
    auto actor = egg->getActor();
    ask(egg, "sleep", "minigame", "jealousy");
    activate(egg);
    auto layer = actor->eggPrefLayer;
    EXPECT_TRUE(layer->isVisible());
    EXPECT_DOUBLE_EQ(layer->x(), 95);
    EXPECT_EQ(actor->bubbleSprite->sequence(), "requestCloudAppear");
    EXPECT_EQ(actor->bubbleSprite->fill().color.g, 1);
    EXPECT_NEAR(actor->bubbleSprite->fill().color.r, 0.25, 1e-6);  // green for a jealous wish
    ASSERT_TRUE(actor->eggPrefImage);
    ASSERT_EQ(actor->eggPrefImage->numChildren(), 1);
    auto icon = actor->eggPrefImage->child(1);
    EXPECT_DOUBLE_EQ(std::max(icon->width() * icon->xScale(), icon->height() * icon->yScale()), 80);
    EXPECT_DOUBLE_EQ(actor->eggPrefImage->x(), actor->bubbleSprite->x() + 4);
    EXPECT_DOUBLE_EQ(actor->eggPrefImage->y(), actor->bubbleSprite->y() - 12);
    runMs(1000);
    EXPECT_DOUBLE_EQ(layer->alpha(), 1);
    EXPECT_EQ(actor->bubbleSprite->sequence(), "requestCloudIdle");
    EXPECT_DOUBLE_EQ(actor->eggPrefImage->alpha(), 1);
    // Another trigger: white again.
    ask(egg, "tickle", "microgame");
    activate(egg);
    EXPECT_EQ(actor->bubbleSprite->fill().color.r, 1);
    runMs(1000);
    // Another egg's request ending changes nothing.
    prefs->expirePreference(newEgg("E2"), data::models::modelEgg::now(), false);
    runMs(1000);
    EXPECT_TRUE(layer->isVisible());
    prefs->expirePreference(egg, data::models::modelEgg::now(), true);
    runMs(300);
    EXPECT_TRUE(layer->isVisible());
    runMs(600);
    EXPECT_EQ(actor->bubbleSprite->sequence(), "requestCloudDisappear");
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(actor->eggPrefImage);
    actor->destroy();
}

TEST_F(BubbleTest, UnknownKindsAndSleepingEggs) {
    auto egg = newEgg("E1");
    auto actor = egg->getActor();
    for (const char* kind : {"weird", ""}) {
        ask(egg, "thing", kind);
        activate(egg);
        EXPECT_EQ(actor->eggPrefImage->numChildren(), 0) << kind;
    }
    EXPECT_TRUE(logged("Failed to find an image for egg preference kind weird"));
    EXPECT_TRUE(logged("Requested item thing did not specify a preference kind"));
    ask(egg, "nosuchfood", "food");
    activate(egg);
    EXPECT_TRUE(logged("Failed to retrieve item info for nosuchfood, maybe the database wasn't loaded?"));
    // An egg asleep: the layer is visible but stays clear.
    egg->data.set("status", "sleeping");
    ask(egg, "sleep", "minigame");
    activate(egg);
    runMs(1200);
    EXPECT_TRUE(actor->eggPrefLayer->isVisible());
    EXPECT_DOUBLE_EQ(actor->eggPrefLayer->alpha(), 0);
    EXPECT_FALSE(actor->eggPrefTapped(touch(*actor, "began")));
    actor->destroy();
}

TEST_F(BubbleTest, TapsAndSwipesOnTheCloud) {
    auto egg = newEgg("E1");
    auto actor = egg->getActor();
    ask(egg, "sleep", "minigame");
    activate(egg);
    runMs(1000);
    // A tap: the egg tells the scene 100 ms later.
    actor->eggPrefTapped(touch(*actor, "began"));
    EXPECT_TRUE(actor->eggPrefTapped(touch(*actor, "ended", 5, 5)));
    EXPECT_TRUE(touched.empty());
    runMs(120);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0]["eggid"].str(), "E1");
    EXPECT_EQ(touched[0]["request"]["name"].str(), "sleep");
    // Begun outside, ended inside: nothing.
    actor->eggPrefTapped(touch(*actor, "began", 500, 0));
    EXPECT_FALSE(actor->eggPrefTapped(touch(*actor, "ended")));
    // A cancelled touch forgets its start.
    actor->eggPrefTapped(touch(*actor, "began"));
    actor->eggPrefTapped(touch(*actor, "cancelled"));
    EXPECT_FALSE(actor->eggPrefTapped(touch(*actor, "ended")));
    // In the tutorial taps are ignored.
    data::models::appSession().set("intutorial", true);
    EXPECT_FALSE(actor->eggPrefTapped(touch(*actor, "began")));
    data::models::appSession().set("intutorial", Value());
    // A swipe across the cloud from its drawn left edge dismisses the request, even ending inside it.
    const auto& cloud = *actor->bubbleSprite;
    const double left = cloud.worldTransform().mapBox(cloud.drawnBox()).xMin - cloud.localToContent(0, 0).x;
    actor->eggPrefTapped(touch(*actor, "began", left + 2, 0));
    EXPECT_TRUE(actor->eggPrefTapped(touch(*actor, "ended", left + 70, 10)));
    runMs(120);
    EXPECT_EQ(touched.size(), 1u);
    EXPECT_TRUE(egg->data["request"]["name"].isNil());  // the save has none
    runMs(1000);
    EXPECT_FALSE(actor->eggPrefLayer->isVisible());  // puffed out
    actor->destroy();
}

TEST_F(BubbleTest, TantrumReplacesTheCloud) {
    auto egg = newEgg("E1");
    auto actor = egg->getActor();
    ask(egg, "sleep", "minigame");
    activate(egg);
    runMs(1000);
    prefs->activateTantrum(egg);
    EXPECT_DOUBLE_EQ(actor->eggPrefLayer->xScale(), 0.25);
    EXPECT_FALSE(actor->bubbleSprite->isVisible());
    EXPECT_TRUE(actor->tantrumSprite->isVisible());
    EXPECT_TRUE(actor->eggPrefImage);  // the picture stays
    runMs(1100);
    EXPECT_DOUBLE_EQ(actor->eggPrefLayer->alpha(), 1);
    EXPECT_DOUBLE_EQ(actor->eggPrefLayer->xScale(), 1);
    prefs->expireTantrum(egg);
    runMs(1100);
    EXPECT_FALSE(actor->eggPrefLayer->isVisible());
    EXPECT_TRUE(actor->bubbleSprite->isVisible());
    EXPECT_FALSE(actor->tantrumSprite->isVisible());
    // Growing moves the layer.
    egg->data.set("growthStage", 2);
    runtime().dispatchEvent(tbl({{"name", "evtEggFinishedGrowing"}, {"egg", Value(egg)}, {"eggid", egg->_id}}));
    EXPECT_NEAR(actor->eggPrefLayer->x(), 125.4, 1e-9);
    // Hidden and brought back as they were.
    actor->hideStatusVisuals();
    actor->hideStatusVisuals();
    EXPECT_FALSE(actor->eggPrefLayer->isVisible());
    actor->showStatusVisuals();
    EXPECT_FALSE(actor->eggPrefLayer->isVisible());  // it was hidden before
    actor->destroy();
}

TEST_F(BubbleTest, HazeStripsTakeTurns) {
    auto egg = newEgg("E1");
    const double step3 = egg->bodydata["jealousy"]["steps"][3]["val"].toNumber();
    egg->data.set("jealousy", step3);
    auto actor = egg->getActor();
    ASSERT_EQ(actor->jealousyHaze.size(), 3u);
    EXPECT_TRUE(actor->jealousyGroup->isVisible());
    auto& h = actor->jealousyHaze;
    const double W = actor->body->width();
    EXPECT_TRUE(h[0]->isVisible());
    EXPECT_DOUBLE_EQ(h[0]->x(), -W / 2);  // left to right first
    EXPECT_GE(h[0]->y(), -219);
    EXPECT_LE(h[0]->y(), -140);
    EXPECT_FALSE(h[1]->isVisible());
    runMs(3600);  // past half of the longest travel
    EXPECT_TRUE(h[1]->isVisible());
    EXPECT_GT(h[0]->x(), -W / 2);
    // Jealousy falling below step 3: every strip goes at once, and no trigger fires later.
    egg->data.set("jealousy", 0);
    actor->update();
    EXPECT_FALSE(actor->jealousyGroup->isVisible());
    for (auto& s : h) EXPECT_FALSE(s->isVisible());
    runMs(8000);
    for (auto& s : h) EXPECT_FALSE(s->isVisible());
    // Destroying mid-way through a strip leaves nothing running.
    egg->data.set("jealousy", step3);
    actor->update();
    runMs(2000);
    actor->destroy();
    runMs(8000);
}

TEST_F(BubbleTest, TheCareSceneGetsATouchListener) {
    auto egg = newEgg("E1");
    auto actor = egg->getActor();
    // A view that is not the care scene opened, told as the application tells it (Application_nav).
    auto view = qvl1000::qvViewBase::create();
    const Value opened = tbl({{"name", "evtViewOpened"}, {"view", Value(view)}});
    runtime().dispatchEvent(opened);
    runMs(50);
    EXPECT_FALSE(actor->hasTouchListener());  // not the care scene
    actor->destroy();
    runtime().dispatchEvent(opened);
    actor->evtViewOpened();
    EXPECT_TRUE(logged("zaririactor:evtViewOpened() - Object already destroyed"));
    actor->evtEggPrefActivated(tbl({{"eggid", "E1"}}));
    EXPECT_TRUE(logged("zaririactor:evtEggPrefActivated() - Object already destroyed"));
}

// ---- Face animations ----

namespace {

// An animation of n frames of frameTime ms: body y = -10 * frame, mouth state 11, eyes state 8,
// the pupils moved by frame on x (state 1) and the highlights left alone (state 0).
Value faceAnim(int n, double frameTime) {
    Value body = arr(), mouth = arr(), left = arr(), right = arr();
    auto part = [](double state, double x) {
        return tbl({{"state", state}, {"x", x}, {"y", 0}, {"xScale", 1}, {"yScale", 1}, {"rotate", 0}});
    };
    for (int i = 1; i <= n; ++i) {
        body.table()->append(tbl({{"x", 0}, {"y", -10.0 * i}, {"xScale", 1}, {"yScale", 1}, {"rotate", 0}}));
        mouth.table()->append(part(11, 0));
        for (Value* eye : {&left, &right})
            eye->table()->append(tbl({{"shape", part(8, 0)}, {"pupil", part(1, i)}, {"highlight", part(0, 99)}}));
    }
    return tbl({{"version", 1},
                {"data", tbl({{"frameTime", frameTime}, {"duration", frameTime * n}, {"frameCount", n},
                              {"frames", tbl({{"body", body}, {"mouth", mouth}, {"lefteye", left}, {"righteye", right}})}})}});
}

struct AnimTest : EggActorTest {
    std::shared_ptr<comps::zaririactor> actor;
    void SetUp() override {
        EggActorTest::SetUp();
        modules().setLoaded("data.animations.test4", faceAnim(4, 50));
        modules().setLoaded("data.animations.test20", faceAnim(20, 50));
        actor = comps::zaririactor::create(tbl({{"eggtype", "normal"}}));
    }
    void TearDown() override {
        if (!actor->destroyed()) actor->destroy();
        EggActorTest::TearDown();
    }
};

}  // namespace

TEST_F(AnimTest, FramesPlayAndTheFaceComesBack) {
    const double y0 = actor->eui->y();
    const double hx = actor->eyes->re.highlight ? actor->eyes->re.highlight->x() : 0;
    int done = 0;
    actor->queueAnimFile("data.animations.test4", {}, [&] { ++done; });
    actor->queueAnimFile("data.animations.test4", {}, [&] { done += 10; });  // the latest callback wins
    EXPECT_TRUE(actor->animRunning());
    runMs(70);
    const int f = actor->expressions->lastFrame();  // 50 ms frames
    EXPECT_GE(f, 2);
    EXPECT_LE(f, 3);
    EXPECT_DOUBLE_EQ(actor->eui->y(), y0 - 10 * f);
    EXPECT_EQ(actor->mouth->getStateIndex(), 11);
    EXPECT_EQ(actor->eyes->getLeftStateIndex(), 8);
    ASSERT_TRUE(actor->eyes->re.pupil);
    EXPECT_DOUBLE_EQ(actor->eyes->re.pupil->x(), actor->eyes->re.pox + f);
    EXPECT_DOUBLE_EQ(actor->eyes->le.pupil->x(), actor->eyes->le.pox - f);  // mirrored
    if (actor->eyes->re.highlight) {
        EXPECT_DOUBLE_EQ(actor->eyes->re.highlight->x(), hx);  // state 0: untouched
    }
    // The actor's own update stands still meanwhile, its place on the screen too.
    const double gx = actor->group()->x();
    actor->x = gx + 200;
    actor->setPose(30);
    for (int i = 0; i < 5; ++i) actor->update();
    EXPECT_DOUBLE_EQ(actor->eui->rotation(), 0);
    EXPECT_DOUBLE_EQ(actor->group()->x(), gx);
    runMs(400);  // both ran (200 ms each)
    EXPECT_FALSE(actor->animRunning());
    EXPECT_EQ(done, 10);
    EXPECT_DOUBLE_EQ(actor->eui->y(), y0);  // restored
    EXPECT_EQ(actor->eyes->getLeftStateIndex(), 8);  // states stay as the last frame left them
    actor->update();
    EXPECT_DOUBLE_EQ(actor->group()->x(), gx + 200);
}

TEST_F(AnimTest, CancelDoNotRestoreAndPlaybackFactor) {
    const double y0 = actor->eui->y();
    int done = 0;
    actor->queueAnimFile("data.animations.test20", tbl({{"playbackFactor", 2}}), [&] { ++done; });
    runMs(250);  // 100 ms frames now
    EXPECT_EQ(actor->expressions->lastFrame(), 3);
    actor->cancelAnim();
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(actor->eui->y(), y0);
    EXPECT_FALSE(actor->animRunning());
    // The shared record is left as it was.
    Value shared = modules().loaded("data.animations.test20")["data"];
    EXPECT_EQ(shared["frameTime"].toNumber(), 50);
    EXPECT_EQ(shared["duration"].toNumber(), 1000);
    actor->queueAnimFile("data.animations.test4", tbl({{"doNotRestore", true}}));
    runMs(300);
    EXPECT_FALSE(actor->animRunning());
    EXPECT_DOUBLE_EQ(actor->eui->y(), y0 - 40);  // the last frame's place
}

TEST_F(AnimTest, FilesThatCannotPlayAreRefused) {
    auto broken = [](const std::function<void(Value&)>& edit) {
        Value f = qvl1100::qvUTable::deepcopy(faceAnim(3, 50));
        edit(f);
        return f;
    };
    struct Case {
        const char* what;
        Value file;
    };
    for (const Case& c : {Case{"version 2", broken([](Value& f) { f.set("version", 2); })},
                          Case{"frameTime 0", broken([](Value& f) { f["data"].set("frameTime", 0); })},
                          Case{"frameTime not finite", broken([](Value& f) { f["data"].set("frameTime", std::nan("")); })},
                          Case{"frameCount 4 over 3 frames", broken([](Value& f) { f["data"].set("frameCount", 4); })},
                          Case{"a mouth without its state",
                               broken([](Value& f) { f["data"]["frames"]["mouth"][2].set("state", Value()); })},
                          Case{"a pupil without x", broken([](Value& f) { f["data"]["frames"]["righteye"][3]["pupil"].set("x", "1"); })},
                          Case{"a body without rotate", broken([](Value& f) { f["data"]["frames"]["body"][1].set("rotate", Value()); })}}) {
        modules().setLoaded("data.animations.bad", c.file);
        int done = 0;
        actor->queueAnimFile("data.animations.bad", {}, [&] { ++done; });
        EXPECT_FALSE(actor->animRunning()) << c.what;
        EXPECT_EQ(done, 0) << c.what;
        EXPECT_TRUE(logged("animation \"data.animations.bad\" refused")) << c.what;
    }
    actor->queueAnimFile("data.animations.nosuchthing");
    EXPECT_FALSE(actor->animRunning());
}

TEST_F(AnimTest, TheShippedAnimationsPlay) {
    // Each file moves the body by its own frames and ends after its duration with the body back.
    const double x0 = actor->eui->x(), y0 = actor->eui->y(), xs0 = actor->eui->xScale(), ys0 = actor->eui->yScale();
    for (const char* name : {"happy_jump", "happy_bounce", "egg_growth_fbf", "request_egg_excitement"}) {
        const std::string module = std::string("data.animations.") + name;
        const Value d = addons::addonEggExpressions::load(module);  // the file's "data"
        ASSERT_TRUE(d.isTable()) << name;
        int done = 0;
        actor->queueAnimFile(module, {}, [&] { ++done; });
        ASSERT_TRUE(actor->animRunning()) << name;
        runMs(d["duration"].toNumber() / 2);
        const int f = actor->expressions->lastFrame();
        EXPECT_GT(f, 1) << name << " advanced";
        EXPECT_LT(f, d["frameCount"].toNumber()) << name;
        const Value body = d["frames"]["body"][f];
        EXPECT_NEAR(actor->eui->x(), x0 + body["x"].toNumber(), 1e-6) << name << " frame " << f;
        EXPECT_NEAR(actor->eui->y(), y0 + body["y"].toNumber(), 1e-6) << name << " frame " << f;
        EXPECT_NEAR(actor->eui->xScale(), xs0 * body["xScale"].toNumber(1), 1e-6) << name << " frame " << f;
        EXPECT_NEAR(actor->eui->yScale(), ys0 * body["yScale"].toNumber(1), 1e-6) << name << " frame " << f;
        runMs(d["duration"].toNumber() / 2 + 200);
        EXPECT_FALSE(actor->animRunning()) << name;
        EXPECT_EQ(done, 1) << name;
        EXPECT_DOUBLE_EQ(actor->eui->y(), y0) << name << " restored";
        EXPECT_DOUBLE_EQ(actor->eui->xScale(), xs0) << name << " restored";
    }
    // Destroyed mid-way: stopped, its end called once, nothing runs on.
    int done = 0;
    actor->queueAnimFile("data.animations.happy_jump", {}, [&] { ++done; });
    runMs(100);
    ASSERT_TRUE(actor->animRunning());
    actor->destroy();
    EXPECT_FALSE(actor->animRunning());
    const int ended = done;
    EXPECT_LE(ended, 1);
    runMs(2000);
    EXPECT_EQ(done, ended) << "nothing called after the actor went";
    EXPECT_FALSE(actor->animRunning());
}

// ---- Adoption actor ----

TEST_F(EggActorTest, AdoptionActorComesAndGoesOnePictureAStep) {
    auto a = comps::adoptionactor::create(tbl({{"eggtype", "normal"}}));
    ASSERT_TRUE(a->body);
    ASSERT_TRUE(a->eyes);
    ASSERT_TRUE(a->mouth);
    // The face is laid out for stage 1 (it needs a stage), the body is the type's first picture.
    EXPECT_EQ(a->eyes->growthStage, 1);
    EXPECT_NE(a->assets[0].key.find("body_normal_1"), std::string::npos);
    EXPECT_TRUE(a->shadow);
    a->setMood("jealous");
    EXPECT_EQ(a->eyes->lstate, "angry");
    // Hidden: one picture now, the others a step apart; the outline stays.
    a->group()->dispatchEvent(tbl({{"name", "hideItem"}}));
    a->group()->dispatchEvent(tbl({{"name", "hideItem"}}));  // one chain only
    EXPECT_FALSE(a->group()->isVisible());
    EXPECT_FALSE(a->body);
    EXPECT_TRUE(a->eyes);
    platform::engine().stepFrames(1);  // a frame is 33.3 ms: one step
    EXPECT_FALSE(a->eyes);
    EXPECT_TRUE(a->mouth);
    runMs(100);
    EXPECT_FALSE(a->mouth);
    EXPECT_EQ(a->loadState, comps::adoptionactor::LoadState::IDLE);
    EXPECT_TRUE(a->outline && !a->outline->isRemoved());
    // Shown again: new face parts, still in the mood; a hide while loading stops the chain.
    a->group()->dispatchEvent(tbl({{"name", "showItem"}}));
    EXPECT_TRUE(a->body);
    platform::engine().stepFrames(1);
    ASSERT_TRUE(a->eyes);
    EXPECT_EQ(a->eyes->lstate, "angry");
    a->group()->dispatchEvent(tbl({{"name", "hideItem"}}));
    runMs(200);
    EXPECT_FALSE(a->body);
    EXPECT_FALSE(a->eyes);
    EXPECT_FALSE(a->mouth);
    a->group()->dispatchEvent(tbl({{"name", "showItem"}}));
    runMs(200);
    ASSERT_TRUE(a->mouth);
    // The normal body has no stat colours: white all through the cycle.
    for (int i = 0; i < 3; ++i) {
        a->update();
        runMs(1500);
    }
    EXPECT_EQ(a->body->fill().color.r, 1);
    EXPECT_EQ(a->body->fill().color.b, 1);
    // Its clone is a care actor of the same type and scale.
    a->group()->setScale(0.5, 0.5);
    auto c = a->clone();
    EXPECT_EQ(c->eggtype, "normal");
    EXPECT_DOUBLE_EQ(c->group()->xScale(), 0.5);
    c->destroy();
    // Destroyed mid-way through a chain: nothing runs on.
    a->group()->dispatchEvent(tbl({{"name", "hideItem"}}));
    a->destroy();
    runMs(200);
}

// ---- Dancing eggs and eating ----

TEST_F(EggActorTest, DancingEggsFillTheirColumnsAndHop) {
    std::vector<std::shared_ptr<data::models::modelEgg>> eggs;
    Value list = arr();
    for (int i = 1; i <= 8; ++i) {
        eggs.push_back(newEgg("D" + std::to_string(i)));
        list.table()->append(tbl({{"eggid", "D" + std::to_string(i)}, {"score", 10 - i}}));
    }
    // Three entries: columns 3, 2 and 4; the second and third hop 300 ms after the first.
    Value three = arr({list[1], list[2], list[3]});
    data::models::appSession().set("costumedEggs", three);
    auto o = comps::DancingEggOverlay::create();
    ASSERT_EQ(o->actors.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(o->actors[i]);
        EXPECT_DOUBLE_EQ(o->actors[i]->x, comps::DancingEggOverlay::columnX(comps::DancingEggOverlay::kColumn[i]));
        EXPECT_DOUBLE_EQ(o->actors[i]->group()->xScale(), 0.3);
        EXPECT_EQ(o->actors[i]->getMood(), "trickOrTreat");
        // The trick-or-treat face: cute blinking eyes over the happier mouth.
        EXPECT_EQ(o->actors[i]->eyes->lstate, "blink_cute");
        EXPECT_EQ(o->actors[i]->eyes->rstate, "blink_cute");
        EXPECT_EQ(o->actors[i]->mouth->state, "happier");
        EXPECT_NE(o->actors[i], eggs[i]->actor);  // a separate actor
        EXPECT_FALSE(o->actors[i]->spinnerObj);
    }
    const double rest1 = o->actors[0]->eui->y(), rest2 = o->actors[1]->eui->y();
    runMs(150);
    EXPECT_NE(o->actors[0]->eui->y(), rest1);
    EXPECT_DOUBLE_EQ(o->actors[1]->eui->y(), rest2);
    runMs(300);
    EXPECT_NE(o->actors[1]->eui->y(), rest2);
    auto first = o->actors[0];
    o->destroy();
    EXPECT_TRUE(first->destroyed());
    runMs(500);
    // A list beyond the six places is cut; an unknown egg is skipped; no list is an empty row.
    Value eight = qvl1100::qvUTable::deepcopy(list);
    eight[2].set("eggid", "nobody");
    auto big = comps::DancingEggOverlay::create();
    big->loadEggList(eight);
    EXPECT_EQ(big->actors.size(), 6u);
    EXPECT_FALSE(big->actors[1]);
    EXPECT_TRUE(logged("8 costumed eggs, the first 6 are shown"));
    big->destroy();
    data::models::appSession().set("costumedEggs", Value());
    auto none = comps::DancingEggOverlay::create();
    EXPECT_TRUE(none->actors.empty());
    none->destroy();
}

TEST_F(EggActorTest, FoodIsEatenBiteByBite) {
    struct Case {
        Value time;
        std::vector<int> masks;
        double given;  // share of the stats handed over
    };
    for (const Case& c : {Case{Value(2000), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1.0}, Case{Value(800), {2, 4, 6, 8, 10}, 1.0},
                          Case{Value(300), {3, 6, 9}, 0.9}, Case{Value("fast"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1.0},
                          Case{Value("300"), {3, 6, 9}, 0.9}}) {
        auto pic = display::newRect(nullptr, 0, 0, 128, 64);
        auto eat = comps::foodeat::create(tbl({{"img", Value(pic)}, {"time", c.time}, {"stats", tbl({{"food", 100}})}}));
        double given = 0;
        eat->adjustAll = [&](const Value& s, double f) { given += s["food"].toNumber() * f / 100; };
        EXPECT_DOUBLE_EQ(eat->mscale, 1);
        std::vector<int> masks;
        for (int i = 0; i < 400 && !eat->dead; ++i) {
            now += 10;
            eat->update();
            if (pic->mask() && (masks.empty() || masks.back() != eat->cstep)) masks.push_back(eat->cstep);
        }
        EXPECT_TRUE(eat->dead) << c.time.describe();
        EXPECT_EQ(masks, c.masks) << c.time.describe();
        EXPECT_NEAR(given, c.given, 1e-9) << c.time.describe();
        EXPECT_FALSE(pic->isVisible());
        EXPECT_FALSE(pic->mask());
        eat->destroy();
        pic->removeSelf();
    }
}
