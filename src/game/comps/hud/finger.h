#pragma once
// The pointing finger (`finger`): a small hand that shows where to tap, drag or stir. It runs one
// motion at a time from a queue of motion records {action, ...options}: "move" (travel),
// "pingpong", "rotate", "fadein", "fadeout" and "circle". It is an updater of the application
// object and, unless made with `autod` false, destroys itself when its first motion stops.
//
// Coordinates are in the finger's own group. The circle steps along 90 points on the game clock
// (`gtime` of APP), so its pace does not hang on the frame rate and it halts while the clock is
// paused. A motion's `fn` runs 1 ms after the motion stops, from a platform timer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace comps {

class finger : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.finger";
    static constexpr const char* kHand = "art/global_assets/tutorial/finger_point.png";
    static constexpr int kCirclePoints = 90;
    const char* typeName() const override { return "finger"; }

    // Options of the sprite base plus `autod` (default true) and `flipped` (mirror the hand).
    static std::shared_ptr<finger> create(const platform::Value& options = {});
    void init(const platform::Value& options) override;

    // A record without `action` is not queued.
    void queueAction(const platform::Value& record);
    void clearQueue() { queue.clear(); }
    bool isCurrentAction(const std::string& name) const { return action == name; }
    void flip();
    struct Point {
        double x = 0, y = 0;
    };
    // centre + (cos a, sin a) * radius, a = 4 * i + start degrees; the centre defaults to the
    // content area's.
    static Point getCircleAt(std::optional<double> cx = std::nullopt, std::optional<double> cy = std::nullopt,
                             double radius = 250, double start = 0, int i = 1);

    finger& travel(const platform::Value& options);
    finger& pingpong(const platform::Value& options);
    finger& rotate(const platform::Value& options);
    finger& fadein(const platform::Value& options);
    finger& fadeout(const platform::Value& options);
    finger& circle(const platform::Value& options);
    finger& stop();

    void update() override;

    platform::ImageObjectPtr hand;
    bool autod = true;
    std::vector<platform::Value> queue;
    std::string action = "none";
    platform::Value fn;
    std::vector<Point> track;
    double delay = 0;  // ms per circle step
    int loop = 0;
    std::optional<int> idx;
    int max = 0;
    double timer = 0;  // game clock (ms) up to which circle steps are taken
    double sx = 0, sy = 0;

protected:
    void teardown() override;

private:
    void begin(const platform::Value& o);  // flipped, fn
    void trip(double fx, double fy, double ox, double oy, double half);
    platform::TransitionOptions endingTween(const platform::Value& o, double time, const platform::Value& hold);
    void cancelTweens();
    bool start(const platform::Value& record);
    std::vector<platform::TransitionHandle> tweens_;
    platform::TimerHandle holdTimer_;
    bool registered_ = false;
};

}  // namespace comps
