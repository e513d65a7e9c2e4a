#pragma once
// The tutorial engine (APP.tutorial): rules that answer game events. A rule is a record (a table):
// `name`, `event` (one name or a list), `action` and `finished` (a function of the current view,
// or a list of verb steps {verb, delay, ...} for rules written as data), `resumeScript`,
// `script`, `priority`, `cancelEvent`, `tutorial` and any of the conditions of
// tutorial/tutorialconditions. Each rule and event makes one handler entry; the verbs' timers and
// tweens belong to the entry that is running when they are made, so the engine knows when a run
// ends (its `finished` runs, then the event named after the rule is dispatched), can cancel it, and
// counts completions in the egg manager's local settings (name, name+"time", name+"completed",
// "script."+script).
//
// Layers, bottom to top, brought to the front every frame: the shelf layer (APP.shelfGroup), the
// tutorial objects' layer (`layer` is the objects group, the global `Tutorial`), the online
// overlays, the loading overlay, the popups, then `ui` with the full-screen touch catcher and the
// floating texts. The catcher dispatches "evtTouch" {phase "began", x, y, id} at every touch start
// and, while the controls are locked, swallows every touch outside the excluded object.

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace addons {

class addonTutorial;

// A timer or tween owned by a rule run.
struct RuleItem {
    platform::TimerHandle timer;
    platform::TransitionHandle tween;
    std::string state = "waiting";  // "waiting", "running", "completed"
    int runId = 0;
    std::string caller;
};
using RuleItemPtr = std::shared_ptr<RuleItem>;

// One rule and one of its events. It is the runtime listener of that event.
class HandlerEntry : public platform::EventListener {
public:
    platform::Value handler;  // the rule
    int eventIdx = 1;
    std::vector<RuleItemPtr> timers, transitions;
    int runId = 0;                      // 0 before the first run
    std::optional<bool> isFinished;     // unset before the first run
    std::vector<platform::ListenerId> cancelListeners;
    std::weak_ptr<addonTutorial> engine;

    std::string name() const { return handler["name"].toString(); }
    bool pendingOf(int run) const;
    platform::Value onEvent(const std::string& name, const platform::Value& event) override;
};
using HandlerEntryPtr = std::shared_ptr<HandlerEntry>;

class addonTutorial : public platform::Object, public platform::EventListener {
public:
    static constexpr const char* kModulePath = "addons.addonTutorial";
    static constexpr const char* EVT_TOUCH = "evtTouch";
    static constexpr const char* kNoActiveHandler = "There must always be an active handler when creating a new timer";
    const char* typeName() const override { return "addonTutorial"; }

    // Makes the layers, the catcher, the tutorial objects and the shelf group.
    static std::shared_ptr<addonTutorial> create();
    ~addonTutorial() override;

    // 0 off (the game), 1 rule lines, 2 also every timer and tween.
    static int& traceLevel();
    // Whether create registers the game's rule table (true in the game; the test programs of other
    // parts of the game run their scenes without the shop-keeper's hints).
    static bool& registersGameRules();

    // The tutorial engine's parts, which live above the add-ons (tutorial/) and set these when the
    // game library loads: the objects' group, the game's rule table, the rules' conditions and
    // steps, an object path's display object, the shown objects (hidden when a scene is left by the
    // back key), the objects' release and the loading overlay's layer. Unset, no rule passes and
    // nothing is drawn.
    struct Engine {
        std::function<platform::GroupPtr()> objectsGroup;
        std::function<platform::Value()> gameRules;
        std::function<bool(addonTutorial& engine, const platform::Value& rule, const platform::Value& event)> testConditions;
        std::function<void(const platform::Value& steps)> playSteps;
        std::function<platform::DisplayObjectPtr(const platform::Value& thing)> displayOf;
        std::function<std::vector<platform::Value>()> shownObjects;
        std::function<void()> releaseObjects;
        std::function<platform::DisplayObjectPtr()> eggLoadLayer;
        // A press the lock holds: the hint shown answers it on the screen, so it is not lost unseen.
        std::function<void()> heldPress;
    };
    static Engine& engine();

    // ---- Rules ----
    // A rule without name or event is logged and skipped; the others listen from now on.
    void registerHandlers(const platform::Value& rules);
    void runActionForHandler(const HandlerEntryPtr& entry, bool resume);
    void runFinishedForHandler(const HandlerEntryPtr& entry);
    void cancel(const std::string& name);
    void reset(const std::string& name);
    void resumeScript(const std::string& script);
    void completeScript(const std::string& script);
    // The back key leaves the scene at once, not under the loading overlay whose start takes the
    // first run's lines away: while the first run goes on, its rules still waiting to show
    // something are cancelled and the shop-keeper, his bubbles, the ring, the tap and the pointer
    // are gone at once, so nothing of the scene left stays over the next one.
    void sceneLeftByBackKey();
    // A developer view (the gallery) entered over a hint: whatever the hint still waits to show is
    // cancelled, what it shows is hidden and the controls it holds are given back, so its lock and
    // bubbles do not take the view's taps.
    void leftForDevView();
    // Tests the conditions and runs, queues or drops the entry's rule.
    void evaluate(const HandlerEntryPtr& entry, const platform::Value& event);
    // The queue pass (every frame).
    void _update();

    // ---- Timers and tweens of the running rule (nothing, logged, without one) ----
    platform::TimerHandle createTimer(double delayMs, std::function<void()> fn, const std::string& caller = "");
    platform::TransitionHandle createTransitionTo(const platform::TweenablePtr& target, platform::TweenProps props,
                                                  platform::TransitionOptions opts, const std::string& caller = "");
    HandlerEntryPtr activeHandler() const { return _handlerStack.empty() ? nullptr : _handlerStack.back(); }

    // ---- Control lock (does not nest: one unlock ends any number of locks) ----
    // exclude: a display object (or an object with a display `ui`) whose bounds let touches through.
    void lockControls(const platform::Value& exclude = {});
    void unlockControls();
    bool controlsLocked() const { return _lockControls; }

    // ---- Floating texts ----
    // options {text, font ("AndesExtraBold"), fontSize (35), fontColor}: a hidden text in `ui`.
    platform::TextObjectPtr acquireTextbox(const platform::Value& options);
    void releaseTextbox(const platform::TextObjectPtr& text);

    platform::Value onEvent(const std::string& name, const platform::Value& event) override;
    void destroy();

    // The local setting of a key (0 when unset) and its writer.
    static double progressOf(const std::string& key);
    static void setProgress(const std::string& key, const platform::Value& value);

    std::vector<HandlerEntryPtr> handlers;
    std::vector<HandlerEntryPtr> _priorityQueue;
    std::optional<std::string> _activePriorityName;
    std::vector<HandlerEntryPtr> _handlerStack;
    bool _lockControls = false;
    platform::Value _excludeObject;
    std::map<std::string, std::vector<platform::TextObjectPtr>> _textboxes;
    bool wasPinchEnabled = false, wasPGestEnabled = false;

    platform::GroupPtr layerA;  // holds the tutorial objects
    platform::GroupPtr layer;   // the tutorial objects group (global `Tutorial`)
    platform::GroupPtr ui;      // touch catcher and floating texts
    platform::RectObjectPtr catcher;
    platform::GroupPtr shelfGroup;  // APP.shelfGroup
    // The fingers the lock took at their first touch: it holds them, and only them, to their end.
    std::set<double> heldFingers_;

private:
    std::shared_ptr<addonTutorial> self() { return std::static_pointer_cast<addonTutorial>(shared_from_this()); }
    void finishCheck(const HandlerEntryPtr& entry, int run);
    void complete(const HandlerEntryPtr& entry);
    void push(const HandlerEntryPtr& entry);
    void pop();
    // Calls a rule's function (or plays its list of verb steps) with the current view; errors
    // are caught and dropped.
    void callRuleFunction(const platform::Value& fn, const std::string& what);
    void removeItem(const HandlerEntryPtr& entry, const RuleItemPtr& item, bool tween);
    bool touch(const platform::Value& event);
    void cancelWaiting(bool firstRunOnly);
    void hideShown();
    platform::ListenerId frameListener_ = 0;
    bool queuePassHooked_ = false;
};

}  // namespace addons
