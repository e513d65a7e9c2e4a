/*
 * Shows a pointing hand that acts out queued records one after another. update() starts the next
 * record when `action` is "none", and start() picks the method for it. Moves, turns and fades run
 * as platform tweens, while a circle is stepped by update() on the game clock. Actions end in
 * stop(), which resets the state, schedules the record's callback and, with `autod`, destroys the
 * finger.
 */
#include "game/comps/hud/finger.h"

#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/group.h"

namespace comps {

using platform::Value;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A value of another type, even a numeric string, counts as missing.
double num(const Value& o, const char* k, double fallback) { return o[k].isNumber() ? o[k].toNumber() : fallback; }

// Stays 0 without an application, and a circle then does not advance.
double gameClock() {
    auto app = qvl1100::APP();
    return app ? app->gtime : 0;
}

}  // namespace

std::shared_ptr<finger> finger::create(const Value& options) { return make<finger>(options); }

void finger::init(const Value& options) {
    qvSpriteBase::init(options);
    // Only a real boolean replaces the default.
    if (options["autod"].isBool()) autod = options["autod"].toBool();
    if (auto g = group()) {
        hand = platform::display::newImage(g, kHand);
        if (hand) hand->setRotation(-45);
    }
    if (options["flipped"].truthy()) flip();
    if (auto app = qvl1100::APP()) {
        app->addUpdater(std::static_pointer_cast<qvl1000::qvUpdater>(std::static_pointer_cast<finger>(shared_from_this())));
        // Remembered so that teardown() removes the updater only if it was added.
        registered_ = true;
    }
}

// A record with an unknown action name is accepted here; start() refuses it later and the next
// update() goes on with the following one.
void finger::queueAction(const Value& record) {
    if (!record.isTable() || record["action"].isNil()) return;
    queue.push_back(record);
}

// Toggles rather than sets: a second flipped record turns the hand back.
void finger::flip() {
    if (hand) hand->setXScale(-hand->xScale());
}

// Points lie 4 degrees apart and `start` is in degrees. With i = 1, start 0 and radius 250 the
// point is about 249.4 right of the centre and 17.4 below it.
finger::Point finger::getCircleAt(std::optional<double> cx, std::optional<double> cy, double radius, double start, int i) {
    const auto& as = AS();
    const double a = (4.0 * i + start) * kPi / 180;
    return {cx.value_or(as.content.centerX) + std::cos(a) * radius, cy.value_or(as.content.centerY) + std::sin(a) * radius};
}

void finger::begin(const Value& o) {
    if (o["flipped"].truthy()) flip();
    // Replaces the callback even when the record has none, so an old one cannot fire for a new
    // action.
    fn = o["fn"];
}

// The timer must go too: it may hold the end of a `hold` or the delayed start of a pingpong, and
// would act on a later action.
void finger::cancelTweens() {
    auto& t = platform::engine().transitions;
    for (auto& h : tweens_)
        if (h) t.cancel(h);
    tweens_.clear();
    if (holdTimer_) platform::engine().timers.cancel(holdTimer_);
    holdTimer_ = {};
}

// The tween of a one-way action: its time and delay from the record; at its end the finger stops,
// or holds still for `hold` ms first.
platform::TransitionOptions finger::endingTween(const Value& o, double time, const Value& hold) {
    platform::TransitionOptions t;
    t.time = num(o, "time", time);
    t.delay = num(o, "delay", 0);
    std::weak_ptr<finger> weak = std::static_pointer_cast<finger>(shared_from_this());
    t.onComplete = [weak, hold](const platform::TweenablePtr&) {
        auto self = weak.lock();
        if (!self || self->destroyed()) return;
        if (!hold.isNumber()) {
            self->stop();
            return;
        }
        // Kept in holdTimer_, so that cancelTweens() can call off the waiting stop.
        self->holdTimer_ = platform::engine().timers.performWithDelay(hold.toNumber(), [weak](const Value&) {
            if (auto s = weak.lock(); s && !s->destroyed()) s->stop();
        });
    };
    return t;
}

