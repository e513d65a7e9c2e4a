/*
 * Builds the reward banner and drives it from two sides: step(), run by update(), advances the
 * count, the text colour, the rain's deadline and the wipe, while engine transitions move scale
 * and alpha. The optionals are the switches: a count runs while startTotal and endTotal hold
 * values, a wipe while tick does, rain while killRain does. A counted hit is asked for again on
 * each step, and guards in hittext() and hitcolor() turn that into a held effect. Count and wipe
 * write to the same text object, so starting a wipe drops the count.
 */
#include "game/comps/hud/RewardBanner.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/comps/effects/EffectTimeline.h"
#include "game/comps/effects/SparkleText.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/fx/particles.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "platform/core/engine.h"
#include "platform/display/defaults.h"
#include "platform/display/display.h"

namespace comps {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kBackground = "art/menus/hatch/bx_hatch_rewards.png";
constexpr const char* kGlow = "art/menus/hatch/bx_hatch_rewards_glow.png";
constexpr const char* kCoin = "art/global_assets/icon/icon_coin.png";
constexpr const char* kCoinGlow = "art/menus/hatch/icon_coin_glow.png";
constexpr const char* kMask = "art/menus/hatch/smallest_mask.png";

// Tweaks are looked up at the moment of use: the emitters keep the values read in create(), while
// the hit effects read theirs on each call.
double tw(const char* key) { return data::tweak(key); }

// Straight-line distance in RGB, alpha left out: white (1, 1, 1) to green (0, 1, 0) gives the
// square root of 2, about 1.41.
double distance(const platform::Color& a, const platform::Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// The result has alpha 1 whatever the inputs hold. p isn't clamped, so an easing that overshoots 1
// carries the colour past b.
platform::Color lerp(const platform::Color& a, const platform::Color& b, double p) {
    return {a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p, 1};
}

// A null ease leaves the transition's own default easing in place, and an empty done sets no
// completion callback.
platform::TransitionHandle tweenTo(const platform::TweenablePtr& o, platform::TweenProps props, double time,
                                   platform::EasingRaw ease, std::function<void()> done, double delay = 0) {
    platform::TransitionOptions t;
    t.time = time;
    t.delay = delay;
    if (ease) t.easingFn = [ease](double a, double d, double b, double c) { return ease(a, d, b, c); };
    if (done) t.onComplete = [done](const platform::TweenablePtr&) { done(); };
    return platform::engine().transitions.to(o, std::move(props), std::move(t));
}

// A blob emitter of the banner's layer, stopped, kept when stopped.
std::shared_ptr<qvl1000::qvParticleEmitterBase> bannerEmitter(qvl1000::qv2DLayer& layer, const char* name, double rate,
                                                               double ox0, double ox1, double oy0, double oy1, double g0,
                                                               double g1, std::optional<std::pair<double, double>> damp,
                                                               double s0, double s1, double alphaRate, Value colors = {}) {
    BlobEmitterSetup b;
    b.name = name;
    b.rate = rate;
    b.ox0 = ox0, b.ox1 = ox1, b.oy0 = oy0, b.oy1 = oy1, b.g0 = g0, b.g1 = g1;
    if (damp) b.dampMin = damp->first, b.dampMax = damp->second;
    b.pargs = tbl({{"sources", fx::partblob::kImage},
                   {"scaleMin", s0},
                   {"scaleMax", s1},
                   {"alphaRate", alphaRate},
                   {"scaleRate", 0},
                   {"scaleSlow", 0},
                   {"ignoreall", true}});
    // Only the gravity trail passes colours; for the other emitters the key stays out of the
    // table.
    if (!colors.isNil()) b.pargs.set("colors", colors);
    return blobEmitter(layer, b);
}

}  // namespace

// Adding 0.5 before the floor sends halves up for negatives too: 2.5 becomes 3 and -2.5 becomes
// -2. Infinity and NaN are shown as 0.
std::string formatReward(double n) {
    if (!std::isfinite(n)) n = 0;
    return N(Value(util::textHelpers::format_num(std::floor(n + 0.5), 0)));
}

// Registers the banner as an updater at the very end, when the parts that step() touches exist.
// With no application it isn't registered, and it then moves only if something else calls step().
std::shared_ptr<RewardBanner> RewardBanner::create(const Value& options) {
    auto b = std::make_shared<RewardBanner>();
    b->x = options["x"].toNumber(0);
    b->y = options["y"].toNumber(0);
    b->color_ = colorOption(options["color"], {1, 1, 1, 1});
    // color_ must be read before this, since it is the fallback for the colour shown during the
    // wipe.
    b->unreveal_ = colorOption(options["unrevealcolor"], b->color_);
    b->hit_ = colorOption(options["hitcolor"], {0, 1, 0, 1});
    b->textcolorease_ = easeOption(options["textcolorease"]);
    b->ease_ = easeOption(options["ease"]);
    b->wipeTime = options["time"].toNumber(1000);
    b->unrevealtime_ = options["colortime"].toNumber(1000);
    // The full way from resting to hit colour, against which hitcolor() scales its time.
    b->distToHitColor = distance(b->color_, b->hit_);
    b->trackedColor = b->color_;

    b->ui = platform::display::newGroup(options["parent"].as<platform::Group>());
    b->ui->name = "rewardbanner";
    b->ui->setPosition(b->x, b->y);
    b->banner = platform::display::newGroup(b->ui);
    b->background = platform::display::newImage(b->banner, kBackground);
    b->glow = platform::display::newImage(b->banner, kGlow);
    b->glow->setAlpha(0);
    const double bw = b->background->contentWidth(), bh = b->background->contentHeight();
    b->coinGroup = platform::display::newGroup(b->banner);
    b->coinGroup->setPosition(-bw / 2 + 155, 10);
    b->coin = platform::display::newImage(b->coinGroup, kCoin);
    platform::TextOptions to;
    to.text = options["text"].toString("0");
    to.font = options["font"].toString(popups::kit::fontBangoPro());
    to.fontSize = options["size"].toNumber(45);
    to.align = "center";
    b->text = platform::display::newText(b->banner, to);
    b->text->setPosition(0, 10);
    b->setTextColor(b->color_);
    b->ball = platform::display::newImage(b->ui, SparkleText::kBall);
    b->ball->setScale(2, 2);
    b->ball->setVisible(false);
    b->layer = qvl1000::qv2DLayer::create(
        tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(b->ui))}, {"sort", false}, {"timek", 1}}));

    // The wipe's geometry: the visible screen's edges in the banner's own coordinates.
    const auto& sc = AS().screen;
    // ui must already have its position for this conversion. With the screen's edges at -400 and
    // 400 in local units, the path runs from -650 to 450, pathWidth is 1100 and maskOffset is
    // -100, the middle of the path. The edges are taken once, so a later change of x or y doesn't
    // renew them.
    const auto left = b->ui->contentToLocal(sc.left, sc.top), right = b->ui->contentToLocal(sc.right, sc.bottom);
    b->leftEdge = left.x - 250;
    b->rightEdge = right.x + 50;
    b->pathWidth = b->rightEdge - b->leftEdge;
    b->maskOffset = (-250 + 50) / 2.0;
    // Made with the magnification filter "nearest", so its edge stays a hard line however far it
    // is scaled (the previous default is put back at once).
    const Value previous = platform::display::getDefault("magTextureFilter");
    platform::display::setDefault("magTextureFilter", "nearest");
    b->mask = platform::display::newMask(kMask);
    platform::display::setDefault("magTextureFilter", previous.isString() ? previous : Value("linear"));
    // Without a mask the banner is drawn whole, and a wipe has nothing to uncover.
    if (b->mask) {
        b->mask->xScale = b->pathWidth / 2;
        b->mask->yScale = (sc.bottom - sc.top) / 2;
        b->mask->x = b->maskOffset;
        b->banner->setMask(b->mask);
    }

    // The emitters.
    b->voyagertrail = bannerEmitter(*b->layer, "voyagertrail", tw("RBPartVoyRate"), tw("RBPartVoySpawnWidthL"),
                                    tw("RBPartVoySpawnWidthR"), -bh / 2, bh / 2, tw("RBPartVoyGravityMin"),
                                    tw("RBPartVoyGravityMax"), std::make_pair(tw("RBPartVoyDampMin"), tw("RBPartVoyDampMax")),
                                    tw("RBPartVoyScaleMin"), tw("RBPartVoyScaleMax"), tw("RBPartVoyAlphaRate"));
    b->gravitytrail = bannerEmitter(*b->layer, "gravitytrail", tw("RBPartTrailRate"), tw("RBPartTrailSpawnAreaMin"),
                                    tw("RBPartTrailSpawnAreaMax"), tw("RBPartTrailSpawnAreaMin"), tw("RBPartTrailSpawnAreaMax"),
                                    tw("RBPartTrailGravityMin"), tw("RBPartTrailGravityMax"),
                                    std::make_pair(tw("RBPartTrailDampMin"), tw("RBPartTrailDampMax")), tw("RBPartTrailScaleMin"),
                                    tw("RBPartTrailScaleMax"), tw("RBPartTrailAlphaRate"),
                                    data::TweakHatchSequence()["RBPartTrailTintColors"]);
    b->gravitytrail->maxpercycle = 2;  // at most three a cycle
    // Half the width of the rain: a background 600 wide and a scale of 0.9 give 270, so particles
    // start between -270 and 270.
    const double lw = bw / 2 * tw("RBPartLineSpawnWidthScale");
    b->linerain = bannerEmitter(*b->layer, "linerain", tw("RBPartLineRate"), -lw, lw, tw("RBPartLineSpawnHeightT"),
                                tw("RBPartLineSpawnHeightB"), tw("RBPartLineGravityMin"), tw("RBPartLineGravityMax"),
                                std::nullopt, tw("RBPartLineScaleMin"), tw("RBPartLineScaleMax"), tw("RBPartLineAlphaRate"));

    b->ui->setAlpha(0);
    b->ui->setVisible(false);
    b->setTotal(0);
    if (auto app = qvl1100::APP()) app->addUpdater(b);
    return b;
}

