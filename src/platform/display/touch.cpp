#include "platform/display/touch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/seams.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace platform::display {

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "began";
}

bool touchPhaseFromName(std::string_view name, TouchPhase& out) {
    if (name == "began") out = TouchPhase::Began;
    else if (name == "moved") out = TouchPhase::Moved;
    else if (name == "ended") out = TouchPhase::Ended;
    else if (name == "cancelled") out = TouchPhase::Cancelled;
    else return false;
    return true;
}

namespace {

// Whether a point of a group's children space may hit what lies in the box b there (a child, or
// all of them): only then is it tested exactly, in its own frame. The box holds everything that
// can be hit; the margin keeps rounding (the box and the point reach this space by other routes
// than the exact test's) from turning away a point on an edge that the exact test takes.
bool mayHit(const Bounds& b, Point p) {
    if (b.empty()) return true;
    double tol = 1e-9 * (1 + std::fabs(p.x) + std::fabs(p.y) + (b.xMax - b.xMin) + (b.yMax - b.yMin));
    return p.x >= b.xMin - tol && p.x <= b.xMax + tol && p.y >= b.yMin - tol && p.y <= b.yMax + tol;
}

// Alpha that rounds to nothing on an 8-bit screen: what is drawn fainter is not drawn.
constexpr double kDrawnAlpha = 0.5 / 255;

// alpha: the product of the alphas of the groups above o. What is not drawn (hidden, or faded
// itself or through a group) takes no input and blocks none; an invisible leaf takes part when it
// asks to be hit while invisible (a hit area) inside drawn groups, and a modal layer holds input
// whatever its groups' alpha (a popup's scrim while the popup fades in or out).
bool visit(DisplayObject& o, double x, double y, std::vector<DisplayObjectPtr>& out, double alpha = 1) {
    double drawnAlpha = alpha * o.alpha();
    bool drawn = o.isVisible() && drawnAlpha > kDrawnAlpha;
    if (o.isGroup()) {
        auto& g = static_cast<Group&>(o);
        bool isStage = g.type() == DisplayType::Stage;
        if (!o.isVisible() && !isStage) return false;  // faded, it may still hold a modal layer
        bool any = false;
        if (const Affine* inv = g.childInverse()) {
            Point cp = inv->apply(x, y);  // in the children's space
            bool inside = true;
            if (g.clips()) {
                Point off = g.childOffset();
                inside = g.localBox().contains(cp.x + off.x, cp.y + off.y);
            }
            // Children are looked at only where their joint bounds are (with the same margin).
            if (inside && mayHit(g.hitBounds(), cp)) {
                const auto& kids = g.children();
                for (size_t i = kids.size(); i-- > 0;) {
                    DisplayObject& k = *kids[i];
                    if (!k.isGroup() && !mayHit(k.boundsInParent(), cp)) continue;
                    if (visit(k, x, y, out, isStage ? 1 : drawnAlpha)) any = true;
                }
            }
        }
        if (any || isStage) {
            out.push_back(g.self());
            return true;
        }
        return false;
    }
    if (!drawn && !input().isModal(o) && !(o.isHitTestable() && alpha > kDrawnAlpha)) return false;
    Affine inv;
    if (!o.inverseWorld(inv)) return false;
    Point lp = inv.apply(x, y);
    if (!o.hitLocal(lp.x, lp.y)) return false;
    if (o.touchArea() == DisplayObject::TouchArea::Drawn && !o.drawnBox().contains(lp.x, lp.y)) return false;
    out.push_back(o.self());
    return true;
}

// Child indices from the top of o's tree down to o; false when o is in no tree under the stage.
bool pathOf(const DisplayObject& o, std::vector<int>& out) {
    out.clear();
    const DisplayObject* at = &o;
    while (at->parentRaw()) {
        out.push_back(at->index());
        at = at->parentRaw();
    }
    std::reverse(out.begin(), out.end());
    return at->type() == DisplayType::Stage && !o.isRemoved();
}

bool holds(const DisplayObject& group, const DisplayObject& o) {
    for (const DisplayObject* at = &o; at; at = at->parentRaw())
        if (at == &group) return true;
    return false;
}

// One is the other or holds it.
bool related(const DisplayObject& a, const DisplayObject& b) { return holds(a, b) || holds(b, a); }

// a is drawn in front of b, neither holding the other.
bool inFront(const DisplayObject& a, const DisplayObject& b) {
    std::vector<int> pa, pb;
    if (!pathOf(a, pa) || !pathOf(b, pb)) return false;
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i)
        if (pa[i] != pb[i]) return pa[i] > pb[i];
    return false;
}

