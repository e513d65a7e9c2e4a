/*
 * Moves a content group under a fixed-size window in answer to drags, flings and tweens. Touches
 * come in by two paths: touch() hears those on the window itself, and watchTouch() follows those
 * that a child took and claims them once they move far enough. Both lead to startDrag(); from
 * there dragTo() moves the content and records samples, endDrag() turns the samples into a speed,
 * onFrame() spends that speed, and settle() brings back whatever ended outside limits(). All
 * position changes go through setContentPosition(), which keeps cx_, cy_, the group and the scroll
 * bar in step. Starting a drag or a scroll calls stopMotion() first, so an earlier fling or tween
 * does not fight it.
 */
#include "platform/widgets/scrollview.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/display/touch.h"

namespace platform::widgets {

namespace {
// Also the least release speed that starts a fling. It equals 20 units per second, about a third
// of a unit per frame at 60 Hz.
constexpr double kStopSpeed = 0.02;   // content units per ms under which a fling ends
constexpr double kSampleMs = 100;     // the release speed is measured over this much of the drag
// Friction is stated per frame of this length; raising it to dt / kFrameRef makes a fling slow
// down alike at any frame rate.
constexpr double kFrameRef = 1000.0 / 60;
constexpr double kSettleMs = 300;
constexpr double kRubber = 0.5;       // a drag past an end moves the content this much

// With crossed bounds this returns hi, where std::clamp would be undefined. NaN passes through, so
// callers test for it first where it can occur.
double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// Returns null for a size that is not positive. init() runs as a second step because it takes
// shared pointers to the view, which must already be owned by one.
ScrollViewPtr ScrollView::create(const Value& options) {
    double w = optNumber(options, "width", 0), h = optNumber(options, "height", 0);
    if (w <= 0 || h <= 0) {
        log(LOG_ERROR, "widget.newScrollView: width and height must be positive");
        return nullptr;
    }
    auto s = ScrollViewPtr(new ScrollView(w, h));
    if (!s->init(options)) return nullptr;
    return s;
}

bool ScrollView::init(const Value& options) {
    id_ = options["id"].toString("");
    enabled_ = true;
    setAnchor(0.5, 0.5);
    setAnchorChildren(true);
    double w = width(), h = height();
    setScrollW_ = std::max(0.0, optNumber(options, "scrollWidth", 0));
    setScrollH_ = std::max(0.0, optNumber(options, "scrollHeight", 0));
    topPadding = optNumber(options, "topPadding", 0);
    bottomPadding = optNumber(options, "bottomPadding", 0);
    leftPadding = optNumber(options, "leftPadding", 0);
    rightPadding = optNumber(options, "rightPadding", 0);
    horizontalScrollDisabled = optBool(options, "horizontalScrollDisabled", false);
    verticalScrollDisabled = optBool(options, "verticalScrollDisabled", false);
    bounceEnabled = optBool(options, "isBounceEnabled", true);
    // Capped below 1: with a factor of 1 a fling would lose no speed on its way between the ends.
    friction = clampTo(optNumber(options, "friction", 0.972), 0, 0.999);
    takeOverDistance = std::max(0.0, optNumber(options, "takeOverDistance", 10));
    hideScrollBar_ = optBool(options, "hideScrollBar", false);
    listener_ = options["listener"];
    // Called only for true, so an absent or false isLocked leaves the two flags read above as they
    // are. It can run before the children exist because setIsLocked() touches no display object.
    if (optBool(options, "isLocked", false)) setIsLocked(true);

    auto me = std::static_pointer_cast<Group>(self());
    auto bg = display::newRect(me, 0, 0, w, h);
    bg->setAnchor(0.5, 0.5);
    bg->setFillColor(optColor(options, "backgroundColor", Color{1, 1, 1, 1}));
    if (optBool(options, "hideBackground", false)) {
        bg->setVisible(false);
        bg->setHitTestable(true);  // still the view's touch surface
    }
    background_ = bg;

    content_ = display::newGroup(me);
    // The content's origin must stay put as children come and go: setContentPosition() places that
    // origin, and scrollWidth() and scrollHeight() measure from it.
    content_->setAnchorChildren(false);
    content_->name = "scrollContent";

    auto bar = display::newRoundedRect(me, 0, 0, 6, 20, 3);
    bar->setAnchor(0.5, 0.5);
    bar->setFillColor(0, 0, 0, 0.45);
    bar->setVisible(false);
    scrollBar_ = bar;

    std::string maskFile = optString(options, "maskFile");
    if (!maskFile.empty()) setMask(display::newMask(maskFile, optString(options, "baseDir", "resource")));

    // This is the xMax, yMax corner of limits(): the list starts at its top left.
    cx_ = leftPadding;
    cy_ = topPadding;
    setContentPosition(cx_, cy_);

    // The listeners hold the view weakly. A strong pointer in them would keep it alive for as long
    // as they stay registered.
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
    addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return s ? s->touch(e) : Value();
    });
    // This listener and the runtime one below are registered outside the view, so their ids are
    // kept for onRemoved() to take them off again.
    frameListener_ = engine().frames.addListener([weak](const Value& e) -> Value {
        if (auto s = weak.lock()) s->onFrame(e["time"].toNumber(engine().clock.platformMs()));
        return {};
    });
    runtimeListener_ = runtime().addEventListener("touch", [weak](const Value& e) -> Value {
        if (auto s = weak.lock()) s->watchTouch(e);
        return {};
    });
    placeWidget(*this, options, w, h);
    adoptWidget(self(), options);
    return true;
}

