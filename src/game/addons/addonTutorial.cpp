/*
 * Runs tutorial rules in answer to platform events. registerHandlers makes a HandlerEntry for each
 * event of a rule; its onEvent leads to evaluate, which runs the action at once or queues it by
 * priority for _update on a later frame. While a rule's script runs, its entry is on
 * _handlerStack, and timers and tweens made then are tied to it. When none are pending,
 * finishCheck runs the finished script and then complete. Apart from that, the catcher rectangle
 * holds back touches while controls are locked.
 */
#include "game/addons/addonTutorial.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/gestureView.h"
#include "game/context.h"
#include "game/addons/addonObjectTracking.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"

namespace addons {

using platform::Value;

namespace {

Value currentView() {
    auto app = game::context();
    if (!app || !app->currentView) return {};
    return Value(std::static_pointer_cast<platform::Object>(app->currentView));
}

// Level 1 covers the life of rules, level 2 adds their timers and tweens. At the default of 0
// neither is logged.
void trace(int level, const std::string& line) {
    if (addonTutorial::traceLevel() >= level) Log::debug("{}", line);
}

}  // namespace

// Only items made in the given run count, so a timer left from run 1 does not keep run 2 open.
bool HandlerEntry::pendingOf(int run) const {
    for (const auto& t : timers)
        if (t->runId == run) return true;
    for (const auto& t : transitions)
        if (t->runId == run) return true;
    return false;
}

Value HandlerEntry::onEvent(const std::string&, const Value& event) {
    auto e = engine.lock();
    if (!e) return {};
    // evaluate needs a shared pointer, so the entry looks itself up in the tutorial's list. An
    // entry no longer in that list ignores the event.
    HandlerEntryPtr self;
    for (const auto& h : e->handlers)
        if (h.get() == this) {
            self = h;  // held: a rule run now may register more rules and move the list
            break;
        }
    if (self) e->evaluate(self, event);
    return {};
}

int& addonTutorial::traceLevel() {
    static int level = 0;
    return level;
}

bool& addonTutorial::registersGameRules() {
    static bool on = true;
    return on;
}

// Gives 0 without a context, a manager or a stored number, so a rule that has never run counts as
// completed 0 times.
double addonTutorial::progressOf(const std::string& key) {
    auto app = game::context();
    if (!app || !app->manager) return 0;
    return app->manager->getLSItem(key).toNumber(0);
}

void addonTutorial::setProgress(const std::string& key, const Value& value) {
    auto app = game::context();
    if (app && app->manager) app->manager->setLSItem(key, value);
}

// One set of hooks shared by all tutorials. A hook may be unset, so callers test it before use.
addonTutorial::Engine& addonTutorial::engine() {
    static Engine e;
    return e;
}

std::shared_ptr<addonTutorial> addonTutorial::create() {
    auto t = std::make_shared<addonTutorial>();
    t->layerA = platform::display::newGroup();
    t->shelfGroup = platform::display::newGroup();
    t->ui = platform::display::newGroup();
    auto objects = engine().objectsGroup ? engine().objectsGroup() : nullptr;
    t->layer = objects ? objects : platform::display::newGroup();
    t->layerA->insert(t->layer);
    // Covers the whole screen whatever its shape: the content centre, reaching the farther screen
    // edge on each axis.
    const auto& as = AS();
    // With a width of 1000, centre 500 and screen edges at -50 and 1100, the candidates are 1000,
    // 1100 and 1200. The rectangle becomes 1200 wide and reaches from -100 to 1100, past both
    // edges.
    const double w = std::max({as.width, 2 * (as.w50 - as.screen.left), 2 * (as.screen.right - as.w50)});
    const double h = std::max({as.height, 2 * (as.h50 - as.screen.top), 2 * (as.screen.bottom - as.h50)});
    t->catcher = platform::display::newRect(t->ui, as.w50, as.h50, w, h);
    t->catcher->setVisible(false);
    // The rectangle draws nothing, yet has to keep receiving touches while it is invisible.
    t->catcher->setHitTestable(true);
    // The tutorial owns the catcher, so a strong pointer in the catcher's listener would keep both
    // alive for good.
    std::weak_ptr<addonTutorial> weak = t;
    t->catcher->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        return self ? Value(self->touch(e)) : Value(false);
    });
    t->frameListener_ = platform::runtime().addEventListener("enterFrame", std::shared_ptr<platform::EventListener>(t));
    // The game's own rules: first-run guidance and the later hints.
    if (registersGameRules() && engine().gameRules) t->registerHandlers(engine().gameRules());
    return t;
}

