/*
 * Wraps the native screen recorder and measures how long each view was open during a recording.
 * Events for opened views and rooms lead to viewEntered, which books the elapsed time on the
 * previous view; the recorder's own events switch the recording flag, restart the measurement and
 * finally send the totals to analytics. Calls reach the recorder through helpers that give null
 * when it cannot be used, so each caller handles that case itself.
 */
#include "game/uiservices/replays.h"

#include <algorithm>
#include <cmath>

#include "game/data/replays.h"
#include "game/addons/addonAudio.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/context.h"
#include "game/addons/stubMatLibrary.h"

namespace util {

using platform::tbl;

std::shared_ptr<replays> replays::create(const platform::GroupPtr& tutorialLayer) {
    auto r = std::make_shared<replays>();
    if (tutorialLayer) qvl1000::setGlobal("Tutorial", platform::Value(tutorialLayer));
    r->indicator = platform::display::newGroup(tutorialLayer);
    r->indicator->setVisible(false);
    r->analytics.lastViewStart = platform::engine().clock.wallSeconds();
    // The listeners must not own the object: an owning pointer would keep it alive, and the
    // destructor that removes them would not run.
    std::weak_ptr<replays> weak = r;
    r->listeners_.push_back(platform::runtime().addEventListener("evtViewOpened", [weak](const platform::Value& e) -> platform::Value {
        auto self = weak.lock();
        auto view = e["view"].as<qvl1000::qvViewBase>();
        // The care scene is counted by its rooms.
        if (self && view && view->name != "vGame") self->viewEntered(view->name);
        return {};
    }));
    r->listeners_.push_back(platform::runtime().addEventListener("evtRoomOpened", [weak](const platform::Value& e) -> platform::Value {
        if (auto self = weak.lock(); self && e["room"].isString()) self->viewEntered(e["room"].str());
        return {};
    }));
    return r;
}

replays::~replays() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
}

// Closes the time span of the current view and opens the next. Entering A at 100 and B at 130
// books 30 seconds on A. The wall clock can be set back, so a negative span counts as 0. Before
// the first view there is no name to book on.
void replays::countView() {
    const double now = platform::engine().clock.wallSeconds();
    if (!analytics.lastView.empty()) analytics.views[analytics.lastView] += std::max(0.0, now - analytics.lastViewStart);
    analytics.lastViewStart = now;
}

void replays::viewEntered(const std::string& name) {
    // Has to come before the name changes, or the time would go to the new view.
    countView();
    analytics.lastView = name;
}

namespace {
// The native library while the application runs, or null.
std::shared_ptr<matLibrary> library() {
    auto app = game::context();
    return app && !app->isExiting ? app->matLibrary : nullptr;
}
// Stricter than library: it also requires replay support, so callers can use the result without
// asking again.
std::shared_ptr<matLibrary> recorder() {
    auto lib = library();
    return lib && lib->replayIsSupported() ? lib : nullptr;
}
}  // namespace

bool replays::isSupported() { return static_cast<bool>(recorder()); }

bool replays::isAvailable() {
    auto lib = library();
    return lib && lib->replayIsAvailable();
}

// Reports false during exit even though the flag itself may still be set.
bool replays::isActive() const {
    auto app = game::context();
    return recording && !(app && app->isExiting);
}

void replays::startRecording(EventFn callback) {
    // Counts requests, including those that end as unsupported.
    ++recordingsAsked;
    auto lib = recorder();
    if (!lib) {
        Log::info("replays: no screen recorder in this build");
        // The caller gets its answer here before startRecording returns, in the form of a "began"
        // event with a failure result.
        if (callback) callback(platform::tbl({{"phase", "began"}, {"result", kReplayResultUnsupported}}));
        return;
    }
    std::weak_ptr<replays> weak = std::static_pointer_cast<replays>(shared_from_this());
    // The callback is captured by value because the recorder answers later, once for each phase.
    lib->replayStartRecording([weak, callback](const platform::Value& e) {
        if (auto r = weak.lock()) {
            const bool ok = e["result"].toNumber(-1) == kReplayResultSuccess;
            const double now = platform::engine().clock.wallSeconds();
            if (e["phase"] == platform::Value("began") && ok) {
                r->recording = true;
                r->analytics.start = r->analytics.lastViewStart = now;
                // The totals are dropped but lastView stays, so the view already open is measured
                // from the start of the recording.
                r->analytics.views.clear();
            }
            if (e["phase"] == platform::Value("ended")) {
                r->recording = false;
                // Books the view still open before the totals are read. A recording from 100 to
                // 150 with B opened over A at 130 reports replaySeconds 50, ASeconds 30 and
                // BSeconds 20.
                r->countView();
                platform::Value data = platform::tbl({{"replaySeconds", std::max(0.0, now - r->analytics.start)}});
                for (const auto& [view, seconds] : r->analytics.views) data.set(view + "Seconds", seconds);
                if (auto app = game::context()) app->AT("replays", data);
            }
            r->showIndicator(r->recording);
        }
        // Comes after the update, so the callback already sees the new state; it runs even when
        // this object is gone.
        if (callback) callback(e);
    });
}

void replays::stopRecording() {
    // The flag is left alone here: the recorder's "ended" event clears it and sends the totals.
    if (auto lib = recorder(); lib && recording) lib->replayStopRecording();
}

void replays::showIndicator(bool on) {
    if (indicator) indicator->setVisible(on);
}

void replays::showErrorPopup(const platform::Value& event) {
    const double r = event["result"].toNumber(kReplayResultUnavailable);
    // Converting NaN, infinity or a number too large for int is undefined behaviour, so such
    // results are shown as unavailable.
    const int result = std::isfinite(r) && std::fabs(r) < 1e9 ? static_cast<int>(r) : kReplayResultUnavailable;
    const std::string key = data::replays::textKey(result);
    const bool available = event["replayAvailable"].truthy();
    std::weak_ptr<replays> weak = std::static_pointer_cast<replays>(shared_from_this());
    platform::Value args = platform::tbl({{"title", platform::tbl({{"text", L(data::replays::titleKey())}})},
                                          {"body", platform::tbl({{"text", L(key)}})},
                                          {"icon", platform::tbl({{"filename", data::replays::icon()}})}});
    // A preview is offered only when the event says a replay exists; otherwise the popup has a
    // plain "Ok".
    if (available)
        args.set("buttons", platform::tbl({{"ok", platform::tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> platform::Value {
                                                                     if (auto r = weak.lock()) r->showPreview();
                                                                     return {};
                                                                 })}})}}));
    popups::openTemplate(available ? "OkCancel" : "Ok", args);
}

void replays::showPreview() {
    ++previewsShown;
    auto lib = recorder();
    if (!lib) {
        Log::info("replays: no recording to preview without the recorder");
        return;
    }
    // The preview plays the recording's own sound: the game is silent meanwhile.
    lib->replayShowPreview([](const platform::Value& e) {
        if (e["result"].toNumber(-1) != kReplayResultSuccess) return;
        const std::string phase = e["phase"].toString("");
        auto app = game::context();
        // Other phases change neither the volumes nor the listeners' state.
        if (!app || (phase != "began" && phase != "ended")) return;
        if (phase == "began" && app->audio) app->audio->setVolumes(0, 1, app->audio->totalChannels);
        // Puts the application's own volume settings back, instead of values remembered from
        // before the preview.
        if (phase == "ended") app->applyVolumes();
        platform::runtime().dispatchEvent(tbl({{"name", "replayPreviewView"}, {"phase", phase}}));
    });
}


}  // namespace util
