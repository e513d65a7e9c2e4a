// The display effects engine: ids, finders, cancel and restore, the frame pass.
#include "game/addons/addonDisplayEffects.h"
#include "platform/core/seams.h"
#include "support/seam_faults.h"
#include "toolkit_fixture.h"

using addons::addonDisplayEffects;
using platform::tbl;
using platform::Value;

namespace {

// Runs the engine at 30 passes a second and keeps two steps apart: update() is the engine's own
// pass, advance() lets tweens run. Calling only one of them shows which step changes a record or
// its object.
struct EffectsTest : ToolkitFixture {
    std::shared_ptr<addonDisplayEffects> fx;
    double frame = 1.0 / 30;
    void SetUp() override {
        ToolkitFixture::SetUp();
        fx = addonDisplayEffects::create();
        fx->frameSeconds = [this] { return frame; };
    }
    void TearDown() override {
        fx->destroy();
        fx.reset();
        ToolkitFixture::TearDown();
    }
    platform::RectObjectPtr rect(double x = 100, double y = 200) {
        auto r = platform::display::newRect(nullptr, x, y, 40, 40);
        return r;
    }
    // Dereferences the returned id directly, so it is only for objects the engine accepts; tests
    // of refusals call fx->hover themselves.
    int hover(const platform::DisplayObjectPtr& o, const char* group = "", const char* subgroup = "") {
        return *fx->hover(tbl({{"object", Value(o)}, {"group", group}, {"subgroup", subgroup}}));
    }
    // Frames of the engine alone: its pass, then the tweens' time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            fx->update();
            advance(1000.0 / 30);
        }
    }
};

// With a = 7 the ids run 7, 8, then 9 from the second engine, and 10 after the refused call.
// Cancelling 8 does not free it for reuse.
TEST_F(EffectsTest, IdsGrowByOneAndAreNeverHandedOutAgain) {
    auto o = rect();
    int a = hover(o), b = hover(o);
    EXPECT_EQ(b, a + 1);
    fx->CancelID(b);
    fx->CancelID(b);  // ended: nothing
    EXPECT_EQ(fx->active.size(), 1u);
    auto other = addonDisplayEffects::create();
    int c = *other->hover(tbl({{"object", Value(o)}}));
    EXPECT_EQ(c, b + 1) << "the counter is shared by every engine";
    other->destroy();
    {
        // Expects faults only until the closing brace, so the refused call has to stay inside this
        // block.
        seamtest::ExpectFaults refused;
        EXPECT_FALSE(fx->hover(tbl({{"object", "not a display object"}})).has_value());
#if HW_SEAM_CHECKS
        EXPECT_GT(refused.seen(), 0) << "a text for an object is a seam fault";
#endif
    }
    EXPECT_TRUE(log.has("Invalid display object"));
    EXPECT_EQ(hover(o), c + 1) << "a refused effect takes no id";
}

TEST_F(EffectsTest, GroupsCancelOneRecordNewestFirst) {
    auto o = rect();
    int first = hover(o, "tutorial", "tabpulse");
    int second = hover(o, "tutorial", "finger");
    int third = hover(o, "tutorial", "finger");
    // One call ends one record, the newest match. Of the two finger records the third goes first,
    // the second on the next call, and a further call finds nothing and leaves tabpulse alone.
    fx->CancelGroup("tutorial", "finger");
    EXPECT_FALSE(fx->GetEffect(third).first);
    EXPECT_TRUE(fx->GetEffect(second).first);
    fx->CancelGroup("tutorial", "finger");
    fx->CancelGroup("tutorial", "finger");  // none left of that subgroup
    ASSERT_EQ(fx->active.size(), 1u);
    EXPECT_EQ(fx->active[0]->uid, first) << "the tabpulse keeps running";
    fx->CancelGroup("tutorial");
    EXPECT_TRUE(fx->active.empty());
    fx->CancelGroup("nobody");
}

TEST_F(EffectsTest, FindingByNameCancelsNothing) {
    auto o = rect();
    int p1 = *fx->pulse(tbl({{"object", Value(o)}}));
    int p2 = *fx->pulse(tbl({{"object", Value(o)}}));
    auto [rec, at] = fx->CancelEffectWithName("pulse");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->uid, p2);
    // The position counts from 1: the newer of two records is at 2, which is active[1].
    EXPECT_EQ(at, 2);
    EXPECT_EQ(fx->active.size(), 2u);
    fx->CancelEffects("pulse");
    ASSERT_EQ(fx->active.size(), 1u);
    EXPECT_EQ(fx->active[0]->uid, p1);
}

