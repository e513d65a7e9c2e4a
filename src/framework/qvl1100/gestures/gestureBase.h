#pragma once
// The base of the framework's touch gestures: plain classes (not display objects) that lay an
// invisible, touchable rectangle over the screen, follow the touches on it and report what they
// measure to one callback.

#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1100 {

class gestureBase : public qvl1000::qvClassBase {
public:
    static std::shared_ptr<gestureBase> create(const platform::Value& options = {}) {
        return make<gestureBase>(options);
    }
    const char* typeName() const override { return "gestureBase"; }

    std::string name = "gesture";
    bool enabled = true;

    // Does nothing; gestures work from their touches.
    virtual void update() {}

    // The group a gesture's rectangle goes into: the host's ui group (a sprite), else the host
    // itself when it is a group, else the stage.
    static platform::GroupPtr hostGroup(const platform::Value& host);
    // Squared distance between (xa, ya) and (xb, yb); with angle, also atan2(ya - yb, xa - xb) in
    // degrees (-180 to 180) into *angle.
    static double getEDist(double xa, double ya, double xb, double yb, double* angle = nullptr);
};

}  // namespace qvl1100