// Drops a drag without endDrag(), so the listener hears nothing and no settling tween starts on a
// view that is going away. The touch is still given back before the drag's id is lost.
void ScrollView::onRemoved() {
    stopMotion();
    if (drag_) releaseTouch(*this, drag_->id);
    drag_.reset();
    pending_.clear();
    engine().frames.removeListener(frameListener_);
    runtime().removeEventListener(runtimeListener_);
    frameListener_ = runtimeListener_ = 0;
    Container::onRemoved();
}

// Disabling in mid-drag ends it as cancelled and without an event: no fling, no call to the
// listener, and the content settles back if it was past an end.
void ScrollView::setEnabled(bool on) {
    if (!on && drag_) endDrag(Value(), true);
    enabled_ = on;
}

bool ScrollView::insert(const DisplayObjectPtr& obj) { return content_->insert(obj); }
bool ScrollView::insert(int index, const DisplayObjectPtr& obj) { return content_->insert(index, obj); }
bool ScrollView::remove(const DisplayObjectPtr& obj) { return content_->remove(obj); }

// A value that is not finite or not positive becomes 0, which means measuring the content. The
// limits change, but the content is not moved here.
void ScrollView::setScrollWidth(double w) {
    setScrollW_ = std::isfinite(w) ? std::max(0.0, w) : 0;
    updateScrollBar();
}

void ScrollView::setScrollHeight(double h) {
    setScrollH_ = std::isfinite(h) ? std::max(0.0, h) : 0;
    updateScrollBar();
}

// Measured from the content's origin, not as the width of its box: children spanning x = 20 to 300
// give 300. Without a set width each call measures anew, so added children count at the next call.
double ScrollView::scrollWidth() const {
    if (setScrollW_ > 0) return setScrollW_;
    Bounds b = content_->localBox();
    return b.empty() ? 0 : std::max(0.0, b.xMax);
}

double ScrollView::scrollHeight() const {
    if (setScrollH_ > 0) return setScrollH_;
    Bounds b = content_->localBox();
    return b.empty() ? 0 : std::max(0.0, b.yMax);
}

// An axis other than the two names, such as the default empty string, changes both flags. Locking
// a single axis still stops motion on both.
void ScrollView::setIsLocked(bool locked, const std::string& axis) {
    if (axis != "vertical") horizontalScrollDisabled = locked;
    if (axis != "horizontal") verticalScrollDisabled = locked;
    if (locked) stopMotion();
}

// Example: height 400, content 1000, paddings 10 and 20 give yMax = 10 and yMin = 400 - 1000 - 20
// = -620. Content only 100 high would give 280, and std::min brings that down to 10, so both
// limits meet and short content stays at the top. The minimum therefore never exceeds the maximum.
Bounds ScrollView::limits() const {
    double xMax = leftPadding, yMax = topPadding;
    double xMin = std::min(xMax, width() - scrollWidth() - rightPadding);
    double yMin = std::min(yMax, height() - scrollHeight() - bottomPadding);
    return Bounds::box(xMin, yMin, xMax, yMax);
}

