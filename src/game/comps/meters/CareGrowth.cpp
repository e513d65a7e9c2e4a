/*
 * Draws the egg's growth within its stage as a fluid level and explains it in an info bubble.
 * update feeds the level to setValue, which slides the fill and refreshes the bubble's texts when
 * the number changed. The drip runs as a chain in which each step starts the next: the drip sprite
 * ends, a drop falls to the surface, a splash plays, and a pause leads back to the drip. Touches
 * reach both the screen-wide catcher, which closes the bubble, and the meter's front, which opens
 * it, and their order settles the result.
 */
#include "game/comps/meters/CareGrowth.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonFonts.h"
#include "game/art/sheets.h"
#include "game/data/models/modelEgg.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kDir = "art/menus/meters/";
// Points by which the splash is raised above the fluid's surface.
constexpr double kSplashLift = 5;
// Falls shorter than this many points skip the falling drop and go straight to the splash.
constexpr double kNoFall = 20;
constexpr double kDropSpeed = 200;  // points a second

platform::ImageSheetPtr sheetOf(const std::string& name) { return art::newSheet(std::string(kDir) + name); }

std::string fontOf(const char* role, const char* fallback) {
    return addons::addonFonts::fonts()[role].toString(fallback);
}

platform::TextObjectPtr label(const platform::GroupPtr& parent, const std::string& text, bool bold, double size) {
    platform::TextOptions o;
    o.text = text;
    o.font = bold ? fontOf("AndesExtraBold", "Andes-ExtraBold") : fontOf("Andes", "Andes");
    o.fontSize = size;
    o.align = "center";
    auto t = disp::newText(parent, o);
    t->setFillColor(0.451, 0.455, 0.396);
    return t;
}

// Cancels the object's running transitions first, so the latest call wins when an opening and a
// closing follow each other closely. A null object, such as a missing insta-hatch button, is
// passed over.
void fadeTo(const platform::DisplayObjectPtr& obj, double alpha, double ms) {
    if (!obj) return;
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(obj));
    platform::TransitionOptions o;
    o.time = ms;
    platform::engine().transitions.to(obj, {{"alpha", alpha}}, o);
}

}  // namespace

// One maker shared by all growth meters. It must be set before a meter's init runs, as it is read
// just once there; while it is empty, no insta-hatch button is made.
CareGrowth::InstahatchMaker& CareGrowth::instahatchMaker() {
    static InstahatchMaker m;
    return m;
}

// Phase and points come from the egg's current stage, while the reward is looked up with the stage
// passed in.
CareGrowth::Texts CareGrowth::textsFor(const gauges::GaugeEgg& egg, int stage) {
    const double ffm = gauges::positiveTuning("FFM_GROWTH", kFFMGrowth);
    Texts t;
    t.phase = std::to_string(egg.growthStage()) + "/" + std::to_string(egg.stageCount());
    // Both numbers are scaled and rounded down, and the need gets one more. With a factor of 10, a
    // level of 2.57 in a stage of 6 reads "25/61", and a level of exactly 6 reads "60/61".
    const double have = std::floor(egg.growthLevel() * ffm);
    const double need = std::floor(egg.stageGrowth(egg.growthStage()) * ffm) + 1;
    t.points = std::to_string(static_cast<long long>(have)) + "/" + std::to_string(static_cast<long long>(need));
    const double reward = egg.stages()[stage]["reward"].toNumber(0);
    t.reward = N(Value(util::textHelpers::format_num(std::isfinite(reward) ? reward : 0, 0)));
    return t;
}