// trackedColor has to follow what the text shows, because the next flash starts from it and
// derives its time from it.
void RewardBanner::setTextColor(const platform::Color& c) {
    trackedColor = {c.r, c.g, c.b, 1};
    if (text) text->setFillColor(c.r, c.g, c.b, 1);
}

void RewardBanner::writeTotal() {
    if (text) text->setText(formatReward(rewardTotal));
}

// Also replaces a congratulation left on the text by a wipe. While a count runs, the next step()
// overwrites the value set here.
void RewardBanner::setTotal(double n) {
    if (destroyed_) return;
    rewardTotal = n;
    writeTotal();
}

void RewardBanner::addToTotal(double n) { setTotal(rewardTotal + n); }

void RewardBanner::fadein(const Value& options) {
    if (destroyed_) return;
    ui->setVisible(true);
    tweenTo(ui, {{"alpha", 1}}, options["time"].toNumber(500), nullptr, nullptr);
}

// The reset comes at once, not at the end of the fade, and leaves the fade running because it
// doesn't cancel transitions on ui.
void RewardBanner::fadeout(const Value& options) {
    if (destroyed_) return;
    tweenTo(ui, {{"alpha", 0}}, options["time"].toNumber(500), nullptr, nullptr);
    reseteffects();
}

// A call during a count extends the old end and restarts the clock from the present total. With
// 100 shown and 50 more, the end is 150; another 50 arriving at 120 gives a count from 120 to 200
// over the new time.
void RewardBanner::animateTotal(const Value& options) {
    if (destroyed_) return;
    const double more = options["total"].toNumber(0);
    if (endTotal) {
        endTotal = *endTotal + more;  // never lost: the end accumulates
    } else {
        endTotal = rewardTotal + more;
    }
    startTotal = rewardTotal;
    animateTotalCurTime = 0;
    // At least 1 ms, because stepCount() divides by this time.
    animateTotalTime = std::max(1.0, options["time"].toNumber(1000));
    hitText = options["hit"].truthy();
    if (hitText) hitAll();
}