addonTutorial::~addonTutorial() {
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
}

// Returns true to keep a touch from the controls below and false to let it through.
bool addonTutorial::touch(const Value& e) {
    // Sent before the lock is looked at, so rules can listen for presses even while the controls
    // are locked.
    if (e["phase"].toString() == "began")
        platform::runtime().dispatchEvent(
            platform::tbl({{"name", EVT_TOUCH}, {"phase", "began"}, {"x", e["x"]}, {"y", e["y"]}, {"id", e["id"]}}));
    const std::string phase = e["phase"].toString();
    const double id = e["id"].toNumber(0);
    if (phase != "began") {
        // A press under way when a hint locks is the player's: it ends on the control it began on,
        // so a tap that started before the lock is never lost halfway. A finger the lock took at its
        // start stays held to its end, even past the unlock.
        const bool held = heldFingers_.count(id) > 0;
        // The set was read before this erase, so the last event of a held finger is still held
        // while its id becomes free for the next press.
        if (phase == "ended" || phase == "cancelled") heldFingers_.erase(id);
        return held;
    }
    if (!_lockControls) return false;
    // A press on the excluded object passes, edges included: with bounds of 100 to 200, x = 200
    // passes and 201 is held. Its id is not recorded, so the moves and the end of that press pass
    // too.
    if (auto ex = engine().displayOf ? engine().displayOf(_excludeObject) : nullptr) {
        const auto b = ex->contentBounds();
        const double x = e["x"].toNumber(), y = e["y"].toNumber();
        if (x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax) return false;
    }
    heldFingers_.insert(id);
    if (engine().heldPress) engine().heldPress();
    return true;
}

Value addonTutorial::onEvent(const std::string& name, const Value&) {
    if (name != "enterFrame") return {};
    // Rules run before the layers are raised, so groups they touch are put in order within the
    // same frame.
    if (queuePassHooked_) _update();
    auto front = [](const platform::DisplayObjectPtr& o) {
        if (o && !o->isRemoved() && o->parentRaw()) o->toFront();
    };
    // Each toFront goes above the ones before it, so the order of these calls is the stacking
    // order among siblings, with ui topmost.
    front(shelfGroup);
    front(layerA);
    auto app = game::context();
    if (app) {
        front(qvl1000::global("cloudLoad").as<platform::DisplayObject>());
        front(qvl1000::global("trainGroup").as<platform::DisplayObject>());
        if (engine().eggLoadLayer) front(engine().eggLoadLayer());
    }
    front(qvl1000::global("gActivePopups").as<platform::DisplayObject>());
    front(ui);
    return {};
}

// ---- Registration and evaluation ----

void addonTutorial::registerHandlers(const Value& rules) {
    if (!rules.isTable()) return;
    for (size_t i = 1; i <= rules.length(); ++i) {
        const Value rule = rules[static_cast<int>(i)];
        if (!rule.isTable()) continue;
        if (!rule["name"].isString() || rule["name"].str().empty()) {
            Log::error("Tutorial Event Handler must specify a name");
            continue;
        }
        if (rule["event"].isNil()) {
            Log::error("Tutorial Event Handler must specify an event to listen for");
            continue;
        }
        // A single event name becomes a list of one, so the loop below handles both forms.
        if (rule["event"].isString()) rule.set("event", platform::arr({rule["event"]}));
        const Value events = rule["event"];
        for (size_t k = 1; k <= events.length(); ++k) {
            // A rule with three events gets three entries of the same name, each with its own run
            // number, timers and cancel listeners. That is why cancel and reset go through all
            // entries of a name.
            auto entry = std::make_shared<HandlerEntry>();
            entry->handler = rule;
            entry->eventIdx = static_cast<int>(k);
            // Weak, because the tutorial's own list holds the entry.
            entry->engine = std::weak_ptr<addonTutorial>(self());
            platform::runtime().addEventListener(events[static_cast<int>(k)].toString(), std::shared_ptr<platform::EventListener>(entry));
            handlers.push_back(entry);
        }
    }
    queuePassHooked_ = true;
}

