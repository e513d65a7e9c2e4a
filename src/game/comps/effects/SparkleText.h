#pragma once
// Sparkle text: one line written onto the screen by a wipe. A glowing ball runs along the wipe's
// front shedding glowing sparkles (fx::partblob in the effect's own 2D layer), the text shows
// behind it, and once the wipe has ended the text's colour eases from its unrevealed colour to its
// final colour. The hatch scene's three titles are full-screen "filltoright" wipes.
//
// The wipe types, their edges and the sparkle emitter are shared with the sparkle wipe
// (comps/KoreanSparkleWipe), which wipes somebody else's object.
//
// Ends: the done event given to start is raised on the script player in the frame the wipe ends;
// oncomplete comes at the first 100 ms poll after the last sparkle has faded. hide stops both
// phases and raises nothing. An unknown type logs "invalid sparkle direction" and leaves an inert
// effect that counts as complete.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "platform/core/easing.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/paint.h"
#include "platform/display/textobject.h"
#include "platform/value/value.h"

namespace tutorial {
class scriptplayer;
}

namespace comps {

// A wipe type: the direction the edge runs and the filter's progress at the start and at the end.
struct SwipeDirection {
    double dx = 0, dy = 0;
    double startprogress = 0, endprogress = 1;
    bool horizontal() const { return dy == 0; }
    bool clears() const { return endprogress == 0; }
};
// "filltoright", "filltoleft", "filltobottom", "filltotop" (progress 0 to 1) and "cleartoleft",
// "cleartoright", "cleartotop", "cleartobottom" (1 to 0); none for any other name.
std::optional<SwipeDirection> getSwipeDirection(const std::string& type);

// The start and end edges of a box (centre cx, cy, half sizes w, h) along a wipe's direction; the
// clear types swap start and end on both axes.
struct SwipeEdges {
    double startX = 0, endX = 0, startY = 0, endY = 0;
};
SwipeEdges swipeEdges(const SwipeDirection& d, double cx, double cy, double w, double h);

// The share f (0..1) of the way from start to end edge that a point has passed, along the type's
// own axis.
double swipeShare(const SwipeDirection& d, const SwipeEdges& e, double x, double y);

// The sparkles of both wipes: blobs every rate ms, vertical gravity in [gmin, gmax], spawned at the
// emitter's point plus an offset (along the wipe axis from omin to omax, across it over the half
// size), stopped, kept alive when stopped, stepped by the layer. pargs go to every sparkle.
struct SparkleEmitterSetup {
    double rate = 8, gmin = -50, gmax = 50, omin = -40, omax = 40;
    double halfW = 0, halfH = 0;
    std::optional<double> dampMin, dampMax;
    platform::Value pargs;
};
std::shared_ptr<qvl1000::qvParticleEmitterBase> sparkleEmitter(qvl1000::qv2DLayer& layer, const SwipeDirection& d,
                                                                const SparkleEmitterSetup& setup);
// A glowing-blob emitter of a layer: every rate ms, at its point plus an offset in [ox0, ox1] x
// [oy0, oy1], vertical gravity in [g0, g1], optional damping; stopped, kept when stopped.
struct BlobEmitterSetup {
    std::string name = "sparkles";
    double rate = 8, ox0 = 0, ox1 = 0, oy0 = 0, oy1 = 0, g0 = 0, g1 = 0;
    std::optional<double> dampMin, dampMax;
    platform::Value pargs;
};
std::shared_ptr<qvl1000::qvParticleEmitterBase> blobEmitter(qvl1000::qv2DLayer& layer, const BlobEmitterSetup& setup);

// A wipe filter in the reveal sense on an object's fill (display/paint.h), progress p.
platform::FillEffectPtr sparkleWipeFilter(const SwipeDirection& d, double smoothness, double progress);
void setSparkleWipeProgress(platform::FillEffect& f, const SwipeDirection& d, double progress);

class SparkleText : public qvl1000::qvUpdater, public std::enable_shared_from_this<SparkleText> {
public:
    static constexpr const char* kBall = "art/menus/hatch/sparkle_trail_head.png";
    // Options: parent, x, y, text, font, size, type, time, ease, color, unrevealcolor, colortime,
    // colorease, fullscreenwipe, smoothness, hidewhendone, showwhendone, oncomplete, rate,
    // mingravity, maxgravity, minoffset, maxoffset, alphaRate, sources.
    static std::shared_ptr<SparkleText> create(const platform::Value& options);

    platform::GroupPtr group;
    platform::TextObjectPtr text;
    platform::ImageObjectPtr ball;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> emitter;
    std::optional<SwipeDirection> direction;
    double x = 0, y = 0;
    double emittargetX = 0, emittargetY = 0;
    SwipeEdges textEdges, emitPath;
    double startprogress = 0, endprogress = 1;
    std::optional<double> tick, colortick;
    bool transitionDone = false;
    std::function<void()> oncomplete;

    // Begins the wipe (once). events.done with a player raises that event when the wipe ends.
    void start(const platform::Value& options = {}, const std::weak_ptr<tutorial::scriptplayer>& listener = {});
    // Fades the group out over options.time (500 ms) and resets the effects.
    void hide(const platform::Value& options = {});
    void reseteffects();
    bool isComplete() const;
    void update() override;
    // One frame of frameMs (the application's idiff in update).
    void step(double frameMs);
    void destroy();
    bool destroyed() const { return destroyed_; }
    bool started() const { return started_; }

private:
    platform::FillEffectPtr wipe_;
    platform::Color color_, unreveal_;
    double time_ = 1000, colortime_ = 1000, smoothness_ = 0.05;
    platform::EasingRaw ease_ = nullptr, colorease_ = nullptr;
    bool hidewhendone_ = false, showwhendone_ = false;
    bool started_ = false, destroyed_ = false;
    std::string doneEvent_;
    std::weak_ptr<tutorial::scriptplayer> player_;
    platform::TimerHandle poll_;
    double lastX_ = 0, lastY_ = 0;
    void complete();
    void setTextColor(const platform::Color& c);
};

// A colour option {r, g, b[, a]}, or the fallback.
platform::Color colorOption(const platform::Value& v, const platform::Color& fallback);
// An easing option: a name of the platform's curves, or linear (null).
platform::EasingRaw easeOption(const platform::Value& v);
// Polls isComplete every 100 ms and calls done once at the first true answer.
platform::TimerHandle pollUntilComplete(std::function<bool()> isComplete, std::function<void()> done);
// The same for an effect that ends with a callback: polled while it lives, the callback runs once
// at the first poll that finds it complete; never once the effect is gone or destroyed.
template <class Effect>
platform::TimerHandle pollUntilComplete(const std::weak_ptr<Effect>& effect, std::function<void()> callback) {
    return pollUntilComplete(
        [effect] {
            auto s = effect.lock();
            return !s || s->destroyed() || s->isComplete();
        },
        [effect, callback = std::move(callback)] {
            auto s = effect.lock();
            if (s && !s->destroyed() && callback) callback();
        });
}

}  // namespace comps
