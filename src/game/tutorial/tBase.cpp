/*
 * Drives a tutorial as named step functions, one call per frame, and handles the question-mark
 * button and popups that go with them. init() registers the machine with the application, whose
 * frames then reach update(); that enters nextstate or runs state through enter(). The popups and
 * the question mark take turns: opening a popup removes the mark and releasing its button brings
 * it back. Callbacks hold the machine weakly and test destroyed, because popups and transitions
 * can outlast it. destroy() ends the dialog, the mark and the registration, and later calls to
 * start(), finished() and enter() do nothing.
 */
#include "game/tutorial/tBase.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/data/models/modelOwner.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

namespace {

using data::models::tuning;

// Nil becomes an empty string, so the popup arguments carry a text entry even when the caller gave
// none.
Value text(const Value& v) { return tbl({{"text", v.isNil() ? Value("") : v}}); }

}  // namespace

std::shared_ptr<addons::addonDisplayEffects> displayEffects() {
    auto app = game::context();
    return app ? app->displayeffects : nullptr;
}

tBase::~tBase() = default;

// Needs an object already held by a shared_ptr, so it can't be called from a constructor.
// updaterAdded_ keeps a repeated call from registering twice; without an application context it
// stays false and a later call can still register.
void tBase::init(const std::shared_ptr<qvl1000::qvViewBase>& host) {
    setHost(host);
    if (auto app = game::context(); app && !updaterAdded_) {
        app->addUpdater(std::static_pointer_cast<qvl1000::qvUpdater>(shared_from_this()));
        updaterAdded_ = true;
    }
}

void tBase::setHost(const std::shared_ptr<qvl1000::qvViewBase>& host) { host_ = host; }

platform::GroupPtr tBase::hostGroup() const {
    auto h = host_.lock();
    return h ? h->group() : nullptr;
}

bool tBase::start(const std::string& id) {
    if (started || destroyed) return false;
    // Set before onStart(), so the first step already sees a started machine. An id that names no
    // step still leaves started true, and the call answers true.
    started = true;
    onStart(id);
    return true;
}

bool tBase::stop() {
    if (!started) return false;
    started = false;
    onStop();
    return true;
}

bool tBase::finished(const std::string& id) {
    if (!started || destroyed) return false;
    onFinished(id);
    return true;
}

void tBase::onStart(const std::string& id) {
    const std::string s = id.empty() ? defaultStep() : id;
    if (!hasStep(s)) {
        Log::warn(unknownIdWarning(), id);
        return;
    }
    enter(s, true);
}

void tBase::enter(const std::string& stepName, bool entering) {
    auto it = steps_.find(stepName);
    if (it == steps_.end() || destroyed) return;
    auto fn = it->second;  // a step may register or replace steps
    fn(entering);
}

void tBase::update() {
    if (destroyed) return;
    // nextstate is not cleared here: the entered step does that with takeOver(). A step that
    // leaves it set is entered again on each frame.
    if (!nextstate.empty()) enter(nextstate, true);
    else if (!state.empty()) enter(state, false);
}

void tBase::addQMark(double delayMs, double dy) {
    if (qmark || destroyed) return;
    auto g = hostGroup();
    if (!g) return;
    std::weak_ptr<tBase> weak = shared_from_this();
    auto b = widgets::Button::create(tbl({{"defaultFile", "art/global_assets/buttons/btn_how_play.png"},
                                          {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                          {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                               if (auto t = weak.lock(); t && !t->destroyed) t->onQMark();
                                               return {};
                                           })}}));
    if (!b) return;
    auto& as = AS();
    const double edge = tuning("edgeBuffer", 8);
    // Its corner at the screen's top right corner, then scaled.
    b->setPosition(as.screen.right - edge - b->contentWidth() / 2, as.screen.top + edge + dy + b->contentHeight() / 2);
    b->setScale(0.85, 0.85);
    b->setAlpha(0);
    platform::TransitionOptions t;
    t.time = 200;
    t.delay = delayMs;
    platform::engine().transitions.to(b, {{"alpha", 1}}, t);
    qmark = b;
}

void tBase::removeQMark() {
    if (!qmark) return;
    auto q = qmark;
    // Let go of before the fade ends, so that addQMark() can make a new button at once while the
    // old one is still fading.
    qmark = nullptr;
    // The fade-in may still be waiting or running; left alone it would work against the fade-out.
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(q));
    platform::TransitionOptions t;
    t.time = 150;
    std::weak_ptr<platform::DisplayObject> wq = q;
    t.onComplete = [wq](const platform::TweenablePtr&) {
        if (auto d = wq.lock()) d->removeSelf();
    };
    platform::engine().transitions.to(q, {{"alpha", 0}}, t);
}