void CareGrowth::init(const Value& options) {
    if (initd) return;
    qvl1000::qvSpriteBase::init(options);
    if (auto model = options["egg"].as<data::models::modelEgg>()) egg = gauges::GaugeEgg::of(model);
    else {
        egg = gauges::GaugeEgg::sample({});
        // Without an egg the sample stands at 60 % of the first stage's growth, so the meter has
        // something to show.
        egg.sampleData.set("growthLevel", 0.6 * egg.stageGrowth(1));
    }
    noinstahatch = options["noinstahatch"].truthy();
    growthStage = egg.growthStage();
    maxValue = egg.stageGrowth(growthStage);
    auto g = group();
    g->name = "CareGrowth";
    x = options["x"].toNumber(0);
    y = options["y"].toNumber(0);
    g->setPosition(x, y);
    std::weak_ptr<CareGrowth> weak = std::static_pointer_cast<CareGrowth>(shared_from_this());
    // 1. Back, window (fill, drip, drop, bubbles, splash), front.
    meterBack = disp::newImage(g, std::string(kDir) + "meter_hatch_back.png");
    // The distance the fill slides between full (y = 0) and empty. Leaving out 8 points keeps a
    // strip of fluid visible at zero: with a back 100 high, the surface of an empty meter is at 92
    // - 50 = 42, and the bottom edge is at 50.
    emptyOffset = meterBack->height() - 8;
    fillHeight = meterBack->height();
    fillMaskGroup = disp::newGroup(g);
    fillMaskGroup->name = "fillMaskGroup";
    // The mask clips whatever is inside this group to the meter's window, so the fill can slide
    // down past the edge without showing outside.
    fillMaskGroup->setMask(disp::newMask(std::string(kDir) + "mask_meter_hatch.png"));
    fillGrowthGroup = disp::newGroup(fillMaskGroup);
    auto fill = disp::newRect(fillGrowthGroup, 0, 0, meterBack->width(), meterBack->height());
    fill->setFillColor(0.47, 1, 0.74);
    fillGroupSurface = disp::newImage(fillGrowthGroup, std::string(kDir) + "meter_hatch_surface.png");
    // The surface image sits on the fill's top edge and moves with it, as both are in
    // fillGrowthGroup.
    fillGroupSurface->setY(-fillHeight / 2);
    const double top = -meterBack->height() / 2;
    if (auto sheet = sheetOf("vfx_drop_growth")) {
        // Both sequences run at 87 ms a frame: 1044 / 12 for the drip (frames 1 to 12) and 957 /
        // 11 for the recede (frames 13 to 23). Each plays once and then reports "ended", which
        // dripSprite needs to go on.
        growthDropSprite = disp::newSprite(fillMaskGroup, sheet,
                                           platform::arr({tbl({{"name", "drip"}, {"start", 1}, {"count", 12}, {"time", 1044}, {"loopCount", 1}}),
                                                          tbl({{"name", "recede"}, {"start", 13}, {"count", 11}, {"time", 957}, {"loopCount", 1}})}));
        if (growthDropSprite) {
            growthDropSprite->setPosition(-3, top + 10);
            growthDropSprite->setSequence("drip");
            growthDropSprite->play();
            growthDropSprite->addEventListener("sprite", [weak](const Value& e) -> Value {
                if (auto s = weak.lock(); s && !s->destroyed()) s->dripSprite(e);
                return {};
            });
        }
    }
    // The falling drop takes over 8 points below the drip sprite's centre. With a back 100 high,
    // top is -50 and the drop starts at -32.
    dropStartY_ = top + 10 + 8;
    growthDropImage = disp::newImage(fillMaskGroup, std::string(kDir) + "drop_growth.png");
    growthDropImage->setPosition(1, dropStartY_);
    growthDropImage->setVisible(false);
    if (auto sheet = sheetOf("vfx_bubbles")) {
        bubblesSprite = disp::newSprite(fillMaskGroup, sheet,
                                        tbl({{"name", "CareMeterBubbles"}, {"start", 1}, {"count", 3}, {"time", 400}, {"loopCount", 0}}));
        if (bubblesSprite) bubblesSprite->play();
    }
    if (auto sheet = sheetOf("vfx_drop_spread")) {
        growthSplashSprite = disp::newSprite(fillMaskGroup, sheet,
                                             tbl({{"name", "splash"}, {"start", 1}, {"count", 4}, {"time", 400}, {"loopCount", 1}}));
        if (growthSplashSprite) {
            growthSplashSprite->setX(-1);
            growthSplashSprite->setVisible(false);
            growthSplashSprite->addEventListener("sprite", [weak](const Value& e) -> Value {
                if (auto s = weak.lock(); s && !s->destroyed()) s->splashSprite(e);
                return {};
            });
        }
    }
    meterFront = disp::newImage(g, std::string(kDir) + "meter_hatch_front.png");
    meterFront->name = "meterFront";
    // 2. The tooltip bubble, 215 points above the front.
    Value close = platform::fn([weak](const platform::Args&) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->closeStep();
        return {};
    });
    infobubble = widgets::InfoBubble::create(tbl({{"parent", gauges::asValue(g)},
                                                  {"x", meterFront->x()},
                                                  {"y", meterFront->y() - 215},
                                                  {"hidden", true},
                                                  {"tooltip", true},
                                                  {"keepvisibleontouch", true},
                                                  {"target", Value(std::static_pointer_cast<platform::Object>(meterFront))},
                                                  {"onRelease", close}}));
    if (infobubble) {
        auto c = disp::newGroup(nullptr);
        titleLabel = label(c, L("GROWTH_TOOLTIP_TITLE"), true, 32);
        phaseLabel = label(c, L("GROWTH_TOOLTIP_PHASE") + " ", true, 24);
        phaseVal = label(c, "1/1", false, 24);
        pointsLabel = label(c, L("GROWTH_TOOLTIP_POINTS") + " ", true, 24);
        pointsVal = label(c, "0/100", false, 24);
        rewardLabel = label(c, L("GROWTH_TOOLTIP_REWARD") + " ", true, 24);
        rewardGroup = disp::newGroup(c);
        coin = disp::newImage(rewardGroup, "art/global_assets/icon/icon_coin_small.png");
        rewardVal = label(rewardGroup, "", false, 24);
        infobubble->insert(c);
        infobubble->ui()->setAlpha(0);
        // A closed bubble takes no taps meant for what lies under it.
        infobubble->ui()->setVisible(false);
    }
    // 3. The insta-hatch button beside the front, transparent until the bubble opens.
    if (!noinstahatch)
        if (auto& make = instahatchMaker())
            if ((instahatch = make(g, egg.model))) {
                // Placed so that its left edge touches the front's right edge: a front 80 wide at
                // x = 0 and a button 40 wide give x = 40 + 20 = 60.
                instahatch->setPosition(meterFront->x() + meterFront->width() / 2 + instahatch->width() / 2, meterFront->y());
                instahatch->setAlpha(0);
                instahatch->addEventListener("touch", [weak](const Value& e) -> Value {
                    if (e["phase"].toString() == "ended")
                        if (auto s = weak.lock(); s && !s->destroyed()) s->closeStep();
                    return Value(false);
                });
            }
    // 4. The touch catcher over the whole screen, in front and outside the meter's group (and its
    // owners' groups, which it would otherwise stretch over the screen); it never takes a touch.
    auto& as = AS();
    infoscrim = disp::newRect(nullptr, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    infoscrim->name = "growthInfoScrim";
    infoscrim->setVisible(false);
    // An invisible object normally gets no touches; this lets the catcher hear them while it draws
    // nothing.
    infoscrim->setHitTestable(true);
    infoscrim->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() == "ended")
            if (auto s = weak.lock(); s && !s->destroyed()) s->closeStep();
        return Value(false);
    });
    // 5. The front opens the bubble when it was closed as the touch began.
    meterFront->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed()) return Value(false);
        const std::string phase = e["phase"].toString();
        // What counts is the state when the touch began, because the catcher may already have
        // started closing the bubble by the time of the release. If the bubble was open, the
        // release leaves that closing alone; if it was closed, the release opens it. A bubble
        // still fading counts as open.
        if (phase == "began") s->showing = s->infobubble && s->infobubble->ui()->alpha() != 0;
        else if (phase == "ended") {
            if (!s->showing) s->openBubble();
            s->showing = false;
        }
        return Value(true);
    });
    // 6. The hatch closes the bubble, in the first run too: it stood open under the hatch's page.
    hatchListener_ = platform::runtime().addEventListener("forcehatch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        // Calls closeBubble directly, since closeStep does nothing until the tutorial is done.
        // Hatches of other eggs are ignored.
        if (s && !s->destroyed() && e["id"].toString("") == s->egg.id()) s->closeBubble();
        return {};
    });
    setValue(egg.growthLevel());
    updateInfoBubble();
}

