#pragma once
// The engine: clock, timers, transitions and frames in one place, with the application's life
// events. One frame (stepFrame), in this order:
//   1. a virtual clock advances by 1000 / fps ms (a real clock is just read);
//   2. the registered pollers (HTTP, sockets, audio, notifications), in the order added;
//   3. timers.step(now);
//   4. transitions.step(now);
//   5. the "enterFrame" event: the frame driver's listeners, then the runtime's;
//   6. the frame-end tasks (atFrameEnd), in the order asked;
//   7. the frame closers (addFrameCloser), every frame, in the order added: they see the frame whole.
// While suspended (or after exit or a fatal error) a frame only keeps the clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/frame.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"

namespace platform {

using PollerFn = std::function<void(double nowMs)>;

struct Engine {
    Clock clock;
    Timers timers;
    Transitions transitions;
    FrameDriver frames;
    Runtime& events = runtime();

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void stepFrame();
    void stepFrames(int64_t n);

    // System events {name = "system", type = ...} through the runtime.
    void start();    // "applicationStart", once
    void suspend();  // "applicationSuspend"; nothing when already suspended
    void resume();   // "applicationResume"; nothing when not suspended
    void exit();     // "applicationExit", once; frames stop
    bool started() const { return started_; }
    bool suspended() const { return suspended_; }
    bool exited() const { return exited_; }

    // A fatal error: logged at FATAL; the frame loop stops (stepFrame only keeps the clock).
    void fail(const std::string& message);
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }
    // The loop should go on: not exited and no fatal error.
    bool running() const { return !exited_ && !failed_; }

    // Per-frame pollers, run before timers. A second poller of one name replaces the first.
    void addPoller(const std::string& name, PollerFn fn);
    bool removePoller(const std::string& name);
    bool hasPoller(const std::string& name) const;

    // Runs fn once at the end of this frame (asked outside a frame: of the next one that runs).
    // A second task of the same name before it ran is dropped, so work asked for many times in a
    // frame is done once. Tasks asked for while the tasks run wait for the next frame.
    void atFrameEnd(const std::string& name, std::function<void()> fn);
    bool hasFrameEndTask(const std::string& name) const;

    // Runs fn at the close of every frame, after the frame-end tasks, until removed. A second closer
    // of one name replaces the first; one added while the closers run starts next frame.
    void addFrameCloser(const std::string& name, std::function<void()> fn);
    bool removeFrameCloser(const std::string& name);
    bool hasFrameCloser(const std::string& name) const;

    // A fresh engine for tests: virtual clock at 0 (the wall clock runs with it, on from the last
    // virtual reading at the next whole second, or from virtualWallStart()), no timers, transitions,
    // frame or runtime listeners, pollers; not started.
    void reset();

private:
    struct Poller {
        std::string name;
        PollerFn fn;
        bool removed = false;
    };
    void dispatchSystem(const char* type);
    void wire();
    std::vector<std::shared_ptr<Poller>> pollers_;
    // Runs the list's live entries in order (one added meanwhile waits for the next frame); false
    // once one suspended or stopped the engine.
    bool runEach(std::vector<std::shared_ptr<Poller>>& list, double now);
    std::vector<std::pair<std::string, std::function<void()>>> frameEnd_;
    std::vector<std::shared_ptr<Poller>> closers_;
    // Virtual frames land on exact multiples of the frame length from this base, so 30 frames
    // at 30 fps are exactly 1000 ms.
    double frameBase_ = 0;
    int64_t framesFromBase_ = 0;
    double frameBaseFps_ = 0;
    bool started_ = false;
    bool suspended_ = false;
    bool exited_ = false;
    bool failed_ = false;
    bool inFrame_ = false;
    std::string failure_;
};

Engine& engine();

}  // namespace platform