void tBase::bounceButton(const std::shared_ptr<popups::Popup>& popup, double delayMs, std::function<void()> done) {
    if (!popup) return;
    auto row = popup->childNamed("buttons");
    if (!row) return;
    // The position at the time of the call is taken as the rest position that each shake returns
    // to, so the row should be standing still.
    const double rest = row->x();
    std::weak_ptr<platform::DisplayObject> wr = row;
    // Three shakes: a pause (the delay, then 50 ms), 10 points right in 50 ms, 50 ms, back in 50 ms.
    double at = delayMs;
    // With delayMs 1000 the moves to the right start at 1000, 1200 and 1400 ms, the moves back at
    // 1100, 1300 and 1500 ms, and done runs at about 1550 ms.
    for (int i = 0; i < 3; ++i) {
        platform::TransitionOptions out;
        out.time = 50;
        out.delay = at;
        platform::engine().transitions.to(row, {{"x", rest + 10}}, out);
        platform::TransitionOptions back;
        back.time = 50;
        back.delay = at + 100;
        if (i == 2 && done) back.onComplete = [done](const platform::TweenablePtr&) { done(); };
        platform::engine().transitions.to(row, {{"x", rest}}, back);
        at += 150 + 50;
    }
}

std::shared_ptr<popups::Popup> tBase::openLargePopup(const Value& opts) {
    removeQMark();
    std::weak_ptr<tBase> weak = shared_from_this();
    Value onRelease = opts["onRelease"];
    Value args = tbl({{"title", text(opts["title"])},
                      {"body", text(opts["body"])},
                      {"buttons", tbl({{"ok", tbl({{"onRelease", platform::fn([weak, onRelease](const platform::Args& a) -> Value {
                                                       // The caller's action comes first: if it destroys
                                                       // the machine, the test after it keeps the question
                                                       // mark away.
                                                       if (onRelease.isFunction()) onRelease.call(a);
                                                       if (auto t = weak.lock(); t && !t->destroyed) t->addQMark(0, t->qdy);
                                                       return {};
                                                   })}})}})}});
    // Optional entries are passed on only when they have the expected type, so a missing or
    // mistyped option leaves no entry in the arguments.
    if (opts["icon"].isString()) args.set("icon", tbl({{"filename", opts["icon"]}}));
    if (opts["height"].isNumber()) args.set("background", tbl({{"height", opts["height"]}}));
    if (opts["onOpened"].isFunction()) args.set("onOpened", opts["onOpened"]);
    auto p = popups::openTemplate("Ok", args);
    // The new one first, then the old one goes.
    if (dialog && dialog != p && dialog->close) dialog->close(tbl({{"force", true}}));
    dialog = p;
    return p;
}

std::shared_ptr<popups::Popup> tBase::openSmallPopup(const Value& opts) {
    removeQMark();
    // Unlike the large popup, the old dialog closes before the new one opens.
    if (dialog && dialog->close) dialog->close(tbl({{"force", true}}));
    dialog = nullptr;
    auto& as = AS();
    std::weak_ptr<tBase> weak = shared_from_this();
    Value onRelease = opts["onRelease"];
    Value next = tbl();
    // A popup without buttons still gets its "next" entry, but disabled and with no release
    // handler.
    if (!opts["nobuttons"].truthy())
        next.set("onRelease", platform::fn([weak, onRelease](const platform::Args& a) -> Value {
            // Here the question mark comes back before the caller's action.
            if (auto t = weak.lock(); t && !t->destroyed) t->addQMark(0, t->qdy);
            if (onRelease.isFunction()) onRelease.call(a);
            return {};
        }));
    else next.set("enabled", false);
    Value args = tbl({{"nobg", true},
                      {"icon", Value()},
                      {"y", opts["y"].isNumber() ? opts["y"] : Value(as.content.height * 0.15 + 10 + as.screen.top)},
                      {"title", text(opts["title"])},
                      {"body", text(opts["body"])},
                      {"buttons", tbl({{"next", next}})},
                      {"onOpened", platform::fn([weak](const platform::Args& a) -> Value {
                           auto t = weak.lock();
                           // The dialog is looked up when this runs. Called before openTemplate
                           // has returned, it would find null, and bounceButton() would do
                           // nothing.
                           if (t && !t->destroyed) t->bounceButton(t->dialog, 1000);
                           (void)a;
                           return {};
                       })}});
    dialog = popups::openTemplate("SmallNext", args);
    return dialog;
}

void tBase::destroy() {
    if (destroyed) return;
    // Set before the dialog closes, so that a release handler run by the closing can't add the
    // question mark again.
    destroyed = true;
    if (dialog && dialog->close) dialog->close(Value());
    dialog = nullptr;
    removeQMark();
    host_.reset();
    dead = true;
    if (auto app = game::context(); app && updaterAdded_)
        app->removeUpdater(std::static_pointer_cast<qvl1000::qvUpdater>(shared_from_this()));
    updaterAdded_ = false;
}

}  // namespace tutorial
