/*
 * Turns gravity readings into one smoothed angle and sums up its changes to notice movement. Each
 * sensor event updates the angle; a one-second timer that arms itself again looks at the sum,
 * switches the idle timer when it is large, and clears it. System events detach the sensor
 * listener on suspend and attach it on resume, until stopAccel ends this.
 */
#include "game/comps/actor/accel.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/data/tuning/balancing.h"
#include "platform/core/engine.h"
#include "platform/native/device.h"

namespace comps {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

std::shared_ptr<accel> accel::create() {
    auto a = std::make_shared<accel>();
    // Started only once the shared pointer exists: start takes weak_from_this, which would be
    // empty inside the constructor.
    a->start();
    return a;
}

accel::~accel() {
    unlisten();
    if (sysId_) platform::runtime().removeEventListener(sysId_);
    platform::engine().timers.cancel(tmrCheckAcc);
    platform::engine().timers.cancel(idleBack_);
}

void accel::start() {
    maxr = data::balancing::B()["sleepMaxRotation"].toNumber(35);
    platform::native::accelerometer().setInterval(50);
    scheduleCheck();
    std::weak_ptr<accel> weak = weak_from_this();
    sysId_ = platform::runtime().addEventListener("system", [weak](const platform::Value& e) {
        auto self = weak.lock();
        // After stopAccel the flag is false, so a resume does not attach the sensor again.
        if (!self || !self->islistening) return platform::Value();
        const std::string type = e["type"].toString();
        if (type == "applicationSuspend") self->unlisten();
        else if (type == "applicationResume") self->listen();
        return platform::Value();
    });
    listen();
}

void accel::listen() {
    // A resume without a suspend before it must not register a second listener.
    if (accId_) return;
    std::weak_ptr<accel> weak = weak_from_this();
    accId_ = platform::native::accelerometer().addListener([weak](const platform::native::AccelerometerEvent& e) {
        if (auto self = weak.lock()) self->onAccelerometer(e);
    });
}

void accel::unlisten() {
    if (accId_) platform::native::accelerometer().removeListener(accId_);
    accId_ = 0;
}

void accel::onAccelerometer(const platform::native::AccelerometerEvent& e) {
    auto app = qvl1100::APP();
    if (ignoreacc || (app && app->gpause)) return;
    const double len = std::sqrt(e.xGravity * e.xGravity + e.yGravity * e.yGravity + e.zGravity * e.zGravity);
    // Written as a negation so that a NaN length is refused as well.
    if (!(len > 0) || !std::isfinite(len)) return;
    const double x = std::clamp(e.xGravity / len, -1.0, 1.0);
    const double y = std::clamp(e.yGravity / len, -1.0, 1.0);
    const double z = std::clamp(e.zGravity / len, -1.0, 1.0);
    // Three quarters new reading, one quarter old. pxg carries the smoothed y and pyg the smoothed
    // x. From rest, a y of -0.5 gives ys -0.375 and an angle of about 22 degrees; the same reading
    // again gives -0.469 and about 28.
    const double ys = 0.75 * y + 0.25 * pxg, xs = 0.75 * x + 0.25 * pyg, zs = 0.75 * z + 0.25 * pzg;
    pxg = ys, pyg = xs, pzg = zs;
    lastax = ax;
    double a = std::asin(std::clamp(-ys, -1.0, 1.0)) * 180 / kPi;
    a = std::clamp(a, -maxr, maxr);
    accax += std::fabs(a - lastax);
    // The sign of the sideways pull decides the direction of the angle.
    ax = xs > 0 ? -a : a;
}

void accel::scheduleCheck() {
    std::weak_ptr<accel> weak = weak_from_this();
    tmrCheckAcc = platform::engine().timers.performWithDelay(1000, [weak](const platform::Value&) {
        auto self = weak.lock();
        if (!self) return;
        // More than 10 degrees of summed change since the last check counts as movement.
        if (self->accax > 10) {
            platform::native::device().setIdleTimer(false);
            self->idleBack_ = platform::engine().timers.performWithDelay(
                500, [](const platform::Value&) { platform::native::device().setIdleTimer(true); });
        }
        self->accax = 0;
        self->scheduleCheck();
    });
}

void accel::stopAccel() {
    islistening = false;
    // Drops a reading that still arrives after the stop.
    ignoreacc = true;
    platform::native::accelerometer().setInterval(10);
    unlisten();
    if (sysId_) platform::runtime().removeEventListener(sysId_);
    sysId_ = 0;
    platform::engine().timers.cancel(tmrCheckAcc);
    tmrCheckAcc.reset();
}

}  // namespace comps