finger& finger::travel(const Value& o) {
    begin(o);
    action = "move";
    const auto& as = AS();
    if (!hand) return *this;
    hand->setPosition(num(o, "sx", as.content.centerX), num(o, "sy", as.content.centerY));
    auto t = endingTween(o, 1000, o["hold"]);
    tweens_.push_back(platform::engine().transitions.to(hand, {{"x", num(o, "dx", as.content.centerX)}, {"y", num(o, "dy", as.content.centerY)}}, t));
    return *this;
}

// One round is a tween out and a tween back, each lasting `half`, and the end of the second calls
// trip() again. The count is taken before the round: loop 2 gives two rounds and the third call
// stops. A loop of 0 stops without moving and -1 goes on until stopped.
void finger::trip(double fx, double fy, double ox, double oy, double half) {
    if (destroyed() || !hand) return;
    if (loop != -1) {
        if (loop == 0) {
            stop();
            return;
        }
        --loop;
    }
    std::weak_ptr<finger> weak = std::static_pointer_cast<finger>(shared_from_this());
    platform::TransitionOptions out;
    out.time = half;
    out.easing = "inOutQuad";
    out.onComplete = [weak, fx, fy, ox, oy, half](const platform::TweenablePtr&) {
        auto self = weak.lock();
        if (!self || self->destroyed() || !self->hand) return;
        platform::TransitionOptions back;
        back.time = half;
        back.easing = "inOutQuad";
        back.onComplete = [weak, fx, fy, ox, oy, half](const platform::TweenablePtr&) {
            // The check on `action` keeps a leftover tween from starting a new round after another
            // action took over.
            if (auto s = weak.lock(); s && s->action == "pingpong") s->trip(fx, fy, ox, oy, half);
        };
        self->tweens_.push_back(platform::engine().transitions.to(self->hand, {{"x", ox}, {"y", oy}}, back));
    };
    tweens_.push_back(platform::engine().transitions.to(hand, {{"x", fx}, {"y", fy}}, out));
}

finger& finger::pingpong(const Value& o) {
    begin(o);
    action = "pingpong";
    if (!hand) return *this;
    const auto& as = AS();
    const double ox = num(o, "sx", hand->x()), oy = num(o, "sy", hand->y());
    hand->setPosition(ox, oy);
    double fx, fy;
    // With `offset`, dx and dy are distances from the start: sx 100 and dx 50 turn round at 150.
    // Without it they are the turning point itself, here 50.
    if (o["offset"].truthy()) {
        fx = ox + num(o, "dx", 0);
        fy = oy + num(o, "dy", 0);
    } else {
        fx = num(o, "dx", as.content.centerX);
        fy = num(o, "dy", as.content.centerY);
    }
    loop = static_cast<int>(num(o, "loop", 1));
    // `time` covers a whole round, so each way takes half of it. The delay comes once, before the
    // first round.
    const double half = num(o, "time", 1000) / 2, wait = num(o, "delay", 0);
    std::weak_ptr<finger> weak = std::static_pointer_cast<finger>(shared_from_this());
    if (wait > 0) {
        holdTimer_ = platform::engine().timers.performWithDelay(wait, [weak, fx, fy, ox, oy, half](const Value&) {
            if (auto s = weak.lock(); s && s->action == "pingpong") s->trip(fx, fy, ox, oy, half);
        });
    } else {
        trip(fx, fy, ox, oy, half);
    }
    return *this;
}

finger& finger::rotate(const Value& o) {
    begin(o);
    action = "rotate";
    if (!hand) return *this;
    if (o["sx"].isNumber()) hand->setX(o["sx"].toNumber());
    if (o["sy"].isNumber()) hand->setY(o["sy"].toNumber());
    // Without `dangle` the hand keeps this angle and the action just lasts its time.
    const double from = num(o, "sangle", hand->rotation());
    hand->setRotation(from);
    auto t = endingTween(o, 1000, o["hold"]);
    tweens_.push_back(platform::engine().transitions.to(hand, {{"rotation", num(o, "dangle", from)}}, t));
    return *this;
}

