/*
 * Advances a play head once per frame and writes the keyed properties at that time to a display
 * object. Each update takes the frame's seconds, moves the head and resolves its end behaviour,
 * then samples every key list and applies the result over the stored baseline. The target is held
 * weakly, so the head keeps moving after the object is gone. Key lists must be sorted by ascending
 * keytime, because sampling uses a binary search.
 */
#include "game/util/KeyframePlayer.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace util {

std::shared_ptr<KeyframePlayer> KeyframePlayer::create() {
    auto p = std::make_shared<KeyframePlayer>();
    if (auto app = qvl1100::APP()) app->addUpdater(p);
    return p;
}

void KeyframePlayer::destroy() {
    pause();
    // shared_from_this needs a living shared owner, so this cannot be called from a destructor or
    // on an instance that no shared_ptr owns.
    if (auto app = qvl1100::APP()) app->removeUpdater(shared_from_this());
}

void KeyframePlayer::setTarget(const platform::DisplayObjectPtr& object) {
    if (!object) return;
    baseline.x = object->x();
    baseline.y = object->y();
    baseline.a = object->alpha();
    baseline.rotation = object->rotation();
    baseline.xScale = object->xScale();
    baseline.yScale = object->yScale();
    baseline.isVisible = object->isVisible();
    baseline.color = {1, 1, 1};
    target = object;
}

void KeyframePlayer::play(const KeyframePlayOptions& options) {
    playbackdirection = options.direction;
    playbackendtype = options.endtype;
    playbackcount = options.loopcount;
    isDone = false;
    paused = false;
    // Playback starts at the end the head moves away from, so a time set before play() is
    // overwritten.
    timer = playbackdirection == 1 ? minTime : maxTime;
}

void KeyframePlayer::update() {
    if (paused || isDone) return;
    double dt = 0;
    if (frameSeconds)
        dt = frameSeconds();
    else if (auto app = qvl1100::APP())
        dt = app->fdiff;
    advance(dt);
    Log::info("timer {}", timer);
}

void KeyframePlayer::moveHead(double dt) {
    if (playbackdirection == 1) {
        timer += dt * playbackrate;
        if (timer <= maxTime) return;
        // The overshoot is carried into the next pass to keep timing even. With a range of 1 to 3,
        // a head reaching 3.2 continues at 2.8 in ping-pong or at 1.2 in a loop.
        double over = timer - maxTime;
        switch (playbackendtype) {
            case PINGPONG: timer = maxTime - over, playbackdirection = -1; return;
            case LOOP: timer = minTime + over; return;
            case COUNT:
                // The count is of total plays: with 2, the first crossing leaves 1 and wraps, the
                // second leaves 0 and stops at the end.
                if (--playbackcount >= 1) {
                    timer = minTime + over;
                    return;
                }
                [[fallthrough]];
            default: timer = maxTime, isDone = true; return;
        }
    }
    timer -= dt * playbackrate;
    if (timer >= minTime) return;
    double under = minTime - timer;
    switch (playbackendtype) {
        case PINGPONG: timer = minTime + under, playbackdirection = 1; return;
        case LOOP: timer = maxTime - under; return;
        case COUNT:
            if (--playbackcount >= 1) {
                timer = maxTime - under;
                return;
            }
            [[fallthrough]];
        default: timer = minTime, isDone = true; return;
    }
}

void KeyframePlayer::advance(double dt) {
    // The head moves first, so the step that finishes playback still applies the frame at the end
    // time. Lists are applied in order, and a later one overwrites properties it shares with an
    // earlier one.
    moveHead(dt);
    auto object = target.lock();
    if (!object) return;
    for (const auto& keys : animations)
        if (!keys.empty()) applyFrame(frameAt(keys, timer), *object);
}

Keyframe KeyframePlayer::frameAt(const KeyframeList& keys, double t) {
    if (keys.empty()) return {};
    size_t lo = 0, hi = keys.size() - 1;
    while (lo <= hi) {
        size_t mid = lo + (hi - lo) / 2;
        // An exact hit returns the whole key, including properties its neighbour lacks, which
        // interpolation would leave out.
        if (keys[mid].keytime == t) return keys[mid];
        if (keys[mid].keytime < t)
            lo = mid + 1;
        else if (mid == 0)
            break;
        else
            hi = mid - 1;
    }
    if (t < keys.front().keytime) return keys.front();
    if (t > keys.back().keytime) return keys.back();
    // lo is the first key after t; the one before it is at or before t.
    const Keyframe& e = keys[lo - 1];
    const Keyframe& n = keys[lo];
    // With keys at 1, 2 and 4 and t = 3, the search ends with lo = 2, so the fraction between the
    // keys at 2 and 4 is 0.5.
    return interpolate(e, n, (t - e.keytime) / (n.keytime - e.keytime));
}

Keyframe KeyframePlayer::interpolate(const Keyframe& e, const Keyframe& n, double f) {
    platform::EasingRaw ease = e.tween ? e.tween : platform::easing::linear;
    auto mix = [&](const std::optional<double>& a, const std::optional<double>& b) -> std::optional<double> {
        // A property missing from either key stays unset, and applyFrame then leaves the object's
        // current value alone.
        if (!a || !b) return std::nullopt;
        return ease(f, 1, *a, *b - *a);
    };
    Keyframe out;
    out.keytime = e.keytime + f * (n.keytime - e.keytime);
    out.x = mix(e.x, n.x);
    out.y = mix(e.y, n.y);
    out.xScale = mix(e.xScale, n.xScale);
    out.yScale = mix(e.yScale, n.yScale);
    out.rotation = mix(e.rotation, n.rotation);
    out.a = mix(e.a, n.a);
    if (e.color && n.color) {
        std::array<double, 3> c{};
        for (int i = 0; i < 3; ++i) c[i] = ease(f, 1, (*e.color)[i], (*n.color)[i] - (*e.color)[i]);
        out.color = c;
    }
    // Visibility cannot be blended, so it switches to the next key's value just past halfway,
    // whatever the easing.
    if (e.isVisible && n.isVisible) out.isVisible = f > 0.5 ? *n.isVisible : *e.isVisible;
    return out;
}

// Position and rotation are offsets from the baseline and scale is a factor of it: a baseline x of
// 100 with a keyed 20 gives 120. Opacity, colour and visibility are written as keyed.
void KeyframePlayer::applyFrame(const Keyframe& k, platform::DisplayObject& o) const {
    if (k.x) o.setX(baseline.x + *k.x);
    if (k.y) o.setY(baseline.y + *k.y);
    if (k.xScale) o.setXScale(baseline.xScale * *k.xScale);
    if (k.yScale) o.setYScale(baseline.yScale * *k.yScale);
    if (k.rotation) o.setRotation(baseline.rotation + *k.rotation);
    if (k.a) o.setAlpha(*k.a);
    if (k.color) o.setFillColor((*k.color)[0], (*k.color)[1], (*k.color)[2]);
    if (k.isVisible) o.setVisible(*k.isVisible);
}

}  // namespace util
