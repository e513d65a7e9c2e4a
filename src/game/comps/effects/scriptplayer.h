#pragma once
// The tutorial's script player. A script is a C++20 coroutine (`Script`) taking the shared
// argument record; it waits with `co_await wait::WaitMS(...)`, `WaitUntilTrue`, `WaitUntilPropertyTrue`
// and `WaitForEvent`.
// Every script runs on a repeating timer of its own (every `pollrate` ms, 20 by default) on the
// engine clock, and only that timer resumes it: a script's code between two waits runs inside the
// timer's callback, never inside a raise.
//
// Named wait events live on an event host (`EventHost`): the script player is one, the opening
// cinematic's script object another. An event record is a latch with a list of the scripts that
// wait on it: a raise stays until every listed script has taken it (the last one deletes the
// record) or it is reset. `destroy` sets the record's `cancel`; each script then ends at its next
// resume inside its wait (its frame is destroyed, nothing after the wait runs).

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace tutorial {

// What a wait hands back when it ends (a cancelled wait never returns: the script ends there).
struct WaitResult {
    bool timedOut = false;  // WaitForEvent: the time-out passed before the event came
    bool updated = false;   // the options' update function answered true
};

class Script {
public:
    struct promise_type {
        Script get_return_object() { return Script(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // The awaiting wait's test, asked at each firing; resumed when it answers true.
        std::function<bool()> poll;
        std::exception_ptr error;
    };
    Script() = default;
    explicit Script(std::coroutine_handle<promise_type> h) : h_(h) {}
    Script(Script&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Script& operator=(Script&& o) noexcept;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script();
    std::coroutine_handle<promise_type> handle() const { return h_; }
    bool done() const { return !h_ || h_.done(); }

private:
    std::coroutine_handle<promise_type> h_;
};

using ScriptFn = std::function<Script(platform::Value args)>;
// Which script is running now: the address of its coroutine frame, null outside every script.
using ScriptId = const void*;
ScriptId runningScript();

// One started script: its coroutine and its timer. The timer owns it; it ends (timer cancelled,
// frame destroyed) when the script returns, throws, or finds `cancel` set at a resume.
class ScriptRun {
public:
    // Starts fn(args) on a timer of `delayMs` (iterations 0: without end); the first resume
    // comes one period later. `name` tells the script in the error line of a script that throws.
    static platform::TimerHandle start(double delayMs, ScriptFn fn, int64_t iterations, platform::Value args,
                                       std::string name = {}, std::function<void()> onEnd = {});
    bool ended() const { return ended_; }

private:
    ScriptFn fn_;
    platform::Value args_;
    std::string name_;
    std::function<void()> onEnd_;
    Script script_;
    // Weak: the timer owns the run, so a run that never fires again goes with the timers.
    std::weak_ptr<platform::TimerRecord> timer_;
    bool started_ = false, ended_ = false;
    void fire();
    void end();
};

class EventHost : public platform::Object {
public:
    struct Event {
        bool activated = false;
        std::vector<ScriptId> listeners;      // waiting scripts, in registration order
        std::vector<platform::Value> observers;  // functions told of each raise (display code's hooks)
    };

    // Creates the record when absent; appends the listener when given (no check for copies).
    void registerEvent(const std::string& name, ScriptId listener = nullptr);
    // Creates the record when absent and calls fn(name) at each later raise.
    void registerEvent(const std::string& name, platform::Value observer);
    // registerEvent(name, the running script).
    void listenToEvent(const std::string& name);
    // Unregistered: true unless strict (with an info line); registered: whether it is raised.
    bool isEventRaised(const std::string& name, bool strict = false) const;
    // Removes the latest registration of the listener; an emptied record is deleted.
    bool removeEventListener(const std::string& name, ScriptId listener);
    // Raised: the running script takes it (its registration removed) and true.
    bool processEvent(const std::string& name, bool strict);
    void raiseEvent(const std::string& name);
    // Clears the raise; clear also empties the listener list.
    void resetEvent(const std::string& name, bool clear);
    void eventTimedOut(const std::string& name) { resetEvent(name, true); }

    bool isRegistered(const std::string& name) const { return waitEvent_.count(name) != 0; }
    size_t listenerCount(const std::string& name) const;
    // True while a script stands in the event's listener list.
    bool waitingFor(const std::string& name) const { return listenerCount(name) > 0; }
    // Kept for callers that ask the plain latch.
    bool isRaised(const std::string& name) const { return isRegistered(name) && isEventRaised(name); }

protected:
    // The info lines of irregular uses; the intro's own host words them its own way.
    struct Texts {
        const char* noEvent;         // asked whether an unregistered event is raised
        const char* notListening;    // a script takes an event it did not register for
        const char* raiseUnknown;    // raised before anybody registered it (the name follows)
    };
    virtual Texts texts() const;

private:
    std::map<std::string, Event> waitEvent_;
};

class scriptplayer : public EventHost {
public:
    const char* typeName() const override { return "scriptplayer"; }
    static constexpr double kDefaultPollRate = 20;

    // Options: scriptargs (the shared record), eventHandler, touchHandler, pollrate, name (told in
    // the error line of a script that throws). The record gets cancel false, the handlers and
    // player (this player); each script then starts on a timer of its own, in list order.
    static std::shared_ptr<scriptplayer> create(std::vector<ScriptFn> scripts, const platform::Value& options = {});
    platform::Value scriptargs, eventHandler, touchHandler;
    std::string name = "script";

    platform::Value getArgs() const { return scriptargs; }
    void addScript(ScriptFn script);
    // Nothing: the hatch dialog calls it every frame.
    void update() {}
    // True once every script has ended (returned, thrown or cancelled).
    bool finished() const { return running_ == 0; }
    // Sets cancel and clears the handlers and player in the record; each script stops at its next
    // resume. A second call does nothing.
    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    int running_ = 0;
    bool destroyed_ = false;
};

namespace wait {

struct Options {
    // Asked at each test; true ends the wait early.
    std::function<bool()> update;
};

// Waits until the engine's millisecond clock has moved by ms (0 never yields) or update is true.
struct WaitMS {
    WaitMS(const platform::Value& args, double ms, Options options = {});
    bool await_ready() { return check(); }
    void await_suspend(std::coroutine_handle<Script::promise_type> h);
    WaitResult await_resume() const { return result_; }

private:
    double start_, ms_;
    Options options_;
    WaitResult result_;
    bool check();
};

// Waits until fn() answers true or update is true.
struct WaitUntilTrue {
    WaitUntilTrue(const platform::Value& args, std::function<bool()> fn, Options options = {});
    bool await_ready() { return check(); }
    void await_suspend(std::coroutine_handle<Script::promise_type> h);
    WaitResult await_resume() const { return result_; }

private:
    std::function<bool()> fn_;
    Options options_;
    WaitResult result_;
    bool check();
};

// Waits until table[key] holds anything but nil or false, or update is true. The table is read
// afresh at each test, so display code may set the key at any time.
struct WaitUntilPropertyTrue : WaitUntilTrue {
    WaitUntilPropertyTrue(const platform::Value& args, platform::Value table, platform::Value key, Options options = {});
};

// Waits until the running script takes the host's event (raised), the time-out passes (ms; none
// when negative; the event's raise and listeners are then cleared) or update is true. The host
// form with args only takes the record's player as host.
struct WaitForEvent {
    WaitForEvent(const platform::Value& args, std::string name, double timeoutMs = -1, Options options = {});
    WaitForEvent(const platform::Value& args, std::string name, std::weak_ptr<EventHost> host, double timeoutMs = -1,
                 Options options = {});
    bool await_ready();
    void await_suspend(std::coroutine_handle<Script::promise_type> h);
    WaitResult await_resume() const { return result_; }

private:
    std::weak_ptr<EventHost> host_;
    std::string name_;
    double deadline_ = -1;
    bool hasTimeout_ = false;
    Options options_;
    WaitResult result_;
    bool check();
    bool afterResume();
};

// Raises the event on the host (the record's player when none is given); does not yield.
void RaiseEvent(const platform::Value& args, const std::string& name);
void RaiseEvent(const std::string& name, const std::shared_ptr<EventHost>& host);
// host resetEvent(name, clear).
void ResetEvent(const std::string& name, bool clear, const std::shared_ptr<EventHost>& host);
// host isEventRaised(name) without strict: an unregistered event counts as raised.
bool IsEventRaised(const std::string& name, const std::shared_ptr<EventHost>& host);
// Starts a script on a timer of delayMs with the given iterations (0: without end).
platform::TimerHandle CoroPerformWithDelay(double delayMs, ScriptFn script, int64_t iterations, platform::Value args,
                                           std::string name = {});

}  // namespace wait

}  // namespace tutorial