TEST_F(EffectsTest, CancelMidGrowRestoresTheSnapshot) {
    auto tab = rect();
    // A start scale other than 1 tells restoring the snapshot apart from resetting to the default.
    tab->setScale(0.8, 0.8);
    int id = *fx->pulse(tbl({{"object", Value(tab)}, {"time", 600}}));
    // About 133 ms into a 600 ms pulse, so the cancel comes while the object is still growing.
    frames(4);
    EXPECT_GT(tab->xScale(), 0.8);
    fx->CancelID(id);
    EXPECT_DOUBLE_EQ(tab->xScale(), 0.8);
    EXPECT_DOUBLE_EQ(tab->yScale(), 0.8);
    frames(10);
    EXPECT_DOUBLE_EQ(tab->xScale(), 0.8) << "the pulse's tween stopped with it";
}

TEST_F(EffectsTest, TwoEffectsOnOneObjectEachRestoreTheirOwnSnapshot) {
    auto o = rect(100, 200);
    int older = hover(o);
    frames(3);
    double moved = o->y();
    EXPECT_NE(moved, 200);
    // This snapshot holds the y the older effect had moved the object to, not 200. Cancelling the
    // older one still writes 200, even while the newer effect runs.
    int newer = hover(o);
    frames(3);
    fx->CancelID(older);
    EXPECT_DOUBLE_EQ(o->y(), 200) << "taken before the newer one started";
    EXPECT_TRUE(fx->GetEffect(newer).first);
}

TEST_F(EffectsTest, NorestoreLeavesTheObjectWhereTheEffectLeftIt) {
    auto o = rect(100, 200);
    int id = *fx->hover(tbl({{"object", Value(o)}, {"norestore", true}}));
    frames(5);
    double y = o->y();
    // Without real movement the last check would hold whether or not norestore worked.
    ASSERT_NE(y, 200);
    fx->CancelID(id);
    EXPECT_DOUBLE_EQ(o->y(), y);
}

TEST_F(EffectsTest, ARemovedObjectCancelsItsEffectsAtOnce) {
    auto gone = rect();
    auto stays = rect();
    hover(gone);
    int kept = hover(stays);
    hover(gone);
    // No update() follows: the removal itself cancels both effects on this object, including those
    // on either side of the kept record.
    gone->removeSelf();
    ASSERT_EQ(fx->active.size(), 1u);
    EXPECT_EQ(fx->active[0]->uid, kept);
}

TEST_F(EffectsTest, ACountedPulseEndsAtTheNextPassAfterItsLastTween) {
    auto o = rect();
    int id = *fx->pulse(tbl({{"object", Value(o)}, {"time", 100}, {"numpulses", 2}}));
    // Enough for both pulses. The finishing tween only marks the record dead; the following
    // update() takes it off the list and leaves the scale at 1.
    advance(400);  // tweens only: the pulses finish, no pass yet
    auto [rec, at] = fx->GetEffect(id);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->dead) << "still listed until the frame pass";
    fx->update();
    EXPECT_FALSE(fx->GetEffect(id).first);
    EXPECT_DOUBLE_EQ(o->xScale(), 1);
}

// The pass runs from newest to oldest, so c steps first and changes the list under it. It ends b
// before b's turn, adds d and marks itself dead, yet a must still step exactly once.
TEST_F(EffectsTest, APassAdvancesEveryListedRecordOnceEvenWhenOneCancelsAnother) {
    auto o = rect(0, 0);
    auto a = std::make_shared<addons::EffectRecord>();
    auto b = std::make_shared<addons::EffectRecord>();
    auto c = std::make_shared<addons::EffectRecord>();
    int steps[3] = {0, 0, 0};
    a->step = [&](addons::EffectRecord&, double) { ++steps[0]; };
    b->step = [&](addons::EffectRecord&, double) { ++steps[1]; };
    auto d = std::make_shared<addons::EffectRecord>();
    int laterSteps = 0;
    d->step = [&](addons::EffectRecord&, double) { ++laterSteps; };
    // The newest ends the middle one and starts another while the pass runs.
    c->step = [&](addons::EffectRecord& r, double) {
        ++steps[2];
        // Reads the uid when the step runs, because b receives it only on being added below.
        fx->CancelID(b->uid);
        fx->AddToActive(tbl(), d);
        r.dead = true;
    };
    // Order of adding sets age: c comes last and is therefore the first to step.
    for (auto& r : {a, b, c}) fx->AddToActive(tbl(), r);
    fx->update();
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[1], 0);
    EXPECT_EQ(steps[2], 1);
    EXPECT_EQ(laterSteps, 0) << "registered during the pass: waits for the next frame";
    ASSERT_EQ(fx->active.size(), 2u);
    EXPECT_EQ(fx->active[0], a);
    EXPECT_EQ(fx->active[1], d);
    // A second pass shows that d joins one frame late and that c, now dropped, does not start yet
    // another record.
    fx->update();
    EXPECT_EQ(steps[0], 2);
    EXPECT_EQ(laterSteps, 1);
}

}  // namespace