void addonTutorial::evaluate(const HandlerEntryPtr& entry, const Value& event) {
    const Value rule = entry->handler;
    const std::string name = entry->name();
    // Without a condition hook no rule runs.
    if (!engine().testConditions || !engine().testConditions(*this, rule, event)) return;
    trace(1, "** TUTORIAL ** All conditions met for action " + name + " on event " + event["name"].toString() + ".");
    if (!rule["priority"].isNil()) {
        trace(1, "** TUTORIAL ** Queuing action " + name);
        _priorityQueue.push_back(entry);
        return;
    }
    // A rule without a priority runs right here, inside the dispatch of its event, and does not
    // wait for an active priority rule.
    runActionForHandler(entry, false);
}

void addonTutorial::_update() {
    // One priority rule is active at a time, and the lowest number wins. Of queued priorities 5, 2
    // and 2, the first 2 runs and the other two are dropped.
    if (!_activePriorityName && !_priorityQueue.empty()) {
        auto queue = _priorityQueue;
        // Equal numbers keep the order they were queued in.
        std::stable_sort(queue.begin(), queue.end(), [](const HandlerEntryPtr& a, const HandlerEntryPtr& b) {
            return a->handler["priority"].toNumber() < b->handler["priority"].toNumber();
        });
        // Set before the run, because a rule with nothing to wait for completes inside
        // runActionForHandler, and complete has to find the name to release it.
        _activePriorityName = queue.front()->name();
        // Entries queued while the chosen rule runs are dropped with the rest.
        _priorityQueue.clear();
        runActionForHandler(queue.front(), false);
    }
    // Rules queued while another priority rule is active are dropped as well, not kept for later.
    if (!_priorityQueue.empty()) _priorityQueue.clear();
}

// ---- Phases ----

void addonTutorial::push(const HandlerEntryPtr& entry) {
    if (!entry) {
        Log::error("Cannot push a nil handler");
        return;
    }
    _handlerStack.push_back(entry);
}

void addonTutorial::pop() {
    // The rule's own functions cannot skip this by throwing, since callRuleFunction catches what
    // they throw.
    if (!_handlerStack.empty()) _handlerStack.pop_back();
}

void addonTutorial::callRuleFunction(const Value& fn, const std::string& what) {
    if (fn.isNil()) return;
    // A function gets the current view, a table goes to the step player. An exception is logged
    // and swallowed, so the run still reaches finishCheck and does not stay open.
    try {
        if (fn.isFunction()) {
            fn.call({currentView()});
        } else if (fn.isTable()) {
            if (engine().playSteps) engine().playSteps(fn);
        }
    } catch (const std::exception& ex) {
        Log::debug("** TUTORIAL ** {} stopped: {}", what, ex.what());
    } catch (...) {
        Log::debug("** TUTORIAL ** {} stopped", what);
    }
}

