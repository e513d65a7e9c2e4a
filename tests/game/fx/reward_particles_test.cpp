// Reward coins and attribute icons report to their host exactly once: a touch, the landing, the
// layer's clean-up or their removal, whichever comes first.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/fx/parteggattribute.h"
#include "game/fx/partspincoin.h"
#include "game/fx/particles.h"

using platform::tbl;
using platform::Value;

namespace {

// What the host callback heard, kept so a test can check the form of a report as well as the
// count. The two vectors gain one entry per call; lastArg changes only when a call brings a third
// argument, so it has to be cleared between cases along with the rest.
struct Report {
    int calls = 0;
    std::vector<int> argc;
    std::vector<bool> touched;
    Value lastArg;
};

// Fixture for particles that report to a host. The time step is fixed at 1/30 s in SetUp, and
// frames pass by updating the layer alone: the engine's clock, timers and transitions are not
// stepped here.
struct RewardCoin : ptest::ParticleTest {
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    Report heard;
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        setGravity(600);
        setDt(1 / 30.0);
        layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    }
    // A test may leave the layer null or already destroyed, so the pointer is checked, and destroy
    // has to bear a second call: the shower test destroys the layer itself before this runs.
    void TearDown() override {
        if (layer) layer->destroy();
        layer.reset();
        ptest::ParticleTest::TearDown();
    }
    // Puts a coin worth 7 into the layer, pushed upwards from z 0 so that it is in flight for the
    // first frames and lands later. Its callback writes every report into heard.
    std::shared_ptr<fx::partrewardcoin> coin(Value extra = tbl({})) {
        Value pargs = tbl({{"value", 7}, {"fn", platform::fn([this](const platform::Args& a) -> Value {
                                             ++heard.calls;
                                             heard.argc.push_back(static_cast<int>(a.size()));
                                             // The size is tested before a[1] is read: a report
                                             // with one argument counts as untouched, which is how
                                             // a landing and a plain removal arrive.
                                             heard.touched.push_back(a.size() > 1 && a[1].truthy());
                                             if (a.size() > 2) heard.lastArg = a[2];
                                             return {};
                                         })}});
        // Only options the caller gave are passed on, so the coin's own defaults apply to the
        // rest.
        for (const char* k : {"notouch", "maxy", "bounce"})
            if (!extra[k].isNil()) pargs.set(k, extra[k]);
        auto c = fx::partrewardcoin::create(tbl({{"x", 400}, {"y", 400}, {"z", 0}, {"gravity", -600}, {"pargs", pargs}}));
        c->applyImpulseV(qvl1000::qvVector3(0, 0, 300));
        layer->add(c);
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) layer->update();
    }
};

// The ways a coin can end, each with the report its host hears first and alone.
TEST_F(RewardCoin, EachCoinReportsOnceHoweverItEnds) {
    struct Case {
        const char* name;
        // Receives the fixture and the coin, so a case can end the coin through its own touch
        // events or through the layer that holds it.
        std::function<void(RewardCoin&, const std::shared_ptr<fx::partrewardcoin>&)> end;
        bool touched;
        int argc;
    };
    const Case cases[] = {
        {"lands by itself", [](RewardCoin& t, const std::shared_ptr<fx::partrewardcoin>&) { t.frames(200); }, false, 1},
        {"touched in the air",
         [](RewardCoin& t, const std::shared_ptr<fx::partrewardcoin>& c) {
             // Three frames are 0.1 s, early enough that the coin is still up and the touch comes
             // before the landing.
             t.frames(3);
             c->ui->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}}));
             // A whole tap sends both phases, and the two together must still give a single
             // report.
             c->ui->dispatchEvent(tbl({{"name", "touch"}, {"phase", "ended"}}));
         },
         true, 2},
        {"the scene closes first",
         [](RewardCoin& t, const std::shared_ptr<fx::partrewardcoin>&) {
             t.frames(3);
             t.layer->destroy();
         },
         false, 1},
        {"the layer completes its emitters", [](RewardCoin& t, const std::shared_ptr<fx::partrewardcoin>&) {
             t.frames(3);
             // The clean-up reports true although nobody touched the coin, and the value handed to
             // the layer reaches the host as the third argument.
             t.layer->completeAllEmitters(Value("closing"));
         },
         true, 3},
        {"the layer destroys its particles", [](RewardCoin& t, const std::shared_ptr<fx::partrewardcoin>&) {
             t.frames(3);
             t.layer->destroyAllParticles(Value("closing"), true, true);
         },
         true, 3},
    };
    for (const auto& c : cases) {
        heard = {};
        // The first case uses the layer from SetUp; later ones find it reset at the end of the
        // loop and get a new one, so no coin or destroyed layer carries over.
        if (!layer || layer->destroyed()) layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
        auto k = coin();
        c.end(*this, k);
        // Whatever follows (landing, more frames, removal) reports nothing more.
        if (!layer->destroyed()) {
            // Tries the other endings in turn on a coin that has already ended: time to land, an
            // explicit die, then removal with the layer. Any path that ignored the earlier report
            // would raise the count to 2.
            frames(200);
            k->die();
            frames(1);
            layer->destroy();
        }
        EXPECT_EQ(heard.calls, 1) << c.name;
        // Stops the test here if no report came, because the next checks index the first entry.
        ASSERT_EQ(heard.touched.size(), 1u) << c.name;
        EXPECT_EQ(heard.touched[0], c.touched) << c.name;
        EXPECT_EQ(heard.argc[0], c.argc) << c.name;
        if (c.argc == 3) {
            EXPECT_EQ(heard.lastArg.toString(), "closing") << c.name;
        }
        EXPECT_TRUE(k->reported()) << c.name;
        layer.reset();
    }
}

