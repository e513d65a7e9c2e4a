#pragma once
// The tilt sensor reader (`accel`) of a shiny egg: turns accelerometer events into one smoothed
// tilt angle `ax` (degrees, within -maxr..maxr) for the shine and sparkle, and holds the screen
// awake while the phone is being moved. A reading without length (free fall, a script's
// tilt [0, 0, 0]) says nothing about the tilt and is ignored.

#include <memory>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/native/accelerometer.h"

namespace comps {

class accel : public std::enable_shared_from_this<accel> {
public:
    // Makes a reader and starts it.
    static std::shared_ptr<accel> create();
    ~accel();

    double ax = 0, lastax = 0, maxr = 35;
    double pxg = 0, pyg = 0, pzg = 0;
    double accax = 0;
    bool ignoreacc = false, islistening = true;
    platform::TimerHandle tmrCheckAcc;

    void onAccelerometer(const platform::native::AccelerometerEvent& e);
    void stopAccel();

private:
    void start();
    void listen();
    void unlisten();
    void scheduleCheck();
    platform::native::Accelerometer::ListenerId accId_ = 0;
    platform::ListenerId sysId_ = 0;
    platform::TimerHandle idleBack_;
};

}  // namespace comps