Point ScrollView::getContentPosition() const { return {cx_, cy_}; }

// Does not clamp, since a drag or a bouncing fling may go past an end. The window's origin is its
// centre, hence the shift by half its size.
void ScrollView::setContentPosition(double x, double y) {
    cx_ = x;
    cy_ = y;
    content_->setPosition(-width() / 2 + x, -height() / 2 + y);
    updateScrollBar();
}

void ScrollView::updateScrollBar() {
    if (!scrollBar_) return;
    double h = height(), total = scrollHeight() + topPadding + bottomPadding;
    if (hideScrollBar_ || verticalScrollDisabled || total <= h) {
        scrollBar_->setVisible(false);
        return;
    }
    Bounds L = limits();
    // For h = 400 and a total of 1000 the bar is 160 high; very long content stops at 20 so that
    // the bar stays visible.
    double barH = std::max(20.0, h * h / total);
    // cy_ falls as the list scrolls down, so the share scrolled is counted from yMax: 0 at the
    // top, 1 at the bottom. The clamp keeps the bar inside the window while the content is past an
    // end.
    double f = L.yMax > L.yMin ? clampTo((L.yMax - cy_) / (L.yMax - L.yMin), 0, 1) : 0;
    scrollBar_->setHeight(barH);
    scrollBar_->setPosition(width() / 2 - 6, -h / 2 + barH / 2 + f * (h - barH));
    scrollBar_->setVisible(true);
}

bool ScrollView::tweenGet(std::string_view prop, double& out) const {
    if (prop == "scrollX") out = cx_;
    else if (prop == "scrollY") out = cy_;
    else return Container::tweenGet(prop, out);
    return true;
}

// Each property moves one axis and passes the other through unchanged, so a tween of both sets
// them one after the other. Values are not clamped here; scrollToPosition() clamps its targets
// beforehand.
bool ScrollView::tweenSet(std::string_view prop, double value) {
    if (prop == "scrollX") setContentPosition(value, cy_);
    else if (prop == "scrollY") setContentPosition(cx_, value);
    else return Container::tweenSet(prop, value);
    return true;
}

// Leaves the content where it is. tween_ is emptied before cancel(), so code reached from there no
// longer finds a running tween.
void ScrollView::stopMotion() {
    flinging_ = false;
    vx_ = vy_ = 0;
    if (tween_) {
        auto t = tween_;
        tween_.reset();
        engine().transitions.cancel(t);
    }
}

void ScrollView::scrollToPosition(double x, double y, double timeMs, std::function<void()> onComplete) {
    stopMotion();
    Bounds L = limits();
    x = horizontalScrollDisabled && x != cx_ ? cx_ : clampTo(std::isfinite(x) ? x : cx_, L.xMin, L.xMax);
    y = clampTo(std::isfinite(y) ? y : cy_, L.yMin, L.yMax);
    // The negated test also sends a NaN time down this branch. Here onComplete runs before the
    // call returns.
    if (!(timeMs > 0)) {
        setContentPosition(x, y);
        if (onComplete) onComplete();
        return;
    }
    TransitionOptions o;
    o.time = timeMs;
    o.easing = "outQuad";
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
    // tween_ is cleared before the callback, so a scroll started from the callback keeps its own
    // handle. The callback runs even when the view itself is gone.
    o.onComplete = [weak, onComplete](const TweenablePtr&) {
        if (auto s = weak.lock()) s->tween_.reset();
        if (onComplete) onComplete();
    };
    tween_ = engine().transitions.to(std::static_pointer_cast<Tweenable>(std::static_pointer_cast<ScrollView>(self())),
                                     {{"scrollX", x}, {"scrollY", y}}, o);
}