void CareGrowth::openBubble() {
    if (!infobubble) return;
    // A closed bubble is hidden as well as transparent, so it must be made visible before its
    // alpha is faded in.
    if (infobubble->ui()) infobubble->ui()->setVisible(true);
    fadeTo(infobubble->ui(), 1, 200);
    platform::runtime().dispatchEvent(tbl({{"name", "evtGrowMeterInstaHatchShow"}}));
    fadeTo(instahatch, 1, 200);
}

// Until the tutorial is done, taps can't close the bubble.
void CareGrowth::closeStep() {
    if (gauges::tutorialDone()) closeBubble();
}

void CareGrowth::closeBubble() {
    if (!infobubble) return;
    // The front's release of the same touch comes after the catcher's, so its opening wins.
    fadeTo(infobubble->ui(), 0, 200);
    fadeTo(instahatch, 0, 200);
    std::weak_ptr<CareGrowth> weak = std::static_pointer_cast<CareGrowth>(shared_from_this());
    // Waits a little longer than the 200 ms fade, then hides the bubble only if it is still fully
    // transparent. If it was reopened 100 ms into the fade, its alpha is rising again at 220 ms
    // and it stays visible.
    platform::engine().timers.performWithDelay(220, [weak](const Value&) {
        auto s = weak.lock();
        if (s && !s->destroyed() && s->infobubble && s->infobubble->ui() && s->infobubble->ui()->alpha() <= 0) s->infobubble->ui()->setVisible(false);
    });
}