#if HW_SEAM_CHECKS
// "vGame/nav/bathroom": the names (or kinds) of o and the groups above it, up to the stage.
std::string describe(const DisplayObject& o) {
    std::vector<std::string> parts;
    for (const DisplayObject* at = &o; at && at->type() != DisplayType::Stage; at = at->parentRaw())
        parts.push_back(at->name.empty() ? at->typeName() : at->name);
    std::string s;
    for (size_t i = parts.size(); i-- > 0;) s += parts[i] + (i ? "/" : "");
    return s.empty() ? "the stage" : s;
}
#endif

}  // namespace

void hitTest(const GroupPtr& root, double x, double y, std::vector<DisplayObjectPtr>& out) {
    out.clear();
    if (root) visit(*root, x, y, out);
}

std::vector<DisplayObjectPtr> hitTest(const GroupPtr& root, double x, double y) {
    std::vector<DisplayObjectPtr> out;
    hitTest(root, x, y, out);
    return out;
}

namespace {
// What a finger that lands at (x, y) may reach: off the screen nothing is drawn, only the stage is
// there (a finger that slides past the edge still reaches what has it).
void inputHits(double x, double y, std::vector<DisplayObjectPtr>& out) {
    const Content& c = content();
    bool onScreen = x >= c.screenOriginX() && x <= c.screenOriginX() + c.actualContentWidth() && y >= c.screenOriginY() &&
                    y <= c.screenOriginY() + c.actualContentHeight();
    if (onScreen) hitTest(stage(), x, y, out);
    else out.assign(1, stage());
}
}  // namespace

TouchInput& input() {
    static TouchInput t;
    return t;
}

void TouchInput::setFocus(const DisplayObjectPtr& obj) {
    if (!obj) {
        focusAll_.reset();
        focusById_.clear();
        return;
    }
    focusAll_ = obj;
}

void TouchInput::setFocus(const DisplayObjectPtr& obj, int64_t id) {
    if (!obj) focusById_.erase(id);
    else focusById_[id] = obj;
}

DisplayObjectPtr TouchInput::focus(int64_t id) const {
    auto it = focusById_.find(id);
    if (it != focusById_.end()) {
        auto o = it->second.lock();
        if (o && !o->isRemoved()) return o;
    }
    auto o = focusAll_.lock();
    if (o && !o->isRemoved()) return o;
    return nullptr;
}

