/*
 * Runs tutorial coroutines side by side from one repeating timer. A wait stores a test in its
 * script's promise; each tick asks that test and resumes the script when it answers true. Named
 * events live in the player, where raises set a flag and waits consume it. Cancelling goes through
 * the shared argument record, which the tick checks before and between scripts, so frames are
 * destroyed only while suspended. The record and the player refer to each other until stop() or
 * destroy() breaks the link.
 */
#include "game/tutorial/scriptplayer.h"

#include <exception>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace tutorial {

using platform::Value;

// Swallowing the exception lets the coroutine go on to its final suspend, so the tick sees it as
// done and the other scripts keep running.
void Script::promise_type::unhandled_exception() {
    // A script that throws ends there; the rest of the game goes on.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        platform::log(platform::LOG_ERROR, std::string("script ended by an error: ") + e.what());
    } catch (...) {
        platform::log(platform::LOG_ERROR, "script ended by an error");
    }
}

Script& Script::operator=(Script&& o) noexcept {
    if (this != &o) {
        // The frame already held is destroyed first, or it would leak; the self-move test keeps
        // that from destroying the frame being moved.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Script::~Script() {
    if (h_) h_.destroy();
}

std::shared_ptr<scriptplayer> scriptplayer::create(std::vector<ScriptFn> scripts, const Value& options) {
    auto p = std::make_shared<scriptplayer>();
    p->fns_ = std::move(scripts);
    p->scriptargs = options["scriptargs"].isTable() ? options["scriptargs"] : Value(platform::Table::make());
    p->eventHandler = options["eventHandler"];
    p->touchHandler = options["touchHandler"];
    double rate = options["pollrate"].toNumber(kDefaultPollRate);
    // Zero, negative and NaN rates fall back to the default.
    p->pollrate = rate > 0 ? rate : kDefaultPollRate;
    p->scriptargs.set("cancel", false);
    p->scriptargs.set("pollrate", p->pollrate);
    p->scriptargs.set("eventHandler", p->eventHandler);
    p->scriptargs.set("touchHandler", p->touchHandler);
    p->scriptargs.set("player", Value(std::static_pointer_cast<platform::Object>(p)));
    std::weak_ptr<scriptplayer> weak = p;
    p->timer_ = platform::engine().timers.performWithDelay(
        p->pollrate,
        [weak](const Value&) {
            // The locked pointer keeps the player alive for the whole tick, even when stop() drops
            // the record's reference to it.
            if (auto s = weak.lock()) s->tick();
        },
        0);
    return p;
}

scriptplayer::~scriptplayer() {
    if (timer_) platform::engine().timers.cancel(timer_);
}

void scriptplayer::stop() {
    // The frames are cleared before the functions because a coroutine made from a lambda reads its
    // captures from the stored function.
    if (timer_) platform::engine().timers.cancel(timer_);
    timer_ = nullptr;
    scripts_.clear();  // ends every script where it stands
    fns_.clear();
    finished_ = true;
    // The record held the player (a cycle); nothing waits on it any more.
    scriptargs.set("player", Value());
}

void scriptplayer::tick() {
    if (finished_) return;
    if (scriptargs["cancel"].truthy()) {
        stop();
        return;
    }
    if (!started_) {
        // Calling a function only creates its suspended coroutine; its body first runs in the loop
        // below, in this same tick.
        started_ = true;
        // The functions stay: a lambda's captures live in it, and its coroutine reads them there.
        for (auto& fn : fns_) scripts_.push_back(fn ? fn(scriptargs) : Script());
    }
    bool any = false;
    // The vector does not grow after the start, so indexes stay valid while scripts run.
    for (size_t i = 0; i < scripts_.size(); ++i) {
        auto h = scripts_[i].handle();
        if (!h || h.done()) continue;
        auto& promise = h.promise();
        // An empty poll means the script has not run yet, so it is resumed at once.
        if (!promise.poll || promise.poll()) {
            // Must be cleared before resuming: the script may reach its next wait during resume()
            // and store a new test, which clearing afterwards would erase. The old test also
            // points into a wait that ends on resume.
            promise.poll = nullptr;
            // Lets a WaitForEvent built during this resume learn which script it belongs to;
            // outside a resume the value is -1.
            running_ = static_cast<int>(i);
            h.resume();
            running_ = -1;
            if (finished_) return;  // the script destroyed its own player
        }
        // Checked after each script, so a cancel raised by one keeps the later ones from running
        // in this tick.
        if (scriptargs["cancel"].truthy()) {
            stop();
            return;
        }
        if (!h.done()) any = true;
    }
    if (!any) stop();
}

// An existing event keeps its raised flag and listeners, so registering again before a wait does
// not lose an earlier raise.
void scriptplayer::registerEvent(const std::string& name, Value listener) {
    auto& e = events_[name];
    if (!listener.isNil()) e.listeners.push_back(std::move(listener));
}

void scriptplayer::raiseEvent(const std::string& name) {
    auto it = events_.find(name);
    if (it == events_.end()) {
        platform::log(platform::LOG_INFO, "Tried to raise an event that was not registered " + name);
        events_[name].activated = true;
        return;
    }
    it->second.activated = true;
    // Iterates over a copy, since a listener may register another one and move the vector's
    // storage.
    auto listeners = it->second.listeners;
    for (auto& l : listeners)
        if (l.isFunction()) l.call({Value(name)});
}

bool scriptplayer::isRaised(const std::string& name) const {
    auto it = events_.find(name);
    return it != events_.end() && it->second.activated;
}

bool scriptplayer::waitingFor(const std::string& name) const {
    auto it = events_.find(name);
    return it != events_.end() && !it->second.waiting.empty();
}

// Listeners stay registered; only the raised flag and the waiting ids go.
void scriptplayer::resetEvent(const std::string& name) {
    auto it = events_.find(name);
    if (it == events_.end()) return;
    it->second.activated = false;
    it->second.waiting.clear();
}

// Leaves the timer and the frames alone, since a script may be the caller and its running frame
// must not be destroyed. The record's cancel flag makes the tick do that later.
void scriptplayer::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    scriptargs.set("cancel", true);
    scriptargs.set("eventHandler", Value());
    scriptargs.set("touchHandler", Value());
    scriptargs.set("player", Value());
    eventHandler = touchHandler = Value();
}

