/*
 * Runs coroutine scripts from repeating timers and lets them wait for time, conditions or named
 * events. Each timer step calls ScriptRun::fire, which asks the poll left by the current awaiter
 * whether the wait is over and resumes the coroutine only then. The address of the coroutine being
 * resumed is kept in gRunning, and EventHost uses it to know which script listens or consumes an
 * event. A scriptplayer starts its runs with one shared record of arguments, and setting "cancel"
 * there stops them at their next step.
 */
#include "game/comps/effects/scriptplayer.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace tutorial {

using platform::Value;

namespace {
ScriptId gRunning = nullptr;
double nowMs() { return platform::engine().clock.platformMs(); }
}  // namespace

ScriptId runningScript() { return gRunning; }

Script& Script::operator=(Script&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        // The handle is taken and the source emptied, so each coroutine frame has one owner and is
        // destroyed once.
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Script::~Script() {
    if (h_) h_.destroy();
}

// ---- one running script ----

platform::TimerHandle ScriptRun::start(double delayMs, ScriptFn fn, int64_t iterations, Value args, std::string name,
                                       std::function<void()> onEnd) {
    auto run = std::shared_ptr<ScriptRun>(new ScriptRun());
    run->fn_ = std::move(fn);
    run->args_ = std::move(args);
    run->name_ = name.empty() ? "script" : std::move(name);
    run->onEnd_ = std::move(onEnd);
    // The timer owns the run; the timers keep a cancelled record alive until their step ends.
    auto timer = platform::engine().timers.performWithDelay(
        delayMs, [run](const Value&) { run->fire(); }, iterations);
    // The run must not own its timer, since the timer's callback already owns the run.
    run->timer_ = timer;
    return timer;
}

void ScriptRun::fire() {
    if (ended_) return;
    // Tested before the script is created, so a run cancelled during its first delay never calls
    // its function.
    if (args_.isTable() && args_["cancel"] == Value(true)) return end();
    if (!started_) {
        started_ = true;
        // The function stays: a lambda's captures live in it, and its coroutine reads them there.
        script_ = fn_ ? fn_(args_) : Script();
    }
    auto h = script_.handle();
    if (!h || h.done()) return end();
    auto& promise = h.promise();
    // Saved and put back because a step can run inside another script's step; a plain reset to
    // null would leave the outer script unable to listen for events.
    ScriptId outer = gRunning;
    gRunning = h.address();
    if (!promise.poll || promise.poll()) {
        // Dropped before the resume: the poll points at the awaiter, which dies inside the
        // coroutine as soon as it moves on.
        promise.poll = nullptr;
        h.resume();
    }
    gRunning = outer;
    if (promise.error) {
        std::string why = "unknown error";
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
        }
        platform::log(platform::LOG_ERROR, "script " + name_ + " ended by an error: " + why);
        return end();
    }
    if (h.done()) end();
}

void ScriptRun::end() {
    if (ended_) return;
    // Set first, because destroying the coroutine runs the destructors of its locals and onEnd
    // runs foreign code; either could lead back here.
    ended_ = true;
    if (auto t = timer_.lock()) platform::engine().timers.cancel(t);
    timer_.reset();
    script_ = Script();  // ends the coroutine where it stands
    // Moved out so that it runs at most once, and called last, when the timer and the coroutine
    // are already let go.
    auto onEnd = std::move(onEnd_);
    onEnd_ = nullptr;
    if (onEnd) onEnd();
}

// ---- the event host ----

EventHost::Texts EventHost::texts() const {
    return {"waiting for non-existant event (or doesn't exist yet)",
            "coroutine waiting for an event it did not register a listener for",
            "Tried to raise an event that was not registered"};
}

void EventHost::registerEvent(const std::string& name, ScriptId listener) {
    // The lookup creates the entry when there is none, so a null listener still makes the event
    // known. A script that registers twice is listed twice.
    auto& e = waitEvent_[name];
    if (listener) e.listeners.push_back(listener);
}

void EventHost::registerEvent(const std::string& name, Value observer) {
    auto& e = waitEvent_[name];
    if (observer.isFunction()) e.observers.push_back(std::move(observer));
}

void EventHost::listenToEvent(const std::string& name) {
    if (!runningScript()) {
        platform::log(platform::LOG_ERROR, "main thread doesn't yield");
        return;
    }
    registerEvent(name, runningScript());
}

bool EventHost::isEventRaised(const std::string& name, bool strict) const {
    auto it = waitEvent_.find(name);
    if (it == waitEvent_.end()) {
        platform::log(platform::LOG_INFO, texts().noEvent);
        // An unknown event counts as raised unless strict is set, so a script waiting without
        // strict goes on instead of waiting for something that has no entry.
        return !strict;
    }
    return it->second.activated;
}

