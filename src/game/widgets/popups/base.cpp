/*
 * Runs popups through two groups on the stage: a visible layer for open ones and a hidden queue
 * for waiting ones. create builds a popup and its backdrop, then open moves it into the layer or
 * it waits in the queue. Closing plays a transition whose end removes the popup, and the next one
 * is opened either when closing starts or when the layer has emptied. The layer, the queue and the
 * on/off switch are one shared state that all these functions read, so a popup's place is decided
 * by which group holds it.
 */
#include "game/widgets/popups/base.h"

#include <memory>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/services/namedPopups.h"
#include "game/widgets/popups/templates.h"
#include "game/widgets/popups/toolkit.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/core/seams.h"
#include "platform/display/content.h"
#include "platform/display/touch.h"
#include "platform/widgets/widget.h"

namespace popups {

using platform::DisplayObjectPtr;
using platform::GroupPtr;
using platform::Value;

namespace {

// The groups are checked against the stage at each use and made anew when they have left it, so a
// pointer kept here may be stale between calls.
struct EngineState {
    GroupPtr active, queued;
    bool enabled = true;
    platform::ListenerId sizeListener = 0;
};

EngineState& state() {
    static EngineState s;
    return s;
}

// True for an explicit boolean false only. An option left out is nil and does not count, which
// lets options such as closeOnOutsideTap default to on.
bool isFalse(const Value& v) { return v.isBool() && !v.toBool(); }

// The layer takes half of the vertical screen origin: an origin of -40 puts it at -20. It runs
// when the layer is made and again whenever the app size changes.
void placeLayer() {
    auto& s = state();
    if (s.active) s.active->setY(platform::display::content().screenOriginY() / 2);
}

// A group counts only while it is a direct child of the current stage; one that was removed or
// moved elsewhere is replaced by its owner function.
bool onStage(const GroupPtr& g) { return g && !g->isRemoved() && g->parentRaw() == platform::display::stage().get(); }

// The call's own title and body texts ("" when the caller gave none).
std::string callText(const Value& arguments, const char* name) { return arguments[name]["text"].toString(""); }

// Both the opened and the closed event carry the texts of the caller's own arguments, so a title
// that comes from the template alone is sent as an empty string.
Value eventFields(const char* name, const Value& arguments) {
    return platform::tbl({{"name", name}, {"title", callText(arguments, "title")}, {"body", callText(arguments, "body")}});
}

// Goes through the whole subtree, children before their parent, and switches widgets only; plain
// groups and pictures are just passed through. Enabling leaves a control marked startDisabled off,
// while disabling applies to every widget.
void walkEnable(const platform::DisplayObjectPtr& obj, bool on) {
    if (obj->isGroup())
        for (const auto& c : static_cast<platform::Group&>(*obj).children()) walkEnable(c, on);
    auto* w = dynamic_cast<platform::widgets::Widget*>(obj.get());
    if (!w) return;
    if (on && startDisabled(*obj)) {
        Log::info("restoring disable state");
        w->setEnabled(false);
    } else {
        w->setEnabled(on);
    }
}

}  // namespace

GroupPtr activeLayer() {
    auto& s = state();
    if (!onStage(s.active)) {
        s.active = platform::display::newGroup();
        s.active->name = "gActivePopups";
        qvl1000::setGlobal("gActivePopups", Value(std::static_pointer_cast<platform::Object>(s.active)));
        auto& rt = platform::runtime();
        // The listener of an earlier layer is dropped first, so rebuilding the layer leaves one
        // size listener instead of adding another each time.
        if (s.sizeListener) rt.removeEventListener(s.sizeListener);
        s.sizeListener = rt.addEventListener(qvl1000::qvAppSize::CHANGED_EVENT, [](const Value&) -> Value {
            placeLayer();
            return {};
        });
        placeLayer();
    }
    return s.active;
}

GroupPtr queueLayer() {
    auto& s = state();
    if (!onStage(s.queued)) {
        s.queued = platform::display::newGroup();
        s.queued->name = "gQueuedPopups";
        // Waiting popups are fully built display objects, so the hidden group is what keeps them
        // off the screen until open moves them out.
        s.queued->setVisible(false);
        qvl1000::setGlobal("gQueuedPopups", Value(std::static_pointer_cast<platform::Object>(s.queued)));
    }
    return s.queued;
}

void resetEngine() {
    auto& s = state();
    // The listener must go before the state is overwritten, because its id is kept only there.
    if (s.sizeListener) platform::runtime().removeEventListener(s.sizeListener);
    s = EngineState{};
}

bool systemEnabled() { return state().enabled; }

DisplayObjectPtr getActivePopup() {
    auto layer = activeLayer();
    // Children are numbered from 1 at the back, so this is the bottom-most member. A popup that is
    // still fading out counts too.
    return layer->numChildren() > 0 ? layer->child(1) : nullptr;
}

namespace {

// Whether the layer holds something besides self that is not on its way out (a popup it opened in
// front of, a dialog).
bool othersStand(const Popup& self) {
    for (const auto& c : activeLayer()->children()) {
        if (c.get() == &self) continue;
        auto p = std::dynamic_pointer_cast<Popup>(c);
        // A member that is no Popup, such as a dialog's group, always counts as standing, since it
        // has no closing state to look at.
        if (!p || (!p->closing && !p->destroyed)) return true;
    }
    return false;
}

}  // namespace

PopupPtr frontPopup() {
    const auto& members = activeLayer()->children();
    // Children run from back to front, so the reverse walk meets the frontmost first. When every
    // popup is closing, the bottom-most member is the answer, which may itself be a closing popup.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (auto p = std::dynamic_pointer_cast<Popup>(*it); p && !p->closing && !p->destroyed) return p;
    return std::dynamic_pointer_cast<Popup>(getActivePopup());
}

PopupPtr openQueuedPopup() {
    // A popup that is still fading out keeps the layer occupied, so this opens nothing until it
    // has been removed; baseClose calls open directly to start the next one earlier.
    if (!state().enabled || activeLayer()->numChildren() > 0) return nullptr;
    auto q = queueLayer();
    if (q->numChildren() == 0) return nullptr;
    auto first = std::dynamic_pointer_cast<Popup>(q->child(1));
    // A queue entry that is no Popup cannot be opened; it is removed so that it does not hold the
    // first place for good.
    if (!first) {
        q->child(1)->removeSelf();
        return nullptr;
    }
    return first->open();
}

void enableSystem(bool on) {
    // Switching off leaves popups that are already open alone; it only sends the ones opened later
    // to the queue.
    state().enabled = on;
    if (on) openQueuedPopup();
}

// ---- Popup ----

PopupPtr Popup::make() { return platform::detail::makeShared<Popup>(); }

// With a clip size the box is centred on the popup's origin and ignores the children: 300 by 200
// gives -150 to 150 across and -100 to 100 down.
platform::Bounds Popup::computeLocalBox() const {
    if (!clips()) return Group::computeLocalBox();
    return platform::Bounds::box(-clipW_ / 2, -clipH_ / 2, clipW_ / 2, clipH_ / 2);
}

// Skips the group's own version for a clipped popup, so that children reaching past the clip box
// do not widen the bounds.
platform::Bounds Popup::contentBounds() const {
    if (!clips()) return Group::contentBounds();
    return DisplayObject::contentBounds();
}

platform::DisplayObjectPtr Popup::button(const std::string& name) const {
    auto row = childNamed("buttons");
    return row ? popups::child(*row, name) : nullptr;
}

std::string Popup::titleText() const { return const_cast<Popup*>(this)->userData()["call"]["title"]["text"].toString(""); }

// Only an explicit enable = false switches off; no options, or a table without that key, switches
// on. everEnabled is set at the first enabling and stays set through later disabling.
void Popup::enable(const Value& options) {
    bool on = !(options.isTable() && isFalse(options["enable"]));
    enabled = on;
    if (on) everEnabled = true;
    for (const auto& c : children()) walkEnable(c, on);
}

PopupPtr Popup::open() {
    auto self = std::static_pointer_cast<Popup>(shared_from_this());
    // With the system off the popup goes to the queue and is returned as usual, so a returned
    // popup is not proof that it is on screen.
    if (!state().enabled) {
        queueLayer()->insert(self);
        return self;
    }
    Log::debug(">>> Popup.open(\"{}\")", titleText());
    kit::playSound("swoosh2");
    // The scene underneath holds still while a popup is open.
    if (auto* view = widgets::currentGestureView())
        if (auto* zoom = view->pinchZoom()) wasPinchEnabled = zoom->disable();
    // Hidden and with its controls off before it enters the layer, so it neither shows at full
    // strength for a moment nor takes taps during the transition.
    setAlpha(0);
    enable(platform::tbl({{"enable", false}}));
    kit::hideNativeFields();
    auto layer = activeLayer();
    layer->insert(self);
    // Objects put on the stage after the layer was made would otherwise cover the popup.
    layer->toFront();
    // The callbacks below hold the popup weakly, so they do nothing when it has gone before its
    // transition ends.
    std::weak_ptr<Popup> weak = self;
    double time = kit::tuning("POPUP_TRANSITION_TIME");
    if (!slideTransition) {
        // Only the exact text fadeIn selects the fade; any other value, or none, gives the pop-in,
        // which starts at the pressed scale of a button and runs the button's release animation.
        // The pop-in leaves openTransitionRef unset, which matters to baseClose.
        if (args["transition"] == Value("fadeIn")) {
            platform::TransitionOptions o;
            o.time = time;
            o.onComplete = [weak](const platform::TweenablePtr&) {
                if (auto p = weak.lock()) p->finishOpen();
            };
            openTransitionRef = platform::engine().transitions.to(self, {{"alpha", 1}}, o);
        } else {
            setAlpha(1);
            double s = kit::tuning("BUTTON_TRANSITION_PRESSED_SCALE");
            setScale(s, s);
            kit::buttonRelease(self, [weak] {
                if (auto p = weak.lock()) p->finishOpen();
            });
        }
    } else {
        setAlpha(1);
        // Opening ends half of invWidth to the right of the screen's left edge and closing ends
        // half of it to the left: with an origin of 0 and a width of 200, x goes to 100 and later
        // to -100.
        double to = platform::display::content().screenOriginX() + kit::tuning("invWidth") / 2;
        platform::TransitionOptions o;
        o.time = time;
        o.onComplete = [weak](const platform::TweenablePtr&) {
            auto p = weak.lock();
            if (!p) return;
            p->openTransitionRef = nullptr;
            p->enable();
            if (p->scrim) {
                // The scrim of a sliding panel ignores touches until the panel has arrived, so the
                // gesture that opened it cannot count as a touch outside.
                p->scrim->setHitTestable(true);
                std::weak_ptr<Popup> w2 = p;
                // Shared by all calls of this listener: the first touch event reaches onOutTouch,
                // and the later phases of the same touch, or further touches, are passed over.
                auto handled = std::make_shared<bool>(false);
                p->scrim->addEventListener("touch", [w2, handled](const Value& e) -> Value {
                    if (*handled) return {};
                    *handled = true;
                    auto q = w2.lock();
                    if (!q || q->destroyed) return {};
                    if (q->onOutTouch.isFunction()) q->onOutTouch.call({e});
                    return true;
                });
            }
            // A sliding panel calls onFinishOpen with nil, whereas finishOpen passes the popup
            // itself.
            Value finish = p->args["onFinishOpen"];
            if (finish.isFunction()) finish.call({Value()});
            platform::runtime().dispatchEvent(eventFields(kOpenedEvent, p->userData()["call"]));
        };
        openTransitionRef = platform::engine().transitions.to(self, {{"x", to}}, o);
    }
    // onOpened is called from within open, once the transition has been started; onFinishOpen is
    // the one that waits for its end.
    Value opened = args["onOpened"];
    if (opened.isFunction()) opened.call({Value(std::static_pointer_cast<platform::Object>(self))});
    return self;
}

// The end of a pop-in or fade-in. Controls go on before onFinishOpen is called, so that callback
// may close the popup without force.
void Popup::finishOpen() {
    openTransitionRef = nullptr;
    enable();
    auto self = Value(std::static_pointer_cast<platform::Object>(shared_from_this()));
    Value finish = args["onFinishOpen"];
    if (finish.isFunction()) finish.call({self});
    platform::runtime().dispatchEvent(eventFields(kOpenedEvent, userData()["call"]));
}

PopupPtr Popup::baseClose(const Value& options) {
    bool force = options.isTable() && options["force"].truthy();
    // A popup closes when its controls are on, when a fade-in or slide-in is under way, or by
    // force. During a pop-in neither of the first two holds, so a plain close does nothing. The
    // same test stops a second plain close, as the first one clears both, and so onClose and the
    // closed event are not repeated.
    if (!(enabled || force || openTransitionRef)) return nullptr;
    auto self = std::static_pointer_cast<Popup>(shared_from_this());
    Log::debug(">>> Popup.close(\"{}\")", titleText());
    // Set before onClose and the closed event, so that a frontPopup call from either already
    // passes over this popup.
    closing = true;
    if (wasPinchEnabled) {
        wasPinchEnabled = false;
        if (auto* view = widgets::currentGestureView())
            if (auto* zoom = view->pinchZoom()) zoom->enable();
    }
    if (openTransitionRef) {
        platform::engine().transitions.cancel(openTransitionRef);
        openTransitionRef = nullptr;
    }
    kit::playSound("swoosh3");
    if (onClose.isFunction()) onClose.call({Value(std::static_pointer_cast<platform::Object>(self))});
    platform::runtime().dispatchEvent(eventFields(kClosedEvent, userData()["call"]));
    enable(platform::tbl({{"enable", false}}));
    std::weak_ptr<Popup> weak = self;
    // Runs when the closing transition ends. Native fields come back only when the layer is empty
    // and no queued popup is to be opened; if the next popup was started below, the layer is not
    // empty and the fields stay hidden.
    auto finished = [weak] {
        auto p = weak.lock();
        if (!p) return;
        // The scrim of a sliding panel sits on the stage, not in the popup, so removing the popup
        // would leave it behind.
        if (p->slideTransition && p->scrim) p->scrim->removeSelf();
        p->destroyed = true;
        p->removeSelf();
        if (activeLayer()->numChildren() == 0) {
            if (state().enabled && queueLayer()->numChildren() > 0) openQueuedPopup();
            else kit::showNativeFields();
        }
    };
    platform::TransitionOptions o;
    o.time = kit::tuning("POPUP_TRANSITION_TIME");
    o.onComplete = [finished](const platform::TweenablePtr&) { finished(); };
    // Stops whatever still animates the popup, such as a pop-in cut short by force, before the
    // closing transition takes over the same properties.
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(self));
    if (!slideTransition) {
        double s = kit::tuning("BUTTON_TRANSITION_PRESSED_SCALE");
        platform::engine().transitions.to(self, {{"alpha", 0}, {"xScale", s}, {"yScale", s}}, o);
    } else {
        double to = platform::display::content().screenOriginX() - kit::tuning("invWidth") / 2;
        platform::engine().transitions.to(self, {{"x", to}}, o);
    }
    // The next queued popup waits while what this one stood in front of stays.
    if (state().enabled && queueLayer()->numChildren() > 0 && !othersStand(*this)) {
        auto first = std::dynamic_pointer_cast<Popup>(queueLayer()->child(1));
        if (first) return first->open();
    }
    return nullptr;
}

