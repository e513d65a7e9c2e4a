#pragma once
// The tutorial's script player. A script is a C++20 coroutine (`Script`) taking the shared
// argument record; it waits with `co_await wait::WaitMS(...)` and `co_await wait::WaitForEvent(...)`.
// The player resumes its scripts only from one repeating timer (every `pollrate` ms, 20 by default)
// on the engine clock; a script's code between two waits runs inside that timer's callback.
//
// Named wait events are latched: a raise that comes before anyone waits stays until a wait takes
// it. `destroy` sets the record's `cancel`; the next tick then stops the timer and ends every script
// where it stands (its frame is destroyed, nothing after its wait runs).

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace tutorial {

class scriptplayer;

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
        void unhandled_exception();
        // The awaiting wait's test, asked once per tick; resumed when it answers true.
        std::function<bool()> poll;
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

class scriptplayer : public platform::Object {
public:
    const char* typeName() const override { return "scriptplayer"; }
    static constexpr double kDefaultPollRate = 20;

    // Options: scripts (the script functions, run side by side), eventHandler, touchHandler,
    // scriptargs (the shared record), pollrate. The record gets cancel false, pollrate, the
    // handlers and player (this player). Every script starts at the first tick.
    static std::shared_ptr<scriptplayer> create(std::vector<ScriptFn> scripts, const platform::Value& options = {});
    platform::Value scriptargs, eventHandler, touchHandler;
    double pollrate = kDefaultPollRate;

    // Makes the named event when it does not exist; a listener is called at each raise.
    void registerEvent(const std::string& name, platform::Value listener = {});
    // Marks the event raised (latched until a wait takes it). One nobody registered is made
    // already raised, with an info line.
    void raiseEvent(const std::string& name);
    bool isRaised(const std::string& name) const;
    // True while a script waits on the named event.
    bool waitingFor(const std::string& name) const;
    // True once every script has ended (returned or cancelled) and the timer is stopped.
    bool finished() const { return finished_; }
    void destroy();
    ~scriptplayer() override;

    // One tick (the timer's step; tests may call it).
    void tick();

    // Used by the waits.
    struct Event {
        bool activated = false;
        std::set<int> waiting;  // ids of the scripts waiting on it
        std::vector<platform::Value> listeners;
    };
    Event& event(const std::string& name) { return events_[name]; }
    void resetEvent(const std::string& name);
    int runningScript() const { return running_; }

private:
    std::vector<Script> scripts_;
    std::vector<ScriptFn> fns_;
    std::map<std::string, Event> events_;
    platform::TimerHandle timer_;
    bool started_ = false, finished_ = false, destroyed_ = false;
    int running_ = -1;
    void stop();
};

namespace wait {

struct Options {
    // Asked at each tick; true ends the wait early.
    std::function<bool()> update;
};

// Waits until the engine's millisecond clock has moved by ms (0 never yields) or update is true.
struct WaitMS {
    WaitMS(const platform::Value& args, double ms, Options options = {});
    bool await_ready();
    void await_suspend(std::coroutine_handle<Script::promise_type> h);
    WaitResult await_resume() const { return result_; }

private:
    double start_, ms_;
    Options options_;
    WaitResult result_;
    bool check();
};

// Waits until the named event of the player is raised (the raise is then taken), the time-out
// (ms, none when 0 or less) passes (the event is then reset) or update is true.
struct WaitForEvent {
    WaitForEvent(const platform::Value& args, std::string name, double timeoutMs = 0, Options options = {});
    bool await_ready();
    void await_suspend(std::coroutine_handle<Script::promise_type> h);
    WaitResult await_resume() const { return result_; }

private:
    std::weak_ptr<scriptplayer> player_;
    std::string name_;
    double start_, timeout_;
    Options options_;
    WaitResult result_;
    int script_ = -1;
    bool check();
};

// Raises the event on the player of the record; does not yield.
void RaiseEvent(const platform::Value& args, const std::string& name);

}  // namespace wait

}  // namespace tutorial
