#pragma once
// The fight cloud of brawling eggs: a large cloud turns in the middle while medium and small
// clouds and stars fly out and fade, over and over, for five seconds to the sound "tantrum"; then
// the group fades out (500 ms) and the runtime event "evtBrawlOver" {eggid} goes out.
// An early stop (a touch that ends while brawling) cancels the pending five-second stop, so the
// event goes out once per brawl, with its egg id.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"

namespace comps {

class BrawlCloud : public std::enable_shared_from_this<BrawlCloud> {
public:
    static constexpr int LARGE_CLOUDS = 1, MEDIUM_CLOUDS = 2, SMALL_CLOUDS = 3, STARS = 3;
    static constexpr double kBrawlMs = 5000;
    static constexpr const char* kOverEvent = "evtBrawlOver";

    // Options: brawlX, brawlY (the cloud's centre), parent (the stage when absent).
    static std::shared_ptr<BrawlCloud> create(const platform::Value& options = {});
    platform::GroupPtr group;
    std::vector<platform::ImageObjectPtr> large, medium, small, stars;
    bool animating = false;
    platform::Value eggid;

    void startAnimating(const platform::Value& eggId);
    void stopAnimating();
    // A touch that ends while brawling stops it early.
    void touch(const platform::Value& event);
    void destroy();

    struct Puff {
        platform::ImageObjectPtr image;
        double s, m, base;
        platform::TransitionHandle tween;
        platform::TimerHandle restart;
    };

private:
    std::vector<Puff> puffs_;
    platform::TransitionHandle turn_, fade_;
    platform::TimerHandle stopTimer_;
    bool destroyed_ = false;
    void startPuff(size_t i);
    void stopPuffs();
};

}  // namespace comps