void addonTutorial::runActionForHandler(const HandlerEntryPtr& entry, bool resume) {
    if (!entry) {
        Log::error("Cannot push a nil handler");
        return;
    }
    // Keeps the tutorial alive to the end of the call, even if a script drops the last outside
    // pointer to it.
    auto keep = self();
    const Value rule = entry->handler;
    const std::string name = entry->name();
    // Each run gets a new number, which createTimer and createTransitionTo copy into their items.
    entry->runId += 1;
    // A copy, because a script could start the same entry again and raise runId before the check
    // at the end.
    const int run = entry->runId;
    push(entry);
    // For a rule named "feed" the key is "feedtime". It is written before the action, so the
    // action already sees this run's time.
    setProgress(name + "time", platform::engine().clock.wallSeconds());
    trace(1, "** TUTORIAL ** Executing action " + name + " #" + std::to_string(run));
    if (!rule["cancelEvent"].isNil()) {
        if (rule["cancelEvent"].isString()) rule.set("cancelEvent", platform::arr({rule["cancelEvent"]}));
        // An entry started again before it finished still has its cancel listeners; adding more
        // would cancel it once for each set.
        if (entry->cancelListeners.empty()) {
            const Value events = rule["cancelEvent"];
            std::weak_ptr<addonTutorial> weak = keep;
            for (size_t i = 1; i <= events.length(); ++i)
                entry->cancelListeners.push_back(platform::runtime().addEventListener(
                    events[static_cast<int>(i)].toString(), [weak, name, entry](const Value&) -> Value {
                        auto self = weak.lock();
                        if (!self) return {};
                        trace(1, "** TUTORIAL ** Cancelling action " + name + " #" + std::to_string(entry->runId));
                        self->cancel(name);
                        return {};
                    }));
        }
    }
    entry->isFinished = false;
    // A resumed rule runs its resumeScript first and then its normal action as well.
    if (resume) callRuleFunction(rule["resumeScript"], name + ".resumeScript");
    callRuleFunction(rule["action"], name + ".action");
    if (rule["script"].isString()) {
        // Remembers this rule as the script's current step, which resumeScript reads back.
        const std::string script = rule["script"].str();
        setProgress("script." + script, name);
        trace(1, "** TUTORIAL ** Setting script progress for \"" + script + "\" to \"" + name + "\"");
    }
    if (rule["tutorial"] == Value(true))
        if (auto app = game::context()) app->AT("tutorialstep", platform::tbl({{"step", name}}));
    // Done while the entry is still on the stack. An action that made no timer or tween goes
    // through its finished script and completion before this call returns.
    finishCheck(entry, run);
    pop();
}

void addonTutorial::runFinishedForHandler(const HandlerEntryPtr& entry) {
    if (!entry) {
        Log::error("Cannot push a nil handler");
        return;
    }
    auto keep = self();
    const std::string name = entry->name();
    push(entry);
    trace(1, "** TUTORIAL ** Executing finished " + name + " #" + std::to_string(entry->runId));
    // The cancel listeners go and isFinished is set before the script runs, so a cancel event sent
    // by the finished script does not cancel the entry again.
    for (auto id : entry->cancelListeners) platform::runtime().removeEventListener(id);
    entry->cancelListeners.clear();
    entry->isFinished = true;
    callRuleFunction(entry->handler["finished"], name + ".finished");
    // The finished script may start timers of its own; completion then waits until the last of
    // them calls removeItem.
    finishCheck(entry, entry->runId);
    pop();
}

// Called after the action, after the finished script and whenever a timer or tween ends. With two
// timers in the action, the first to end finds the other pending and returns; the second starts
// the finished script, and if that adds nothing, complete follows.
void addonTutorial::finishCheck(const HandlerEntryPtr& entry, int run) {
    if (entry->pendingOf(run)) return;
    if (entry->isFinished == false) {
        runFinishedForHandler(entry);
        return;
    }
    if (entry->isFinished == true) complete(entry);
}

void addonTutorial::complete(const HandlerEntryPtr& entry) {
    const std::string name = entry->name();
    // The counter only grows: a rule completed twice before goes from 2 to 3 under its name plus
    // "completed".
    setProgress(name + "completed", progressOf(name + "completed") + 1);
    trace(1, "** TUTORIAL ** Finishing action " + name + " #" + std::to_string(entry->runId));
    // The event carries the rule's name, so another rule can follow on by listening for it. The
    // trigger fields are cleared afterwards and can still be read by those listeners.
    platform::runtime().dispatchEvent(platform::tbl({{"name", name}}));
    for (const char* f : {"_triggerEgg", "_triggerItem", "_triggerX", "_triggerY"}) entry->handler.set(f, Value());
    if (_activePriorityName && *_activePriorityName == name) _activePriorityName.reset();
}

// ---- Timers and tweens ----

void addonTutorial::removeItem(const HandlerEntryPtr& entry, const RuleItemPtr& item, bool tween) {
    auto& list = tween ? entry->transitions : entry->timers;
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;  // cancel or reset dropped it: no check
    *it = list.back();
    // The last item has been copied into the gap, so dropping the tail removes the ended one. The
    // list loses its order, which nothing here depends on.
    list.pop_back();
    finishCheck(entry, item->runId);
}

