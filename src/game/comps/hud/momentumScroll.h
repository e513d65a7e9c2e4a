#pragma once
// Flick scrolling for one display object along one axis: the owner forwards its touch events to
// `touch`; a drag locks to the first axis moved past 10 points, follows the finger (0.4 of it
// beyond a limit), and after release glides with the speed of the last three frames (x2 across,
// x3 down, at most 100 points a frame, none under 10), slowing by 0.9 a frame (0.4 beyond a limit)
// and easing back to a passed limit in 400 ms.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class momentumScroll : public platform::Object {
public:
    static constexpr const char* kModulePath = "comps.momentumScroll";
    static constexpr double kDeadZone = 10;
    const char* typeName() const override { return "momentumScroll"; }

    // {view, horizontal, vertical, leftLimit, rightLimit, topLimit, bottomLimit}; the scroller lives
    // with the view (its frame listener goes with it).
    static std::shared_ptr<momentumScroll> create(const platform::Value& options);

    std::weak_ptr<platform::DisplayObject> view;
    bool horizontal = false, vertical = false;
    double leftLimit = 0, rightLimit = 0, topLimit = 0, bottomLimit = 0;
    double _startXPos = 0, _startYPos = 0;
    std::optional<double> _prevPos;
    double _delta = 0, _velocity = 0;
    std::vector<double> _frameDeltas;  // newest first, at most three
    bool _trackVelocity = false, _updateRuntime = false, _reset = false, _isFocus = false;
    std::string _moveDirection;  // "", "horizontal", "vertical"
    platform::TransitionHandle _tween;

    platform::Value touch(const platform::Value& event);
    void enterFrame();

private:
    platform::ListenerId frame_ = 0;
    void setUp(double x, double y);
    bool beyond(double& limit) const;  // the view lies beyond a limit on the locked axis (which one)
    double pos() const;
    platform::Value ownerValue() const;
    void move(double d);
};

}  // namespace comps