TEST_F(RewardCoin, ALandedCoinStaysFrozenAndFullyVisibleUntilItsHostTakesIt) {
    auto c = coin();
    frames(200);
    ASSERT_EQ(heard.calls, 1);
    EXPECT_TRUE(c->onground);
    EXPECT_FALSE(c->dead);
    EXPECT_DOUBLE_EQ(c->ui->alpha(), 1) << "a reward coin does not fade";
    const double x = c->x, y = c->y;
    // A speed set by hand after landing shows that the coin has stopped moving altogether, not
    // merely come to rest.
    c->vx = 50;  // nothing moves it now
    frames(30);
    EXPECT_DOUBLE_EQ(c->x, x);
    EXPECT_DOUBLE_EQ(c->y, y);
}

TEST_F(RewardCoin, ATouchedCoinFreezesInTheAir) {
    auto c = coin();
    frames(4);
    const double z = c->z;
    // Without this a coin still at z 0 would pass the freeze check below for the wrong reason.
    ASSERT_GT(z, 0);
    c->done(true);
    frames(30);
    EXPECT_DOUBLE_EQ(c->z, z);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_TRUE(heard.touched[0]);
}

TEST_F(RewardCoin, BeyondASideWallItFlipsEachFrameAndNeverSinksBelowMaxy) {
    auto c = coin(tbl({{"maxy", 420}}));
    c->x = -100;
    c->vx = -50;
    // From y 400, a speed of 400 gives about 13.3 a frame, so by vy alone the second frame would
    // reach 426.7 and pass the 420 limit.
    c->vy = 400;
    std::vector<double> signs;
    for (int i = 0; i < 3; ++i) {
        frames(1);
        signs.push_back(c->vx > 0 ? 1 : -1);
        // The flip depends on the place, not the direction. With x put back outside, -50 turns
        // positive, then negative although it was heading inwards, then positive again.
        c->x = -100;  // still outside
        EXPECT_LE(c->y, 420);
    }
    EXPECT_EQ(signs, (std::vector<double>{1, -1, 1}));
}

// The buy and reward dialogs' shower: each coin calls its host once when it lands.
TEST_F(RewardCoin, AShowerCoinLandsOnceOnItsLine) {
    int landed = 0;
    auto c = fx::showerCoin(100, 300, 80, 300, 5, [&] { ++landed; });
    layer->add(c);
    frames(300);
    EXPECT_EQ(landed, 1);
    EXPECT_LE(c->y, 300);
    EXPECT_DOUBLE_EQ(c->value, 5);
    // Removing a coin that has landed must not call the host a second time.
    layer->destroy();
    EXPECT_EQ(landed, 1);
}

