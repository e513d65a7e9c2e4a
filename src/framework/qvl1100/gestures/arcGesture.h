#pragma once
// arcGesture: a finger turning around a ring, which no scene loads. Inside the ring (from
// radius - girth / 2 to radius + girth / 2 around x, y) each began or moved touch reports
// {r, rd, p, began, x, y}: r the angle in degrees growing clockwise on screen from 0 below the
// centre (90 left, 180 above, 270 right) and rd the previous angle minus r (not wrapped at 0/360).
// Outside the ring, or when the touch ends, it reports {p, r = the previous angle, rd = 0,
// ended = true, x, y} and forgets the previous angle, so the next report's rd is 0. It never
// consumes a touch.

#include <optional>

#include "platform/display/shapes.h"
#include "framework/qvl1100/gestures/gestureBase.h"

namespace qvl1100 {

class arcGesture : public gestureBase {
public:
    static std::shared_ptr<arcGesture> create(const platform::Value& options = {}) { return make<arcGesture>(options); }
    const char* typeName() const override { return "arcGesture"; }

    platform::Value fn;
    bool debug = false;
    double x = 0, y = 0;
    double inner = 0, outer = 0;
    std::optional<double> lastR = 0.0;  // none after a reset
    platform::RectObjectPtr tbg;
    platform::GroupPtr parent;

    // Options: host, fn, debug, x, y (default the content centre), radius (190), girth (260).
    void init(const platform::Value& options) override;
    // The ring from radius - girth / 2 to radius + girth / 2 (defaults 170 and 70).
    void setCirclePath(double radius = 170, double girth = 70);
    platform::Value onTouch(const platform::Value& event);

protected:
    void teardown() override;

private:
    platform::ListenerId touchListener_ = 0;
    platform::DisplayObjectPtr innerCircle_, outerCircle_;
};

}  // namespace qvl1100