bool Popup::recreate(const Value& templ, const Value& arguments) {
    auto self = std::static_pointer_cast<Popup>(shared_from_this());
    auto stage = platform::display::stage();
    // Moved out of the popup for the rebuild, so the content size measured below covers the
    // popup's own parts and not a backdrop larger than the screen.
    if (scrim) stage->insert(scrim);
    if (touchbg) stage->insert(touchbg);
    Value desc;
    // Without a template the popup is rebuilt from the description it already has; arguments
    // passed alone do not change that description.
    if (templ.isTable() && arguments.isTable()) desc = Value(qvl1100::qvUTable::merge_tables({templ, arguments}));
    else if (templ.isTable()) desc = Value(qvl1100::qvUTable::merge_tables({templ}));
    else desc = args;
    if (!desc.isTable()) {
        Log::error("Popup: nothing to build from");
        return false;
    }
    // Needed only for a fresh merge, because the stored args were already cleaned this way when
    // they were made.
    if (templ.isTable()) templates::dropAnchorsToAbsentButtons(desc);
    args = desc;
    std::string why;
    bool ok = buildLayout(self, desc, &why);
    if (!ok) Log::error("{}", why);
    platform::Bounds content;
    for (const auto& c : children()) content.add(layoutBox(*c));
    visibleContentWidth = content.width();
    visibleContentHeight = content.height();
    auto bg = childNamed("background");
    if (closeOnOutsideTap && bg) {
        // An earlier touch listener is cleared first, so a background that outlives a rebuild does
        // not run the callback twice. The new one returns true, which keeps a touch on the panel
        // from reaching the backdrop behind it. The callback gets every phase of a touch, not just
        // its end.
        bg->removeEventListener("touch");
        std::weak_ptr<Popup> weak = self;
        bg->addEventListener("touch", [weak](const Value& e) -> Value {
            auto p = weak.lock();
            if (p && p->args["backgroundTapCallback"].isFunction()) p->args["backgroundTapCallback"].call({e});
            return true;
        });
    }
    // Covers the gaps between the parts with an unseen rectangle of the content size just
    // measured. Place 2 puts it behind all but the rearmost child, so buttons in front still get
    // their touches first.
    if (args["useGroupAsTouchEater"] == Value(true)) {
        auto eater = platform::display::newRect(self, 0, 0, visibleContentWidth, visibleContentHeight);
        eater->name = "touchEater";
        eater->setVisible(false);
        eater->setHitTestable(true);
        insert(2, eater);
        std::weak_ptr<Popup> weak = self;
        eater->addEventListener("touch", [weak](const Value& e) -> Value {
            auto p = weak.lock();
            if (p && p->args["backgroundTapCallback"].isFunction()) p->args["backgroundTapCallback"].call({e});
            return true;
        });
    }
    if (!(arguments.isTable() && arguments["slideTransition"].truthy())) {
        // Place 1 is the back, so the backdrop lies behind everything the layout built. A sliding
        // panel's scrim stays on the stage instead and does not travel with the panel.
        if (scrim) insert(1, scrim);
        if (touchbg) insert(1, touchbg);
    } else if (touchbg) {
        // The panel's touch background goes back behind the children: left on the stage it would sit
        // at the stage's corner, above the scene, and swallow its touches after the panel had gone.
        insert(1, touchbg);
    }
    return ok;
}

