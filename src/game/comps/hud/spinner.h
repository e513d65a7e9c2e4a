#pragma once
// The waiting spinner: two copies of "art/global_assets/animation/vfx_spinner.png" turned each
// frame by their speeds (degrees a frame) while `spinning`, the group visible and not transparent.
// Options parent, secondSpinner (false hides the small ring at creation), smallScale 1, bigScale
// 1.25, smallSpeed 3, bigSpeed -2. The small ring lies under the big one. Removing the group (or
// destroy) cancels its fade and stops the frame work.
//
// And the poof: a puff made of the thought bubble's disappearing frames (11 to 16 of
// "art/global_assets/animation/vfx_thought_bubble"), sequence "poof" (417 ms) or "creature" (134 ms),
// fading out with an in-quad ease over the tween service's default length; the sprite is removed
// when its frames end (which ends the fade) and onComplete runs once.

#include <functional>
#include <memory>

#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"
#include "platform/value/value.h"

namespace comps {

class spinner : public std::enable_shared_from_this<spinner> {
public:
    static std::shared_ptr<spinner> create(const platform::Value& options = {});
    ~spinner();

    platform::GroupPtr ui;
    platform::ImageObjectPtr small, big;
    double smallSpeed = 3, bigSpeed = -2;
    bool spinning = false;

    // With a fade delay the group fades out after it; both rings show for an effectLevel "high" or
    // "medium" or without settings, only the small one for any other level; then it spins.
    void play(double fadeDelay = 0, const platform::Value& options = {});
    void stop();
    // One frame of turning; nothing once the group is removed (its fade is cancelled then).
    void update();
    void destroy();

private:
    platform::TransitionHandle fade_;
};

namespace poof {
// The shared sheet of the puff (built on first use).
platform::ImageSheetPtr load();
// Forgets the sheet; the next play builds it again.
void unload();
bool loaded();
}  // namespace poof

// The puff: options parent (else the target's parent), target, x and y (else the target's; with
// neither the parent's origin), xScale, yScale, sequence ("poof"), onComplete. Answers the sprite.
platform::SpriteObjectPtr poofAnimation(const platform::Value& options);
platform::SpriteObjectPtr poofAnimation(const platform::Value& options, std::function<void()> onComplete);

}  // namespace comps
