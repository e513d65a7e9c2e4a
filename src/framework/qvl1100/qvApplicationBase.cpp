/*
 * Runs an application: it sets up global state and display groups, works through a list of entry
 * views, updates the objects of a frame and switches views through transitions. The timer set by
 * begin leads to startEntry and nextSplash, which pass view paths to gotoView. gotoView keeps the
 * transition it starts in running_ until onTransitionDone destroys it. Meanwhile view, the object
 * that frames update, is the transition, while currentView is the view navigated to. "PREV" and
 * the return from a failed view both read the history. Listeners hold weak pointers, so they do
 * not keep the application alive.
 */
#include "framework/qvl1100/qvApplicationBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/native/device.h"
#include "platform/render/scene.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"

namespace qvl1100 {

using platform::Table;
using platform::tbl;
using platform::Value;
using qvl1000::qvTransitionBase;
using qvl1000::qvUpdater;
using qvl1000::qvViewBase;
namespace opt = qvl1000::opt;

namespace {

std::weak_ptr<qvApplicationBase> weakOf(qvApplicationBase& app) {
    return std::static_pointer_cast<qvApplicationBase>(app.shared_from_this());
}

}  // namespace

std::shared_ptr<qvApplicationBase> APP() { return qvl1000::global("APP").as<qvApplicationBase>(); }

// One slot for the whole program, made on first use and handed out by reference so that a caller
// can store a function in it. While it is empty, the debug bar shows 0 for texture memory.
std::function<double()>& qvApplicationBase::textureMemory() {
    static std::function<double()> f;
    return f;
}

void qvApplicationBase::init(const Value& options) {
    qvl1000::appshared::registerFrameworkClasses();
    auto self = std::static_pointer_cast<qvApplicationBase>(shared_from_this());

    // 1-3: flags, the global, environment and logger level, globals.
    initd = true;
    addons = Value(Table::make());
    qvl1000::setGlobal("APP", Value(self));
    env = ENV_LIVE;
    opt::number(options, "env", env);
    if (auto level = Log::levelForEnvironment(env)) Log::debugLevel = *level;
    qvl1000::appshared::publishGlobals(options.get("globals"));

    // 4-6: updaters, the sprite (group ui), the view group.
    updaters.clear();
    // The sprite has to be set up first, because its group() is the parent of the uui group that
    // views and transitions are put into.
    qvSpriteBase::init(options);
    uui = platform::display::newGroup(group());
    uui->name = "uui";

    // 7: the debug bar in development.
    if (env >= ENV_DEV && !opt::isTrue(options, "hideDebugbar")) createDebugBar();

    // 8: the default transition.
    qvl1000::appshared::chooseDefaultTransition(options.get("defaultTransition"), uui, defaultTransition,
                                                defaultTransitionArgs);
    Log::debug("Default transition: \"{}\" with {}", defaultTransition, defaultTransitionArgs);

    // 9-10: status bar, addons.
    if (!opt::isTrue(options, "hideStatusBar")) platform::native::device().setStatusBarHidden(true);
    qvl1000::appshared::applyAddonList(options.get("addons"), self, false);

    // 11-14: entry list, listeners, history.
    entry = platform::arr({});
    if (!options.get("entry").isNil()) entry.table()->append(options.get("entry"));
    std::weak_ptr<qvApplicationBase> weak = self;
    auto& events = platform::runtime();
    if (systemListener_) events.removeEventListener(systemListener_);
    systemListener_ = events.addEventListener("system", [weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onSystemEvent(e);
        return {};
    });
    if (orientationListener_) events.removeEventListener(orientationListener_);
    orientationListener_ = events.addEventListener("orientation", [weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onOrientation(e);
        return {};
    });
    history.clear();

    // 15: splash entries, outside development or when forced.
    Value splash = options.get("splash");
    if ((env < ENV_DEV || opt::isTrue(options, "forceSplash")) && (splash.isString() || splash.isTable())) {
        // The caller's splash table is copied, as append would otherwise add the entry to it. A
        // splash of {"s1", "s2"} with the entry "main" gives {"s1", "s2", "main"}, which
        // nextSplash takes from the front.
        auto list = splash.isString() ? Table::array({splash}) : splash.table()->shallowCopy();
        list->setLookupRecord(nullptr);
        list->append(options.get("entry"));
        entry = Value(list);
    }

    if (!opt::isTrue(options, "delaybegin")) begin();

    // Made after the platform reported its start (a runner that starts the engine first): the
    // report was missed, so take it now, or no frame would ever reach the application.
    auto& engine = platform::engine();
    if (engine.started() && !engine.exited()) onSystemEvent(tbl({{"name", "system"}, {"type", "applicationStart"}}));
}

// ---- Entry list ----

void qvApplicationBase::begin(double delayMs) {
    std::weak_ptr<qvApplicationBase> weak = weakOf(*this);
    beginTimer_ = platform::engine().timers.performWithDelay(delayMs, [weak](const Value&) {
        if (auto app = weak.lock()) app->startEntry();
    });
}

void qvApplicationBase::startEntry() {
    if (state.name == "run" || destroyed()) return;
    state.name = "run";
    if (!entry.isTable() || entry.length() == 0) {
        error("No entry point!");
        return;
    }
    nextSplash();
}

void qvApplicationBase::nextSplash() {
    if (!entry.isTable()) return;
    auto list = entry.table();
    if (list->length() == 0) {
        entry = Value();
        return;
    }
    if (list->length() == 1) {
        Value only = list->get(1);
        entry = Value();  // later "NEXT" requests do nothing
        if (!only.isString()) {
            Log::error("Entry list: the last entry is a {}, not a view path", only.typeName());
            return;
        }
        gotoView(only.str());
        return;
    }
    // A table straight after a path holds that path's options. For {"a", {x = 1}, "b"} the first
    // call enters "a" with {x = 1} and leaves {"b"}; the next call takes the single-entry branch
    // above and enters "b".
    Value path = list->remove(1);
    Value options = list->get(1).isTable() ? list->remove(1) : Value(Table::make());
    // Emptied before gotoView runs, because the view entered there may itself ask for "NEXT".
    if (list->length() == 0) entry = Value();
    if (!path.isString()) {
        Log::error("Entry list: expected a view path, found a {}", path.typeName());
        return;
    }
    gotoView(path.str(), options, options.get("transition"));
}

// ---- Frames ----

void qvApplicationBase::registerFrameListener() {
    auto& frames = platform::engine().frames;
    // Registering again replaces the old listener; with two of them each frame would run frameStep
    // twice, the second time with a difference of 0.
    if (frameListener_) frames.removeListener(frameListener_);
    std::weak_ptr<qvApplicationBase> weak = weakOf(*this);
    frameListener_ = frames.addListener([weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onUpdate(e);
        return {};
    });
}

void qvApplicationBase::onUpdate(const Value& frameEvent) { frameStep(frameEvent.get("time").toNumber()); }

std::string qvApplicationBase::debugText(double avgMs, double memKb, double textureBytes) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "DT: %2.1fms  MEM:%6.1fKb  VMEM:%6.3fMb", avgMs, memKb, textureBytes / 1048576.0);
    return buf;
}