bool TouchInput::touch(TouchPhase phase, double x, double y, int64_t id, double timeMs) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (timeMs < 0) timeMs = now();
    // Multitouch off: one finger at a time.
    if (!multitouch_) {
        if (phase == TouchPhase::Began && !touches_.empty() && !touches_.count(id)) {
            ignored_[id] = true;
            return false;
        }
        if (ignored_.count(id)) {
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) ignored_.erase(id);
            return false;
        }
    }
    if (phase == TouchPhase::Began) touches_[id] = std::make_shared<TouchState>(TouchState{x, y, 0, timeMs, {}, {}, {}});
    auto it = touches_.find(id);
    if (it == touches_.end()) it = touches_.emplace(id, std::make_shared<TouchState>(TouchState{x, y, 0, timeMs, {}, {}, {}})).first;
    std::shared_ptr<TouchState> finger = it->second;  // listeners may touch again
    finger->maxMove = std::max(finger->maxMove, std::hypot(x - finger->xStart, y - finger->yStart));
    bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    if (ending) touches_.erase(it);

    Value event = tbl({{"name", "touch"},
                       {"phase", touchPhaseName(phase)},
                       {"x", x},
                       {"y", y},
                       {"xStart", finger->xStart},
                       {"yStart", finger->yStart},
                       {"id", static_cast<double>(id)},
                       {"time", timeMs}});
    Delivery d;
    d.what = std::string("touch ") + touchPhaseName(phase);
    d.x = x;
    d.y = y;
    auto send = [&](const DisplayObjectPtr& o) {
        event.set("target", Value(o));
        return o->dispatchUntilHandled(event).truthy();
    };
    DisplayObjectPtr took;  // what has this phase
    auto f = focus(id);
    if (f && phase != TouchPhase::Began) {
        // A finger a modal layer took stays the layer's: a focus taken behind it later (a scene
        // arriving under the loading overlay) does not get that finger's moves and end.
        auto owner = finger->owner.lock();
        if (owner && owner != f && !owner->isRemoved() && isModal(*owner)) f.reset();
    }
    // A child of a scroller, a ring or a dragged scene hands a finger that left the dead zone over.
    if ((phase == TouchPhase::Moved || phase == TouchPhase::Ended) && !finger->handed) {
        auto owner = finger->owner.lock();
        auto holder = f ? f : owner;
        if (holder && !holder->isRemoved() && !isModal(*holder)) {
            handOver(holder, id, x, y, timeMs, *finger);
            if (finger->handed && finger->owner.lock() != owner) f = focus(id);
        }
    }
    if (f) {
        d.answered = send(f);
        took = f;  // the focus holder has the touch, whatever it answers
        if (phase == TouchPhase::Began) finger->owner = f;
    } else if (phase == TouchPhase::Began) {
        // The frontmost object that takes the touch or listens for its tap owns the finger.
        inputHits(x, y, hits_);
        auto hits = std::move(hits_);
        hits_.clear();
        for (const auto& o : hits) {
            if (o->isRemoved()) continue;
            bool listens = o->hasEventListener("touch");
            bool answered = listens && send(o);
            if (answered || o->hasEventListener("tap") || isModal(*o)) {
                d.answered = answered;
                finger->owner = o;
                took = o;
                break;
            }
            if (listens) finger->passers.push_back(o);
        }
    } else {
        // What passed the finger on hears it first where it is still hit, then its owner: what
        // lies behind that never saw it begin gets none of it.
        hitTest(stage(), x, y, hits_);
        auto hits = std::move(hits_);
        hits_.clear();
        auto hit = [&](const DisplayObjectPtr& o) { return std::find(hits.begin(), hits.end(), o) != hits.end(); };
        for (const auto& w : finger->passers) {
            auto p = w.lock();
            if (!p || p->isRemoved() || !hit(p) || !p->hasEventListener("touch")) continue;
            if (send(p)) {
                d.answered = true;
                took = p;
                break;
            }
        }
        auto owner = finger->owner.lock();
        if (owner && owner->isRemoved()) owner.reset();
        if (!took && owner) {
            if (owner->hasEventListener("touch") && hit(owner)) d.answered = send(owner);
            took = owner;
        }
    }
    d.taker = took;
    bool handled = d.answered || (took && isModal(*took));
    // The press is the began's: later phases may go to what passed the finger on or holds the focus
    // (a drag layer, the pinch catcher) while the tap stays the owner's.
    if (d.answered && took && phase == TouchPhase::Began) finger->actors.emplace_back(took, "its own listener");
    event.set("target", Value());
    if (dispatchRuntime(std::move(d), event, finger.get())) handled = true;

    if (phase == TouchPhase::Ended && finger->maxMove <= tapDistance) {
        auto owner = finger->owner.lock();
        deliverTap(x, y, timeMs, owner ? owner : took, *finger);
    }
    if (finger->handed && (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)) {
        auto it = focusById_.find(id);
        if (it != focusById_.end() && it->second.lock() == finger->owner.lock()) focusById_.erase(it);
    }
    return handled;
}

bool TouchInput::dispatchRuntime(Delivery d, Value& event, TouchState* finger, bool isTap) {
    deliveries_.push_back(std::move(d));
    bool acted = runtime().dispatchEvent(event).truthy();
    const Delivery& at = deliveries_.back();
    std::vector<std::pair<DisplayObjectPtr, std::string>> actors;
    if (auto t = at.taker.lock(); t && at.answered) actors.emplace_back(t, "its own listener");
    if (acted)
        for (const auto& [w, place] : at.claims)
            if (auto c = w.lock()) actors.emplace_back(c, "a runtime listener at " + place);
    if (finger && !isTap && acted && at.what == "touch began")
        for (const auto& c : at.claims) finger->actors.push_back(c);
#if HW_SEAM_CHECKS
    // Two handlers that both acted on one input, neither holding the other: one of them acted on
    // input that was not its own.
    auto where = [&] {
        return at.what + " at (" + std::to_string(static_cast<long>(std::lround(at.x))) + ", " +
               std::to_string(static_cast<long>(std::lround(at.y))) + ")";
    };
    bool told = false;
    if (acted) {
        if (at.claims.empty() && !actors.empty()) {
            seams::fault(where() + " was taken by " + describe(*actors[0].first) +
                         " and acted on by a runtime listener that did not ask whether the point was its own");
            told = true;
        } else {
            for (size_t i = 0; i < actors.size() && !told; ++i)
                for (size_t j = i + 1; j < actors.size() && !told; ++j)
                    if (!related(*actors[i].first, *actors[j].first)) {
                        seams::fault(where() + " was acted on by two unrelated handlers: " + describe(*actors[i].first) + " (" +
                                     actors[i].second + ") and " + describe(*actors[j].first) + " (" + actors[j].second + ")");
                        told = true;
                    }
        }
    }
    // A tap and the touch that made it belong to one finger: handlers of each that are unrelated
    // split one press between two objects.
    if (finger && isTap && !told)
        for (const auto& [tapActor, how] : actors)
            for (const auto& [w, touchHow] : finger->actors)
                if (auto t = w.lock(); t && !told && !related(*tapActor, *t)) {
                    seams::fault(where() + " was acted on by " + describe(*tapActor) + " (" + how + ") and its touch by " +
                                 describe(*t) + " (" + touchHow + "): two unrelated handlers of one press");
                    told = true;
                }
#else
    (void)isTap;
#endif
    deliveries_.pop_back();
    return acted;
}