platform::TimerHandle addonTutorial::createTimer(double delayMs, std::function<void()> fn, const std::string& caller) {
    // The new timer belongs to the rule whose script is running. Outside such a script there is no
    // owner, and the caller gets null.
    auto entry = activeHandler();
    if (!entry) {
        Log::error(kNoActiveHandler);
        return nullptr;
    }
    auto item = std::make_shared<RuleItem>();
    item->runId = entry->runId;
    item->caller = caller.empty() ? "<unknown>()" : caller;
    std::weak_ptr<addonTutorial> weak = self();
    std::weak_ptr<HandlerEntry> wentry = entry;
    const std::string label = "  [" + entry->name() + " #" + std::to_string(item->runId) + "] " + item->caller;
    trace(2, label + " createTimer()");
    // The handle holds the callback, so the callback holds the item weakly.
    std::weak_ptr<RuleItem> witem = item;
    // A delay of 0 or below is raised to 1 ms.
    item->timer = platform::engine().timers.performWithDelay(std::max(1.0, delayMs), [weak, wentry, witem, fn, label](const Value&) {
        trace(2, label + " onTimer()");
        auto it = witem.lock();
        if (it) it->state = "running";
        // Verbs called from here find no active entry, as they must.
        if (fn) fn();
        if (it) it->state = "completed";
        // Removal comes after fn, so the timer counts as pending while its function runs. If fn
        // cancels the rule, the item is already gone and removeItem does nothing.
        auto self = weak.lock();
        auto e = wentry.lock();
        if (self && e && it) self->removeItem(e, it, false);
    });
    entry->timers.push_back(item);
    return item->timer;
}

// Works like createTimer, but wraps the caller's onStart and onComplete, so the bookkeeping is
// done and the caller's functions still run.
platform::TransitionHandle addonTutorial::createTransitionTo(const platform::TweenablePtr& target, platform::TweenProps props,
                                                             platform::TransitionOptions opts, const std::string& caller) {
    auto entry = activeHandler();
    if (!entry) {
        Log::error(kNoActiveHandler);
        return nullptr;
    }
    auto item = std::make_shared<RuleItem>();
    item->runId = entry->runId;
    item->caller = caller.empty() ? "<unknown>()" : caller;
    const std::string label = "  [" + entry->name() + " #" + std::to_string(item->runId) + "] " + item->caller;
    trace(2, label + " createTransitionTo()");
    std::weak_ptr<addonTutorial> weak = self();
    std::weak_ptr<HandlerEntry> wentry = entry;
    std::weak_ptr<RuleItem> witem = item;
    // Copied before opts.onStart is replaced, or the caller's function would be lost. The same
    // goes for onComplete below.
    auto onStart = opts.onStart;
    opts.onStart = [witem, onStart, label](const platform::TweenablePtr& t) {
        trace(2, label + " onStart()");
        if (auto it = witem.lock()) it->state = "running";
        if (onStart) onStart(t);
    };
    auto onComplete = opts.onComplete;
    opts.onComplete = [weak, wentry, witem, onComplete, label](const platform::TweenablePtr& t) {
        trace(2, label + " onComplete()");
        auto it = witem.lock();
        if (it) it->state = "completed";
        if (onComplete) onComplete(t);
        auto self = weak.lock();
        auto e = wentry.lock();
        if (self && e && it) self->removeItem(e, it, true);
    };
    item->tween = platform::engine().transitions.to(target, std::move(props), std::move(opts));
    // Without a tween nothing is recorded; an item that can never complete would keep the rule
    // pending.
    if (!item->tween) return nullptr;
    entry->transitions.push_back(item);
    return item->tween;
}

// ---- Cancel, reset, scripts ----

namespace {

// Returns how many waits were really stopped, which cancel uses to decide whether the rule was
// waiting at all. A timer counts only if its cancel succeeds, a tween whenever it has a handle.
int dropAll(HandlerEntry& e) {
    int n = 0;
    // The lists are emptied before the cancelling starts, so a callback arriving meanwhile finds
    // its item gone and triggers no finish check.
    auto timers = std::move(e.timers);
    auto tweens = std::move(e.transitions);
    e.timers.clear();
    e.transitions.clear();
    for (auto& t : timers)
        if (t->timer && platform::engine().timers.cancel(t->timer)) ++n;
    for (auto& t : tweens)
        if (t->tween) {
            ++n;
            platform::engine().transitions.cancel(t->tween);
        }
    return n;
}

}  // namespace

