#include "platform/display/touch.h"

#include <cmath>

#include "platform/core/runtime.h"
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

bool visit(DisplayObject& o, double x, double y, std::vector<DisplayObjectPtr>& out) {
    // What cannot be seen (hidden, or faded to alpha 0, itself or through a group) takes no touch,
    // unless it asks to be hit while invisible.
    if ((!o.isVisible() || o.alpha() <= 0) && !o.isHitTestable()) return false;
    if (o.isGroup()) {
        auto& g = static_cast<Group&>(o);
        bool isStage = g.type() == DisplayType::Stage;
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
                    if (visit(k, x, y, out)) any = true;
                }
            }
        }
        if (any || isStage) {
            out.push_back(g.self());
            return true;
        }
        return false;
    }
    Affine inv;
    if (!o.inverseWorld(inv)) return false;
    Point lp = inv.apply(x, y);
    if (!o.hitLocal(lp.x, lp.y)) return false;
    out.push_back(o.self());
    return true;
}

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
    if (phase == TouchPhase::Began) touches_[id] = TouchState{x, y, 0, timeMs};
    auto it = touches_.find(id);
    if (it == touches_.end()) it = touches_.emplace(id, TouchState{x, y, 0, timeMs}).first;
    TouchState& st = it->second;
    st.maxMove = std::max(st.maxMove, std::hypot(x - st.xStart, y - st.yStart));
    TouchState done = st;
    bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    if (ending) touches_.erase(it);

    Value event = tbl({{"name", "touch"},
                       {"phase", touchPhaseName(phase)},
                       {"x", x},
                       {"y", y},
                       {"xStart", done.xStart},
                       {"yStart", done.yStart},
                       {"id", static_cast<double>(id)},
                       {"time", timeMs}});
    bool handled = false;
    if (auto f = focus(id)) {
        event.set("target", Value(f));
        handled = f->dispatchUntilHandled(event).truthy();
    } else {
        auto root = stage();
        hitTest(root, x, y, hits_);
        auto hits = std::move(hits_);  // listeners may touch again
        hits_.clear();
        for (auto& o : hits) {
            if (o->isRemoved() || !o->hasEventListener("touch")) continue;
            event.set("target", Value(o));
            if (o->dispatchUntilHandled(event).truthy()) {
                handled = true;
                break;
            }
        }
    }
    event.set("target", Value());
    if (runtime().dispatchEvent(event).truthy()) handled = true;

    if (phase == TouchPhase::Ended && done.maxMove <= tapDistance) deliverTap(x, y, timeMs);
    return handled;
}

bool TouchInput::deliverTap(double x, double y, double timeMs) {
    bool again = timeMs - lastTapTime_ <= tapInterval && std::hypot(x - lastTapX_, y - lastTapY_) <= 2 * tapDistance;
    lastTaps_ = again ? lastTaps_ + 1 : 1;
    lastTapTime_ = timeMs;
    lastTapX_ = x;
    lastTapY_ = y;
    Value event = tbl({{"name", "tap"}, {"numTaps", lastTaps_}, {"x", x}, {"y", y}, {"time", timeMs}});
    auto hits = hitTest(stage(), x, y);
    bool handled = false;
    for (auto& o : hits) {
        if (o->isRemoved() || !o->hasEventListener("tap")) continue;
        event.set("target", Value(o));
        if (o->dispatchUntilHandled(event).truthy()) {
            handled = true;
            break;
        }
    }
    event.set("target", Value());
    if (runtime().dispatchEvent(event).truthy()) handled = true;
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
    tapDistance = 10;
    tapInterval = 350;
}

}  // namespace platform::display
