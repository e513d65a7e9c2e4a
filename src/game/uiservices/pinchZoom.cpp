/*
 * Turns touches on a scrim into horizontal scrolling, momentum and two-finger zoom of one scroll
 * object. The scrim's listener feeds onDrag, which admits up to two touches and passes moves to
 * pinchMove or dragMove and the end to touchEnded. dragMove shifts the object directly and leaves
 * its step in xOffset; enterFrame samples that step, touchEnded turns the samples into the speed
 * vx, and enterFrame then spends vx with damping. With overscroll on, enterFrame also starts
 * bounceBack and holds off while the transition handle is set.
 */
#include "game/uiservices/pinchZoom.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/data/models/modelOwner.h"
#include "platform/core/engine.h"
#include "platform/display/touch.h"

namespace util {

using platform::tbl;
using platform::Value;
namespace focus = utils::InputFocusManager;

namespace {

constexpr double RAD2DEG = 180.0 / M_PI;

double num(const Value& v, const char* key) { return v.get(key).toNumber(); }
int64_t idOf(const Value& touch) { return static_cast<int64_t>(touch.get("id").toNumber()); }
using data::models::tuning;

// Filled by the first defaults() call and shared by the instances. forgetDefaults ends the life of
// the stored value, so a reference from defaults() must not be kept across it.
std::optional<pinchZoom::Defaults> gDefaults;

}  // namespace

const pinchZoom::Defaults& pinchZoom::defaults() {
    if (!gDefaults)
        gDefaults = Defaults{tuning("SCROLL_RELEASE_SPEED", 1.2), tuning("SCROLL_RELEASE_DAMPING", 0.92),
                             tuning("SCROLL_RELEASE_THRESHOLD", 2), tuning("SCROLL_DEADZONE", 10),
                             tuning("ZOOM_SPEED_REDUCTION", 300)};
    return *gDefaults;
}

// Live instances keep the speeds they copied in build, but enterFrame and bounceBack ask
// defaults() for the damping again, so they pick up a changed damping too.
void pinchZoom::forgetDefaults() { gDefaults.reset(); }

// Building is a second step because build calls shared_from_this, which needs an owning shared_ptr
// to exist already and so cannot run inside the constructor.
std::shared_ptr<pinchZoom> pinchZoom::create(Options options) {
    std::shared_ptr<pinchZoom> self(new pinchZoom());
    self->build(std::move(options));
    return self;
}

// Covers an instance dropped without destroy, which zeroes the id after removing the listener. The
// focus is not released here because clearFocus needs shared_from_this, which is no longer usable
// in a destructor.
pinchZoom::~pinchZoom() {
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
}

void pinchZoom::build(Options o) {
    const Defaults& d = defaults();
    scrollOnReleaseSpeed = d.scrollOnReleaseSpeed;
    damping = d.damping;
    scrollOnReleaseThreshold = d.scrollOnReleaseThreshold;
    deadZone = d.deadZone;
    zoomSpeedReduction = d.zoomSpeedReduction;

    focus::enableMultitouch(true);
    enabled = true;
    const auto& as = AS();
    double minD = o.minD.value_or(as.screen.width);
    // Kept squared so onDrag can compare it with a squared distance without a root. It is the
    // farthest a second finger may land from where the first one began.
    minDD = minD * minD;
    leftMin = o.leftMin.value_or(as.screen.left);
    fn = std::move(o.fn);
    scrollObject = std::move(o.scrollObject);
    host = std::move(o.host);
    overscroll = o.overscroll;
    getBounds = std::move(o.getBounds);
    childObject = std::move(o.childObject);
    childPosition = std::move(o.childPosition);
    childScale = std::move(o.childScale);
    debug = o.debug;
    boundsCheck = o.boundsCheck ? std::move(o.boundsCheck) : [](pinchZoom& z) { z.defaultBoundsCheck(); };

    double margin = overscroll ? tuning("OVERSCROLL_LIMIT", 120) : 0;
    double w = scrollObject ? scrollObject->width() : 0;
    // The smallest scale at which the object, less the overscroll margin on both sides, still
    // fills the screen, but at least 0.5. With a screen of 1000, a width of 1490 and a margin of
    // 120 it is 1000 / 1250 = 0.8. A zero width takes 0.5 to avoid the division.
    minScale = w == 0 ? 0.5 : std::max(as.screen.width / (w - 2 * margin), 0.5);

    scrim = platform::display::newRect(host, as.content.centerX, (as.screen.top + as.content.height) / 2,
                                       as.screen.width, as.screen.height);
    scrim->setVisible(false);
    // An invisible object has to be made hit-testable explicitly, otherwise the scrim would
    // receive no touches.
    scrim->setHitTestable(true);
    scrim->toFront();
    scrim->setScale(2, 2);

    // Both listeners hold a weak pointer, so the scrim and the engine do not keep the component
    // alive; an event arriving after its end does nothing.
    std::weak_ptr<pinchZoom> weak = std::static_pointer_cast<pinchZoom>(shared_from_this());
    touchListener_ = scrim->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        return self ? self->onDrag(e) : Value();
    });
    frameListener_ = platform::engine().frames.addListener([weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->enterFrame();
        return {};
    });
}