void RewardBanner::hitAll() {
    hitcolor();
    hitcoin();
    hitbanner();
    hittext();
    startLineRain(tw("RewardBannerLineHitTime"));
}

// The time shrinks with the way left to go: from white to green with the text already at (0.5, 1,
// 0.5), the share is 0.707 / 1.414 = 0.5, so the flash takes half its time. A call while the text
// is on its way in is ignored, so repeated hits can't restart it.
void RewardBanner::hitcolor(const Value& options) {
    if (destroyed_ || colorstate == "colorin") return;
    const double remaining = distance(trackedColor, hit_);
    // Equal resting and hit colours make the distance 0; the share is then 0 instead of a division
    // by zero.
    const double share = distToHitColor > 0 ? remaining / distToHitColor : 0;
    colorstate = "colorin";
    sourcecolor = trackedColor;
    targetcolor = hit_;
    colorease = options["ease"].isNil() ? textcolorease_ : easeOption(options["ease"]);
    colortime = options["colorintime"].toNumber(tw("RewardBannerHitTextColorInTime")) * share;
    colortick = 0;
}

void RewardBanner::hittext(const Value& options) {
    if (destroyed_ || inScaleUpTransition || !text) return;
    auto& tr = platform::engine().transitions;
    // Stops a waiting or running shrink that would pull against the new swell. During a count with
    // hits this follows each finished swell, so the text stays large until the count ends.
    tr.cancel(text);
    const double target = options["scale"].toNumber(tw("RewardBannerHitTextScale"));
    const double up = options["scaleuptime"].toNumber(tw("RewardBannerHitTextScaleUpTime"));
    const double down = options["scaledowntime"].toNumber(tw("RewardBannerHitTextScaleDownTime"));
    const platform::EasingRaw ease = easeOption(options["ease"]);
    const double present = text->xScale();
    // With a target of 1.5 and the text at 1.25, half the way is done and half of the time
    // remains. At 1.5 the result is 0, and above it negative; the next line turns both into 1 ms.
    double t = target != 1 ? up * (1 - (present - 1) / (target - 1)) : 0;
    if (!(t > 0)) t = 1;
    inScaleUpTransition = true;
    std::weak_ptr<RewardBanner> weak = weak_from_this();
    tweenTo(text, {{"xScale", target}, {"yScale", target}}, t, ease, [weak, down, ease] {
        auto s = weak.lock();
        if (!s || s->destroyed_) return;
        s->inScaleUpTransition = false;
        tweenTo(s->text, {{"xScale", 1}, {"yScale", 1}}, down, ease, nullptr, tw("RewardBannerHitTextSustainTime"));
    });
}