bool EventHost::removeEventListener(const std::string& name, ScriptId listener) {
    auto it = waitEvent_.find(name);
    if (it == waitEvent_.end()) return false;
    auto& l = it->second.listeners;
    // Searches from the back to drop the newest registration. With listeners A, B, A, removing A
    // finds the third; the step forward before base() turns the reverse iterator into one at that
    // same element.
    auto found = std::find(l.rbegin(), l.rend(), listener);
    if (found == l.rend()) return false;
    l.erase(std::next(found).base());
    // When the last listener leaves, the entry goes with its raised flag and its observers, so the
    // same event can be waited for afresh. While other listeners remain, the flag stays up for
    // them.
    if (l.empty()) waitEvent_.erase(it);
    return true;
}

bool EventHost::processEvent(const std::string& name, bool strict) {
    if (!isEventRaised(name, strict)) return false;
    if (!removeEventListener(name, runningScript())) platform::log(platform::LOG_INFO, texts().notListening);
    return true;
}

void EventHost::raiseEvent(const std::string& name) {
    auto it = waitEvent_.find(name);
    if (it == waitEvent_.end()) {
        platform::log(platform::LOG_INFO, std::string(texts().raiseUnknown) + name);
        // The raise is remembered: a script that waits for this name later finds the flag set and
        // passes without suspending.
        waitEvent_[name].activated = true;
        return;
    }
    it->second.activated = true;
    // Called from a copy, since an observer may register another one or cause the entry to be
    // erased during the loop.
    auto observers = it->second.observers;
    for (auto& o : observers) o.call({Value(name)});
}

void EventHost::resetEvent(const std::string& name, bool clear) {
    auto it = waitEvent_.find(name);
    if (it == waitEvent_.end()) return;
    it->second.activated = false;
    if (clear) it->second.listeners.clear();
}

size_t EventHost::listenerCount(const std::string& name) const {
    auto it = waitEvent_.find(name);
    return it == waitEvent_.end() ? 0 : it->second.listeners.size();
}

// ---- the player ----

std::shared_ptr<scriptplayer> scriptplayer::create(std::vector<ScriptFn> scripts, const Value& options) {
    auto p = std::make_shared<scriptplayer>();
    p->scriptargs = options["scriptargs"].isTable() ? options["scriptargs"] : Value(platform::Table::make());
    p->eventHandler = options["eventHandler"];
    p->touchHandler = options["touchHandler"];
    if (options["name"].isString()) p->name = options["name"].toString();
    // A pollrate already in scriptargs wins over the option.
    if (options["pollrate"].isNumber() && p->scriptargs["pollrate"].isNil())
        p->scriptargs.set("pollrate", options["pollrate"]);
    // Cleared here because the caller's record may carry a true from earlier use, which would end
    // the scripts at their first step.
    p->scriptargs.set("cancel", false);
    p->scriptargs.set("eventHandler", p->eventHandler);
    p->scriptargs.set("touchHandler", p->touchHandler);
    // The record holds the player while a script runs (addScript puts it there).
    for (auto& s : scripts) p->addScript(std::move(s));
    return p;
}

void scriptplayer::addScript(ScriptFn script) {
    double rate = scriptargs["pollrate"].toNumber(kDefaultPollRate);
    // Written as a negation so that NaN falls back to the default too, along with zero and
    // negative rates.
    if (!(rate > 0)) rate = kDefaultPollRate;
    ++running_;
    std::weak_ptr<scriptplayer> weak = std::static_pointer_cast<scriptplayer>(shared_from_this());
    // After destroy the player is not put back into the record. A script added then finds "cancel"
    // set and ends at its first step.
    if (!destroyed_) scriptargs.set("player", Value(shared_from_this()));
    ScriptRun::start(rate, std::move(script), 0, scriptargs, name, [weak] {
        auto p = weak.lock();
        if (!p) return;
        // The record held the player (a cycle); with no script left nothing reaches it there.
        if (--p->running_ == 0) p->scriptargs.set("player", Value());
    });
}

void scriptplayer::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // The scripts are not ended here; each run sees the flag at its next step and destroys its own
    // coroutine then.
    scriptargs.set("cancel", true);
    scriptargs.set("eventHandler", Value());
    scriptargs.set("touchHandler", Value());
    scriptargs.set("player", Value());
    eventHandler = touchHandler = Value();
    platform::log(platform::LOG_INFO, "script player was destroyed");
}