void CareGrowth::update() {
    if (destroyed()) return;
    qvl1000::qvSpriteBase::update();
    // The new stage's maximum must be in place before setValue runs, or the level would be
    // measured against the old stage. The texts are refreshed here too, as phase and reward change
    // even when the level does not.
    if (egg.growthStage() != growthStage) {
        growthStage = egg.growthStage();
        maxValue = egg.stageGrowth(growthStage);
        updateInfoBubble();
    }
    setValue(egg.growthLevel());
}

void CareGrowth::setValue(double level) {
    if (destroyed() || !std::isfinite(level)) return;
    // A stage without positive growth shows as empty and is never divided by. Otherwise a level of
    // 7 in a stage of 5 is held at 5, which is a full meter.
    const double clamped = maxValue > 0 ? std::clamp(level, 0.0, maxValue) : 0;
    value = clamped;
    const double share = maxValue > 0 ? clamped / maxValue : 0;
    // With a back 100 high (emptyOffset 92) and a quarter of the growth reached, the fill sits at
    // 0.75 * 92 = 69; a full stage gives 0.
    fillGrowthGroup->setY((1 - share) * emptyOffset);
    // Compares the raw level and not the clamped one, so the points text keeps following a level
    // beyond the maximum. The check spares a new layout of the bubble at every update.
    if (!currentValue || level != *currentValue) {
        currentValue = level;
        updateInfoBubble();
    }
}

void CareGrowth::updateInfoBubble() {
    if (!infobubble || !phaseVal) return;
    Texts t = textsFor(egg, growthStage);
    phaseVal->setText(t.phase);
    pointsVal->setText(t.points);
    rewardVal->setText(t.reward);
    // Stacked from the top, each centred, half its height below the one before; 8 more before
    // the points and the reward labels.
    double bottom = 0;
    // bottom carries the lower edge of the last item. A title 40 high is centred at 20 and leaves
    // bottom at 40; a label 30 high is then centred at 55 and leaves it at 70.
    auto place = [&](const platform::DisplayObjectPtr& o, double extra) {
        o->setPosition(0, bottom + extra + o->height() / 2);
        bottom = o->y() + o->height() / 2;
    };
    place(titleLabel, 0);
    place(phaseLabel, 0);
    place(phaseVal, 0);
    place(pointsLabel, 8);
    place(pointsVal, 0);
    place(rewardLabel, 8);
    // Centres coin and number as one pair with 6 points between them. A coin 20 wide and a number
    // 44 wide make 70: the coin goes to -25 and the number to 13, so their facing edges are at -15
    // and -9.
    const double pair = coin->width() + 6 + rewardVal->width();
    coin->setPosition(-pair / 2 + coin->width() / 2, 0);
    rewardVal->setPosition(pair / 2 - rewardVal->width() / 2, 0);
    rewardGroup->setPosition(0, bottom + std::max(coin->height(), rewardVal->height()) / 2);
    // The bubble is fitted last, when all the texts have their final size and place.
    infobubble->resize();
}