void addonTutorial::cancel(const std::string& name) {
    if (name.empty()) {
        Log::error("Must specify a handler name");
        return;
    }
    auto keep = self();
    // A copy, because a finished script may register rules and so move the list during the loop.
    const auto all = handlers;
    for (const auto& e : all) {
        if (e->name() != name || e->isFinished == true) continue;
        // Cancelling a waiting rule ends it early and does not erase it: the finished script runs
        // and the completion is counted. An entry with nothing waiting only loses its trigger
        // fields.
        if (dropAll(*e) > 0) runFinishedForHandler(e);
        for (const char* f : {"_triggerEgg", "_triggerItem", "_triggerX", "_triggerY"}) e->handler.set(f, Value());
    }
}

void addonTutorial::sceneLeftByBackKey() {
    auto app = game::context();
    auto user = app && app->manager ? app->manager->currentuser : nullptr;
    // Without a user, or once the first-run tutorial is done, the back key leaves rules and hints
    // alone.
    if (!user || user->sess("tutAll") == Value("done")) return;
    cancelWaiting(true);
    hideShown();
}

void addonTutorial::leftForDevView() {
    // Cancelling comes first because it runs finished scripts; what those show or lock is then
    // hidden and unlocked by the next two calls.
    cancelWaiting(false);
    hideShown();
    unlockControls();
}

void addonTutorial::cancelWaiting(bool firstRunOnly) {
    auto keep = self();
    // Names are gathered before anything is cancelled, since cancel may change the list. Each name
    // is kept once, because cancel(name) already covers all entries of that name.
    std::vector<std::string> waiting;
    for (const auto& e : handlers)
        if ((!firstRunOnly || e->handler["tutorial"] == Value(true)) && e->isFinished == false &&
            (!e->timers.empty() || !e->transitions.empty()) &&
            std::find(waiting.begin(), waiting.end(), e->name()) == waiting.end())
            waiting.push_back(e->name());
    for (const auto& name : waiting) cancel(name);
}

void addonTutorial::hideShown() {
    auto app = game::context();
    if (!engine().shownObjects || !engine().displayOf) return;
    for (const auto& thing : engine().shownObjects()) {
        auto d = engine().displayOf(thing);
        if (!d) continue;
        // Tracking is stopped first, or a later frame could write tracked properties onto the
        // hidden object again.
        if (app && app->tracking) app->tracking->remove(d);
        d->setAlpha(0);
        d->setVisible(false);
    }
}

void addonTutorial::reset(const std::string& name) {
    if (name.empty()) {
        Log::error("Must specify a handler name");
        return;
    }
    auto keep = self();
    const auto all = handlers;
    for (const auto& e : all) {
        if (e->name() != name || (e->timers.empty() && e->transitions.empty())) continue;
        // Unlike cancel, this drops the waits without running the finished script or counting a
        // completion.
        dropAll(*e);
        const Value r = e->handler;
        // Rebuilds the triggering event from the fields saved on the rule. The conditions are
        // tested again, so the rule starts over only if they still hold.
        Value event = platform::tbl({{"egg", r["_triggerEgg"]}, {"item", r["_triggerItem"]}, {"x", r["_triggerX"]}, {"y", r["_triggerY"]}});
        evaluate(e, event);
    }
}

void addonTutorial::resumeScript(const std::string& script) {
    if (script.empty()) {
        Log::error("Must specify a script to resume.");
        return;
    }
    auto app = game::context();
    if (!app || !app->manager) return;
    // If "script.intro" holds "feed", resuming "intro" runs the rule "feed". With nothing stored,
    // the call ends quietly.
    const Value step = app->manager->getLSItem("script." + script);
    if (!step.isString()) return;
    for (const auto& e : handlers)
        if (e->name() == step.str()) {
            const HandlerEntryPtr held = e;  // the run may register rules and move the list
            // Starts the rule directly, past its conditions and the priority queue, and only for
            // the first entry of that name.
            runActionForHandler(held, true);
            return;
        }
}

