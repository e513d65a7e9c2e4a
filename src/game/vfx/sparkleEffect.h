#pragma once
// The sparkle cloud: a group that spawns sparkle pictures inside a box every frame until it is
// destroyed. Each frame d (the application's fdiff) × rate is added to a balance and one sparkle
// spawned per whole unit (so a fractional rate carries from frame to frame): a random point of the
// box, rotation 0, alpha 1, the tint; its scale runs from a start (minscale ± scalevariance) toward
// an end (maxscale ± maxscalevariance) along the out-cubic ease folded at one half, over a life of
// minlife..maxlife ms, so it swells to halfway and shrinks back; then it goes. Live ones turn by
// rotatevel × d degrees. They never fade.
//
// Options: parent, target (the box is its bounds at creation) or x1, x2, y1, y2; rate 12,
// rotatevel 12, minlife 1000, maxlife 3000, minscale 0.101, scalevariance 0, maxscale 1,
// maxscalevariance 0.3, tint {r, g, b}, filename "art/global_assets/particles/creature_sparkle.png".
// A value with variance v is the value plus v × a uniform number in -1..1.

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/display/group.h"
#include "platform/display/object.h"
#include "platform/value/value.h"

namespace vfx {

class sparkleEffect : public std::enable_shared_from_this<sparkleEffect> {
public:
    static constexpr const char* kImage = "art/global_assets/particles/creature_sparkle.png";

    static std::shared_ptr<sparkleEffect> create(const platform::Value& options);
    // The older form: a target's box, a rate, a turn and a largest scale (white, the default picture).
    static std::shared_ptr<sparkleEffect> create(const platform::GroupPtr& parent,
                                                 const platform::DisplayObjectPtr& target, double rate,
                                                 double rotatevel, double maxscale);
    ~sparkleEffect();
    // Re-centres the box on the object: x ± half its width, y ± half its height (its parent's frame).
    void updateTarget(const platform::DisplayObjectPtr& target);
    void toFront();
    // Removes the living sparkles.
    void cancel();
    // Cancels, stops the frame work and removes the group.
    void destroy();
    // One frame of d seconds (the frame listener's step; tests call it).
    void step(double d);
    // One sparkle now.
    void spawn();

    platform::GroupPtr group;
    double rate = 12, rotatevel = 12, minlife = 1000, maxlife = 3000;
    double minscale = 0.101, scalevariance = 0, maxscale = 1, maxscalevariance = 0.3;
    std::optional<std::array<double, 3>> tint;
    std::string filename = kImage;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double balance = 0;
    struct Sparkle {
        platform::DisplayObjectPtr image;
        double born = 0, life = 0, from = 0, to = 0;
    };
    std::vector<Sparkle> live;

private:
    double now_ = 0;  // ms of the cloud's own frames
    platform::ListenerId frame_{};
    bool listening_ = false;
};

}  // namespace vfx