std::string qvApplicationBase::costText(const platform::render::FrameCost& cost) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "CPU:%5.1fms  DRAWN:%3.0f%%  HIDDEN:%d", cost.cpuMs, cost.drawnShare * 100,
                  cost.covered);
    return buf;
}

void qvApplicationBase::frameStep(double frameTime) {
    if (suspended) return;
    idiff = frameTime - time;
    fdiff = idiff / 1000;
    // gtime stands still while the game is paused, but time, idiff and the updates below go on.
    // With frames at 1000 and 1016, idiff is 16 and fdiff 0.016.
    if (!gpause) gtime += idiff;
    if (dbgt) {
        fpst.push_back(idiff);
        if (fpst.size() > kFrameTimes) fpst.erase(fpst.begin());
        // The text is rebuilt when the frame time enters a new interval of kDebugTextMs, not on
        // each frame. If the interval were 500, a step from 990 to 1006 would go from interval 1
        // to 2 and refresh it.
        if (std::floor(frameTime / kDebugTextMs) != std::floor(time / kDebugTextMs)) {
            double sum = 0;
            for (double d : fpst) sum += d;
            auto& tex = textureMemory();
            std::string text = debugText(sum / static_cast<double>(fpst.size()), qvl1000::appshared::memoryInUseKb(),
                                         tex ? tex() : 0);
            if (const auto& cost = platform::render::frameCost(); cost.frames > 0) text += "\n" + costText(cost);
            dbgt->setText(text);
        }
    }
    time = frameTime;
    if (view) {
        auto target = view;  // a view may switch views from its update
        target->update();
    }
    update();
    // By position over the live list: updaters added now are updated in this pass; removing one
    // moves the later ones up (removed updaters are kept alive until the pass ends).
    passing_ = true;
    for (size_t i = 0; i < updaters.size(); ++i) updaters[i]->update();
    passing_ = false;
    removedInPass_.clear();
}