namespace wait {

namespace {
double nowMs() { return platform::engine().clock.platformMs(); }
}  // namespace

WaitMS::WaitMS(const Value&, double ms, Options options) : start_(nowMs()), ms_(ms), options_(std::move(options)) {}

// The update function is asked first, so it wins when the time has passed as well. Time is only
// tested on ticks: with ticks at 20, 40 and 60 ms, a 50 ms wait begun at 0 ends at 60.
bool WaitMS::check() {
    if (options_.update && options_.update()) {
        result_.updated = true;
        return true;
    }
    return nowMs() - start_ >= ms_;
}

bool WaitMS::await_ready() { return check(); }

void WaitMS::await_suspend(std::coroutine_handle<Script::promise_type> h) {
    // Capturing this is valid because the awaited object lives in the coroutine frame until the
    // wait ends.
    h.promise().poll = [this] { return check(); };
}

WaitForEvent::WaitForEvent(const Value& args, std::string name, double timeoutMs, Options options)
    : player_(args["player"].as<scriptplayer>()),
      name_(std::move(name)),
      start_(nowMs()),
      timeout_(timeoutMs),
      options_(std::move(options)) {
    if (auto p = player_.lock()) {
        p->registerEvent(name_);
        script_ = p->runningScript();
    }
}

// A raise wins over the time-out, and the time-out over update. Taking the raise clears the flag,
// so of two scripts waiting on one event the earlier in the list goes on and the other waits for
// the next raise.
bool WaitForEvent::check() {
    auto p = player_.lock();
    // Without a player no raise could arrive, so the wait ends at once with neither result flag
    // set.
    if (!p) return true;
    auto& e = p->event(name_);
    if (e.activated) {
        e.activated = false;
        e.waiting.erase(script_);
        return true;
    }
    if (timeout_ > 0 && nowMs() - start_ >= timeout_) {
        result_.timedOut = true;
        p->resetEvent(name_);
        return true;
    }
    if (options_.update && options_.update()) {
        result_.updated = true;
        e.waiting.erase(script_);
        return true;
    }
    return false;
}

// An event already raised is taken here, and the script goes on without waiting for a tick.
bool WaitForEvent::await_ready() { return check(); }

void WaitForEvent::await_suspend(std::coroutine_handle<Script::promise_type> h) {
    if (auto p = player_.lock()) p->event(name_).waiting.insert(script_);
    h.promise().poll = [this] { return check(); };
}

void RaiseEvent(const Value& args, const std::string& name) {
    if (auto p = args["player"].as<scriptplayer>()) p->raiseEvent(name);
}

}  // namespace wait

}  // namespace tutorial
