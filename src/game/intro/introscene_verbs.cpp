// The animation and tracking verbs: fades, scales, colours, turns, moves, sprite play, velocities,
// followers and the camera moves. Times in options are ms; tweens run on the platform's frame
// clock, updaters on the scene's.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/intro/introscene.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"

namespace intro {

using platform::Value;

namespace {

// Reads a numeric option. A NaN or infinite value counts as missing and yields the fallback, so
// the tween and updater sums built on it start from finite numbers.
double opt(const Value& o, const char* key, double fallback) {
    const double v = o[key].toNumber(fallback);
    return std::isfinite(v) ? v : fallback;
}

// Takes the first two entries of a 1-based table as x and y. A missing entry reads as 0, and a
// value that is not a table gives {0, 0}.
std::pair<double, double> pairOf(const Value& v) {
    if (!v.isTable()) return {0, 0};
    return {v[1].toNumber(0), v[2].toNumber(0)};
}

}  // namespace

// The two ways of calling this differ. With a node pointer, any node that is found will do, so the
// caller must test that node and not the return value, which is null for a node that is not a
// scene object. Without one, a scene object is required and null means there is nothing to act on.
SceneObjectPtr Scene::verbObject(const char* verb, const Target& t, NodePtr* node) const {
    Found f = std::holds_alternative<std::string>(t) ? getObjectByName(std::get<std::string>(t))
                                                     : getObjectByName(std::get<SceneObjectPtr>(t));
    if (node) *node = f.node;
    // A missing scene object counts as a failure only if the caller asked for no node; otherwise
    // the node alone is enough.
    if (!f.node || (!node && !f.object)) {
        const std::string name = std::holds_alternative<std::string>(t)
                                     ? std::get<std::string>(t)
                                     : (std::get<SceneObjectPtr>(t) ? std::get<SceneObjectPtr>(t)->eggName : "");
        Log::warn(std::string(verb) + (std::string(verb) == "fadeOutObject" ? "() - Unable to find object "
                                                                            : "() Unable to find object ") +
                  name);
        return nullptr;
    }
    return f.object;
}

NodePtr Scene::verbTarget(const char* verb, const Value& o) const {
    const std::string name = o["target"].toString();
    auto f = getObjectByName(name);
    if (!f.node) Log::warn(std::string(verb) + "() Unable to find target object " + name);
    return f.node;
}

// Puts the field at its start value at once, then hands the rest to the platform's transitions, so
// the node shows the start value before the first tween frame. The caller works out from and to;
// only time and transition are read from the options here.
void Scene::tweenField(Node& n, const char* field, double from, double to, const Value& o,
                       std::function<void()> onComplete) {
    n.tweenSet(field, from);
    platform::TransitionOptions t;
    t.time = opt(o, "time", 500);
    // An easing name the platform does not know falls back to linear instead of being passed on.
    t.easing = o["transition"].isString() && platform::easingRawByName(o["transition"].str()) ? o["transition"].str()
                                                                                              : "linear";
    if (onComplete) t.onComplete = [onComplete](const platform::TweenablePtr&) { onComplete(); };
    platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(n.shared_from_this()),
                                      {{field, to}}, t);
}

// Runs one update with no time passing, so a newly added updater takes effect within the verb
// call. With dt 0 velocities and springs add no distance, but a follower without a blend lands on
// its goal straight away.
void Scene::runObjectStep0(Node& n) {
    if (auto* o = dynamic_cast<SceneObject*>(&n)) updateObject(*o, 0);
    else updateUpdateList(n, 0);
}

// ---- Fading and alpha ----

void Scene::fadeOutObject(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.fadeOutObject", o);
    auto obj = verbObject("fadeOutObject", t);
    if (!obj) return;
    // The callback holds a weak pointer so that the tween's completion handler does not itself
    // keep the object alive; if the object has gone by then, there is nothing to hide or remove.
    std::weak_ptr<SceneObject> weak = obj;
    tweenField(*obj, "alpha", obj->ui->alpha(), 0, o, [this, weak] {
        auto s = weak.lock();
        if (!s || destroyed) return;
        s->ui->setVisible(false);
        removeObject(s);
    });
}