// ---- Updaters ----

int qvApplicationBase::addUpdater(const std::shared_ptr<qvUpdater>& obj) {
    // The result is the 1-based position of the new updater, or 0 when it is null or already
    // listed, so adding one twice does not make it run twice in a pass.
    if (!obj) return 0;
    for (const auto& u : updaters)
        if (u == obj) return 0;
    updaters.push_back(obj);
    return static_cast<int>(updaters.size());
}

std::shared_ptr<qvUpdater> qvApplicationBase::removeUpdater(const std::shared_ptr<qvUpdater>& obj) {
    for (size_t i = updaters.size(); i-- > 0;) {
        if (updaters[i] != obj) continue;
        if (passing_) removedInPass_.push_back(updaters[i]);
        updaters.erase(updaters.begin() + static_cast<long>(i));
        break;
    }
    return obj;
}

std::shared_ptr<qvUpdater> qvApplicationBase::removeUpdaterByIdx(int position) {
    // Positions count from 1, as addUpdater returns them, and shift down by one when an earlier
    // updater is removed.
    if (position < 1 || position > static_cast<int>(updaters.size())) return nullptr;
    auto obj = updaters[static_cast<size_t>(position - 1)];
    if (passing_) removedInPass_.push_back(obj);
    updaters.erase(updaters.begin() + (position - 1));
    return obj;
}

// ---- Clock, suspend and resume ----

void qvApplicationBase::pauseGame() { gpause = true; }

void qvApplicationBase::unpauseGame() {
    // Frames that came while suspended did not move time, so it is set to the clock here;
    // otherwise the first idiff would span the whole break and gtime would jump by it.
    time = platform::engine().clock.platformMs();
    gpause = false;
}

void qvApplicationBase::resetGTimer() { gtime = 1; }

void qvApplicationBase::suspendApp() {
    // Repeated suspend events stop here, so onSuspendApp runs once per suspension. resumeApp has
    // the matching guard.
    if (suspended) return;
    suspended = true;
    pauseGame();
    onSuspendApp();
}

void qvApplicationBase::resumeApp() {
    if (!suspended) return;
    suspended = false;
    unpauseGame();
    onResumeApp();
}

void qvApplicationBase::onSystemEvent(const Value& event) {
    Log::debug("> System event: {}, {}", event.get("name"), event.get("type"));
    std::string type = event.get("type").str();
    if (type == "applicationStart") {
        registerFrameListener();
        time = platform::engine().clock.platformMs();
        startApp();
    } else if (type == "applicationSuspend") {
        suspendApp();
    } else if (type == "applicationResume") {
        resumeApp();
    } else if (type == "applicationExit") {
        destroy();
    }
}

void qvApplicationBase::onOrientation(const Value& event) { orientation = event.get("type").str(); }

// ---- Debug bar ----

void qvApplicationBase::createDebugBar() {
    // Two lines: the frame times, and where a window draws, what a frame costs.
    dbgt = qvl1000::qvDebugTextBar::create(tbl({{"width", 440}, {"height", 60}, {"x", AS().width - 450}, {"y", 5}}));
    fpst.clear();
}

void qvApplicationBase::addDebugBar() {
    if (!dbgt) createDebugBar();
}

void qvApplicationBase::removeDebugBar() {
    if (!dbgt) return;
    dbgt->destroy();
    dbgt.reset();
    fpst.clear();
}

void qvApplicationBase::toggleDebugBar() {
    if (dbgt) removeDebugBar();
    else addDebugBar();
}

// ---- Errors and exit ----

void qvApplicationBase::error(const Value& message, const platform::Args& args) {
    // Frames stop before the error is logged and passed to the engine, so no further frameStep
    // follows through this listener.
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    frameListener_ = 0;
    Log::log(Log::LEVEL_FATAL, Log::LOG_KEY, message, args);
    platform::engine().fail(message.toString(message.describe()));
}

void qvApplicationBase::teardown() {
    isExiting = true;
    auto& events = platform::runtime();
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    if (systemListener_) events.removeEventListener(systemListener_);
    if (orientationListener_) events.removeEventListener(orientationListener_);
    frameListener_ = systemListener_ = orientationListener_ = 0;
    if (beginTimer_) platform::engine().timers.cancel(beginTimer_);
    removeDebugBar();  // it sits on the stage, outside ui
    qvSpriteBase::teardown();
    running_.clear();
}

// ---- Navigation ----

namespace {

// A view module can be built when the module table gives it a factory. A module that cannot be
// loaded was logged by the loader; err says why otherwise (to be logged by the caller).
bool viewAvailable(const std::string& path, std::string& err) {
    std::string loadError;
    Value mod = platform::modules().require(path, &loadError);
    if (mod.get("new").isFunction()) return true;
    if (!mod.isNil()) err = "the module makes no objects";
    return false;
}

}  // namespace

bool qvApplicationBase::canEnter(const std::string& path, std::string* err) {
    std::string why;
    const bool ok = viewAvailable(path, why);
    if (err) *err = why;
    return ok;
}

void qvApplicationBase::gotoView(const std::string& name, Value options, Value transition, bool nohistory) {
    if (destroyed()) return;  // the view group is gone with the application
    if (name == "NEXT") {
        nextSplash();
        return;
    }
    if (name == "PREV") {
        if (history.size() <= 1) {
            Log::console("PREV(2): no history to go back to...");
            return;
        }
        // The entries go only once the previous view is entered: a failed return leaves the
        // player where they were, with their way back.
        const auto kept = history;
        const auto keptView = currentView;
        // The current entry goes first, then further ones with the same path below it: from {A, B,
        // B} with lastView B, only A is left.
        history.pop_back();
        while (!history.empty() && history.back().path == lastView) history.pop_back();
        if (history.empty()) {
            Log::console("PREV(1): no history to go back to...");
            history = kept;
            return;
        }
        HistoryEntry top = history.back();
        // Options or a transition given with "PREV" win over those stored in the entry. nohistory
        // is true because the entry already stands at the top.
        gotoView(top.path, options.isTable() ? options : top.options, transition.truthy() ? transition : top.transition,
                 true);
        // An unchanged currentView means that the return did not happen or will be undone when the
        // transition ends, so the entry of the view being left is put back.
        if (currentView == keptView) history = kept;
        return;
    }

    std::string err;
    if (!viewAvailable(name, err)) {
        if (!err.empty()) Log::error("gotoView: cannot enter \"{}\": {}", name, err);
        return;
    }
    if (!options.isTable()) options = Value(Table::make());
    options.set("parent", Value(uui));

    std::string tpath = defaultTransition;
    Value targs = defaultTransitionArgs;
    // A string names the transition and keeps the default arguments; a table is {path, arguments},
    // where missing arguments become an empty table. Otherwise both defaults apply.
    if (transition.isString()) {
        tpath = transition.str();
    } else if (transition.isTable()) {
        tpath = transition.get(1).str();
        targs = transition.get(2).isTable() ? transition.get(2) : Value(Table::make());
        targs.set("parent", Value(uui));
    }
    if (!targs.isTable()) targs = Value(Table::make());

    targs.set("vout", currentView ? Value(currentView) : Value());
    targs.set("vin", name);
    targs.set("vinargs", options);
    // Called after the run, or when no transition could be made, so that the argument table does
    // not go on holding the old view and the new view's options.
    auto clearArgs = [&] {
        targs.set("vout", Value());
        targs.set("vin", Value());
        targs.set("vinargs", Value());
    };
    auto t = qvl1000::classes().createAs<qvTransitionBase>(tpath, targs);
    if (!t) {
        clearArgs();
        Log::error("gotoView: cannot make the transition \"{}\" to \"{}\"", tpath, name);
        return;
    }

    lastView = name;
    // Entering the path already on top adds no second entry. This comes after the transition was
    // made, so a failure above leaves the history as it was.
    if (!nohistory && (history.empty() || history.back().path != name)) history.push_back({name, options, transition});

    std::weak_ptr<qvApplicationBase> weak = weakOf(*this);
    Running r{t, 0};
    if (t->ui)
        r.doneListener = t->ui->addEventListener(qvTransitionBase::DONE_EVENT, [weak](const Value& e) -> Value {
            if (auto app = weak.lock()) app->onTransitionDone(e);
            return {};
        });
    // The listener and this record must exist before run, since the transition can finish inside
    // it and onTransitionDone looks the record up.
    running_.push_back(r);
    const auto previousView = currentView;
    const auto previousLast = lastView;
    const auto previousUpdated = view;
    view = t;
    auto made = t->run();
    clearArgs();
    // A transition may end inside run (a break transition whose old view stops at once); when its
    // new view could not be made, the view left was entered again meanwhile.
    const bool ended = std::none_of(running_.begin(), running_.end(), [&t](const Running& x) { return x.transition == t; });
    // If the transition ended inside run without a new view, onTransitionDone may already have set
    // currentView by entering an older view, and a null result must not overwrite that.
    if (made || !ended) currentView = made;
    if (!ended && t->buildFailed && previousView) {
        // The new view could not be built (logged) and the old one is going: the old one is entered
        // again once the transition ends; until then the player stays where they were.
        if (!nohistory && !history.empty() && history.back().path == name) history.pop_back();
        lastView = previousLast;
        currentView = previousView;
        view = previousUpdated;
        // Kept only as an address to compare with in onTransitionDone, where it tells that the
        // failed entry was already dealt with here.
        rebuildOnDone_ = t.get();
    }
}