void addonTutorial::completeScript(const std::string& script) {
    if (script.empty()) {
        Log::error("Must specify a script to complete.");
        return;
    }
    // With nil stored, resumeScript no longer finds a step.
    setProgress("script." + script, Value());
}

// ---- Control lock ----

void addonTutorial::lockControls(const Value& exclude) {
    // Only the first lock saves what disable() reports. A second one would overwrite that with the
    // answer of gestures already switched off, and unlockControls could not restore them.
    if (!_lockControls) {
        if (auto* view = widgets::currentGestureView()) {
            if (auto* z = view->pinchZoom()) {
                wasPinchEnabled = z->disable();
                Log::debug("addonTutorial disabled pinchZoom!");
            }
            if (auto* s = view->subviewPinch()) {
                wasPGestEnabled = s->disable();
                Log::debug("addonTutorial disabled pgest!");
            }
        }
    } else {
        Log::debug("addonTutorial called lockControls when _lockControls = true already, ignoring pinch part!");
    }
    _lockControls = true;
    // Replaced on every call, so locking again is a way to change which object stays usable.
    _excludeObject = exclude;
}

void addonTutorial::unlockControls() {
    if (_lockControls) {
        if (auto* view = widgets::currentGestureView()) {
            // Switched on again only if the lock switched it off; a gesture that was already off
            // stays off.
            if (auto* z = view->pinchZoom(); z && wasPinchEnabled) {
                z->enable();
                wasPinchEnabled = false;
                Log::debug("addonTutorial enabled pinchZoom!");
            }
            if (auto* s = view->subviewPinch(); s && wasPGestEnabled) {
                s->enable();
                wasPGestEnabled = false;
                Log::debug("addonTutorial enabled pgest!");
            }
        }
    } else {
        Log::debug("addonTutorial called unlockControls when _lockControls = false already, ignoring pinch part!");
    }
    _lockControls = false;
    _excludeObject = Value();
}

// ---- Text pool ----

platform::TextObjectPtr addonTutorial::acquireTextbox(const Value& options) {
    const std::string font = options["font"].toString("AndesExtraBold");
    const Value colour = options["fontColor"].isTable() ? options["fontColor"] : platform::arr({0.243, 0.192, 0.467});
    const double size = options["fontSize"].toNumber(35);
    const std::string text = options["text"].toString("");
    auto paint = [&](const platform::TextObjectPtr& t) {
        t->setFillColor(colour[1].toNumber(), colour[2].toNumber(), colour[3].toNumber(), colour[4].toNumber(1));
    };
    // Pools are kept per font, so a reused box never needs its font changed.
    auto& pool = _textboxes[font];
    if (!pool.empty()) {
        auto t = pool.back();
        pool.pop_back();
        // Only size, text and colour are set anew. Position and other settings stay as the last
        // user left them, so the caller has to set these before showing the box.
        t->setSize(size);
        t->setText(text);
        paint(t);
        t->setVisible(false);
        t->toFront();
        return t;
    }
    platform::TextOptions o;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    auto t = platform::display::newText(ui, o);
    paint(t);
    // releaseTextbox reads this to find the right pool.
    t->userData().set("_font", font);
    t->setVisible(false);
    t->toFront();
    return t;
}

// Hides the box and makes it available again. Release it once and stop using it: a box put in
// twice would be handed to two callers.
void addonTutorial::releaseTextbox(const platform::TextObjectPtr& text) {
    if (!text) return;
    text->setVisible(false);
    _textboxes[text->userData()["_font"].toString("AndesExtraBold")].push_back(text);
}

void addonTutorial::destroy() {
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
    // Cleared so that the destructor does not remove the listener a second time.
    frameListener_ = 0;
    for (const auto& e : handlers)
        for (auto id : e->cancelListeners) platform::runtime().removeEventListener(id);
    // From here on HandlerEntry::onEvent no longer finds its entry in the list, so late events do
    // nothing.
    handlers.clear();
    // The ring lets go of itself only when its own group is removed, not an ancestor.
    if (engine().releaseObjects) engine().releaseObjects();
    if (layerA) layerA->removeSelf();
    if (ui) ui->removeSelf();
    if (shelfGroup) shelfGroup->removeSelf();
}

}  // namespace addons
