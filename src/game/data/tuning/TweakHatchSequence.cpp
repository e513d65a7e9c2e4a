/*
 * Assembles one keyed table of the hatch's numbers, colours, fonts and positions, and hands it to
 * readers by key. The first read runs build(), which needs the screen metrics and font roles in
 * place by then. The result is shared until resetTweakHatchSequence() empties the slot, after
 * which the next read builds anew. tweak() goes through the same accessor, so it can be the call
 * that triggers the build.
 */
#include "game/data/tuning/TweakHatchSequence.h"

#include <string>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/fontNames.h"
#include "platform/core/log.h"

namespace data {

using platform::Value;

namespace {

// The channels are fractions of 1 in the order red, green, blue, not bytes.
Value rgb(double r, double g, double b) { return platform::arr({r, g, b}); }

Value build() {
    // The positions near the end are copied out of these metrics as plain numbers, some with a
    // fixed offset such as h10 - 25. A later change of screen size does not move them; that takes
    // a reset and a new build.
    auto& as = AS();
    // Byte colours divided by 255: 84, 77 and 162 here, and 59, 177 and 56 for the green below.
    const Value purple = rgb(0.32941176470588235, 0.30196078431372547, 0.6352941176470588);
    const Value white = rgb(1, 1, 1);
    const Value green = rgb(0.23137254901960785, 0.6941176470588235, 0.2196078431372549);
    // The role is resolved to a font once per build, so a role that changes later is not picked up
    // until the table is reset.
    const Value bango = Value(data::fontNames::role("BangoPro"));
    Value t = platform::tbl();
    // Holds t by reference, so it is of use only inside this function. It takes a const char* key;
    // joined keys go to t.set directly.
    auto set = [&](const char* k, Value v) { t.set(k, std::move(v)); };
    // A bare pair of key and number, which lets the list below be static data set up once, while
    // the table's values are made again on each build.
    struct N {
        const char* k;
        double v;
    };
    // Keys must match the readers' spelling exactly, as a wrong one shows up only when it is read.
    // In each Min and Max pair of the list Min is at most Max, such as -50 and 140 for
    // EggExplodeShellRot, and equal ends like 0.1 and 0.1 occur; keep that order when tuning. The
    // position in the list has no meaning unless a key is repeated, in which case the later entry
    // wins.
    static const N numbers[] = {
        // script timings
        {"RaisingParticleFadeInTime", 500}, {"BGFadeInDelay", 200}, {"BGFadeInTime", 700}, {"EggRiseTime", 2430},
        {"EggFinalOffsetY", 0}, {"EggScaleUpTime", 600}, {"EggFinalScale", 1.3},
        {"EggTranslationShakeTime", 1000}, {"EggTranslationShakeAmplitude", 16}, {"EggTranslationShakeFrequency", 30},
        {"EggTranslationShakeDecay", 5}, {"EggRotationShakeTime", 1000}, {"EggRotationShakeAmplitude", 16},
        {"EggRotationShakeFrequency", 15}, {"EggRotationShakeDecay", 0}, {"EggGlowEffectTime", 300},
        {"EggGlowEffectStartValue", 0}, {"EggGlowEffectEndValue", 1.5}, {"EggExplodeShellDelay", 1},
        {"CritterGlowEffectTime", 1000}, {"CritterGlowEffectStartValue", 5.5}, {"CritterGlowEffectEndValue", 0},
        {"CongratTextDelay", 100}, {"YouHatchedTextDelay", 100}, {"GradeBadgeDelay", 1800},
        {"HatchRewardTextDelay", 2700}, {"RewardBannerDelay", 500}, {"RewardBannerFadeInTime", 800},
        {"RewardBannerBaseRewardAnimateDelay", 900}, {"RewardBannerBaseRewardAnimateTime", 700},
        {"RewardBannerBonusRewardDelay", 1200}, {"RewardBannerBonusShowDelay", 3800}, {"ShareSheetShowDelay", 1},
        {"BonusPanelFadeInTime", 500}, {"GodRaysFadeInTime", 1000}, {"GodRaysFadeOutTime", 1000},
        {"HatchRayExplosionDelay", 0}, {"UnlockItemDelay", 0}, {"UnlockItemFadeOutTime", 400},
        {"UnlockItemFadeInTime", 400}, {"UnlockGlowEggDescendTime", 3000}, {"UnlockGlowEggInitialScale", 1.4},
        {"UnlockGlowEggFinalScale", 3.5}, {"UnlockGlowEggScaleUpTime", 1400}, {"UnlockGlowEggBeforeScaleUpDelay", 200},
        {"UnlockGlowEggFinalOffsetY", 0}, {"UnlockGlowEggFadeOutDelay", 500}, {"UnlockGlowEggFadeOutTime", 800},
        {"UnlockGlowEggAfterFadeOutDelay", 0}, {"UnlockBonusBannerFadeInDelay", 1800}, {"UnlockItemFadeInDelay", 500},
        {"UnlockRayExplosionDelay", 0}, {"RewardBannerTransitionTime", 1200},
        // scene objects and titles
        {"EggStartScale", 0.7}, {"CongratTextTransitionTime", 1200}, {"CongratTextUnrevealTime", 600},
        {"CongratTextSize", 55}, {"YouHatchedTextTransitionTime", 1200}, {"YouHatchedTextUnrevealTime", 600},
        {"YouHatchedTextSize", 35}, {"HatchRewardTextTransitionTime", 1200}, {"HatchRewardTextUnrevealTime", 600},
        {"HatchRewardTextSize", 50}, {"RewardBannerTextUnrevealTime", 600}, {"HatchRayBurstTimeScale", 0.8},
        {"UnlockRayBurstTimeScale", 0.57}, {"EggExplodeShellGravity", 900}, {"EggExplodeShellRotMin", -50},
        {"EggExplodeShellRotMax", 140}, {"EggExplodeShellForceMin", 500}, {"EggExplodeShellForceMax", 650},
        {"EggPieceUnGlowTime", 1100}, {"RewardBannerBonusCoinFlyDelay", 300}, {"RewardBannerTextAnimateTime", 700},
        // coin showers
        {"HatchCoinsCount", 30}, {"HatchCoinsRate", 5}, {"HatchCoinsAngleMin", 0}, {"HatchCoinsAngleMax", 360},
        {"HatchCoinsForceMin", 620}, {"HatchCoinsForceMax", 820}, {"HatchCoinsGravityMin", 550},
        {"HatchCoinsGravityMax", 650}, {"HatchCoinsSpawnAreaXMin", 0}, {"HatchCoinsSpawnAreaXMax", 0},
        {"HatchCoinsSpawnAreaYMin", 0}, {"HatchCoinsSpawnAreaYMax", 0}, {"HatchCoinsSpawnAreaZMin", 0},
        {"HatchCoinsSpawnAreaZMax", 0}, {"HatchCoinsGroundDampening", 0.4}, {"HatchCoinsBounceDampeningX", 0.35},
        {"HatchCoinsBounceDampeningY", 0.6}, {"HatchCoinsSpawnDelay", 0}, {"FlyCoinsCount", 15},
        {"FlyCoinsNoFlyCount", 7}, {"FlyCoinsRate", 35}, {"FlyCoinsStartMin", 900}, {"FlyCoinsStartMax", 1800},
        {"FlyCoinsVelocityMin", 1000}, {"FlyCoinsVelocityMax", 1700}, {"FlyCoinsGravityMin", 1200},
        {"FlyCoinsGravityMax", 1400}, {"FlyCoinsAngleMin", 250}, {"FlyCoinsAngleMax", 280}, {"FlyCoinsForceMin", 520},
        {"FlyCoinsForceMax", 650}, {"FlyCoinsInitialScale", 5}, {"FlyCoinsScaleVelocityMin", 50},
        {"FlyCoinsScaleVelocityMax", 100}, {"VFXCoinSpinSpeed", 200},
        // sparkle titles
        {"SparkleTextPartAlphaRate", -0.01}, {"SparkleTextPartSpawnRate", 8}, {"SparkleTextPartGravityMin", -50},
        {"SparkleTextPartGravityMax", 50}, {"SparkleTextPartVelDampMin", 0.1}, {"SparkleTextPartVelDampMax", 0.1},
        {"SparkleTextPartScaleMin", 0.1}, {"SparkleTextPartScaleMax", 0.2}, {"SparkleTextBallFadeInTime", 200},
        {"SparkleTextBallFadeOutTime", 200},
        // grade badge
        {"GradeBadgePartCount", 50}, {"GradeBadgePartSpawnRadius", 10}, {"GradeBadgePartScaleMin", 0.1},
        {"GradeBadgePartScaleMax", 0.3}, {"GradeBadgePartAlphaRate", -0.05}, {"GradeBadgePartVelocity", 600},
        // reward banner
        {"RewardBannerLineHitTime", 600}, {"RewardBannerHitGlowFadeInTime", 200}, {"RewardBannerHitGlowFadeOutTime", 200},
        {"RewardBannerHitGlowSustainTime", 0}, {"RewardBannerHitCoinFadeOutTime", 300},
        {"RewardBannerHitCoinStartAlpha", 0.9}, {"RewardBannerHitCoinEndScale", 4}, {"RewardBannerHitTextScale", 1.3},
        {"RewardBannerHitTextScaleUpTime", 200}, {"RewardBannerHitTextScaleDownTime", 200},
        {"RewardBannerHitTextSustainTime", 500}, {"RewardBannerHitTextColorInTime", 200},
        {"RewardBannerHitTextColorOutTime", 200}, {"RewardBannerHitTextColorOutSustain", 200},
        {"RBPartVoyRate", 10}, {"RBPartVoyAlphaRate", -0.01}, {"RBPartVoyGravityMin", -20}, {"RBPartVoyGravityMax", 10},
        {"RBPartVoyScaleMin", 0.1}, {"RBPartVoyScaleMax", 0.2}, {"RBPartVoyDampMin", 0.1}, {"RBPartVoyDampMax", 0.1},
        {"RBPartVoySpawnWidthL", -40}, {"RBPartVoySpawnWidthR", 40}, {"RBPartTrailRate", 7},
        {"RBPartTrailAlphaRate", -0.01}, {"RBPartTrailGravityMin", 110}, {"RBPartTrailGravityMax", 190},
        {"RBPartTrailScaleMin", 0.1}, {"RBPartTrailScaleMax", 0.1}, {"RBPartTrailDampMin", 0.1},
        {"RBPartTrailDampMax", 0.3}, {"RBPartTrailSpawnAreaMin", -2}, {"RBPartTrailSpawnAreaMax", 2},
        {"RBPartLineRate", 7}, {"RBPartLineAlphaRate", -0.05}, {"RBPartLineGravityMin", 230},
        {"RBPartLineGravityMax", 260}, {"RBPartLineScaleMin", 0.1}, {"RBPartLineScaleMax", 0.2},
        {"RBPartLineSpawnHeightT", -5}, {"RBPartLineSpawnHeightB", 5}, {"RBPartLineSpawnWidthScale", 0.8},
        // bonus panel
        {"BonusPanelContentFadeInTime", 400}, {"BonusPanelContentFadeOutTime", 400}, {"BonusPanelRewardHitScale", 1.7},
        {"BonusPanelRewardScaleUpTime", 200}, {"BonusPanelRewardScaleDownTime", 200},
        // carried without effect
        {"RewardBannerTextSize", 50}, {"RewardBannerHitTextEndScale", 1.3}, {"RBPartLineDampMin", 0.3},
        {"RBPartLineDampMax", 0.5},
    };
    // The numbers go in before the colours, fonts and positions, so one of those would replace a
    // number of the same name.
    for (const auto& n : numbers) set(n.k, n.v);
    // colours and fonts
    for (const char* title : {"CongratText", "YouHatchedText", "HatchRewardText"}) {
        // Each title is a key prefix: "CongratText" yields CongratTextColor,
        // CongratTextTransitionColor and CongratTextFont. A fourth title added to this list gets
        // the same three entries.
        std::string p = title;
        t.set(p + "Color", purple);
        t.set(p + "TransitionColor", white);
        t.set(p + "Font", bango);
    }
    set("RewardBannerTextColor", purple);
    set("RewardBannerTextTransitionColor", white);
    set("RewardBannerTextHitColor", green);
    set("RewardBannerTextFont", bango);
    // The second colour's first channel is 9 as tuned; drawing clamps it to 1.
    set("RBPartTrailTintColors", platform::arr({rgb(0.2, 0.9, 0.4), rgb(9, 0.4, 0.1)}));
    // positions from the content area
    set("CongratTextPositionX", as.w50);
    set("CongratTextPositionY", as.h10);
    set("YouHatchedTextPositionX", as.w50);
    set("YouHatchedTextPositionY", as.h20);
    set("HatchRewardTextPositionX", as.w50);
    set("HatchRewardTextPositionY", as.h10 - 25);
    set("GradeBadgePositionX", as.w70);
    set("GradeBadgePositionY", as.h60);
    set("RewardBannerPositionX", as.w50);
    set("RewardBannerPositionY", as.h20 - 10);
    set("BonusPanelPositionX", as.w50);
    set("BonusPanelPositionY", as.h85);
    set("RewardBannerTextPositionX", as.w50);
    set("RewardBannerTextPositionY", as.h10 - 15);
    // t leaves by value, and the caller stores it in table(). Until that store happens the slot is
    // still nil, so nothing called from build() may read the table through TweakHatchSequence(),
    // or it would start a second build.
    return t;
}

// The one slot that the accessor fills and the reset clears. Nil stands for not built; build()
// returns a table, so it runs once between two resets.
Value& table() {
    static Value t;
    return t;
}

}  // namespace

// The reference is to the slot itself, not to one build. After a reset it reads nil until this
// function is called again, so ask for the table at each use rather than keeping the reference.
// The slot has no lock, so reads and resets belong on one thread.
const Value& TweakHatchSequence() {
    if (table().isNil()) table() = build();
    return table();
}

// Only empties the slot. The next read does the work, with the metrics and fonts of that moment.
void resetTweakHatchSequence() { table() = Value(); }

double tweak(const char* key) {
    Value v = TweakHatchSequence()[key];
    // A colour key ends here too, since its value is a list and not a number. Zero is also a real
    // setting (EggFinalOffsetY is 0), so the log line is what tells a misspelt key from a tuned 0.
    if (!v.isNumber()) {
        platform::log(platform::LOG_ERROR, std::string("TweakHatchSequence: no number ") + key);
        return 0;
    }
    return v.toNumber();
}

}  // namespace data
