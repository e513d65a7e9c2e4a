#pragma once
// The hatch scene's reward banner: a coin icon and a total that counts up, with a burst of
// feedback on each hit (the text flashes to the hit colour and swells, the banner glows, the coin
// throws off a glow, a short rain of light falls from the banner). It fades in and out, or appears
// by a wipe: a sparkle ball sweeps across the whole visible screen trailing two streams of
// particles and uncovers the banner (through its mask, made "nearest") showing the congratulation
// text. It plays no sounds and reports nothing: the hatch script times it.
//
// The counted coins are presentation only (the hatch dialog pays). An application updater while
// it lives.

#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "platform/core/easing.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/paint.h"
#include "platform/display/textobject.h"
#include "platform/value/value.h"

namespace comps {

class RewardBanner : public qvl1000::qvUpdater, public std::enable_shared_from_this<RewardBanner> {
public:
    // Options: parent, x, y, color, unrevealcolor, hitcolor, textcolorease, ease, time, colortime,
    // text, font, size.
    static std::shared_ptr<RewardBanner> create(const platform::Value& options);

    platform::GroupPtr ui, banner, coinGroup;
    platform::ImageObjectPtr background, glow, coin, ball;
    platform::TextObjectPtr text;
    platform::MaskPtr mask;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> voyagertrail, gravitytrail, linerain;
    double x = 0, y = 0;

    double rewardTotal = 0;
    // The count under way.
    std::optional<double> startTotal, endTotal;
    double animateTotalTime = 0, animateTotalCurTime = 0;
    bool hitText = false;

    // Text colour.
    platform::Color trackedColor, sourcecolor, targetcolor;
    std::string colorstate;  // "colorin", "colorsustain", "colorout", "normal" or empty
    double colortick = 0, colortime = 0, distToHitColor = 0;
    platform::EasingRaw colorease = nullptr;
    bool inScaleUpTransition = false, inFadeInTransition = false;

    std::optional<double> killRain;  // clock ms
    // The wipe.
    std::optional<double> tick;
    double wipeTime = 1000;
    double leftEdge = 0, rightEdge = 0, pathWidth = 0, maskOffset = -100, maskStartX = 0;
    double sweepStartX = 0, sweepEndX = 0, sweepY = 0, emitBannerStartX = 0, emitBannerEndX = 0;
    double voyagerX = 0, voyagerY = 0;

    void fadein(const platform::Value& options = {});
    void fadeout(const platform::Value& options = {});
    void reseteffects();
    void setTotal(double n = 0);
    void addToTotal(double n = 0);
    // {total, time, hit}
    void animateTotal(const platform::Value& options);
    void hitAll();
    void hitcolor(const platform::Value& options = {});
    void hittext(const platform::Value& options = {});
    void hitcoin(const platform::Value& options = {});
    void hitbanner(const platform::Value& options = {});
    void startLineRain(double ms = 3000);
    void startWipeTransition(const platform::Value& options = {});
    void stopWipeTransition();
    // The coin icon's centre in content coordinates (the banner's origin when it is gone).
    platform::Point getTargetPosition() const;
    void update() override;
    void step(double frameMs);
    void destroy();
    bool destroyed() const { return destroyed_; }
    bool raining() const { return killRain.has_value(); }

private:
    platform::Color color_, unreveal_, hit_;
    platform::EasingRaw textcolorease_ = nullptr, ease_ = nullptr;
    double unrevealtime_ = 1000;
    bool destroyed_ = false;
    void writeTotal();
    void stepCount(double frameMs);
    void stepColor(double frameMs);
    void stepWipe(double frameMs);
    void setTextColor(const platform::Color& c);
    void emitterAt(qvl1000::qvParticleEmitterBase& e, double ex, double ey);
};

// n rounded to the nearest whole number (halves up), digits grouped by threes with commas.
std::string formatReward(double n);

}  // namespace comps