// Each call adds a glow image of its own, so quick hits overlap instead of restarting one another.
// The image removes itself when its fade ends, and the weak pointer keeps the callback from
// holding it alive.
void RewardBanner::hitcoin(const Value& options) {
    if (destroyed_ || !coinGroup) return;
    auto g = platform::display::newImage(coinGroup, kCoinGlow);
    g->setAlpha(options["startalpha"].toNumber(tw("RewardBannerHitCoinStartAlpha")));
    const double scale = options["scale"].toNumber(tw("RewardBannerHitCoinEndScale"));
    std::weak_ptr<platform::ImageObject> wg = g;
    tweenTo(g, {{"xScale", scale}, {"yScale", scale}, {"alpha", 0}}, options["time"].toNumber(tw("RewardBannerHitCoinFadeOutTime")),
            easeOption(options["ease"]), [wg] {
                if (auto img = wg.lock()) img->removeSelf();
            });
}

// Calls during the fade-in are dropped; one during the hold or the fade-out cancels that and
// brightens again from the present alpha.
void RewardBanner::hitbanner(const Value& options) {
    if (destroyed_ || inFadeInTransition || !glow) return;
    auto& tr = platform::engine().transitions;
    tr.cancel(glow);
    inFadeInTransition = true;
    const double out = options["fadeouttime"].toNumber(tw("RewardBannerHitGlowFadeOutTime"));
    std::weak_ptr<RewardBanner> weak = weak_from_this();
    // A glow already at alpha 0.4 gets 60% of the fade-in time, so it brightens at the same speed
    // from any level.
    tweenTo(glow, {{"alpha", 1}}, options["fadeintime"].toNumber(tw("RewardBannerHitGlowFadeInTime")) * (1 - glow->alpha()),
            nullptr, [weak, out] {
                auto s = weak.lock();
                if (!s || s->destroyed_) return;
                s->inFadeInTransition = false;
                tweenTo(s->glow, {{"alpha", 0}}, out, nullptr, nullptr, tw("RewardBannerHitGlowSustainTime"));
            });
}

void RewardBanner::startLineRain(double ms) {
    if (destroyed_ || !linerain) return;
    // A call while rain is falling replaces the deadline rather than adding to it. It lies on the
    // particle clock, not on the summed frame times.
    killRain = qvl1000::qvParticleBase::clockMs() + ms;
    emitterAt(*linerain, background->x(), background->y() + 50);
    linerain->start();
}

void RewardBanner::emitterAt(qvl1000::qvParticleEmitterBase& e, double ex, double ey) {
    e.x = ex;
    e.y = ey;
}