finger& finger::fadein(const Value& o) {
    begin(o);
    action = "fadein";
    // Stops earlier tweens from working against the fade. The callback stored by begin() is not
    // touched.
    cancelTweens();
    if (!hand) return *this;
    if (o["sx"].isNumber()) hand->setX(o["sx"].toNumber());
    if (o["sy"].isNumber()) hand->setY(o["sy"].toNumber());
    if (o["resetalpha"].truthy()) hand->setAlpha(0);
    auto t = endingTween(o, 500, Value());
    tweens_.push_back(platform::engine().transitions.to(hand, {{"alpha", 1}}, t));
    return *this;
}

finger& finger::fadeout(const Value& o) {
    begin(o);
    action = "fadeout";
    cancelTweens();
    if (!hand) return *this;
    if (o["resetalpha"].truthy()) hand->setAlpha(1);
    auto t = endingTween(o, 500, Value());
    tweens_.push_back(platform::engine().transitions.to(hand, {{"alpha", 0}}, t));
    return *this;
}

finger& finger::circle(const Value& o) {
    begin(o);
    const double start = num(o, "start", 0), radius = num(o, "radius", 250);
    track.clear();
    for (int i = 1; i <= kCirclePoints; ++i) {
        // The track holds offsets from the origin; update() adds the centre.
        const double a = (4.0 * i + start) * kPi / 180;
        track.push_back({std::cos(a) * radius, std::sin(a) * radius});
    }
    // `time` is the length of one lap. Unlike in pingpong, `loop` counts extra laps: 0 gives one,
    // 2 gives three, -1 runs until stopped.
    delay = num(o, "time", 1000) / kCirclePoints;
    loop = static_cast<int>(num(o, "loop", 0));
    idx.reset();
    max = kCirclePoints;
    timer = gameClock();
    const auto& as = AS();
    sx = num(o, "sx", as.content.centerX);
    sy = num(o, "sy", as.content.centerY);
    action = "circle";
    return *this;
}

finger& finger::stop() {
    idx.reset();
    track.clear();
    delay = 0;
    loop = 0;
    max = 0;
    timer = 0;
    action = "none";
    cancelTweens();
    if (fn.isFunction()) {
        // Copied out and cleared first, so a second stop() does not call it again. The 1 ms delay
        // lets it run after this method, and a possible destroy(), has finished.
        Value f = fn;
        fn = Value();
        platform::engine().timers.performWithDelay(1, [f](const Value&) { f.call(); });
    }
    if (autod) destroy();
    return *this;
}

bool finger::start(const Value& record) {
    const std::string a = record["action"].toString("");
    if (a == "move") travel(record);
    else if (a == "pingpong") pingpong(record);
    else if (a == "rotate") rotate(record);
    else if (a == "fadein") fadein(record);
    else if (a == "fadeout") fadeout(record);
    else if (a == "circle") circle(record);
    else return false;
    return true;
}

void finger::update() {
    if (destroyed()) return;
    qvSpriteBase::update();
    const double now = gameClock();
    // Catches up after a slow frame: with a delay of 10 and 35 passed on the clock it takes four
    // steps and the hand ends on the fourth point.
    while (!track.empty() && delay > 0 && timer < now) {
        // idx counts from 1; an empty one means the start of a lap.
        const int i = idx.value_or(1);
        timer += delay;
        if (hand) hand->setPosition(sx + track[i - 1].x, sy + track[i - 1].y);
        idx = i + 1;
        if (*idx > max) {
            idx.reset();
            if (loop != -1) {
                if (loop == 0) {
                    stop();
                    break;
                }
                --loop;
            }
        }
    }
    // stop() above may have destroyed the finger, hence the second check. If it did not, the next
    // record starts in this same frame.
    if (destroyed() || action != "none" || queue.empty()) return;
    const Value record = queue.front();
    // Taken off before it starts, so that no record runs twice.
    queue.erase(queue.begin());
    if (ui) ui->setVisible(true);
    start(record);
}

void finger::teardown() {
    // Calls off pending ends directly instead of through stop(), so a finger destroyed in
    // mid-action does not run its callback.
    cancelTweens();
    queue.clear();
    if (registered_) {
        registered_ = false;
        if (auto app = qvl1100::APP()) app->removeUpdater(std::static_pointer_cast<qvl1000::qvUpdater>(std::static_pointer_cast<finger>(shared_from_this())));
    }
    qvSpriteBase::teardown();
}

}  // namespace comps