// A missing x or y falls back to the current position, which is still clamped, so an axis that
// lies past an end is brought back.
void ScrollView::scrollToPosition(const Value& options) {
    Value done = options["onComplete"];
    std::function<void()> cb;
    if (done.isFunction()) cb = [done] { done.call({}); };
    scrollToPosition(optNumber(options, "x", cx_), optNumber(options, "y", cy_), optNumber(options, "time", 400), cb);
}

// The content moves against the direction of scrolling, so "top" is the largest y and "bottom" the
// smallest. Another word does nothing, and its onComplete is not called.
void ScrollView::scrollTo(const std::string& where, const Value& options) {
    Bounds L = limits();
    double x = cx_, y = cy_;
    if (where == "top") y = L.yMax;
    else if (where == "bottom") y = L.yMin;
    else if (where == "left") x = L.xMax;
    else if (where == "right") x = L.xMin;
    else return;
    Value done = options["onComplete"];
    std::function<void()> cb;
    if (done.isFunction()) cb = [done] { done.call({}); };
    scrollToPosition(x, y, optNumber(options, "time", 400), cb);
}

// Starts a tween only if the position lies outside the limits; inside them the view is left at
// rest.
void ScrollView::settle(double timeMs) {
    Bounds L = limits();
    double x = clampTo(cx_, L.xMin, L.xMax), y = clampTo(cy_, L.yMin, L.yMax);
    if (x != cx_ || y != cy_) scrollToPosition(x, y, timeMs);
}

// With a distance of 10, a move of (6, 9) passes, being about 10.8 long, though neither axis alone
// would. With both axes disabled nothing passes.
bool ScrollView::pastThreshold(double dx, double dy) const {
    if (horizontalScrollDisabled && verticalScrollDisabled) return false;
    // The tap dead zone is a distance on both axes: a slide past it either way is no tap, even
    // across a list that scrolls only the other way.
    return std::hypot(dx, dy) > takeOverDistance;
}

void ScrollView::notify(const Value& event) {
    if (!listener_.isFunction()) return;
    Value ev = widgetEvent(event, self());
    listener_.call({ev});
}

// One flag serves all four directions, so the first end met is the one reported. startDrag() and
// endDrag() reset it, so a drag and the fling after it can each report once.
void ScrollView::limitReached(const char* direction) {
    if (limitSent_) return;
    limitSent_ = true;
    notify(tbl({{"name", "scrollEvent"}, {"limitReached", true}, {"direction", direction}}));
}

// Runs at the press with dragging false and again when the threshold is passed, which moves the
// anchor to the current point. The anchor is kept in local units, so a scaled view still follows
// the finger. A press also halts a running fling.
void ScrollView::startDrag(int64_t id, double x, double y, double t, bool dragging) {
    stopMotion();
    Drag d;
    d.id = id;
    d.dragging = dragging;
    Point lp = contentToLocal(x, y);
    d.grabX = lp.x;
    d.grabY = lp.y;
    d.grabCX = cx_;
    d.grabCY = cy_;
    d.samples.push_back({t, cx_, cy_});
    drag_ = std::move(d);
    limitSent_ = false;
}

void ScrollView::dragTo(double x, double y, double t) {
    Drag& d = *drag_;
    Point lp = contentToLocal(x, y);
    Bounds L = limits();
    // Works from the position at the grab, not from the last one, so the easing past an end is not
    // applied twice. Example: hi = 0, grabbed at 0 and pulled 60 down gives v = 60 and a result of
    // 30; with bouncing off it gives 0.
    auto follow = [&](double grabC, double delta, double lo, double hi, const char* past, const char* before) {
        double v = grabC + delta;
        if (v < lo) {
            limitReached(past);
            v = bounceEnabled ? lo - (lo - v) * kRubber : lo;
        } else if (v > hi) {
            limitReached(before);
            v = bounceEnabled ? hi + (v - hi) * kRubber : hi;
        }
        return v;
    };
    double nx = horizontalScrollDisabled ? cx_ : follow(d.grabCX, lp.x - d.grabX, L.xMin, L.xMax, "left", "right");
    double ny = verticalScrollDisabled ? cy_ : follow(d.grabCY, lp.y - d.grabY, L.yMin, L.yMax, "up", "down");
    setContentPosition(nx, ny);
    d.samples.push_back({t, nx, ny});
    while (d.samples.size() > 2 && d.samples.front().t < t - kSampleMs) d.samples.pop_front();
}