void RewardBanner::startWipeTransition(const Value& options) {
    if (destroyed_) return;
    wipeTime = options["time"].toNumber(1000);
    ui->setAlpha(1);
    // Left in place, the count would write numbers over the congratulation text at the next step.
    startTotal.reset();
    endTotal.reset();
    killRain.reset();
    // Zero means a wipe that has just begun; only an empty tick means that none is running.
    tick = 0;
    coinGroup->setVisible(false);
    text->setText(L("hatchCongrats"));
    setTextColor(unreveal_);
    // With the numbers from create(), the mask goes from -1100 - 100 = -1200 to -100, a way of
    // 1100, just like the ball's from -650 to 450. Both move by the same p, so the ball stays 550
    // ahead of the mask's position.
    maskStartX = -pathWidth + maskOffset;
    if (mask) mask->x = maskStartX;
    sweepStartX = leftEdge;
    sweepEndX = rightEdge;
    sweepY = background->y();
    const double bw = background->contentWidth() / 2;
    emitBannerStartX = (background->x() - bw) * tw("RBPartLineSpawnWidthScale");
    emitBannerEndX = (background->x() + bw) * tw("RBPartLineSpawnWidthScale");
    voyagerX = sweepStartX;
    voyagerY = sweepY;
    emitterAt(*voyagertrail, voyagerX, voyagerY);
    emitterAt(*gravitytrail, voyagerX, voyagerY + 50);
    ball->setVisible(true);
    ball->setPosition(voyagerX, voyagerY);
    ball->setAlpha(0);
    tweenTo(ball, {{"alpha", 1}}, 200, nullptr, nullptr);
    voyagertrail->start();
}

// Serves both the natural end in stepWipe() and a wipe cut short by reseteffects(), when the
// gravity trail may still be emitting.
void RewardBanner::stopWipeTransition() {
    if (destroyed_ || !tick) return;
    tweenTo(ball, {{"alpha", 0}}, 200, nullptr, nullptr);
    voyagertrail->stop();
    gravitytrail->stop();
    tick.reset();
    // This state eases the text from the unrevealed to the resting colour, with no hold and no way
    // back; stepColor() does the work and then clears it.
    colorstate = "normal";
    sourcecolor = unreveal_;
    targetcolor = color_;
    colorease = textcolorease_;
    colortime = unrevealtime_;
    colortick = 0;
}

void RewardBanner::reseteffects() {
    if (destroyed_) return;
    auto& tr = platform::engine().transitions;
    // Must come before the colour block: stopping the wipe makes the resting colour the target,
    // which that block then applies without easing.
    if (tick) stopWipeTransition();
    if (killRain) {
        linerain->stop();
        killRain.reset();
    }
    if (!colorstate.empty()) {
        if (colorstate != "colorsustain") setTextColor(targetcolor);
        colorstate.clear();
    }
    tr.cancel(text);
    // The flag belongs to the swell just cancelled; left set, it would make hittext() ignore later
    // calls.
    inScaleUpTransition = false;
    tr.cancel(glow);
    glow->setAlpha(0);
    inFadeInTransition = false;
    // Empties the group of the coin icon as well as the glows, so getTargetPosition() falls back
    // to ui afterwards.
    while (coinGroup->numChildren() > 0) {
        auto c = coinGroup->child(coinGroup->numChildren());
        tr.cancel(c);
        c->removeSelf();
    }
    coin.reset();
    // A count cut short jumps to its end, so the amount still to come isn't lost.
    if (endTotal) setTotal(*endTotal);
    startTotal.reset();
    endTotal.reset();
    hitText = false;
    if (layer) {
        layer->destroyAllParticles({}, true, false);
        layer->update();  // the dead ones leave at once
    }
}

void RewardBanner::stepCount(double frameMs) {
    if (!endTotal || !startTotal) return;
    animateTotalCurTime = std::min(animateTotalCurTime + frameMs, animateTotalTime);
    const double p = animateTotalCurTime / animateTotalTime;
    const double end = *endTotal;
    // Worked out from the start and the share of time, so errors don't pile up from frame to
    // frame. From 100 to 150 over 1000 ms, 250 ms gives 112.5, shown as 113.
    setTotal(*startTotal + p * (end - *startTotal));
    if (hitText) {
        hittext();
        hitcolor();
    }
    if (animateTotalCurTime >= animateTotalTime) {
        // Sets the exact end, free of any rounding in the interpolation.
        setTotal(end);
        startTotal.reset();
        endTotal.reset();
        hitText = false;
    }
}

