/*
 * Drags a view along one axis, lets it coast after release and eases it back when it ends beyond a
 * limit. The owner has to pass touches to touch(), which moves the view directly and turns the
 * last frames into a velocity on release; enterFrame() applies that velocity until it dies out.
 * `_trackVelocity` is on during a touch and `_updateRuntime` after it, so the two don't move the
 * view at once. `_moveDirection`, chosen past the dead zone, tells pos(), move() and beyond()
 * which axis to use.
 */
#include "game/comps/hud/momentumScroll.h"

#include <algorithm>
#include <cmath>

#include "framework/utils/InputFocusManager.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace comps {

using platform::Value;
namespace focus = utils::InputFocusManager;

std::shared_ptr<momentumScroll> momentumScroll::create(const Value& o) {
    auto v = o["view"].as<platform::DisplayObject>();
    if (!v) return nullptr;
    auto m = std::make_shared<momentumScroll>();
    m->view = v;
    m->horizontal = o["horizontal"].truthy();
    m->vertical = o["vertical"].truthy();
    m->leftLimit = o["leftLimit"].toNumber(0);
    m->rightLimit = o["rightLimit"].toNumber(0);
    m->topLimit = o["topLimit"].toNumber(0);
    m->bottomLimit = o["bottomLimit"].toNumber(0);
    // This listener holds the scroller strongly and keeps it alive while the view exists, even if
    // the caller drops the result. The finalize listener below ends that by removing it, and is
    // weak itself so that the view doesn't own the scroller.
    m->frame_ = platform::runtime().addEventListener("enterFrame", [m](const Value&) -> Value {
        m->enterFrame();
        return {};
    });
    std::weak_ptr<momentumScroll> weak = m;
    v->addEventListener("finalize", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) {
            platform::runtime().removeEventListener(s->frame_);
            if (s->_tween) platform::engine().transitions.cancel(s->_tween);
        }
        return {};
    });
    return m;
}

Value momentumScroll::ownerValue() const {
    auto v = view.lock();
    return v ? Value(std::static_pointer_cast<platform::Object>(v)) : Value();
}

double momentumScroll::pos() const {
    auto v = view.lock();
    if (!v) return 0;
    return _moveDirection == "horizontal" ? v->x() : v->y();
}

void momentumScroll::move(double d) {
    auto v = view.lock();
    if (!v) return;
    if (_moveDirection == "horizontal") v->setX(v->x() + d);
    else if (_moveDirection == "vertical") v->setY(v->y() + d);
}

// Writes `limit` only when it returns true. With limits of -500 and 0, a position of 20 gives 0.
bool momentumScroll::beyond(double& limit) const {
    const double p = pos();
    const double lo = _moveDirection == "horizontal" ? leftLimit : topLimit;
    const double hi = _moveDirection == "horizontal" ? rightLimit : bottomLimit;
    if (_moveDirection.empty()) return false;
    if (p < lo) {
        limit = lo;
        return true;
    }
    if (p > hi) {
        limit = hi;
        return true;
    }
    return false;
}

// Stops a running glide or the tween back. `_moveDirection` isn't cleared, so a finger that
// catches a glide goes on along the same axis without crossing the dead zone again.
void momentumScroll::setUp(double x, double y) {
    _startXPos = x;
    _startYPos = y;
    _delta = 0;
    _velocity = 0;
    _trackVelocity = true;
    _updateRuntime = false;
    _frameDeltas.clear();
    if (_tween) platform::engine().transitions.cancel(_tween);
    _tween = nullptr;
    _prevPos.reset();
    _reset = true;
}

Value momentumScroll::touch(const Value& e) {
    const std::string ph = e["phase"].toString();
    const double x = e["x"].toNumber(0), y = e["y"].toNumber(0);
    if (ph == "began") {
        setUp(x, y);
    } else if (ph == "moved") {
        // A touch whose start didn't arrive here begins at its current position.
        if (!_reset) setUp(x, y);
        if (_moveDirection.empty()) {
            if (std::abs(x - _startXPos) > kDeadZone && horizontal) _moveDirection = "horizontal";
            else if (std::abs(y - _startYPos) > kDeadZone && vertical) _moveDirection = "vertical";
        }
        if (!_moveDirection.empty()) {
            // The view owns the focus, as the owners of other controls read it.
            focus::setFocus(e["target"].as<platform::DisplayObject>(), std::nullopt, ownerValue(), "momentumScroll");
            _isFocus = true;
            const double p = _moveDirection == "horizontal" ? x : y;
            // The first move past the dead zone counts as 0, so the view doesn't jump by the
            // distance already travelled.
            _delta = _prevPos ? p - *_prevPos : 0;
            _prevPos = p;
            double lim = 0;
            move(beyond(lim) ? 0.4 * _delta : _delta);
        }
    } else if (ph == "ended" || ph == "cancelled") {
        if (!_reset) return false;
        _prevPos.reset();
        double mean = 0;
        for (double d : _frameDeltas) mean += d;
        if (!_frameDeltas.empty()) mean /= static_cast<double>(_frameDeltas.size());
        double lim = 0;
        // An average of 10 units a frame or less leaves no glide. Frame deltas of 12, 15 and 18
        // average 15, which gives a velocity of 30 horizontally or 45 vertically.
        if (!beyond(lim) && std::abs(mean) > 10) {
            const double k = _moveDirection == "horizontal" ? 2 : 3;
            _velocity = std::clamp(mean * k, -100.0, 100.0);
        } else {
            _velocity = 0;
        }
        _delta = 0;
        _updateRuntime = true;
        _trackVelocity = false;
        if (_isFocus) focus::clearFocus(ownerValue(), "momentumScroll");
        _isFocus = false;
        _reset = false;
    }
    return true;
}

void momentumScroll::enterFrame() {
    if (_trackVelocity) {
        _frameDeltas.insert(_frameDeltas.begin(), _delta);
        if (_frameDeltas.size() > 3) _frameDeltas.resize(3);
    }
    if (!_updateRuntime) return;
    if (std::abs(_velocity) < 0.5) _velocity = 0;
    double lim = 0;
    const bool out = beyond(lim);
    // Beyond a limit the glide dies quickly: 30 falls to 12, 4.8 and 1.92, and below 2 the view is
    // tweened back to the limit. Inside, 30 goes to 27, 24.3 and so on until it is under 0.5.
    _velocity *= out ? 0.4 : 0.9;
    if (out && std::abs(_velocity) < 2 && !_tween) {
        _velocity = 0;
        _updateRuntime = false;
        auto v = view.lock();
        if (!v) return;
        platform::TransitionOptions t;
        t.time = 400;
        t.easing = "outQuad";
        std::weak_ptr<momentumScroll> weak = std::static_pointer_cast<momentumScroll>(shared_from_this());
        t.onComplete = [weak](const platform::TweenablePtr&) {
            if (auto s = weak.lock()) {
                s->_tween = nullptr;
                s->_moveDirection.clear();
            }
        };
        _tween = platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(v),
                                                   {{_moveDirection == "horizontal" ? "x" : "y", lim}}, t);
        return;
    }
    move(_velocity);
    if (_velocity == 0 && !_tween) {
        _moveDirection.clear();
        _updateRuntime = false;
    }
}

}  // namespace comps
