// The application's frame step with 200 updaters and a running transition (the old view still
// stopping, the new one still starting, both updated each frame), against a plain loop calling
// the same 200 updates and the same two view updates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"

using platform::tbl;
using platform::Value;

namespace {

constexpr int kUpdaters = 200;

// A sprite moving across the screen, as the game's updaters do.
class Mover : public qvl1100::qvSpriteBase {
public:
    static std::shared_ptr<Mover> create(const Value& o = {}) { return make<Mover>(o); }
    double speed = 1;
    void update() override {
        x += speed;
        if (x > 960) x -= 960;
        qvl1100::qvSpriteBase::update();
    }
};

// A view whose entry and exit never end, so the transition between two of them keeps running.
class EndlessView : public qvl1000::qvViewBase {
public:
    static std::shared_ptr<EndlessView> create(const Value& o = {}) { return make<EndlessView>(o); }
    int64_t updates = 0;
    void update() override {
        ++updates;
        qvl1000::qvViewBase::update();
    }

protected:
    bool onStart() override { return !options_first_; }
    bool onStop() override { return true; }

public:
    bool options_first_ = false;
    void init(const Value& o) override {
        qvl1000::qvViewBase::init(o);
        options_first_ = o.get("first").toBool();
    }
};

struct World {
    std::shared_ptr<qvl1100::qvApplicationBase> app;
    std::vector<std::shared_ptr<Mover>> movers;
    std::shared_ptr<EndlessView> oldView, newView;

    World() {
        Log::debugLevel = Log::LEVEL_ERROR;
        Log::printToTerminal = false;
        platform::engine().reset();
        platform::display::reset();
        platform::engine().clock.setVirtual(true);
        qvl1000::resetGlobals();
        qvl1000::classes().add<EndlessView>("bench.views.vEndless");
        app = qvl1100::qvApplicationBase::create(tbl({{"entry", "bench.views.vEndless"}, {"delaybegin", true}}));
        platform::engine().start();
        app->gotoView("bench.views.vEndless", tbl({{"first", true}}));
        platform::engine().stepFrames(2);  // the first view is on and its transition done
        oldView = std::dynamic_pointer_cast<EndlessView>(app->currentView);
        app->gotoView("bench.views.vEndless");  // this transition never ends
        newView = std::dynamic_pointer_cast<EndlessView>(app->currentView);
        for (int i = 0; i < kUpdaters; ++i) {
            auto m = Mover::create(tbl({{"x", i * 4}, {"y", i}}));
            m->speed = 1 + i % 3;
            movers.push_back(m);
            app->addUpdater(m);
        }
    }
    ~World() {
        app->destroy();
        qvl1000::resetGlobals();
        platform::engine().reset();
        platform::display::reset();
        Log::printToTerminal = true;
    }
    bool running() const {
        return oldView && newView && app->view != app->currentView && app->runningTransitions() == 1 &&
               oldView->viewState == "STOP" && newView->viewState == "START";
    }
    // What the frame step does without the framework: the same updates in a loop.
    void plainFrame() {
        newView->update();
        oldView->update();
        for (auto& m : movers) m->update();
    }
};

double ns(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// The framework's frame step (clock, frame target, the application's update, the updater pass)
// and the whole engine frame (timers, transitions, the frame event) against the plain loop,
// interleaved so the ratios survive a noisy machine.
void BM_FrameStepVsPlainLoop(benchmark::State& state) {
    World w;
    if (!w.running()) {
        state.SkipWithError("the transition is not running");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double stepNs = 0, engineNs = 0, plainNs = 0;
    double t = platform::engine().clock.platformMs();
    for (auto _ : state) {
        auto a = Clock::now();
        t += 1000.0 / 30;
        w.app->frameStep(t);
        auto b = Clock::now();
        platform::engine().stepFrame();
        auto c = Clock::now();
        w.plainFrame();
        auto d = Clock::now();
        stepNs += ns(a, b);
        engineNs += ns(b, c);
        plainNs += ns(c, d);
        t = w.app->time;
    }
    benchmark::DoNotOptimize(w.newView->updates);
    if (!w.running()) state.SkipWithError("the transition ended");
    double n = static_cast<double>(state.iterations());
    state.counters["step_ns"] = stepNs / n;
    state.counters["engine_frame_ns"] = engineNs / n;
    state.counters["plain_ns"] = plainNs / n;
    state.counters["ratio"] = plainNs > 0 ? stepNs / plainNs : 0;
    state.counters["ratio_engine_frame"] = plainNs > 0 ? engineNs / plainNs : 0;
}
BENCHMARK(BM_FrameStepVsPlainLoop);

}  // namespace