// Goes through "colorin", "colorsustain" and "colorout" to empty, while "normal" goes straight to
// empty. Time left over at the end of a state isn't carried into the next.
void RewardBanner::stepColor(double frameMs) {
    if (colorstate.empty()) return;
    colortick = std::min(colortick + frameMs, colortime);
    if (colorstate != "colorsustain") {
        const double p = timeline::easedProgress(colortick, colortime, colorease);
        const platform::Color c = lerp(sourcecolor, targetcolor, p);
        if (text) text->setFillColor(c.r, c.g, c.b, 1);
        trackedColor = c;
    }
    if (colortick < colortime) return;
    colortick = 0;
    if (colorstate == "colorin") {
        colorstate = "colorsustain";
        colortime = tw("RewardBannerHitTextColorOutSustain");
    } else if (colorstate == "colorsustain") {
        colorstate = "colorout";
        sourcecolor = trackedColor;
        targetcolor = color_;
        colorease = textcolorease_;
        colortime = tw("RewardBannerHitTextColorOutTime");
    } else {
        colorstate.clear();
    }
}

void RewardBanner::stepWipe(double frameMs) {
    if (!tick) return;
    tick = std::min(*tick + frameMs, wipeTime);
    const double p = timeline::easedProgress(*tick, wipeTime, ease_);
    voyagerX = sweepStartX + p * (sweepEndX - sweepStartX);
    emitterAt(*voyagertrail, voyagerX, voyagerY);
    emitterAt(*gravitytrail, voyagerX, voyagerY + 50);
    const double span = emitBannerEndX - emitBannerStartX;
    // With a banner range of -300 to 300, the gravity trail emits while the ball is between -240
    // and 240, and is off over the outer tenths and beyond.
    const double along = span != 0 ? (voyagerX - emitBannerStartX) / span : 0;
    if (along >= 0.1 && along <= 0.9) gravitytrail->start();
    else if (gravitytrail->emitting) gravitytrail->stop();
    if (mask) mask->x = maskStartX + p * (maskOffset - maskStartX);
    ball->setPosition(voyagerX, voyagerY);
    if (*tick >= wipeTime) stopWipeTransition();
}

// Without an application the frame time is 0, and the count and the wipe get no further.
void RewardBanner::update() {
    auto app = qvl1100::APP();
    step(app ? app->idiff : 0);
}

void RewardBanner::step(double frameMs) {
    if (destroyed_) return;
    // Written on each step, so the banner is moved through x and y; a position set on ui directly
    // lasts only until the next one.
    ui->setPosition(x, y);
    if (layer) {
        qvl1000::qvParticleBase::FrameScope frame;
        layer->update();
    }
    // The count runs before the colour: a flash renewed at the full hit colour gets a time of 0
    // and is back in its hold within the same step.
    stepCount(frameMs);
    stepColor(frameMs);
    if (killRain && qvl1000::qvParticleBase::clockMs() > *killRain) {
        linerain->stop();
        killRain.reset();
    }
    stepWipe(frameMs);
}

// A hidden coin group counts as gone too, as it is during a wipe.
platform::Point RewardBanner::getTargetPosition() const {
    if (coin && coin->parent() && coinGroup && coinGroup->isVisible()) return coin->localToContent(0, 0);
    return ui ? ui->localToContent(0, 0) : platform::Point{};
}

// A second call does nothing. shared_from_this() needs the banner to be owned by a shared_ptr, as
// create() provides.
void RewardBanner::destroy() {
    if (destroyed_) return;
    dead = true;
    if (auto app = qvl1100::APP()) app->removeUpdater(shared_from_this());
    auto& tr = platform::engine().transitions;
    for (const platform::TweenablePtr& o : {platform::TweenablePtr(ui), platform::TweenablePtr(text),
                                            platform::TweenablePtr(glow), platform::TweenablePtr(ball)})
        if (o) tr.cancel(o);
    if (layer) {
        layer->completeAllEmitters();
        layer->destroy();
    }
    layer.reset();
    // Completion callbacks that still arrive test this flag and leave the banner alone.
    destroyed_ = true;
    if (ui) ui->removeSelf();
}

}  // namespace comps