std::optional<bool> pinchZoom::enable() {
    if (enabled) return std::nullopt;
    focus::enableMultitouch(true);
    enabled = true;
    // disable drops held touches without passing through touchEnded, so the flag may still be set
    // from then. Left set, it would keep enterFrame from bouncing the object back.
    touchingScreen = false;
    return true;
}

std::optional<bool> pinchZoom::disable() {
    if (!enabled) return std::nullopt;
    focus::enableMultitouch(false);
    enabled = false;
    // Fingers still on the screen are forgotten here; their later moves and ends fail the id
    // lookup in onDrag and are ignored, even after enable.
    clearAll();
    return true;
}

// Returns the squared distance, so callers take the root themselves. The angle runs from b to a in
// degrees: a at (30, 40) and b at (0, 0) give 2500 and about 53.1.
double pinchZoom::getEDist(const Value& a, const Value& b, double* angle) {
    double dx = num(a, "x") - num(b, "x"), dy = num(a, "y") - num(b, "y");
    if (angle) *angle = std::atan2(dy, dx) * RAD2DEG;
    return dx * dx + dy * dy;
}

void pinchZoom::addTouch(const Value& touch) {
    int64_t id = idOf(touch);
    if (debug && host) {
        // Touch records are in content coordinates while the marker lives in the host, which may
        // be moved or scaled.
        platform::Point p = host->contentToLocal(num(touch, "x"), num(touch, "y"));
        auto marker = platform::display::newCircle(host, p.x, p.y, 40);
        marker->setFillColor(1, 1, 1, 0);
        marker->setStrokeColor(0, 0, 0);
        marker->setStrokeWidth(4);
        // Keeps the marker from catching the touch it marks.
        marker->setHitTestable(false);
        touchco[id] = marker;
    }
    touchid[id] = touch;
    touches.push_back(touch);
    if (debug) Log::debug("# Added touch! (#{})", static_cast<double>(touches.size()));
}

void pinchZoom::removeTouch(const Value& touch) {
    int64_t id = idOf(touch);
    if (auto m = touchco.find(id); m != touchco.end()) {
        if (m->second) m->second->removeSelf();
        touchco.erase(m);
    }
    touchid.erase(id);
    for (auto it = touches.rbegin(); it != touches.rend(); ++it)
        if (idOf(*it) == id) {
            // A reverse iterator's base points one element past it, so stepping on once first
            // yields the same element for erase. The erase invalidates the loop's iterators, hence
            // the break.
            touches.erase(std::next(it).base());
            break;
        }
}

void pinchZoom::clearFocus() {
    // hasfocus makes repeated calls harmless, so clearAll can call this whether or not a pinch
    // took the focus.
    if (!hasfocus) return;
    focus::clearFocus(Value(shared_from_this()), FOCUS_OWNER);
    hasfocus = false;
}

