#pragma once
// Keyframed effect timelines: an ordered list of tracks, each driving one value of one target from
// a start time to an end time with an easing. The owner steps it once a frame. Two bindings:
// - display: each track writes a property of a display object (scale, position, rotation, alpha,
//   fill colour, visibility) or calls a function of the owner;
// - parameters: each frame every target starts from an empty record, the tracks fill it and each
//   target then receives its record in one setParameters call.
//
// Rules of one step: the tick grows first; a track before its start does nothing; a track at or
// past its end completes once and writes its exact end value; "function" and "set" act once at
// their start; when every track has completed the tick is cleared. A kind without a handler logs
// "cannot load type: KIND" once and counts as completed (no timeline of the game holds one, and a
// timeline that could never finish would keep its owner stepping for ever).

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/easing.h"
#include "platform/display/object.h"

namespace comps::timeline {

// easing(e, d, 0, 1) with e clamped to d; 1 when d is 0 or less; linear when no easing.
double easedProgress(double elapsed, double duration, platform::EasingRaw ease = nullptr);
inline double lerp(double a, double b, double p) { return (1 - p) * a + p * b; }

// A value of a track: up to four components, each possibly absent ({x} without y, a colour
// without alpha).
struct TVal {
    std::array<std::optional<double>, 4> c;
    bool given() const { return c[0] || c[1] || c[2] || c[3]; }
    static TVal num(double v) { return TVal{{v}}; }
    static TVal of(std::optional<double> a, std::optional<double> b = {}, std::optional<double> c3 = {},
                   std::optional<double> d = {}) {
        return TVal{{a, b, c3, d}};
    }
};

struct Track {
    std::string type;
    double starttime = 0, endtime = 0;
    TVal from, to;
    platform::EasingRaw ease = nullptr;
    bool show = false;
    std::function<void()> func;                       // "function"
    std::map<std::string, std::vector<double>> args;  // "set"
    int rayindex = 0;                                 // data timelines: the ray driven (from 1)
    bool completed = false;
    std::weak_ptr<platform::DisplayObject> object;    // display binding
    int target = -1;                                  // parameter binding: index of the target
};

// The kinds' handlers of one binding. handle answers false for a kind it does not know.
class Binding {
public:
    virtual ~Binding() = default;
    virtual bool handle(Track& track, double time) = 0;
    virtual void beginFrame() {}
    virtual void endFrame() {}
};

class Timeline {
public:
    std::vector<Track> tracks;
    std::optional<double> tick;  // absent while not running
    bool running() const { return tick.has_value(); }
    void start() { tick = 0; }
    // One frame of dt ms; true when this step finished the timeline.
    bool step(double dt, Binding& binding);
};

// Display binding: scale, position, rotation, alpha, color, show, function.
class DisplayBinding : public Binding {
public:
    bool handle(Track& track, double time) override;
};

// Parameter binding. A target keeps the fields that absent `from` values read and takes its
// frame's record in one call.
using ParamRecord = std::map<std::string, std::vector<double>>;
class ParamTarget {
public:
    virtual ~ParamTarget() = default;
    virtual std::vector<double> paramField(const std::string& name) const = 0;
    virtual void setParameters(const ParamRecord& record) = 0;
    ParamRecord aniargs;
};

class ParamBinding : public Binding {
public:
    std::vector<ParamTarget*> targets;
    bool handle(Track& track, double time) override;
    void beginFrame() override;
    void endFrame() override;
};

}  // namespace comps::timeline
