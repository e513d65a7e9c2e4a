#pragma once
// The sparkle wipe: reveals or hides a display object that already exists (a full-screen picture)
// with a straight wipe while glowing sparkles stream along the wipe's front. The sister of the
// sparkle text (comps/SparkleText): the same eight types and edges, but somebody else's object,
// driven by a tween after an optional delay, with no colour change and no full-screen path.
//
// Built and started in one go (create); it runs once. Its particle layer (time factor 2.5) is the
// application's updater, the wipe is not. A target removed from the display mid-way is let go at
// once: the sparkles stop and the target is never touched again; oncomplete still comes once the
// tween has ended and the last sparkle is gone. An unknown type logs "invalid sparkle swipe type",
// leaves the target as it is and never calls oncomplete.

#include <functional>
#include <memory>
#include <optional>

#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/effects/SparkleText.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace comps {

class KoreanSparkleWipe : public std::enable_shared_from_this<KoreanSparkleWipe> {
public:
    // Options: parent, target (required), type (required), time (required), delay, smoothness,
    // hidewhendone, showwhendone, oncomplete, rate (15), mingravity (-20), maxgravity (10),
    // minoffset, maxoffset (-40, 40), scaleMin, scaleMax, rotatespeed (0), rotatedamp (1),
    // alphaRate (-0.1), sources.
    static std::shared_ptr<KoreanSparkleWipe> create(const platform::Value& options);

    platform::GroupPtr group;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> emitter;
    std::optional<SwipeDirection> direction;
    SwipeEdges path;
    double time = 0, delay = 0;
    double emittargetX = 0, emittargetY = 0;
    bool transitionDone = false;
    std::function<void()> callback;

    bool isComplete() const;
    // The target while the wipe still holds it.
    platform::DisplayObjectPtr target() const { return target_; }
    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    platform::DisplayObjectPtr target_;
    platform::FillEffectPtr filter_;
    platform::TransitionHandle tween_;
    platform::TimerHandle poll_;
    platform::ListenerId finalizeListener_ = 0;
    bool hidewhendone_ = false, showwhendone_ = false, destroyed_ = false;
    void progress(double share);
    void tweenEnded();
    void letTargetGo(bool cancelItsTweens);
    void stopEmitter();
};

}  // namespace comps