void pinchZoom::clearAll() {
    for (auto& [id, marker] : touchco)
        if (marker) marker->removeSelf();
    touchco.clear();
    touches.clear();
    touchid.clear();
    clearFocus();
    startD.reset();
    startR.reset();
}

// An empty fn counts as no veto.
bool pinchZoom::callFn(const Value& record) { return fn && fn(record); }

void pinchZoom::cancelTransitions() {
    auto& tr = platform::engine().transitions;
    if (transition) tr.cancel(transition);
    if (childTransition) tr.cancel(childTransition);
    // Clearing the handle matters as much as the cancel: enterFrame takes a set transition as a
    // running bounce-back and would not start another.
    transition.reset();
    childTransition.reset();
}

// Runs for the second finger as well as the first, so the scroll step and samples of a one-finger
// drag do not leak into the pinch or the next release. It also takes the object over from momentum
// or a bounce-back still running.
void pinchZoom::resetDrag(const Value& touch) {
    vx = 0;
    lastX = num(touch, "xStart");
    xOffset = 0;
    startScroll = false;
    distancesPerFrame.emplace();
    startZoom = false;
    touchingScreen = true;
    cancelTransitions();
}

// The state is reset before the view and the game are told, so a handler that looks at the
// component finds no touches and no focus.
void pinchZoom::endPinch() {
    clearAll();
    startPoint.reset();
    startZoom = false;
    pinchDistance.reset();
    touchingScreen = false;
    callFn(tbl({{"state", "pinchdone"}}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtPinchFinished"}}));
}

void pinchZoom::setChildX() {
    // The child's place is computed from the object's absolute x instead of being moved by steps,
    // so rounding or clamping cannot make the two drift apart.
    if (childObject && childPosition) childObject->setX(childPosition(scrollObject->x()));
}

void pinchZoom::defaultBoundsCheck() {
    if (!getBounds || !scrollObject) return;
    auto [largest, smallest] = getBounds(*this);
    if (scrollObject->x() >= largest) scrollObject->setX(largest);
    if (scrollObject->x() <= smallest) scrollObject->setX(smallest);
}

// Expects getBounds and scrollObject to be set; unlike defaultBoundsCheck it does not test them.
bool pinchZoom::pastBounds() {
    auto [largest, smallest] = getBounds(*this);
    double x = scrollObject->x();
    return x > largest || x < smallest;
}

// Shifts the object so that the content under the focus stays there while the scale changes. With
// x 100, focus 300 and scale 0.5 to 0.75, k is -0.5 and x becomes 0: the gap to the focus grows
// from 200 to 300, by the same 1.5 as the scale. Vertically the focus is the middle of the content
// area. oldScale must not be zero.
void pinchZoom::keepPinchPoint(double oldScale, double newScale, double focusX) {
    double k = (oldScale - newScale) / oldScale;
    scrollObject->setX(scrollObject->x() + k * (focusX - scrollObject->x()));
    scrollObject->setY(scrollObject->y() + k * (AS().content.height / 2 - scrollObject->y()));
}

// An empty result means the touch was ignored, false that it is tracked as a drag, and true that a
// pinch took it or fn vetoed the scroll.
Value pinchZoom::onDrag(const Value& touch) {
    if (!enabled || destroyed) return {};
    platform::display::TouchPhase phase{};
    if (!platform::display::touchPhaseFromName(touch.get("phase").str(), phase)) return {};
    int64_t id = idOf(touch);
    if (phase == platform::display::TouchPhase::Began) {
        if (touches.size() >= 2) {
            if (debug) Log::debug("# ignoring (already have 2 touches)");
            return {};
        }
        if (num(touch, "xStart") < leftMin) return {};
        if (touchid.count(id)) return {};
        if (touches.size() == 1) {
            const Value& first = touches[0];
            // Measured from where the first finger began, not from where it is now.
            double dx = num(touch, "x") - num(first, "xStart"), dy = num(touch, "y") - num(first, "yStart");
            if (dx * dx + dy * dy > minDD) {
                if (debug) Log::debug("# ignoring: too far");
                return {};
            }
        }
        resetDrag(touch);
        addTouch(touch);
        if (touches.size() == 2 && pinchEnabled != false) {
            double angle = 0;
            // The start values must be set before the callback, which reports them as the baseline
            // that pinchMove later compares with.
            startD = getEDist(touchid[idOf(touches[0])], touchid[idOf(touches[1])], &angle);
            startR = angle;
            focus::setFocus(scrim, std::nullopt, Value(shared_from_this()), FOCUS_OWNER);
            hasfocus = true;
            startZoom = false;
            double x1 = num(touches[0], "x"), x2 = num(touches[1], "x");
            startPoint = (x1 + x2) / 2;
            callFn(tbl({{"state", "pinchstart"},
                        {"dd", 0},
                        {"drot", 0},
                        {"rot", angle},
                        {"d", std::sqrt(*startD)},
                        {"percent", 1},
                        {"touch1xStart", x1},
                        {"touch2xStart", x2}}));
            platform::runtime().dispatchEvent(tbl({{"name", "evtPinchStarted"}}));
            return true;
        }
        return false;
    }
    // Touches refused at their start, such as a third finger, have no entry here, so their moves
    // and ends are dropped too.
    if (!touchid.count(id)) return {};
    if (phase == platform::display::TouchPhase::Moved) {
        if (auto m = touchco.find(id); m != touchco.end() && m->second && host) {
            platform::Point p = host->contentToLocal(num(touch, "x"), num(touch, "y"));
            m->second->setPosition(p.x, p.y);
        }
        // Stored before the dispatch because pinchMove reads both fingers from this map, and only
        // one of them is in the current event.
        touchid[id] = touch;
        if (touches.size() == 2 && pinchEnabled != false) return pinchMove();
        return dragMove(touch);
    }
    return touchEnded(touch);
}

Value pinchZoom::pinchMove() {
    const Value& a = touchid[idOf(touches[0])];
    const Value& b = touchid[idOf(touches[1])];
    double angle = 0;
    double dd2 = getEDist(a, b, &angle);
    // Without a start distance the change is 0.
    double change = dd2 - startD.value_or(dd2);
    // Two touches that began on one point have no distance to compare with.
    double percent = startD && *startD > 0 ? dd2 / *startD : 1;
    // dd is the signed root of the difference of squares and percent the ratio of squares. Fingers
    // going from 30 to 50 apart give dd 40, not 20, and percent 2500 / 900, about 2.78.
    Value record = tbl({{"state", "pinch"},
                        {"dd", std::copysign(std::sqrt(std::abs(change)), change)},
                        {"drot", angle - startR.value_or(angle)},
                        {"rot", angle},
                        {"d", std::sqrt(dd2)},
                        {"percent", percent},
                        {"touch1x", num(a, "x")},
                        {"touch2x", num(b, "x")}});
    // Asked before anything is scaled, so a veto leaves the object untouched.
    if (callFn(record)) return true;
    if (std::abs(change) > deadZone) startZoom = true;
    if (startZoom) {
        double distance = std::sqrt(dd2);
        // The first zooming step takes its own distance as the reference and so adds nothing,
        // which avoids a jump by the distance covered before zooming began. After that, each step
        // counts from the previous one: 30 more with a reduction of 300 adds 0.1.
        if (!pinchDistance) pinchDistance = distance;
        scaleOffset = (distance - *pinchDistance) / zoomSpeedReduction;
        pinchDistance = distance;
        double old = scrollObject->xScale();
        // The upper limit first: an object narrower than the screen has minScale above 1.
        double scale = std::max(minScale, std::min(old + scaleOffset, 1.0));
        scrollObject->setScale(scale, scale);
        if (childObject) {
            double cs = childScale ? childScale(scale) : scale;
            childObject->setScale(cs, cs);
        }
        // At a scale limit nothing changed, so the object must not be shifted either. The child's
        // position follows on the next frame through setChildX.
        if (scale != old) {
            keepPinchPoint(old, scale, startPoint.value_or(scrollObject->x()));
            boundsCheck(*this);
        }
    }
    return true;
}

Value pinchZoom::dragMove(const Value& touch) {
    double x = num(touch, "x");
    if (!startScroll) {
        if (std::abs(x - num(touch, "xStart")) > deadZone) {
            startScroll = true;
            platform::runtime().dispatchEvent(tbl({{"name", "evtStartScroll"}}));
        }
        // lastX follows the finger inside the dead zone, so scrolling starts from where the zone
        // was left. With a zone of 10 and a start at 100, a move to 111 starts the scroll without
        // moving the object, and 115 then moves it by 4.
        lastX = x;
        return false;
    }
    if (callFn(tbl({{"state", "scroll"}}))) return true;
    xOffset = x - lastX.value_or(x);
    if (overscroll) {
        // Beyond a bound the finger's step is shortened in either direction: at 0.4 a move of 10
        // shifts the object by 4.
        if (pastBounds()) xOffset *= tuning("OVERSCROLL_REDUCTION", 0.4);
        auto [largest, smallest] = getBounds(*this);
        double limit = tuning("OVERSCROLL_LIMIT", 120) * scrollObject->xScale();
        double nx = scrollObject->x() + xOffset;
        // The object can be pulled past a bound by the limit at most, which shrinks with its
        // scale: 120 at scale 0.5 is 60.
        scrollObject->setX(std::max(smallest - limit, std::min(nx, largest + limit)));
    } else {
        scrollObject->setX(scrollObject->x() + xOffset);
    }
    lastX = x;
    if (!overscroll) boundsCheck(*this);
    return false;
}

Value pinchZoom::touchEnded(const Value& touch) {
    lastX.reset();
    startScroll = false;
    // The lifted finger is still in the list here, so a size of 1 means it is the last one. This
    // test therefore has to come before removeTouch.
    if (touches.size() == 1) {
        double mean = 0;
        if (distancesPerFrame && !distancesPerFrame->empty())
            mean = std::accumulate(distancesPerFrame->begin(), distancesPerFrame->end(), 0.0) /
                   static_cast<double>(distancesPerFrame->size());
        // Averaging the samples evens out one odd frame. Steps of 10, 6 and 8 average 8; above a
        // threshold of 2 and at speed 1.2 this gives a vx of 9.6, before the cap.
        vx = std::abs(mean) > scrollOnReleaseThreshold ? mean * scrollOnReleaseSpeed : 0;
        double cap = tuning("SCROLL_RELEASE_MAX_SPEED", 60);
        vx = std::max(-cap, std::min(vx, cap));
        // No momentum outside the bounds, so that enterFrame can start the bounce-back at once.
        if (overscroll && pastBounds()) vx = 0;
        touchingScreen = false;
    }
    // When one finger of a pinch lifts, the baseline goes with it; a new second finger starts a
    // fresh pinch. The focus stays until the last finger is gone.
    startD.reset();
    startPoint.reset();
    pinchDistance.reset();
    removeTouch(touch);
    if (debug) Log::debug("# Removing touch point");
    if (hasfocus && touches.empty()) {
        endPinch();
        return true;
    }
    return false;
}

// Called by enterFrame once the object is nearly still outside a bound. vx must be zero because
// enterFrame goes on adding it to x while the tween runs.
void pinchZoom::bounceBack(double bound) {
    vx = 0;
    double ms = tuning("OVERSCROLL_BOUNCEBACK_TIME", 300);
    std::weak_ptr<pinchZoom> weak = std::static_pointer_cast<pinchZoom>(shared_from_this());
    platform::TransitionOptions opts;
    opts.time = ms;
    opts.onComplete = [weak](const platform::TweenablePtr&) {
        // Completion clears the handle, which lets enterFrame check the bounds again.
        if (auto self = weak.lock()) self->transition.reset();
    };
    auto& tr = platform::engine().transitions;
    transition = tr.to(scrollObject, {{"x", bound}}, opts);
    if (childObject && childPosition) {
        platform::TransitionOptions copts;
        copts.time = ms;
        copts.onComplete = [weak](const platform::TweenablePtr&) {
            if (auto self = weak.lock()) self->childTransition.reset();
        };
        childTransition = tr.to(childObject, {{"x", childPosition(bound)}}, copts);
    }
    damping = defaults().damping;
}

void pinchZoom::enterFrame() {
    if (destroyed || !scrollObject) return;
    if (distancesPerFrame) {
        // Stays unset until the first touch, and resetDrag empties it for every accepted one.
        distancesPerFrame->insert(distancesPerFrame->begin(), xOffset);
        if (distancesPerFrame->size() > 3) distancesPerFrame->resize(3);
    }
    // Damping comes before the move, so a release at 9.6 with 0.92 moves the object by 8.832 in
    // the first frame. Speeds under 0.5 are cut to zero, as multiplying alone would leave a long
    // crawl.
    vx *= damping;
    if (std::abs(vx) < 0.5) vx = 0;
    scrollObject->setX(scrollObject->x() + vx);
    setChildX();
    if (!overscroll) {
        boundsCheck(*this);
        return;
    }
    // The finger or the tween decides the position for now.
    if (touchingScreen || transition) return;
    auto [largest, smallest] = getBounds(*this);
    double x = scrollObject->x();
    double limit = tuning("OVERSCROLL_LIMIT", 120);
    if (x > largest || x < smallest) {
        double bound = x > largest ? largest : smallest;
        // The stronger damping takes effect from the next frame. With 0.7 a vx of 6 goes 4.2,
        // 2.94, 2.06, 1.44, and the bounce starts at 1.44; beyond the limit vx is zeroed and it
        // starts in the same frame.
        damping = tuning("OVERSCROLL_DAMPING", 0.7);
        if (std::abs(x - bound) > limit) vx = 0;
        if (std::abs(vx) <= 2) bounceBack(bound);
    } else {
        damping = defaults().damping;
    }
}

// Takes the scale as given, without clamping it to minScale or 1; that is up to the caller.
void pinchZoom::manualZoom(double scale, double focusX) {
    double old = scrollObject->xScale();
    scrollObject->setScale(scale, scale);
    if (childObject) {
        double cs = childScale ? childScale(scale) : scale;
        childObject->setScale(cs, cs);
    }
    // An old scale of zero would be a division by zero in keepPinchPoint.
    if (scale == old || old == 0) return;
    keepPinchPoint(old, scale, focusX);
    setChildX();
    boundsCheck(*this);
}

void pinchZoom::transitionZoom(double amount, double focusX, double stepMs, int steps) {
    if (steps < 1) return;
    double start = scrollObject->xScale();
    double direction = amount < start ? -1 : 1;
    std::weak_ptr<pinchZoom> weak = std::static_pointer_cast<pinchZoom>(shared_from_this());
    for (int i = 1; i <= steps; ++i) {
        double scale = start + direction * amount * i / steps;
        // The steps are independent timers, at 50, 100 and 150 ms for a stepMs of 50. destroy does
        // not cancel them, hence the check of the flag as well as of the pointer.
        platform::engine().timers.performWithDelay(stepMs * i, [weak, scale, focusX](const Value&) {
            auto self = weak.lock();
            if (self && !self->destroyed) self->manualZoom(scale, focusX);
        });
    }
}

void pinchZoom::destroy() {
    if (destroyed) return;
    // Set first, so that onDrag and enterFrame do nothing from here on, even if the rest of the
    // teardown leads to another event.
    destroyed = true;
    focus::enableMultitouch(false);
    if (scrim && touchListener_) scrim->removeEventListener(touchListener_);
    touchListener_ = 0;
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    frameListener_ = 0;
    // Needs a live shared_ptr to the component, since releasing the focus uses shared_from_this.
    clearAll();
    if (scrim) scrim->removeSelf();
    scrim.reset();
}

}  // namespace util