// The surface in the window's coordinates, the same ones the drop and the splash use, so the
// values can be compared directly.
double CareGrowth::surfaceY() const { return fillGrowthGroup->y() - fillHeight / 2; }

void CareGrowth::splashAt(double surface) {
    if (!growthSplashSprite) return;
    ++splashes;
    growthSplashSprite->setY(surface - kSplashLift);
    growthSplashSprite->setVisible(true);
    growthSplashSprite->setSequence("splash");
    growthSplashSprite->play();
}

// Handles the end of both sequences. After the recede the sprite is rewound to the drip, paused
// and hidden; the timer in splashSprite brings it back.
void CareGrowth::dripSprite(const Value& event) {
    if (event["phase"].toString() != "ended" || !growthDropSprite) return;
    if (growthDropSprite->sequence() != "drip") {
        growthDropSprite->setSequence("drip");
        growthDropSprite->pause();
        growthDropSprite->setVisible(false);
        return;
    }
    // The fall from the drop's start to the surface. With a back 100 high and the fill at 69, the
    // surface is at 19 and the start at -32, so d is 51. In a nearly full meter d falls below 20
    // or even below zero, and the splash plays at once.
    const double d = surfaceY() - dropStartY_;
    const double surface = dropStartY_ + d;
    if (d < kNoFall) {
        growthDropSprite->setVisible(false);
        splashAt(surface);
        return;
    }
    // The sprite draws back while the separate drop image falls. The splash (400 ms) and the pause
    // (1000 ms) together outlast the recede's 957 ms, so the recede has ended before the next drip
    // starts.
    growthDropSprite->setSequence("recede");
    growthDropSprite->play();
    growthDropImage->setPosition(1, dropStartY_);
    growthDropImage->setVisible(true);
    std::weak_ptr<CareGrowth> weak = std::static_pointer_cast<CareGrowth>(shared_from_this());
    platform::TransitionOptions o;
    // At 200 points a second, a fall of 51 points takes 255 ms. The surface is fixed as the fall
    // starts, so the splash appears where the drop lands even if the fill moved meanwhile.
    o.time = std::floor(d * 1000 / kDropSpeed);
    o.onComplete = [weak, surface](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        s->dripTransition.reset();
        s->growthDropImage->setVisible(false);
        if (gauges::tuningFlag("GROWTH_METER_PLAY_DRIP_SFX")) gauges::playSound("pop1");
        s->splashAt(surface);
    };
    dripTransition = platform::engine().transitions.to(growthDropImage, {{"y", surface}}, o);
}

void CareGrowth::splashSprite(const Value& event) {
    if (event["phase"].toString() != "ended" || !growthSplashSprite) return;
    growthSplashSprite->setVisible(false);
    growthSplashSprite->pause();
    std::weak_ptr<CareGrowth> weak = std::static_pointer_cast<CareGrowth>(shared_from_this());
    // One second of rest, then the drip starts over. This is the only place that restarts it, so
    // the chain stops if the splash never ends.
    splashTimer = platform::engine().timers.performWithDelay(1000, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed() || !s->growthDropSprite) return;
        s->splashTimer.reset();
        s->growthDropSprite->setVisible(true);
        s->growthDropSprite->setSequence("drip");
        s->growthDropSprite->play();
    });
}

void CareGrowth::teardown() {
    // The runtime and the engine keep the listener, the transition and the timer, so these have to
    // be handed back here.
    if (hatchListener_) platform::runtime().removeEventListener(hatchListener_);
    hatchListener_ = 0;
    if (dripTransition) platform::engine().transitions.cancel(dripTransition);
    dripTransition.reset();
    if (splashTimer) platform::engine().timers.cancel(splashTimer);
    splashTimer.reset();
    // The sprite listeners go first, so that an "ended" event during teardown can't start another
    // step of the chain.
    if (growthDropSprite) growthDropSprite->removeEventListener("sprite");
    if (growthSplashSprite) growthSplashSprite->removeEventListener("sprite");
    // The catcher was created without a parent, so destroying the meter's group would leave it
    // over the screen; it has to be removed by hand.
    if (infoscrim && !infoscrim->isRemoved()) infoscrim->removeSelf();
    infoscrim.reset();
    if (infobubble) infobubble->removeSelf();
    infobubble.reset();
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps
