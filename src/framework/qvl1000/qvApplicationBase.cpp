/*
 * Drives the application from start-up through its views. init prepares the globals, the view
 * group and the addons, then enters the entry list; from then on a frame listener steps the clock
 * and updates whatever `view` holds. gotoView wraps each change in a transition, which stands in
 * `view` until its done event reaches onTransitionDone and the reported view takes over. The
 * listeners hold weak pointers, so they do not keep the application alive.
 */
#include "framework/qvl1000/qvApplicationBase.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/native/device.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace qvl1000 {

using platform::Table;
using platform::tbl;
using platform::Value;

void qvApplicationBase::init(const Value& options) {
    if (initd) return;
    appshared::registerFrameworkClasses();
    auto self = std::static_pointer_cast<qvApplicationBase>(shared_from_this());
    initd = true;
    addons = Value(Table::make());
    // Published before the sprite base and the addons start, so code they run can find the
    // application; an APP entry in the options' globals would replace it.
    setGlobal("APP", Value(self));
    env = ENV_LIVE;
    opt::number(options, "env", env);
    if (auto level = Log::levelForEnvironment(env)) Log::debugLevel = *level;
    appshared::publishGlobals(options.get("globals"));

    qvSpriteBase::init(options);
    uui = platform::display::newGroup(group());
    if (env >= ENV_DEV) {
        dbgt = qvDebugTextBar::create(tbl({{"parent", Value(group())}, {"width", 440}, {"x", AS().width - 450}, {"y", 5}}));
        fpst.clear();
    }
    appshared::chooseDefaultTransition(options.get("defaultTransition"), uui, defaultTransition, defaultTransitionArgs);
    Log::debug("Default transition: \"{}\" with {}", defaultTransition, defaultTransitionArgs);
    if (!opt::isTrue(options, "hideStatusBar")) platform::native::device().setStatusBarHidden(true);
    appshared::applyAddonList(options.get("addons"), self, true);

    entry = platform::arr({});
    if (!options.get("entry").isNil()) entry.table()->append(options.get("entry"));
    std::weak_ptr<qvApplicationBase> weak = self;
    frameListener_ = platform::engine().frames.addListener([weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onUpdate(e);
        return {};
    });
    // Gives the first frame a starting point; from zero, its idiff would be the whole platform
    // clock.
    time = platform::engine().clock.platformMs();
    history.clear();

    Value splash = options.get("splash");
    if ((env < ENV_DEV || opt::isTrue(options, "forceSplash")) && (splash.isString() || splash.isTable())) {
        // Works on a copy, because nextSplash removes entries and would otherwise empty the
        // caller's splash table. Splash "a" with entry "b" gives {"a", "b"}: a is entered now, b
        // on the next "NEXT".
        auto list = splash.isString() ? Table::array({splash}) : splash.table()->shallowCopy();
        list->setLookupRecord(nullptr);
        list->append(options.get("entry"));
        entry = Value(list);
    }
    startEntry();
}

void qvApplicationBase::startEntry() {
    // The state check lets the entry list start only once.
    if (stateName == "run") return;
    stateName = "run";
    if (!entry.isTable() || entry.length() == 0) {
        error("No entry point!");
        return;
    }
    nextSplash();
}

// Consumes the list from the front. From {"a", {x=1}, "b"} the first call enters a with {x=1} and
// leaves {"b"}; the second enters b and sets entry to nil, after which further calls do nothing.
void qvApplicationBase::nextSplash() {
    if (!entry.isTable()) return;
    auto list = entry.table();
    if (list->length() <= 1) {
        Value only = list->get(1);
        // Cleared before gotoView, so a "NEXT" raised while the last view is being entered finds
        // nothing left.
        entry = Value();
        if (only.isString()) gotoView(only.str());
        return;
    }
    Value path = list->remove(1);
    Value options = list->get(1).isTable() ? list->remove(1) : Value(Table::make());
    if (list->length() == 0) entry = Value();
    if (!path.isString()) {
        Log::error("Entry list: expected a view path, found a {}", path.typeName());
        return;
    }
    gotoView(path.str(), options, options.get("transition"));
}

void qvApplicationBase::onUpdate(const Value& frameEvent) { frameStep(frameEvent.get("time").toNumber()); }

