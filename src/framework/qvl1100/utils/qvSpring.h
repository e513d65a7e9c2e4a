#pragma once
// qvSpring: a damped spring on one number. Its owner calls update once a frame, reads `cv` (or has
// it written to a target), moves the target value by assigning `tv` and pushes by adding to `fx`.
//
// One update, with h = t * the application's frame time in seconds capped at 0.1 s:
//   fx -= vx * d;  vx += fx * h;  cv += vx * h;  fx = (tv - cv) * k;
// then, with autoSnap on and the spring close, done = true and snap(); then the target receives
// the value. The spring force is found at the end of a step, so a spring at rest whose tv moves
// keeps its cv through the first update and starts to move on the second.

#include <memory>
#include <optional>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1100 {

class qvSpring : public qvl1000::qvClassBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1100.utils.qvSpring";
    static constexpr double kMaxFrameSeconds = 0.1;

    static std::shared_ptr<qvSpring> create(const platform::Value& options = {}) { return make<qvSpring>(options); }
    const char* typeName() const override { return "qvSpring"; }

    double cv = 0;  // current value
    double tv = 0;  // target value
    double vx = 0;  // velocity
    double fx = 0;  // force carried to the next update
    double k = 0.9;  // stiffness
    double d = 0.5;  // damping share of the velocity taken off the carried force
    double t = 1.5;  // time scale
    bool autoSnap = true;
    double autoSnapV = 0.01;
    bool done = false;  // an auto-snap happened

    // What receives cv after each update: a function (called with the spring), or a record or
    // object (its property tobProp is set; display objects through their tweenable properties,
    // other names into their userData).
    platform::Value target;
    std::string tobProp;
    bool isTfn = false, isTob = false;

    // Options cv, tv, k, t, d, autoSnap (on only when exactly true), autoSnapV, then
    // setTarget(target, prop).
    void init(const platform::Value& options) override;

    // Clears the old target first. A record or object without a property name is kept but written
    // to by nothing; a target of another kind is kept without effect and logged as a warning.
    qvSpring* setTarget(const platform::Value& newTarget, const platform::Value& prop = {});

    // One step with the application's frame time (0 without an application).
    void update();
    // One step with the given frame time in seconds.
    void update(double frameSeconds);

    // |vx|, |cv - tv| and |fx| all below the threshold (autoSnapV by default).
    bool isClose(std::optional<double> threshold = std::nullopt) const;
    // With autoSnap on, whether an auto-snap happened; else isClose(threshold).
    bool isDone(std::optional<double> threshold = std::nullopt) const;
    // cv = value (tv by default), fx = vx = 0; tv stays.
    qvSpring* snap(std::optional<double> value = std::nullopt);
    // fx = vx = 0.
    qvSpring* clear();

protected:
    // Drops the target.
    void teardown() override;

private:
    void deliver();
};

}  // namespace qvl1100