// The fade runs from 0 to 1 whatever alpha the object had, and takes no from or to option.
void Scene::fadeInObject(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.fadeInObject", o);
    auto obj = verbObject("fadeInObject", t);
    if (!obj) return;
    obj->ui->setVisible(true);
    obj->ui->setAlpha(0);
    // With at least one camera, the object is placed against the first one before the fade begins.
    // The check matters because front() on an empty list is undefined.
    if (!camList.empty()) transformObject(*obj, camList.front().get(), true);
    tweenField(*obj, "alpha", 0, 1, o);
}

void Scene::animateAlpha(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.animateAlpha", o);
    auto obj = verbObject("animateAlpha", t);
    if (!obj) return;
    // Without a from option the fade starts at the alpha now on display, so it can take over from
    // an earlier one without a jump.
    const double from = opt(o, "from", obj->ui->alpha());
    // The object is made visible even if the target alpha is 0, and unlike fadeOutObject nothing
    // hides or removes it at the end.
    obj->ui->setVisible(true);
    tweenField(*obj, "alpha", from, opt(o, "to", 1), o);
}

// ---- Scale, colour and rotation ----

void Scene::scaleObjectX(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.scaleObjectX", o);
    NodePtr n;
    verbObject("scaleObjectX", t, &n);
    // Tests the node and not the returned object, so nodes that are not scene objects can be
    // scaled too. The start defaults to the current scale and the end to 1.
    if (n) tweenField(*n, "eggScaleX", opt(o, "from", n->eggScaleX), opt(o, "to", 1), o);
}

void Scene::scaleObjectY(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.scaleObjectY", o);
    NodePtr n;
    verbObject("scaleObjectY", t, &n);
    if (n) tweenField(*n, "eggScaleY", opt(o, "from", n->eggScaleY), opt(o, "to", 1), o);
}

// Shared body of the fill and stroke verbs; stroke picks which stored colour is read and which
// setter is called. It steps the colour in an updater instead of using tweenField, since four
// channels move together.
void Scene::colorVerb(const char* verb, const Target& t, const Value& o, bool stroke) {
    auto obj = verbObject(verb, t);
    if (!obj) return;
    const double time = opt(o, "time", 0);
    // The time option defaults to 0 here, so a call that leaves it out ends at this line with the
    // colour unchanged.
    if (time <= 0) return;  // needs a positive time
    // Merges a 1-based table of four channels over a default, channel by channel. {0.5, 2} over
    // white gives 0.5, 1, 1, 1: the 2 is clamped and the absent channels keep their defaults.
    auto colour = [](const Value& v, std::array<double, 4> c) {
        if (v.isTable())
            for (int i = 0; i < 4; ++i) c[i] = std::clamp(v[i + 1].toNumber(c[i]), 0.0, 1.0);
        return c;
    };
    // The start colour comes from what the object has stored, or opaque white if it has stored
    // none. The stored value changes when a run finishes, not while it is in progress.
    const auto& stored = stroke ? obj->eggStrokeColor : obj->eggColor;
    const auto from = colour(o["from"], stored ? *stored : std::array<double, 4>{1, 1, 1, 1});
    const auto to = colour(o["to"], {1, 1, 1, 1});
    auto p = std::make_shared<double>(0);
    // dt is in seconds and time in ms, hence the division by 1000: with time 2000, a step of 0.5
    // adds 0.25 to the progress. The cast to SceneObject holds because the updater is added to an
    // object verbObject returned as one.
    obj->addUpdater(verb, [from, to, time, p, stroke](Node& n, double dt) {
        auto& s = static_cast<SceneObject&>(n);
        *p = std::min(1.0, *p + dt / (time / 1000));
        std::array<double, 4> c{};
        for (int i = 0; i < 4; ++i) c[i] = from[i] + *p * (to[i] - from[i]);
        if (stroke) s.ui->setStrokeColor(c[0], c[1], c[2], c[3]);
        else s.ui->setFillColor(c[0], c[1], c[2], c[3]);
        // Returning false keeps the updater in the list. At full progress the end colour is stored
        // for later colour verbs to start from, and true ends the updater.
        if (*p < 1) return false;
        (stroke ? s.eggStrokeColor : s.eggColor) = to;
        return true;
    });
}