// Times are in milliseconds and fdiff in seconds: going from 1000 to 1016 gives idiff 16 and fdiff
// 0.016. gpause stops only gtime; views and the application still update.
void qvApplicationBase::frameStep(double frameTime) {
    idiff = frameTime - time;
    fdiff = idiff / 1000;
    if (!gpause) gtime += idiff;
    if (dbgt) {
        fpst.push_back(idiff);
        if (fpst.size() > qvl1100::qvApplicationBase::kFrameTimes) fpst.erase(fpst.begin());
        double step = qvl1100::qvApplicationBase::kDebugTextMs;
        // Refreshes the text only when a multiple of step is crossed: with a step of 500, 490 to
        // 505 refreshes and 505 to 520 does not. This needs the previous frame's time, so `time`
        // is assigned after this block.
        if (std::floor(frameTime / step) != std::floor(time / step)) {
            double sum = 0;
            for (double d : fpst) sum += d;
            auto& tex = qvl1100::qvApplicationBase::textureMemory();
            dbgt->setText(qvl1100::qvApplicationBase::debugText(sum / static_cast<double>(fpst.size()),
                                                                appshared::memoryInUseKb(), tex ? tex() : 0));
        }
    }
    time = frameTime;
    if (view) {
        // The local pointer keeps the object alive if its own update replaces `view`.
        auto target = view;
        target->update();
    }
    update();
}

void qvApplicationBase::error(const Value& message, const platform::Args& args) {
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    // Zeroed so that teardown does not remove the listener a second time.
    frameListener_ = 0;
    Log::log(Log::LEVEL_FATAL, Log::LOG_KEY, message, args);
    platform::engine().fail(message.toString(message.describe()));
}

void qvApplicationBase::gotoView(const std::string& name, Value options, Value transition, bool nohistory) {
    if (destroyed()) return;  // the view group is gone with the application
    if (name == "NEXT") {
        nextSplash();
        return;
    }
    if (name == "PREV") {
        if (history.size() <= 1) return;
        // With history A, B, C this drops C and enters B. B stays on top and is entered with
        // nohistory, so it is not pushed twice.
        history.pop_back();
        HistoryEntry top = history.back();
        gotoView(top.path, options.isTable() ? options : top.options, transition.truthy() ? transition : top.transition,
                 true);
        return;
    }
    std::string err;
    // Checked before anything changes, so a bad name leaves the current view and the history as
    // they were.
    if (!platform::modules().require(name, &err).get("new").isFunction()) {
        Log::error("gotoView: cannot enter \"{}\": {}", name, err.empty() ? std::string("the module makes no objects") : err);
        return;
    }
    if (!options.isTable()) options = Value(Table::make());
    options.set("parent", Value(uui));
    std::string tpath = defaultTransition;
    Value targs = defaultTransitionArgs;
    if (transition.isString()) {
        tpath = transition.str();
    } else if (transition.isTable()) {
        tpath = transition.get(1).str();
        targs = transition.get(2).isTable() ? transition.get(2) : Value(Table::make());
        targs.set("parent", Value(uui));
    }
    if (!targs.isTable()) targs = Value(Table::make());
    // Null when `view` is empty, as on the first change, so that transition gets no vout.
    auto old = std::dynamic_pointer_cast<qvViewBase>(view);
    targs.set("vout", old ? Value(old) : Value());
    targs.set("vin", name);
    targs.set("vinargs", options);
    // The default arguments record is reused by later transitions; left in place, vout would keep
    // the old view alive.
    auto clearArgs = [&] {
        targs.set("vout", Value());
        targs.set("vin", Value());
        targs.set("vinargs", Value());
    };
    auto t = classes().createAs<qvTransitionBase>(tpath, targs);
    if (!t) {
        clearArgs();
        Log::error("gotoView: cannot make the transition \"{}\" to \"{}\"", tpath, name);
        return;
    }
    lastView = name;
    if (!nohistory) history.push_back({name, options, transition});
    std::weak_ptr<qvApplicationBase> weak = std::static_pointer_cast<qvApplicationBase>(shared_from_this());
    Running r{t, 0};
    if (t->ui)
        r.doneListener = t->ui->addEventListener(qvTransitionBase::DONE_EVENT, [weak](const Value& e) -> Value {
            if (auto app = weak.lock()) app->onTransitionDone(e);
            return {};
        });
    // Recorded, and set as `view`, before run(): a transition that finishes inside run() calls
    // onTransitionDone at once, which must find this entry and whose view must not be overwritten
    // afterwards.
    running_.push_back(r);
    view = t;
    t->run();
    clearArgs();
}

void qvApplicationBase::onTransitionDone(const Value& report) {
    auto t = report.get("transition").as<qvTransitionBase>();
    view = report.get("view").as<qvViewBase>();
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->transition != t) continue;
        // The copy holds the transition while its entry is erased, and the erase comes before
        // destroy() so that nothing run by destroy() can upset the iteration.
        Running r = *it;
        running_.erase(it);
        if (r.transition->ui && r.doneListener) r.transition->ui->removeEventListener(r.doneListener);
        r.transition->destroy();
        return;
    }
    // Reached when the transition is no longer in running_, for instance after teardown emptied
    // the list.
    if (t) t->destroy();
}

void qvApplicationBase::teardown() {
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    frameListener_ = 0;
    qvSpriteBase::teardown();
    running_.clear();
}

}  // namespace qvl1000