// A spinning coin's host hears true for the kind when the layer cleans up, then "destroy".
TEST_F(RewardCoin, ASpinningCoinHearsTheLayersCleanUpAsTrueThenDestroy) {
    std::vector<std::string> kinds;
    Value arg;
    auto c = fx::partspincoin::create(tbl({{"x", 400}, {"y", 300}, {"gravity", 0},
                                            {"pargs", tbl({{"notouch", true}, {"fn", platform::fn([&](const platform::Args& a) -> Value {
                                                               // The second argument is a boolean for the clean-up
                                                               // and a string for the removal, so both become
                                                               // strings and one list can check their order.
                                                               kinds.push_back(a[1].isBool() ? "true" : a[1].toString());
                                                               if (a.size() > 2) arg = a[2];
                                                               return {};
                                                           })}})}}));
    layer->add(c);
    frames(2);
    layer->destroyAllParticles(Value(42), true, true);
    // Run before comparing, so that a report made when the layer takes the coin out is counted
    // too.
    frames(1);
    EXPECT_EQ(kinds, (std::vector<std::string>{"true", "destroy"}));
    EXPECT_EQ(arg.toNumber(), 42);
}

// The wait before a flight counts the application's frame milliseconds (idiff), whatever timek.
TEST_F(RewardCoin, ASpinningCoinsWaitCountsTheFramesMilliseconds) {
    // Three updates make 50, 100 and 150 ms, so the 120 ms wait ends on the third. Scaled by
    // timek, 125 ms would end it on the first; counted from the time step, 0.01 s x 2.5 gives only
    // 75 ms after three.
    app->idiff = 50;
    setDt(0.01);  // the motion's share; the wait reads the milliseconds
    auto c = fx::partspincoin::create(tbl({{"x", 100}, {"y", 100}, {"gravity", 0}, {"timek", 2.5},
                                            {"pargs", tbl({{"notouch", true}, {"flystart", 120}, {"flytime", 1000},
                                                           {"flytarget", tbl({{"x", 500}, {"y", 100}})}})}}));
    c->update();
    c->update();
    EXPECT_FALSE(c->flying()) << "100 of 120 ms";
    c->update();
    EXPECT_TRUE(c->flying());
    app->idiff = 0;
}

// The attribute icon's twin rule: its host hears the particle once, touched or not; a particle
// given no value is worth 1.
TEST_F(RewardCoin, AnAttributeIconReportsOnceThroughTouchLandingCleanUpOrRemoval) {
    struct Case {
        const char* name;
        std::function<void(RewardCoin&, const std::shared_ptr<fx::parteggattribute>&)> end;
        bool touched;
    };
    const Case cases[] = {
        {"lands", [](RewardCoin& t, const std::shared_ptr<fx::parteggattribute>&) { t.frames(300); }, false},
        {"touched", [](RewardCoin&, const std::shared_ptr<fx::parteggattribute>& p) {
             // A moved phase with no began before it is already enough to collect the icon.
             p->ui->dispatchEvent(tbl({{"name", "touch"}, {"phase", "moved"}}));
         }, true},
        {"completed", [](RewardCoin& t, const std::shared_ptr<fx::parteggattribute>&) { t.layer->completeAllEmitters(Value()); }, true},
        {"removed", [](RewardCoin& t, const std::shared_ptr<fx::parteggattribute>&) { t.layer->destroy(); }, false},
    };
    for (const auto& c : cases) {
        layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
        // The callback holds seen and value by reference, so the layer must be destroyed before
        // this turn of the loop ends; both ways through the code below do that.
        std::vector<bool> seen;
        double value = 0;
        auto p = fx::parteggattribute::create(tbl({{"x", 400}, {"y", 400}, {"gravity", -600},
                                                   {"pargs", tbl({{"value", 3}, {"fn", platform::fn([&](const platform::Args& a) -> Value {
                                                                      seen.push_back(a.size() > 1 && a[1].truthy());
                                                                      // The host gets the particle itself as first
                                                                      // argument. An argument of another type gives -1,
                                                                      // which fails the check for 3.
                                                                      auto icon = a[0].as<fx::parteggattribute>();
                                                                      value = icon ? icon->value : -1;
                                                                      return {};
                                                                  })}})}}));
        p->applyImpulseV(qvl1000::qvVector3(0, 0, 300));
        layer->add(p);
        layer->update();
        c.end(*this, p);
        if (!layer->destroyed()) {
            frames(300);
            layer->destroy();
        }
        // Comparing the whole list checks the count and the touched flag at once.
        EXPECT_EQ(seen, (std::vector<bool>{c.touched})) << c.name;
        EXPECT_EQ(value, 3) << c.name;
    }
    auto plain = fx::parteggattribute::create(tbl({{"x", 400}, {"y", 400}, {"pargs", tbl()}}));
    EXPECT_EQ(plain->value, 1);
    // This icon was never added to a layer, so nothing else would remove it.
    plain->destroy();
}

}  // namespace
