#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace platform {

Engine::Engine() { wire(); }
Engine::~Engine() = default;

void Engine::wire() {
    timers.setTimeSource([this] { return clock.platformMs(); });
    transitions.setClock([this] { return clock.platformMs(); });
}

void Engine::stepFrame() {
    if (inFrame_) return;  // a listener stepping again does nothing, not even the clock
    if (clock.isVirtual()) {
        double now = clock.platformMs();
        if (frameBaseFps_ != frames.fps() ||
            now != frameBase_ + static_cast<double>(framesFromBase_) * 1000.0 / frameBaseFps_) {
            // Someone moved the clock (or the rate changed): count frames from here.
            frameBase_ = now;
            framesFromBase_ = 0;
            frameBaseFps_ = frames.fps();
        }
        ++framesFromBase_;
        clock.setPlatformMs(frameBase_ + static_cast<double>(framesFromBase_) * 1000.0 / frameBaseFps_);
    }
    if (suspended_ || !running()) return;
    inFrame_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inFrame_};
    double now = clock.platformMs();

    if (!runEach(pollers_, now)) return;

    timers.step(now);
    if (suspended_ || !running()) return;
    transitions.step(now);
    if (suspended_ || !running()) return;
    frames.dispatch(now);
    if (suspended_ || !running()) return;
    auto tasks = std::move(frameEnd_);
    frameEnd_.clear();
    for (auto& [name, fn] : tasks) {
        fn();
        if (suspended_ || !running()) return;
    }
    runEach(closers_, now);
}

bool Engine::runEach(std::vector<std::shared_ptr<Poller>>& list, double now) {
    auto live = list;  // added now: next frame; removed: stops at once
    for (auto& p : live) {
        if (p->removed) continue;
        PollerFn fn = p->fn;
        fn(now);
        if (suspended_ || !running()) return false;
    }
    std::erase_if(list, [](const std::shared_ptr<Poller>& p) { return p->removed; });
    return true;
}

void Engine::addFrameCloser(const std::string& name, std::function<void()> fn) {
    if (!fn) return;
    for (auto& c : closers_)
        if (!c->removed && c->name == name) {
            c->fn = [f = std::move(fn)](double) { f(); };
            return;
        }
    closers_.push_back(std::make_shared<Poller>(Poller{name, [f = std::move(fn)](double) { f(); }, false}));
}

bool Engine::removeFrameCloser(const std::string& name) {
    for (auto& c : closers_)
        if (!c->removed && c->name == name) {
            c->removed = true;
            return true;
        }
    return false;
}

bool Engine::hasFrameCloser(const std::string& name) const {
    for (const auto& c : closers_)
        if (!c->removed && c->name == name) return true;
    return false;
}

void Engine::atFrameEnd(const std::string& name, std::function<void()> fn) {
    if (!fn || hasFrameEndTask(name)) return;
    frameEnd_.emplace_back(name, std::move(fn));
}

bool Engine::hasFrameEndTask(const std::string& name) const {
    for (const auto& t : frameEnd_)
        if (t.first == name) return true;
    return false;
}

void Engine::stepFrames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) stepFrame();
}

void Engine::dispatchSystem(const char* type) { events.dispatchEvent(tbl({{"name", "system"}, {"type", type}})); }

void Engine::start() {
    if (started_ || exited_) return;
    started_ = true;
    dispatchSystem("applicationStart");
}

void Engine::suspend() {
    if (suspended_ || exited_) return;
    // Listeners run first (they save the game) and then frames stop.
    dispatchSystem("applicationSuspend");
    suspended_ = true;
    frames.setSuspended(true);
}

void Engine::resume() {
    if (!suspended_ || exited_) return;
    suspended_ = false;
    frames.setSuspended(false);
    dispatchSystem("applicationResume");
}

void Engine::exit() {
    if (exited_) return;
    dispatchSystem("applicationExit");
    exited_ = true;
}

void Engine::fail(const std::string& message) {
    log(LOG_FATAL, message);
    if (failed_) return;
    failed_ = true;
    failure_ = message;
}

void Engine::addPoller(const std::string& name, PollerFn fn) {
    removePoller(name);
    if (!fn) return;
    pollers_.push_back(std::make_shared<Poller>(Poller{name, std::move(fn)}));
}

bool Engine::removePoller(const std::string& name) {
    bool found = false;
    for (auto& p : pollers_)
        if (!p->removed && p->name == name) {
            p->removed = true;
            found = true;
        }
    return found;
}

bool Engine::hasPoller(const std::string& name) const {
    return std::any_of(pollers_.begin(), pollers_.end(),
                       [&](const std::shared_ptr<Poller>& p) { return !p->removed && p->name == name; });
}

void Engine::reset() {
    // The wall clock goes on from where it was (on the next whole second), so a test that starts
    // the game again finds no time gone by that it did not run, however long the restart took. A
    // first start begins on a whole second too: the game counts whole seconds gone by, and a start
    // part-way through one would shift every count by the moment the run began.
    clock = Clock(true, std::ceil(clock.isVirtual() ? clock.systemWall() : virtualWallStart()));
    timers.clear();
    transitions.clear();
    frames.reset();
    events.clear();
    for (auto& p : pollers_) p->removed = true;
    pollers_.clear();
    frameEnd_.clear();
    for (auto& c : closers_) c->removed = true;
    closers_.clear();
    frameBase_ = 0;
    framesFromBase_ = 0;
    frameBaseFps_ = 0;
    started_ = suspended_ = exited_ = failed_ = inFrame_ = false;
    failure_.clear();
    wire();
}

Engine& engine() {
    static Engine instance;
    return instance;
}

}  // namespace platform
