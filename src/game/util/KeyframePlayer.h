#pragma once
// Plays key-framed animations of one display object (position, scale, rotation, opacity, fill
// colour, visibility) relative to a baseline taken from the object. An updater of the application
// object: each frame the play head moves by the frame's length times the rate within [minTime,
// maxTime] and ends by ping-pong, loop, stop or a count of plays.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "platform/core/easing.h"
#include "platform/display/object.h"

namespace util {

struct Keyframe {
    double keytime = 0;
    std::optional<double> x, y, xScale, yScale, rotation, a;
    std::optional<std::array<double, 3>> color;
    std::optional<bool> isVisible;
    // The way from this key to the next, called (fraction, 1, start, change); linear when null.
    platform::EasingRaw tween = nullptr;
};
using KeyframeList = std::vector<Keyframe>;

struct KeyframePlayOptions {
    int direction = 1;
    int endtype = 3;  // stop
    int loopcount = 1;
};

class KeyframePlayer : public qvl1000::qvUpdater, public std::enable_shared_from_this<KeyframePlayer> {
public:
    enum EndType { PINGPONG = 1, LOOP = 2, STOP = 3, COUNT = 4 };

    struct Baseline {
        double x = 0, y = 0, a = 1, rotation = 0, xScale = 1, yScale = 1;
        bool isVisible = true;
        std::array<double, 3> color{1, 1, 1};
    };

    // Made paused and done, registered as an updater of the application object when there is one.
    static std::shared_ptr<KeyframePlayer> create();
    // Pauses and leaves the updaters.
    void destroy();

    void setTarget(const platform::DisplayObjectPtr& object);
    void setBaselinePosition(double x, double y) { baseline.x = x, baseline.y = y; }
    void setBaselineScale(double sx, double sy) { baseline.xScale = sx, baseline.yScale = sy; }
    void setBaselineRotation(double degrees) { baseline.rotation = degrees; }
    void setBaselineVisibility(bool v) { baseline.isVisible = v; }
    void setBaselineColor(double r, double g, double b) { baseline.color = {r, g, b}; }
    void setBaselineAlpha(double a) { baseline.a = a; }

    void addAnimation(KeyframeList keys) { animations.push_back(std::move(keys)); }
    void clearAnimations() { animations.clear(); }
    void setLength(double minimum, double maximum) { minTime = minimum, maxTime = maximum; }
    void setTime(double seconds) { timer = seconds; }
    double getTime() const { return timer; }
    void setPlaybackRate(double factor) { playbackrate = factor; }

    void play(const KeyframePlayOptions& options = {});
    void pause() { paused = true; }
    void resume() { paused = false; }

    void update() override;
    // One step of dt seconds: moves the play head, then applies every animation's frame.
    void advance(double dt);

    // The frame of an animation at time t (the key itself, the nearest end key, or interpolated).
    static Keyframe frameAt(const KeyframeList& keys, double t);
    static Keyframe interpolate(const Keyframe& e, const Keyframe& n, double f);

    std::weak_ptr<platform::DisplayObject> target;
    Baseline baseline;
    std::vector<KeyframeList> animations;
    double timer = 0, minTime = 1, maxTime = 3;
    double playbackrate = 1;
    int playbackdirection = 1;
    int playbackendtype = PINGPONG;
    int playbackcount = -1;
    bool paused = true;
    bool isDone = true;
    // Seconds of the last frame; the application's fdiff when not set (tests set it).
    std::function<double()> frameSeconds;

private:
    void moveHead(double dt);
    void applyFrame(const Keyframe& frame, platform::DisplayObject& object) const;
};

}  // namespace util
