/*
 * Steps a damped spring and hands its value to the target that setTarget recorded. init reads the
 * options and ends in setTarget, which sorts the target into a function (isTfn), a named property
 * (isTob) or neither; deliver goes by those flags after each step. The force fx is carried between
 * updates, so a push added to it acts on the next one.
 */
#include "framework/qvl1100/utils/qvSpring.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/tweenable.h"
#include "platform/display/object.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace qvl1100 {

using platform::Value;
namespace opt = qvl1000::opt;

void qvSpring::init(const Value& options) {
    qvClassBase::init(options);
    opt::number(options, "cv", cv);
    opt::number(options, "tv", tv);
    opt::number(options, "k", k);
    opt::number(options, "t", t);
    opt::number(options, "d", d);
    // The nil test keeps the default of true when the option is absent.
    if (!options.get("autoSnap").isNil()) autoSnap = opt::isTrue(options, "autoSnap");
    opt::number(options, "autoSnapV", autoSnapV);
    setTarget(options.get("target"), options.get("prop"));
}

qvSpring* qvSpring::setTarget(const Value& newTarget, const Value& prop) {
    target = newTarget;
    isTfn = isTob = false;
    tobProp.clear();
    if (newTarget.isNil()) return this;
    if (newTarget.isFunction()) {
        isTfn = true;
        return this;
    }
    if (newTarget.isTable() || newTarget.isObject()) {
        std::string name = prop.isString() ? prop.str() : prop.isNumber() ? prop.toString() : "";
        Log::console("Setting target to " + newTarget.describe() + " " + (name.empty() ? "nil" : name));
        if (!name.empty()) {
            tobProp = name;
            isTob = true;
        }
        return this;
    }
    Log::warn("qvSpring: Not sure what to do with target of type \"{}\"", newTarget.typeName());
    return this;
}

void qvSpring::update() {
    auto app = APP();
    update(app ? app->fdiff : 0);
}

// With the default k, d and t, cv = 0, tv = 1 and a frame of 1/60 s, h is 0.025. The first update
// only leaves fx = 0.9; the second gives vx = 0.0225 and cv = 0.0005625.
void qvSpring::update(double frameSeconds) {
    double h = (frameSeconds > kMaxFrameSeconds ? kMaxFrameSeconds : frameSeconds) * t;
    fx = fx - vx * d;
    vx = vx + fx * h;
    cv = cv + vx * h;
    fx = (tv - cv) * k;
    // Comes before deliver, so on a snap the target receives exactly tv, not a value within
    // autoSnapV of it.
    if (autoSnap && isClose()) {
        done = true;
        snap();
    }
    deliver();
}

void qvSpring::deliver() {
    if (isTfn) {
        target.call({Value(std::static_pointer_cast<qvSpring>(shared_from_this()))});
        return;
    }
    if (!isTob) return;
    if (target.isTable()) {
        target.set(tobProp, cv);
        return;
    }
    if (auto obj = target.as<platform::DisplayObject>()) {
        if (!obj->tweenSet(tobProp, cv)) obj->userData().set(tobProp, cv);
        return;
    }
    if (auto tw = std::dynamic_pointer_cast<platform::Tweenable>(target.object())) tw->tweenSet(tobProp, cv);
}

bool qvSpring::isClose(std::optional<double> threshold) const {
    double th = threshold.value_or(autoSnapV);
    // All three must be small: a spring swinging through tv has cv close to it but a large vx.
    return std::fabs(vx) < th && std::fabs(cv - tv) < th && std::fabs(fx) < th;
}

bool qvSpring::isDone(std::optional<double> threshold) const { return autoSnap ? done : isClose(threshold); }

qvSpring* qvSpring::snap(std::optional<double> value) {
    cv = value.value_or(tv);
    fx = 0;
    vx = 0;
    return this;
}

qvSpring* qvSpring::clear() {
    fx = 0;
    vx = 0;
    return this;
}

void qvSpring::teardown() {
    // With both flags off, a later update still steps the numbers but delivers nothing.
    target = Value();
    isTfn = isTob = false;
    qvClassBase::teardown();
}

}  // namespace qvl1100