void Scene::animateFillColor(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.animateFillColor", o); colorVerb("animateFillColor", t, o, false); }
void Scene::animateStrokeColor(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.animateStrokeColor", o); colorVerb("animateStrokeColor", t, o, true); }

void Scene::animationRotation(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.animationRotation", o);
    auto obj = verbObject("animationRotation", t);
    if (!obj) return;
    // Stops a steady turn so that it does not work against the tween on the same angle. An object
    // that never had a speed keeps the field empty.
    if (obj->eggRotationSpeed) obj->eggRotationSpeed = 0;
    tweenField(*obj, "rotation", opt(o, "from", obj->ui->rotation()), opt(o, "to", 0), o);
}

void Scene::animationRotationBySpeed(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.animationRotationBySpeed", o);
    // Stores the speed and starts no tween. Without a to option the present speed is kept, or 0 is
    // stored if there was none.
    if (auto obj = verbObject("animationRotationBySpeed", t)) obj->eggRotationSpeed = opt(o, "to", obj->eggRotationSpeed.value_or(0));
}

// ---- Moves ----

void Scene::moveObjectX(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.moveObjectX", o);
    NodePtr n;
    verbObject("moveObjectX", t, &n);
    if (n) tweenField(*n, "eggPosX", opt(o, "from", n->eggPosX), opt(o, "to", 0), o);
}

// Covers the same ground as moveObjectX, but with a linear updater instead of a tween, so it
// follows scene time and ignores any transition option.
void Scene::moveObject2X(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.moveObject2X", o);
    NodePtr obj;
    verbObject("moveObject2X", t, &obj);
    if (!obj) return;
    obj->eggPosX = opt(o, "from", obj->eggPosX);
    const double to = opt(o, "to", 0), time = opt(o, "time", 0);
    // With no positive time the node jumps to the end position. This also keeps the division by
    // time below from ever seeing zero.
    if (time <= 0) {
        obj->eggPosX = to;
        return;
    }
    auto p = std::make_shared<double>(0);
    const double start = obj->eggPosX;
    // From 100 to 300 in 2000 ms, a first step of 0.5 s gives progress 0.25 and position 150. The
    // position is computed from the start each time, so rounding does not build up and the last
    // step lands on the end value.
    obj->addUpdater("moveObject2X", [p, start, to, time](Node& n, double dt) {
        *p = std::min(1.0, *p + dt / (time / 1000));
        n.eggPosX = start + *p * (to - start);
        return *p >= 1;
    });
}

void Scene::moveObjectOffsetX(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.moveObjectOffsetX", o);
    NodePtr obj;
    verbObject("moveObjectOffsetX", t, &obj);
    if (!obj) return;
    // Here the to option is a distance added to the start, not a position: from 40 with to -10
    // ends at 30. If it is missing the node stays at from.
    const double from = opt(o, "from", obj->eggPosX);
    tweenField(*obj, "eggPosX", from, from + opt(o, "to", 0), o);
}

void Scene::moveObjectY(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.moveObjectY", o);
    NodePtr obj;
    verbObject("moveObjectY", t, &obj);
    if (!obj) return;
    // Tells the vertical follower and velocity updaters to end on their next run; otherwise they
    // would go on writing eggPosY while the tween moves it.
    obj->eggTrackingFinishedY = true;
    tweenField(*obj, "eggPosY", opt(o, "from", obj->eggPosY), opt(o, "to", 0), o);
}

void Scene::moveObjectOffsetY(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.moveObjectOffsetY", o);
    NodePtr obj;
    verbObject("moveObjectOffsetY", t, &obj);
    if (!obj) return;
    const double from = opt(o, "from", obj->eggPosY);
    tweenField(*obj, "eggPosY", from, from + opt(o, "to", 0), o);
}

void Scene::playSpriteAnimation(const Target& t, const Value&) {
    auto obj = verbObject("playSpriteAnimation", t);
    // Other kinds of object are left as they are, so this verb cannot be used to reveal them.
    if (!obj || (obj->typeCode != kSprite && obj->typeCode != kExplosion)) return;
    obj->ui->setVisible(true);
    obj->ui->setAlpha(1);
    if (obj->typeCode == kExplosion) {
        startExplosion(obj);
    } else if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(obj->ui)) {
        sp->play();
    }
}

// ---- Velocities ----

void Scene::velocityVerb(const char* verb, Node& n, const Value& o, bool x, bool y) {
    double ix = 0, iy = 0, fx = 0, fy = 0;
    // The two-axis form expects tables of x and y for both velocities, while the single-axis forms
    // expect plain numbers.
    if (x && y) {
        std::tie(ix, iy) = pairOf(o["initialvelocity"]);
        std::tie(fx, fy) = pairOf(o["velocity"]);
    } else {
        (x ? ix : iy) = opt(o, "initialvelocity", 0);
        (x ? fx : fy) = opt(o, "velocity", 0);
    }
    // The flags must be cleared before the updater runs, or a flag left over from an earlier
    // endTrackObject would end it at once. Clearing also revives any older updater on that axis
    // that has not yet seen the flag.
    if (x) n.eggTrackingFinishedX = false;
    if (y) n.eggTrackingFinishedY = false;
    if (x) n.eggVelX = ix;
    if (y) {
        n.eggVelY = iy;
        // Marks the vertical speed as meaningful, so that trackObjectSpringY on another node will
        // copy it.
        n.hasVelY = true;
    }
    const double blend = opt(o, "blendtime", 0);
    const bool blending = blend > 0;
    if (blending) {
        n.eggTrackingCatchupVel = 1 / (blend / 1000);
        n.eggTrackingCatchupValue = 0;
    }
    // Without a blend the progress starts at 1, so the updater uses the final velocity from its
    // first run and the initial one has no lasting effect.
    auto progress = std::make_shared<double>(blending ? 0 : 1);
    const double rate = blending ? 1 / (blend / 1000) : 0;
    n.addUpdater(verb, [=](Node& s, double dt) {
        // In the two-axis form, finishing either axis ends the motion on both.
        if ((x && s.eggTrackingFinishedX) || (y && s.eggTrackingFinishedY)) {
            if (x) s.eggTrackingTargetX.reset();
            if (y) s.eggTrackingTargetY.reset();
            return true;
        }
        // Progress advances before the velocity is used. Going from 0 to 100 with a blendtime of
        // 500, the rate is 2 per second, so a step of 0.1 gives progress 0.2, velocity 20 and a
        // move of 2.
        if (*progress < 1) {
            *progress = std::min(1.0, *progress + rate * dt);
            s.eggTrackingCatchupValue = *progress;
        }
        if (x) s.eggVelX = ix + *progress * (fx - ix);
        if (y) s.eggVelY = iy + *progress * (fy - iy);
        if (x) s.eggPosX += s.eggVelX * dt;
        if (y) s.eggPosY += s.eggVelY * dt;
        return false;
    });
    runObjectStep0(n);
}

void Scene::SetObjectVelocity(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.SetObjectVelocity", o);
    NodePtr n;
    verbObject("SetObjectVelocity", t, &n);
    if (n) velocityVerb("SetObjectVelocity", *n, o, true, true);
}

void Scene::SetObjectVelocityX(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.SetObjectVelocityX", o);
    NodePtr n;
    verbObject("SetObjectVelocityX", t, &n);
    if (n) velocityVerb("SetObjectVelocityX", *n, o, true, false);
}

void Scene::SetObjectVelocityY(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.SetObjectVelocityY", o);
    NodePtr n;
    verbObject("SetObjectVelocityY", t, &n);
    if (n) velocityVerb("SetObjectVelocityY", *n, o, false, true);
}

// Lets go of whatever the node is following vertically and carries on at the speed it has now.
// Initial and final velocity are the same, so the speed stays constant. A node led by
// trackObjectSpringY has its target's speed in eggVelY if the target had one.
void Scene::trackToVelocityY(const Target& t, const Value&) {
    NodePtr n;
    verbObject("trackToVelocityY", t, &n);
    if (!n) return;
    const double v = n->eggVelY;
    Log::debug("gimme the Eggs velocity");
    Log::debug(std::to_string(v));
    n->eggTrackingFinishedY = true;
    // The ended updaters drop out before the new one clears the flag.
    updateUpdateList(*n, 0);
    velocityVerb("SetObjectVelocityY", *n, platform::tbl({{"initialvelocity", v}, {"velocity", v}}), false, true);
}

// ---- Followers ----

namespace {

// If offsetfromtarget is false, the current gap is added to the given offset, so following starts
// from where the node stands. With own 30, target 100 and given 5 the result is -65, which puts
// the goal at 35. Otherwise the given offset is used as it is.
double offsetOf(const Value& o, double own, double target, double given) {
    return o["offsetfromtarget"] == Value(false) ? given + (own - target) : given;
}

}  // namespace

// Follows a target on both axes with a damped spring. Node and target are both looked up before
// anything is written, so a failed lookup leaves tracking already in progress untouched.
void Scene::trackObjectSpring(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.trackObjectSpring", o);
    NodePtr n;
    verbObject("trackObjectSpring", t, &n);
    if (!n) return;
    auto target = verbTarget("trackObjectSpring", o);
    if (!target) return;
    const double k = opt(o, "springK", 5), damp = opt(o, "dampen", 0.2);
    Log::info("trackObjectSpring() springk: " + std::to_string(k) + " dampen: " + std::to_string(damp));
    auto [ox, oy] = pairOf(o["offset"]);
    // A camera's offset is shifted by the width and height that AS() reports, before offsetOf adds
    // any gap.
    if (n->isCamera()) {
        ox += AS().width;
        oy += AS().height;
    }
    n->eggTrackingFinishedX = n->eggTrackingFinishedY = false;
    n->eggTrackingTargetX = n->eggTrackingTargetY = target;
    n->eggTrackingOffsetX = offsetOf(o, n->eggPosX, target->eggPosX, ox);
    n->eggTrackingOffsetY = offsetOf(o, n->eggPosY, target->eggPosY, oy);
    // The spring's speed lives with the updater and not in eggVelX or eggVelY, so each call starts
    // from rest and other verbs do not see this speed.
    auto vel = std::make_shared<std::array<double, 2>>(std::array<double, 2>{0, 0});
    n->addUpdater("trackObjectSpring", [k, damp, vel](Node& s, double dt) {
        // The target is read from the node on every run, so a later verb that changes the field
        // redirects this updater. It is held weakly: once the target is gone, lock() gives null
        // and tracking ends. Finishing either axis ends both.
        auto tx = s.eggTrackingTargetX.lock(), ty = s.eggTrackingTargetY.lock();
        if (s.eggTrackingFinishedX || s.eggTrackingFinishedY || !tx || !ty) {
            Log::info("trackObjectSpring() - Terminating spring track");
            s.eggTrackingTargetX.reset();
            s.eggTrackingTargetY.reset();
            return true;
        }
        double* pos[2] = {&s.eggPosX, &s.eggPosY};
        const double goal[2] = {tx->eggPosX + s.eggTrackingOffsetX, ty->eggPosY + s.eggTrackingOffsetY};
        // The pull is added first, then damped, then applied to the position. Raising damp to the
        // power dt makes it the share of speed left after one second, whatever the step size. With
        // a gap of 100, k 5, damp 0.2 and dt 0.1, speed goes to 50, then about 42.6, and the node
        // moves about 4.3.
        for (int i = 0; i < 2; ++i) {
            (*vel)[i] += (goal[i] - *pos[i]) * k * dt;
            (*vel)[i] *= std::pow(damp, dt);
            *pos[i] += (*vel)[i] * dt;
        }
        return false;
    });
    runObjectStep0(*n);
}

// Horizontal form of trackObjectSpring: offset is a plain number, and the vertical flag and target
// are not touched, so another verb can drive Y at the same time.
void Scene::trackObjectSpringX(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.trackObjectSpringX", o);
    NodePtr n;
    verbObject("trackObjectSpringX", t, &n);
    if (!n) return;
    auto target = verbTarget("trackObjectSpringX", o);
    if (!target) return;
    const double k = opt(o, "springK", 5), damp = opt(o, "dampen", 0.2);
    Log::info("trackObjectSpringX() springk: " + std::to_string(k) + " dampen: " + std::to_string(damp));
    double ox = opt(o, "offset", 0);
    if (n->isCamera()) ox += AS().width;
    n->eggTrackingFinishedX = false;
    n->eggTrackingTargetX = target;
    n->eggTrackingOffsetX = offsetOf(o, n->eggPosX, target->eggPosX, ox);
    auto vel = std::make_shared<double>(0);
    n->addUpdater("trackObjectSpringX", [k, damp, vel](Node& s, double dt) {
        auto tx = s.eggTrackingTargetX.lock();
        if (s.eggTrackingFinishedX || !tx) {
            s.eggTrackingTargetX.reset();
            return true;
        }
        *vel += (tx->eggPosX + s.eggTrackingOffsetX - s.eggPosX) * k * dt;
        *vel *= std::pow(damp, dt);
        s.eggPosX += *vel * dt;
        return false;
    });
    runObjectStep0(*n);
}

// Despite the shared name this is not a spring with its own speed. Each run closes a share k * dt
// of the gap: with k 5 and dt 0.02 that is a tenth, so a gap of 50 shrinks by 5. It reads no
// dampen option.
void Scene::trackObjectSpringY(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.trackObjectSpringY", o);
    NodePtr n;
    verbObject("trackObjectSpringY", t, &n);
    if (!n) return;
    auto target = verbTarget("trackObjectSpringY", o);
    if (!target) return;
    const double k = opt(o, "springK", 5);
    n->eggTrackingFinishedY = false;
    n->eggTrackingTargetY = target;
    n->eggTrackingOffsetY = offsetOf(o, n->eggPosY, target->eggPosY, opt(o, "offset", 0));
    n->addUpdater("trackObjectSpringY", [this, k](Node& s, double dt) {
        auto ty = s.eggTrackingTargetY.lock();
        if (s.eggTrackingFinishedY || !ty) {
            s.eggTrackingTargetY.reset();
            return true;
        }
        // The goal is taken from the target's world position, where the horizontal followers read
        // eggPosX directly.
        const double goal = getObjectWorldPosition(*ty)[1];
        s.eggPosY += (goal + s.eggTrackingOffsetY - s.eggPosY) * k * dt;
        // The target's speed is copied for others to read and does not move this node. It gives
        // trackToVelocityY a speed to continue with, and lets a chain of followers pass it along.
        if (ty->hasVelY) {
            s.eggVelY = ty->eggVelY;
            s.hasVelY = true;
        }
        return false;
    });
    runObjectStep0(*n);
}

// Follows the target's X exactly, with an optional blend to get there. The blend state sits in
// fields on the node, so calling this again restarts the blend for any trackObjectX updater still
// running on it.
void Scene::trackObjectX(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.trackObjectX", o);
    NodePtr n;
    verbObject("trackObjectX", t, &n);
    if (!n) return;
    auto target = verbTarget("trackObjectX", o);
    if (!target) return;
    n->eggTrackingFinishedX = false;
    n->eggTrackingTargetX = target;
    n->eggTrackingOffsetX = offsetOf(o, n->eggPosX, target->eggPosX, opt(o, "offset", 0));
    const double blend = opt(o, "blendtime", 0);
    n->eggTrackingCatchupVelX = blend > 0 ? 1 / (blend / 1000) : 0;
    n->eggTrackingCatchupStartX = n->eggPosX;
    // Without a blend the catch-up value starts at 1, so the zero step at the end of this verb
    // already puts the node on its goal.
    n->eggTrackingCatchupValueX = blend > 0 ? 0 : 1;
    n->addUpdater("trackObjectX", [](Node& s, double dt) {
        auto tx = s.eggTrackingTargetX.lock();
        if (s.eggTrackingFinishedX || !tx) {
            s.eggTrackingTargetX.reset();
            return true;
        }
        const double goal = tx->eggPosX + s.eggTrackingOffsetX;
        // The blend runs from the fixed start to the goal as it is now, so a moving target is
        // still met when the value reaches 1. From 0 towards 100 with blendtime 500, a step of 0.1
        // gives 0.2 and position 20.
        if (s.eggTrackingCatchupValueX < 1) {
            s.eggTrackingCatchupValueX = std::min(1.0, s.eggTrackingCatchupValueX + s.eggTrackingCatchupVelX * dt);
            s.eggPosX = s.eggTrackingCatchupStartX + (goal - s.eggTrackingCatchupStartX) * s.eggTrackingCatchupValueX;
        } else {
            s.eggPosX = goal;
        }
        return false;
    });
    runObjectStep0(*n);
}

// Vertical twin of trackObjectX. It has its own flag, target and catch-up fields, so both can run
// on one node with different blend times.
void Scene::trackObjectY(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.trackObjectY", o);
    NodePtr n;
    verbObject("trackObjectY", t, &n);
    if (!n) return;
    auto target = verbTarget("trackObjectY", o);
    if (!target) return;
    n->eggTrackingFinishedY = false;
    n->eggTrackingTargetY = target;
    n->eggTrackingOffsetY = offsetOf(o, n->eggPosY, target->eggPosY, opt(o, "offset", 0));
    const double blend = opt(o, "blendtime", 0);
    n->eggTrackingCatchupVelY = blend > 0 ? 1 / (blend / 1000) : 0;
    n->eggTrackingCatchupStartY = n->eggPosY;
    n->eggTrackingCatchupValueY = blend > 0 ? 0 : 1;
    n->addUpdater("trackObjectY", [](Node& s, double dt) {
        auto ty = s.eggTrackingTargetY.lock();
        if (s.eggTrackingFinishedY || !ty) {
            s.eggTrackingTargetY.reset();
            return true;
        }
        const double goal = ty->eggPosY + s.eggTrackingOffsetY;
        if (s.eggTrackingCatchupValueY < 1) {
            s.eggTrackingCatchupValueY = std::min(1.0, s.eggTrackingCatchupValueY + s.eggTrackingCatchupVelY * dt);
            s.eggPosY = s.eggTrackingCatchupStartY + (goal - s.eggTrackingCatchupStartY) * s.eggTrackingCatchupValueY;
        } else {
            s.eggPosY = goal;
        }
        return false;
    });
    runObjectStep0(*n);
}

// Only raises flags; the updaters drop out and release their targets when they next run. Velocity
// updaters watch the same flags and end too. A missing axis means both, and an unknown axis name
// does nothing.
void Scene::endTrackObject(const Target& t, const Value& o) {
    const platform::seams::Options checked("intro.endTrackObject", o);
    NodePtr n;
    verbObject("endTrackObject", t, &n);
    if (!n) return;
    const std::string axis = o["axis"].isString() ? o["axis"].str() : "all";
    if (axis == "x" || axis == "all") n->eggTrackingFinishedX = true;
    if (axis == "y" || axis == "all") n->eggTrackingFinishedY = true;
}

// ---- Camera ----

Camera* Scene::camera(const Value& o) const {
    const double index = o["index"].toNumber(1);
    // Indices start at 1. Writing the test as a negated >= also rejects NaN, which would pass a
    // plain < 1 check. A fraction is cut off, so 1.9 picks the first camera. The pointer returned
    // is still owned by camList.
    if (!(index >= 1) || index > static_cast<double>(camList.size())) return nullptr;
    return camList[static_cast<size_t>(index) - 1].get();
}

void Scene::MoveCamera(const Value& o) {
    const platform::seams::Options checked("intro.MoveCamera", o);
    Camera* cam = camera(o);
    if (!cam) return;
    // Components that are not given come from the camera's present position, for to as well as
    // from. Both ends are worked out before the camera is moved, so setting from does not affect
    // the defaults of to.
    auto vec = [&](const Value& v) {
        math::Vec3 e{cam->eggPosX, cam->eggPosY, cam->eggPosZ};
        if (v.isTable())
            for (int i = 0; i < 3; ++i) e[i] = v[i + 1].toNumber(e[i]);
        return e;
    };
    const math::Vec3 from = vec(o["from"]), to = vec(o["to"]);
    const double time = opt(o, "time", 0);
    // A timed move and a steady camera speed exclude each other: this clears the speed, and
    // SetCameraZSpeed clears the move.
    cam->eggCamSpeed = 0;
    if (time <= 0) {
        // An immediate jump must also cancel a move in progress, which would otherwise still be
        // marked as active.
        cam->hasMove = false;
        std::tie(cam->eggPosX, cam->eggPosY, cam->eggPosZ) = std::tuple{to[0], to[1], to[2]};
        return;
    }
    std::tie(cam->eggPosX, cam->eggPosY, cam->eggPosZ) = std::tuple{from[0], from[1], from[2]};
    cam->hasMove = true;
    cam->eggMoveStart = from;
    cam->eggMoveEnd = to;
    cam->eggMoveTime = time;
    // sceneTimer is in seconds and the move window in ms: at 2 s, a move of 500 runs from 2001 to
    // 2500.
    cam->eggMoveStartTime = sceneTimer * 1000 + 1;
    cam->eggMoveEndTime = sceneTimer * 1000 + time;
}

// Turns a relative move into an absolute one and leaves the rest to MoveCamera. From {0, 0, 10}
// with to {5}, the end is {5, 0, 10}; axes without an offset stay at from.
void Scene::OffsetCamera(const Value& o) {
    const platform::seams::Options checked("intro.OffsetCamera", o);
    Camera* cam = camera(o);
    if (!cam) return;
    math::Vec3 from{cam->eggPosX, cam->eggPosY, cam->eggPosZ};
    Value f = o["from"];
    if (f.isTable())
        for (int i = 0; i < 3; ++i) from[i] = f[i + 1].toNumber(from[i]);
    Value off = o["to"];
    math::Vec3 to = from;
    if (off.isTable())
        for (int i = 0; i < 3; ++i) to[i] += off[i + 1].toNumber(0);
    // All three components of both ends are filled in, so MoveCamera's own defaults do not come
    // into play. Time is passed on unread, and a missing one makes the camera jump.
    MoveCamera(platform::tbl({{"index", o["index"].toNumber(1)},
                              {"from", platform::arr({from[0], from[1], from[2]})},
                              {"to", platform::arr({to[0], to[1], to[2]})},
                              {"time", o["time"]}}));
}

void Scene::SetCameraZSpeed(const Value& o) {
    const platform::seams::Options checked("intro.SetCameraZSpeed", o);
    Camera* cam = camera(o);
    if (!cam) return;
    // Leaving out the to option sets the speed to 0, which also serves to stop the camera.
    cam->eggCamSpeed = opt(o, "to", 0);
    cam->hasMove = false;
}

}  // namespace intro