bool TouchInput::isOwnPoint(const DisplayObjectPtr& obj, double x, double y, bool claim) {
    if (!obj || obj->isRemoved() || !std::isfinite(x) || !std::isfinite(y)) return false;
    Delivery* d = deliveries_.empty() ? nullptr : &deliveries_.back();
    auto taker = d ? d->taker.lock() : nullptr;
    bool found = false;
    for (auto& o : hitTest(stage(), x, y)) {
        if (holds(*obj, *o)) {
            found = true;
            break;
        }
        // In front of obj: what took the input, or a modal layer, has it.
        if (isModal(*o) || o == taker) return false;
    }
    if (!found) return false;
    if (d) {
        // Taken elsewhere (a focus holder away from the point) in front of obj, or by a modal
        // layer: that takes the input whole, even where a listener's part of the screen lies over it.
        if (taker && !related(*taker, *obj) && (inFront(*taker, *obj) || isModal(*taker))) return false;
        for (const auto& c : d->claims)
            if (auto o = c.first.lock(); o && !related(*o, *obj) && inFront(*o, *obj)) return false;
        if (claim) {
#if HW_SEAM_CHECKS
            d->claims.emplace_back(obj, seams::callerPlace(0, {"platform/display/touch"}));
#else
            d->claims.emplace_back(obj, std::string());
#endif
        }
    }
    return true;
}

void TouchInput::setModal(const DisplayObjectPtr& obj, bool on) {
    if (!obj) return;
    std::erase_if(modals_, [&](const std::weak_ptr<DisplayObject>& w) {
        auto o = w.lock();
        return !o || o->isRemoved() || o == obj;
    });
    if (on) modals_.push_back(obj);
}

bool TouchInput::isModal(const DisplayObject& obj) const {
    for (const auto& w : modals_)
        if (auto o = w.lock(); o.get() == &obj) return !o->isRemoved();
    return false;
}

void TouchInput::setDragTaker(const DisplayObjectPtr& obj, bool on, double deadZone) {
    if (!obj) return;
    std::erase_if(dragTakers_, [&](const auto& t) {
        auto o = t.first.lock();
        return !o || o->isRemoved() || o == obj;
    });
    if (on) dragTakers_.emplace_back(obj, deadZone);
}

bool TouchInput::isDragTaker(const DisplayObject& obj) const {
    for (const auto& [w, dz] : dragTakers_)
        if (auto o = w.lock(); o.get() == &obj) return !o->isRemoved();
    return false;
}

DisplayObjectPtr TouchInput::dragTakerOf(const DisplayObjectPtr& holder, double& deadZone) const {
    if (dragTakers_.empty()) return nullptr;
    for (DisplayObjectPtr at = holder; at; at = at->parent()) {
        for (const auto& [w, dz] : dragTakers_)
            if (auto o = w.lock(); o == at && !o->isRemoved()) {
                if (at == holder) return nullptr;  // it has the finger itself
                deadZone = dz < 0 ? tapDistance : dz;
                return at;
            }
    }
    return nullptr;
}