namespace wait {

WaitMS::WaitMS(const Value&, double ms, Options options) : start_(nowMs()), ms_(ms), options_(std::move(options)) {}

bool WaitMS::check() {
    // Time counts from the construction of the awaiter and is tested only at poll steps, so a wait
    // ends at the first step at or after ms: 250 ms polled every 100 ms ends at about 300.
    if (nowMs() - start_ >= ms_) return true;
    // The update is asked only while time remains.
    if (options_.update && options_.update()) {
        result_.updated = true;
        return true;
    }
    return false;
}

void WaitMS::await_suspend(std::coroutine_handle<Script::promise_type> h) {
    // Capturing this is sound because the awaiter lives in the coroutine frame while suspended,
    // and fire drops the poll before resuming.
    h.promise().poll = [this] { return check(); };
}

WaitUntilTrue::WaitUntilTrue(const Value&, std::function<bool()> fn, Options options)
    : fn_(std::move(fn)), options_(std::move(options)) {}

bool WaitUntilTrue::check() {
    // The condition goes first, so when both would end the wait the result is not marked as
    // updated.
    if (fn_ && fn_()) return true;
    if (options_.update && options_.update()) {
        result_.updated = true;
        return true;
    }
    return false;
}

void WaitUntilTrue::await_suspend(std::coroutine_handle<Script::promise_type> h) {
    h.promise().poll = [this] { return check(); };
}

WaitUntilPropertyTrue::WaitUntilPropertyTrue(const Value& args, Value table, Value key, Options options)
    : WaitUntilTrue(
          args, [table = std::move(table), key = std::move(key)] { return table.isTable() && table[key].truthy(); },
          std::move(options)) {}

WaitForEvent::WaitForEvent(const Value& args, std::string name, double timeoutMs, Options options)
    : WaitForEvent(args, std::move(name), std::weak_ptr<EventHost>(args["player"].as<EventHost>()), timeoutMs,
                   std::move(options)) {}

WaitForEvent::WaitForEvent(const Value&, std::string name, std::weak_ptr<EventHost> host, double timeoutMs,
                           Options options)
    : host_(std::move(host)), name_(std::move(name)), options_(std::move(options)) {
    // A negative time-out means none. With 0 the deadline has passed by the first poll, yet an
    // event already raised still wins, because await_ready does not look at the deadline.
    if (timeoutMs >= 0) {
        hasTimeout_ = true;
        deadline_ = nowMs() + timeoutMs;
    }
    // Done on construction, before await_ready, so that the first check finds an entry with this
    // script in it. It must therefore be built inside a running script.
    if (auto h = host_.lock()) h->listenToEvent(name_);
}

bool WaitForEvent::check() {
    auto h = host_.lock();
    if (!h) return true;  // the host is gone: nothing will ever raise it
    // Not strict, so if the entry has been erased meanwhile the wait ends as though the event had
    // been raised.
    if (h->processEvent(name_, false)) return true;
    if (result_.timedOut) return true;
    if (options_.update && options_.update()) {
        result_.updated = true;
        return true;
    }
    return false;
}

bool WaitForEvent::afterResume() {
    // The time-out is tested before the event, so a raise in the interval of the deadline is
    // cleared with it.
    if (hasTimeout_ && !result_.timedOut && nowMs() >= deadline_) {
        result_.timedOut = true;
        if (auto h = host_.lock()) h->eventTimedOut(name_);
    }
    return check();
}

bool WaitForEvent::await_ready() { return check(); }

void WaitForEvent::await_suspend(std::coroutine_handle<Script::promise_type> h) {
    h.promise().poll = [this] { return afterResume(); };
}

void RaiseEvent(const Value& args, const std::string& name) {
    if (auto p = args["player"].as<EventHost>()) p->raiseEvent(name);
}

void RaiseEvent(const std::string& name, const std::shared_ptr<EventHost>& host) {
    if (host) host->raiseEvent(name);
}

void ResetEvent(const std::string& name, bool clear, const std::shared_ptr<EventHost>& host) {
    if (host) host->resetEvent(name, clear);
}

bool IsEventRaised(const std::string& name, const std::shared_ptr<EventHost>& host) {
    // With no host the answer is true, in line with WaitForEvent, which also stops waiting when
    // its host is gone.
    return host ? host->isEventRaised(name, false) : true;
}

platform::TimerHandle CoroPerformWithDelay(double delayMs, ScriptFn script, int64_t iterations, Value args,
                                           std::string name) {
    return ScriptRun::start(delayMs, std::move(script), iterations, std::move(args), std::move(name));
}

}  // namespace wait

}  // namespace tutorial