// Release, cancellation and disabling all end here. The listener is told last, when the touch is
// given back and the fling or the settling is already set up.
void ScrollView::endDrag(const Value& event, bool cancelled) {
    if (!drag_) return;
    Drag d = *drag_;
    if (d.dragging && !cancelled && event.isTable()) {
        double t = event["time"].toNumber(engine().clock.platformMs());
        dragTo(event["x"].toNumber(), event["y"].toNumber(), t);
        d = *drag_;
        // Speed over the last stretch of the drag; a finger that rested before lifting gives none.
        const auto* first = &d.samples.back();
        // Example: lifted at t = 500 with samples at 420, 470 and 500, the first one counts; y
        // going from -50 to -210 gives -160 / 80 = -2 units per ms. After a rest of 300 ms only
        // the release sample is recent enough, so dt and the speed are 0.
        for (const auto& s : d.samples)
            if (s.t >= t - kSampleMs) {
                first = &s;
                break;
            }
        const auto& last = d.samples.back();
        double dt = last.t - first->t;
        vx_ = dt > 0 ? (last.x - first->x) / dt : 0;
        vy_ = dt > 0 ? (last.y - first->y) / dt : 0;
        if (horizontalScrollDisabled) vx_ = 0;
        if (verticalScrollDisabled) vy_ = 0;
    } else {
        vx_ = vy_ = 0;
    }
    releaseTouch(*this, d.id);
    drag_.reset();
    flinging_ = std::fabs(vx_) >= kStopSpeed || std::fabs(vy_) >= kStopSpeed;
    // The first frame of the fling then counts its time from the release, not from a frame of some
    // earlier fling.
    lastFrameMs_ = engine().clock.platformMs();
    limitSent_ = false;
    if (!flinging_) {
        vx_ = vy_ = 0;
        settle(kSettleMs);
    }
    if (event.isTable()) notify(event);
}

void ScrollView::onFrame(double nowMs) {
    if (drag_ || !flinging_) return;
    double dt = nowMs - lastFrameMs_;
    lastFrameMs_ = nowMs;
    if (!(dt > 0)) return;
    Bounds L = limits();
    double nx = cx_ + vx_ * dt, ny = cy_ + vy_ * dt;
    // At 0.972 a frame of 33.3 ms keeps 0.972 squared, about 0.945, the same as two frames of 16.7
    // ms.
    double decay = std::pow(friction, dt / kFrameRef);
    vx_ *= decay;
    vy_ *= decay;
    // With bouncing on, the position may stay outside while the speed collapses: past an end, 2
    // units per ms drops below kStopSpeed within four 60 Hz frames, and settle() then brings the
    // content back. With bouncing off, only the axis that met its end stops.
    auto bound = [&](double& p, double& v, double lo, double hi, const char* past, const char* before) {
        if (p >= lo && p <= hi) return;
        limitReached(p < lo ? past : before);
        if (!bounceEnabled) {
            p = clampTo(p, lo, hi);
            v = 0;
        } else {
            v *= std::pow(0.3, dt / kFrameRef);  // past an end the fling dies quickly, then settles back
        }
    };
    bound(nx, vx_, L.xMin, L.xMax, "left", "right");
    bound(ny, vy_, L.yMin, L.yMax, "up", "down");
    setContentPosition(nx, ny);
    if (std::fabs(vx_) < kStopSpeed && std::fabs(vy_) < kStopSpeed) {
        flinging_ = false;
        vx_ = vy_ = 0;
        settle(kSettleMs);
    }
}

// Starts with dragging already true, so no threshold applies. The event is passed on as "began"
// because the listener has not yet heard of this touch.
bool ScrollView::takeFocus(const Value& e) {
    if (!enabled_ || drag_ || !e.isTable()) return false;
    int64_t id = e["id"].toInt(1);
    pending_.erase(id);
    auto keep = self();
    double t = e["time"].toNumber(engine().clock.platformMs());
    startDrag(id, e["x"].toNumber(), e["y"].toNumber(), t, true);
    takeTouch(keep, id);
    Value began = widgetEvent(e, keep);
    began.set("phase", "began");
    notify(began);
    return true;
}