void TouchInput::handOver(const DisplayObjectPtr& holder, int64_t id, double x, double y, double timeMs, TouchState& finger) {
    double deadZone = tapDistance;
    auto taker = dragTakerOf(holder, deadZone);
    if (!taker || finger.maxMove <= deadZone) return;
    finger.handed = true;  // asked once: a taker that says no leaves the finger with the child
    Value began = tbl({{"name", "touch"},
                       {"phase", "began"},
                       {"x", finger.xStart},
                       {"y", finger.yStart},
                       {"xStart", finger.xStart},
                       {"yStart", finger.yStart},
                       {"id", static_cast<double>(id)},
                       {"time", timeMs},
                       {"target", Value(taker)}});
    if (!taker->hasEventListener("touch") || !taker->dispatchUntilHandled(began).truthy()) return;
    auto owner = finger.owner.lock();
    finger.owner = taker;
    finger.passers.clear();
    // The taker has the finger wherever it goes now (a cover flow's group is hit only where its
    // items stand), until it lifts.
    focusById_[id] = taker;
    // The child lets go: its focus for this finger goes, and it hears the finger's end as cancelled.
    auto dropFocus = [&](const DisplayObjectPtr& o) {
        if (!o) return;
        if (auto it = focusById_.find(id); it != focusById_.end() && it->second.lock() == o) focusById_.erase(it);
        if (focusAll_.lock() == o) focusAll_.reset();
    };
    std::vector<DisplayObjectPtr> children{holder};
    if (owner && owner != holder) children.push_back(owner);
    for (const auto& o : children) {
        if (!o || o == taker || o->isRemoved()) continue;
        dropFocus(o);
        if (!o->hasEventListener("touch")) continue;
        Value cancelled = tbl({{"name", "touch"},
                               {"phase", "cancelled"},
                               {"x", x},
                               {"y", y},
                               {"xStart", finger.xStart},
                               {"yStart", finger.yStart},
                               {"id", static_cast<double>(id)},
                               {"time", timeMs},
                               {"target", Value(o)}});
        o->dispatchUntilHandled(cancelled);
    }
}

bool TouchInput::modalShown() const {
    for (const auto& w : modals_) {
        auto o = w.lock();
        if (!o || o->isRemoved()) continue;
        // It holds input as the hit test has it: shown, or a hidden hit area, in shown groups.
        bool shown = o->isVisible() || o->isHitTestable();
        for (const DisplayObject* at = o->parentRaw(); at && shown; at = at->parentRaw()) shown = at->isVisible();
        std::vector<int> path;
        if (shown && pathOf(*o, path)) return true;
    }
    return false;
}

DisplayObjectPtr TouchInput::taker() const { return deliveries_.empty() ? nullptr : deliveries_.back().taker.lock(); }

bool TouchInput::deliverTap(double x, double y, double timeMs, const DisplayObjectPtr& owner, TouchState& finger) {
    bool again = timeMs - lastTapTime_ <= tapInterval && std::hypot(x - lastTapX_, y - lastTapY_) <= 2 * tapDistance;
    lastTaps_ = again ? lastTaps_ + 1 : 1;
    lastTapTime_ = timeMs;
    lastTapX_ = x;
    lastTapY_ = y;
    Value event = tbl({{"name", "tap"}, {"numTaps", lastTaps_}, {"x", x}, {"y", y}, {"time", timeMs}});
    Delivery d;
    d.what = "tap";
    d.x = x;
    d.y = y;
    d.taker = owner;
    bool handled = owner && isModal(*owner);
    // The finger's owner alone: one without a tap listener drops it.
    if (owner && !owner->isRemoved() && owner->hasEventListener("tap")) {
        event.set("target", Value(owner));
        d.answered = owner->dispatchUntilHandled(event).truthy();
        handled = handled || d.answered;
        // A modal layer holds the tap; it does not act on it, so it splits no press.
        if (isModal(*owner)) d.answered = false;
    }
    event.set("target", Value());
    if (dispatchRuntime(std::move(d), event, &finger, true)) handled = true;
    return handled;
}

bool TouchInput::key(const std::string& keyName, const std::string& phase) {
    Value event = tbl({{"name", "key"}, {"keyName", keyName}, {"phase", phase}, {"descriptor", keyName}});
    return runtime().dispatchEvent(event).truthy();
}

void TouchInput::reset() {
    touches_.clear();
    ignored_.clear();
    focusAll_.reset();
    focusById_.clear();
    multitouch_ = false;
    lastTapTime_ = -1e18;
    lastTaps_ = 0;
    hits_.clear();
    modals_.clear();
    dragTakers_.clear();
    tapDistance = 10;
    tapInterval = 350;
}

}  // namespace platform::display