// Unlike recreate it insists on a template and chooses the backdrop's place by the popup's own
// slideTransition. It leaves the measured content size and the background listener as they were.
bool Popup::rebuildObject(const Value& templ, const Value& arguments) {
    if (!templ.isTable()) {
        Log::error("Popup: a template is required");
        return false;
    }
    auto self = std::static_pointer_cast<Popup>(shared_from_this());
    auto stage = platform::display::stage();
    if (scrim) stage->insert(scrim);
    if (touchbg) stage->insert(touchbg);
    Value desc = arguments.isTable() ? Value(qvl1100::qvUTable::merge_tables({templ, arguments}))
                                     : Value(qvl1100::qvUTable::merge_tables({templ}));
    templates::dropAnchorsToAbsentButtons(desc);
    args = desc;
    std::string why;
    bool ok = buildLayout(self, desc, &why);
    if (!ok) Log::error("{}", why);
    if (!slideTransition) {
        if (scrim) insert(1, scrim);
        if (touchbg) insert(1, touchbg);
    } else if (touchbg) {
        insert(1, touchbg);
    }
    return ok;
}

// ---- new ----

PopupPtr create(const Value& templ, const Value& arguments) {
    if (!templ.isTable()) {
        Log::error("Popup: a template is required");
        return nullptr;
    }
    Value callArgs = arguments.isTable() ? arguments : Value(platform::Table::make());
    // Its own options, or a part of its template by name (an override of that part).
    const platform::seams::Options checked("popup", callArgs, templ);
    auto popup = Popup::make();
    popup->name = "popup";
    // The caller's arguments are kept apart from the merged description in args; the events and
    // the logged title are read from here.
    popup->userData().set("call", callArgs);
    auto& content = platform::display::content();
    auto& as = AS();
    Value bg = templ["background"];
    // Clipping needs both sizes as numbers. Otherwise the clip size stays 0, clips() answers false
    // and the popup is measured by its children.
    if (callArgs["useContainerGroup"].truthy() && bg["width"].isNumber() && bg["height"].isNumber()) {
        popup->clipW_ = bg["width"].toNumber();
        popup->clipH_ = bg["height"].toNumber();
    }
    // Either side can switch outside taps off, and neither can switch them back on: a template
    // with false wins over a call with true.
    popup->closeOnOutsideTap = !(isFalse(templ["closeOnOutsideTap"]) || isFalse(callArgs["closeOnOutsideTap"]));
    popup->slideTransition = callArgs["slideTransition"].truthy();
    std::weak_ptr<Popup> weak = popup;
    double ox = content.screenOriginX(), oy = content.screenOriginY();
    double aw = content.actualContentWidth(), ah = content.actualContentHeight();
    if (!popup->slideTransition) {
        auto scrim = platform::display::newRect(popup, 0, 0, aw * 1.5, ah * 1.5);
        scrim->setFillColor(0, 0, 0, 1);
        scrim->setAlpha(kit::tuning("stopBGAlpha"));
        scrim->setHitTestable(true);
        // Modal: it holds taps as well as touches, so nothing behind the popup answers either.
        platform::display::input().setModal(scrim);
        // The touches that began on the backdrop itself, not on the popup in front of it: only
        // those close it (a drag from the popup's body that ends beside it is no outside tap).
        auto outside = std::make_shared<std::set<double>>();
        scrim->addEventListener("touch", [weak, callArgs, outside](const Value& e) -> Value {
            auto p = weak.lock();
            if (!p) return true;
            const std::string phase = e["phase"].str();
            const double id = e["id"].toNumber();
            if (phase == "began") {
                // The frontmost part of the popup under the finger: the backdrop, or what it shows.
                outside->erase(id);
                for (const auto& o : platform::display::hitTest(platform::display::stage(), e["x"].toNumber(), e["y"].toNumber())) {
                    if (o == p->scrim) outside->insert(id);
                    bool inPopup = false;
                    // Climbs from the hit object to see whether it belongs to the popup. On a
                    // button the search stops at the button and nothing is marked; beside the
                    // panel it meets the scrim first and the touch is marked. Objects outside the
                    // popup are skipped.
                    for (const platform::DisplayObject* at = o.get(); at && !inPopup; at = at->parentRaw()) inPopup = at == p.get();
                    if (inPopup || o == p->scrim) break;
                }
                return true;
            }
            if (phase != "ended" && phase != "cancelled") return true;
            bool ended = phase == "ended";
            // Cancelled touches are unmarked as well, but only an ended one can close the popup.
            bool beganOutside = outside->erase(id) > 0;
            if (ended && beganOutside && p->closeOnOutsideTap) {
                // Called before the close, while the popup is still open.
                if (callArgs["scrimCancelCallback"].isFunction()) callArgs["scrimCancelCallback"].call({e});
                if (p->close) p->close(Value());
            }
            // Runs for any touch that ends on the scrim, including one that began on the panel,
            // and even when closeOnOutsideTap is off.
            if (ended && callArgs["scrimTapCallback"].isFunction()) callArgs["scrimTapCallback"].call({e});
            return true;
        });
        popup->scrim = scrim;
    } else {
        double bw = bg["width"].toNumber(0);
        auto stage = platform::display::stage();
        // The scrim fills what the panel leaves free: with an origin of 0, a screen width of 480
        // and a panel of 200, it is 280 wide, centred at 340, and spans 200 to 480.
        double w = aw - bw, h = ah - 2 * oy;
        auto scrim = platform::display::newRect(stage, ox + bw + w / 2, h / 2, w, h);
        scrim->setFillColor(0, 0, 0, 1);
        scrim->setAlpha(kit::tuning("stopBGAlpha"));
        scrim->setVisible(false);
        scrim->setHitTestable(false);
        popup->scrim = scrim;
        auto touchbg = platform::display::newRect(popup, 0, 0, bw, as.height - oy);
        touchbg->setVisible(false);
        touchbg->setHitTestable(true);
        touchbg->addEventListener("touch", [weak](const Value& e) -> Value {
            auto p = weak.lock();
            // processScrim is read at each touch, so it can be set after the popup was made;
            // without it the panel takes the touch.
            if (p && p->processScrim.isFunction()) return p->processScrim.call({e}).truthy();
            return true;
        });
        popup->touchbg = touchbg;
    }
    popup->scrim->name = "scrim";
    // Only the look goes: the backdrop of a popup that does not slide is still hit-testable and
    // goes on holding touches.
    if (callArgs["nobg"].truthy()) popup->scrim->setVisible(false);
    popup->id = callArgs["id"];
    popup->onClose = callArgs["onClose"];
    // The popup owns this function, so a strong pointer inside it would keep the popup alive for
    // ever.
    popup->close = [weak](const Value& options) -> PopupPtr {
        auto p = weak.lock();
        return p ? p->baseClose(options) : nullptr;
    };
    if (!popup->recreate(templ, callArgs)) {
        // A failed build leaves nothing behind: a stray popup in the layer or the queue would make
        // every later popup wait for ever.
        if (popup->scrim) popup->scrim->removeSelf();
        if (popup->touchbg) popup->touchbg->removeSelf();
        popup->removeSelf();
        return nullptr;
    }
    double x = callArgs["x"].toNumber(as.w50), y = callArgs["y"].toNumber(as.h50);
    popup->setPosition(x, y);
    popup->useContainerGroup = callArgs["useContainerGroup"].truthy();
    // The scrim is a child and moves with the popup, so it is shifted back by the popup's distance
    // from the centre: with w50 at 160 and x at 200 it moves by -40 and stays centred on the
    // screen.
    if (!popup->slideTransition) popup->scrim->translate(as.w50 - x, as.h50 - y);
    // A popup in front (a word about the screen under it) does not wait for that screen to close.
    const bool inFront = callArgs["inFront"].truthy();
    // A non-empty queue also holds a new popup back, which keeps the order of asking. With the
    // system off even an inFront popup has to wait.
    if (state().enabled && (inFront || (activeLayer()->numChildren() == 0 && queueLayer()->numChildren() == 0))) popup->open();
    else queueLayer()->insert(popup);
    auto app = qvl1100::APP();
    if (app && app->env >= qvl1100::qvApplicationBase::ENV_DEV) {
        std::string label = callText(callArgs, "title");
        kit::printMemStats(label.empty() ? "popup" : label);
    }
    return popup;
}

PopupPtr openTemplate(const std::string& name, const Value& arguments) {
    Value t = templates::get(name);
    if (t.isNil()) return nullptr;
    // A template whose opener passes options of its own through declares them ("popup.NAME").
    const std::string own = "popup." + name;
    // A template named shop is checked against popup.shop when those options are declared, else
    // against the general popup options.
    const platform::seams::Options checked(platform::seams::declaresOptions(own) ? own : std::string("popup"), arguments, t);
    return create(t, arguments);
}

// Callers of the hook get the popup wrapped in a Value, and an unknown name gives them a wrapped
// null pointer.
void installTemplateHook() {
    util::namedPopups::templateHook() = [](const std::string& name, const Value& arguments) {
        return Value(openTemplate(name, arguments));
    };
}

}  // namespace popups