Value ScrollView::touch(const Value& e) {
    // Holds the view for the whole call, as the listener may remove it.
    auto keep = self();
    std::string phase = e["phase"].str();
    int64_t id = e["id"].toInt(1);
    double x = e["x"].toNumber(), y = e["y"].toNumber();
    double t = e["time"].toNumber(engine().clock.platformMs());
    if (phase == "began") {
        if (!enabled_ || isRemoved()) return false;
        if (drag_) return true;  // one finger scrolls; others are swallowed
        if (horizontalScrollDisabled && verticalScrollDisabled) return false;
        pending_.erase(id);
        startDrag(id, x, y, t, false);
        takeTouch(keep, id);
        notify(e);
        return true;
    }
    if (!drag_ || drag_->id != id) return false;
    if (phase == "moved") {
        if (!drag_->dragging) {
            double xs = e["xStart"].toNumber(x), ys = e["yStart"].toNumber(y);
            if (!pastThreshold(x - xs, y - ys)) {
                notify(e);
                return true;
            }
            // Anchored here, so the content does not jump by the threshold.
            startDrag(id, x, y, t, true);
        }
        dragTo(x, y, t);
        notify(e);
        return true;
    }
    // A phase other than "began", "moved" or "ended" counts as cancelled: no fling, only settling.
    endDrag(e, phase != "ended");
    return true;
}

// Works in two stages: "began" only notes which children may be using the touch, and a later
// "moved" past the threshold takes it from them. A touch that ends before that stays a tap for the
// child.
void ScrollView::watchTouch(const Value& e) {
    std::string phase = e["phase"].str();
    int64_t id = e["id"].toInt(1);
    if (drag_ && drag_->id == id) return;  // ours already
    double x = e["x"].toNumber(), y = e["y"].toNumber();
    if (phase == "began") {
        pending_.erase(id);
        if (!enabled_ || !isShowing(*this) || (horizontalScrollDisabled && verticalScrollDisabled)) return;
        if (!insideContent(*this, x, y)) return;
        // Something in front of the view (not of its rows) took the touch: it is not ours.
        if (!display::input().isOwnPoint(self(), x, y, false)) return;
        // One of our rows took it. Find the children that hear it: the touch focus holder, else
        // our objects listening for touches here, in front of the view.
        Pending p;
        p.xStart = x;
        p.yStart = y;
        if (auto f = display::input().focus(id)) {
            if (f.get() == this || !isDescendantOf(*f, *this)) return;
            p.children.push_back(f);
        } else {
            for (auto& o : display::hitTest(display::stage(), x, y)) {
                // Objects listed after the view lie behind it and cannot be the rows that took the
                // touch.
                if (o.get() == this) break;
                if (o->hasEventListener("touch") && isDescendantOf(*o, *this)) p.children.push_back(o);
            }
            if (p.children.empty()) return;
        }
        pending_[id] = std::move(p);
        return;
    }
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    if (phase != "moved") {
        pending_.erase(it);
        return;
    }
    if (!pastThreshold(x - it->second.xStart, y - it->second.yStart)) return;
    // Moved out of the map before any handler runs, since handlers may lead to changes in
    // pending_.
    Pending p = std::move(it->second);
    pending_.erase(it);
    if (drag_ || !enabled_) return;
    // A list inside the list that is scrolling the touch itself keeps it.
    for (auto& w : p.children)
        if (auto sv = std::dynamic_pointer_cast<ScrollView>(w.lock()); sv && sv->isDragging()) return;
    auto keep = self();
    for (auto& w : p.children) {
        auto child = w.lock();
        if (!child || child->isRemoved()) continue;
        // Each child gets its own copy, so the changed phase and target do not show in e, which
        // takeFocus() still needs.
        TablePtr c = e.table()->shallowCopy();
        c->set("phase", "cancelled");
        c->set("target", Value(child));  // each child hears of its own touch
        child->dispatchEvent(Value(c));
    }
    // The handlers just called may have removed or disabled the view.
    if (isRemoved() || !enabled_) return;
    takeFocus(e);
}

}  // namespace platform::widgets