void qvApplicationBase::onTransitionDone(const Value& report) {
    auto t = report.get("transition").as<qvTransitionBase>();
    if (!t) {
        if (auto target = report.get("target").as<platform::DisplayObject>())
            t = std::dynamic_pointer_cast<qvTransitionBase>(qvl1000::ownerOf(*target));
    }
    view = report.get("view").as<qvViewBase>();
    // A new view that could not be made: at once (its entry is gone already) or once the old view
    // was off (a break transition: its entry goes now).
    const bool rebuild = t && t->buildFailed;
    // With history {A, B} and B failing inside run, B is removed, and A becomes lastView and is
    // entered again below. When rebuildOnDone_ matches, gotoView has already seen to the entry, so
    // this step is left out.
    if (rebuild && t.get() != rebuildOnDone_ && history.size() > 1 && history.back().path == t->vinPath) {
        history.pop_back();
        lastView = history.back().path;
    }
    if (t && t.get() == rebuildOnDone_) rebuildOnDone_ = nullptr;
    bool found = false;
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->transition != t) continue;
        // A copy, because erase ends the stored record while the transition is still needed for
        // taking off its listener and for destroy.
        Running r = *it;
        running_.erase(it);
        if (r.transition->ui && r.doneListener) r.transition->ui->removeEventListener(r.doneListener);
        r.transition->destroy();
        found = true;
        break;
    }
    if (!found && t) t->destroy();
    if (rebuild && !history.empty()) {
        HistoryEntry top = history.back();
        // With currentView null, gotoView passes no vout, so the transition that brings the
        // earlier view back starts without an old view.
        currentView = nullptr;
        gotoView(top.path, top.options, top.transition, true);
    }
}

std::optional<std::string> qvApplicationBase::getTopViewInStack(int offset, bool strip) const {
    // Offset 0 is the top and -1 the entry below it: with 3 entries, -1 gives position 2, index 1.
    // A positive offset is out of range. strip turns "views.menu.main" into "main".
    long pos = static_cast<long>(history.size()) + offset;
    if (pos < 1 || pos > static_cast<long>(history.size())) return std::nullopt;
    const std::string& path = history[static_cast<size_t>(pos - 1)].path;
    if (!strip) return path;
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

bool qvApplicationBase::isViewInStack(std::string_view text) const {
    // A part of a path is enough: "menu" matches "views.menuMain". An empty text matches as soon
    // as the history has an entry.
    for (const auto& e : history)
        if (e.path.find(text) != std::string::npos) return true;
    return false;
}

void qvApplicationBase::insertViewAtIndex(const std::string& path, int position, const Value& options) {
    // The new entry goes before the one now at position, counted from 1, so it cannot be added on
    // top: with 2 entries, 2 puts it between them and 3 is refused.
    if (path.empty() || position < 1 || position > static_cast<int>(history.size())) return;
    Value copy = options.isTable() ? Value(options.table()->shallowCopy()) : Value(Table::make());
    history.insert(history.begin() + (position - 1), HistoryEntry{path, copy, Value()});
}

int qvApplicationBase::getViewIndexByName(const std::string& path) const {
    // Compares the whole path and gives the lowest position that fits, counted from 1 as
    // insertViewAtIndex expects, or -1 when none does.
    for (size_t i = 0; i < history.size(); ++i)
        if (history[i].path == path) return static_cast<int>(i + 1);
    return -1;
}

std::optional<std::string> qvApplicationBase::getCurrentViewName() const {
    if (!currentView) return std::nullopt;
    return currentView->name;
}

}  // namespace qvl1100
