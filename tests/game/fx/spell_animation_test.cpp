// The spell animations on the engine's virtual clock: when each ends, what destroying one mid-way
// leaves behind, and the tuning values it reads.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/data/models/modelUser.h"
#include "game/comps/actor/spellAnimation.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

using platform::tbl;
using platform::Value;

namespace {

struct SpellAnim : ptest::ParticleTest {
    platform::GroupPtr root;
    std::vector<double> doneAt;
    double now = 0;
    platform::ListenerId listener{};
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        root = platform::display::newGroup();
        listener = platform::runtime().addEventListener("evtSpellAnimDone", [this](const Value& e) -> Value {
            EXPECT_EQ(e["spell"]["EP1"].toString(), "sppieface");
            doneAt.push_back(now);
            return {};
        });
    }
    void TearDown() override {
        root.reset();
        ptest::ParticleTest::TearDown();
    }
    void ms(double total) {
        auto& e = platform::engine();
        for (double t = 0; t < total; t += 10) {
            e.clock.advance(10);
            now += 10;
            const double n = e.clock.platformMs();
            e.timers.step(n);
            e.transitions.step(n);
            platform::display::update(n);
        }
    }
};

TEST_F(SpellAnim, EachAnimationEndsOnItsTimeWithOneEvent) {
    struct Case {
        const char* kind;
        double endsAt;
    };
    // The pie lands after 800 ms and ends 1500 ms later; the sweep takes 1500 and the rainbow stays
    // 1500 more; the ball flies 1400 ms and the spiders run 2100.
    const Case cases[] = {{"spellPie", 2300}, {"spellSparkle", 3000}, {"spellSpider", 3500}};
    for (const auto& c : cases) {
        doneAt.clear();
        now = 0;
        auto a = vfx::spellAnimation::create(c.kind, root, nullptr, tbl({{"EP1", "sppieface"}}));
        ASSERT_TRUE(a) << c.kind;
        EXPECT_FALSE(a->group->isVisible());
        a->play();
        a->play();  // once per object
        EXPECT_TRUE(a->group->isVisible());
        ms(c.endsAt - 20);
        EXPECT_TRUE(doneAt.empty()) << c.kind;
        ms(60);
        ASSERT_EQ(doneAt.size(), 1u) << c.kind;
        EXPECT_NEAR(doneAt[0], c.endsAt, 20) << c.kind;
        ms(4000);
        EXPECT_EQ(doneAt.size(), 1u) << c.kind;
        a->destroy();
    }
    EXPECT_FALSE(vfx::spellAnimation::create("spellNone", root, nullptr, Value()));
}

// Closing the room mid-spell: nothing fires later, nothing is left running on the clock.
TEST_F(SpellAnim, DestroyedMidWayItLeavesNoTimerTweenOrEvent) {
    for (const char* kind : {"spellPie", "spellSparkle", "spellSpider"}) {
        for (double at : {300.0, 900.0, 1600.0}) {
            doneAt.clear();
            auto a = vfx::spellAnimation::create(kind, root, nullptr, tbl({{"EP1", "sppieface"}}));
            a->play();
            ms(at);
            a->destroy();
            EXPECT_TRUE(a->group->isRemoved());
            EXPECT_EQ(platform::engine().transitions.activeCount(), 0u) << kind << " at " << at;
            EXPECT_EQ(platform::engine().timers.activeCount(), 0u) << kind << " at " << at;
            a.reset();
            ms(5000);
            EXPECT_TRUE(doneAt.empty()) << kind << " at " << at;
        }
    }
}

TEST_F(SpellAnim, TheSpidersEachMakeOneMoveFewerThanTheirCount) {
    auto a = vfx::spellAnimation::create("spellSpider", root, nullptr, tbl({{"EP1", "sppieface"}}));
    ASSERT_EQ(a->spiders.size(), static_cast<size_t>(vfx::spellAnimation::kSpiderSpiders));
    rng->fallback = 0.5;
    a->play();
    ms(1410);
    const double x0 = a->ball->x(), y0 = a->ball->y();  // where they started
    ms(vfx::spellAnimation::kSpiderMoveMs * vfx::spellAnimation::kSpiderMoves + 200);
    // Each move: up by 76..225, sideways by -300..299; three moves with the draws in the middle.
    EXPECT_LT(a->spiders[0]->y(), y0 - 3 * 75);
    EXPECT_NEAR(a->spiders[0]->x(), x0 + 3 * (300 - std::floor(0.5 * 600 + 1)), 1e-6);
    for (int m : a->movesLeft) EXPECT_EQ(m, 0);
    a->destroy();
}

// The spider count is a tuning that must be a positive number: a stored one counts, anything else
// (a text, zero, a negative, not a number) leaves the shipped count.
TEST_F(SpellAnim, TheSpiderCountTakesAPositiveTuningOnly) {
    Value b = data::models::modelUser::B;
    if (!b.isTable()) {
        b = tbl();
        data::models::modelUser::B = b;
    }
    const Value saved = b["SPELLS_SPIDER_NUM_SPIDERS"];
    struct Case {
        Value stored;
        size_t spiders;
    };
    const size_t shipped = static_cast<size_t>(vfx::spellAnimation::kSpiderSpiders);
    for (const Case& c : {Case{Value(), shipped}, Case{Value(2), 2}, Case{Value("many"), shipped}, Case{Value(0), shipped},
                          Case{Value(-3), shipped}, Case{Value(std::nan("")), shipped}}) {
        b.set("SPELLS_SPIDER_NUM_SPIDERS", c.stored);
        auto a = vfx::spellAnimation::create("spellSpider", root, nullptr, tbl({{"EP1", "sppieface"}}));
        a->play();
        ms(1500);
        EXPECT_EQ(a->spiders.size(), c.spiders) << c.stored.describe();
        a->destroy();
    }
    b.set("SPELLS_SPIDER_NUM_SPIDERS", saved);
}

}  // namespace
